#include "messaging/screens/MessageView.h"

#include <algorithm>

#include "common/widgets/HexStringToColor.h"
#include "messaging/screens/FaceCodes.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

namespace {

double charWidth(char32_t c) { return std::min(ui::TextMetrics::advance(c, MessageView::font()), MessageView::kMaxCharWidth); }

// The picture of an emoticon piece, when the piece is one and its picture can be had.
ui::ImagePtr facePicture(const std::string& piece) {
    const std::string name = FaceCodes::pictureForPiece(piece);
    if (name.empty()) return nullptr;
    auto image = ui::Image::named(name);
    return image && !image->path.empty() ? image : nullptr;
}

}  // namespace

ui::Size MessageView::measure(const std::vector<std::string>& pieces) {
    double x = kStartX, y = kStartY;
    bool multiLine = false;
    auto newLine = [&] {
        multiLine = true;
        y += kLineStep;
        x = kStartX;
    };
    for (const auto& piece : pieces) {
        if (facePicture(piece)) {
            if (x > kFaceWrapXMeasured) newLine();
            x += kFaceSize;
            continue;
        }
        for (const char32_t c : ui::decodeUtf8(piece)) {
            const double w = charWidth(c);
            if (x > kCharWrapX) newLine();
            x += w;
        }
    }
    return ui::Size{multiLine ? kMultiLineWidth : x + 16, y + 32};
}

void MessageView::showMessage(std::vector<std::string> pieces) {
    data_ = std::move(pieces);
    while (!subviews().empty()) subviews().back()->removeFromSuperview();
    shown_.clear();

    // Characters that follow each other on a line are one label; the glyphs land where
    // drawing them one by one would put them, as labels advance by the same metrics.
    double x = kStartX, y = kStartY;
    std::u32string run;
    double runX = x;
    auto flush = [&] {
        if (run.empty()) return;
        auto label = std::make_shared<ui::Label>(ui::Rect{runX, y, x - runX + 1, ui::TextMetrics::lineHeight(font())});
        label->setFont(font());
        label->setTextColor(pelxTextHighColor());
        label->setBackgroundColor(std::nullopt);
        label->setLineBreakMode(ui::LineBreakMode::Clip);
        label->setText(ui::encodeUtf8(run));
        addSubview(label);
        run.clear();
    };
    for (const auto& piece : data_) {
        if (auto picture = facePicture(piece)) {
            flush();
            if (x > kFaceWrapXDrawn) {
                x = kStartX;
                y += kLineStep;
            }
            auto face = std::make_shared<ui::ImageView>(ui::Rect{x, y, kFaceSize, kFaceSize});
            face->setImage(picture);
            addSubview(face);
            shown_ += FaceCodes::namesForCodes(piece);
            x += kFaceSize;
            runX = x;
            continue;
        }
        for (const char32_t c : ui::decodeUtf8(piece)) {
            const double w = charWidth(c);
            if (x > kCharWrapX) {
                flush();
                x = kStartX;
                y += kLineStep;
            }
            if (run.empty()) runX = x;
            run += c;
            x += w;
        }
        shown_ += piece;
    }
    flush();
}

#include "messaging/screens/MessageView.h"

#include <algorithm>

#include "common/widgets/HexStringToColor.h"
#include "messaging/screens/FaceCodes.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

namespace {

// The picture of an emoticon piece, when the piece is one and its picture can be had.
ui::ImagePtr facePicture(const std::string& piece) {
    const std::string name = FaceCodes::pictureForPiece(piece);
    if (name.empty()) return nullptr;
    auto image = ui::Image::named(name);
    return image && !image->path.empty() ? image : nullptr;
}

// Where each piece of a message goes, from (16, 8), lines 24 apart: an emoticon whose
// picture can be had is a 20-point square and wraps after x 166; any other piece goes
// character by character at their widths (a character of several code points, such as an
// emoji with its skin tone, whole), a character wrapping after x 158. Measuring and drawing
// both set a message out here, so a bubble is as tall as what is drawn in it.
// `face(picture, piece, x, y)` and `character(code points, x, y, width)` hear each place;
// the end of the last line comes back.
template <class Face, class Character>
ui::Point setOut(const std::vector<std::string>& pieces, Face face, Character character) {
    double x = MessageView::kStartX, y = MessageView::kStartY;
    auto wrapAfter = [&](double limit) {
        if (x <= limit) return;
        x = MessageView::kStartX;
        y += MessageView::kLineStep;
    };
    for (const auto& piece : pieces) {
        if (auto picture = facePicture(piece)) {
            wrapAfter(MessageView::kFaceWrapX);
            face(picture, piece, x, y);
            x += MessageView::kFaceSize;
            continue;
        }
        const std::u32string text = ui::decodeUtf8(piece);
        for (const ui::TextPiece& drawn : ui::TextMetrics::characters(text, MessageView::font())) {
            const double w = std::min(drawn.advance, MessageView::kMaxCharWidth);
            wrapAfter(MessageView::kCharWrapX);
            character(std::u32string_view(text).substr(drawn.begin, drawn.length), x, y, w);
            x += w;
        }
    }
    return {x, y};
}

}  // namespace

ui::Size MessageView::measure(const std::vector<std::string>& pieces) {
    const ui::Point end = setOut(
        pieces, [](const ui::ImagePtr&, const std::string&, double, double) {},
        [](std::u32string_view, double, double, double) {});
    const bool multiLine = end.y > kStartY;
    return ui::Size{multiLine ? kMultiLineWidth : end.x + 16, end.y + 32};
}

void MessageView::showMessage(std::vector<std::string> pieces) {
    data_ = std::move(pieces);
    while (!subviews().empty()) subviews().back()->removeFromSuperview();
    shown_.clear();

    // Characters that follow each other on a line are one label; the glyphs land where
    // drawing them one by one would put them, as labels advance by the same metrics.
    std::u32string run;
    double runX = 0, runY = 0, runEnd = 0;
    auto flush = [&] {
        if (run.empty()) return;
        auto label = std::make_shared<ui::Label>(
            ui::Rect{runX, runY, runEnd - runX + 1, ui::TextMetrics::lineHeight(font())});
        label->setFont(font());
        label->setTextColor(pelxTextHighColor());
        label->setBackgroundColor(std::nullopt);
        label->setLineBreakMode(ui::LineBreakMode::Clip);
        label->setText(ui::encodeUtf8(run));
        addSubview(label);
        run.clear();
    };
    setOut(
        data_,
        [&](const ui::ImagePtr& picture, const std::string& piece, double x, double y) {
            flush();
            auto face = std::make_shared<ui::ImageView>(ui::Rect{x, y, kFaceSize, kFaceSize});
            face->setImage(picture);
            addSubview(face);
            shown_ += FaceCodes::namesForCodes(piece);
        },
        [&](std::u32string_view character, double x, double y, double w) {
            if (!run.empty() && y != runY) flush();
            if (run.empty()) {
                runX = x;
                runY = y;
            }
            run += character;
            runEnd = x + w;
            shown_ += ui::encodeUtf8(character);
        });
    flush();
}

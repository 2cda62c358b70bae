/*
 * Draws the rows of a notification's detail table, and a small bar chart of results. A cell
 * creates all its views once; each layout pass hides and empties them, then shows those that
 * cellType needs, filled from the cell's fields, so the fields must be set before layout. Row
 * heights are computed separately from a map of texts, without a cell, so the widths and numbering
 * used there must stay in line with layoutSubviews. ResultView stands apart and builds its whole
 * chart in its constructor.
 */
#include "screens/notices/PelxNotifyCell.h"

#include <cmath>
#include <cstdio>

#include "common/widgets/HexStringToColor.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/TextMetrics.h"

namespace {

const ui::Font kText = ui::Font::systemFont(15);
const ui::Font kCaption = ui::Font::boldSystemFont(15);
// A height limit far above a normal text, so that measuring gives the full height.
constexpr double kUnbounded = 10000;
const ui::Color kDarkGray = ui::Color::white(1.0 / 3);

// Indexed by notifyType, 0 to 4; kTitle rows check the range before using it.
const char* const kTitleIcons[] = {"xinxizhongxin1.png", "xinxizhongxin2.png", "xinxizhongxin3.png",
                                   "xinxizhongxin4.png", "xinxizhongxin5.png"};
const char* const kBarColours[] = {"#A0E102", "#47A5F4", "#FD941B", "#FA5817"};
const char* const kChartColours[] = {"#EBF28D", "#FFFDB6", "#9EAB78", "#82823B", "#8BC3E2", "#AFDCCA", "#D8E4EA"};

// Uses the font and wrapping the constructor gives label2_, so measured and drawn heights agree.
// Changing one means changing the other.
double textHeight(const std::string& text, double width) {
    return ui::TextMetrics::sizeWithFontConstrainedToSize(text, kText, {width, kUnbounded}, ui::LineBreakMode::CharWrap)
        .height;
}

// Indexes count from 0 and the shown numbers from 1: index 0 gives "1." before the text.
std::string numbered(std::int64_t index, const std::string& text) { return std::to_string(index + 1) + "." + text; }

// A missing key reads as an empty text, so a time row without "endTime" is treated as having no
// end.
std::string param(const PelxNotifyCell::Params& params, const char* key) {
    const auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

// Placed at (x, y) and as large as its text on one line.
void fitAt(ui::Label& label, double x, double y) {
    label.setFrame({x, y, 0, 0});
    label.sizeToFit();
}

}  // namespace

PelxNotifyCell::PelxNotifyCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    label1_ = std::make_shared<ui::Label>();
    label1_->setBackgroundColor(pelxBackgroundColor());
    label1_->setTextColor(ui::Color::black());
    label2_ = std::make_shared<ui::Label>();
    label3_ = std::make_shared<ui::Label>();
    for (const auto& l : {label2_, label3_}) {
        l->setBackgroundColor(pelxBackgroundColor());
        l->setTextColor(kDarkGray);
        l->setFont(kText);
        l->setNumberOfLines(0);
        l->setLineBreakMode(ui::LineBreakMode::CharWrap);
    }
    imageView1_ = std::make_shared<ui::ImageView>();
    imageView2_ = std::make_shared<ui::ImageView>();
    checkButton_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    checkButton_->setImageForState(ui::Image::named("notify_vote_normal.png"), ui::ControlStateNormal);
    checkButton_->setImageForState(ui::Image::named("notify_vote_selected.png"), ui::ControlStateSelected);
    checkButton_->setImageForState(ui::Image::named("notify_vote_disable.png"), ui::ControlStateDisabled);
    checkButton_->addTarget(
        this, [this](ui::Control& c) { checkClicked(static_cast<ui::Button&>(c)); }, ui::ControlEventTouchUpInside);
    voteItemView_ = std::make_shared<ui::View>();
    // All views stay in the cell for its whole life; layoutSubviews only hides and shows them.
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{label1_, label2_, label3_, imageView1_, imageView2_,
                                                                   checkButton_, voteItemView_})
        contentView()->addSubview(v);
}

void PelxNotifyCell::checkClicked(ui::Button& button) {
    // The button is not toggled here: block receives the option's index and the state before the
    // tap. The mark follows `checked` at the next layout, so the receiver has to update that.
    if (block) block(selectItemIndex, button.isSelected());
}

ui::Color PelxNotifyCell::getColorByIndex(std::int64_t index) {
    const auto n = static_cast<std::int64_t>(std::size(kBarColours));
    // Adding n keeps the index in range for negative numbers as well: -1 gives 3, and 5 gives 1.
    return hexStringToColor(kBarColours[((index % n) + n) % n]);
}

// 3 of 4 gives "75.0% (3人)". The total must not be 0; layoutSubviews passes 1 in that case.
std::string PelxNotifyCell::resultText(std::int64_t value, std::int64_t total) {
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%% (%lld人)", static_cast<double>(value) * 100.0 / static_cast<double>(total),
                  static_cast<long long>(value));
    return text;
}

double PelxNotifyCell::GetCellHeightForTypeAndParams(int type, const Params& params) {
    fnd::Log::line([&] {
        std::string logged;
        for (const auto& [key, value] : params) {
            // The notice's title and content are what its author wrote: only their length.
            const bool written = key == "top" || key == "info";
            logged += (logged.empty() ? "" : ", ") + key + " = " +
                      (written ? fnd::charactersMark(value) : fnd::shownInLog(value));
        }
        return "{" + logged + "}";
    });
    // Kept for types that have no case below.
    double height = 40;
    switch (type) {
    case kTitle: height = 50; break;
    case kSource:
    case kSpeaker:
    case kPlace:
    case kHost: height = 30; break;
    // The end time takes a second line, which needs the higher row.
    case kTime: height = param(params, "endTime").empty() ? 30 : 45; break;
    // 230 is the width layoutSubviews gives the content label.
    case kContent: height = textHeight(param(params, "info"), 230) + 15; break;
    // Measured on a fixed option number: a row is as high whichever option it shows.
    case kChoice: height = textHeight(numbered(1, param(params, "selectItemTitle")), 260) + 10; break;
    // Room for the bar under the text: with text 18 high the row is 54, and the bar runs from 28
    // to 43.
    case kResult: height = textHeight(numbered(1, param(params, "selectResultItemTitle")), 300) + 21 + 15; break;
    default: break;
    }
    // Fractions are dropped, not rounded: 32.9 becomes 32.
    return std::trunc(height);
}

// Shared by the rows with icon, caption and value. It must unhide its three views itself, since
// layoutSubviews has just hidden them all. The value starts 10 points after the caption, whose
// width depends on its text.
void PelxNotifyCell::layOutLabelled(const char* icon, const char* caption, const std::string& value) {
    imageView1_->setHidden(false);
    label1_->setHidden(false);
    label2_->setHidden(false);
    imageView1_->setImage(ui::Image::named(icon));
    imageView1_->setFrame({10, 5, 20, 20});
    label1_->setFont(kCaption);
    label1_->setText(caption);
    fitAt(*label1_, imageView1_->frame().maxX() + 10, 5);
    label2_->setText(value);
    fitAt(*label2_, label1_->frame().maxX() + 10, 5);
}

void PelxNotifyCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    // A reused cell may have shown another type before, so everything is hidden and emptied first;
    // each case then unhides only what it uses.
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{label1_, label2_, label3_, imageView1_, imageView2_,
                                                                   checkButton_, voteItemView_})
        v->setHidden(true);
    label1_->setText("");
    label2_->setText("");
    label3_->setText("");
    imageView1_->setImage(nullptr);
    imageView2_->setImage(nullptr);
    setBackgroundView(nullptr);
    // Result rows shrink this label to size 9. Without the reset, a time row in the same cell
    // would show its end time that small.
    label3_->setFont(kText);

    switch (cellType) {
    case kSource: layOutLabelled("notice_reply_source.png", "来源", origin); break;
    case kSpeaker: layOutLabelled("notice_reply_speaker.png", "主讲", speaker); break;
    case kPlace: layOutLabelled("notice_reply_place.png", "地点", location); break;
    case kHost: layOutLabelled("notice_reply_speaker.png", "举办", host); break;
    case kTime:
        layOutLabelled("detailed_plan.png", "时间", "开始时间:" + startTime);
        if (!endTime.empty()) {
            label3_->setHidden(false);
            label3_->setText("结束时间:" + endTime);
            // Placed under the start time, so label2_ must be laid out first.
            fitAt(*label3_, label1_->frame().maxX() + 10, label2_->frame().maxY() + 3);
        }
        break;
    case kContent: {
        layOutLabelled("notice_reply_synopsis.png", "内容", info);
        const double x = label1_->frame().maxX() + 10;
        // Replaces the one-line placing done by layOutLabelled: long content has to wrap within
        // 230 points, the width the row height was measured with.
        label2_->setFrame({x, 5, 230, textHeight(info, 230)});
        label2_->sizeToFit();
        break;
    }
    case kChoice: {
        label2_->setHidden(false);
        checkButton_->setHidden(false);
        const std::string text = numbered(selectItemIndex, selectItemTitle);
        const double h = textHeight(text, 260);
        label2_->setText(text);
        label2_->setFrame({10, 5, 260, h});
        label2_->sizeToFit();
        checkButton_->setFrame({270, (h - 27) / 2, 27, 27});
        // Overrides the position set above and keeps only the 27 by 27 size: the button's left
        // edge lands at 273.5. The text label has its final size by now, so the button is level
        // with the text's middle.
        checkButton_->setCenter({287, label2_->center().y});
        checkButton_->setSelected(checked);
        checkButton_->setAccessibilityLabel("选项" + std::to_string(selectItemIndex + 1));
        break;
    }
    case kResult: {
        label2_->setHidden(false);
        label3_->setHidden(false);
        voteItemView_->setHidden(false);
        const std::string text = numbered(selectResultItemIndex, selectResultItemTitle);
        const double h = textHeight(text, 300);
        label2_->setText(text);
        label2_->setFrame({10, 5, 300, h});
        label2_->sizeToFit();
        // With no votes at all, dividing by 1 gives an empty bar and "0.0% (0人)" in place of a
        // division by zero.
        const auto total = selectResultItemTotalVote != 0 ? selectResultItemTotalVote : 1;
        voteItemView_->setBackgroundColor(getColorByIndex(selectResultItemIndex));
        voteItemView_->layer().cornerRadius = 2;
        voteItemView_->setClipsToBounds(true);
        // A full share is 200 points wide. 3 votes of 4 make a bar of 150 that ends at x 160, and
        // the percentage starts at 165.
        voteItemView_->setFrame(
            {10, h + 10, static_cast<double>(selectResultItemValue) * 200 / static_cast<double>(total), 15});
        label3_->setFont(ui::Font::systemFont(9));
        label3_->setText(resultText(selectResultItemValue, total));
        fitAt(*label3_, voteItemView_->frame().maxX() + 5, h + 13);
        break;
    }
    case kTitle: {
        imageView1_->setHidden(false);
        label1_->setHidden(false);
        imageView2_->setHidden(false);
        // An unknown type shows no icon and counts as zero wide, so the title then starts at x 20.
        const bool known = notifyType >= 0 && notifyType < static_cast<int>(std::size(kTitleIcons));
        imageView1_->setImage(known ? ui::Image::named(kTitleIcons[notifyType]) : nullptr);
        const ui::Size icon = imageView1_->image() ? imageView1_->image()->size() : ui::Size{};
        imageView1_->setFrame({10, 5, icon.width, icon.height});
        label1_->setFrame({imageView1_->frame().maxX() + 10, 25, 250, 21});
        label1_->setFont(ui::Font::boldSystemFont(17));
        // Only types 1 and 2 say in front of the title whether one choice or several are allowed.
        if (notifyType == 1 || notifyType == 2) label1_->setText((multif ? kMultipleFormat : kSingleFormat) + title);
        else label1_->setText(title);
        imageView2_->setImage(ui::Image::named("vq_noticeline_xinxi.png")->resizableImageWithCapInsets({0, 0, 0, 0}));
        imageView2_->setFrame({10, 49, 300, 2});
        break;
    }
    default: break;
    }
}

ResultView::ResultView(ui::Rect frame) : ui::View(frame) {}

// The width follows from the number of results, 31 points each, and the height is 100; only the
// origin of the given frame is used. Three results give a width of 93.
ResultView::ResultView(const std::vector<double>& results, const std::vector<std::string>& options, ui::Rect frame)
    : ui::View(ui::Rect{frame.origin.x, frame.origin.y, 31.0 * static_cast<double>(results.size()), 100}) {
    // Starting at 1 keeps the scale finite when there are no results or all are 0. With results 4
    // and 2 the scale is 20, so the bars rise 80 and 40 points.
    double m = 1;
    for (double v : results)
        if (v > m) m = std::trunc(v);
    const double s = 80 / m;
    for (std::size_t i = 0; i < results.size(); ++i) {
        const double v = results[i];
        const double x = 31.0 * static_cast<double>(i);
        // The extra 2 points leave a thin line for a result of 0. All bars end at y 82, whatever
        // their height.
        auto bar = std::make_shared<ui::View>(ui::Rect{x, 80 - s * v, 30, s * v + 2});
        // Past the seventh result the colours start again.
        bar->setBackgroundColor(hexStringToColor(kChartColours[i % std::size(kChartColours)]));
        addSubview(bar);
        bars_.push_back(bar);
        // The number sits right above its bar. For the tallest bar that is y -15, over the view's
        // own top, so it shows only while the view does not clip its contents.
        auto value = std::make_shared<ui::Label>(ui::Rect{x, 80 - s * v - 15, 30, 15});
        value->setFont(ui::Font::systemFont(15));
        value->setTextAlignment(ui::TextAlignment::Center);
        value->setBackgroundColor(ui::Color::clear());
        char text[32];
        // Whole counts print without decimals: 3.0 becomes "3".
        std::snprintf(text, sizeof text, "%g", v);
        value->setText(text);
        addSubview(value);
        // A result without an option name shows no name.
        auto option = std::make_shared<ui::Label>(ui::Rect{0, 90 + 17.0 * static_cast<double>(i), 50, 15});
        option->setText(i < options.size() ? options[i] : std::string());
        option->setFont(ui::Font::systemFont(15));
        option->setBackgroundColor(ui::Color::clear());
        option->sizeToFit();
        addSubview(option);
    }
}

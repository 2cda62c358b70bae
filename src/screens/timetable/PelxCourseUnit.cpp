/*
 * Draws the timetable grid's two parts: a coloured block for one lesson and a row for one period
 * with its number and a dividing line. Both work by storing their data and requesting layout;
 * `layoutSubviews` then derives what is shown. A block computes its own frame from weekday, first
 * period and length, hides itself when it cannot be placed, and reports taps to its delegate.
 */
#include "screens/timetable/PelxCourseUnit.h"

#include "app/ScreenLifetime.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/ui/GestureRecognizer.h"

namespace {

// Indexed by weekday minus 1. Days 6 and 7 repeat the colours of days 2 and 3.
const char* const kWeekdayColours[] = {"#DAA653", "#E394AB", "#F87389", "#7FB4CF", "#5CAC6D", "#E394AB", "#F87389"};

}  // namespace

// ---- the lesson block

PelxCourseUnit::PelxCourseUnit(ui::Rect frame) : ui::View(frame) {
    setUserInteractionEnabled(true);
    auto tap = std::make_shared<ui::TapGestureRecognizer>(
        this, screenkit::bound(*this, [](PelxCourseUnit& s, ui::GestureRecognizer&) { s.cellClicked(); }));
    tap->setNumberOfTapsRequired(1);
    addGestureRecognizer(tap);
    titleLabel_ = std::make_shared<ui::Label>();
    titleLabel_->setNumberOfLines(0);
    titleLabel_->setLineBreakMode(ui::LineBreakMode::WordWrap);
    titleLabel_->setFont(ui::Font::named(kFontName, 9));
    titleLabel_->setTextColor(ui::Color::white());
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(titleLabel_);
    setClipsToBounds(true);
    layer().cornerRadius = 4;
    layer().borderWidth = 1;
    layer().borderColor = ui::Color::rgb(221, 228, 220);
}

bool PelxCourseUnit::isPlaceable(const CourseTableRow& row) {
    // The weekday range matches the seven colours, so a row that passes here also has a colour.
    const std::int64_t w = newsNumber(row.week);
    return w >= 1 && w <= 7 && newsNumber(row.periods) >= 1;
}

ui::Rect PelxCourseUnit::frameFor(const CourseTableRow& row) {
    const auto w = static_cast<double>(newsNumber(row.week));
    const auto o = static_cast<double>(newsNumber(row.firstPeriod));
    const auto e = static_cast<double>(newsNumber(row.periods));
    // Insets the block by 2 points on every side, which is why width and height lose 4. For
    // weekday 3, first period 5 and 2 periods, x is 2 * kDayWidth + kNumberColumn + 2, y is 4 *
    // kPeriodHeight + 2 and the height is 2 * kPeriodHeight - 4.
    return {(w - 1) * kDayWidth + kNumberColumn + 2, (o - 1) * kPeriodHeight + 2, kDayWidth - 4, e * kPeriodHeight - 4};
}

const char* PelxCourseUnit::colourOf(std::int64_t weekday) {
    return weekday >= 1 && weekday <= 7 ? kWeekdayColours[weekday - 1] : nullptr;
}

std::string PelxCourseUnit::textOf(const CourseTableRow& row) {
    const std::string lesson = row.name.value_or("");
    // Only a missing classroom drops the "@"; one that is present but empty still gives "name@".
    if (!row.classroom) return lesson;
    return lesson + "@" + *row.classroom;
}

void PelxCourseUnit::setDataSourse(CourseTableRow row) {
    dataSourse_ = std::move(row);
    setNeedsLayout();
}

void PelxCourseUnit::layoutSubviews() {
    // A lesson the grid cannot place (a weekday outside the week, no periods) shows nothing.
    const char* colour = colourOf(newsNumber(dataSourse_.week));
    if (!isPlaceable(dataSourse_) || !colour) {
        setHidden(true);
        return;
    }
    // Needed when a block that was hidden for an earlier row receives one that can be placed.
    setHidden(false);
    const ui::Rect frame = frameFor(dataSourse_);
    // The block positions itself from its data, so a frame set from outside lasts only until the
    // next layout.
    setFrame(frame);
    setBackgroundColor(hexStringToColor(colour));
    titleLabel_->setBackgroundColor(hexStringToColor(colour));
    // Leaves 5 points at the left, right and top, while the label reaches down to the bottom edge.
    titleLabel_->setFrame({5, 5, frame.width() - 10, frame.height() - 5});
    titleLabel_->setText(textOf(dataSourse_));
}

void PelxCourseUnit::cellClicked() {
    // Without a delegate a tap has no effect.
    if (auto d = delegate()) d->pelxCourseUnitClicked(*this);
}

// ---- the period row

PelxCourseCell::PelxCourseCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    headLabel_ = std::make_shared<ui::Label>(
        ui::Rect{0, 0, PelxCourseUnit::kNumberColumn, PelxCourseUnit::kPeriodHeight});
    headLabel_->setNumberOfLines(0);
    headLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    headLabel_->setTextAlignment(ui::TextAlignment::Center);
    headLabel_->setFont(ui::Font::named(PelxCourseUnit::kFontName, 13));
    headLabel_->setTextColor(pelxThemeGreenColor());
    contentView()->addSubview(headLabel_);
    // The stroke from (19, 45) to (320, 45), one point wide.
    bottomLine_ = std::make_shared<ui::View>(ui::Rect{
        PelxCourseUnit::kNumberColumn, PelxCourseUnit::kPeriodHeight - 1.5, 320 - PelxCourseUnit::kNumberColumn, 1});
    contentView()->addSubview(bottomLine_);
}

void PelxCourseCell::setIndex(std::int64_t index) {
    index_ = index;
    setNeedsLayout();
}

void PelxCourseCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    headLabel_->setBackgroundColor(pelxZhouCiBackgroundColor());
    headLabel_->setText(std::to_string(index_));
    // The line under the last morning period gets its own colour, chosen anew at each layout
    // because a recycled row may take another number.
    bottomLine_->setBackgroundColor(index_ == kLastMorningPeriod ? hexStringToColor(kLunchLineColour)
                                                                 : pelxLowGrayColor());
}

void PelxCourseCell::prepareForReuse() {
    ui::TableViewCell::prepareForReuse();
    // White is only a passing state: the next layout paints the label's background again.
    headLabel_->setBackgroundColor(ui::Color::white());
}

void PelxCourseCell::setSelectedAnimated(bool, bool animated) {
    // Passes false whatever was asked, so the row never takes on the selected state.
    ui::TableViewCell::setSelectedAnimated(false, animated);
}

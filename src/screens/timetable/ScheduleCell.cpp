/*
 * Builds, fills and lays out the rows of the today list. The base row owns the time band, the icon
 * and the white box; the two derived rows add their own views and fill everything from one record.
 * Filling sets texts, pictures and hidden flags and then asks for a layout, because the band's
 * width follows its text and is measured only in the layout pass. Each derived layout runs the
 * base one first, since it places its own views against the box that the base has just sized.
 */
#include "screens/timetable/ScheduleCell.h"

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/TextMetrics.h"

namespace {

// The band on top, the icon at the left, the box beside it (row 87 points high).
constexpr double kBandTop = 6, kBandHeight = 20, kBandPadding = 20;
constexpr double kIconLeft = 10, kIconTop = 34, kIconSide = 40;
// The band ends at 26 and the box runs from 30 to 82, which leaves 5 points under it in the
// 87-point row; a taller box or band needs a new row height too.
constexpr double kBoxLeft = 58, kBoxTop = 30, kBoxRight = 8, kBoxHeight = 52;
constexpr double kCellTextLeft = 10;

// The two spaces stay when a part is missing, so a room without a teacher starts slightly
// indented.
std::string joined(const std::string& teacher, const std::string& room) { return teacher + "  " + room; }

}  // namespace

// ---- the timeline row

TimelineCell::TimelineCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::clear());
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    timeBand_ = std::make_shared<ui::Label>();
    timeBand_->layer().cornerRadius = 8;
    timeBand_->setClipsToBounds(true);
    timeBand_->setFont(ui::Font::systemFont(13));
    timeBand_->setTextColor(ui::Color::black());
    timeBand_->setTextAlignment(ui::TextAlignment::Center);
    // The icon's frame is fixed here and no layout below changes it; the notice row reads it back
    // to place its new mark.
    icon_ = std::make_shared<ui::ImageView>(ui::Rect{kIconLeft, kIconTop, kIconSide, kIconSide});
    icon_->setContentMode(ui::ContentMode::Center);
    box_ = std::make_shared<ui::View>();
    box_->setBackgroundColor(ui::Color::white());
    box_->layer().cornerRadius = 4;
    for (const ui::ViewPtr& v : {ui::ViewPtr(timeBand_), ui::ViewPtr(icon_), box_}) contentView()->addSubview(v);
}

void TimelineCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // The padding is shared by both sides: a text 80 points wide in a content width of 320 gives a
    // band of 100 at x = 110.
    const double band = ui::TextMetrics::widthOf(timeBand_->text(), timeBand_->font()) + kBandPadding;
    timeBand_->setFrame({(width - band) / 2, kBandTop, band, kBandHeight});
    // Without a text the padding alone would still draw an empty band 20 points wide.
    timeBand_->setHidden(timeBand_->text().empty());
    box_->setFrame({kBoxLeft, kBoxTop, width - kBoxLeft - kBoxRight, kBoxHeight});
}

// ---- a course or an exam

ScheduleCell::ScheduleCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TimelineCell(style, std::move(reuseIdentifier)) {
    timeBand()->setBackgroundColor(pelxZhouCiBackgroundColor());
    contextLabel_ = std::make_shared<ui::Label>();
    contextLabel_->setFont(ui::Font::systemFont(17));
    contextLabel_->setTextColor(pelxTextHighColor());
    contextLabel_->setBackgroundColor(ui::Color::white());
    contextLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    contentLabel_ = std::make_shared<ui::Label>();
    contentLabel_->setFont(ui::Font::systemFont(13));
    contentLabel_->setTextColor(pelxTextCenterColor());
    accessImage_ = std::make_shared<ui::ImageView>(ui::Image::named(kArrowImage));
    for (const ui::ViewPtr& v : {ui::ViewPtr(contextLabel_), ui::ViewPtr(contentLabel_), ui::ViewPtr(accessImage_)})
        box()->addSubview(v);
}

void ScheduleCell::setDataSourse(TodayItem item) {
    dataSourse_ = std::move(item);
    const auto& d = dataSourse_;
    // Replaces whatever was set before, including the 0 the today list writes just ahead of this
    // call, so the item alone picks the branch below.
    type = typeOf(d);
    const std::string lesson = d.name.value_or("");
    contentLabel_->setText(joined(d.teacher.value_or(""), d.classroom.value_or("")));
    // Both branches set the icon, the band, the first line and the arrow, since a reused cell may
    // have shown the other kind; a part set in one branch only would keep its old state.
    if (type == kExam) {
        icon()->setImage(ui::Image::named(kExamIcon));
        timeBand()->setText(d.begins.value_or(""));
        contextLabel_->setText(lesson);
        accessImage_->setHidden(true);
    } else {
        const bool tomorrow = d.tomorrow();
        icon()->setImage(ui::Image::named(tomorrow ? kTomorrowIcon : kCourseIcon));
        // Begin "08:00" and end "09:40" tomorrow give "明天:08:00-09:40". The prefix and the dash
        // stay when a time is missing, so a course's band is never empty and never hidden.
        timeBand()->setText((tomorrow ? "明天:" : "今天:") + d.begins.value_or("") + "-" + d.ends.value_or(""));
        contextLabel_->setText(d.rescheduled() ? "【调课】:" + lesson : lesson);
        accessImage_->setHidden(false);
    }
    setNeedsLayout();
}

void ScheduleCell::layoutSubviews() {
    TimelineCell::layoutSubviews();
    const ui::Rect b = box()->bounds();
    const ui::Size arrow = accessImage_->image() ? accessImage_->image()->size() : ui::Size{};
    // Leaves a gap as wide as the arrow between text and arrow. In a box of 254 with an 8-point
    // arrow the text is 218 wide and ends at 228, and the arrow starts at 236. An exam keeps the
    // same width although its arrow is hidden.
    const double textWidth = b.width() - kCellTextLeft - 2 * arrow.width - kCellTextLeft;
    contextLabel_->setFrame({kCellTextLeft, 7, textWidth, 21});
    contentLabel_->setFrame({kCellTextLeft, 30, textWidth, 16});
    accessImage_->setFrame(
        {b.width() - kCellTextLeft - arrow.width, (b.height() - arrow.height) / 2, arrow.width, arrow.height});
}

// ---- a lecture or an activity

ScheduleNoticeCell::ScheduleNoticeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : TimelineCell(style, std::move(reuseIdentifier)) {
    timeBand()->setBackgroundColor(pelxLowGrayColor());
    contentLabel_ = std::make_shared<ui::Label>();
    contentLabel_->setFont(ui::Font::systemFont(15));
    contentLabel_->setNumberOfLines(2);
    contentLabel_->setLineBreakMode(ui::LineBreakMode::CharWrap);
    contentLabel_->setTextColor(pelxTextHighColor());
    box()->addSubview(contentLabel_);
    msgNewImage_ = std::make_shared<ui::ImageView>(ui::Image::named(kNewImage));
    responseImage_ = std::make_shared<ui::ImageView>(ui::Image::named(kReplyImage));
    // The new mark is placed against the icon's frame and so must share the icon's parent; the
    // reply mark is measured from the box's corner and belongs in the box.
    contentView()->addSubview(msgNewImage_);
    box()->addSubview(responseImage_);
}

void ScheduleNoticeCell::setNotify(const SchoolNotifyXMPP& notify) {
    notify_ = notify;
    timeBand()->setText(notify.begintime.value_or(""));
    contentLabel_->setText(notify.title.value_or(""));
    const std::string kind = notify.spname.value_or("");
    // The kind must match exactly. Any other kind clears the picture, so a reused cell does not
    // keep the icon of its last notice.
    icon()->setImage(kind == "讲座"         ? ui::Image::named(kLectureIcon)
                     : kind == "会议及活动" ? ui::Image::named(kActivityIcon)
                                            : nullptr);
    msgNewImage_->setHidden(notify.state == 1);
    responseImage_->setHidden(notify.multif != 3);
    setNeedsLayout();
}

void ScheduleNoticeCell::layoutSubviews() {
    TimelineCell::layoutSubviews();
    const ui::Rect b = box()->bounds();
    contentLabel_->setFrame({kCellTextLeft, 6, b.width() - 2 * kCellTextLeft, 40});
    // The new mark sits on the icon's top right corner, the reply mark in the box's corner.
    const ui::Rect i = icon()->frame();
    const ui::Size mark = msgNewImage_->image() ? msgNewImage_->image()->size() : ui::Size{};
    // Centres the mark on the corner: with the icon's corner at (50, 34), a mark of 12 by 12 goes
    // to (44, 28).
    msgNewImage_->setFrame({i.maxX() - mark.width / 2, i.minY() - mark.height / 2, mark.width, mark.height});
    const ui::Size reply = responseImage_->image() ? responseImage_->image()->size() : ui::Size{};
    responseImage_->setFrame({b.width() - reply.width, b.height() - reply.height, reply.width, reply.height});
}

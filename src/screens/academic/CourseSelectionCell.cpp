/*
 * Draws one list row as a wrapped name over a wrapped outline, with a tick picture at the right.
 * The setters only store the row or the tick and ask for a layout; layoutSubviews then measures,
 * fills and places everything. getHegithFromCourseModel measures with the same helper without
 * needing a cell, so the two must keep the same fonts, width and 21 points of margins, or the text
 * no longer fits its table row.
 */
#include "screens/academic/CourseSelectionCell.h"

#include "app/ScreenKit.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"
#include "screens/academic/AcademicSupport.h"

namespace {

// The 48 is what the text's width leaves free: 7 at the left edge, 7 before the tick, the tick's
// own 27 and 7 at the right edge.
constexpr double kNameSize = 17, kOutlineSize = 15, kTickRoom = 48;

double wrappedHeight(const std::string& text, double size) {
    const double w = screenkit::screenWidth();
    return ui::TextMetrics::sizeWithFontConstrainedToSize(text, ui::Font::systemFont(size),
                                                          {w - kTickRoom, screenkit::screenHeight()},
                                                          ui::LineBreakMode::CharWrap)
        .height;
}

std::shared_ptr<ui::Label> wrappingLabel(double size) {
    auto label = std::make_shared<ui::Label>();
    label->setBackgroundColor(ui::Color::clear());
    label->setFont(ui::Font::systemFont(size));
    label->setNumberOfLines(0);
    label->setLineBreakMode(ui::LineBreakMode::CharWrap);
    return label;
}

}  // namespace

CourseChoice CourseChoice::ofCourse(const ElectiveCourse& row) {
    using academic::shown;
    using fnd::leadingInteger;
    return {shown(row.kcmc),          shown(row.kcgs), leadingInteger(row.xkkh),
            leadingInteger(row.txkg), shown(row.txkg), shown(row.kcxz)};
}

CourseChoice CourseChoice::ofProject(const ProjectEntry& row) {
    using academic::shown;
    // With group and link at 0, neither project rule of the list's refusalOf applies; a missing id
    // leaves entry empty, and the list does not let such a row be ticked.
    return {shown(row.lname), shown(row.describe), 0, 0, {}, shown(row.lid)};
}

CourseSelectionCell::CourseSelectionCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    loadCell();
}

void CourseSelectionCell::loadCell() {
    setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    courseName_ = wrappingLabel(kNameSize);
    contentView()->addSubview(courseName_);
    courseDescription_ = wrappingLabel(kOutlineSize);
    courseDescription_->setTextColor(ui::Color::white(1.0 / 3));
    contentView()->addSubview(courseDescription_);
    selectedMark_ = std::make_shared<ui::ImageView>();
    contentView()->addSubview(selectedMark_);
    const auto ground = ui::Image::named(kBackground);
    backgroundImage_ = std::make_shared<ui::ImageView>(
        ground ? ground->resizableImageWithCapInsets({5, 5, 5, 5}, ui::ImageResizingMode::Stretch) : nullptr);
    setBackgroundView(backgroundImage_);
}

void CourseSelectionCell::setCourseModel(CourseChoice row) {
    courseModel_ = std::move(row);
    setNeedsLayout();
}

void CourseSelectionCell::setIsSelected(bool ticked) {
    ticked_ = ticked;
    setNeedsLayout();
}

void CourseSelectionCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double w = screenkit::screenWidth();
    const double h1 = wrappedHeight(courseModel_.name, kNameSize);
    const double h2 = wrappedHeight(courseModel_.outline, kOutlineSize);
    courseName_->setText(courseModel_.name);
    courseName_->setFrame({7, 7, w - kTickRoom, h1});
    courseDescription_->setText(courseModel_.outline);
    courseDescription_->setFrame({7, h1 + 14, w - kTickRoom, h2});
    selectedMark_->setImage(ui::Image::named(ticked_ ? kChecked : kUnchecked));
    // For text heights of 20 and 18 the row is 59 high and the tick starts at 12.5.
    selectedMark_->setFrame({w - 34, (h1 + h2 - 13) * 0.5, 27, 27});
    backgroundImage_->setFrame({0, 0, w, h1 + h2 + 21});
}

// The flag passed in is dropped and false handed on, so the tick picture, which follows ticked_,
// is the row's only mark of a choice.
void CourseSelectionCell::setSelectedAnimated(bool, bool animated) {
    ui::TableViewCell::setSelectedAnimated(false, animated);
}

double CourseSelectionCell::getHegithFromCourseModel(const CourseChoice& row) {
    return wrappedHeight(row.name, kNameSize) + wrappedHeight(row.outline, kOutlineSize) + 21;
}

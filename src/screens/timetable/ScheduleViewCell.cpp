/*
 * Builds a small row with a line, an icon and three labels, and shows the name during layout. The
 * name is a plain field that is read only there, so a caller that changes it must also cause a new
 * layout pass.
 */
#include "screens/timetable/ScheduleViewCell.h"

#include "screens/timetable/ScheduleCell.h"

ScheduleViewCell::ScheduleViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    leftLineImageView_ = std::make_shared<ui::ImageView>(ui::Image::named(kLineImage));
    leftIconImageView_ = std::make_shared<ui::ImageView>(ui::Image::named(ScheduleCell::kCourseIcon));
    courseNameLabel_ = std::make_shared<ui::Label>();
    courseContentLabel_ = std::make_shared<ui::Label>();
    courseStateLabel_ = std::make_shared<ui::Label>();
    // The line is added before the icon, so the icon covers it where the two cross, around x = 24.
    for (const ui::ViewPtr& v : std::initializer_list<ui::ViewPtr>{
             leftLineImageView_, leftIconImageView_, courseNameLabel_, courseContentLabel_, courseStateLabel_})
        contentView()->addSubview(v);
}

void ScheduleViewCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    leftLineImageView_->setFrame({22, 0, 4, bounds().height()});
    leftIconImageView_->setFrame({8, 8, 33, 33});
    // A reused cell without a name shows none rather than the last row's.
    courseNameLabel_->setHidden(courseNameStr.empty());
    // The hidden label keeps its old text and frame; the next layout with a name sets both again.
    if (courseNameStr.empty()) return;
    courseNameLabel_->setText(courseNameStr);
    courseNameLabel_->setFrame({50, 8, 200, 18});
}

#pragma once
// A row of the course and project list: the name over its outline, both wrapped at
// characters to the screen's width less the tick's room, and the tick at the right.
#include <cstdint>
#include <memory>
#include <string>

#include "facade/SelectionRecords.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

// A row as the list reads it, from a course of the lesson list or a project of the
// project-registration service.
struct CourseChoice {
    std::string name, outline;  // the cell's two lines
    std::int64_t group = 0;     // a course's type number and limit ("xkkh")
    std::int64_t link = 0;      // a main (k) or attached (-k) project number ("txkg")
    std::string linkText;       // "txkg" as the school wrote it: a course entry's second value
    std::string entry;          // what a submitted entry names ("kcxz"; a project's "lid")

    static CourseChoice ofCourse(const ElectiveCourse& row);
    // A project has its name, description and id; nothing relates projects, so none is a
    // main or an attached one.
    static CourseChoice ofProject(const ProjectEntry& row);
};

class CourseSelectionCell : public ui::TableViewCell {
public:
    static constexpr const char* kChecked = "mqz_gift_send_option_check.png";
    static constexpr const char* kUnchecked = "mqz_gift_send_option_uncheck.png";
    static constexpr const char* kBackground = "cellBack.png";

    explicit CourseSelectionCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = {});

    const CourseChoice& courseModel() const { return courseModel_; }
    void setCourseModel(CourseChoice row);
    bool isTicked() const { return ticked_; }
    void setIsSelected(bool ticked);

    void layoutSubviews() override;
    // Never shows the platform's selection highlight.
    void setSelectedAnimated(bool selected, bool animated) override;

    // The row's height: name and outline wrapped to the screen's width less 48, and 21.
    static double getHegithFromCourseModel(const CourseChoice& row);

    const std::shared_ptr<ui::Label>& courseName() const { return courseName_; }
    const std::shared_ptr<ui::Label>& courseDescription() const { return courseDescription_; }
    const std::shared_ptr<ui::ImageView>& selectedMark() const { return selectedMark_; }

private:
    void loadCell();

    CourseChoice courseModel_;
    bool ticked_ = false;
    std::shared_ptr<ui::Label> courseName_, courseDescription_;
    std::shared_ptr<ui::ImageView> selectedMark_, backgroundImage_;
};

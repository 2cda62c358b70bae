#pragma once
// One course of the timetable: its name as the title, three rows (course, teacher,
// arrangement) and two ways into the chat: the course's group, and the teacher alone.
// Pushed by the today list and the week grids with the course's row.
#include <memory>
#include <string>

#include "common/widgets/DetailRowCell.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "screens/timetable/CourseScreen.h"

// A row of the course detail: icon, title and a content of any number of lines.
class VQCourseDetailCell : public DetailRowCell {
public:
    using DetailRowCell::DetailRowCell;
};

class VQCourseDetailViewController : public CourseScreen, public ui::TableRows {
public:
    static constexpr double kHeaderHeight = 150;
    static constexpr double kShortHeaderHeight = 85;  // without the teacher's button
    static constexpr double kRowHeight = 60;

    VQCourseDetailViewController() = default;
    explicit VQCourseDetailViewController(TimetableCourse course) : CourseScreen(std::move(course)) {}

    void viewDidLoad() override;

    const std::string& anPaiContentStr() const { return anPaiContentStr_; }
    // The arrangement row's height: its text measured at the view's width less 125, plus
    // 20 when taller than 40, else 60.
    double arrangementRowHeight();

    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ui::Button>& groupButton() const { return groupButton_; }
    const std::shared_ptr<ui::Button>& teacherButton() const { return teacherButton_; }
    const ui::ViewPtr& contentView() const { return contentView_; }

private:
    void buildHeader(double width);
    std::vector<ui::Row> detailRows();

    std::string anPaiContentStr_;
    ui::ViewPtr contentView_;
    std::shared_ptr<ui::TableView> tableView_;
    std::shared_ptr<ui::Button> groupButton_, teacherButton_;
};

#pragma once
// The base of the screens that show one course of the timetable: the course handed over
// before the view loads (`setDataSourse`) and its two ways into the chat, the course's group
// and the teacher alone, each opened by the chat scene's identifier.
#include <cstdint>
#include <memory>
#include <string>

#include "app/NormalBaseViewController.h"
#include "facade/NewsRecords.h"
#include "platform/ui/Button.h"

class CourseScreen : public NormalBaseViewController {
public:
    static constexpr const char* kNoGroupTitle = "提示";
    static constexpr const char* kNoGroupMessage = "获取群组失败，请检查网络并稍后重新刷新获取！";
    static constexpr const char* kGroupClickKey = "s_school_course_information_to_group";
    static constexpr const char* kTeacherClickKey = "s_school_course_information_to_personal";
    static constexpr const char* kGroupButtonTitle = "和同学，老师聊几句…";
    static constexpr const char* kTeacherButtonTitle = "向老师提问…";
    static constexpr const char* kButtonImage = "kechengxiangqing1.png";

    const TimetableCourse& dataSourse() const { return dataSourse_; }
    void setDataSourse(TimetableCourse course) { dataSourse_ = std::move(course); }

    // The course's group chat (its markers cleared first); without a group id only an alert.
    void chatWithGroup();
    // The chat with the teacher (their markers cleared first); nothing without a teacher id.
    void chatWithTeacher();
    // The teacher's user id when it is a positive whole number, else 0: without it no one
    // can be asked and no avatar fetched.
    std::int64_t teacherId() const;

protected:
    CourseScreen() = default;
    explicit CourseScreen(TimetableCourse course) : dataSourse_(std::move(course)) {}

    // A button of the course screens: the entry picture, its title 20 points in from the left.
    static std::shared_ptr<ui::Button> entryButton(ui::Rect frame, const std::string& title);

    TimetableCourse dataSourse_;

private:
    // The chat screen from the main storyboard, or null when none is registered.
    ui::ViewControllerPtr chatScreen() const;
    void push(const ui::ViewControllerPtr& screen);
};

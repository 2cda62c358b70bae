#pragma once
// What an opener hands the cached list screen (the storyboard scene "commonTable") before
// it pushes it: the list to show, and the title that list is shown under. Screens that do
// not link it make it by identifier and reach it through this:
//
//     auto vc = storyboard->instantiateViewControllerWithIdentifier(scenes::kCommonTable);
//     CommonTableOpening::open(*vc, lists::kDirectory.name);
#include <string>
#include <string_view>

#include "app/Scenes.h"
#include "platform/ui/ViewController.h"

// A list of the cached list screen: its name (the screen's mode) and the title it is shown
// under (none: the opener's own).
struct CommonList {
    const char* name;
    const char* title;
};

// The lists that have a name outside the screen, each name and title spelled here once.
namespace lists {
inline constexpr CommonList kStudyState{"stutyState", "学习状态"};
inline constexpr CommonList kNextTermLessons{"nextTeamLesson", "下学期课"};
inline constexpr CommonList kDirectory{"schoolTelphone", "学校电话"};
inline constexpr CommonList kExams{"examSchedule", ""};
inline constexpr CommonList kMarks{"myScore", ""};
inline constexpr CommonList kSec{"mySec", ""};
// What the course and project lists hold for the student: their scenes hand the list their
// own names.
inline constexpr CommonList kSelectedCourses{scenes::kSelectedCourses, "已选课程"};
inline constexpr CommonList kSelectedProjects{scenes::kSelectedProjects, "已报名项目"};

inline constexpr CommonList kAll[] = {kStudyState, kNextTermLessons, kDirectory,       kExams, kMarks,
                                      kSec,        kSelectedCourses, kSelectedProjects};

// The list of that name, or null.
inline const CommonList* named(std::string_view name) {
    for (const CommonList& list : kAll)
        if (name == list.name) return &list;
    return nullptr;
}
}  // namespace lists

class CommonTableOpening {
public:
    virtual ~CommonTableOpening() = default;
    // The list's mode ("stutyState", "schoolTelphone", "courseSelect", ...).
    virtual void setIdentifier(const std::string& identifier) = 0;

    // What every opener does: hands the screen the list of that name and titles it as that
    // list is titled (a list with no title of its own keeps the screen's). False when the
    // screen shows no such lists.
    static bool open(ui::ViewController& screen, const std::string& name) {
        auto* opening = dynamic_cast<CommonTableOpening*>(&screen);
        if (!opening) return false;
        opening->setIdentifier(name);
        if (const CommonList* list = lists::named(name); list && *list->title) screen.setTitle(list->title);
        return true;
    }
};

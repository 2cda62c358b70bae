#pragma once
// The main storyboard and every scene in it, each name (and each title a scene has wherever
// it is opened from) spelled here once, and the one way a screen is registered: each screen
// folder's registerScreens() adds its scenes (scenes::add) and tab roots (scenes::addTabRoot),
// and the openers, the program and its walk open scenes by these names.
#include <functional>
#include <memory>
#include <utility>

#include "platform/ui/Storyboard.h"
#include "platform/ui/ViewController.h"

namespace scenes {

inline constexpr const char* kStoryboard = "MainStoryboard";

// The shell: the login screen (the storyboard's first scene) and the tab container.
inline constexpr const char* kLogin = "PelxLoginViewController";
inline constexpr const char* kMainTabbarVC = "MainTabbarVC";

// Chat.
inline constexpr const char* kMessageTableView = "MessageTableView";
inline constexpr const char* kContactVctr = "contactVctr";

// Account: feedback, about, and the changes no screen opens (the walk opens them).
inline constexpr const char* kSuggestionVctr = "suggestionVctr";
inline constexpr const char* kAboutVctr = "aboutVctr";
inline constexpr const char* kModifyPassword = "PelxModifyPasswordViewController";
inline constexpr const char* kModifyMail = "PelxModifyMailViewController";
inline constexpr const char* kModifyPhone = "PelxModifyPhoneViewController";

// Notices: the notification screens by kind.
inline constexpr const char* kHuoDong = "HuoDong";
inline constexpr const char* kJiangZuo = "JiangZuo";
inline constexpr const char* kTongZhi = "TongZhi";
inline constexpr const char* kTouPiao = "TouPiao";
inline constexpr const char* kDiaoYan = "DiaoYan";

// Timetable: a course's detail, and the grades as the services hub opens them (titled, the
// tab bar hidden).
inline constexpr const char* kCourseDetail = "CourseDetail";
inline constexpr const char* kGrades = "MarkViewController";

// Campus services: the cached list, the free classrooms and the map screens.
inline constexpr const char* kCommonTable = "commonTable";
inline constexpr const char* kClassroom = "ClassroomTableViewController";
inline constexpr const char* kMyPosition = "MyPosition";
inline constexpr const char* kMySchool = "MySchool";
inline constexpr const char* kMyBus = "MyBus";
inline constexpr const char* kNearbySearch = "NearbySearch";

// The academic screens as the services hub opens them (titled, the tab bar hidden), and the
// course and project lists of a selection.
inline constexpr const char* kEvaluation = "JXPJ";
inline constexpr const char* kCourseSelection = "KZXK";
inline constexpr const char* kRestudyRegistration = "CXBM";
inline constexpr const char* kGradeExamRegistration = "KJBM";
inline constexpr const char* kExamDeferral = "HK";
inline constexpr const char* kRollCall = "KTDM";
inline constexpr const char* kLectureCheckIn = "JZQD";
inline constexpr const char* kQuiz = "KTKS";
inline constexpr const char* kSelectedCourses = "courseSelect";
inline constexpr const char* kSelectedProjects = "progectSelect";

// The titles of the scenes the services hub opens, the same wherever they are opened from.
namespace titles {
inline constexpr const char* kGrades = "成绩单";
inline constexpr const char* kClassroom = "自习教室";
inline constexpr const char* kMyPosition = "我在哪";
inline constexpr const char* kMySchool = "去学校";
inline constexpr const char* kMyBus = "公交路线";
inline constexpr const char* kEvaluation = "教学评价";
inline constexpr const char* kCourseSelection = "空中选课";
inline constexpr const char* kRestudyRegistration = "重修报名";
inline constexpr const char* kGradeExamRegistration = "考级报名";
inline constexpr const char* kExamDeferral = "缓考查询";
inline constexpr const char* kRollCall = "课堂点名";
inline constexpr const char* kLectureCheckIn = "讲座签到";
inline constexpr const char* kQuiz = "课堂考试";
}  // namespace titles

// A new screen made with these arguments, as the registrations make them. gcc 12 at -O2 can
// take make_shared's set-up of the kit's virtual enable_shared_from_this base, inlined beside
// other screens of a unity file, for a write past the object (a false -Warray-bounds): it is
// silenced here, once, and a screen whose make_shared trips it is made through here.
template <class Screen, class... Args>
std::shared_ptr<Screen> make(Args&&... args) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    return std::make_shared<Screen>(std::forward<Args>(args)...);
#pragma GCC diagnostic pop
}

// Whether the screen of a scene is pushed with the tab bar hidden, or as its opener pushes it.
enum class TabBar { Hidden, OpenerDecides };

// Registers a scene of the main storyboard: every time it is opened, a new Screen, titled
// (unless the title is empty), pushed with the tab bar hidden unless told otherwise, then
// given what `setUp` gives it (a mode, the kinds it lists).
template <class Screen>
void add(const char* identifier, const char* title = "", TabBar tabBar = TabBar::Hidden,
         std::function<void(Screen&)> setUp = {}) {
    ui::Storyboard::registerScene(kStoryboard, identifier, [title, tabBar, setUp = std::move(setUp)] {
        auto screen = make<Screen>();
        if (*title) screen->setTitle(title);
        if (tabBar == TabBar::Hidden) screen->setHidesBottomBarWhenPushed(true);
        if (setUp) setUp(*screen);
        return ui::ViewControllerPtr(std::move(screen));
    });
}

// Makes `make` the root of tab `index` (0 to 4).
void addTabRoot(int index, std::function<ui::ViewControllerPtr()> make);
// The same for a new Screen, awoken as a storyboard awakes what it makes.
template <class Screen>
void addTabRoot(int index) {
    addTabRoot(index, [] {
        auto root = make<Screen>();
        root->awakeFromNib();
        return ui::ViewControllerPtr(std::move(root));
    });
}

}  // namespace scenes

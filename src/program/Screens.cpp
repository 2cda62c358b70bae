#include "program/Screens.h"

#include <map>
#include <string>

#include "account/AccountScreens.h"
#include "account/PelxLoginViewController.h"
#include "app/MainTabbarViewController.h"
#include "messaging/records/NotifyOpening.h"
#include "messaging/screens/ChatScreens.h"
#include "platform/ui/MainStoryboard.h"
#include "program/Walk.h"
#include "screens/academic/AcademicScreens.h"
#include "screens/campus/ClassroomTableViewController.h"
#include "screens/campus/CommonTableViewController.h"
#include "screens/campus/MapScreens.h"
#include "screens/campus/NearbySearchViewController.h"
#include "screens/campus/QOVCollegeViewController.h"
#include "screens/notices/NoticesScreens.h"
#include "screens/timetable/CourseScreen.h"
#include "screens/timetable/MarkViewController.h"
#include "screens/timetable/TimetableScreens.h"

namespace program {

void registerScreens() {
    // The shell: the login screen (the storyboard's first scene) and the tab container.
    PelxLoginViewController::registerScene();
    MainTabbarViewController::registerScene();

    // The account: the settings screen behind every tab root's settings button, profile
    // completion after a login that asks for it, feedback, about and the change screens.
    account::registerScreens();

    // Notices and news: the news and notices tab roots, the event scenes "HuoDong" and "JiangZuo"
    // and the plain notice, vote and survey scenes. A walk's `open` of a scene that takes a
    // notification hands it the one the screen below shows.
    notices::registerScreens();
    walk::addHandOver([](ui::ViewController& shown, ui::ViewController& opened) {
        const auto* from = dynamic_cast<NotifyShowing*>(&shown);
        auto* to = dynamic_cast<NotifyOpening*>(&opened);
        const auto notify = from ? from->shownNotify() : std::nullopt;
        if (!to || !notify) return false;
        to->setNotify(*notify);
        return true;
    });

    // The timetable: the root of tab 0, on which the program opens, and the scene "CourseDetail".
    // A walk's `open` of a scene that shows a course hands it the one the screen below shows.
    timetable::registerScreens();
    walk::addHandOver([](ui::ViewController& shown, ui::ViewController& opened) {
        const auto* from = dynamic_cast<CourseScreen*>(&shown);
        auto* to = dynamic_cast<CourseScreen*>(&opened);
        if (!from || !to) return false;
        to->setDataSourse(from->dataSourse());
        return true;
    });

    // Grades: a scene, so that the services hub opens it without linking the timetable.
    MarkViewController::registerScene();

    // Messaging: the conversation list as tab 3, the chat screen "MessageTableView" and the
    // member list "contactVctr".
    chatscreens::registerScreens();

    // The campus services' lists: the cached list "commonTable" (the walk hands it the list
    // to show, and titles it as that list's opener does) and the free classroom search.
    CommonTableViewController::registerScene();
    ClassroomTableViewController::registerScene();
    walk::acceptSceneArgument(ui::scenes::kCommonTable, [](ui::ViewController& screen, const std::string& list) {
        static const std::map<std::string, std::string> kTitles = {
            {"stutyState", "学习状态"},  {"nextTeamLesson", "下学期课"}, {"schoolTelphone", "学校电话"},
            {"courseSelect", "已选课程"}, {"progectSelect", "已报名项目"},
        };
        auto* opening = dynamic_cast<CommonTableOpening*>(&screen);
        if (!opening) return false;
        opening->setIdentifier(list);
        if (const auto title = kTitles.find(list); title != kTitles.end()) screen.setTitle(title->second);
        return true;
    });

    // The academic screens: scenes the services hub opens.
    academic::registerScreens();

    // The map screens "MyPosition", "MySchool", "MyBus" and "NearbySearch"; a walk's `open
    // NearbySearch 美食` hands the search its kind as the services hub does.
    mapscreens::registerScenes();
    walk::acceptSceneArgument(mapscreens::kNearbySearchScene, [](ui::ViewController& screen, const std::string& kind) {
        auto* search = dynamic_cast<NearbySearchViewController*>(&screen);
        if (!search) return false;
        search->setSearchTitle(kind);
        return true;
    });

    // The services hub as tab 4; it opens every campus and academic screen by its scene.
    QOVCollegeViewController::registerTabRoot();
}

}  // namespace program

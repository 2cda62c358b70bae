#include "program/Screens.h"

#include "account/PelxLoginViewController.h"
#include "app/MainTabbarViewController.h"
#include "messaging/records/NotifyOpening.h"
#include "messaging/screens/ChatScreens.h"
#include "program/Walk.h"
#include "screens/notices/NoticesScreens.h"
#include "screens/timetable/MarkViewController.h"
#include "screens/timetable/TimetableScreens.h"

namespace program {

void registerScreens() {
    // The shell: the login screen (the storyboard's first scene) and the tab container.
    PelxLoginViewController::registerScene();
    MainTabbarViewController::registerScene();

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

    // The timetable: the root of tab 0, on which the program opens.
    timetable::registerScreens();

    // Grades: a scene, so that the services hub opens it without linking the timetable.
    MarkViewController::registerScene();

    // Messaging: the conversation list as tab 3, the chat screen "MessageTableView" and the
    // member list "contactVctr".
    chatscreens::registerScreens();
}

}  // namespace program

/*
 * Registers the news and notices screens: two as tab roots, five under identifiers with the tab
 * bar left to whoever opens them.
 */
#include "screens/notices/NoticesScreens.h"

#include "app/Scenes.h"
#include "screens/notices/EventNotifyViewController.h"
#include "screens/notices/NoticeTableViewController.h"
#include "screens/notices/PollScreen.h"
#include "screens/notices/SchoolNewsViewController.h"
#include "screens/notices/TongZhiViewController.h"

namespace notices {

void registerScreens() {
    using namespace scenes;
    addTabRoot<SchoolNewsViewController>(1);
    // The 2 matches the tabItem(2) that NoticeTableViewController takes for its tab bar item, so
    // change both together.
    addTabRoot<NoticeTableViewController>(2);
    add<HuoDongViewController>(kHuoDong, "", TabBar::OpenerDecides);
    add<JiangZuoViewController>(kJiangZuo, "", TabBar::OpenerDecides);
    // The plain notice, vote and survey screens: opened by their identifiers only.
    add<TongZhiViewController>(kTongZhi, "", TabBar::OpenerDecides);
    add<TouPiaoViewController>(kTouPiao, "", TabBar::OpenerDecides);
    add<DiaoYanViewController>(kDiaoYan, "", TabBar::OpenerDecides);
}

}  // namespace notices

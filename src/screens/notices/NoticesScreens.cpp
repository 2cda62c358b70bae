#include "screens/notices/NoticesScreens.h"

#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "platform/ui/Storyboard.h"
#include "screens/notices/EventNotifyViewController.h"
#include "screens/notices/NoticeTableViewController.h"
#include "screens/notices/PollScreen.h"
#include "screens/notices/SchoolNewsViewController.h"
#include "screens/notices/TongZhiViewController.h"

namespace notices {

void registerScreens() {
    MainTabbarViewController::setTabRootFactory(1, [] {
        auto root = std::make_shared<SchoolNewsViewController>();
        root->awakeFromNib();
        return root;
    });
    MainTabbarViewController::setTabRootFactory(2, [] {
        auto root = std::make_shared<NoticeTableViewController>();
        root->awakeFromNib();
        return root;
    });
    ui::Storyboard::registerScene(scenes::kStoryboard, scenes::kHuoDong,
                                  [] { return std::make_shared<HuoDongViewController>(); });
    ui::Storyboard::registerScene(scenes::kStoryboard, scenes::kJiangZuo,
                                  [] { return std::make_shared<JiangZuoViewController>(); });
    // The plain notice, vote and survey screens: opened by their identifiers only.
    ui::Storyboard::registerScene(scenes::kStoryboard, TongZhiViewController::kSceneIdentifier,
                                  [] { return std::make_shared<TongZhiViewController>(); });
    ui::Storyboard::registerScene(scenes::kStoryboard, TouPiaoViewController::kTwin.identifier,
                                  [] { return std::make_shared<TouPiaoViewController>(); });
    ui::Storyboard::registerScene(scenes::kStoryboard, DiaoYanViewController::kTwin.identifier,
                                  [] { return std::make_shared<DiaoYanViewController>(); });
}

}  // namespace notices

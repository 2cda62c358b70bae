#include "messaging/screens/ChatScreens.h"

#include "app/MainTabbarViewController.h"
#include "messaging/screens/ContactTableViewController.h"
#include "messaging/screens/IMMainTableViewController.h"
#include "messaging/screens/MessageTableViewController.h"
#include "app/Scenes.h"
#include "platform/ui/Storyboard.h"

namespace chatscreens {

void registerScreens() {
    MainTabbarViewController::setTabRootFactory(3, [] {
        auto root = std::make_shared<IMMainTableViewController>();
        root->awakeFromNib();
        return root;
    });
    ui::Storyboard::registerScene(scenes::kStoryboard, scenes::kMessageTableView,
                                  [] { return std::make_shared<MessageTableViewController>(); });
    ui::Storyboard::registerScene(scenes::kStoryboard, scenes::kContactVctr,
                                  [] { return std::make_shared<ContactTableViewController>(); });
}

}  // namespace chatscreens

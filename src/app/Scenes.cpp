/*
 * Passes tab root factories to the tab container, sparing Scenes.h its include.
 */
#include "app/Scenes.h"

#include "app/MainTabbarViewController.h"

namespace scenes {

void addTabRoot(int index, std::function<ui::ViewControllerPtr()> make) {
    MainTabbarViewController::setTabRootFactory(index, std::move(make));
}

}  // namespace scenes

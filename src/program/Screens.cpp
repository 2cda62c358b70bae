#include "program/Screens.h"

#include "account/PelxLoginViewController.h"
#include "app/MainTabbarViewController.h"

namespace program {

void registerScreens() {
    // The shell: the login screen (the storyboard's first scene) and the tab container.
    PelxLoginViewController::registerScene();
    MainTabbarViewController::registerScene();
}

}  // namespace program

#include "account/AccountScreens.h"

#include "account/AboutViewController.h"
#include "account/PelxCompleteInfoViewController.h"
#include "account/PelxLoginViewController.h"
#include "account/PelxModifyMailViewController.h"
#include "account/PelxModifyPasswordViewController.h"
#include "account/PelxModifyPhoneViewController.h"
#include "account/SettingViewController.h"
#include "account/SuggestionViewController.h"
#include "app/BaseViewController.h"
#include "app/Scenes.h"
#include "platform/ui/Storyboard.h"

namespace account {

namespace {

template <class Screen>
void registerScene(const char* identifier) {
    ui::Storyboard::registerScene(scenes::kStoryboard, identifier, [] { return std::make_shared<Screen>(); });
}

}  // namespace

void registerScreens() {
    BaseViewController::setSettingScreenFactory([] { return std::make_shared<SettingViewController>(); });
    PelxLoginViewController::setCompleteInfoFactory([](PelxCompleteInfoDelegate* delegate) {
        auto screen = std::make_shared<PelxCompleteInfoViewController>(ui::TableViewStyle::Plain);
        screen->setDelegate(delegate);
        return screen;
    });
    registerScene<SuggestionViewController>(scenes::kSuggestionVctr);
    registerScene<AboutViewController>(scenes::kAboutVctr);
    registerScene<PelxModifyPasswordViewController>(scenes::kModifyPassword);
    registerScene<PelxModifyMailViewController>(scenes::kModifyMail);
    registerScene<PelxModifyPhoneViewController>(scenes::kModifyPhone);
}

}  // namespace account

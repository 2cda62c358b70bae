/*
 * Hands the rest of the program the means to make the account screens, so that code opening them
 * needs only a factory or a scene name and not their classes. The two factories run when a screen
 * is wanted, not here. Registration has to come before the first attempt to open any of these
 * screens.
 */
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

namespace account {

void registerScreens() {
    BaseViewController::setSettingScreenFactory([] { return std::make_shared<SettingViewController>(); });
    // The delegate is set before the screen is handed back, so whoever shows it gets it already
    // connected.
    PelxLoginViewController::setCompleteInfoFactory([](PelxCompleteInfoDelegate* delegate) {
        auto screen = std::make_shared<PelxCompleteInfoViewController>(ui::TableViewStyle::Plain);
        screen->setDelegate(delegate);
        return screen;
    });
    using scenes::TabBar;
    scenes::add<SuggestionViewController>(scenes::kSuggestionVctr, "", TabBar::OpenerDecides);
    scenes::add<AboutViewController>(scenes::kAboutVctr, "", TabBar::OpenerDecides);
    scenes::add<PelxModifyPasswordViewController>(scenes::kModifyPassword, "", TabBar::OpenerDecides);
    scenes::add<PelxModifyMailViewController>(scenes::kModifyMail, "", TabBar::OpenerDecides);
    scenes::add<PelxModifyPhoneViewController>(scenes::kModifyPhone, "", TabBar::OpenerDecides);
}

}  // namespace account

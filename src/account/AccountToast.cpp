/*
 * Puts up a short-lived overlay that the parent view holds and that takes itself down, so callers
 * keep no handle to it.
 */
#include "account/AccountToast.h"

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"

void AccountToast::show(const ui::ViewPtr& view, const std::string& text, const char* icon) {
    if (!view) return;
    auto hud = std::make_shared<ui::ProgressHUD>(view);
    view->addSubview(hud);
    hud->setMode(ui::ProgressHUDMode::CustomView);
    hud->setCustomView(std::make_shared<ui::ImageView>(ui::Image::named(icon)));
    hud->setLabelText(text);
    // Without this, each toast would leave a hidden overlay among the view's children.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->show(true);
    hud->hideAfterDelay(true, kSeconds);
}

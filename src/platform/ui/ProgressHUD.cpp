/*
 * Puts an overlay on a view and finds it again by searching that view's direct subviews, so no
 * separate record is kept. show and hide switch alpha between 1 and 0, and a hide that ends a
 * showing then tells the delegate and runs the completion. Both cancel a pending delayed hide
 * first.
 */
#include "platform/ui/ProgressHUD.h"

#include "platform/ui/Display.h"

namespace ui {

ProgressHUD::ProgressHUD(const ViewPtr& view) : ProgressHUD(view ? view->bounds() : Rect()) {}

ProgressHUD::ProgressHUD(Rect frame) : View(frame) {
    setAlpha(0);
    setOpaque(false);
    setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
}

std::shared_ptr<ProgressHUD> ProgressHUD::showHUDAddedTo(const ViewPtr& view, bool animated) {
    if (!view) return nullptr;
    auto hud = std::make_shared<ProgressHUD>(view);
    view->addSubview(hud);
    hud->show(animated);
    return hud;
}

std::shared_ptr<ProgressHUD> ProgressHUD::HUDForView(const ViewPtr& view) {
    if (!view) return nullptr;
    // Searched from the back, so the overlay added last is found first. A hidden one that is still
    // attached counts too.
    const auto& subs = view->subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(*it)) return hud;
    return nullptr;
}

std::vector<std::shared_ptr<ProgressHUD>> ProgressHUD::allHUDsForView(const ViewPtr& view) {
    std::vector<std::shared_ptr<ProgressHUD>> out;
    if (!view) return out;
    for (const auto& s : view->subviews())
        if (auto hud = std::dynamic_pointer_cast<ProgressHUD>(s)) out.push_back(hud);
    return out;
}

bool ProgressHUD::hideHUDForView(const ViewPtr& view, bool animated) {
    auto hud = HUDForView(view);
    if (!hud) return false;
    // Set before hide, which reads it to decide on removal.
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(animated);
    return true;
}

int ProgressHUD::hideAllHUDsForView(const ViewPtr& view, bool animated) {
    // A separate list is walked because hiding removes overlays from the view's own list.
    auto huds = allHUDsForView(view);
    for (const auto& hud : huds) {
        hud->setRemoveFromSuperViewOnHide(true);
        hud->hide(animated);
    }
    return static_cast<int>(huds.size());
}

void ProgressHUD::show(bool animated) {
    display::mark();
    hideTimer_.cancel();
    // Showing again while already on show keeps the first start time.
    if (!showing_) shownAt_ = fnd::Clock::current().monotonic();
    showing_ = true;
    finished_ = false;
    lastAnimated_ = animated;
    setAlpha(1);
}

void ProgressHUD::hide(bool animated) {
    display::mark();
    hideTimer_.cancel();
    if (!showing_) {
        // Already hidden: a later hide that asks for removal still takes it away.
        if (removeOnHide_) removeFromSuperview();
        return;
    }
    // Removal from the superview may drop the last owner, so this reference keeps the object alive
    // while the method goes on using it.
    auto keep = Weak<ProgressHUD>(this).lock();
    showing_ = false;
    finished_ = true;
    setAlpha(0);
    if (removeOnHide_) removeFromSuperview();
    Weak<ProgressHUD> self(this);
    auto done = [self] {
        auto hud = self.lock();
        if (!hud) return;
        if (auto d = hud->delegate_.lock()) d->hudWasHidden(*hud);
        if (hud->completion_) {
            // Moved out and cleared before the call, so it runs once and may itself set a new
            // completion.
            auto c = std::move(hud->completion_);
            hud->completion_ = nullptr;
            c();
        }
    };
    if (animated) {
        // The fade ends on the next turn; keep the overlay alive until it has been told.
        fnd::RunLoop::current().perform([done, keep] { done(); });
    } else {
        done();
    }
}

void ProgressHUD::hideAfterDelay(bool animated, double delay) {
    Weak<ProgressHUD> self(this);
    // The weak reference lets the overlay go before the delay ends, and the timer then does
    // nothing.
    hideTimer_ = fnd::RunLoop::current().performAfterDelay(delay, [self, animated] {
        if (auto hud = self.lock()) hud->hide(animated);
    });
}

}  // namespace ui

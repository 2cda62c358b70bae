/*
 * Shows the two warnings about a lost connection: an alert that offers to reconnect, and a banner
 * that slides in at the top of a view and out again. The presenter keeps one callback per open
 * alert, from the question until the alert's dismissal erases it, so that a tap on reconnect finds
 * the right one. The banner is found again by its tag and carries the timer of its own slide-up.
 * The facade's question reaches this presenter only after install has run.
 */
#include "app/AppAlerts.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "facade/AlertPresenter.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace {

constexpr double kBannerX = 5, kBannerWidth = 310, kBannerHeight = 45;
// At -45 with a height of 45 the banner's lower edge lies exactly at the view's top (-45 + 45 =
// 0), so a change of the height must change this too.
constexpr double kBannerHiddenY = -45, kBannerShownY = 5;
constexpr double kBannerSlide = 0.6;  // seconds down, and again up
constexpr double kBannerPause = 1.0;  // seconds shown before it slides up
constexpr double kBannerAlpha = 0.8;
constexpr double kBannerFontSize = 15;
constexpr const char* kBannerImage = "night_alert_subscribe_btn.png";
constexpr const char* kBannerImageHighlighted = "night_alert_subscribe_btn_hl.png";
constexpr const char* kBannerCloseImage = "toast_close.png";

// The banner keeps its own pending slide-up, so a new showing cuts the old cycle short
// and the timer dies with the view.
class NoNetworkBanner final : public ui::Button {
public:
    NoNetworkBanner() : ui::Button(ui::ButtonType::Custom) {}
    fnd::TimerToken slideUp;
};

// Keeps 5 points at each edge unscaled and stretches the middle; null when no picture has that
// name.
ui::ImagePtr stretched(const char* name) {
    auto image = ui::Image::named(name);
    return image ? image->resizableImageWithCapInsets(ui::EdgeInsets{5, 5, 5, 5}, ui::ImageResizingMode::Stretch)
                 : nullptr;
}

void moveToY(ui::View& view, double y) {
    ui::Rect frame = view.frame();
    frame.origin.y = y;
    view.setFrame(frame);
}

// Alerts hold their delegate weakly: the installed presenter lives as long as the process.
class Presenter final : public AlertPresenter, public ui::AlertViewDelegate {
public:
    void askToReconnect(std::function<void()> reconnect) override {
        auto alert = std::make_shared<ui::AlertView>(AppAlerts::kReminderTitle, AppAlerts::kReconnectMessage, this,
                                                     AppAlerts::kCancelButton,
                                                     std::vector<std::string>{AppAlerts::kReconnectButton});
        alert->setTag(AppAlerts::kReconnectAlertTag);
        // Stored before the alert shows; the address serves only to tell the alerts apart.
        pending_[alert.get()] = std::move(reconnect);
        alert->show();
    }

    void withdrawReconnectQuestions() override {
        // Dismissed from code: the delegate's did-dismiss forgets each.
        std::vector<std::shared_ptr<ui::AlertView>> asked;
        for (const auto& alert : ui::AlertView::visibleAlerts())
            if (pending_.contains(alert.get())) asked.push_back(alert);
        // Runs over the copied list, because each dismissal erases from pending_ and may change
        // the visible alerts. The cancel index is passed so that the dismissal does not count as a
        // reconnect.
        for (const auto& alert : asked) alert->dismissWithClickedButtonIndexAnimated(alert->cancelButtonIndex(), false);
    }

    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override {
        auto it = pending_.find(&alert);
        // Button 1 is reconnect, the one button after cancel. A cancel starts nothing, and its
        // entry goes at the dismissal.
        if (it == pending_.end() || buttonIndex != 1) return;
        // A moment later, so that the alert has gone before the stream is touched.
        fnd::RunLoop::main().performAfterDelay(AppAlerts::kReconnectDelay, std::move(it->second)).detach();
    }
    void alertViewDidDismissWithButtonIndex(ui::AlertView& alert, int) override { pending_.erase(&alert); }

private:
    std::map<const ui::AlertView*, std::function<void()>> pending_;
};

}  // namespace

void AppAlerts::install() {
    static const std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
    PELXWebServiceHelper::setAlertPresenter(presenter);
}

void AppAlerts::showNetDisconnetAlertInView(const ui::ViewPtr& view) {
    if (!view) return;
    ui::ViewPtr banner = view->viewWithTag(kNoNetworkBannerTag);
    if (!banner) {
        auto button = std::make_shared<NoNetworkBanner>();
        button->setTag(kNoNetworkBannerTag);
        button->setAlpha(kBannerAlpha);
        button->setBackgroundImageForState(stretched(kBannerImage), ui::ControlStateNormal);
        button->setBackgroundImageForState(stretched(kBannerImageHighlighted), ui::ControlStateHighlighted);
        button->setTitleForState(std::string(kNoNetworkBannerTitle), ui::ControlStateNormal);
        button->titleLabel()->setFont(ui::Font::systemFont(kBannerFontSize));
        button->setTitleEdgeInsets(ui::EdgeInsets{0, 5, 0, 41});
        button->setImageForState(ui::Image::named(kBannerCloseImage), ui::ControlStateNormal);
        // With a width of 310, insets of 260 and 5 leave 45 points for the close picture at the
        // right end.
        button->setImageEdgeInsets(ui::EdgeInsets{0, 260, 0, 5});
        button->addAction([](ui::Control& sender) { closeAlertView(sender); }, ui::ControlEventTouchUpInside);
        view->addSubview(button);
        banner = button;
    }

    // Put back above the edge first, so that a banner still on screen slides down from the start
    // again.
    banner->setFrame(ui::Rect{ui::Point{kBannerX, kBannerHiddenY}, ui::Size{kBannerWidth, kBannerHeight}});
    ui::View::animateWithDuration(kBannerSlide, [&] { moveToY(*banner, kBannerShownY); });

    // The slide-up starts once the slide-down has run its course and the pause is over;
    // the kit applies an animation's end state when it starts.
    auto own = std::dynamic_pointer_cast<NoNetworkBanner>(banner);
    if (!own) return;
    // The banner owns the timer, so a strong pointer in its callback would make the two keep each
    // other alive until it fires.
    std::weak_ptr<NoNetworkBanner> weak = own;
    // Fires 0.6 + 1.0 = 1.6 seconds after the slide-down starts. If the banner is shown again
    // after 1 second, the new token replaces the old one and the slide-up comes at 2.6 instead.
    own->slideUp = fnd::RunLoop::main().performAfterDelay(kBannerSlide + kBannerPause, [weak] {
        auto b = weak.lock();
        if (!b) return;
        ui::View::animateWithDurationDelayOptions(kBannerSlide, 0, ui::AnimationOptionNone,
                                                  [&] { moveToY(*b, kBannerHiddenY); });
    });
}

// A pending slide-up stays set; it ends at this same position.
void AppAlerts::closeAlertView(ui::View& banner) { moveToY(banner, kBannerHiddenY); }

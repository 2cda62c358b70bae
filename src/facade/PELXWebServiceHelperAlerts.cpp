// The pieces of user interface that many screens share: the one-button alert, the sliding
// no-network banner, the chat reconnect question with its reconnect, and Logout.
#include "facade/ChatSessionLink.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace {

// Shows the shared alerts and the no-network banner, and carries out a chat reconnect and a
// logout. The banner is found again in its view by tag, so repeated calls reuse it, and every
// showing restarts its cycle of sliding down, waiting and sliding up. The reconnect question names
// this helper as its delegate; the answer comes back to alertViewClickedButtonAtIndex, which
// recognises the alert by its tag and calls reconnect after a delay.
constexpr double kBannerX = 5, kBannerWidth = 310, kBannerHeight = 45;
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

ui::ImagePtr stretched(const char* name) {
    // The 5-point caps keep the border unstretched. A missing image gives null here instead of
    // being dereferenced.
    auto image = ui::Image::named(name);
    return image ? image->resizableImageWithCapInsets(ui::EdgeInsets{5, 5, 5, 5}, ui::ImageResizingMode::Stretch)
                 : nullptr;
}

void moveToY(ui::View& view, double y) {
    ui::Rect frame = view.frame();
    frame.origin.y = y;
    view.setFrame(frame);
}

}  // namespace

void PELXWebServiceHelper::showResultShowMessage(const std::string& title, const std::string& message) {
    std::make_shared<ui::AlertView>(title, message, nullptr, kOkButton)->show();
}

void PELXWebServiceHelper::showOfflineAlert() { showResultShowMessage(kReminderTitle, kOfflineMessage); }

void PELXWebServiceHelper::showNetDisconnetAlertInView(const ui::ViewPtr& view) {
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
        // Of the 310 points of width, 260 on the left and 5 on the right leave 45 for the close
        // image, the banner's own height.
        button->setImageEdgeInsets(ui::EdgeInsets{0, 260, 0, 5});
        button->addTarget(
            this, [this](ui::Control& sender) { closeAlertView(sender); }, ui::ControlEventTouchUpInside);
        view->addSubview(button);
        banner = button;
    }

    // A reused banner may still be on show, so it is put back first. At y -45 with a height of 45
    // its lower edge lies exactly on the view's top.
    banner->setFrame(ui::Rect{ui::Point{kBannerX, kBannerHiddenY}, ui::Size{kBannerWidth, kBannerHeight}});
    // The closure holds the local banner by reference, which works because the kit runs it before
    // this call returns.
    ui::View::animateWithDuration(kBannerSlide, [&] { moveToY(*banner, kBannerShownY); });

    // The slide-up starts once the slide-down has run its course and the pause is over;
    // the kit applies an animation's end state when it starts.
    auto own = std::dynamic_pointer_cast<NoNetworkBanner>(banner);
    // Another kind of view under the same tag has nowhere to keep the timer, so it would stay
    // down.
    if (!own) return;
    // The banner owns the timer and the timer owns this callback, so a strong pointer here would
    // keep the banner alive through itself.
    std::weak_ptr<NoNetworkBanner> weak = own;
    own->slideUp = fnd::RunLoop::main().performAfterDelay(kBannerSlide + kBannerPause, [weak] {
        auto b = weak.lock();
        if (!b) return;
        ui::View::animateWithDurationDelayOptions(kBannerSlide, 0, ui::AnimationOptionNone,
                                                  [&] { moveToY(*b, kBannerHiddenY); });
    });
}

// The pending slide-up is left running; when it fires it moves the banner to the same hidden
// position.
void PELXWebServiceHelper::closeAlertView(ui::View& banner) { moveToY(banner, kBannerHiddenY); }

void PELXWebServiceHelper::showXMPPOfflineAlert() {
    auto alert = std::make_shared<ui::AlertView>(kReminderTitle, kReconnectMessage, this, kCancelButton,
                                                 std::vector<std::string>{kReconnectButton});
    alert->setTag(kReconnectAlertTag);
    alert->show();
}

void PELXWebServiceHelper::alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) {
    // Button 1 is the reconnect button, the first one after cancel. The tag keeps other alerts
    // with this delegate from starting a reconnect.
    if (buttonIndex != 1 || alert.tag() != kReconnectAlertTag) return;
    // The helper may be gone when the delay ends, so the callback locks a weak pointer. The token
    // is detached because nobody keeps it.
    std::weak_ptr<Object> weak = weak_from_this();
    fnd::RunLoop::main()
        .performAfterDelay(kReconnectDelay,
                           [weak] {
                               if (auto self = std::dynamic_pointer_cast<PELXWebServiceHelper>(weak.lock()))
                                   self->reconnect();
                           })
        .detach();
}

void PELXWebServiceHelper::reconnect() {
    auto link = chatSessionLink();
    if (!link) return;
    // The old stream goes first so that connect starts afresh. Without a user id the link is torn
    // down and stays down.
    link->teardownStream();
    if (umcid()) link->connect();
}

void PELXWebServiceHelper::Logout() {
    ++sessionGeneration_;
    emptyUserData();
    // Both flags change under one lock, so a reader holding mutex_ cannot see the login ended but
    // the old autologin still set.
    std::lock_guard lock(mutex_);
    s_.logined = false;
    s_.autologin = kAutologinNo;
}

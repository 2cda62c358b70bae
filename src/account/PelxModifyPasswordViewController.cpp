/*
 * Adds to the shared form a switch that masks or shows all three passwords, and handles the
 * answers of the password call one by one. The base class compares fields 1 and 2 and calls send
 * once they agree; the old password is only tested for being filled in, and the service judges it.
 */
#include "account/PelxModifyPasswordViewController.h"

#include "app/ScreenKit.h"
#include "facade/MainCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Regex.h"
#include "platform/ui/Image.h"

PelxModifyPasswordViewController::PelxModifyPasswordViewController(ui::TableViewStyle style)
    : PelxModifyViewController(kTitle,
                               {{{"原密码", kPasswordIcon, ui::KeyboardType::Default, true},
                                 {"新密码", kPasswordIcon, ui::KeyboardType::Default, true},
                                 {"确认密码", kPasswordIcon, ui::KeyboardType::Default, true}}},
                               {1, 2, kBadFormat, kMismatch, true}, style) {}

void PelxModifyPasswordViewController::viewDidLoad() {
    PelxModifyViewController::viewDidLoad();
    // The rows end at 20 + 3 * 45 = 155, so y 165 leaves 10 points below the last field. As a
    // subview of the table the switch scrolls with them.
    switch_ = std::make_shared<ui::ImageSwitch>(ui::Rect{260, 165, 48, 20});
    switch_->setTrackImage(ui::Image::named("Switch_Track.png"));
    switch_->setOverlayImage(ui::Image::named("Switch_Overlay.png"));
    switch_->setThumbImage(ui::Image::named("Switch_Thumb.png"));
    switch_->setTrackMaskImage(ui::Image::named("round_switch_mask.png"));
    // On agrees with the masked state the three field specs ask for.
    switch_->setOn(true);
    switch_->addTarget(
        this, [this](ui::Control& c) { securyChange(static_cast<ui::ImageSwitch&>(c)); }, ui::ControlEventValueChanged);
    tableView()->addSubview(switch_);
}

void PelxModifyPasswordViewController::securyChange(ui::ImageSwitch& sender) {
    // A field whose row hasn't been built is still null and is passed over.
    for (int i = 0; i < 3; ++i)
        if (const auto& f = field(i)) f->setSecureTextEntry(sender.isOn());
}

bool PelxModifyPasswordViewController::formatOK(const std::string& value) const {
    // size() counts bytes, which equal characters here because the pattern takes ASCII only:
    // "abc12" fails with 5, "abc123" passes with 6.
    return fnd::Regex(kPattern).find(value) && value.size() >= kMinLength;
}

void PelxModifyPasswordViewController::send() {
    const auto changed = screenkit::underOverlay(*this, kSubmitting, [this] {
        return serviceHelper->main().modifyPassworkdNewPassword(oldPasswordField()->text(), proPasswordField()->text());
    });
    if (changed) {
        toastSuccess(kChanged);
        empty(proPasswordField());
        empty(reProPasswordField());
        empty(oldPasswordField());
    } else if (changed.refusedWith(MainCalls::kWrongOldPassword)) {
        // Only the old password has to be typed again; the new pair stays.
        toastError(kWrongOld);
        empty(oldPasswordField());
    } else if (changed.refusedWith(MainCalls::kServerUpgrading)) {
        toastError(kUpgrading);
    } else if (!changed.refused() || changed.refusedWith(kTimedOutCode)) {
        // No answer at all and a refusal with code 0 show the same text, and the fields keep their
        // contents for another try.
        toastError(kTimedOut);
    }  // other codes show nothing
}

/*
 * Fills the shared form with the phone texts and filters typing in the two number fields as it
 * happens. The same number is tested once more through formatOK when the form is submitted, and
 * send then makes the call.
 */
#include "account/PelxModifyPhoneViewController.h"

#include "app/ScreenKit.h"
#include "facade/MainCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Regex.h"

PelxModifyPhoneViewController::PelxModifyPhoneViewController(ui::TableViewStyle style)
    : PelxModifyViewController(kTitle,
                               {{{"新手机号", "icon_phone.png", ui::KeyboardType::NamePhonePad, false},
                                 {"确认手机号", "icon_phone.png", ui::KeyboardType::NamePhonePad, false},
                                 {kPasswordPlaceholder, kPasswordIcon, ui::KeyboardType::Default, true}}},
                               {0, 1, kBadFormat, kMismatch, false}, style) {}

std::optional<bool> PelxModifyPhoneViewController::modifyCellTextFieldShouldChangeCharactersInRangeReplacementString(
    ui::TextField& textField, ui::Range range, const std::string& text) {
    // The password field carries the last tag and takes any text.
    if (textField.tag() != PelxModifyCell::kFirstTag && textField.tag() != PelxModifyCell::kMiddleTag) return true;
    // A deletion brings empty text and passes the digit test, and the newline in kDigits lets
    // Return through. Places count from 0: a change at 10 can add the eleventh digit, one at 11 is
    // refused.
    return text.find_first_not_of(kDigits) == std::string::npos && range.location <= kLastStart;
}

bool PelxModifyPhoneViewController::isMobileNumber(const std::string& text) {
    return fnd::regexMatches(kPattern, text);
}

bool PelxModifyPhoneViewController::formatOK(const std::string& value) const { return isMobileNumber(value); }

void PelxModifyPhoneViewController::send() {
    const auto changed = screenkit::underOverlay(*this, kSubmitting, [this] {
        return serviceHelper->main().modifyPhoneNumPassword(proPhoneField()->text(), passwordField()->text());
    });
    if (changed) toastSuccess(kChanged);
    else toastError(screenkit::failureText(changed, kFailure));
}

/*
 * Fills the shared three-field form with the mail texts, the address test and the call that
 * changes the address. The base class runs submit and reaches send only after its own tests have
 * passed.
 */
#include "account/PelxModifyMailViewController.h"

#include "app/ScreenKit.h"
#include "facade/MainCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Regex.h"

// Fields 0 and 1 are compared with each other; the final false leaves both addresses in place when
// they differ, ready for correction.
PelxModifyMailViewController::PelxModifyMailViewController(ui::TableViewStyle style)
    : PelxModifyViewController(kTitle,
                               {{{"新邮箱", "icon_mail.png", ui::KeyboardType::EmailAddress, false},
                                 {"确认新邮箱", "icon_mail.png", ui::KeyboardType::EmailAddress, false},
                                 {kPasswordPlaceholder, kPasswordIcon, ui::KeyboardType::Default, true}}},
                               {0, 1, kBadFormat, kMismatch, false}, style) {}

bool PelxModifyMailViewController::formatOK(const std::string& value) const { return fnd::Regex(kPattern).find(value); }

void PelxModifyMailViewController::send() {
    const auto changed = screenkit::underOverlay(*this, kSubmitting, [this] {
        // Both fields can be dereferenced, since submit has turned back null and empty ones.
        return serviceHelper->main().modifyMailNewMailPassWord(std::nullopt, proMailField()->text(),
                                                               passwordField()->text());
    });
    if (changed) toastSuccess(kChanged);
    else toastError(screenkit::failureText(changed, kFailure));
}

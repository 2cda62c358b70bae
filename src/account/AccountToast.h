#pragma once
// The account screens' one-second toasts: a progress overlay on the screen's view in
// custom-view mode, showing an icon (the error mark or the success mark) and the message.
#include <string>

#include "platform/ui/View.h"

class AccountToast {
public:
    static constexpr const char* kErrorIcon = "icon_err.png";
    static constexpr const char* kSuccessIcon = "icon_toast_success.png";
    static constexpr double kSeconds = 1.0;

    static void showError(const ui::ViewPtr& view, const std::string& text) { show(view, text, kErrorIcon); }
    static void showSuccess(const ui::ViewPtr& view, const std::string& text) { show(view, text, kSuccessIcon); }

private:
    static void show(const ui::ViewPtr& view, const std::string& text, const char* icon);
};

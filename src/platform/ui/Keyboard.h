#pragma once
// The software keyboard's notifications. They are posted on the default notification
// centre when a text input becomes first responder (will show, then did show on the next
// run-loop turn) and when it stops being one (will hide, did hide). userInfo holds the
// keys below; read them with keyboardInfo().
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace ui {

inline constexpr const char* kKeyboardWillShowNotification = "UIKeyboardWillShowNotification";
inline constexpr const char* kKeyboardDidShowNotification = "UIKeyboardDidShowNotification";
inline constexpr const char* kKeyboardWillHideNotification = "UIKeyboardWillHideNotification";
inline constexpr const char* kKeyboardDidHideNotification = "UIKeyboardDidHideNotification";
inline constexpr const char* kKeyboardWillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";

inline constexpr const char* kKeyboardFrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
inline constexpr const char* kKeyboardFrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
inline constexpr const char* kKeyboardAnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
inline constexpr const char* kKeyboardAnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

struct KeyboardInfo {
    Rect frameBegin;  // screen coordinates
    Rect frameEnd;
    double animationDuration = 0.25;
    int animationCurve = 7;
};

KeyboardInfo keyboardInfo(const fnd::Notification& n);

class Keyboard {
public:
    static constexpr double kDefaultHeight = 216;
    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;
    // Whether the keyboard (or an input view in its place) is up, and its frame.
    static bool isVisible();
    static Rect frame();
    // The view shown in the keyboard's place (a text input's input view), if any.
    static ViewPtr inputView();
    // With a hardware keyboard (a desktop window) the software keyboard takes no room:
    // its notifications tell of a frame of no height at the screen's bottom edge. An
    // input view (and an accessory view) still shows in its place.
    static void setHardwareKeyboard(bool attached);
    static bool hasHardwareKeyboard();
    // Whether the keys reach the program: a desktop window whose keyboard another window
    // took draws no caret, so only the window that types shows one. True unless a window
    // says otherwise.
    static void setHasKeyboardFocus(bool focused);
    static bool hasKeyboardFocus();

    // For text inputs: editing began in `input` (the keyboard shows, or changes to another
    // input view) or ended (it hides, unless another input takes over at once).
    static void inputBegan(const View& input, const ViewPtr& inputView, const ViewPtr& accessoryView);
    static void inputEnded(const View& input);

    // For alerts and action sheets: one came up (`first`: none showed before), or one went.
    // While one shows the keyboard is its own, as on the phone: the text input
    // behind it keeps the focus, but its keyboard goes down (an input that takes the focus
    // there meanwhile gets none), and only the frontmost alert's own fields get one. When the
    // last one goes, the input that has the focus behind gets its keyboard back; where the
    // focus went nowhere (it was an alert's own field's), the input that had it as the first
    // came up gets it back, unless it let go of it itself or is no longer shown in a window.
    static void overlayShown(bool first);
    static void overlayDismissed();
    // Tests clear the overlays: nothing is given back.
    static void forgetOverlays();
    // While a new input takes the focus from another, the old one's end hides nothing.
    struct FocusSwitch {
        FocusSwitch();
        ~FocusSwitch();
    };
};

}  // namespace ui

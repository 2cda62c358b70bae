#pragma once
// A modal alert: title, message, buttons (the cancel button first, index 0, then the
// others in order), a tag and an optional delegate. Shown alerts are kept alive by the
// registry until dismissed; an alert without delegate is dismissed silently.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace ui {

class AlertView;

class AlertViewDelegate : public virtual Object {
public:
    virtual void alertViewClickedButtonAtIndex(AlertView&, int /*buttonIndex*/) {}
    virtual void alertViewWillDismissWithButtonIndex(AlertView&, int) {}
    virtual void alertViewDidDismissWithButtonIndex(AlertView&, int) {}
    virtual void alertViewCancel(AlertView&) {}
    virtual void willPresentAlertView(AlertView&) {}
    virtual void didPresentAlertView(AlertView&) {}
};

enum class AlertViewStyle { Default, SecureTextInput, PlainTextInput, LoginAndPasswordInput };

class AlertView : public View {
public:
    // cancelButtonTitle empty: no cancel button.
    AlertView(std::string title, std::string message, AlertViewDelegate* delegate, std::string cancelButtonTitle,
              std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { display::change(title_, std::move(t)); }
    const std::string& message() const { return message_; }
    void setMessage(std::string m) { display::change(message_, std::move(m)); }
    std::shared_ptr<AlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(AlertViewDelegate* d) { delegate_.reset(d); }
    bool hasDelegate() const { return delegate_.address() != nullptr; }

    int addButtonWithTitle(std::string title);
    std::string buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int i) { cancelIndex_ = i; }
    int firstOtherButtonIndex() const;
    // The button drawn as the default (bold) and answered by the Return key: the one the
    // keyboard moved it to, else the cancel button, else the last one; -1 without buttons.
    int defaultButtonIndex() const;
    // Makes a button the default (a desktop's keys move it); out of range: the rule above.
    void setDefaultButtonIndex(int index);
    // The index of the button with the title, or -1.
    int indexOfButtonWithTitle(const std::string& title) const;

    AlertViewStyle alertViewStyle() const { return style_; }
    void setAlertViewStyle(AlertViewStyle s);
    std::shared_ptr<TextField> textFieldAtIndex(int index) const;

    void show();
    bool isVisible() const { return visible_; }
    // When it was shown last (the clock's monotonic time).
    fnd::MonoTime shownAt() const { return shownAt_; }
    // Dismisses as if the button had been pressed, telling the delegate (clicked, will
    // dismiss, did dismiss) when there is one.
    void pressButtonAtIndex(int index);
    // Dismisses from code: will and did dismiss only.
    void dismissWithClickedButtonIndexAnimated(int index, bool animated);

    // Alerts on screen, oldest first; the last one is in front.
    static std::vector<std::shared_ptr<AlertView>> visibleAlerts();
    // Every alert shown since the last clear (tests read what was shown).
    static const std::vector<std::shared_ptr<AlertView>>& shownAlerts();
    static void clearShownAlerts();

    std::string displayedText() const override { return title_; }

private:
    void finish(int index, bool clicked);

    std::string title_, message_;
    Weak<AlertViewDelegate> delegate_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1, chosenDefault_ = -1;
    AlertViewStyle style_ = AlertViewStyle::Default;
    std::vector<std::shared_ptr<TextField>> fields_;
    bool visible_ = false;
    fnd::MonoTime shownAt_{};
};

}  // namespace ui

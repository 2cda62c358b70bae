#pragma once
// An action sheet: title and buttons (destructive first, then the others, the cancel
// button last), a tag, a delegate; shown from a view or from a tab bar.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/View.h"

namespace ui {

class ActionSheet;
class TabBar;
class Toolbar;

class ActionSheetDelegate : public virtual Object {
public:
    virtual void actionSheetClickedButtonAtIndex(ActionSheet&, int /*buttonIndex*/) {}
    virtual void actionSheetWillDismissWithButtonIndex(ActionSheet&, int) {}
    virtual void actionSheetDidDismissWithButtonIndex(ActionSheet&, int) {}
    virtual void actionSheetCancel(ActionSheet&) {}
    virtual void willPresentActionSheet(ActionSheet&) {}
    virtual void didPresentActionSheet(ActionSheet&) {}
};

enum class ActionSheetStyle { Automatic, Default, BlackTranslucent, BlackOpaque };

class ActionSheet : public View {
public:
    // Empty destructive or cancel title: no such button.
    ActionSheet(std::string title, ActionSheetDelegate* delegate, std::string cancelButtonTitle,
                std::string destructiveButtonTitle, std::vector<std::string> otherButtonTitles = {});

    const std::string& title() const { return title_; }
    std::shared_ptr<ActionSheetDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(ActionSheetDelegate* d) { delegate_.reset(d); }
    int addButtonWithTitle(std::string title);
    std::string buttonTitleAtIndex(int index) const;
    int numberOfButtons() const { return static_cast<int>(buttons_.size()); }
    int cancelButtonIndex() const { return cancelIndex_; }
    void setCancelButtonIndex(int i) { cancelIndex_ = i; }
    int destructiveButtonIndex() const { return destructiveIndex_; }
    void setDestructiveButtonIndex(int i) { destructiveIndex_ = i; }
    int firstOtherButtonIndex() const;
    int indexOfButtonWithTitle(const std::string& title) const;
    // The button drawn highlighted and answered by the Return key: the one the keyboard
    // moved it to, else the first action (the top button, not the cancel button) unless it
    // is the destructive one; -1 when there is none.
    int highlightedButtonIndex() const;
    // Highlights a button (a desktop's keys move it); out of range: the rule above.
    void setHighlightedButtonIndex(int index);
    ActionSheetStyle actionSheetStyle() const { return style_; }
    void setActionSheetStyle(ActionSheetStyle s) { style_ = s; }

    void showInView(const ViewPtr& view);
    void showFromTabBar(const std::shared_ptr<TabBar>& tabBar);
    void showFromToolbar(const std::shared_ptr<Toolbar>& toolbar);
    bool isVisible() const { return visible_; }
    // When it was shown last (the clock's monotonic time).
    fnd::MonoTime shownAt() const { return shownAt_; }
    // Where it was shown from ("view", "tabBar", "toolbar") and that view.
    const std::string& shownFrom() const { return shownFrom_; }
    ViewPtr shownFromView() const { return from_.lock(); }

    void pressButtonAtIndex(int index);
    void dismissWithClickedButtonIndexAnimated(int index, bool animated);

    static std::vector<std::shared_ptr<ActionSheet>> visibleSheets();
    static const std::vector<std::shared_ptr<ActionSheet>>& shownSheets();
    static void clearShownSheets();

    std::string displayedText() const override { return title_; }

private:
    void present(const ViewPtr& from, std::string kind);
    void finish(int index, bool clicked);

    std::string title_;
    Weak<ActionSheetDelegate> delegate_;
    std::vector<std::string> buttons_;
    int cancelIndex_ = -1, destructiveIndex_ = -1, highlighted_ = -1;
    ActionSheetStyle style_ = ActionSheetStyle::Automatic;
    bool visible_ = false;
    fnd::MonoTime shownAt_{};
    std::string shownFrom_;
    Weak<View> from_;
};

}  // namespace ui

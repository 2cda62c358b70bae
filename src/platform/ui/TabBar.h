/*
 * Holds what a tab shows in TabBarItem and the row of such items in TabBar. The bar shares
 * ownership of its items but refers to the selected one and to its delegate weakly. Selecting in
 * code goes through setSelectedItem, which leaves the delegate out, while a tap enters through
 * userSelectItemAtIndex. Setters for what is drawn go through display::change or display::mark, so
 * a new visible property should do the same.
 */
#pragma once
// Tab items (title, images, badge) and the tab bar that shows them.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/View.h"

namespace ui {

class TabBar;

// One item can be changed at any time after it was put in a bar, as the bar holds a pointer to it
// and not a copy.
class TabBarItem : public virtual Object {
public:
    TabBarItem() = default;
    TabBarItem(std::string title, ImagePtr image, long tag = 0);
    TabBarItem(std::string title, ImagePtr image, ImagePtr selectedImage);

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { display::change(title_, std::move(t)); }
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr i) { display::change(image_, std::move(i)); }
    const ImagePtr& selectedImage() const { return selectedImage_; }
    void setSelectedImage(ImagePtr i) { display::change(selectedImage_, std::move(i)); }
    // The older pair of finished images (shown as drawn, not tinted).
    void setFinishedSelectedImageWithFinishedUnselectedImage(ImagePtr selected, ImagePtr unselected);
    const ImagePtr& finishedSelectedImage() const { return finishedSelected_; }
    const ImagePtr& finishedUnselectedImage() const { return finishedUnselected_; }
    const std::optional<std::string>& badgeValue() const { return badge_; }
    // No value and an empty string are different here: nullopt means that no badge is set.
    void setBadgeValue(std::optional<std::string> b) { display::change(badge_, std::move(b)); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { display::change(enabled_, e); }
    long tag() const { return tag_; }
    // A plain assignment without display::change, since the tag is not part of what is drawn.
    void setTag(long t) { tag_ = t; }
    // The map is edited in place, so the change is marked by hand. Setting a state again replaces
    // its earlier attributes.
    void setTitleTextAttributesForState(TextAttributes a, unsigned state) {
        attributes_[state] = std::move(a);
        display::mark();
    }
    std::optional<TextAttributes> titleTextAttributesForState(unsigned state) const;
    EdgeInsets imageInsets() const { return imageInsets_; }
    void setImageInsets(EdgeInsets i) { display::change(imageInsets_, i); }
    Point titlePositionAdjustment() const { return titleAdjust_; }
    void setTitlePositionAdjustment(Point p) { display::change(titleAdjust_, p); }

private:
    std::string title_;
    // The finished pair is stored apart from image_ and selectedImage_, so setting either pair's
    // fields through the inline setters leaves the other pair as it was.
    ImagePtr image_, selectedImage_, finishedSelected_, finishedUnselected_;
    std::optional<std::string> badge_;
    bool enabled_ = true;
    long tag_ = 0;
    std::map<unsigned, TextAttributes> attributes_;
    EdgeInsets imageInsets_;
    Point titleAdjust_;
};

using TabBarItemPtr = std::shared_ptr<TabBarItem>;

class TabBarDelegate : public virtual Object {
public:
    // The user selected the item (never for a selection made in code).
    virtual void tabBarDidSelectItem(TabBar&, TabBarItem&) {}
};

class TabBar : public View {
public:
    TabBar();
    explicit TabBar(Rect frame);

    const std::vector<TabBarItemPtr>& items() const { return items_; }
    void setItems(std::vector<TabBarItemPtr> items, bool animated = false);
    // Null when the selected item no longer exists, so callers must test the result.
    TabBarItemPtr selectedItem() const { return selected_.lock(); }
    // Does not check that the item is one of items_ and does not tell the delegate. The item must
    // be owned elsewhere, normally by items_, because the bar keeps just a weak reference to it
    // here.
    void setSelectedItem(const TabBarItemPtr& item) {
        selected_.reset(item.get());
        display::mark();
    }
    int indexOfItem(const TabBarItem* item) const;

    std::optional<Color> selectedImageTintColor() const { return selectedTint_; }
    void setSelectedImageTintColor(std::optional<Color> c) { display::change(selectedTint_, c); }
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> c) { display::change(barTint_, c); }
    const ImagePtr& backgroundImage() const { return background_; }
    void setBackgroundImage(ImagePtr i) { display::change(background_, std::move(i)); }
    const ImagePtr& selectionIndicatorImage() const { return indicator_; }
    void setSelectionIndicatorImage(ImagePtr i) { display::change(indicator_, std::move(i)); }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { display::change(translucent_, t); }

    std::shared_ptr<TabBarDelegate> delegate() const { return delegate_.lock(); }
    // The delegate is not owned. TabBarController passes itself while it owns the bar, and a
    // strong reference back would keep both alive for good.
    void setDelegate(TabBarDelegate* d) { delegate_.reset(d); }

    // The user taps the item at the index (the UI driver). Disabled items, and taps while
    // the bar is hidden or untouchable, do nothing. Returns whether it was taken.
    bool userSelectItemAtIndex(int index);

private:
    // TabBarController fills this in the order of its tabs and uses the same index for both, so
    // the order matters.
    std::vector<TabBarItemPtr> items_;
    // Weak, so replacing items_ does not by itself keep a dropped item alive.
    Weak<TabBarItem> selected_;
    std::optional<Color> selectedTint_, barTint_;
    ImagePtr background_, indicator_;
    bool translucent_ = true;
    Weak<TabBarDelegate> delegate_;
};

}  // namespace ui

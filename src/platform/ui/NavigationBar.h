#pragma once
// The navigation item of a controller (title, title view, bar buttons, back item) and the
// bar that shows the top item of a navigation stack.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/View.h"

namespace ui {

class NavigationController;

class NavigationItem : public virtual Object {
public:
    NavigationItem() = default;
    explicit NavigationItem(std::string title) : title_(std::move(title)) {}

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { display::change(title_, std::move(t)); }
    const ViewPtr& titleView() const { return titleView_; }
    void setTitleView(ViewPtr v) { display::change(titleView_, std::move(v)); }
    const std::string& prompt() const { return prompt_; }
    void setPrompt(std::string p) { display::change(prompt_, std::move(p)); }

    BarButtonItemPtr leftBarButtonItem() const { return left_.empty() ? nullptr : left_.front(); }
    void setLeftBarButtonItem(BarButtonItemPtr item, bool animated = false);
    const std::vector<BarButtonItemPtr>& leftBarButtonItems() const { return left_; }
    void setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    BarButtonItemPtr rightBarButtonItem() const { return right_.empty() ? nullptr : right_.front(); }
    void setRightBarButtonItem(BarButtonItemPtr item, bool animated = false);
    const std::vector<BarButtonItemPtr>& rightBarButtonItems() const { return right_; }
    void setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    // The item that the next controller pushed above this one shows as its back button.
    const BarButtonItemPtr& backBarButtonItem() const { return back_; }
    void setBackBarButtonItem(BarButtonItemPtr item) { display::change(back_, std::move(item)); }
    bool hidesBackButton() const { return hidesBack_; }
    void setHidesBackButton(bool h, bool animated = false);
    bool leftItemsSupplementBackButton() const { return supplement_; }
    void setLeftItemsSupplementBackButton(bool s) { display::change(supplement_, s); }

private:
    std::string title_, prompt_;
    ViewPtr titleView_;
    std::vector<BarButtonItemPtr> left_, right_;
    BarButtonItemPtr back_;
    bool hidesBack_ = false, supplement_ = false;
};

using NavigationItemPtr = std::shared_ptr<NavigationItem>;

struct NavigationBarAppearance {
    TextAttributes titleTextAttributes;
    std::map<BarMetrics, ImagePtr> backgroundImages;
    std::optional<Color> barTintColor;
    std::optional<Color> tintColor;
};

class NavigationBar : public View {
public:
    NavigationBar();
    explicit NavigationBar(Rect frame);
    static NavigationBarAppearance& appearance();

    // The items of the stack, bottom first (kept in step by the navigation container).
    const std::vector<NavigationItemPtr>& items() const { return items_; }
    void setItems(std::vector<NavigationItemPtr> items);
    NavigationItemPtr topItem() const { return items_.empty() ? nullptr : items_.back(); }
    NavigationItemPtr backItem() const { return items_.size() < 2 ? nullptr : items_[items_.size() - 2]; }
    // Whether the top item shows a back button now, and its title ("" for the arrow only).
    bool showsBackButton() const;
    std::string backButtonTitle() const;

    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { display::change(translucent_, t); }
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s) { display::change(barStyle_, s); }
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> c) { display::change(barTint_, c); }
    const TextAttributes& titleTextAttributes() const { return titleAttributes_; }
    void setTitleTextAttributes(TextAttributes a) { display::change(titleAttributes_, std::move(a)); }
    void setBackgroundImageForBarMetrics(ImagePtr image, BarMetrics m);
    ImagePtr backgroundImageForBarMetrics(BarMetrics m) const;
    const ImagePtr& shadowImage() const { return shadow_; }
    void setShadowImage(ImagePtr i) { display::change(shadow_, std::move(i)); }

    // The user taps the back button (the UI driver): pops the stack when it shows one.
    bool pressBackButton();

private:
    friend class NavigationController;
    std::vector<NavigationItemPtr> items_;
    bool translucent_ = true;
    BarStyle barStyle_ = BarStyle::Default;
    std::optional<Color> barTint_;
    TextAttributes titleAttributes_;
    std::map<BarMetrics, ImagePtr> backgrounds_;
    ImagePtr shadow_;
    Weak<NavigationController> controller_;
};

}  // namespace ui

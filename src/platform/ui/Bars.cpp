// Bar button items, tool bars, navigation items and bars, tab items and tab bars.
#include <algorithm>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Toolbar.h"

namespace ui {

// ---- BarButtonItem

BarButtonItem::BarButtonItem(std::string title, BarButtonItemStyle style, Object* target, Action action)
    : title_(std::move(title)), style_(style) {
    setTarget(target, std::move(action));
}

BarButtonItem::BarButtonItem(ImagePtr image, BarButtonItemStyle style, Object* target, Action action)
    : image_(std::move(image)), style_(style) {
    setTarget(target, std::move(action));
}

BarButtonItem::BarButtonItem(BarButtonSystemItem item, Object* target, Action action) : systemItem_(item) {
    setTarget(target, std::move(action));
}

BarButtonItem::BarButtonItem(ViewPtr customView) : customView_(std::move(customView)) {}

// hasTarget_ records that a target was given, because a weak pointer reads empty both when there
// never was one and when it has died. press() needs the difference: without a target the action
// runs unconditionally, with a dead one it is dropped.
void BarButtonItem::setTarget(Object* target, Action action) {
    hasTarget_ = target != nullptr;
    target_.reset(target);
    action_ = std::move(action);
}

void BarButtonItem::setEnabled(bool e) {
    display::mark();
    enabled_ = e;
    // The state is passed on to a custom view that is a Control, so that it greys and refuses
    // touches along with the item. Other custom views are left as they are.
    if (auto c = std::dynamic_pointer_cast<Control>(customView_)) c->setEnabled(e);
}

void BarButtonItem::press() {
    if (!enabled_) return;
    // A control used as the custom view gets a whole touch, down and then up inside, so its own
    // registered actions run and action_ is not called.
    if (auto c = std::dynamic_pointer_cast<Control>(customView_)) {
        c->touchDown();
        c->touchUp(true);
        return;
    }
    if (!action_) return;
    std::shared_ptr<Object> target;
    if (hasTarget_) {
        // The locked pointer stays in scope until the action returns, so the target cannot die
        // halfway through its own callback.
        target = target_.lock();
        if (!target) return;
    }
    // The action may replace the items of the bar that owns this one; this reference keeps the
    // item alive until the call is over.
    auto keep = Weak<BarButtonItem>(this).lock();
    action_(*this);
}

// ---- Toolbar

Toolbar::Toolbar() : Toolbar(Rect()) {}

// The shared appearance is copied here, so a later change to appearance() reaches bars built
// afterwards but not this one.
Toolbar::Toolbar(Rect frame) : View(frame) {
    const auto& look = appearance();
    backgrounds_ = look.backgroundImages;
    barTint_ = look.barTintColor;
}

ToolbarAppearance& Toolbar::appearance() {
    static ToolbarAppearance a;
    return a;
}

void Toolbar::setItems(std::vector<BarButtonItemPtr> items, bool) {
    // The old custom views are detached before the new ones are added. In the other order, a view
    // present in both lists would be added and then removed again, and would vanish from the bar.
    for (const auto& i : items_)
        if (i && i->customView()) i->customView()->removeFromSuperview();
    items_ = std::move(items);
    for (const auto& i : items_)
        if (i && i->customView()) addSubview(i->customView());
    setNeedsLayout();
}

void Toolbar::setBackgroundImage(ImagePtr image, BarPosition position, BarMetrics metrics) {
    display::mark();
    backgrounds_[{position, metrics}] = std::move(image);
}

ImagePtr Toolbar::backgroundImage(BarPosition position, BarMetrics metrics) const {
    auto it = backgrounds_.find({position, metrics});
    // A position without its own image falls back to the one set for Any with the same metrics.
    // There is no fallback from one metrics value to another.
    if (it == backgrounds_.end()) it = backgrounds_.find({BarPosition::Any, metrics});
    return it == backgrounds_.end() ? nullptr : it->second;
}

// Returns one slot per item, index for index, which layoutSubviews relies on. In a bar 320 wide,
// items of 40 and 60 around a flexible space leave 320 - 24 - 100 = 196 for the space, so the
// slots start at 12, 52 and 248 and the last ends at 308, the right margin.
std::vector<Toolbar::ItemSlot> Toolbar::itemSlots() const {
    // Fixed widths first; flexible spaces share what is left.
    const double margin = 12, gap = 10;
    auto flexible = [](const BarButtonItemPtr& i) {
        return i && i->systemItem() == BarButtonSystemItem::FlexibleSpace;
    };
    std::vector<ItemSlot> slots;
    int flexibles = 0;
    double used = 0;
    for (const auto& i : items_) {
        double w = 0;
        // A null item still gets a slot of width 0, to keep slots and items_ in step. For the
        // others the first source that applies wins: custom view, explicit width, title, then
        // image.
        if (!i) {
        } else if (flexible(i)) {
            ++flexibles;
        } else if (i->customView()) {
            w = i->customView()->frame().width();
        } else if (i->width() > 0) {
            w = i->width();
        } else if (!i->title().empty()) {
            w = TextMetrics::widthOf(i->title(), Font::systemFont(17)) + 10;
        } else if (i->image()) {
            w = i->image()->size().width + 10;
        }
        slots.push_back(ItemSlot{0, w});
        used += w;
    }
    // The gap stands between two fixed items; a flexible space takes its place.
    auto gapAfter = [&](std::size_t k) {
        return k + 1 < items_.size() && !flexible(items_[k]) && !flexible(items_[k + 1]) ? gap : 0.0;
    };
    double gaps = 0;
    for (std::size_t k = 0; k < items_.size(); ++k) gaps += gapAfter(k);
    double room = bounds().width() - 2 * margin - used - gaps;
    // When the fixed items alone overflow the bar, the flexible spaces shrink to 0 instead of
    // going negative, and the later items run on past the right margin.
    double share = flexibles > 0 ? std::max(0.0, room / flexibles) : 0;
    double x = margin;
    for (std::size_t k = 0; k < items_.size(); ++k) {
        if (flexible(items_[k])) slots[k].width = share;
        slots[k].x = x;
        x += slots[k].width + gapAfter(k);
    }
    return slots;
}

void Toolbar::layoutSubviews() {
    const auto slots = itemSlots();
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const auto& i = items_[k];
        if (i && i->customView()) {
            Rect f = i->customView()->frame();
            // The view keeps its own size and takes just its x from the slot; a view 30 high in a
            // bar 44 high gets y = 7.
            i->customView()->setFrame(Rect(slots[k].x, (bounds().height() - f.height()) / 2, f.width(), f.height()));
        }
    }
}

// ---- NavigationItem

void NavigationItem::setLeftBarButtonItem(BarButtonItemPtr item, bool) {
    display::mark();
    left_.clear();
    // Passing null empties this side, so the list never receives a null entry from here. The
    // setter for several items stores its vector as given.
    if (item) left_.push_back(std::move(item));
}

void NavigationItem::setLeftBarButtonItems(std::vector<BarButtonItemPtr> items, bool) {
    display::change(left_, std::move(items));
}

void NavigationItem::setRightBarButtonItem(BarButtonItemPtr item, bool) {
    display::mark();
    right_.clear();
    if (item) right_.push_back(std::move(item));
}

void NavigationItem::setRightBarButtonItems(std::vector<BarButtonItemPtr> items, bool) {
    display::change(right_, std::move(items));
}

void NavigationItem::setHidesBackButton(bool h, bool) { display::change(hidesBack_, h); }

// ---- NavigationBar

NavigationBar::NavigationBar() : NavigationBar(Rect()) {}

NavigationBar::NavigationBar(Rect frame) : View(frame) {
    const auto& look = appearance();
    titleAttributes_ = look.titleTextAttributes;
    backgrounds_ = look.backgroundImages;
    barTint_ = look.barTintColor;
    // The tint is set just when the appearance has one, so that an unset value does not overwrite
    // what the view starts with.
    if (look.tintColor) setTintColor(look.tintColor);
}

NavigationBarAppearance& NavigationBar::appearance() {
    static NavigationBarAppearance a;
    return a;
}

void NavigationBar::setItems(std::vector<NavigationItemPtr> items) { display::change(items_, std::move(items)); }

// Needs an item to go back to, hence at least two, and a top item that does not hide the button.
// Left items take the button's place unless the top item says that they supplement it.
bool NavigationBar::showsBackButton() const {
    auto top = topItem();
    if (!top || items_.size() < 2 || top->hidesBackButton()) return false;
    return top->leftBarButtonItems().empty() || top->leftItemsSupplementBackButton();
}

std::string NavigationBar::backButtonTitle() const {
    auto back = backItem();
    if (!back) return {};
    // An explicit back item wins even if its title is empty; the "Back" default applies just to an
    // untitled previous item without one.
    if (back->backBarButtonItem()) return back->backBarButtonItem()->title();
    return back->title().empty() ? "Back" : back->title();
}

void NavigationBar::setBackgroundImageForBarMetrics(ImagePtr image, BarMetrics m) {
    backgrounds_[m] = std::move(image);
    display::mark();
}

ImagePtr NavigationBar::backgroundImageForBarMetrics(BarMetrics m) const {
    auto it = backgrounds_.find(m);
    return it == backgrounds_.end() ? nullptr : it->second;
}

// The bar does not touch items_ itself but asks its controller to pop. True means that the pop was
// requested, as the result of the call is not examined.
bool NavigationBar::pressBackButton() {
    if (!showsBackButton() || isHidden()) return false;
    auto nav = controller_.lock();
    if (!nav) return false;
    nav->popViewControllerAnimated(true);
    return true;
}

// ---- TabBarItem and TabBar

TabBarItem::TabBarItem(std::string title, ImagePtr image, long tag)
    : title_(std::move(title)), image_(std::move(image)), tag_(tag) {}

TabBarItem::TabBarItem(std::string title, ImagePtr image, ImagePtr selectedImage)
    : title_(std::move(title)), image_(std::move(image)), selectedImage_(std::move(selectedImage)) {}

void TabBarItem::setFinishedSelectedImageWithFinishedUnselectedImage(ImagePtr selected, ImagePtr unselected) {
    display::mark();
    finishedSelected_ = std::move(selected);
    finishedUnselected_ = std::move(unselected);
}

// Looks up the exact state and does not fall back to the normal one, unlike the per-state lookups
// of Button.
std::optional<TextAttributes> TabBarItem::titleTextAttributesForState(unsigned state) const {
    auto it = attributes_.find(state);
    if (it == attributes_.end()) return std::nullopt;
    return it->second;
}

TabBar::TabBar() : TabBar(Rect()) {}

TabBar::TabBar(Rect frame) : View(frame) {}

void TabBar::setItems(std::vector<TabBarItemPtr> items, bool) {
    display::mark();
    items_ = std::move(items);
    // selected_ is weak, so an item that only the old list held is already gone at this point. One
    // that survives elsewhere but is not in the new list is deselected explicitly.
    auto sel = selected_.lock();
    if (sel && indexOfItem(sel.get()) < 0) selected_.reset();
}

int TabBar::indexOfItem(const TabBarItem* item) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].get() == item) return static_cast<int>(i);
    return -1;
}

bool TabBar::userSelectItemAtIndex(int index) {
    display::mark();
    if (index < 0 || index >= static_cast<int>(items_.size())) return false;
    if (!isEffectivelyInteractive() || !items_[static_cast<std::size_t>(index)]->isEnabled()) return false;
    auto keep = Weak<TabBar>(this).lock();
    auto d = delegate_.lock();
    // A tab bar controller as delegate decides the selection and its answer is returned; selected_
    // is not changed on this path.
    if (auto tab = std::dynamic_pointer_cast<TabBarController>(d)) return tab->handleUserSelection(index);
    // This copy keeps the item alive if the delegate replaces the bar's items during the callback.
    auto item = items_[static_cast<std::size_t>(index)];
    selected_.reset(item.get());
    if (d) d->tabBarDidSelectItem(*this, *item);
    return true;
}

}  // namespace ui

#pragma once
// An item of a navigation bar or tool bar: a title, an image, a system item or a custom
// view, with a target-action. Disabling an item with a custom control disables the
// control too, so a locked bar is locked whatever the item shows.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/View.h"

namespace ui {

enum class BarButtonItemStyle { Plain, Bordered, Done };
enum class BarButtonSystemItem {
    None,
    Done,
    Cancel,
    Edit,
    Save,
    Add,
    FlexibleSpace,
    FixedSpace,
    Compose,
    Reply,
    Action,
    Organize,
    Bookmarks,
    Search,
    Refresh,
    Stop,
    Camera,
    Trash,
    Play,
    Pause,
    Rewind,
    FastForward,
};

class BarButtonItem : public virtual Object {
public:
    using Action = std::function<void(BarButtonItem& sender)>;

    BarButtonItem() = default;
    BarButtonItem(std::string title, BarButtonItemStyle style, Object* target = nullptr, Action action = {});
    BarButtonItem(ImagePtr image, BarButtonItemStyle style, Object* target = nullptr, Action action = {});
    BarButtonItem(BarButtonSystemItem item, Object* target = nullptr, Action action = {});
    explicit BarButtonItem(ViewPtr customView);

    const std::string& title() const { return title_; }
    void setTitle(std::string t) { display::change(title_, std::move(t)); }
    const ImagePtr& image() const { return image_; }
    void setImage(ImagePtr i) { display::change(image_, std::move(i)); }
    BarButtonItemStyle style() const { return style_; }
    void setStyle(BarButtonItemStyle s) { display::change(style_, s); }
    BarButtonSystemItem systemItem() const { return systemItem_; }
    const ViewPtr& customView() const { return customView_; }
    void setCustomView(ViewPtr v) { display::change(customView_, std::move(v)); }
    double width() const { return width_; }
    void setWidth(double w) { display::change(width_, w); }
    long tag() const { return tag_; }
    void setTag(long t) { tag_ = t; }
    std::optional<Color> tintColor() const { return tint_; }
    void setTintColor(std::optional<Color> c) { display::change(tint_, c); }
    void setBackgroundImage(ImagePtr i) { display::change(background_, std::move(i)); }
    const ImagePtr& backgroundImage() const { return background_; }
    void setTitleTextAttributes(TextAttributes a) { display::change(titleAttributes_, std::move(a)); }
    const TextAttributes& titleTextAttributes() const { return titleAttributes_; }
    // The title's look while the item is disabled; without it a disabled title is the
    // normal one, faded.
    void setDisabledTitleTextAttributes(TextAttributes a) { display::change(disabledTitleAttributes_, std::move(a)); }
    const std::optional<TextAttributes>& disabledTitleTextAttributes() const { return disabledTitleAttributes_; }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e);

    void setTarget(Object* target, Action action);
    bool hasAction() const { return static_cast<bool>(action_); }
    // The user taps the item: a custom control gets the tap; otherwise the action runs
    // (while its target lives). Disabled items ignore it.
    void press();

private:
    std::string title_;
    ImagePtr image_, background_;
    BarButtonItemStyle style_ = BarButtonItemStyle::Plain;
    BarButtonSystemItem systemItem_ = BarButtonSystemItem::None;
    ViewPtr customView_;
    double width_ = 0;
    long tag_ = 0;
    std::optional<Color> tint_;
    TextAttributes titleAttributes_;
    std::optional<TextAttributes> disabledTitleAttributes_;
    bool enabled_ = true;
    bool hasTarget_ = false;
    Weak<Object> target_;
    Action action_;
};

using BarButtonItemPtr = std::shared_ptr<BarButtonItem>;

}  // namespace ui

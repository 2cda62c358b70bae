#pragma once
// A tool bar of bar button items. New instances take their background from the
// appearance registry.
#include <map>
#include <vector>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/View.h"

namespace ui {

struct ToolbarAppearance {
    std::map<std::pair<BarPosition, BarMetrics>, ImagePtr> backgroundImages;
    std::optional<Color> barTintColor;
};

class Toolbar : public View {
public:
    Toolbar();
    explicit Toolbar(Rect frame);
    static ToolbarAppearance& appearance();

    const std::vector<BarButtonItemPtr>& items() const { return items_; }
    void setItems(std::vector<BarButtonItemPtr> items, bool animated = false);
    void setBackgroundImage(ImagePtr image, BarPosition position, BarMetrics metrics);
    ImagePtr backgroundImage(BarPosition position, BarMetrics metrics) const;
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s) { display::change(barStyle_, s); }
    bool isTranslucent() const { return translucent_; }
    void setTranslucent(bool t) { display::change(translucent_, t); }
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> c) { display::change(barTint_, c); }

    // Where each item sits: its left edge and width along the bar, fixed widths from a
    // 12-point margin with gaps of 10 between two fixed items (a flexible space takes the
    // gap's place), flexible spaces sharing what is left. One slot per item, in order.
    struct ItemSlot {
        double x = 0, width = 0;
    };
    std::vector<ItemSlot> itemSlots() const;
    // Places the items' custom views in their slots.
    void layoutSubviews() override;

private:
    std::vector<BarButtonItemPtr> items_;
    std::map<std::pair<BarPosition, BarMetrics>, ImagePtr> backgrounds_;
    BarStyle barStyle_ = BarStyle::Default;
    bool translucent_ = true;
    std::optional<Color> barTint_;
};

}  // namespace ui

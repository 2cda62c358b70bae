#pragma once
// Where the renderer places what it draws from the kit's state rather than from views:
// the alerts' and action sheets' parts over the screen and the items of navigation and tab
// bars. The drawing uses these and so does a pointer that looks for what it touches, so
// both agree to the point. Rectangles are in the screen's points (overlays) or in the
// bar's bounds (bars).
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TextField.h"

namespace render {

struct OverlayButton {
    int index = -1;  // the alert's or sheet's button index
    ui::Rect frame;
};

struct AlertLayout {
    ui::Rect box;
    std::vector<std::string> titleLines, messageLines;
    ui::Rect titleBox, messageBox;
    std::vector<std::pair<std::shared_ptr<ui::TextField>, ui::Rect>> fields;
    bool sideBySide = false;
    std::vector<OverlayButton> buttons;  // in the order drawn
};
AlertLayout alertLayout(const ui::AlertView& alert, ui::Size screen);
// What an alert's box covers with opaque paint, in points (its round corners left out).
std::vector<ui::Rect> alertCover(const ui::AlertView& alert, ui::Size screen);

struct ActionSheetLayout {
    std::vector<std::string> titleLines;
    double titleHeight = 0;
    ui::Rect group;  // the title and the buttons but cancel; empty: none
    std::optional<OverlayButton> cancel;
    std::vector<OverlayButton> buttons;  // the group's buttons, top down
};
ActionSheetLayout actionSheetLayout(const ui::ActionSheet& sheet, ui::Size screen);
// What a sheet's group and cancel button cover with opaque paint, in points.
std::vector<ui::Rect> sheetCover(const ui::ActionSheet& sheet, ui::Size screen);

struct NavigationBarLayout {
    struct Item {
        ui::BarButtonItemPtr item;
        ui::Rect frame;  // the item's slot; a custom view sits centred in it
    };
    std::optional<ui::Rect> backButton;  // the arrow and its title
    std::string backTitle;               // as shown (cut to fit)
    std::vector<Item> left, right;
    std::optional<ui::Rect> titleView;  // where the top item's title view is drawn
    std::optional<ui::Rect> title;      // or its title
    std::string titleText;
};
NavigationBarLayout navigationBarLayout(const ui::NavigationBar& bar, ui::Rect bounds);

// The slot of a tab bar's item; the bar's items share its width equally.
ui::Rect tabBarItemFrame(const ui::TabBar& bar, ui::Rect bounds, std::size_t index);

// How wide a bar draws an item without a custom view.
double barItemWidth(const ui::BarButtonItem& item);

}  // namespace render

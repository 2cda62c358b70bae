#pragma once
// The measures and fonts that the drawing of bars and overlays shares with their layout
// (for the render folder's own files).
#include <string>

#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Font.h"
#include "platform/ui/NavigationBar.h"

namespace render {

inline constexpr double kAlertWidth = 270;
inline constexpr double kOverlayRow = 44;  // a button's row in an alert or action sheet
inline constexpr double kBarMargin = 8;
inline constexpr double kBarItemGap = 8;

namespace detail {

const ui::Font& alertTitleFont();
const ui::Font& alertMessageFont();
const ui::Font& sheetTitleFont();
const ui::Font& barItemFont();
// A bar item's font and the title it shows (a system item's word when it has none).
ui::Font itemFont(const ui::BarButtonItem& item);
std::string itemTitle(const ui::BarButtonItem& item);
ui::Font navigationTitleFont(const ui::NavigationBar& bar);

}  // namespace detail

}  // namespace render

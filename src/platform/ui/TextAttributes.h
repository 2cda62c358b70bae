#pragma once
// Title text attributes of bars and segmented controls (each part optional).
#include <optional>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Geometry.h"

namespace ui {

struct TextAttributes {
    std::optional<Color> textColor;
    std::optional<Font> font;
    std::optional<Color> shadowColor;
    std::optional<Size> shadowOffset;
    bool operator==(const TextAttributes&) const = default;
};

enum class BarMetrics { Default, LandscapePhone, DefaultPrompt, LandscapePhonePrompt };
enum class BarPosition { Any, Bottom, Top, TopAttached };
enum class BarStyle { Default, Black };

}  // namespace ui

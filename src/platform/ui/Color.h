#pragma once
// An RGBA colour with components in 0..1 (what views, labels and the renderer take).
namespace ui {

struct Color {
    double red = 0, green = 0, blue = 0, alpha = 1;

    static constexpr Color rgb(int r, int g, int b, double a = 1.0) {
        return Color{r / 255.0, g / 255.0, b / 255.0, a};
    }
    static constexpr Color white(double w = 1.0, double a = 1.0) { return Color{w, w, w, a}; }
    static constexpr Color black() { return Color{0, 0, 0, 1}; }
    static constexpr Color clear() { return Color{0, 0, 0, 0}; }

    bool operator==(const Color&) const = default;
};

}  // namespace ui

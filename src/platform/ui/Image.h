#pragma once
// A decoded picture: width x height pixels, 8-bit RGBA, rows top to bottom, not
// premultiplied. scale is points-to-pixels (2 for "@2x" files).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ui {

struct Image {
    int width = 0;
    int height = 0;
    double scale = 1.0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes

    Image() = default;
    Image(int w, int h, double s = 1.0)
        : width(w), height(h), scale(s), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    // The size in points.
    double pointWidth() const { return width / scale; }
    double pointHeight() const { return height / scale; }
    std::uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    bool operator==(const Image&) const = default;
};

}  // namespace ui

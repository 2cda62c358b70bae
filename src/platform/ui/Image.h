#pragma once
// A picture: pixel size and scale (points = pixels / scale), optional decoded 8-bit RGBA
// pixels (rows top to bottom, not premultiplied), the resource name it came from, and the
// cap insets of a resizable image. Shared as ImagePtr; "changing" an image makes a new
// one. Decoding bytes is net::decodeImage's job; a named resource is not decoded here
// (its size is read from the file's header and `path` names the file for the renderer).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"

namespace ui {

struct Image;
using ImagePtr = std::shared_ptr<const Image>;

enum class ImageResizingMode { Tile, Stretch };

struct Image {
    int width = 0;
    int height = 0;
    double scale = 1.0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, or empty when not decoded

    std::string name;  // the resource name ("set.png"), empty for decoded bytes
    std::string path;  // the file a named image was found in, empty when none
    EdgeInsets capInsets;
    ImageResizingMode resizingMode = ImageResizingMode::Tile;
    bool resizable = false;

    Image() = default;
    Image(int w, int h, double s = 1.0) : width(w), height(h), scale(s), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}

    bool empty() const { return width <= 0 || height <= 0; }
    bool hasPixels() const { return !empty() && rgba.size() == static_cast<std::size_t>(width) * height * 4; }
    // The size in points.
    double pointWidth() const { return width / scale; }
    double pointHeight() const { return height / scale; }
    Size size() const { return Size{pointWidth(), pointHeight()}; }
    std::uint8_t* pixel(int x, int y) { return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* pixel(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
    bool operator==(const Image&) const = default;

    // An image by resource name ("set.png", "divider_normal"): looked for under the image
    // directories (addSearchDirectory; the bundle's resources/images by default), with
    // ".png" added when the name has no extension and the "@2x" file preferred. A PNG
    // found gives its size; a name with no file still gives a named image of size zero,
    // so that screens and tests see which picture was asked for. Empty name: nullptr.
    static ImagePtr named(const std::string& name);
    static void addSearchDirectory(const std::string& dir);
    // Told the file of a named picture the first time the name is asked for, so that a
    // window can have it decoded before it is first drawn; none by default.
    static void setFileFoundHandler(std::function<void(const std::string& path)> handler);
    // Told a decoded picture (one with pixels) as a view is given it, so that a window can
    // have it made ready to draw before it is first drawn; none by default.
    static void setPixelsGivenHandler(std::function<void(const ImagePtr& image)> handler);
    static void tellPixelsGiven(const ImagePtr& image);
    // The picture in a file given by its path (not a resource name), the "@2x" file beside
    // it preferred as for named pictures; null when there is neither.
    static ImagePtr withContentsOfFile(const std::string& path);
    static void clearNamedCache();

    // Copies with cap insets (the pixels are shared by value semantics of the copy).
    ImagePtr resizableImageWithCapInsets(EdgeInsets insets, ImageResizingMode mode = ImageResizingMode::Tile) const;
    // The older stretchable form: left and top caps; right = width - left - 1, bottom alike.
    ImagePtr stretchableImageWithLeftCapWidthTopCapHeight(int left, int top) const;
};

}  // namespace ui

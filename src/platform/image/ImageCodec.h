#pragma once
// Decoding (PNG, JPEG), encoding and scaling of images.
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/Image.h"

namespace net {

// PNG or JPEG by their signatures; nullopt for anything else or a damaged file.
std::optional<ui::Image> decodeImage(std::string_view bytes);
// quality 0..1 (as the avatar upload asks); empty on failure.
std::string encodeJPEG(const ui::Image& image, double quality);
std::string encodePNG(const ui::Image& image);
// Scaled to exactly width x height pixels (area averaging when shrinking).
ui::Image scaleImage(const ui::Image& image, int width, int height);

}  // namespace net

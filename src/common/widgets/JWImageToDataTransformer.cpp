/*
 * Converts an image to PNG bytes and encoded bytes back to a shared, immutable image, with an
 * empty result marking failure in either direction.
 */
#include "common/widgets/JWImageToDataTransformer.h"

#include <string_view>

#include "platform/image/ImageCodec.h"

std::optional<fnd::Bytes> JWImageToDataTransformer::transformedValue(const ui::ImagePtr& image) const {
    if (!image || !image->hasPixels()) return std::nullopt;
    const std::string png = net::encodePNG(*image);
    // An empty encoding counts as failure, so a returned value holds at least one byte.
    if (png.empty()) return std::nullopt;
    return fnd::Bytes(png.begin(), png.end());
}

ui::ImagePtr JWImageToDataTransformer::reverseTransformedValue(const fnd::Bytes& bytes) const {
    std::optional<ui::Image> image = net::decodeImage(
        std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!image) return nullptr;
    return std::make_shared<const ui::Image>(std::move(*image));
}

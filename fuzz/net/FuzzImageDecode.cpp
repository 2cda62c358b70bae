// Downloaded pictures are outside input: decoding must refuse bad bytes without harm.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/image/ImageCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = net::decodeImage(std::string_view(reinterpret_cast<const char*>(data), size));
    if (image) {
        if (image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4) __builtin_trap();
        if (image->width <= 64 && image->height <= 64) (void)net::scaleImage(*image, 3, 2);
    }
    return 0;
}

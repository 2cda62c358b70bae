// Arbitrary bytes as JSON (answers of web services, the chat server's bodies) and as Base64:
// no crash, and what is read writes back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto strict = fnd::parseJson(text);
    if (strict) {
        auto again = fnd::parseJson(fnd::toJson(*strict));
        if (!again || !(*again == *strict)) std::abort();
        (void)strict->debugString();
    }
    // Read for the network, a lone surrogate's escape is U+FFFD: what reads strictly reads
    // the same, and what it reads writes back to itself too.
    if (auto v = fnd::parseJson(text, nullptr, fnd::LoneSurrogates::Replace)) {
        if (strict && !(*strict == *v)) std::abort();
        auto again = fnd::parseJson(fnd::toJson(*v));
        if (!again || !(*again == *v)) std::abort();
    } else if (strict) {
        std::abort();
    }
    if (auto bytes = fnd::base64Decode(text)) {
        auto again = fnd::base64Decode(fnd::base64Encode(*bytes));
        if (!again || *again != *bytes) std::abort();
    }
    return 0;
}

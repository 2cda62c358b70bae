// Arbitrary bytes as JSON (answers of web services) and as Base64: no crash, and what is
// read writes back to the same value.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (auto v = fnd::parseJson(text)) {
        auto again = fnd::parseJson(fnd::toJson(*v));
        if (!again || !(*again == *v)) std::abort();
        (void)v->debugString();
    }
    if (auto bytes = fnd::base64Decode(text)) {
        auto again = fnd::base64Decode(fnd::base64Encode(*bytes));
        if (!again || *again != *bytes) std::abort();
    }
    return 0;
}

// Arbitrary bytes as a property list (the program's own files, which a disk, another program
// or a person may have left as anything): no crash, nothing past the bounds, a reason for
// what is refused, and what is read writes back to XML that reads back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/foundation/PropertyList.h"

namespace {

// Equal, a real that is no number being equal to another.
bool same(const fnd::Value& a, const fnd::Value& b) {
    if (a.isReal() && b.isReal() && std::isnan(*a.real()) && std::isnan(*b.real())) return true;
    if (a.isList() && b.isList()) {
        if (a.list()->size() != b.list()->size()) return false;
        for (std::size_t i = 0; i < a.list()->size(); ++i)
            if (!same((*a.list())[i], (*b.list())[i])) return false;
        return true;
    }
    if (a.isMap() && b.isMap()) {
        if (a.map()->size() != b.map()->size()) return false;
        for (auto i = a.map()->begin(), j = b.map()->begin(); i != a.map()->end(); ++i, ++j)
            if (i->first != j->first || !same(i->second, j->second)) return false;
        return true;
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto value = fnd::parsePropertyList(bytes, &error);
    if (!value) {
        if (error.empty()) std::abort();
        return 0;
    }
    const auto again = fnd::parsePropertyList(fnd::toPropertyList(*value), &error);
    if (!again || !same(*again, *value)) std::abort();
    return 0;
}

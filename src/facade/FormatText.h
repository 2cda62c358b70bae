#pragma once
// The facade's two text formats: "%@" places filled in order, and "%d" of a number.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

namespace facade_detail {

inline std::string fillFormat(std::string format, std::initializer_list<std::string_view> values) {
    std::size_t from = 0;
    for (const auto value : values) {
        const auto at = format.find("%@", from);
        if (at == std::string::npos) break;
        format.replace(at, 2, value);
        from = at + value.size();
    }
    return format;
}

// An id as a "%d" text field: its digits, 0 when unset.
inline std::string integerText(const std::optional<std::int64_t>& n) { return std::to_string(n.value_or(0)); }

}  // namespace facade_detail

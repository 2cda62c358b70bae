#pragma once
// What the academic screens share: texts filled into the school's formats.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "facade/FormatText.h"

namespace academic {

// The "%@" places of a format, filled in order.
inline std::string fill(std::string format, std::initializer_list<std::string_view> values) {
    return facade_detail::fillFormat(std::move(format), values);
}
// The text of a value the school may leave out: "" for missing.
inline const std::string& shown(const std::optional<std::string>& value) {
    static const std::string empty;
    return value ? *value : empty;
}

}  // namespace academic

#pragma once
// What the academic screens share: texts filled into the school's formats and the reading
// of the services' JSON answers.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "facade/FormatText.h"
#include "soap/evaluation/documents/ResultDocument.h"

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

// What a JSON answer of the evaluation, registration or deferral services turned out to be.
struct Answer {
    enum class Kind {
        None,       // no text, or an empty one
        NotObject,  // not a JSON object with at least one member
        NoHeader,   // no "resHea" object with at least one member
        Refused,    // "ErrorCode" other than "SUCCESS"
        Succeeded,
    };
    Kind kind = Kind::None;
    std::optional<ResultDocument> document;  // for Refused and Succeeded

    static Answer read(const std::optional<std::string>& text);
    bool succeeded() const { return kind == Kind::Succeeded; }
    bool hasHeader() const { return kind == Kind::Refused || kind == Kind::Succeeded; }
    std::string errorMsg() const { return document ? document->errorMsg().value_or("") : ""; }
    std::string str() const { return document ? document->str().value_or("") : ""; }
};

}  // namespace academic

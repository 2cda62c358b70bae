#pragma once
// The JSON document that the evaluation, registration and deferral services answer every
// operation with (as the one result text of the response record):
//
//   {"resHea": {"ErrorCode": "SUCCESS", "ErrorMsg": "..."}, <payload keys>, "str": "..."}
//
// The server writes it and nothing checks it on the way, so it is read leniently: where a
// text is expected a JSON number counts as its decimal text, and null, a list or an object
// counts as missing. Payload keys are read only when "ErrorCode" is exactly "SUCCESS".
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"

using ResultText = std::optional<std::string>;  // nullopt: missing

class ResultDocument {
public:
    // The most items a list of the payload keeps, as a list record of the SOAP services
    // keeps (soap::kMaxListItems): later items are left out, and the console says so once
    // for the answer.
    static constexpr std::size_t kMaxListItems = 5000;

    // Nullopt when the text carries no document: missing or empty, not JSON, a top level
    // that is not an object with at least one key, or no "resHea" object with at least one.
    static std::optional<ResultDocument> read(const std::optional<std::string>& text);
    // The same for a top level already parsed as an object with at least one key: nullopt
    // without a filled "resHea". Each list of the top level keeps its first kMaxListItems.
    static std::optional<ResultDocument> ofObject(fnd::Value top);

    // "ErrorCode" is exactly "SUCCESS" (case matters).
    bool succeeded() const;
    ResultText errorCode() const;
    ResultText errorMsg() const;
    // The top-level "str".
    ResultText str() const;
    // What an action tells the student: "str" on success, "ErrorMsg" on failure.
    ResultText actionMessage() const;

    // A payload member; absent when the operation failed or the key is missing.
    const fnd::Value& payload(std::string_view key) const;
    // The objects of a payload list, in order; items that are not objects are skipped. No
    // rows when the operation failed or the list is missing, null, empty or not a list.
    std::vector<const fnd::Value*> payloadRows(std::string_view key) const;

private:
    explicit ResultDocument(fnd::Value top) : top_(std::move(top)) {}
    fnd::Value top_;
};

namespace resultdoc {

// A text value: a text as it is, a number as its decimal text ("7", "12.5"); nullopt for
// absent, null, a boolean, a list or an object.
ResultText textOf(const fnd::Value& value);
// The same for a member of an object.
ResultText leaf(const fnd::Value& object, std::string_view key);
// The same with the empty text for missing.
std::string leafText(const fnd::Value& object, std::string_view key);
// The integer value of a leaf: a number truncated, a text by its leading decimal digits
// after optional blanks and a sign; 0 when there are none or the leaf is missing.
std::int64_t leafInteger(const fnd::Value& object, std::string_view key);
// The decimal value of a leaf: a number as it is, a text by its leading decimal number
// (blanks, sign, digits, an optional fraction); 0 when there is none.
double leafDecimal(const fnd::Value& object, std::string_view key);

// The same rule on a text of its own.
double decimalValue(std::string_view text);

}  // namespace resultdoc

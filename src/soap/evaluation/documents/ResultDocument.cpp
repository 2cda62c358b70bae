/*
 * Reads a service's JSON answer into a ResultDocument and gives lenient access to its members. The
 * text is parsed by read, checked for its header and trimmed by ofObject, and then kept whole in
 * top_. Every payload access first asks succeeded, so a failed answer shows no rows even if it
 * holds some. The functions in resultdoc convert single members to text, integer or decimal and
 * fall back to nullopt, the empty text or 0 instead of failing.
 */
#include "soap/evaluation/documents/ResultDocument.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"

namespace {

constexpr std::string_view kHeader = "resHea";
constexpr std::string_view kErrorCode = "ErrorCode";
constexpr std::string_view kErrorMsg = "ErrorMsg";
constexpr std::string_view kStr = "str";
constexpr std::string_view kSuccess = "SUCCESS";

bool isFilledObject(const fnd::Value& v) { return v.isMap() && v.size() > 0; }

// Leading blanks and an optional sign; returns the position of the first digit and the sign.
std::size_t skipBlanksAndSign(std::string_view text, bool& negative) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r')) ++i;
    negative = false;
    // Steps past the sign in the same expression that tests it, so i ends on the character after
    // it.
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    return i;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// payload returns a reference, so a failed answer needs a value that outlives the call.
const fnd::Value kAbsent;

}  // namespace

std::optional<ResultDocument> ResultDocument::read(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    auto top = fnd::parseJson(*text);
    if (!top || !isFilledObject(*top)) return std::nullopt;
    return ofObject(std::move(*top));
}

std::optional<ResultDocument> ResultDocument::ofObject(fnd::Value top) {
    if (!isFilledObject(top[kHeader])) return std::nullopt;
    // Only lists directly under the top level are cut; lists nested deeper keep their length.
    // Exactly 5000 items pass untouched, while 5200 lose the last 200 and log a line.
    for (auto& [key, member] : top.mutableMap()) {
        if (!member.isList() || member.size() <= kMaxListItems) continue;
        fnd::Log::line("ResultDocument: \"" + fnd::shownInLog(key) + "\" lists " + std::to_string(member.size()) +
                       " items; the first " + std::to_string(kMaxListItems) + " are kept");
        member.mutableList().resize(kMaxListItems);
    }
    return ResultDocument(std::move(top));
}

bool ResultDocument::succeeded() const {
    // A code that is missing or not a text leaves a null pointer here and counts as failure.
    const std::string* code = top_[kHeader][kErrorCode].text();
    return code && *code == kSuccess;
}

ResultText ResultDocument::errorCode() const { return resultdoc::leaf(top_[kHeader], kErrorCode); }
ResultText ResultDocument::errorMsg() const { return resultdoc::leaf(top_[kHeader], kErrorMsg); }
ResultText ResultDocument::str() const { return resultdoc::leaf(top_, kStr); }
ResultText ResultDocument::actionMessage() const { return succeeded() ? str() : errorMsg(); }

const fnd::Value& ResultDocument::payload(std::string_view key) const { return succeeded() ? top_[key] : kAbsent; }

// The pointers lead into this document's own tree, so the rows must not be used after the document
// is gone.
std::vector<const fnd::Value*> ResultDocument::payloadRows(std::string_view key) const {
    std::vector<const fnd::Value*> rows;
    if (const fnd::ValueList* list = payload(key).list())
        for (const fnd::Value& item : *list)
            if (item.isMap()) rows.push_back(&item);
    return rows;
}

namespace resultdoc {

ResultText textOf(const fnd::Value& v) {
    if (const std::string* text = v.text()) return *text;
    // Whole numbers are handled before reals and printed as integers, so 7 becomes "7".
    if (v.isInteger()) return std::to_string(*v.integer());
    if (v.isReal()) return fnd::numberText(*v.real());
    return std::nullopt;
}

ResultText leaf(const fnd::Value& object, std::string_view key) { return textOf(object[key]); }

// Missing and empty look the same in this result; use leaf where the difference matters.
std::string leafText(const fnd::Value& object, std::string_view key) { return leaf(object, key).value_or(""); }

// Finds the end of the number by hand and converts just that stretch. For "-12.5kg" the stretch is
// "12.5" and the result -12.5; "1.2.3" gives 1.2, and "1e3" gives 1 because exponents are not
// read.
double decimalValue(std::string_view text) {
    bool negative;
    std::size_t start = skipBlanksAndSign(text, negative);
    std::size_t end = start;
    while (end < text.size() && isDigit(text[end])) ++end;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && isDigit(text[end])) ++end;
    }
    // Stays 0 when the stretch holds no digits, since from_chars then writes nothing.
    double value = 0;
    std::from_chars(text.data() + start, text.data() + end, value, std::chars_format::fixed);
    return negative ? -value : value;
}

std::int64_t leafInteger(const fnd::Value& object, std::string_view key) {
    const fnd::Value& v = object[key];
    if (v.isInteger()) return *v.integer();
    if (v.isReal()) {
        double d = *v.real();
        // NaN and the infinities have no integer value, and casting them would be undefined.
        if (!std::isfinite(d)) return 0;
        // The bound lies just below 2^63, about 9.22e18, so the cast further down stays in range.
        // Values at or beyond it become the smallest or largest 64-bit integer.
        if (std::fabs(d) >= 9.2e18)
            return d < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        // The cast drops the fraction towards zero: -7.9 gives -7.
        return static_cast<std::int64_t>(d);
    }
    const std::string* text = v.text();
    return text ? fnd::leadingInteger(*text) : 0;
}

double leafDecimal(const fnd::Value& object, std::string_view key) {
    const fnd::Value& v = object[key];
    // isNumber lets whole numbers in as well, and they are returned as double.
    if (v.isNumber()) return *v.real();
    const std::string* text = v.text();
    return text ? decimalValue(*text) : 0;
}

}  // namespace resultdoc

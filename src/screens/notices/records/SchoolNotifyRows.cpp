/*
 * Fills a notification record from a stored row, accepting a number where text is wanted and text
 * where a number is. A missing or unusable column gives "" or 0, so the conversion reports no
 * failure and a caller cannot tell an absent column from an empty one.
 */
#include "screens/notices/records/SchoolNotifyRows.h"

#include <cctype>
#include <limits>

namespace {

const fnd::Value& column(const fnd::ValueMap& row, const char* key) {
    static const fnd::Value absent;
    const auto it = row.find(key);
    return it == row.end() ? absent : it->second;
}

std::string text(const fnd::ValueMap& row, const char* key) {
    const fnd::Value& v = column(row, key);
    if (const std::string* s = v.text()) return *s;
    if (v.isNumber()) return std::to_string(v.integer().value_or(0));
    return {};
}

std::int64_t number(const fnd::ValueMap& row, const char* key) {
    const fnd::Value& v = column(row, key);
    if (const std::string* s = v.text()) return leadingInteger(*s);
    return v.integer().value_or(0);
}

}  // namespace

// Skips white space, takes one optional sign and reads digits up to the first other character: "
// -12ab" gives -12, while "", "abc" and "--5" give 0.
std::int64_t leadingInteger(const std::string& text) {
    std::size_t at = 0;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    std::int64_t value = 0;
    constexpr auto kMax = std::numeric_limits<std::int64_t>::max();
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        const int digit = text[at] - '0';
        // Tested before multiplying, as signed overflow is undefined. With value at
        // 922337203685477580 a digit 7 still fits and gives the maximum exactly; an 8 does not,
        // and the result stops at the maximum, or at the minimum after a minus sign.
        if (value > (kMax - digit) / 10) return negative ? std::numeric_limits<std::int64_t>::min() : kMax;
        value = value * 10 + digit;
    }
    return negative ? -value : value;
}

SchoolNotifyXMPP schoolNotifyFromRow(const fnd::ValueMap& row) {
    SchoolNotifyXMPP n;
    n.conid = text(row, "conid");
    n.content = text(row, "content");
    n.phoneno = text(row, "phoneno");
    n.sendtime = text(row, "sendtime");
    n.spname = text(row, "spname");
    n.spno = text(row, "spno");
    n.answerif = text(row, "answerif");
    n.begintime = text(row, "begintime");
    n.answerinfo = text(row, "answerinfo");
    n.endtime = text(row, "endtime");
    n.host = text(row, "host");
    n.media = text(row, "media");
    n.path = text(row, "path");
    n.replycontent = text(row, "replycontent");
    n.source = text(row, "source");
    n.title = text(row, "title");
    n.classroom = text(row, "classroom");
    n.umcid = number(row, "umcid");
    n.msgtype = number(row, "msgtype");
    n.expire = number(row, "expire");
    n.multif = number(row, "multif");
    n.state = number(row, "state");
    n.type = number(row, "type");
    return n;
}

/*
 * Reads a cached timetable row from JSON and gives its fields out as value, text or number. The
 * readers all go through field, so a missing key never fails: it yields an absent value, which
 * becomes "", false or 0.
 */
#include "screens/timetable/CourseRow.h"

#include "platform/foundation/Json.h"
#include "store/StoreStatement.h"

namespace timetable {

CourseRow courseRowFromJSON(const std::string& text) {
    const auto value = fnd::parseJson(text);
    if (!value || !value->map()) return {};
    return *value->map();
}

const fnd::Value& field(const CourseRow& row, const char* key) {
    static const fnd::Value absent;
    const auto it = row.find(key);
    return it == row.end() ? absent : it->second;
}

std::string fieldText(const CourseRow& row, const char* key) {
    const fnd::Value& v = field(row, key);
    if (const std::string* text = v.text()) return *text;
    if (v.isNumber()) return fnd::numberText(*v.real());
    return {};
}

bool hasText(const CourseRow& row, const char* key) {
    const std::string* text = field(row, key).text();
    // Only a real text counts: a number gives false here although fieldText returns its digits.
    return text && !text->empty();
}

std::int64_t fieldInteger(const CourseRow& row, const char* key) { return fnd::leadingInteger(field(row, key)); }

}  // namespace timetable

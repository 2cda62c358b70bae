#pragma once
// A timetable row as the screens read it back from the caches: the JSON object of one row
// of the news service, keyed by its field names ("Kcid", "Lesson", "Week" ...), each value a
// text or null.
#include <cstdint>
#include <string>

#include "platform/foundation/Value.h"

namespace timetable {

using CourseRow = fnd::ValueMap;

// The row of a stored text; anything but a JSON object (a fragment, a list, a damaged text)
// gives an empty row.
CourseRow courseRowFromJSON(const std::string& text);

// A field as text: null and missing give "", a number its decimal digits.
std::string fieldText(const CourseRow& row, const char* key);
// Whether the field holds a text of at least one character.
bool hasText(const CourseRow& row, const char* key);
// The leading whole number of a field ("12", " 3节" -> 3; null, missing or none -> 0).
std::int64_t fieldInteger(const CourseRow& row, const char* key);
// The field's value as stored (absent when missing).
const fnd::Value& field(const CourseRow& row, const char* key);

}  // namespace timetable

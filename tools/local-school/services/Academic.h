#pragma once
// What the academic services' files share: the result document of the services that
// answer one JSON text per operation (evaluation, course registration, exam deferral):
// {"resHea": {"ErrorCode", "ErrorMsg"}, payload keys, "str"}, sent as the result text; and
// the lists of what the student chose, kept while the school runs.
#include <algorithm>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "local-school/LocalSchool.h"
#include "platform/foundation/Value.h"

namespace localschool {

using json = nlohmann::ordered_json;

inline constexpr const char* kSuccess = "SUCCESS";

// The envelope alone; payload keys are added to it.
inline json resultDocument(const char* code, const std::string& message = "") {
    return json{{"resHea", {{"ErrorCode", code}, {"ErrorMsg", message}}}};
}

inline Result documentResult(const json& document) { return Result::text(document.dump()); }

// A successful action whose message for the student is "str".
inline Result done(const std::string& message) {
    json j = resultDocument(kSuccess);
    j["str"] = message;
    return documentResult(j);
}

// A refused action, its message in "ErrorMsg".
inline Result refused(const std::string& message, const char* code = "FAILED") {
    return documentResult(resultDocument(code, message));
}

// A list kept under `key` (empty at first), and keeping one.
inline std::vector<std::string> keptList(const Call& c, const std::string& key) {
    const auto kept = c.memory.get(key);
    return kept && !kept->empty() ? fnd::split(*kept, ",") : std::vector<std::string>{};
}
inline void keepList(const Call& c, const std::string& key, const std::vector<std::string>& items) {
    std::string text;
    for (const auto& item : items) text += (text.empty() ? "" : ",") + item;
    c.memory.set(key, text);
}
inline bool contains(const std::vector<std::string>& items, const std::string& item) {
    return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace localschool

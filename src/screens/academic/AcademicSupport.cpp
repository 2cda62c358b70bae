/*
 * Sorts the text of a service reply into one of the Answer kinds, testing from the outside in: no
 * text, no filled JSON object, no readable header, then the header's own verdict.
 */
#include "screens/academic/AcademicSupport.h"

#include "platform/foundation/Json.h"

namespace academic {

namespace {

bool isFilledObject(const fnd::Value& v) { return v.isMap() && v.size() > 0; }

}  // namespace

Answer Answer::read(const std::optional<std::string>& text) {
    Answer answer;
    if (!text || text->empty()) return answer;
    const auto top = fnd::parseJson(*text);
    // An empty object "{}" ends here too, just like an array or broken JSON.
    if (!top || !isFilledObject(*top)) {
        answer.kind = Kind::NotObject;
        return answer;
    }
    answer.document = ResultDocument::read(text);
    if (!answer.document) answer.kind = Kind::NoHeader;
    else answer.kind = answer.document->succeeded() ? Kind::Succeeded : Kind::Refused;
    return answer;
}

}  // namespace academic

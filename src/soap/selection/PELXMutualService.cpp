/*
 * Defines the course-selection client, and sorts a course row for the course lists by the sign of
 * two of its texts.
 */
#include "soap/selection/PELXMutualService.h"

SOAP_RECORD_DEFINITIONS(PELXMutualService)
SOAP_BINDING_DEFINITIONS(PELXMutualService)

SOAP_SERVICE_CLASS_DEFINITIONS(PELXMutualService, "soap.selectionService.defaultAddress",
                               "http://192.168.0.10/Key/PELXMutualService.asmx")

namespace courserow {

namespace {
std::int64_t valueOf(const std::optional<std::string>& text) { return fnd::leadingInteger(text); }
}  // namespace

Group groupOf(const PELXMutualService_Prog_XK& row) {
    const std::int64_t q = valueOf(row.xkkh);
    if (q > 0) return {Group::Kind::Limited, q};
    // The value stays negative here, so it is a limit only for Limited.
    if (q < 0) return {Group::Kind::AlreadyChosen, q};
    return {};
}

Link linkOf(const PELXMutualService_Prog_XK& row) {
    const std::int64_t t = valueOf(row.txkg);
    if (t > 0) return {Link::Kind::Main, t};
    // Negated so that a dependent entry carries its main entry's value: "-7" gives main 7, as "7"
    // does.
    if (t < 0) return {Link::Kind::Dependent, -t};
    return {};
}

}  // namespace courserow

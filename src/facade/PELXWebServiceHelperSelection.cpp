// The project-registration and course-selection wrappers: rows on the session's addresses.
// The course lists' own three calls have no operation behind them and send nothing.
#include <string_view>
#include <type_traits>

#include "facade/PELXWebServiceHelper.h"
#include "facade/SelectionRows.h"
#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "soap/core/SoapRecord.h"
#include "soap/selection/PELXBmService.h"
#include "soap/selection/PELXMutualService.h"
#include "store/JSONAutoSerializer.h"

using facade_detail::listOf;

namespace {

Reply<PELXWebServiceHelper::ProjectRowList> projectsOf(const Reply<std::shared_ptr<PELXBmService_ArrayOfProg>>& list) {
    return listOf(list, &PELXBmService_ArrayOfProg::Prog);
}

// The JSON texts of rows of one record type, its text and number fields as they are; a
// field of any other kind (these rows have none) is written as null.
template <class Row>
std::vector<std::string> textsOf(const std::vector<std::shared_ptr<Row>>& list) {
    // Null entries are left out, so the texts need not line up with the list by index: a list of
    // three with a null in the middle leaves two rows. The pointers are borrowed; list keeps the
    // records alive until the texts are made.
    std::vector<const Row*> rows;
    for (const auto& row : list)
        if (row) rows.push_back(row.get());
    std::vector<StoredRowField> fields;
    // A blank record is visited only for its field names and kinds, so the layout is known even
    // when the list has no rows.
    const Row sample;
    soap::visitFields(sample, [&fields](const soap::FieldDescriptor& field, const auto&) {
        const bool number = field.kind == soap::FieldKind::Number;
        fields.push_back({field.name, number ? "NSNumber" : "NSString"});
    });
    const StoredRowLayout layout{sample.typeName(), fields};
    // The values of the row being written, read once for all its fields.
    std::vector<JSONAutoSerializer::FieldValue> values;
    // rows.size() is no row's index, so the first call always loads: with two rows it starts at 2,
    // and r = 0 differs.
    std::size_t valuesOf = rows.size();
    return JSONAutoSerializer::sharedSerializer().serializeRows(
        layout, rows.size(), [&](std::size_t r, std::size_t f) {
            // Moving to another row reloads the values. Asked row by row, each record is visited
            // once; any other order still gives the right values, only with more visits.
            if (valuesOf != r) {
                values.clear();
                soap::visitFields(*rows[r], [&values](const soap::FieldDescriptor&, const auto& value) {
                    using Value = std::decay_t<decltype(value)>;
                    // Stays at its default when the optional is unset or the type is neither text
                    // nor number.
                    JSONAutoSerializer::FieldValue out;
                    if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
                        // A view into the record's own string, not a copy; it holds because the
                        // record outlives this serialization.
                        if (value) out = std::string_view(*value);
                    } else if constexpr (std::is_same_v<Value, std::optional<double>>) {
                        if (value) out = *value;
                    }
                    // Pushed for an unset field too. values[f] relies on one entry per field in
                    // the order the sample was visited; skipping an unset second field would hand
                    // the third one's value to f = 1.
                    values.push_back(out);
                });
                valuesOf = r;
            }
            return values[f];
        });
}

// Fills only xh; the caller sets whatever else its operation takes before sending.
template <class Request>
std::shared_ptr<Request> forStudent(const PELXWebServiceHelper::Text& xh) {
    auto request = std::make_shared<Request>();
    request->xh = xh;
    return request;
}

}  // namespace

// ---------------------------------------------------------------- project registration

#define BM_PART(op, request) PELX_PART(PELXBmService, op, PELXBmServiceUrl(), request)
#define BM_RESULT(op, request) PELX_REPLY(PELXBmService, op, PELXBmServiceUrl(), request)

// The request carries no page size, so a short page proves nothing and the list ends at the first
// empty one: pages of 10, 4 and 0 rows give more as true, true and false.
Reply<Page<PELXWebServiceHelper::ProjectRow>> PELXWebServiceHelper::viewProjectList(int page) {
    if (page < 1) return NoAnswer::NotReached;
    auto request = std::make_shared<PELXBmService_studentBMView>();
    request->mcid = umcid();
    request->pagenow = static_cast<double>(page);
    // Project rows are not course rows: no filter.
    return projectsOf(BM_RESULT(studentBMView, request)).then(pageUntilEmpty<ProjectRow>);
}

Reply<PELXWebServiceHelper::ProjectRowList> PELXWebServiceHelper::viewSelectedProjectList() {
    auto request = std::make_shared<PELXBmService_studentBMOK>();
    request->mcid = umcid();
    return projectsOf(BM_RESULT(studentBMOK, request));
}

Reply<void> PELXWebServiceHelper::submitSelectedProjectList(const Text& lBox) {
    auto request = std::make_shared<PELXBmService_studentBMDO>();
    request->mcid = umcid();
    request->lBox = lBox;
    // The answer's element is the whole answer: its being there is the school's yes.
    return BM_PART(studentBMDO, request).then([](const auto&) { return Done{}; });
}

// ---------------------------------------------------------------- course selection

#define MUTUAL_RESULT(op, request) PELX_REPLY(PELXMutualService, op, PELXMutualServiceUrl(), request)
// coursesOf is a member of Unreached, so this works in that class's methods; the lists it makes
// are already filtered.
#define MUTUAL_ROWS(op, request) coursesOf(MUTUAL_RESULT(op, request))
// Pastes op onto the service's prefix, so the request type follows from the operation named; the
// student goes by xhsid() here, not by umcid() as in the project calls.
#define MUTUAL_FOR_STUDENT(op) forStudent<PELXMutualService_##op>(xhsid())

Reply<PELXWebServiceHelper::CourseRowList> PELXWebServiceHelper::Unreached::coursesOf(
    const Reply<std::shared_ptr<PELXMutualService_ArrayOfProg_XK>>& list) {
    auto rows = listOf(list, &PELXMutualService_ArrayOfProg_XK::Prog_XK);
    // Only a reply that holds rows is filtered, in place; a failure goes back as it came and is
    // not dereferenced.
    if (rows) removeEmptyItem(*rows);
    return rows;
}

// A row counts as empty when its xkkh is unset. One whose xkkh is present but an empty text stays.
void PELXWebServiceHelper::Unreached::removeEmptyItem(CourseRowList& rows) {
    facade_detail::removeRows(rows, [](const auto& row) { return !row.xkkh; });
}

// Answers a bare list, not a Page: nothing here tells whether a later pagenum would bring more.
Reply<PELXWebServiceHelper::CourseRowList> PELXWebServiceHelper::Unreached::getNotSelectCourses(const Text& pagenum) {
    auto request = MUTUAL_FOR_STUDENT(XK_GetTykCourseTo);
    request->pagenum = pagenum;
    return MUTUAL_ROWS(XK_GetTykCourseTo, request);
}

Reply<PELXWebServiceHelper::CourseRowList> PELXWebServiceHelper::Unreached::getYesSelectCourses() {
    return MUTUAL_ROWS(XK_GetTykCourseOk, MUTUAL_FOR_STUDENT(XK_GetTykCourseOk));
}

Reply<std::string> PELXWebServiceHelper::Unreached::submitSelectCoursesOfCourseId(const Text& xkkh) {
    auto request = MUTUAL_FOR_STUDENT(XK_TykCourseDo);
    request->xkkh = xkkh;
    return MUTUAL_RESULT(XK_TykCourseDo, request);
}

Reply<std::string> PELXWebServiceHelper::Unreached::deleteSelectCoursesOfCourseId(const Text& xkkh) {
    auto request = MUTUAL_FOR_STUDENT(XK_TykCourseExDo);
    request->xkkh = xkkh;
    return MUTUAL_RESULT(XK_TykCourseExDo, request);
}

Reply<PELXWebServiceHelper::CourseRowList> PELXWebServiceHelper::Unreached::getXXNotSelectCoursesDay(const Text& pagenum, const Text& week) {
    auto request = MUTUAL_FOR_STUDENT(XK_GetXxkCourseTo);
    request->pagenum = pagenum;
    request->week = week;
    return MUTUAL_ROWS(XK_GetXxkCourseTo, request);
}

Reply<PELXWebServiceHelper::CourseRowList> PELXWebServiceHelper::Unreached::getXXYesSelectCourses() {
    return MUTUAL_ROWS(XK_GetXxkCourseOk, MUTUAL_FOR_STUDENT(XK_GetXxkCourseOk));
}

Reply<std::string> PELXWebServiceHelper::Unreached::submitXXSelectCoursesOfCourseId(const Text& xkkhlbox) {
    auto request = MUTUAL_FOR_STUDENT(XK_XxkCourseDo);
    request->xkkhlbox = xkkhlbox;
    return MUTUAL_RESULT(XK_XxkCourseDo, request);
}

Reply<std::string> PELXWebServiceHelper::Unreached::deleteXXSelectCoursesOfCourseId(const Text& xkkh) {
    auto request = MUTUAL_FOR_STUDENT(XK_XxkCourseExDo);
    request->xkkh = xkkh;
    return MUTUAL_RESULT(XK_XxkCourseExDo, request);
}

Reply<std::string> PELXWebServiceHelper::Unreached::showXXSelectCoursesInfoOfkcdm(const Text& kcdm) {
    auto request = std::make_shared<PELXMutualService_XK_GETKCJJ>();  // no student number
    request->kcdm = kcdm;
    return MUTUAL_RESULT(XK_GETKCJJ, request);
}

// The page is ignored: a page of 1 gets NotReached just as 0 does.
Reply<Page<PELXWebServiceHelper::CourseRow>> PELXWebServiceHelper::viewLessonList(int) { return NoAnswer::NotReached; }

Reply<PELXWebServiceHelper::CourseRowList> PELXWebServiceHelper::viewSelectedLessonList() { return NoAnswer::NotReached; }

Reply<void> PELXWebServiceHelper::submitSelectedLessonList(const Text&) { return NoAnswer::NotReached; }

// Each overload fixes the record type for textsOf, whose template is local to this file; nulls in
// rows yield no text.
std::vector<std::string> storedTexts(const PELXWebServiceHelper::ProjectRowList& rows) { return textsOf(rows); }

std::vector<std::string> storedTexts(const PELXWebServiceHelper::CourseRowList& rows) { return textsOf(rows); }

#undef BM_PART
#undef BM_RESULT
#undef MUTUAL_RESULT
#undef MUTUAL_ROWS
#undef MUTUAL_FOR_STUDENT

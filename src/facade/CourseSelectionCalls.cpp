// The course lists' calls (CourseSelectionCalls), which have no operation behind them and
// send nothing; with them the course-selection service's operations, which no screen makes
// (facade/UnreachedCalls.h): rows on the session's address, read into the records of
// facade/SelectionRecords.h.
#include "facade/CourseSelectionCalls.h"

#include <memory>
#include <vector>

#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "soap/selection/PELXMutualService.h"

using facade_detail::listOf;
using facade_detail::readRows;

namespace {

ElectiveCourse courseOf(const PELXMutualService_Prog_XK& row) {
    return {row.xkkh, row.kcmc, row.kcdm, row.jsxm, row.sksj, row.skdd, row.xf,   row.zxs,  row.qssjz, row.rs,
            row.yl,   row.kcgs, row.kcxz, row.xqbs, row.kkxy, row.xzdx, row.mxdx, row.xfxz, row.kxkg,  row.txkg};
}

template <class Request>
std::shared_ptr<Request> forStudent(const PELXWebServiceHelper::Text& xh) {
    auto request = std::make_shared<Request>();
    request->xh = xh;
    return request;
}

}  // namespace

#define MUTUAL_RESULT(op, request) PELX_REPLY(PELXMutualService, op, PELXMutualServiceUrl(), request)
#define MUTUAL_ROWS(op, request) coursesOf(MUTUAL_RESULT(op, request))
#define MUTUAL_FOR_STUDENT(op) forStudent<PELXMutualService_##op>(xhsid())

Reply<std::vector<ElectiveCourse>> PELXWebServiceHelper::Unreached::coursesOf(
    const Reply<std::shared_ptr<PELXMutualService_ArrayOfProg_XK>>& list) {
    auto courses = listOf(list, &PELXMutualService_ArrayOfProg_XK::Prog_XK).then([](const auto& rows) {
        return readRows(rows, courseOf);
    });
    if (courses) removeEmptyItem(*courses);
    return courses;
}

void PELXWebServiceHelper::Unreached::removeEmptyItem(std::vector<ElectiveCourse>& courses) {
    std::erase_if(courses, [](const ElectiveCourse& course) { return !course.xkkh; });
}

Reply<std::vector<ElectiveCourse>> PELXWebServiceHelper::Unreached::getNotSelectCourses(const Text& pagenum) {
    auto request = MUTUAL_FOR_STUDENT(XK_GetTykCourseTo);
    request->pagenum = pagenum;
    return MUTUAL_ROWS(XK_GetTykCourseTo, request);
}

Reply<std::vector<ElectiveCourse>> PELXWebServiceHelper::Unreached::getYesSelectCourses() {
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

Reply<std::vector<ElectiveCourse>> PELXWebServiceHelper::Unreached::getXXNotSelectCoursesDay(const Text& pagenum,
                                                                                             const Text& week) {
    auto request = MUTUAL_FOR_STUDENT(XK_GetXxkCourseTo);
    request->pagenum = pagenum;
    request->week = week;
    return MUTUAL_ROWS(XK_GetXxkCourseTo, request);
}

Reply<std::vector<ElectiveCourse>> PELXWebServiceHelper::Unreached::getXXYesSelectCourses() {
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

// No school offers a lesson list: the answer is the empty last page, so the list says there
// is nothing to choose rather than offering a retry that can never succeed.
Reply<Page<ElectiveCourse>> CourseSelectionCalls::viewLessonList(int) { return Page<ElectiveCourse>{}; }

Reply<std::vector<ElectiveCourse>> CourseSelectionCalls::viewSelectedLessonList() { return NoAnswer::NotReached; }

Reply<void> CourseSelectionCalls::submitSelectedLessonList(const Text&) { return NoAnswer::NotReached; }

#undef MUTUAL_RESULT
#undef MUTUAL_ROWS
#undef MUTUAL_FOR_STUDENT

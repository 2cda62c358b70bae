// The project registration's calls (ProjectCalls): rows on the session's address, read into
// the records of facade/SelectionRecords.h.
#include "facade/ProjectCalls.h"

#include <memory>
#include <vector>

#include "facade/ServiceCall.h"
#include "soap/selection/PELXBmService.h"

using facade_detail::listOf;
using facade_detail::readRows;

namespace {

ProjectEntry projectOf(const PELXBmService_Prog& row) {
    return {row.lname, row.lid, row.describe, row.ch, row.type, row.xktype};
}

Reply<std::vector<ProjectEntry>> projectsOf(const Reply<std::shared_ptr<PELXBmService_ArrayOfProg>>& list) {
    return listOf(list, &PELXBmService_ArrayOfProg::Prog).then([](const auto& rows) {
        return readRows(rows, projectOf);
    });
}

}  // namespace

#define BM_PART(op, request) PELX_PART(PELXBmService, op, PELXBmServiceUrl(), request)
#define BM_RESULT(op, request) PELX_REPLY(PELXBmService, op, PELXBmServiceUrl(), request)

Reply<Page<ProjectEntry>> ProjectCalls::viewProjectList(int page) {
    if (page < 1) return NoAnswer::NotReached;
    auto request = std::make_shared<PELXBmService_studentBMView>();
    request->mcid = umcid();
    request->pagenow = static_cast<double>(page);
    // Project rows are not course rows: no filter.
    return projectsOf(BM_RESULT(studentBMView, request)).then(pageUntilEmpty<ProjectEntry>);
}

Reply<std::vector<ProjectEntry>> ProjectCalls::viewSelectedProjectList() {
    auto request = std::make_shared<PELXBmService_studentBMOK>();
    request->mcid = umcid();
    return projectsOf(BM_RESULT(studentBMOK, request));
}

Reply<void> ProjectCalls::submitSelectedProjectList(const Text& lBox) {
    auto request = std::make_shared<PELXBmService_studentBMDO>();
    request->mcid = umcid();
    request->lBox = lBox;
    // The answer's element is the whole answer: its being there is the school's yes.
    return BM_PART(studentBMDO, request).then([](const auto&) { return Done{}; });
}

#undef BM_PART
#undef BM_RESULT

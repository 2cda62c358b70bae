#pragma once
// The project registration's calls (facade->projects()), on PELXBmServiceUrl, the user id as
// a number in "mcid". Every row comes as a project (facade/SelectionRecords.h): project rows
// are not course rows, so no course-row filter applies.
#include <vector>

#include "facade/FacadePart.h"
#include "facade/Page.h"
#include "facade/Reply.h"
#include "facade/SelectionRecords.h"

class ProjectCalls : public FacadePart {
public:
    explicit ProjectCalls(PELXWebServiceHelper& facade) : FacadePart(facade) {}

    Reply<Page<ProjectEntry>> viewProjectList(int page);  // ends with its first empty page
    Reply<std::vector<ProjectEntry>> viewSelectedProjectList();
    Reply<void> submitSelectedProjectList(const Text& lBox);  // done when the answer holds its response
};

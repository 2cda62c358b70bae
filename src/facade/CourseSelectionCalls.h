#pragma once
// The course lists' calls (facade->courseSelection()). The school's course-selection service
// has no operation behind them, so they send nothing: the lesson list answers an empty last
// page, the others reach nothing (NoAnswer::NotReached); the service's operations are among
// the unreached calls (facade/UnreachedCalls.h).
#include <vector>

#include "facade/FacadePart.h"
#include "facade/Page.h"
#include "facade/Reply.h"
#include "facade/SelectionRecords.h"

class CourseSelectionCalls : public FacadePart {
public:
    explicit CourseSelectionCalls(PELXWebServiceHelper& facade) : FacadePart(facade) {}

    Reply<Page<ElectiveCourse>> viewLessonList(int page);
    Reply<std::vector<ElectiveCourse>> viewSelectedLessonList();
    Reply<void> submitSelectedLessonList(const Text& choice);
};

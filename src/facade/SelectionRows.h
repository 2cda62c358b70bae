#pragma once
// The rows of the project-registration and course-selection calls (PELXBmService_Prog,
// PELXMutualService_Prog_XK), for the code that reads their fields, and their JSON texts as
// the cached list shows them.
#include <string>
#include <vector>

#include "facade/PELXWebServiceHelper.h"
#include "soap/selection/PELXBmServiceRecords.h"
#include "soap/selection/PELXMutualServiceRecords.h"

// Each row as one JSON object: every field of its record under its own name, in order, a
// text or a number, null when absent (JSONAutoSerializer).
std::vector<std::string> storedTexts(const PELXWebServiceHelper::ProjectRowList& rows);
std::vector<std::string> storedTexts(const PELXWebServiceHelper::CourseRowList& rows);

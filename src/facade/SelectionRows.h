#pragma once
// The rows of the project-registration and course-selection calls (PELXBmService_Prog,
// PELXMutualService_Prog_XK), for the code that reads their fields.
#include "soap/selection/PELXBmServiceRecords.h"
#include "soap/selection/PELXMutualServiceRecords.h"

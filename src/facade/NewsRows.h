#pragma once
// The rows of the news and teaching service's calls (PELXNewsService_PublicStruct, the
// directory's PELXNewsService_GroupName), for the code that reads their fields.
#include "soap/news/PELXNewsServiceRecords.h"

#pragma once
// The records of the news and teaching service's answers (store/records/NewsRecords.h): a
// course-table row, a today item, a chapter, a summary item, a next-term course, an exam, a
// second-classroom entry, a free room, a directory group, a class lesson, a lecture, a quiz
// paper and question; with the news items and the grades, which the store keeps as they
// come (PelxSchoolNewsModel, PelxStudentMarkModel). The facade reads the service's rows into
// them; no screen sees the rows.
#include "store/records/NewsRecords.h"
#include "store/records/PelxSchoolNewsModel.h"
#include "store/records/PelxStudentMarkModel.h"

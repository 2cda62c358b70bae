/*
 * Declares a grade as one column table, from which STORE_RECORD generates the members, the column
 * list and the equality.
 */
#pragma once
// One grade: a course of one term; also a row of "STUDENT_MARKS_SELECT".
#include "store/table/StoreTable.h"

// Every column is an optional text, marks and credits included, so arithmetic needs a conversion
// first. The member dateString is stored as "courseTime": rows and SQL use that name, code uses
// the member's.
#define PelxStudentMarkModel_COLUMNS(F, C)                                          \
    F(courseName, Text, "courseName text")                                          \
    F(courseType, Text, "courseType text") /* the term group ("一", "二", ...) */ \
    F(courseMark, Text, "courseMark text")                                          \
    F(courseTermCode, Text, "courseTermCode text")                                  \
    F(courseYear, Text, "courseYear text")                                          \
    F(courseTerm, Text, "courseTerm text")                                          \
    F(dateString, Text, "courseTime text") /* time of the fetch */                  \
    F(courseEnName, Text, "courseEnName text")                                      \
    F(courseXingZhi, Text, "courseXingZhi text")                                    \
    F(courseXuefen, Text, "courseXuefen text")                                      \
    F(coureBeiZhu, Text, "coureBeiZhu text")                                        \
    F(coureID, Text, "coureID text")

struct PelxStudentMarkModel {
    // Pastes _COLUMNS onto the struct's name, so the table's macro must keep the matching name.
    STORE_RECORD(PelxStudentMarkModel)
};

#pragma once
// One grade: a course of one term; also a row of "STUDENT_MARKS_SELECT".
#include <optional>
#include <string>

struct PelxStudentMarkModel {
    std::optional<std::string> courseName;
    std::optional<std::string> courseType;  // the term group ("一", "二", ...)
    std::optional<std::string> courseMark;
    std::optional<std::string> courseTermCode;
    std::optional<std::string> courseYear;
    std::optional<std::string> courseTerm;
    std::optional<std::string> dateString;  // time of the fetch; stored as courseTime
    std::optional<std::string> courseEnName;
    std::optional<std::string> courseXingZhi;
    std::optional<std::string> courseXuefen;
    std::optional<std::string> coureBeiZhu;
    std::optional<std::string> coureID;
};

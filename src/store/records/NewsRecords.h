#pragma once
// The news and teaching service's answers as the client keeps them: one record for each kind
// of row, named for what it holds. The service answers every list with one generic row (33
// text columns whose meaning depends on the operation; the directory with a row of its own);
// the facade reads each answer into its record, and the cache tables keep the timetable's
// and the cached lists' records in that row's JSON form (store/CachedRows.h), which older
// files hold. So each record says, once, which column of the row holds each member
// (`columns()`), and which row its stored form is (`layout()`).
//
// The news items and the grades are the store's own records (PelxSchoolNewsModel,
// PelxStudentMarkModel), which the facade fills in the same way.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"
#include "store/table/StoredRow.h"

// A text of the service's row: absent when the row left it out (an empty element included).
using NewsText = std::optional<std::string>;

// The number a column holds: the whole number its text begins with (0 for none).
inline std::int64_t newsNumber(const NewsText& text) { return text ? fnd::leadingInteger(*text) : 0; }

// A member and the column of the service's row that holds it: a text, or a number (the
// directory's id).
template <class Record>
struct NewsColumn {
    std::string_view key;  // the row's field name, as the stored form spells it ("Lesson", "Id_")
    NewsText Record::*text = nullptr;
    std::optional<double> Record::*number = nullptr;
};

// The stored forms: the generic row (34 fields: a nested list no record holds, then the 33
// texts) and the directory's row.
extern const StoredRowLayout kServiceRowLayout;
extern const StoredRowLayout kDirectoryRowLayout;

#define NEWS_RECORD(R)                               \
    static std::span<const NewsColumn<R>> columns(); \
    static const StoredRowLayout& layout();          \
    bool operator==(const R&) const = default;

// ---- the timetable

// A course as its detail shows it: the columns a today item and a week's lesson share.
struct TimetableCourse {
    NewsText courseId;   // "Kcid": what its teaching progress is asked by
    NewsText name;       // "Lesson"
    NewsText teacher;    // "Teacher"
    NewsText teacherId;  // "Extend3": the teacher's user id, a whole number as text
    NewsText classroom;  // "Classroom"
    NewsText begins;     // "Begintime": the start time, as text
    NewsText weeks;      // "Weeknum": the teaching weeks it is held in
    NewsText groupId;    // "Bid": the course's chat group, a whole number as text
    NewsText groupName;  // "Bname"

    bool operator==(const TimetableCourse&) const = default;
};

// An item of the latest arrangements: a course of today or tomorrow, or an exam.
struct TodayItem : TimetableCourse {
    NewsText ends;             // "Endtime"
    NewsText day;              // "Id_": 3 is tomorrow, any other value (or none) today
    NewsText rescheduledFrom;  // "Extend1" and
    NewsText rescheduleNote;   // "Extend2": both set when the class was moved; neither is shown

    bool isExam() const;  // no course id
    bool tomorrow() const;
    bool rescheduled() const;
    NEWS_RECORD(TodayItem)
};

// A row of a week's timetable: the term calendar, or a lesson of the grid.
struct CourseTableRow : TimetableCourse {
    NewsText week;           // "Week": a lesson's weekday (1 Monday to 7 Sunday); the calendar's teaching week
    NewsText firstPeriod;    // "Occupancy": the period the lesson begins in, from 1
    NewsText periods;        // "Extend1": how many periods it lasts
    NewsText period;         // "XiaoLi_JieCi": set only on rows that are no lesson of the grid
    NewsText schoolYear;     // "XiaoLi_XueNian": set only on the term calendar's row
    NewsText termStart;      // "XiaoLi_TermStart": the term's first moment, "yyyy-MM-dd HH:mm:ss"
    NewsText periodsPerDay;  // "XiaoLi_Count"

    bool isCalendar() const;
    // Not the calendar, no period of its own, and a name: a block of the grid.
    bool isLesson() const;
    NEWS_RECORD(CourseTableRow)
};

// A chapter of a course's teaching progress.
struct CourseChapter {
    NewsText number;   // "Occupancy"
    NewsText content;  // "Lesson"
    NewsText ends;     // "Endtime"
    NEWS_RECORD(CourseChapter)
};

// ---- the campus lists

// An item of a summary: the study state ("学籍状态" "在校注册"), or the marks' summary.
struct SummaryItem {
    NewsText label;  // "Extend1"
    NewsText value;  // "Extend2"
    NEWS_RECORD(SummaryItem)
};

// A course of next term, and a line about it (its kind, credits, teacher).
struct NextTermCourse {
    NewsText name;   // "Extend2"
    NewsText about;  // "Extend1"
    NEWS_RECORD(NextTermCourse)
};

// An exam of the exam schedule, and when and where it is.
struct ExamArrangement {
    NewsText exam;         // "Extend1": the facade drops rows without it
    NewsText arrangement;  // "Extend2"
    NEWS_RECORD(ExamArrangement)
};

// An entry of the second classroom (activities, prizes, hours).
struct SecondClassroomEntry {
    NewsText text;  // "Extend1"
    NEWS_RECORD(SecondClassroomEntry)
};

// A room free for self-study in a period, and what the school says of it.
struct FreeRoom {
    NewsText room;    // "Extend1"
    NewsText detail;  // "Extend2"
    NEWS_RECORD(FreeRoom)
};

// A department of the telephone directory.
struct DirectoryGroup {
    NewsText name;             // "bname"
    std::optional<double> id;  // "bid": read by nothing, kept as the school sent it
    NewsText numbers;          // "intr": one number, or several joined by ","
    NEWS_RECORD(DirectoryGroup)
};

// ---- roll call, lecture check-in and quizzes

// A lesson of a class: one with a roll call, or a course that holds quizzes.
struct ClassLesson {
    NewsText course;     // "Lesson"
    NewsText teacher;    // "Teacher"
    NewsText week;       // "Weeknum": the teaching week
    NewsText weekday;    // "Week"
    NewsText period;     // "XiaoLi_JieCi": the period of the day
    NewsText classroom;  // "Classroom"
    NewsText courseId;   // "Kcid"
    NewsText classCode;  // "Bid": the teaching class; a quiz course's papers are asked by it
    NewsText term;       // "XiaoLi_XueNian": the school year and term
    NewsText state;      // "State": the roll call's state, see below

    bool outsideCheckInTime() const { return state == "-1"; }
    bool checkInOpen() const { return state == "0"; }
    bool checkedIn() const { return state == "1"; }
    NEWS_RECORD(ClassLesson)
};

// A lecture with a check-in.
struct Lecture {
    NewsText topic;         // "Lesson"
    NewsText speaker;       // "Teacher"
    NewsText time;          // "Begintime"
    NewsText place;         // "Classroom"
    NewsText introduction;  // "XiaoLi_XueNian"
    NewsText number;        // "Kcid": what its check-in's state is asked by
    NewsText checkInId;     // "Qdztid": sent with the code
    NewsText state;         // "State": "1" when the student has checked in

    bool checkedIn() const { return state == "1"; }
    NEWS_RECORD(Lecture)
};

// A quiz paper of a course.
struct QuizPaper {
    NewsText title;    // "Lesson"
    NewsText chapter;  // "Extend2"
    NewsText opens;    // "Begintime": when the quiz opens
    NewsText id;       // "Kcid": its questions are asked by it, and the answers sent with it
    NEWS_RECORD(QuizPaper)
};

// A question of a quiz paper, with its four options.
struct QuizQuestion {
    NewsText id;       // "Bid": keys the question's answer
    NewsText type;     // "Extend9": "单选题", "多选题" or "判断题"
    NewsText text;     // "Extend3"
    NewsText optionA;  // "Extend4" to
    NewsText optionB;
    NewsText optionC;
    NewsText optionD;  // "Extend7"

    // Options A to D by number (0 to 3); none past them.
    const NewsText& option(int index) const;
    NEWS_RECORD(QuizQuestion)
};

#undef NEWS_RECORD

// The record a stored row reads as: each member from its column (a number in a text column
// as its digits; null, a missing column or any other value as absent). A text that is no JSON
// object gives a record with nothing set.
template <class Record>
Record newsRecordFromStored(std::string_view text);
// The same from a row already read.
template <class Record>
Record newsRecordFromStored(const fnd::ValueMap& row);

#pragma once
// The roll call and the lecture check-in are one pair of screens (a list of rows that have
// a check-in, a detail with a code field); this is everything in which the two differ.
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "facade/NewsCalls.h"
#include "platform/ui/Color.h"

namespace academic {

// A row of either list: a lesson with a roll call, or a lecture.
using CheckInRow = std::variant<ClassLesson, Lecture>;

// What the shared screens show of a row: its course or topic, its teacher or speaker, and
// whether the student has checked in.
const NewsText& titleOf(const CheckInRow& row);
const NewsText& hostOf(const CheckInRow& row);
bool checkedIn(const CheckInRow& row);

// A lesson's line: "第%@周;星期%@;第%@节;教室:%@", the room "暂无" when it has none.
std::string lessonLine(const ClassLesson& lesson);

struct CheckInKind {
    using Helper = NewsCalls;

    std::string title;         // the navigation title of the list and of the detail
    std::string loadingLabel;  // the overlay while the list loads
    Reply<std::vector<CheckInRow>> (*list)(Helper&);
    // The detail line of a list row.
    std::string (*listLine)(const CheckInRow&);
    // A row the school marks outside the check-in time is refused before asking.
    bool (*refusedBeforeAsking)(const CheckInRow&);
    // Asks whether the row's check-in is open: the check-in id (the roll call's), or the
    // school's refusal with its code.
    Reply<std::string> (*queryState)(Helper&, const CheckInRow&);
    // The message of a state that keeps the detail closed, or nothing.
    std::optional<std::string> (*stateRefusal)(const Reply<std::string>& state);
    // The state answer is the check-in id (the list keeps the last one).
    bool idFromStateAnswer;
    // The check-in id sent with the code: the state answer, or the row's own.
    std::optional<std::string> (*checkInId)(const CheckInRow&, const std::optional<std::string>& stateAnswer);
    std::string rowTitles[2];  // the detail's first two rows
    // The detail's arrangement text.
    std::string (*arrangement)(const CheckInRow&);
    std::string placeholder;
    ui::Color (*buttonColour)();
    // A row whose check-in is not open sends nothing; one without a check-in id says so.
    bool (*submitRefused)(const CheckInRow&);
    bool submitNeedsCheckInId;
    // The return key submits too (and so a submit first puts the keyboard away).
    bool returnSubmits;
    double contentFontSize;
    std::string successLabel;
    Reply<void> (Helper::*checkIn)(const Helper::Text& code, const Helper::Text& id);

    static const CheckInKind& rollCall();
    static const CheckInKind& lecture();
};

}  // namespace academic

#pragma once
// The answers chosen on a quiz paper, keyed by question id: what a tap on an option does
// to them by the question's type, which options they mark, and the answer text sent to
// the school ("7.B|8.D,A,|9.错|").
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "facade/NewsRecords.h"

namespace academic {

enum class QuestionKind { Single, Multiple, TrueFalse, Other };

inline constexpr const char* kSingleChoice = "单选题";
inline constexpr const char* kMultipleChoice = "多选题";
inline constexpr const char* kTrueFalse = "判断题";
inline constexpr const char* kTrue = "对";
inline constexpr const char* kFalse = "错";

QuestionKind questionKind(const std::optional<std::string>& type);
// Option rows of a question: two for true or false, four for every other type.
int optionRowCount(QuestionKind kind);

class QuizAnswers {
public:
    // A tap on option row `row` of the question: true or false and single choice move the
    // answer to the row or clear it when it was there; multiple choice adds or takes the
    // row's letter (in the order chosen) and drops an answer left empty; other types keep
    // nothing.
    void tap(const std::string& id, QuestionKind kind, int row);
    bool isMarked(const std::string& id, QuestionKind kind, int row) const;
    std::optional<std::string> answerFor(const std::string& id) const;

    struct Sheet {
        std::string text;    // the answer text, when every question has an answer
        int unanswered = 0;  // else the number (from 1) of the first question without one
    };
    Sheet sheetFor(const std::vector<QuizQuestion>& questions) const;

private:
    std::map<std::string, std::string> answers_;
};

}  // namespace academic

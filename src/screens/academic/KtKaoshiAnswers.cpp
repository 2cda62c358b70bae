#include "screens/academic/KtKaoshiAnswers.h"

#include "screens/academic/AcademicSupport.h"

namespace academic {

namespace {

constexpr const char* kLetters[] = {"A", "B", "C", "D"};

// What the row stands for in the question's stored answer; empty for no such row.
std::string valueOf(QuestionKind kind, int row) {
    if (row < 0 || row >= optionRowCount(kind)) return {};
    switch (kind) {
    case QuestionKind::TrueFalse: return row == 0 ? kTrue : kFalse;
    case QuestionKind::Single:
    case QuestionKind::Multiple: return kLetters[row];
    case QuestionKind::Other: break;
    }
    return {};
}

}  // namespace

QuestionKind questionKind(const std::optional<std::string>& type) {
    const std::string& t = shown(type);
    if (t == kSingleChoice) return QuestionKind::Single;
    if (t == kMultipleChoice) return QuestionKind::Multiple;
    if (t == kTrueFalse) return QuestionKind::TrueFalse;
    return QuestionKind::Other;
}

int optionRowCount(QuestionKind kind) { return kind == QuestionKind::TrueFalse ? 2 : 4; }

void QuizAnswers::tap(const std::string& id, QuestionKind kind, int row) {
    const std::string value = valueOf(kind, row);
    if (value.empty()) return;
    const auto found = answers_.find(id);
    if (found == answers_.end()) {
        answers_[id] = value;
        return;
    }
    if (kind != QuestionKind::Multiple) {
        const bool same = found->second == value;
        answers_.erase(found);
        if (!same) answers_[id] = value;
        return;
    }
    std::string& letters = found->second;
    if (const auto at = letters.find(value); at != std::string::npos) letters.erase(at, value.size());
    else letters += value;
    // Unticking every letter leaves the question unanswered, not answered with nothing.
    if (letters.empty()) answers_.erase(found);
}

bool QuizAnswers::isMarked(const std::string& id, QuestionKind kind, int row) const {
    const std::string value = valueOf(kind, row);
    const auto found = answers_.find(id);
    if (value.empty() || found == answers_.end()) return false;
    if (kind == QuestionKind::Multiple) return found->second.find(value) != std::string::npos;
    return found->second == value;
}

std::optional<std::string> QuizAnswers::answerFor(const std::string& id) const {
    const auto found = answers_.find(id);
    if (found == answers_.end()) return std::nullopt;
    return found->second;
}

QuizAnswers::Sheet QuizAnswers::sheetFor(const std::vector<QuizQuestion>& questions) const {
    Sheet sheet;
    for (std::size_t i = 0; i < questions.size(); ++i) {
        const std::string& id = shown(questions[i].id);
        const auto found = answers_.find(id);
        if (found == answers_.end()) {
            sheet.unanswered = static_cast<int>(i) + 1;
            sheet.text.clear();
            return sheet;
        }
        switch (questionKind(questions[i].type)) {
        case QuestionKind::Single:
        case QuestionKind::TrueFalse: sheet.text += fill("%@.%@|", {id, found->second}); break;
        case QuestionKind::Multiple: {
            std::string letters;
            for (const char letter : found->second) letters += fill("%@,", {std::string(1, letter)});
            sheet.text += fill("%@.%@|", {id, letters});
            break;
        }
        case QuestionKind::Other: break;
        }
    }
    return sheet;
}

}  // namespace academic

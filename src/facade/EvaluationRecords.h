#pragma once
// The records of the teaching evaluation, read by the facade from the school's answers
// (facade/ResultReaders.h): the courses to evaluate, the form to fill with the two texts a
// filled-in form is sent back as, and an evaluation already given.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// ---------------------------------------------------------------- the courses to evaluate

// A row of "jplbs". The identifiers go back to the server in later requests, so a missing
// one stays missing rather than becoming an empty text.
struct JxpcCourseRow {
    static constexpr const char* kEvaluatedMark = "是";

    std::string kcmc, kch, skjs, zpf, pjpcmc, kssj, jssj, yp;
    std::optional<std::string> pj01id, pj0502id, pj09id;

    // Already evaluated: the result is read with JxpcXsck, else the form with JxpcPjzblb.
    bool evaluated() const { return yp == kEvaluatedMark; }
};

struct JxpcCourseList {
    std::vector<JxpcCourseRow> rows;  // in the order to show
    std::string explanation;          // "str", shown with the form of any course
};

// ---------------------------------------------------------------- the evaluation form

struct EvaluationOption {
    std::string mc;                       // the label
    std::optional<std::string> pj0601id;  // missing: the option cannot be recorded as chosen
};

struct EvaluationCriterion {
    enum class Kind { Score, SingleChoice };
    Kind kind = Kind::SingleChoice;
    std::string pjzbmc;
    std::vector<EvaluationOption> options;  // never empty
    std::optional<std::size_t> chosen;      // a score criterion starts with its preset
};

struct SuggestionPrompt {
    std::string jymc;
    std::string pj03id;
    std::string answer;  // what the student typed
};

// The JxpcPjzblb document as a form to fill: score criteria first, then single-choice
// criteria, each in document order, then the prompts; criteria without options are left out.
class EvaluationForm {
public:
    static constexpr char kListSeparator = ',';
    static constexpr char kAnswerSeparator = '#';
    // What a typed separator is sent as, so that the server's split keeps its entries.
    static constexpr const char* kTypedListSeparator = "，";
    static constexpr const char* kTypedAnswerSeparator = "＃";

    std::vector<EvaluationCriterion> scoreCriteria;
    std::vector<EvaluationCriterion> choiceCriteria;
    std::vector<SuggestionPrompt> prompts;

    // The option a score criterion starts on: the fourth from the end, or the first of fewer.
    static std::size_t scorePreset(std::size_t optionCount) { return optionCount >= 4 ? optionCount - 4 : 0; }

    // Chooses an option of a criterion; false (nothing changed) for an option without
    // an identifier or an index out of range.
    static bool choose(EvaluationCriterion& criterion, std::size_t option);

    // The chosen options' "pj0601id"s joined by ",": score criteria first (an empty id is
    // left out), then single-choice criteria with a choice (an empty id gives an empty entry).
    std::string str_pj0601() const;
    // "pj03id#answer" per prompt joined by ","; a "," or "#" the student typed is sent as
    // its full-width form.
    std::string str_pj03() const;
};

// The evaluation form as an answer brings it, and whether the answer listed criteria
// ("pjzbs") and prompts ("pjjys") at all: a list that is missing or empty leaves the part
// of the form on the screen as it was, while a listed one replaces it even when none of
// its criteria can be shown.
struct ListedEvaluationForm {
    EvaluationForm form;
    bool criteriaListed = false;
    bool promptsListed = false;
};

// ---------------------------------------------------------------- a submitted evaluation

struct EvaluationResultRow {
    std::string pjzbbh;  // the row's title
    std::string pjzbmc;  // its value
};

struct EvaluationSuggestion {
    std::string jylb;  // the heading
    std::string xsjy;  // the text, possibly empty
};

struct EvaluationResult {
    std::vector<EvaluationResultRow> rows;
    std::optional<EvaluationSuggestion> suggestion;  // none for a missing or empty "xsjy"
};

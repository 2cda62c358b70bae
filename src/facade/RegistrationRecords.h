#pragma once
// The records of the course registration, read by the facade from the school's answers
// (facade/ResultReaders.h): the selection stages and credit requirements, one page of any
// of the six course lists, and what each list offers to do with a row. Action answers carry
// no record: the facade hands the screen the school's words.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// ---------------------------------------------------------------- stages and credits

struct SelectionStage {
    std::string xkjdmc;                 // the stage's name
    std::optional<std::string> xkjdid;  // sent as "xklb" of its course list and "xkjdid" of a choice
};

// The four credit figures in the order shown: general-elective required and selected,
// designated-elective required and selected.
struct CreditRequirement {
    std::string yxgxxf, gxxf, yxzxxf, zxxf;
};

struct SelectionOverview {
    std::vector<SelectionStage> stages;
    std::optional<CreditRequirement> credits;  // the first of "xfyqs"
};

// ---------------------------------------------------------------- the six course lists

// Which list a page belongs to: the operation and the "type" and "xklb" it is asked with,
// and what the list offers to do with one of its rows.
struct RegistrationList {
    enum class Kind {
        SelectedCourses,
        StageCourses,
        RestudyRegistrations,
        OpenRestudyCourses,
        GradeExamRegistrations,
        OpenGradeExams
    };
    Kind kind;
    const char* operation;   // "Kxkc" or "Yxkc"
    const char* type;        // "9", "10", "11"
    const char* xklb;        // nullptr for stage courses: the stage's id is sent
    const char* action;      // the operation of the row action
    const char* actionType;  // its "type" for a withdrawal ("Xkbm_tx"), else nullptr

    static const RegistrationList& of(Kind kind);
};

// A row of "kcs". Values sent back in a request stay missing when the row has none; the
// others read as the empty text.
struct RegistrationRow {
    std::string kcmc, zxs, xf, jsxm, skdd, sj, kcsx, xnxq, xklb, xkjd, bmsj, skdjmc, cxfy;
    std::optional<std::string> kcid, id, xsid, sfkt;
    std::string xxrsText, xzrsText;             // the counts as the school wrote them, to show
    std::int64_t xxrs = 0, xzrs = 0, clfs = 0;  // integer values (0 without digits)
    std::int64_t jfkz = 0;                      // texts or numbers alike
    double qfje = 0;

    // A selected course may be dropped unless its "sfkt" is the text "0".
    bool mayDrop() const { return sfkt != std::string("0"); }
    // The integer value sent as "sfkt" of a withdrawal.
    std::int64_t sfktValue() const;
    // With the arrears check on ("jfkz" 1) a course with an amount owed cannot be chosen.
    bool blockedByArrears() const { return jfkz == 1 && qfje > 0; }
};

// One page of a list, of up to kPageSize rows.
struct RegistrationPage {
    static constexpr int kPageSize = 20;
    std::vector<RegistrationRow> rows;
    std::string message;  // "str": shown for a page without rows
};

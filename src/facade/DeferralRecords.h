#pragma once
// The records of the exam deferral, read by the facade from the school's answers
// (facade/ResultReaders.h): what the query form offers, one page of course rows (also the
// answer to a deletion), and what the chosen state allows with them. Values sent back in a
// request stay missing when the school gave none.
#include <optional>
#include <string>
#include <vector>

struct DeferralActivity {
    std::string hdmc;                 // shown
    std::optional<std::string> cjid;  // sent back as "cjid"
};

// What a state's code allows with the rows listed under it.
enum class DeferralAction {
    Apply,           // "0": apply with a reason the student gives
    SendOnOrDelete,  // "3": send the application on for review, or delete it
    DisplayOnly,     // any other code
};

struct DeferralState {
    std::optional<std::string> dmmc;  // shown, and sent back by name as "dmmc"
    std::string dm;                   // the code
    DeferralAction action() const;
};

struct DeferralQuery {
    std::optional<std::string> term;  // the first of "xnxqs", sent as "xnxq" of the course list
    std::vector<DeferralActivity> activities;
    std::vector<DeferralState> states;
};

struct DeferralCourseRow {
    std::string kcmc, ksfs, cjbs;
    std::optional<std::string> hkyy;   // the reason on record, sent back when sending on for review
    std::optional<std::string> ksqid;  // sent back by the application and the deletion
    std::optional<std::string> xnxq;   // sent back by the deletion
};

struct DeferralPage {
    static constexpr int kPageSize = 20;
    std::vector<DeferralCourseRow> rows;
};

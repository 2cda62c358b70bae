#pragma once
// The payloads of the exam-deferral documents: what the query form offers, one page of
// course rows (also the answer to a deletion), and what the chosen state allows with them.
// The application's answer carries its confirmation in ResultDocument::str().
#include <optional>
#include <string>
#include <vector>

#include "soap/evaluation/documents/ResultDocument.h"

struct DeferralActivity {
    std::string hdmc;  // shown
    ResultText cjid;   // sent back as "cjid"
};

// What a state's code allows with the rows listed under it.
enum class DeferralAction {
    Apply,           // "0": apply with a reason the student gives
    SendOnOrDelete,  // "3": send the application on for review, or delete it
    DisplayOnly,     // any other code
};

struct DeferralState {
    ResultText dmmc;  // shown, and sent back by name as "dmmc"
    std::string dm;   // the code
    DeferralAction action() const;
};

struct DeferralQuery {
    ResultText term;  // the first of "xnxqs", sent as "xnxq" of the course list
    std::vector<DeferralActivity> activities;
    std::vector<DeferralState> states;
};

// The Hksq_hdmcshzt document; nullopt without a successful document.
std::optional<DeferralQuery> readDeferralQuery(const ResultDocument& document);

struct DeferralCourseRow {
    std::string kcmc, ksfs, cjbs;
    ResultText hkyy;   // the reason on record, sent back when sending on for review
    ResultText ksqid;  // sent back by the application and the deletion
    ResultText xnxq;   // sent back by the deletion
};

struct DeferralPage {
    static constexpr int kPageSize = 20;
    std::vector<DeferralCourseRow> rows;
};

// The Hkdq_Kclb and Hkdq_DelDss documents; nullopt without a successful document.
std::optional<DeferralPage> readDeferralPage(const ResultDocument& document);

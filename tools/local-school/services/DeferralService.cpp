// The exam-deferral service (SOAP 1.1, JSON texts): this term's deferral of the final exams.
// The student's exam courses, one with an application on record and one approved; an
// application is saved with its reason, then sent on for review or deleted. What the
// student does is kept while the school runs.
#include <string>
#include <vector>

#include "Academic.h"

namespace localschool::deferralservice {
namespace {

// ---- Sample data ----

constexpr const char* kTerm = "2026-2027-1";
constexpr const char* kActivity = "C701";

// The states the query form offers, by their codes: "0" may apply, "3" an application on
// record (send on or delete), the others are for display.
struct State {
    const char* dm;
    const char* dmmc;
};
const State kStates[] = {{"0", "可申请"}, {"3", "已申请待送审"}, {"5", "审核中"}, {"7", "已批准"}};

struct ExamCourse {
    const char* ksqid;
    const char* kcmc;
    const char* ksfs;   // how it is examined
    const char* state;  // its code at the start
    const char* reason;
};
const ExamCourse kCourses[] = {
    {"Q101", "数据结构", "闭卷笔试", "0", ""},
    {"Q102", "离散数学", "闭卷笔试", "0", ""},
    {"Q103", "概率论与数理统计", "闭卷笔试", "0", ""},
    {"Q104", "大学物理（下）", "闭卷笔试", "3", "参加全国大学生数学竞赛决赛，与考试时间冲突"},
    {"Q105", "计算机组成原理", "开卷笔试", "0", ""},
    {"Q106", "马克思主义基本原理", "开卷笔试", "7", "急性肠胃炎住院治疗"},
};

// ---- What the student has done: "<code>|<reason>" per course ----

std::pair<std::string, std::string> stateOf(const Call& c, const ExamCourse& course) {
    if (auto kept = c.memory.get(std::string("hksq.") + course.ksqid)) {
        const auto bar = kept->find('|');
        return {kept->substr(0, bar), bar == std::string::npos ? "" : kept->substr(bar + 1)};
    }
    return {course.state, course.reason};
}

void keepState(const Call& c, const ExamCourse& course, const std::string& code, const std::string& reason) {
    c.memory.set(std::string("hksq.") + course.ksqid, code + "|" + reason);
}

const ExamCourse* courseOf(const std::string& ksqid) {
    for (const auto& course : kCourses)
        if (ksqid == course.ksqid) return &course;
    return nullptr;
}

// ---- Answers ----

Result queryForm(const Call&) {
    json j = resultDocument(kSuccess);
    j["xnxqs"] = json::array({kTerm, "2025-2026-2"});
    j["hkhd"] = json::array({{{"hdmc", "2026-2027学年第一学期期末考试缓考"}, {"cjid", kActivity}}});
    json states = json::array();
    for (const auto& s : kStates) states.push_back({{"dmmc", s.dmmc}, {"dm", s.dm}});
    j["hkzt"] = states;
    return documentResult(j);
}

// Page `pagenow` of the courses in the state named `dmmc` whose name holds `kcmc`.
Result coursePage(const Call& c) {
    if (c.request.text("xnxq") != kTerm || c.request.text("cjid") != kActivity)
        return refused("没有该缓考活动", "NOROW");
    const char* code = nullptr;
    for (const auto& s : kStates)
        if (c.request.text("dmmc") == s.dmmc) code = s.dm;
    if (!code) return refused("没有该申请状态", "NOROW");
    const std::string filter = c.request.text("kcmc");
    const long pagesize = std::max(c.request.number("pagesize", 20), 1L);
    const long first = (std::max(c.request.number("pagenow", 1), 1L) - 1) * pagesize;
    json rows = json::array();
    long index = 0;
    for (const auto& course : kCourses) {
        const auto [state, reason] = stateOf(c, course);
        if (state != code || std::string(course.kcmc).find(filter) == std::string::npos) continue;
        if (index++ < first || static_cast<long>(rows.size()) >= pagesize) continue;
        rows.push_back({{"kcmc", course.kcmc},
                        {"ksfs", course.ksfs},
                        {"cjbs", "正常"},
                        {"hkyy", reason},
                        {"ksqid", course.ksqid},
                        {"xnxq", kTerm}});
    }
    json j = resultDocument(kSuccess);
    j["hkkc"] = rows;
    return documentResult(j);
}

// Applying saves the application ("3"); a saved one is sent on for review ("5").
Result apply(const Call& c) {
    const ExamCourse* course = courseOf(c.request.text("ksqid"));
    if (!course) return refused("没有找到该课程");
    const auto [state, kept] = stateOf(c, *course);
    const std::string reason = c.request.text("hkyy");
    if (state == "0") {
        if (reason.empty()) return refused("请填写缓考原因");
        keepState(c, *course, "3", reason);
        return done("缓考申请已保存，请确认后送审");
    }
    if (state == "3") {
        keepState(c, *course, "5", reason.empty() ? kept : reason);
        return done("已送审，请等待审核结果");
    }
    return refused("该课程当前不能申请缓考");
}

// Deleting a saved application, answered with the first page of the same query.
Result remove(const Call& c) {
    const ExamCourse* course = courseOf(c.request.text("ksqid"));
    if (!course || stateOf(c, *course).first != "3") return refused("只能删除未送审的申请");
    keepState(c, *course, "0", "");
    return coursePage(c);
}

Service makeDeferralService() {
    Service s{"deferral", Soap::V11, {"PelxhksqService.asmx"}, {}, {}};
    s.operations["Hksq_hdmcshzt"] = queryForm;
    s.operations["Hkdq_Kclb"] = coursePage;
    s.operations["Hkdq_Tjsq"] = apply;
    s.operations["Hkdq_DelDss"] = remove;
    return s;
}

const ServiceRegistration registration(makeDeferralService);

}  // namespace
}  // namespace localschool::deferralservice

// The course-registration service (SOAP 1.1, JSON texts): the second round of this term's
// course selection with its credit requirements, elective courses over two pages (one full,
// one blocked by arrears), the courses already chosen (one that may not be dropped), the
// re-study courses and grade exams open for registration. Every choice, withdrawal and
// registration is kept while the school runs.
#include <algorithm>
#include <string>
#include <vector>

#include "Academic.h"

namespace localschool::registrationservice {
namespace {

// ---- Sample data ----

constexpr const char* kStageId = "302";
constexpr const char* kTerm = "2026-2027-2";
// Both page and generatedPage use this for where a page starts and where it stops, so pages
// neither overlap nor leave a gap.
constexpr int kPageSize = 20;
constexpr const char* kPhoneAsked = "请填写11位手机号码";

struct Elective {
    const char* id;
    const char* kcmc;
    const char* jsxm;
    const char* sj;
    const char* skdd;
    const char* kcsx;  // 公选 (general) or 任选 (designated)
    // The table is constant, so enrolled never rises when a course is chosen. It stands for the
    // others: choose compares it with limit, and selectedCourses adds one for the student.
    int xf, enrolled, limit;
    // Compared as text, so only the exact string "0" means nothing is owed; "0.0" or an empty
    // string would block the choice.
    const char* owed;  // the amount owed that blocks the choice ("0" for none)
};

// Twenty-three courses: a full first page and three on the second.
const Elective kElectives[] = {
    {"E01", "中国古典诗词鉴赏", "钱文", "周二 9-10节", "教一201", "公选", 2, 58, 60, "0"},
    {"E02", "音乐鉴赏", "林雅", "周一 11-12节", "艺术楼105", "公选", 2, 60, 60, "0"},
    {"E03", "网球入门", "刘强", "周四 9-10节", "网球场", "任选", 1, 18, 24, "0"},
    {"E04", "创新创业基础", "马骏", "周三 9-10节", "教二101", "公选", 2, 75, 120, "0"},
    {"E05", "摄影技术", "周宁", "周五 9-10节", "艺术楼203", "公选", 2, 30, 40, "480.5"},
    {"E06", "心理健康与自我成长", "许静", "周二 11-12节", "教一305", "公选", 1, 90, 150, "0"},
    {"E07", "Python数据分析", "郑涛", "周一 9-10节", "实验楼402", "任选", 2, 44, 50, "0"},
    {"E08", "西方哲学导论", "何平", "周三 11-12节", "教三110", "公选", 2, 35, 80, "0"},
    {"E09", "围棋", "孙伟", "周四 11-12节", "活动中心2楼", "任选", 1, 12, 30, "0"},
    {"E10", "影视作品赏析", "吴昊", "周五 11-12节", "教二204", "公选", 2, 100, 120, "0"},
    {"E11", "日语入门", "李静", "周二 9-10节", "外语楼301", "任选", 2, 28, 40, "0"},
    {"E12", "急救知识与技能", "赵磊", "周六 1-4节", "医学楼101", "公选", 1, 55, 60, "0"},
    {"E13", "书法艺术", "钱文", "周日 1-2节", "艺术楼307", "公选", 1, 20, 30, "0"},
    {"E14", "天文学概论", "王建国", "周三 9-10节", "教三201", "公选", 2, 66, 100, "0"},
    {"E15", "羽毛球", "刘强", "周一 9-10节", "体育馆", "任选", 1, 36, 36, "0"},
    {"E16", "经济学原理", "陈明", "周四 9-10节", "教一108", "公选", 2, 80, 120, "0"},
    {"E17", "演讲与口才", "周敏", "周二 11-12节", "教二305", "公选", 2, 40, 60, "0"},
    {"E18", "人工智能导论", "郑涛", "周五 9-10节", "实验楼301", "任选", 2, 59, 60, "0"},
    {"E19", "茶文化", "林雅", "周日 3-4节", "艺术楼102", "公选", 1, 25, 40, "0"},
    {"E20", "法律基础", "何平", "周一 11-12节", "教三305", "公选", 2, 70, 100, "0"},
    {"E21", "数字媒体设计", "周宁", "周三 11-12节", "实验楼205", "任选", 2, 32, 45, "0"},
    {"E22", "游泳", "孙伟", "周六 5-6节", "游泳馆", "任选", 1, 20, 30, "0"},
    {"E23", "文献检索", "吴昊", "周四 11-12节", "图书馆305", "公选", 1, 40, 80, "0"},
};

// Courses the student already has: the first may not be dropped ("sfkt" "0").
struct Chosen {
    // withdraw looks for an id here before it tries the electives, so these ids must not coincide
    // with any in kElectives.
    const char* kcid;
    const char* kcmc;
    const char* jsxm;
    const char* sj;
    const char* skdd;
    int xf;
    bool mayDrop;
};
const Chosen kFixedChoices[] = {
    {"K01", "形势与政策（二）", "何平", "周三 7-8节", "教二101", 1, false},
    {"K02", "大学生职业发展", "马骏", "周一 7-8节", "教一110", 1, true},
};

struct Restudy {
    const char* id;
    const char* kcmc;
    const char* xklb;  // the course's nature
    int zxs, xf;
};
const Restudy kRestudies[] = {
    {"R01", "高等数学（上）", "必修", 80, 5},
    {"R02", "C语言程序设计", "必修", 64, 4},
    {"R03", "大学英语（二）", "必修", 64, 4},
};

struct GradeExam {
    const char* id;
    const char* kcmc;
    const char* skdjmc;
    const char* cxfy;
    // Counted from the day of the call, which keeps the exam ahead however long the school runs;
    // gradeExamRows sets the hour to 9:00.
    int inDays;
};
const GradeExam kGradeExams[] = {
    {"G01", "全国大学英语六级考试", "英语六级", "30元", 40},
    {"G02", "全国计算机等级考试二级", "计算机二级(Python)", "60元", 55},
};

// ---- What the student has done, kept while the school runs ----

// The courses chosen in this round, by elective id, and the fixed ones dropped.
std::vector<std::string> chosenElectives(const Call& c) { return keptList(c, "xkbm.electives"); }
// Holds what was given up, not what is still held: an empty list means that both fixed courses
// stand.
std::vector<std::string> droppedFixed(const Call& c) { return keptList(c, "xkbm.dropped"); }
std::vector<std::string> restudies(const Call& c) { return keptList(c, "xkbm.restudy"); }
std::vector<std::string> gradeExams(const Call& c) { return keptList(c, "xkbm.exams"); }

// The pointer leads into the constant table and stays valid; an unknown id gives null, which each
// caller tests before use.
const Elective* electiveOf(const std::string& id) {
    for (const auto& e : kElectives)
        if (id == e.id) return &e;
    return nullptr;
}

// ---- Answers ----

Result stagesAndCredits(const Call& c) {
    // Only an exact 公选 counts as general and any other nature as designated. With E01 (2 credits,
    // 公选) and E03 (1 credit, 任选) chosen, gxxf is "2" and zxxf is "1". The fixed courses add
    // nothing here.
    int general = 0, designated = 0;
    for (const auto& id : chosenElectives(c))
        if (const Elective* e = electiveOf(id)) (std::string(e->kcsx) == "公选" ? general : designated) += e->xf;
    json j = resultDocument(kSuccess);
    j["xkjd"] = json::array({{{"xkjdmc", "2026-2027学年第二学期第二轮选课"}, {"xkjdid", kStageId}}});
    j["xfyqs"] = json::array(
        {{{"yxgxxf", "8"}, {"gxxf", std::to_string(general)}, {"yxzxxf", "4"}, {"zxxf", std::to_string(designated)}}});
    return documentResult(j);
}

// One page of rows; "str" speaks for an empty one.
Result page(const json& all, long pagenow, const char* emptyMessage) {
    json rows = json::array();
    // The clamp comes before the cast because a negative number would turn into a huge unsigned
    // one; page 0 and below therefore give the first page. With 23 rows, page 2 starts at 20 and
    // stops at 23, and page 3 starts past the end and comes out empty.
    const std::size_t from = static_cast<std::size_t>(std::max(pagenow - 1, 0L)) * kPageSize;
    for (std::size_t i = from; i < all.size() && i < from + kPageSize; ++i) rows.push_back(all[i]);
    json j = resultDocument(kSuccess);
    j["kcs"] = rows;
    j["str"] = rows.empty() ? emptyMessage : "";
    return documentResult(j);
}

// Numbers go out as text, and the hours are derived at 16 a credit, so 2 credits give "32". The
// arrears flag jfkz follows from owed: E05 gets "1" with "480.5" in qfje, while a course with "0"
// gets "0".
json electiveRow(const Elective& e) {
    return {{"kcmc", e.kcmc},
            {"zxs", std::to_string(e.xf * 16)},
            {"xf", std::to_string(e.xf)},
            {"jsxm", e.jsxm},
            {"skdd", e.skdd},
            {"sj", e.sj},
            {"xxrs", std::to_string(e.limit)},
            {"xzrs", std::to_string(e.enrolled)},
            {"kcsx", e.kcsx},
            {"jfkz", std::string(e.owed) == "0" ? "0" : "1"},
            {"qfje", e.owed},
            {"clfs", "1"},
            {"id", e.id},
            {"xsid", "S" + std::string(e.id)}};
}

// The first row of the stage's list also tells the stage.
void tellStage(const Call& c, json& row) {
    // This replaces the lesson time that electiveRow put into sj, so it has to run after the row
    // is built.
    row["sj"] = c.today.date(-3) + " 至 " + c.today.date(4);
    row["xnxq"] = kTerm;
    row["xkjd"] = "第二轮选课";
}

// A page of n generated electives (the sample's over again, none chosen yet): only the
// page's rows are made, so a long list costs the school no more per page than a short one.
Result generatedPage(const Call& c, std::size_t n, long pagenow) {
    json rows = json::array();
    const std::size_t from = static_cast<std::size_t>(std::max(pagenow - 1, 0L)) * kPageSize;
    for (std::size_t i = from; i < n && i < from + kPageSize; ++i) {
        // Numbering goes on while the data wraps round: index 23 takes the data of E01 but gets
        // the id "E24" and （24） after its name.
        const std::string id = "E" + std::to_string(i + 1), name = kElectives[i % std::size(kElectives)].kcmc +
                                                                   std::string("（") + std::to_string(i + 1) + "）";
        // A copy, since the table is constant. Its id and kcmc point into the two strings above,
        // which live only for this turn of the loop; the row is safe to keep because electiveRow
        // copies the text into the JSON.
        Elective e = kElectives[i % std::size(kElectives)];
        e.id = id.c_str();
        e.kcmc = name.c_str();
        json row = electiveRow(e);
        // Tests the index and not whether rows is empty, because rows starts empty on every page
        // and page 2 would otherwise tell the stage again.
        if (i == 0) tellStage(c, row);
        rows.push_back(row);
    }
    json j = resultDocument(kSuccess);
    j["kcs"] = rows;
    j["str"] = rows.empty() ? "本轮没有可选课程" : "";
    return documentResult(j);
}

// Builds the whole list before page cuts it, so leaving out a chosen course moves the later ones
// up. With E01 chosen, E02 comes first and carries the stage, and page 1 runs on to E21.
json stageCourses(const Call& c) {
    json rows = json::array();
    const auto chosen = chosenElectives(c);
    for (const auto& e : kElectives) {
        if (contains(chosen, e.id)) continue;
        json row = electiveRow(e);
        if (rows.empty()) tellStage(c, row);
        rows.push_back(row);
    }
    return rows;
}

// Fixed courses not dropped come first, then the electives in the order they were chosen. Each
// kcid is the id that withdraw expects back.
json selectedCourses(const Call& c) {
    json rows = json::array();
    const auto dropped = droppedFixed(c);
    for (const auto& f : kFixedChoices)
        if (!contains(dropped, f.kcid))
            rows.push_back({{"kcmc", f.kcmc},
                            {"zxs", std::to_string(f.xf * 16)},
                            {"xf", std::to_string(f.xf)},
                            {"jsxm", f.jsxm},
                            {"skdd", f.skdd},
                            {"sj", f.sj},
                            {"xxrs", "120"},
                            {"xzrs", "118"},
                            {"sfkt", f.mayDrop ? "1" : "0"},
                            {"kcid", f.kcid}});
    // An id the table does not know is passed over. The count includes the student: E03 is listed
    // with 18 while open and with 19 once chosen.
    for (const auto& id : chosenElectives(c))
        if (const Elective* e = electiveOf(id))
            rows.push_back({{"kcmc", e->kcmc},
                            {"zxs", std::to_string(e->xf * 16)},
                            {"xf", std::to_string(e->xf)},
                            {"jsxm", e->jsxm},
                            {"skdd", e->skdd},
                            {"sj", e->sj},
                            {"xxrs", std::to_string(e->limit)},
                            {"xzrs", std::to_string(e->enrolled + 1)},
                            {"sfkt", "1"},
                            {"kcid", e->id}});
    return rows;
}

json restudyRows(const Call& c, bool registered) {
    json rows = json::array();
    const auto kept = restudies(c);
    for (const auto& r : kRestudies) {
        // One function serves both lists: a row is kept when its state equals the one asked for,
        // so each course is in exactly one of them and changes sides on registering or
        // withdrawing.
        if (contains(kept, r.id) != registered) continue;
        json row = {{"kcmc", r.kcmc},
                    {"zxs", std::to_string(r.zxs)},
                    {"xf", std::to_string(r.xf)},
                    {"xnxq", kTerm},
                    {"xklb", r.xklb}};
        // The key of the id tells the two kinds of row apart: kcid is what withdraw reads, id what
        // registerRestudy reads. The commas keep both assignments under their branch without
        // braces.
        if (registered) row["kcid"] = r.id, row["sfkt"] = "1";
        else row["id"] = r.id, row["bmsj"] = c.today.date(-5) + " 至 " + c.today.date(9);
        rows.push_back(row);
    }
    return rows;
}

json gradeExamRows(const Call& c, bool registered) {
    json rows = json::array();
    const auto kept = gradeExams(c);
    for (const auto& g : kGradeExams) {
        // Same split as in restudyRows: an exam is either open or registered, never in both lists.
        if (contains(kept, g.id) != registered) continue;
        json row = {{"kcmc", g.kcmc}, {"sj", c.today.dateTime(g.inDays, 9, 0)}, {"skdjmc", g.skdjmc}, {"cxfy", g.cxfy}};
        if (registered) row["kcid"] = g.id, row["sfkt"] = "1";
        else
            row["id"] = g.id, row["xsid"] = "X" + std::string(g.id),
            row["bmsj"] = c.today.date(-1) + " 至 " + c.today.date(20);
        rows.push_back(row);
    }
    return rows;
}

// The type codes are shared with chosenList and withdraw: "9" for electives, "10" for re-study
// courses, "11" for grade exams. A new kind needs a branch in all three.
Result openList(const Call& c) {
    const std::string type = c.request.text("type");
    const long pagenow = c.request.number("pagenow", 1);
    if (type == "9") {
        // For this type xklb carries the stage id, whereas in a re-study row the same name holds
        // the course's nature.
        if (c.request.text("xklb") != kStageId) return refused("该选课轮次未开放", "NOROW");
        // A count other than zero replaces the sample list with a generated one of that length;
        // zero falls through to the sample, which leaves out chosen courses.
        if (const std::size_t n = c.student.lists.electives) return generatedPage(c, n, pagenow);
        return page(stageCourses(c), pagenow, "本轮没有可选课程");
    }
    if (type == "10") return page(restudyRows(c, false), pagenow, "暂无可报名的重修课程");
    if (type == "11") return page(gradeExamRows(c, false), pagenow, "暂无可报名的等级考试");
    return refused("参数错误", "ERROR");
}

Result chosenList(const Call& c) {
    const std::string type = c.request.text("type");
    const long pagenow = c.request.number("pagenow", 1);
    if (type == "9") return page(selectedCourses(c), pagenow, "您还没有选课");
    if (type == "10") return page(restudyRows(c, true), pagenow, "您还没有报名重修");
    if (type == "11") return page(gradeExamRows(c, true), pagenow, "您还没有报名等级考试");
    return refused("参数错误", "ERROR");
}

// The order of the tests decides which message is given when several apply: unknown course or
// stage, already chosen, arrears, then full. Nothing is kept until all have passed.
Result choose(const Call& c) {
    const Elective* e = electiveOf(c.request.text("kxkcid"));
    if (!e || c.request.text("xkjdid") != kStageId) return refused("没有找到该课程");
    auto chosen = chosenElectives(c);
    if (contains(chosen, e->id)) return refused("您已选过该课程");
    if (std::string(e->owed) != "0") return refused("您有欠费未缴清，不能选课");
    // E02 at 60 of 60 and E15 at 36 of 36 are refused here; E18 at 59 of 60 still passes.
    if (e->enrolled >= e->limit) return refused("该课程人数已满");
    chosen.push_back(e->id);
    // chosen is a local copy, so without this call the choice would be lost when the function
    // returns.
    keepList(c, "xkbm.electives", chosen);
    return done("选课成功：" + std::string(e->kcmc));
}

Result withdraw(const Call& c) {
    const std::string type = c.request.text("type"), kcid = c.request.text("kcid");
    // Works for the lists where an entry means "registered", so withdrawing erases it. A missing
    // id is refused before anything is written. Erasing one match is enough because the
    // registering functions refuse duplicates.
    auto drop = [&](const char* key, const std::string& message) {
        auto kept = keptList(c, key);
        const auto at = std::find(kept.begin(), kept.end(), kcid);
        if (at == kept.end()) return refused("没有找到该记录");
        kept.erase(at);
        keepList(c, key, kept);
        return done(message);
    };
    if (type == "10") return drop("xkbm.restudy", "已取消重修报名");
    if (type == "11") return drop("xkbm.exams", "已取消考试报名");
    // Must stand before the fixed courses, or a request with an unknown type could drop one of
    // them.
    if (type != "9") return refused("参数错误", "ERROR");
    // Fixed courses work the other way round: withdrawing adds the id to the dropped list. K01 is
    // refused, and K02 is added once however often it is sent.
    for (const auto& f : kFixedChoices) {
        if (kcid != f.kcid) continue;
        if (!f.mayDrop) return refused("该课程不允许退选");
        auto dropped = droppedFixed(c);
        if (!contains(dropped, f.kcid)) dropped.push_back(f.kcid);
        keepList(c, "xkbm.dropped", dropped);
        return done("退选成功");
    }
    // Reached only when the id is none of the fixed courses, so it can only be an elective or
    // unknown.
    return drop("xkbm.electives", "退选成功");
}

Result registerRestudy(const Call& c) {
    const std::string id = c.request.text("id");
    auto kept = restudies(c);
    const bool known = std::any_of(std::begin(kRestudies), std::end(kRestudies),
                                   [&](const auto& r) { return id == r.id; });
    // A bmzt other than "1", or none at all, gets the same answer as an unknown course. Checking
    // against the table keeps foreign ids out of the kept list.
    if (!known || c.request.text("bmzt") != "1") return refused("没有找到该重修课程");
    if (contains(kept, id)) return refused("您已报名该课程");
    kept.push_back(id);
    keepList(c, "xkbm.restudy", kept);
    return done("重修报名成功");
}

Result registerGradeExam(const Call& c) {
    const std::string id = c.request.text("sjid"), phone = c.request.text("lxdh");
    const bool known = std::any_of(std::begin(kGradeExams), std::end(kGradeExams),
                                   [&](const auto& g) { return id == g.id; });
    if (!known) return refused("没有找到该考试");
    // The length is tested as well as the characters, since an empty text contains no wrong
    // character and would pass the second test alone. The number is only checked, not kept, and
    // this comes before the duplicate test, so a bad number is reported even for an exam already
    // registered.
    if (phone.size() != 11 || phone.find_first_not_of("0123456789") != std::string::npos) return refused(kPhoneAsked);
    auto kept = gradeExams(c);
    if (contains(kept, id)) return refused("您已报名该考试");
    kept.push_back(id);
    keepList(c, "xkbm.exams", kept);
    return done("报名成功，请按时缴费");
}

Service makeRegistrationService() {
    Service s{"registration", Soap::V11, {"PelxXkbmService.asmx"}, {}, {}};
    // The keys are the operation names that select a handler; each handler takes the call and
    // returns a Result, so a new operation needs only such a function and a line here.
    s.operations["Xk_xfyq"] = stagesAndCredits;
    s.operations["Kxkc"] = openList;
    s.operations["Yxkc"] = chosenList;
    s.operations["Xk_xktj"] = choose;
    s.operations["Xkbm_tx"] = withdraw;
    s.operations["Cxbm_tjxq"] = registerRestudy;
    s.operations["kjbm_tjxq"] = registerGradeExam;
    return s;
}

// Hands the factory over when this object is constructed; nothing else here refers to
// makeRegistrationService, so without this line the service would never be built.
const ServiceRegistration registration(makeRegistrationService);

}  // namespace
}  // namespace localschool::registrationservice

// The first teaching-evaluation service (SOAP 1.1): this term's evaluation of three
// courses, one of them already evaluated, with the form the school asks for (scores, an
// overall verdict, two suggestions). A submission is kept, so the list marks the course and
// its result shows what was chosen.
#include <string>
#include <vector>

#include "Academic.h"

namespace localschool::evaluationservice {
namespace {

// ---- Sample data ----

struct EvaluatedCourse {
    // The key of a course's evaluation: submit and result look the course up by it, and the kept
    // submission is stored under it.
    const char* pj09id;
    const char* kcmc;
    const char* kch;
    const char* skjs;
    // The id the form is asked for with, separate from the one used to submit.
    const char* pj0502id;
    const char* submitted;  // the choices on record, as a submission sends them ("" for none)
    // Comma-separated "<prompt id>#<text>" entries; an entry with nothing after the # is an
    // unanswered prompt.
    const char* suggestion;
};

// The third course starts out evaluated: its four scores are 10 points each and "132" is a
// verdict, so its total is 40 * 10 / 4 = 100.
const EvaluatedCourse kCourses[] = {
    {"901", "数据结构", "CS2101", "陈明", "31", "", ""},
    {"902", "离散数学", "CS2102", "赵磊", "32", "", ""},
    {"903", "大学英语（四）", "EN2104", "李静", "33", "101,111,121,132,141", "1#课堂练习很有帮助,2#"},
};
constexpr const char* kBatch = "5";  // "pj01id": this term's evaluation batch
constexpr const char* kBatchName = "2026-2027学年第一学期期末评教";
constexpr const char* kExplanation =
    "请根据本学期的实际听课情况，对每门课程的授课教师客观评价。评教结果匿名统计，截止后不可修改。";

// Score criteria: options "10分" ... "2分" with ids <criterion>1 ... <criterion>5.
struct Criterion {
    const char* id;  // the first digits of its options' ids
    const char* name;
    // Chooses between the score labels and the verdict labels; only criteria with true count
    // towards the total.
    bool score;
};
const Criterion kCriteria[] = {
    {"10", "教学态度认真，备课充分", true}, {"11", "讲解清楚，重点突出", true},
    {"12", "注重互动，启发学生思考", true}, {"13", "总体评价", false},
    {"14", "按时上下课，不随意调课", true},
};
// The position decides the points (10 - 2 * index in optionOf), so changing the labels or their
// number means changing optionOf too.
const char* const kScores[] = {"10分", "8分", "6分", "4分", "2分"};
const char* const kVerdicts[] = {"非常满意", "满意", "一般", "不满意"};
const char* const kPrompts[][2] = {{"1", "本课程的优点"}, {"2", "对本课程的建议"}};

// ---- Answers ----

const EvaluatedCourse* courseOf(const std::string& pj09id) {
    // Generated ids such as "G1" are not found here, so submitting or viewing one of those rows is
    // refused.
    for (const auto& c : kCourses)
        if (pj09id == c.pj09id) return &c;
    return nullptr;
}

// What is on record for a course: "<str_pj0601>\n<str_pj03>", or nothing.
std::optional<std::pair<std::string, std::string>> submission(const Call& c, const EvaluatedCourse& course) {
    // A submission kept in memory comes before the sample's own record. Only the first newline
    // separates the two parts; later ones stay in the suggestion.
    if (auto kept = c.memory.get(std::string("jxpc.") + course.pj09id)) {
        const auto cut = kept->find('\n');
        return std::pair{kept->substr(0, cut), cut == std::string::npos ? "" : kept->substr(cut + 1)};
    }
    if (*course.submitted) return std::pair{std::string(course.submitted), std::string(course.suggestion)};
    // Nothing on record is what marks a course as open: the list shows it as not evaluated, submit
    // accepts it and result refuses it.
    return std::nullopt;
}

const Criterion* criterionOf(const std::string& id) {
    for (const auto& criterion : kCriteria) {
        const std::string prefix = criterion.id;
        // An option id is the criterion's id plus exactly one character: "132" belongs to "13",
        // while "13" and "1321" belong to none.
        if (id.size() == prefix.size() + 1 && id.compare(0, prefix.size(), prefix) == 0) return &criterion;
    }
    return nullptr;
}

// The label of an option id of the form, and the points it gives (0 for a verdict).
std::optional<std::pair<std::string, int>> optionOf(const std::string& id) {
    const Criterion* criterion = criterionOf(id);
    if (!criterion) return std::nullopt;
    // The last digit counts from 1: "123" gives index 2, so "6分" and 10 - 4 = 6 points, and "132"
    // gives index 1, so "满意" and no points.
    const int index = id.back() - '1';
    if (criterion->score && index >= 0 && index < 5) return std::pair{std::string(kScores[index]), 10 - 2 * index};
    if (!criterion->score && index >= 0 && index < 4) return std::pair{std::string(kVerdicts[index]), 0};
    return std::nullopt;
}

// The average score scaled to 100: 10, 8, 10 and 6 make 34 * 10 / 4 = 85, with fractions cut off.
// Verdicts and unknown ids are left out, which works because the lowest score still gives 2
// points. Without any score the total is 0, which avoids dividing by zero.
int totalOf(const std::string& chosen) {
    int points = 0, scores = 0;
    for (const auto& id : fnd::split(chosen, ","))
        if (auto option = optionOf(id); option && option->second > 0) points += option->second, ++scores;
    return scores ? points * 10 / scores : 0;  // out of 100
}

// The evaluation period runs from 7 days before the request to 14 days after it, so it is open
// whenever the list is asked for.
Result courseList(const Call& c) {
    json rows = json::array();
    // n generated courses (the sample's over again, none evaluated yet) in place of the sample's.
    for (std::size_t i = 0; i < c.student.lists.evaluations; ++i) {
        // The sample courses repeat in turn: the fourth row is the first course again, named
        // "数据结构（4）" with id "G4". The number keeps the rows distinct, while pj0502id is left
        // unchanged so that the form still opens for them.
        const EvaluatedCourse& course = kCourses[i % std::size(kCourses)];
        const std::string n = std::to_string(i + 1);
        rows.push_back({{"kcmc", course.kcmc + std::string("（") + n + "）"},
                        {"kch", course.kch + n},
                        {"skjs", course.skjs},
                        {"zpf", ""},
                        {"pjpcmc", kBatchName},
                        {"kssj", c.today.date(-7)},
                        {"jssj", c.today.date(14)},
                        {"yp", "否"},
                        {"pj01id", kBatch},
                        {"pj0502id", course.pj0502id},
                        {"pj09id", "G" + n}});
    }
    for (const auto& course : kCourses) {
        if (c.student.lists.evaluations) break;
        // One lookup fills both the total and the evaluated mark, so the two agree.
        const auto record = submission(c, course);
        rows.push_back({{"kcmc", course.kcmc},
                        {"kch", course.kch},
                        {"skjs", course.skjs},
                        {"zpf", record ? std::to_string(totalOf(record->first)) : ""},
                        {"pjpcmc", kBatchName},
                        {"kssj", c.today.date(-7)},
                        {"jssj", c.today.date(14)},
                        {"yp", record ? "是" : "否"},
                        {"pj01id", kBatch},
                        {"pj0502id", course.pj0502id},
                        {"pj09id", course.pj09id}});
    }
    json j = resultDocument(kSuccess);
    j["jplbs"] = rows;
    j["str"] = kExplanation;
    return documentResult(j);
}

// Every course gets the same form; the two ids only decide whether it is given at all.
Result form(const Call& c) {
    bool known = c.request.text("pj01id") == kBatch;
    bool course = false;
    for (const auto& k : kCourses) course = course || c.request.text("pj0502id") == k.pj0502id;
    if (!known || !course) return refused("没有找到该课程的评教指标", "NOROW");
    json criteria = json::array();
    for (const auto& criterion : kCriteria) {
        json options = json::array();
        const auto& labels = criterion.score ? std::vector<const char*>(std::begin(kScores), std::end(kScores))
                                             : std::vector<const char*>(std::begin(kVerdicts), std::end(kVerdicts));
        // Ids are numbered from 1 after the criterion's id ("101" to "105"), the scheme optionOf
        // reads back when a submission arrives.
        for (std::size_t i = 0; i < labels.size(); ++i)
            options.push_back({{"mc", labels[i]}, {"pj0601id", criterion.id + std::to_string(i + 1)}});
        criteria.push_back({{"pjzbmc", criterion.name}, {"mxlist", options}});
    }
    json prompts = json::array();
    for (const auto& p : kPrompts) prompts.push_back({{"jymc", p[1]}, {"pj03id", p[0]}});
    json j = resultDocument(kSuccess);
    j["pjzbs"] = criteria;
    j["pjjys"] = prompts;
    return documentResult(j);
}

Result submit(const Call& c) {
    const EvaluatedCourse* course = courseOf(c.request.text("pj09id"));
    if (!course) return refused("没有找到该课程的评教");
    // Also covers the course that is evaluated in the sample data, so "903" is refused from the
    // start.
    if (submission(c, *course)) return refused("该课程已评教，不能重复提交");
    const std::string chosen = c.request.text("str_pj0601");
    // All ids are checked before anything is kept, so one unknown id leaves the course open for
    // another try.
    for (const auto& id : fnd::split(chosen, ","))
        if (!optionOf(id)) return refused("评教内容不完整，请重新填写", "ERROR");
    // A newline joins the two parts because both use commas inside; submission cuts them apart
    // again.
    c.memory.set(std::string("jxpc.") + course->pj09id, chosen + "\n" + c.request.text("str_pj03"));
    return documentResult(resultDocument(kSuccess, "评教提交成功，感谢您的参与！"));  // the confirmation is ErrorMsg
}

Result result(const Call& c) {
    const EvaluatedCourse* course = courseOf(c.request.text("pj09id"));
    // An unknown course and one not yet evaluated both end up without a record and get the same
    // refusal.
    const auto record = course ? submission(c, *course) : std::nullopt;
    if (!record) return refused("该课程尚未评教", "NOROW");
    json rows = json::array();
    // criterionOf cannot return null here, since optionOf gives a label only for an id whose
    // criterion was found.
    for (const auto& id : fnd::split(record->first, ","))
        if (auto option = optionOf(id)) rows.push_back({{"pjzbbh", criterionOf(id)->name}, {"pjzbmc", option->first}});
    rows.push_back({{"pjzbbh", "总分"}, {"pjzbmc", std::to_string(totalOf(record->first))}});
    std::string suggestion;
    // Drops the prompt ids and the empty answers: "1#课堂练习很有帮助,2#" becomes just "课堂练习很有帮助". Several
    // answers are joined with "；".
    for (const auto& entry : fnd::split(record->second, ",")) {
        const auto hash = entry.find('#');
        if (hash != std::string::npos && hash + 1 < entry.size())
            suggestion += (suggestion.empty() ? "" : "；") + entry.substr(hash + 1);
    }
    json j = resultDocument(kSuccess);
    j["pjzbs"] = rows;
    j["xsjy"] = {{"jylb", "学生建议"}, {"xsjy", suggestion}};
    return documentResult(j);
}

// The last two braces are the operations, filled in below, and the GET pages, which stay empty.
Service makeEvaluationService() {
    Service s{"evaluation", Soap::V11, {"PELXJxpcService.asmx"}, {}, {}};
    s.operations["JxpcXskplb"] = courseList;
    s.operations["JxpcPjzblb"] = form;
    s.operations["JxpcSubmit"] = submit;
    s.operations["JxpcXsck"] = result;
    return s;
}

const ServiceRegistration registration(makeEvaluationService);

}  // namespace
}  // namespace localschool::evaluationservice

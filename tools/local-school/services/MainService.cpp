// The main service (SOAP 1.1): version check, click upload, push token, the older login, the
// account and profile changes, feedback, the avatar, and the answers to school notifications
// (receipts, survey and vote choices with everyone's counts).
#include <string>
#include <vector>

#include "local-school/LocalSchool.h"
#include "platform/foundation/Base64.h"

namespace localschool::mainservice {
namespace {

// ---- Sample data ----

// Surveys and votes the school has sent, with the counts of the other students' choices by
// option. A notification not listed here starts from nobody's choice.
struct Poll {
    long id;
    std::vector<int> counts;
};
const std::vector<Poll> kPolls = {
    {998, {35, 52, 18}},      // 调研：校园网使用情况
    {999, {64, 47, 29, 33}},  // 投票：最受欢迎学生社团
    {1002, {46, 83, 21, 7}},  // 调研：食堂满意度
    {1003, {58, 31, 12}},     // 投票：校园十佳歌手
};

// ---- Operations ----

std::vector<int> countsOf(const Call& c, long id) {
    if (auto kept = c.memory.get("poll." + std::to_string(id))) {
        std::vector<int> counts;
        for (std::size_t at = 0; at < kept->size();) {
            const auto comma = kept->find(',', at);
            counts.push_back(std::stoi(kept->substr(at, comma - at)));
            at = comma == std::string::npos ? kept->size() : comma + 1;
        }
        return counts;
    }
    for (const auto& poll : kPolls)
        if (poll.id == id) return poll.counts;
    return std::vector<int>(4, 0);
}

void keepCounts(const Call& c, long id, const std::vector<int>& counts) {
    std::string kept;
    for (int n : counts) kept += (kept.empty() ? "" : ",") + std::to_string(n);
    c.memory.set("poll." + std::to_string(id), kept);
}

// "1|46#2|83#3|21#4|7": option number, "|", count; "#" between options.
Row tally(long id, const std::vector<int>& counts) {
    std::string subcount;
    for (std::size_t i = 0; i < counts.size(); ++i)
        subcount += (i ? "#" : "") + std::to_string(i + 1) + "|" + std::to_string(counts[i]);
    return {{"Id", std::to_string(id)}, {"Subcount", subcount}, {"Type", "1"}};
}

// The last answer to a notification, as sent: "answer.<id>".
std::string answerKey(long id) { return "answer." + std::to_string(id); }

// A choice is "2" (one option) or "1#3#" (several); a read receipt is one blank.
Result saveAnswer(const Call& c) {
    const long id = c.request.number("id");
    const std::string value = c.request.text("value");
    c.memory.set(answerKey(id), value);
    if (value == " ") return Result::record({{"Id", std::to_string(id)}, {"Type", "0"}});
    auto counts = countsOf(c, id);
    std::vector<int> chosen;
    for (std::size_t at = 0; at < value.size();) {
        const auto hash = value.find('#', at);
        const std::string piece = value.substr(at, hash - at);
        if (piece.empty() || piece.find_first_not_of("0123456789") != std::string::npos)
            return Result::fault("答案格式有误");
        chosen.push_back(std::stoi(piece));
        at = hash == std::string::npos ? value.size() : hash + 1;
    }
    if (chosen.empty()) return Result::fault("至少要选择一项");
    for (int option : chosen) {
        if (option < 1 || option > 20) return Result::fault("选项不存在");
        if (static_cast<std::size_t>(option) > counts.size()) counts.resize(option, 0);
        ++counts[option - 1];
    }
    keepCounts(c, id, counts);
    return Result::record(tally(id, counts));
}

bool rightPassword(const Call& c, const char* field) { return c.request.text(field) == c.student.password; }

Service makeMainService() {
    Service s{"main", Soap::V11, {"PELXMainService.asmx", "KEY/PELXNewsService.asmx"}, {}, {}};
    auto& op = s.operations;

    op["ververify_B"] = [](const Call& c) { return Result::strings(c.student.version); };
    op["ververifynew_B"] = [](const Call& c) { return Result::strings(c.student.version); };
    op["insertFunctionrecords_B"] = [](const Call&) { return Result::boolean(true); };
    op["modifyApns_iphoneid_B"] = [](const Call&) { return Result::boolean(true); };
    op["loginloginsert_B"] = [](const Call&) { return Result::none(); };
    op["loginverifystudent_B"] = [](const Call& c) { return Result::record(loginAnswer(c)); };
    op["loginverifyteacherfd_B"] = [](const Call&) { return Result::record({{"bid", "0"}}); };

    // Password: 1 changed, -1 a wrong old password. The sample password stays as it is, so
    // that a demo can always log in again.
    op["pelxverifymod_B"] = [](const Call& c) {
        const bool ok = c.request.text("tgname") == c.student.loginname && rightPassword(c, "tgpass") &&
                        !c.request.text("tgpassnew").empty();
        return Result::record({{"bname", c.baseURL}, {"bid", ok ? "1" : "-1"}, {"umcid", c.student.umcid()}});
    };
    op["InformationMailUpdate_B"] = [](const Call& c) {
        if (!rightPassword(c, "pass")) return Result::text("密码错误，邮箱未修改");
        if (c.request.text("newmail").find('@') == std::string::npos) return Result::text("邮箱格式有误");
        return Result::text("true");
    };
    op["InformationPhoneUpdate_B"] = [](const Call& c) {
        return Result::boolean(rightPassword(c, "pass") && c.request.text("newmphone").size() == 11);
    };
    op["ModifyPhoneByMcid_B"] = [](const Call&) { return Result::boolean(true); };
    op["ModifyIntrByMcid_B"] = [](const Call&) { return Result::boolean(true); };
    // Profile completion: "true" is the only success.
    op["InformationInsert_B"] = [](const Call& c) {
        if (c.request.text("mail").empty() || c.request.text("mphone").empty())
            return Result::text("请填写邮箱和手机号码");
        c.memory.set(kProfileMailKey, c.request.text("mail"));
        return Result::text("true");
    };
    op["AddOpinion_B"] = [](const Call& c) { return Result::boolean(!c.request.text("opinioncontent").empty()); };

    // The avatar: kept while the school runs and served where the client looks for it.
    op["saveFileOfPic"] = [](const Call& c) {
        const auto bytes = fnd::base64Decode(c.request.text("binData"));
        if (!bytes || bytes->empty()) return Result::boolean(false);
        c.memory.set("avatar", std::string(bytes->begin(), bytes->end()));
        return Result::boolean(true);
    };
    op["downLoadFileOfPic"] = [](const Call& c) {
        const auto avatar = c.memory.get("avatar");
        return avatar ? Result::text(fnd::base64Encode(*avatar)) : Result::none();
    };
    s.pages["head/"] = [](const std::string& rest, const Call& c) -> std::optional<Page> {
        const auto avatar = c.memory.get("avatar");
        if (!avatar || rest != c.student.umcid() + ".jpg") return std::nullopt;
        return Page{"image/jpeg", *avatar};
    };

    op["contentinsert_school"] = [](const Call&) { return Result::boolean(true); };
    op["savePelxSmsRecv"] = saveAnswer;
    op["getPelxSmsRecv"] = [](const Call& c) {
        const long id = c.request.number("id");
        return Result::record(tally(id, countsOf(c, id)));
    };
    return s;
}

const ServiceRegistration registration(makeMainService);

}  // namespace
}  // namespace localschool::mainservice

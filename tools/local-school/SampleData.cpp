// The sample school's one student, whom every service answers about, and the notifications
// the chat server sends. What each service answers lives in its own file under services/.
#include "LocalSchool.h"

#include <chrono>
#include <nlohmann/json.hpp>

#include "platform/foundation/DateFormatter.h"

namespace localschool {

namespace {

// One school notification as the chat server sends it (a JSON object of texts).
struct Notice {
    const char* conid;
    const char* spname;  // "通知", "调研", "投票", "讲座", "会议及活动"
    const char* title;
    const char* content;
    const char* source;
    int sentHoursAgo;
    const char* multif;      // 0 one choice, 1 several, 3 a read receipt asked
    const char* answerinfo;  // the options of a survey or vote: "1|text#2|text"
    const char* place = "";
    // When a lecture or activity takes place, or a survey or vote is open: hours before and
    // after now. A notice (neither) holds from when it was sent, without an end.
    int beganHoursAgo = 0, endsInHours = 0;
};

// The notifications the student finds after the chat login, oldest first. The counts of
// the survey's and the vote's options are the main service's.
const Notice kNotices[] = {
    // Older ones, still open: a notice asking for a receipt, a survey and a vote.
    {"997", "通知", "寒假图书馆开放时间", "寒假期间图书馆每天8:30至17:00开放，借还书请走东门，阅览室暂停开放。",
     "图书馆", 98, "3", ""},
    {"998", "调研", "校园网使用情况调查",
     "为改善宿舍区网络服务，网络中心想了解同学们晚间上网的感受，请选择最符合的一项。", "网络中心", 96, "0",
     "1|很流畅#2|基本够用#3|经常卡顿", "", 96, 120},
    {"999", "投票", "最受欢迎学生社团评选", "一年一度的最受欢迎学生社团评选开始啦，可以选择多个你喜欢的社团。",
     "校学生会", 94, "1", "1|摄影协会#2|街舞社#3|书法社#4|天文社", "", 94, 72},
    {"1001", "通知", "期末考试安排", "各位同学：本学期期末考试安排已发布，请按时参加考试。", "教务处", 72, "0", ""},
    {"1002", "调研", "学生食堂满意度调查",
     "为进一步提升餐饮服务质量，后勤服务中心开展本学期食堂满意度调查，请同学们如实选择。", "后勤服务中心", 26, "0",
     "1|非常满意#2|比较满意#3|一般#4|不满意", "", 26, 142},
    {"1003", "投票", "校园十佳歌手网络投票", "第十二届校园十佳歌手决赛网络投票开始啦，最多可选三位你喜欢的选手。",
     "校团委", 5, "1", "1|张晓雨《追光者》#2|李想《平凡之路》#3|王一鸣《夜空中最亮的星》", "", 5, 43},
    {"1004", "会议及活动", "校园科技文化节 · 创新作品展", "展出本学年学生创新创业项目与科技作品六十余项，欢迎参观。",
     "校团委", 4, "3", "", "学生活动中心一楼展厅", 4, 48},
    {"1005", "讲座", "考研经验分享会", "邀请三位成功考取研究生的学长学姐分享备考经验，现场答疑。", "计算机学院", 2, "3",
     "", "教二阶梯教室101", 1, 2},
};

std::vector<std::string> schoolNotices(const Today& today) {
    const auto at = [&](int hoursFromNow) {
        return fnd::DateFormatter("yyyy-MM-dd HH:00:00", "en_US_POSIX")
            .format(today.now() + std::chrono::hours(hoursFromNow));
    };
    std::vector<std::string> bodies;
    for (const auto& n : kNotices) {
        const bool timed = n.beganHoursAgo || n.endsInHours;
        nlohmann::ordered_json notice = {{"conid", n.conid},
                                         {"content", n.content},
                                         {"sendtime", at(-n.sentHoursAgo)},
                                         {"phoneno", ""},
                                         {"spno", std::string("2026") + n.conid},
                                         {"spname", n.spname},
                                         {"msgType", "1"},
                                         {"begintime", at(-(timed ? n.beganHoursAgo : n.sentHoursAgo))},
                                         {"endtime", timed ? at(n.endsInHours) : ""},
                                         {"classroom", n.place},
                                         {"source", n.source},
                                         {"host", timed ? n.source : ""},
                                         {"answerif", *n.answerinfo ? "1" : "0"},
                                         {"multif", n.multif},
                                         {"title", n.title},
                                         {"answerinfo", n.answerinfo},
                                         {"expire", "0"},
                                         {"media", ""},
                                         {"path", ""},
                                         {"replycontent", ""},
                                         {"state", "0"},
                                         {"type", "1"}};
        bodies.push_back(notice.dump());
    }
    return bodies;
}

}  // namespace

SampleData sampleData() {
    SampleData d;
    d.loginname = "20260001";
    d.password = "demo1234";
    d.login = {{"bid", "12"},          {"umcid", "345"},     {"intr", "欢迎使用校园信息"},
               {"isinformation", "0"}, {"ismail", "1"},      {"mail", "student@school.example"},
               {"sid", "2026000101"},  {"username", "张三"}, {"xmppip", "127.0.0.1"},
               {"hksq", "1"}};
    d.chatPassword = "pluto";
    d.rollCallCode = "6208";
    d.lectureCode = "3391";
    d.quizCode = "5172";
    d.schoolNotices = schoolNotices(Today());
    return d;
}

SampleData sampleClassmate() {
    SampleData d = sampleData();
    d.loginname = "20260002";
    for (auto& [name, value] : d.login) {
        if (name == "umcid") value = "346";
        if (name == "username") value = "李四";
        if (name == "sid") value = "2026000201";
        if (name == "mail") value = "classmate@school.example";
    }
    d.completeProfile();
    return d;
}

void SampleData::completeProfile() {
    for (auto& [name, value] : login)
        if (name == "isinformation") value = "1";
}

Row loginAnswer(const Call& call) {
    if (call.request.text("loginname") != call.student.loginname ||
        call.request.text("loginpass") != call.student.password)
        return {{"bid", "0"}};
    Row fields{{"bname", call.baseURL}};
    fields.insert(fields.end(), call.student.login.begin(), call.student.login.end());
    // Once the profile is completed (the main service keeps the address given), the school
    // counts it complete, the address verified.
    if (const auto mail = call.memory.get(kProfileMailKey))
        for (auto& [name, value] : fields) {
            if (name == "isinformation" || name == "ismail") value = "1";
            if (name == "mail") value = *mail;
        }
    return fields;
}

}  // namespace localschool

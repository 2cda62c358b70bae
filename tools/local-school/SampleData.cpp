// The sample school's one student, whom every service answers about. What each service
// answers lives in its own file under services/.
#include "LocalSchool.h"

#include <nlohmann/json.hpp>

namespace localschool {

SampleData sampleData() {
    SampleData d;
    d.loginname = "20260001";
    d.password = "demo1234";
    d.login = {{"bid", "12"},           {"umcid", "345"},     {"intr", "欢迎使用校园信息"},
               {"isinformation", "0"},  {"ismail", "1"},      {"mail", "student@school.example"},
               {"sid", "2026000101"},   {"username", "张三"}, {"xmppip", "127.0.0.1"},
               {"hksq", "1"}};
    d.chatPassword = "pluto";
    d.rollCallCode = "6208";
    d.lectureCode = "3391";
    d.quizCode = "5172";
    nlohmann::ordered_json notice = {
        {"conid", "1001"},         {"content", "各位同学：本学期期末考试安排已发布，请按时参加考试。"},
        {"sendtime", "2026-12-12 09:00:00"},
        {"phoneno", ""},           {"spno", "20261201"},       {"spname", "通知"},
        {"msgType", "1"},          {"begintime", ""},          {"endtime", ""},
        {"classroom", ""},         {"source", "教务处"},       {"host", ""},
        {"answerif", "0"},         {"multif", "0"},            {"title", "期末考试安排"},
        {"answerinfo", ""},        {"expire", "0"},            {"media", ""},
        {"path", ""},              {"replycontent", ""},       {"state", "0"},
        {"type", "1"}};
    d.schoolNotice = notice.dump();
    return d;
}

Row loginAnswer(const Call& call) {
    if (call.request.text("loginname") != call.student.loginname || call.request.text("loginpass") != call.student.password)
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

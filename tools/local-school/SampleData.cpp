// The sample school: one student, a week's timetable, grades, news and a directory.
#include "LocalSchool.h"

#include <nlohmann/json.hpp>

namespace localschool {

namespace {

Row course(const char* day, const char* firstPeriod, const char* periods, const char* lesson, const char* room,
           const char* teacher, const char* begin, const char* kcid) {
    return {{"Kcid", kcid},     {"Occupancy", firstPeriod}, {"Lesson", lesson},   {"Teacher", teacher},
            {"Classroom", room}, {"Week", day},              {"Begintime", begin}, {"Weeknum", "1-16周"},
            {"Extend1", periods}};
}

Row grade(const char* name, const char* mark, const char* termCode, const char* year, const char* term,
          const char* id, const char* credit) {
    return {{"Extend2", name}, {"Extend3", mark}, {"Extend4", termCode}, {"Extend5", year},
            {"Extend6", term}, {"Extend7", id},   {"Extend10", credit}};
}

}  // namespace

SampleData sampleData() {
    SampleData d;
    d.loginname = "20260001";
    d.password = "demo1234";
    d.login = {{"bid", "12"},           {"umcid", "345"},     {"intr", "欢迎使用校园信息"},
               {"isinformation", "0"},  {"ismail", "1"},      {"mail", "student@school.example"},
               {"sid", "2026000101"},   {"username", "张三"}, {"xmppip", "127.0.0.1"},
               {"hksq", "1"}};

    std::vector<Row> week = {
        {{"XiaoLi_XueNian", "2026-2027-1"}, {"Week", "14"}, {"XiaoLi_TermStart", "2026-09-07 00:00:00"},
         {"XiaoLi_Count", "12"}},
        course("1", "1", "2", "高等数学", "教一101", "王老师", "08:00", "MATH101"),
        course("1", "5", "2", "大学英语", "外语楼203", "李老师", "14:00", "ENG102"),
        course("2", "3", "2", "线性代数", "教二305", "赵老师", "10:00", "MATH201"),
        course("3", "1", "3", "程序设计基础", "实验楼402", "陈老师", "08:00", "CS101"),
        course("4", "7", "2", "大学物理", "教一205", "孙老师", "16:00", "PHY101"),
        course("5", "3", "2", "思想道德修养", "教三108", "周老师", "10:00", "POL101"),
    };
    d.newsRows["GetScheduleList"] = week;
    d.newsRows["GetTodayList"] = {week[1], week[2]};
    d.newsRows["GetMyGrades"] = {
        grade("高等数学（上）", "92", "20251", "2025-2026", "1", "MATH100", "5"),
        grade("大学英语（一）", "85", "20251", "2025-2026", "1", "ENG101", "4"),
        grade("计算机导论", "88", "20252", "2025-2026", "2", "CS100", "2"),
    };
    d.newsRows["GetNewsList"] = {
        {{"Id", "3"}, {"Extend1", "关于2026年寒假放假安排的通知"}, {"Extend2", "2026-12-10"}},
        {{"Id", "2"}, {"Extend1", "图书馆延长开放时间"}, {"Extend2", "2026-12-08"}},
        {{"Id", "1"}, {"Extend1", "第十四周学术报告预告"}, {"Extend2", "2026-12-07"}},
    };
    d.newsTexts["GetNewsDetail"] = "<p>寒假自2027年1月18日开始，2月26日返校。</p>";
    d.directory = {
        {{"bname", "教务处"}, {"bid", "1"}, {"intr", "010-62000001"}},
        {{"bname", "学生处"}, {"bid", "2"}, {"intr", "010-62000002"}},
        {{"bname", "图书馆"}, {"bid", "3"}, {"intr", "010-62000003"}},
        {{"bname", "校医院"}, {"bid", "4"}, {"intr", "010-62000120"}},
    };
    d.version = {"8", "已是最新版本", "False"};
    d.chatPassword = "pluto";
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

}  // namespace localschool

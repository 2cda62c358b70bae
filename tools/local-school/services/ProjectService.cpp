// The project-registration service (SOAP 1.2, typed rows): the school's open projects over
// one page, the ones the student registered for, and a registration of several at once
// ("L1/L3/"), kept while the school runs.
#include <string>
#include <vector>

#include "Academic.h"

namespace localschool::projectservice {
namespace {

struct Project {
    const char* lid;
    const char* lname;
    const char* describe;
    int places;
};
const Project kProjects[] = {
    {"L01", "全国大学生数学建模竞赛", "三人一队，九月比赛，报名后参加校内集训", 30},
    {"L02", "“挑战杯”课外学术科技作品竞赛", "个人或团队，提交学术论文或科技作品", 20},
    {"L03", "ACM程序设计竞赛校队选拔", "校内选拔赛，前十二名入选校队", 60},
    {"L04", "大学生创新训练项目", "一年期项目，需有指导教师", 15},
    {"L05", "校园科技文化节志愿者", "展会期间协助布展与讲解", 40},
};

Row rowOf(const Project& p) {
    return {{"lname", p.lname}, {"lid", p.lid}, {"describe", p.describe}, {"ch", std::to_string(p.places)},
            {"type", "1"},      {"xktype", "0"}};
}

Result openProjects(const Call& c) {
    std::vector<Row> rows;
    if (c.request.number("pagenow", 1) == 1)  // the school's projects fit on one page
        for (const auto& p : kProjects) rows.push_back(rowOf(p));
    return Result::rows(rows, "Prog");
}

// The student's projects: the festival's volunteers before anything is registered here.
std::vector<std::string> registeredIds(const Call& c) {
    return c.memory.get("bm.projects") ? keptList(c, "bm.projects") : std::vector<std::string>{"L05"};
}

Result registered(const Call& c) {
    std::vector<Row> rows;
    const auto kept = registeredIds(c);
    for (const auto& p : kProjects)
        if (contains(kept, p.lid)) rows.push_back(rowOf(p));
    return Result::rows(rows, "Prog");
}

// The answer has no field: its element alone says the registration was taken.
Result registerProjects(const Call& c) {
    auto kept = registeredIds(c);
    for (const auto& entry : fnd::split(c.request.text("lBox"), "/")) {
        for (const auto& p : kProjects)
            if (entry == p.lid && !contains(kept, entry)) kept.push_back(entry);
    }
    keepList(c, "bm.projects", kept);
    return Result::none();
}

Service makeProjectService() {
    Service s{"project", Soap::V12, {"PELXBmService.asmx"}, {}, {}};
    s.operations["studentBMView"] = openProjects;
    s.operations["studentBMOK"] = registered;
    s.operations["studentBMDO"] = registerProjects;
    return s;
}

const ServiceRegistration registration(makeProjectService);

}  // namespace
}  // namespace localschool::projectservice

// `campus --walk`: a walk through the program against the local school, the line a step
// that finds nothing names (exit code 3), and walks refused before anything runs (2).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "RunProgram.h"
#include "chat-server/ProsodyServer.h"
#include "local-school/LocalSchool.h"
#include "store/DBManager.h"

namespace {

namespace fs = std::filesystem;
using programtest::Outcome;
using programtest::runProgram;
using programtest::writeFile;

// A fresh documents folder, the walk written beside it, and the snapshot folder.
struct WalkRun {
    std::string dir = fnd::Paths::documents() + "/walk";
    std::string snapshots = dir + "/snapshots";

    explicit WalkRun(const std::string& settings = "{\"network.checkHost\": \"127.0.0.1\"}") {
        fs::remove_all(dir);
        fs::create_directories(dir + "/documents");
        writeFile(dir + "/settings.json", settings);
    }
    Outcome walk(const std::string& steps) {
        writeFile(dir + "/steps.walk", steps);
        return play(dir + "/steps.walk");
    }
    // The program is stopped after `seconds` at the latest (a walk that hangs).
    Outcome play(const std::string& walkFile, int seconds = 60) {
        return runProgram("--config " + dir + "/settings.json --documents " + dir + "/documents --walk " + walkFile +
                          " --snapshots " + snapshots + " --exit-after " + std::to_string(seconds));
    }
    std::set<std::string> pictures() const {
        std::set<std::string> names;
        if (fs::exists(snapshots))
            for (const auto& entry : fs::directory_iterator(snapshots)) names.insert(entry.path().filename().string());
        return names;
    }
};

void expectOneLineNaming(const Outcome& r, const std::string& line) {
    ASSERT_FALSE(r.err.empty());
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // exactly one line
    EXPECT_EQ(r.err.rfind("campus: ", 0), 0u) << r.err;
    EXPECT_NE(r.err.find("steps.walk " + line + ":"), std::string::npos) << r.err;
}

// Every kind of step, each of which would end the walk with code 3 if it found nothing:
// the login form (scrolled, pulled, its forgotten-password row and alert, typing with the
// return key), then the tabs, the settings screen and back, and a scene opened by name.
TEST(WalkTest, EveryKindOfStepAgainstTheLocalSchool) {
    auto data = localschool::sampleData();
    data.completeProfile();
    localschool::LocalSchool school(data);
    WalkRun run(school.settingsJSON());
    const Outcome r = run.walk(
        "# the login form\n"
        "snapshot one\n"
        "scroll 0 30\n"
        "pull\n"
        "row 0 7\n"
        "press 确定\n"
        "tap 输入您的账号\n"
        "type " +
        data.loginname +
        "\n"
        "return\n"
        "type " +
        data.password +
        "\n"
        "return\n"
        "\n"
        "# the tabs\n"
        "snapshot two\n"
        "tab 1\n"
        "tap 设置\n"
        "back\n"
        "open PelxLoginViewController\n"
        "wait 0.2\n"
        "snapshot three\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run.pictures(), (std::set<std::string>{"one.png", "two.png", "three.png"}));
    EXPECT_NE(fs::file_size(run.snapshots + "/one.png"), fs::file_size(run.snapshots + "/two.png"));
    // The typed account and password logged in; the opened login screen logged in again
    // with the saved session.
    const auto operations = school.operations();
    EXPECT_EQ(std::count(operations.begin(), operations.end(), "loginverifystudent_V2"), 2) << operations.size();
    EXPECT_TRUE(fs::exists(run.dir + "/documents/data.plist"));
}

// A step waits for the screen's load however long the school takes: the course selection's
// stages come from a call the school answers only after 8 s, longer than a step looks on a
// screen whose load has ended.
TEST(WalkTest, AStepWaitsForTheScreensLoadHoweverLongTheSchoolTakes) {
    auto data = localschool::sampleData();
    data.completeProfile();
    localschool::LocalSchool school(data);
    school.delayAnswers("Xk_xfyq", 8);
    WalkRun run(school.settingsJSON());
    const Outcome r = run.walk("tap 输入您的账号\ntype " + data.loginname + "\nreturn\ntype " + data.password +
                               "\nreturn\ntab 4\ntap 空中选课\nrow 0 1\nsnapshot stage\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(run.pictures(), std::set<std::string>{"stage.png"});
}

TEST(WalkTest, AStepThatFindsNothingEndsTheProgramWithCodeThreeNamingItsLine) {
    struct Case {
        std::string steps, line, says;
    };
    const Case cases[] = {
        {"snapshot before\ntap 没有这个\nsnapshot after\n", "line 2", "没有这个"},
        {"# the login form has no tabs\n\ntab 0\n", "line 3", "tab bar"},
        {"back\n", "line 1", "back button"},
        {"type 20260001\n", "line 1", "keyboard focus"},
        {"press 确定\n", "line 1", "确定"},
        {"row 0 7\ntap 输入您的账号\n", "line 2", "alert"},  // the alert lies over the form
        {"row 0 8\n", "line 1", "row 8"},
        {"open PelxLoginViewController\n", "line 1", "navigation"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.steps);
        WalkRun run;
        const Outcome r = run.walk(c.steps);
        EXPECT_EQ(r.status, 3);
        expectOneLineNaming(r, c.line);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    WalkRun run;
    run.walk("snapshot before\ntap 没有这个\nsnapshot after\n");
    EXPECT_EQ(run.pictures(), std::set<std::string>{"before.png"});  // the steps before it ran
}

TEST(WalkTest, AMalformedWalkIsRefusedWithCodeTwoBeforeAnythingRuns) {
    struct Case {
        std::string badLine, line;
    };
    const Case cases[] = {
        {"jump 3", "line 2"},
        {"tab first", "line 2"},
        {"tab -1", "line 2"},
        {"row 1", "line 2"},
        {"back now", "line 2"},
        {"wait soon", "line 2"},
        {"wait -1", "line 2"},
        {"scroll 10", "line 2"},
        {"scroll 1 x", "line 2"},
        {"tap", "line 2"},
        {"open two words", "line 2"},
        {"snapshot ../out", "line 2"},
        {"snapshot a b", "line 2"},
        {"open NoSuchScene", "line 2"},
        // Only a scene whose openers hand it something takes an argument, and only one.
        {"open PelxLoginViewController schoolTelphone", "line 2"},
        {"open commonTable a b", "line 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badLine);
        WalkRun run;
        const Outcome r = run.walk("snapshot first\n" + c.badLine + "\n");
        EXPECT_EQ(r.status, 2);
        expectOneLineNaming(r, c.line);
        EXPECT_TRUE(run.pictures().empty());
    }
    // A snapshot with nowhere to go, and a walk that cannot be read.
    WalkRun run;
    writeFile(run.dir + "/steps.walk", "snapshot first\n");
    Outcome r = runProgram("--documents " + run.dir + "/documents --walk " + run.dir + "/steps.walk");
    EXPECT_EQ(r.status, 2);
    expectOneLineNaming(r, "line 1");
    r = runProgram("--documents " + run.dir + "/documents --walk " + run.dir + "/missing.walk");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("missing.walk"), std::string::npos) << r.err;
}

// The demo walk against the local school and its chat server, as scripts/run-demo plays
// it: one picture per snapshot step, and no operation the school does not know.
TEST(DemoWalkTest, TheDemoWalkAsksTheLocalSchoolNothingItDoesNotKnow) {
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    std::string error;
    const auto chat = localschool::startChat(data, &error);
    ASSERT_TRUE(chat) << error;
    WalkRun run(school.settingsJSON(chat.get()));
    // Every screen there is: the whole walk takes more than a minute. The program's end is
    // only a guard against a hang, inside the suite's own.
    const Outcome r = run.play(CAMPUS_DEMO_WALK, 1500);
    ASSERT_EQ(r.status, 0) << r.err;
    // Every change of every screen marked the screen for display, which a window's frames
    // depend on.
    EXPECT_EQ(r.err.find("without being marked"), std::string::npos) << r.err;
    // What the student wrote in the group chat stays out of the log.
    EXPECT_EQ(r.err.find("谢谢老师"), std::string::npos);

    std::ifstream in(CAMPUS_DEMO_WALK);
    std::size_t snapshotSteps = 0;
    for (std::string line; std::getline(in, line);) snapshotSteps += line.rfind("snapshot ", 0) == 0;
    EXPECT_EQ(run.pictures().size(), snapshotSteps);

    const auto operations = school.operations();
    EXPECT_NE(std::find(operations.begin(), operations.end(), "loginverifystudent_V2"), operations.end());
    // The plain notice, survey and vote screens answered the notifications handed to them.
    EXPECT_EQ(school.remembered("answer.997"), " ");
    EXPECT_EQ(school.remembered("answer.998"), "3");
    EXPECT_EQ(school.remembered("answer.999"), "2#4#");
    std::ostringstream unknown;
    for (const auto& operation : school.unknownOperations()) unknown << operation << " ";
    EXPECT_EQ(unknown.str(), "");

    // The class group's messages came with the chat login, before the messaging tab was
    // first opened: every one is kept, more than its latest history brings back when it is
    // opened; the course group, which the school numbers from 1 as well, keeps its own
    // beside them, and the student's message to it with the number the room gave.
    {
        DBManager store(run.dir + "/documents/" + StoreSchema::kDatabaseFileName);
        const auto numbers = [&](std::int64_t group) {
            std::vector<std::int64_t> out;
            for (const auto& row : store.queryGroupMessage(group))
                out.push_back(row.dataid ? fnd::leadingInteger(*row.dataid) : -1);
            return out;
        };
        EXPECT_EQ(numbers(21300), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
        EXPECT_EQ(numbers(21301), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 7}));
    }

    // What the walk chose on the academic screens reached the school as chosen: the first
    // course evaluated with every level on its preset and the verdict tapped, a course chosen
    // and dropped, a deferral applied for.
    const auto field = [&](const std::string& operation, const std::string& name) {
        const auto bodies = school.requestBodies(operation);
        if (bodies.empty()) return std::string("<not asked>");
        const std::string& body = bodies.back();
        const auto open = body.find(":" + name + ">");
        if (open == std::string::npos) return std::string("<no ") + name + ">";
        const auto start = open + name.size() + 2;
        return body.substr(start, body.find('<', start) - start);
    };
    EXPECT_EQ(field("JxpcSubmit", "pj09id"), "901");
    EXPECT_EQ(field("JxpcSubmit", "str_pj0601"), "102,112,122,142,131");
    EXPECT_EQ(field("JxpcSubmit", "str_pj03"), "1#,2#");
    EXPECT_EQ(field("Xk_xktj", "kxkcid"), "E01");
    EXPECT_EQ(field("Xkbm_tx", "kcid"), "E01");
    EXPECT_EQ(field("Hkdq_Tjsq", "ksqid"), "Q101");

    // The roll call and the lecture check-in went out exactly as the student answered them:
    // the teacher's code, the check-in id the school gave for the lesson (the lecture's own
    // id), the student.
    const auto request = [&](const std::string& operation) {
        const auto bodies = school.requestBodies(operation);
        if (bodies.empty()) return std::string("<not asked>");
        const std::string open = "<PELXNewsService:" + operation + ">", close = "</PELXNewsService:" + operation + ">";
        const auto start = bodies.back().find(open), end = bodies.back().find(close);
        if (start == std::string::npos || end == std::string::npos) return bodies.back();
        const auto whole = std::regex_replace(bodies.back().substr(start, end + close.size() - start),
                                              std::regex(">\\s+<"), "><");
        return whole.substr(open.size(), whole.size() - open.size() - close.size());
    };
    const auto element = [](const std::string& name, const std::string& value) {
        return "<PELXNewsService:" + name + ">" + value + "</PELXNewsService:" + name + ">";
    };
    const std::string rollCallId = field("Checkin_stu", "qdztid");
    EXPECT_TRUE(std::regex_match(rollCallId, std::regex("QD[0-9]{8}01"))) << rollCallId;
    EXPECT_EQ(request("Checkin_stu"),
              element("authcode", data.rollCallCode) + element("qdztid", rollCallId) + element("umcid", "345"));
    EXPECT_EQ(request("jz_checkin"),
              element("authcode", data.lectureCode) + element("qdztid", "JQ2603") + element("umcid", "345"));
    EXPECT_EQ(school.remembered("rollcall.CS2101"), "1");
    EXPECT_EQ(school.remembered("lecture.JQ2603"), "1");
    // The two projects ticked on the project list, registered together.
    EXPECT_EQ(field("studentBMDO", "lBox"), "L01/L03/");

    // A quiz paper committed with the class's code and every answer, in the order chosen
    // (the school keeps it as it read it).
    EXPECT_EQ(request("KsStuAnswerCommit"), element("ps", "11.B|12.D,A,|13.&#x5BF9;|14.C|15.&#x9519;|") +
                                                element("umcid", "345") + element("verifycode", data.quizCode) +
                                                element("id", "P3101"));
    EXPECT_EQ(school.remembered("quiz.P3101"), "11.B|12.D,A,|13.对|14.C|15.错|");
}

}  // namespace

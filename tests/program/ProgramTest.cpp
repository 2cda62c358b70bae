// The program run as a student runs it: what it refuses (one clear line on stderr, exit
// code 2) and the first screen it draws.
#include <gtest/gtest.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "RunProgram.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/PropertyLists.h"
#include "support/foundation/Unreadable.h"
#include "support/http/FakeHttpServer.h"
#include "support/render/ImageCompare.h"

namespace {

using programtest::Outcome;
using programtest::runProgram;
using programtest::writeFile;

TEST(ProgramOptions, BadOptionsAndBrokenSettingsEndWithOneLineAndCodeTwo) {
    const std::string dir = fnd::Paths::documents();
    writeFile(dir + "/broken.json", "{\"school.host\": ");
    writeFile(dir + "/unknown.json", "{\"school.hots\": \"127.0.0.1:1\"}");
    writeFile(dir + "/wrongkind.json", "{\"school.host\": 12}");
    // Valid JSON, but more than a settings file ever holds.
    writeFile(dir + "/huge.json", "{\"school.host\": \"" + std::string(1024 * 1024, 'h') + "\"}");
    struct Case {
        std::string arguments, mentions;
    };
    const Case cases[] = {
        {"--bogus", "--bogus"},
        {"--config", "--config"},
        {"--exit-after soon", "soon"},
        {"--exit-after -1", "-1"},
        {"--exit-after inf", "inf"},
        {"--exit-after 1e308", "1e308"},
        {"--exit-after 1e10", "1e10"},
        {"--exit-after nan", "nan"},
        {"--config /dev/zero", "/dev/zero"},
        {"--config " + dir + "/huge.json", "huge.json"},
        {"--config " + dir + "/missing.json", "missing.json"},
        {"--config " + dir + "/broken.json", "broken.json"},
        {"--config " + dir + "/unknown.json", "school.hots"},
        {"--config " + dir + "/wrongkind.json", "school.host"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const Outcome r = runProgram(c.arguments);
        EXPECT_EQ(r.status, 2);
        ASSERT_FALSE(r.err.empty());
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;  // exactly one line
        EXPECT_EQ(r.err.rfind("campus: ", 0), 0u) << r.err;
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
    }
}

TEST(ProgramOptions, HelpIsNoError) {
    const Outcome r = runProgram("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// A fresh documents folder named `name` holding a saved session that logs in by itself (its
// password in the secret store), and the settings (in it) that point the program at `school`.
std::string savedSession(const std::string& name, const testsupport::FakeHttpServer& school) {
    const std::string dir = fnd::Paths::documents() + "/" + name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    writeFile(dir + "/settings.json",
              "{\"network.checkHost\": \"127.0.0.1\", \"school.host\": \"" + school.hostAndPort() + "\"}");
    const fnd::ValueMap session{{"loginname", fnd::Value("20260001")},
                                {"autologin", fnd::Value("YES")},
                                {"mcid", fnd::Value(12.0)},
                                {"umcid", fnd::Value(345.0)}};
    EXPECT_TRUE(fnd::writePropertyList(dir + "/data.plist", fnd::Value(session), nullptr, 0600));
    std::filesystem::create_directories(dir + "/Library/Preferences");
    EXPECT_TRUE(fnd::writePropertyList(dir + "/Library/secrets.plist",
                                       fnd::Value(fnd::ValueMap{{"loginpass", fnd::Value("pw123456")}}), nullptr,
                                       0600));
    return dir;
}

const std::string kLoginPath = "/PELXWebService/PELXMainServiceV2.asmx";

// The school's answer to a login: the student 345, the school's services at `school`.
testsupport::Answer studentLoggedIn(const testsupport::FakeHttpServer& school) {
    return testsupport::Answer::ok(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<loginverifystudent_V2Response xmlns=\"http://www.pelx.example/pelxwebservice/\"><loginverifystudent_V2Result>"
        "<bname>" +
            school.url("/") +
            "</bname><bid>12</bid><umcid>345</umcid>"
            "<isinformation>1</isinformation><ismail>1</ismail><username>张三</username>"
            "</loginverifystudent_V2Result></loginverifystudent_V2Response></soap:Body></soap:Envelope>",
        "application/soap+xml; charset=utf-8");
}

// A saved session logs in by itself at start, a blocking call; a school that never answers
// must not hold the program past --exit-after (the login alone would wait 10 s).
TEST(ProgramExit, EndsOnTimeWhileTheAutomaticLoginWaits) {
    testsupport::FakeHttpServer school;
    school.setDefault(testsupport::Answer::silent());
    const std::string dir = savedSession("waiting", school);

    const auto start = std::chrono::steady_clock::now();
    const Outcome r = runProgram("--config " + dir + "/settings.json --documents " + dir + " --snapshot " + dir +
                                 "/screen.png --exit-after 1");
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(school.requestCount(), 1u);  // the login was sent and was still waiting
    EXPECT_LT(seconds, 6.0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/screen.png"));  // the last frame is written first
}

// --exit-after while the first tab loads today's lessons in the background: the exit ends
// the program at once and cleanly (in the sanitizer build, no report) whether the load
// still waits for its answer or is reading a long one, whose records' descriptors the exit
// handlers would otherwise destroy under it.
TEST(ProgramExit, EndsCleanlyWhileABackgroundLoadWaitsOrReads) {
    const std::string kNewsPath = "/key/PELXNewsService.asmx";
    const std::string kNamespace = "http://www.pelx.example/pelxwebservice/";
    std::string structs;
    for (int i = 0; i < 5000; ++i) {
        const std::string n = std::to_string(i);
        structs += "<PublicStruct><Kcid>K" + n + "</Kcid><Lesson>高等数学 " + n +
                   "</Lesson><Teacher>王老师</Teacher><Classroom>A-" + n +
                   "</Classroom><Begintime>08:00</Begintime>"
                   "<Endtime>09:40</Endtime></PublicStruct>";
    }
    const std::string lessons =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><GetTodayListResponse xmlns=\"" +
        kNamespace + "\"><GetTodayListResult>" + structs +
        "</GetTodayListResult></GetTodayListResponse></soap:Body></soap:Envelope>";
    // The answer comes before the exit (read while it happens), at it, or after it (waited for).
    for (const double answerDelay : {0.5, 1.2, 30.0}) {
        SCOPED_TRACE(answerDelay);
        testsupport::FakeHttpServer school;
        school.setDefault(testsupport::Answer::withStatus(404));
        school.enqueueFor(kLoginPath, studentLoggedIn(school));
        // The day's list takes it; the week's load beside it is refused at once.
        school.enqueueFor(kNewsPath, testsupport::Answer::ok(lessons, "text/xml; charset=utf-8")
                                         .delay(answerDelay)
                                         .forOperation("GetTodayList"));
        const std::string dir = savedSession("loading", school);

        const auto start = std::chrono::steady_clock::now();
        const Outcome r = runProgram("--config " + dir + "/settings.json --documents " + dir + " --exit-after 2");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(r.status, 0) << r.err.substr(r.err.size() > 3000 ? r.err.size() - 3000 : 0);
        EXPECT_EQ(r.err.find("Sanitizer"), std::string::npos) << r.err.substr(r.err.find("Sanitizer"), 3000);
        EXPECT_EQ(r.err.find("did not end in time"), std::string::npos);
        EXPECT_LT(seconds, 2 + 3.0 + 2.0);
        const auto requests = school.requests();
        EXPECT_TRUE(std::any_of(requests.begin(), requests.end(),
                                [&](const auto& q) { return q.target == kNewsPath; }));  // the load was asked
        // With nothing being written at the exit, the store was closed: no journal is left.
        if (answerDelay > 2) {
            EXPECT_TRUE(std::filesystem::exists(dir + "/teacherCache.sqlite"));
            EXPECT_FALSE(std::filesystem::exists(dir + "/teacherCache.sqlite-wal"));
        }
    }
}

// A fresh start shows the login screen, drawn the same as the stored picture.
TEST(ProgramSnapshot, AFreshStartDrawsTheLoginScreen) {
    const std::string dir = fnd::Paths::documents() + "/fresh";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    writeFile(dir + "/settings.json", "{\"network.checkHost\": \"127.0.0.1\"}");
    const Outcome r = runProgram("--config " + dir + "/settings.json --documents " + dir + " --snapshot " + dir +
                                 "/screen.png --exit-after 1");
    ASSERT_EQ(r.status, 0) << r.err;
    const auto picture = campus_test::readPNG(dir + "/screen.png");
    ASSERT_TRUE(picture);
    EXPECT_TRUE(campus_test::matchesReference(*picture, std::string(CAMPUS_TEST_DATA_DIR) + "/login-screen.png",
                                              "program-login-screen"));
}

// Any bytes in the place of each property list of ours (a NUL where XML holds none, lists
// nested 200,000 deep, a few KB of binary arrays sharing one another, noise; each ended the
// program at every start, or grew it past a gigabyte), and 3 MB of character references
// (read for seconds on the main thread): the program names the file in a line, goes on as
// without it and ends in order. Without its user defaults and its saved session, that is the
// login form; without its password, the form with the account of the session, which stays;
// without its settings, their defaults once the login has opened the tabs. The runs go side
// by side. A suite of its own: its starts, three for each list, go through the threads of
// one, so the ThreadSanitizer stage leaves it to the others, where a reader's fault shows.
TEST(ProgramFileBytes, AnyBytesInAFileOfOursAreSaidAndTheProgramGoesOnWithoutIt) {
    testsupport::FakeHttpServer school;
    // Refused, as a login without its password would be; a refusal ends a saved session.
    school.setDefault(testsupport::Answer::ok(
        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
        "<loginverifystudent_V2Response xmlns=\"http://www.pelx.example/pelxwebservice/\"><loginverifystudent_V2Result>"
        "<bid>0</bid></loginverifystudent_V2Result></loginverifystudent_V2Response></soap:Body></soap:Envelope>",
        "application/soap+xml; charset=utf-8"));
    testsupport::FakeHttpServer welcoming;  // lets the student in: the tabs read the settings
    welcoming.setDefault(testsupport::Answer::withStatus(404));
    auto lists = testsupport::damagedLists();
    lists.push_back({"3 MB of character references",
                     testsupport::inPlist("<dict><key>k</key><string>" + testsupport::repeated("&#x4E2D;", 400000) +
                                          "</string></dict>"),
                     ""});
    enum class Files { DefaultsAndSession, Password, Settings };
    struct Run {
        std::string name, dir;
        Files files;
        const testsupport::DamagedList* list;
        std::string arguments;
    };
    std::vector<Run> runs;
    for (const auto& list : lists) {
        for (const Files files : {Files::DefaultsAndSession, Files::Password, Files::Settings}) {
            const std::size_t n = runs.size();
            const bool settings = files == Files::Settings;
            const std::string dir = savedSession("files-" + std::to_string(n), settings ? welcoming : school);
            if (settings) welcoming.enqueueFor(kLoginPath, studentLoggedIn(welcoming));
            const auto damage = [&](const std::string& file) { writeFile(dir + "/" + file, list.bytes); };
            if (files == Files::DefaultsAndSession) {
                damage("Library/Preferences/defaults.plist");
                damage("data.plist");
            }
            if (files == Files::Password) damage("Library/secrets.plist");
            if (settings) damage("setting.plist");
            runs.push_back({list.name + (files == Files::DefaultsAndSession ? " as the defaults and the session"
                                         : files == Files::Password         ? " as the password"
                                                                            : " as the settings"),
                            dir, files, &list,
                            "--config " + dir + "/settings.json --documents " + dir + " --snapshot " + dir +
                                "/screen.png --exit-after " + (settings ? "4" : "1")});
        }
    }
    // Half as many at once as there are processors this process may use (taskset, a
    // container's cpuset: not the machine's): a start in the sanitizer build costs a few
    // seconds of a processor, and the other test programs run beside these; more at once
    // would only make each run longer.
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int processors = ::sched_getaffinity(0, sizeof allowed, &allowed) == 0
                               ? CPU_COUNT(&allowed)
                               : static_cast<int>(std::thread::hardware_concurrency());
    const std::size_t atOnce = static_cast<std::size_t>(std::max(1, processors / 2));
    std::vector<Outcome> outcomes(runs.size());
    for (std::size_t first = 0; first < runs.size(); first += atOnce) {
        std::vector<std::future<Outcome>> started;
        for (std::size_t i = first; i < std::min(runs.size(), first + atOnce); ++i)
            started.push_back(std::async(std::launch::async,
                                         [&run = runs[i]] { return runProgram(run.arguments, run.dir + "/err"); }));
        for (std::size_t i = 0; i < started.size(); ++i) outcomes[first + i] = started[i].get();
    }
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const Run& run = runs[i];
        const Outcome& r = outcomes[i];
        SCOPED_TRACE(run.name);
        EXPECT_EQ(r.status, 0) << r.err.substr(0, 2000);
        if (r.status != 0) continue;
        const auto said = [&](const std::string& file) {
            if (run.list->reason.empty()) return;
            EXPECT_NE(r.err.find(run.dir + "/" + file + ": " + run.list->reason), std::string::npos) << r.err;
        };
        switch (run.files) {
        case Files::DefaultsAndSession: {
            said("Library/Preferences/defaults.plist");
            said("data.plist");
            const auto picture = campus_test::readPNG(run.dir + "/screen.png");
            ASSERT_TRUE(picture);
            EXPECT_TRUE(campus_test::matchesReference(*picture, std::string(CAMPUS_TEST_DATA_DIR) + "/login-screen.png",
                                                      "program-login-screen-damaged"));
            break;
        }
        case Files::Password: {
            said("Library/secrets.plist");
            EXPECT_NE(r.err.find("loadUserData: no saved password in " + run.dir + "/Library/secrets.plist"),
                      std::string::npos)
                << r.err;
            const auto session = fnd::readPropertyList(run.dir + "/data.plist");
            ASSERT_TRUE(session);
            EXPECT_EQ((*session)["loginname"], fnd::Value("20260001"));
            EXPECT_EQ((*session)["umcid"], fnd::Value(345.0));
            break;
        }
        case Files::Settings: said("setting.plist"); break;
        }
    }
    // Nothing was sent without a password; every run with one logged in.
    for (const auto& request : school.requests()) EXPECT_NE(request.target, kLoginPath);
    std::size_t logins = 0;
    for (const auto& request : welcoming.requests()) logins += request.target == kLoginPath;
    EXPECT_EQ(logins, lists.size());
}

// Without its password a saved session still opens the tabs offline, as it does with it: the
// program started with no network at all (a network namespace of its own, holding only a
// loopback that is down) shows the tab container with the chat's reconnect question, whose
// tabs answer a tap, and sends nothing; the session stays for the next start.
TEST(ProgramFiles, WithoutItsPasswordASavedSessionOpensTheTabsOffline) {
    if (std::system("unshare --net true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no network namespace may be made here (unshare --net)";
    testsupport::FakeHttpServer school;
    school.setDefault(testsupport::Answer::withStatus(404));
    const std::string dir = savedSession("offline-without-password", school);
    std::filesystem::remove(dir + "/Library/secrets.plist");
    writeFile(dir + "/steps.walk", "press 取消\ntab 4\n");
    const Outcome r = runProgram(
        "--config " + dir + "/settings.json --documents " + dir + " --walk " + dir + "/steps.walk --exit-after 60",
        dir + "/err", "unshare --net ");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("loadUserData: no saved password in " + dir + "/Library/secrets.plist"), std::string::npos)
        << r.err;
    EXPECT_EQ(school.requestCount(), 0u);
    const auto session = fnd::readPropertyList(dir + "/data.plist");
    ASSERT_TRUE(session);
    EXPECT_EQ((*session)["autologin"], fnd::Value("YES"));
    EXPECT_EQ((*session)["umcid"], fnd::Value(345.0));
}

// A defaults file the program may not open is said in a line, read as empty and kept aside
// as a damaged one is, before the first change (the city the tabs find) replaces it.
TEST(ProgramFiles, AnUnreadableDefaultsFileIsSaidAndKeptAside) {
    testsupport::FakeHttpServer school;
    school.setDefault(testsupport::Answer::withStatus(404));
    school.enqueueFor(kLoginPath, studentLoggedIn(school));
    const std::string dir = savedSession("unreadable", school);
    const std::string path = dir + "/Library/Preferences/defaults.plist";
    const std::string whole = *fnd::toPropertyList(fnd::Value(fnd::ValueMap{{"city", fnd::Value("上海")}}));
    writeFile(path, whole);
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const Outcome r = runProgram("--config " + dir + "/settings.json --documents " + dir + " --exit-after 3", "",
                                 testsupport::UnreadableFile::runWithout());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("user defaults: " + path + ": cannot read (Permission denied)"), std::string::npos) << r.err;
    std::vector<std::string> kept;
    for (const auto& e : std::filesystem::directory_iterator(dir + "/Library/Preferences"))
        if (e.path().filename().string().rfind("defaults.plist.damaged-", 0) == 0) kept.push_back(e.path());
    ASSERT_EQ(kept.size(), 1u) << r.err;
    std::filesystem::permissions(kept[0], std::filesystem::perms::owner_read);
    EXPECT_EQ(programtest::readFile(kept[0]), whole);
    EXPECT_TRUE(fnd::readPropertyList(path));  // replaced by what the program set
}

}  // namespace

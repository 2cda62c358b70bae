// The program run as a student runs it: what it refuses (one clear line on stderr, exit
// code 2) and the first screen it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "RunProgram.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/PropertyLists.h"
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

// A fresh documents folder named `name` holding a saved session that logs in by itself, and
// the settings (in it) that point the program at `school`.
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
    return dir;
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
        school.enqueueFor(
            "/PELXWebService/PELXMainServiceV2.asmx",
            testsupport::Answer::ok(
                "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
                "<loginverifystudent_V2Response xmlns=\"" +
                    kNamespace +
                    "\"><loginverifystudent_V2Result>"
                    "<bname>" +
                    school.url("/") +
                    "</bname><bid>12</bid><umcid>345</umcid>"
                    "<isinformation>1</isinformation><ismail>1</ismail><username>张三</username>"
                    "</loginverifystudent_V2Result></loginverifystudent_V2Response></soap:Body></soap:Envelope>",
                "application/soap+xml; charset=utf-8"));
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

// A property list nested far deeper than a list is read, as XML and in the binary form, in
// the place of each file the program reads as it starts (each ended it at every start): the
// program starts, names the file in a line and goes on as without it. Without its user
// defaults, or without a saved session, that is the login form.
TEST(ProgramFiles, AFileNestedTooDeepIsSaidAndTheProgramGoesOnWithoutIt) {
    testsupport::FakeHttpServer school;
    school.setDefault(testsupport::Answer::silent());
    struct Case {
        std::string file;
        bool session;  // a saved session besides it, which reads the password
    };
    const Case cases[] = {
        {"Library/Preferences/defaults.plist", false},
        {"data.plist", false},
        {"Library/secrets.plist", true},
    };
    for (const Case& c : cases) {
        for (const bool binary : {false, true}) {
            SCOPED_TRACE(c.file + (binary ? " in the binary form" : " as XML"));
            const std::string dir = savedSession("deep", school);
            if (!c.session) std::filesystem::remove(dir + "/data.plist");
            const std::string path = dir + "/" + c.file;
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            writeFile(path, binary ? testsupport::nestedBinaryList(200000) : testsupport::nestedXmlList(200000));
            const Outcome r = runProgram("--config " + dir + "/settings.json --documents " + dir + " --snapshot " +
                                         dir + "/screen.png --exit-after 1");
            ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
            EXPECT_NE(r.err.find(path + ": property list nested deeper than 200 levels"), std::string::npos) << r.err;
            if (c.session) continue;
            const auto picture = campus_test::readPNG(dir + "/screen.png");
            ASSERT_TRUE(picture);
            EXPECT_TRUE(campus_test::matchesReference(*picture, std::string(CAMPUS_TEST_DATA_DIR) + "/login-screen.png",
                                                      "program-login-screen-deep"));
        }
    }
}

}  // namespace

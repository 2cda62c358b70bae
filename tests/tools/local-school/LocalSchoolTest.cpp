// The local school: which service answers which request and in which SOAP version, what it
// does with operations it does not know, that its dates follow the process clock, and that
// the client's own facade reads its answers (the sample data itself is not restated).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "facade/MainCalls.h"
#include "facade/NewsCalls.h"
#include "facade/NewsRecords.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/UnreachedCalls.h"
#include "local-school/LocalSchool.h"
#include "platform/device/SecretStore.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/net/NetworkReachability.h"
#include "support/ui/UiDriver.h"

namespace {

using localschool::Reply;
using localschool::Result;
using localschool::Service;
using localschool::Soap;

constexpr const char* kSoap11 = "http://schemas.xmlsoap.org/soap/envelope/";
constexpr const char* kSoap12 = "http://www.w3.org/2003/05/soap-envelope";

// Puts fields into the body as they are, so a caller passes finished XML whose elements carry the
// prefix P bound here. The soap argument is the envelope's namespace, and that is what states the
// SOAP version of the request.
std::string envelope(const char* soap, const std::string& op, const std::string& fields = "") {
    return std::string("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"") + soap +
           "\" xmlns:P=\"http://www.pelx.example/pelxwebservice/\"><soap:Body><P:" + op + ">" + fields + "</P:" + op +
           "></soap:Body></soap:Envelope>";
}

// Calls replyTo directly, with no socket and no client in between. The memory is static, so what
// one call leaves in it is there for later calls in the same process, even from another test.
Reply ask(const std::vector<Service>& services, const std::string& path, const std::string& body) {
    static localschool::Memory memory;
    return localschool::replyTo(services, "POST", path, body, localschool::sampleData(), "http://h/", memory);
}

// One HTTP exchange with the school, as raw text (the client's own transport only speaks
// operations its bindings know).
std::string talk(std::uint16_t port, const std::string& request) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    std::string answer;
    // The request must go out in one send; if that or the connection fails, the answer stays
    // empty, which no caller's check accepts. MSG_NOSIGNAL turns a write to a closed connection
    // into an error instead of a SIGPIPE that would end the test process.
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        char buf[4096];
        // The answer ends when the school closes the connection, since no length is read from its
        // headers. A connection kept open after the reply would leave this loop waiting.
        for (ssize_t n; (n = ::recv(fd, buf, sizeof buf, 0)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return answer;
}

// Content-Length counts bytes, as size() does for UTF-8 text, so Chinese characters in the body
// are measured correctly. The content type is the same for any envelope, so only the envelope
// tells the SOAP version.
std::string post(std::uint16_t port, const std::string& path, const std::string& body) {
    return talk(port, "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml\r\nContent-Length: " +
                          std::to_string(body.size()) + "\r\n\r\n" + body);
}

// The rows of a news-service answer as the school wrote them: each row's elements by name.
std::vector<std::map<std::string, std::string>> wireRows(const std::string& answer) {
    std::vector<std::map<std::string, std::string>> rows;
    for (std::size_t at = answer.find("<PublicStruct>"); at != std::string::npos;
         at = answer.find("<PublicStruct>", at + 1)) {
        const std::size_t end = answer.find("</PublicStruct>", at);
        auto& row = rows.emplace_back();
        // Walks from one '<' to the next inside the row. For <Week>3</Week> the name is Week and
        // the value 3; the next '<' opens /Week and is skipped. Values stay escaped as they were
        // sent, and a name that comes twice keeps its last value.
        for (std::size_t open = answer.find('<', at + 1); open < end; open = answer.find('<', open + 1)) {
            const std::size_t close = answer.find('>', open);
            const std::string name = answer.substr(open + 1, close - open - 1);
            if (name.empty() || name[0] == '/') continue;
            const std::size_t stop = answer.find("</" + name + ">", close);
            row[name] = answer.substr(close + 1, stop - close - 1);
        }
    }
    return rows;
}

// ---- Which answer, in which version ----

struct Selection {
    const char* path;
    const char* soap;  // the request's envelope
    const char* op;
    // The test also reads known from this: 200 goes with an operation the service knows, 500 with
    // one it does not.
    int status;
    const char* answerSoap;  // the answer's envelope
    const char* contains;
};

TEST(LocalSchoolAnswers, EachOperationIsAnsweredByItsServiceInThatServicesSoapVersion) {
    const Selection cases[] = {
        {"/PELXWebService/PELXMainServiceV2.asmx", kSoap12, "modifyApns_iphoneid1_B", 200, kSoap12,
         "<modifyApns_iphoneid1_BResult>true</modifyApns_iphoneid1_BResult>"},
        // The login service speaks 1.2 even to a request in 1.1.
        {"/PELXWebService/PELXMainServiceV2.asmx", kSoap11, "loginverifystudent_V2", 200, kSoap12,
         "<loginverifystudent_V2Result><bid>0</bid></loginverifystudent_V2Result>"},
        {"/PelxWebService/PELXMainService.asmx", kSoap11, "ververify_B", 200, kSoap11, "<ververify_BResult><string>"},
        // A response that carries no result element.
        {"/ORCL/PELXMainService.asmx", kSoap11, "loginloginsert_B", 200, kSoap11,
         "<loginloginsert_BResponse xmlns=\"http://www.pelx.example/pelxwebservice/\"></loginloginsert_BResponse>"},
        {"/key/PELXNewsService.asmx", kSoap11, "GetTodayList", 200, kSoap11, "<GetTodayListResult><PublicStruct>"},
        {"/key/PELXNewsService.asmx", kSoap11, "GetDeptPhoneByPage_S", 200, kSoap11,
         "<GetDeptPhoneByPage_SResult><GroupName>"},
        // Main-service operations that the client posts to the news service's address.
        {"/KEY/PELXNewsService.asmx", kSoap11, "InformationInsert_B", 200, kSoap11, "<InformationInsert_BResult>"},
        {"/key/PELXNewsService.asmx", kSoap12, "NoSuchOperation", 500, kSoap12, "<soap:Fault>"},
        {"/key/PELXNewsService.asmx", kSoap11, "NoSuchOperation", 500, kSoap11, "<faultstring>"},
    };
    const auto services = localschool::registeredServices();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.op);
        const Reply reply = ask(services, c.path, envelope(c.soap, c.op));
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.operation, c.op);
        // This holds for the rows above, whose 500s all come from unknown operations. An operation
        // that is known but throws also gives 500 while known stays true, as a later test shows.
        EXPECT_EQ(reply.known, c.status == 200);
        // Compares pointers, not texts, which works because the rows name the constants kSoap11
        // and kSoap12 themselves. A row with the address written out as its own literal could
        // compare unequal. The type is matched as a prefix, so a charset may follow it.
        EXPECT_EQ(reply.contentType.rfind(c.answerSoap == kSoap12 ? "application/soap+xml" : "text/xml", 0), 0u)
            << reply.contentType;
        EXPECT_NE(reply.body.find(std::string("xmlns:soap=\"") + c.answerSoap + "\""), std::string::npos);
        EXPECT_NE(reply.body.find(c.contains), std::string::npos) << reply.body;
    }
}

TEST(LocalSchoolAnswers, ServicesKnowingTheSameNameAreToldApartByPathThenSoapVersion) {
    const auto named = [](const char* name, Soap soap, const char* path) {
        Service s{name, soap, {path}, {}, {}};
        // The operation answers with the name of its own service, so the body of a reply shows
        // which of the services was chosen.
        s.operations["Same"] = [name](const localschool::Call&) { return Result::text(name); };
        return s;
    };
    // The services b and c share a path and differ only in version, so the version has to settle
    // B.asmx. For a path that none of them has, version 1.1 leaves a and c, and a comes first.
    const std::vector<Service> services = {named("a", Soap::V11, "A.asmx"), named("b", Soap::V12, "B.asmx"),
                                           named("c", Soap::V11, "B.asmx")};
    const struct {
        const char* path;
        const char* soap;
        const char* answeredBy;
    } cases[] = {
        {"/x/A.asmx", kSoap12, "a"},       // the path alone decides
        {"/x/b.ASMX", kSoap12, "b"},       // in any case; then the version
        {"/x/B.asmx?WSDL", kSoap11, "c"},  // the query is not part of the path
        {"/other.asmx", kSoap11, "a"},     // no path matches: the version, then the first by name
    };
    for (const auto& c : cases) {
        const Reply reply = ask(services, c.path, envelope(c.soap, "Same"));
        EXPECT_NE(reply.body.find(std::string("<SameResult>") + c.answeredBy + "</SameResult>"), std::string::npos)
            << c.path << ": " << reply.body;
    }
}

TEST(LocalSchoolAnswers, TextsAreEscapedTwiceAndAFailingOperationAnswersAFault) {
    // The service has no path, so requests to "/" reach it by its SOAP version.
    Service s{"t", Soap::V11, {}, {}, {}};
    // The text passes through two rounds of escaping: "<p>" becomes "&lt;p&gt;" and then
    // "&amp;lt;p&amp;gt;". A reader that undoes only the XML layer still holds one escaped layer.
    s.operations["Text"] = [](const localschool::Call&) { return Result::text("<p>a & b</p>"); };
    // Here the tags must arrive as real elements, while the text inside them is still escaped
    // twice: "a<b" is sent as "a&amp;lt;b".
    s.operations["Nested"] = [](const localschool::Call&) {
        return Result::xml(localschool::elementOf("Box", {{"name", "a<b"}}) + "<count>2</count>");
    };
    s.operations["Throws"] = [](const localschool::Call&) -> Result { throw std::runtime_error("boom"); };
    // The list holds a copy of the service, so its operations have to be filled in before this
    // line.
    const std::vector<Service> services{s};
    EXPECT_NE(ask(services, "/", envelope(kSoap11, "Text"))
                  .body.find("<TextResult>&amp;lt;p&amp;gt;a &amp;amp; b&amp;lt;/p&amp;gt;</TextResult>"),
              std::string::npos);
    EXPECT_NE(ask(services, "/", envelope(kSoap11, "Nested"))
                  .body.find("<NestedResult><Box><name>a&amp;lt;b</name></Box><count>2</count></NestedResult>"),
              std::string::npos);
    const Reply failed = ask(services, "/", envelope(kSoap11, "Throws"));
    EXPECT_EQ(failed.status, 500);
    EXPECT_TRUE(failed.known);
    EXPECT_NE(failed.body.find("boom"), std::string::npos);
}

// ---- Against the client ----

class LocalSchoolTest : public ::testing::Test {
protected:
    // Clears the session file and the stored password first, so no login of an earlier test
    // carries over, then loads settings that point the client at this fixture's school. A test
    // that replaces the school must call this again, because the new school has settings of its
    // own.
    void SetUp() override {
        std::error_code ec;
        // The form with an error code does not throw, so a session file that was never written is
        // no problem.
        std::filesystem::remove(fnd::Paths::inDocuments(PELXWebServiceHelper::kSessionFileName), ec);
        device::SecretStore::shared().removeSecret(PELXWebServiceHelper::kPasswordSecretName);
        const auto path = fnd::Paths::inDocuments("local-school.json");
        // The stream is closed at the end of this statement, so the file is complete when load
        // opens it on the same path.
        std::ofstream(path) << school->settingsJSON();
        std::string error;
        ASSERT_TRUE(fnd::Settings::instance().load(path, &error)) << error;
        facade = PELXWebServiceHelper::alloc();
    }
    // The settings are shared by the whole process, so they are reset here before another test
    // could use the address of a school that is gone.
    void TearDown() override { fnd::Settings::instance().reset(); }

    bool loginAs(const std::string& name, const std::string& password) {
        return facade->login({name, password}).accepted();
    }
    // Reads data at the time of the call, so a test that changes data and builds a new school from
    // it logs in with the changed values.
    bool login() { return loginAs(data.loginname, data.password); }

    // Must stay declared before school, whose initializer reads it; members are initialized in the
    // order of their declaration.
    localschool::SampleData data = localschool::sampleData();
    std::unique_ptr<localschool::LocalSchool> school = std::make_unique<localschool::LocalSchool>(data);
    net::ScopedScriptedReachability route{net::NetworkStatus::ReachableViaWiFi};
    ui::test::UiEnvironment ui;
    // Declared last, so this reference is released before the environment, the route and the
    // school that the client works with.
    std::shared_ptr<PELXWebServiceHelper> facade;
};

TEST_F(LocalSchoolTest, TheSampleStudentLogsInWithThePasswordAsTypedAndIsRefusedOtherwise) {
    // Characters the client's engine escapes once more than XML does arrive as typed.
    data.password = "a&b\"c<d>'e 密";
    school = std::make_unique<localschool::LocalSchool>(data);
    // Writes and loads the new school's settings and makes a new facade, since the first one was
    // set up for the school just replaced. Called by hand, a failed assertion in it ends only
    // SetUp and not this test.
    SetUp();
    // The wrong password is the right one up to its quotation mark, so a password cut off at that
    // character would be caught here rather than accepted.
    const LoginOutcome refused = facade->login({data.loginname, "a&b"});
    EXPECT_EQ(refused.result, LoginOutcome::Result::Refused);
    EXPECT_EQ(refused.message, "账号或密码错误");
    ASSERT_TRUE(login());
    EXPECT_EQ(facade->loginusername(), "张三");
    // The base URL ends in a slash, so the service's path is joined to it without one.
    EXPECT_EQ(facade->PELXNewsServiceUrl_Key(), school->baseURL() + "key/PELXNewsService.asmx");
    EXPECT_TRUE(facade->main().modifyPassworkdNewPassword(data.password, std::string("new")));
    EXPECT_TRUE(facade->main()
                    .modifyPassworkdNewPassword(std::string("a&b"), std::string("new"))
                    .refusedWith(MainCalls::kWrongOldPassword));
}

TEST_F(LocalSchoolTest, OperationsNoServiceKnowsAreListedInOrderAndPagesAreNoOperations) {
    ASSERT_TRUE(login());
    // The four requests mix one known operation with three unknown ones, one of them sent twice.
    // The unknown list must leave out GetTodayList and keep the repeat, so it records requests and
    // not distinct names.
    for (const char* op : {"Unheard", "GetTodayList", "AlsoUnheard", "Unheard"})
        EXPECT_NE(post(school->port(), "/key/PELXNewsService.asmx", envelope(kSoap11, op)), "");
    EXPECT_NE(talk(school->port(), "GET /news/126.html HTTP/1.1\r\nHost: h\r\n\r\n").find("200 OK"), std::string::npos);
    EXPECT_NE(talk(school->port(), "GET /nothing HTTP/1.1\r\nHost: h\r\n\r\n").find("404"), std::string::npos);
    EXPECT_EQ(school->unknownOperations(), (std::vector<std::string>{"Unheard", "AlsoUnheard", "Unheard"}));
    const auto asked = school->operations();
    EXPECT_EQ(asked.front(), "loginverifystudent_V2");
    // One login and the four posts make five; the two GET requests in between add nothing.
    EXPECT_EQ(asked.size(), 5u);
}

TEST_F(LocalSchoolTest, DatesFollowTheProcessClockAcrossTheWeeksEnd) {
    // Wednesday, then Sunday of the same week, then the Monday after.
    const struct {
        const char* now;
        const char* today;
        const char* tomorrow;
        const char* termStart;
    } days[] = {
        {"2026-03-04 10:00", "3", "2026-03-05", "2026-01-19 00:00:00"},
        {"2026-03-08 22:00", "7", "2026-03-09", "2026-01-19 00:00:00"},
        {"2026-03-09 07:00", "1", "2026-03-10", "2026-01-26 00:00:00"},
    };
    // The clock is replaced before the login, and each round then sets it by hand. It does not run
    // on by itself, so the client's request and the raw one in a round see the same moment, even
    // close to midnight.
    fnd::ScopedManualClock clock;
    ASSERT_TRUE(login());
    for (const auto& day : days) {
        SCOPED_TRACE(day.now);
        clock->setNow(*fnd::DateFormatter("yyyy-MM-dd HH:mm", "en_US_POSIX").parse(day.now));
        // Weekdays run from 1 for Monday to 7 for Sunday. Wednesday gives 3 % 7 + 1 = 4, and
        // Sunday gives 7 % 7 + 1 = 1, the Monday after.
        const int tomorrowsWeekday = std::stoi(day.today) % 7 + 1;
        const auto rows = facade->news().getTodayList();
        ASSERT_TRUE(rows && !rows->empty());
        // The rows as the school wrote them: a course also carries its weekday ("Week"), which
        // no screen reads.
        const auto written = wireRows(
            post(school->port(), "/key/PELXNewsService.asmx",
                 envelope(kSoap11, "GetTodayList", "<P:umcid>" + std::to_string(*facade->umcid()) + "</P:umcid>")));
        // The two answers are compared row by row below, which needs the same number of rows in
        // both. The raw request carries the client's umcid so that it asks for the same student.
        ASSERT_EQ(written.size(), rows->size());
        for (std::size_t i = 0; i < written.size(); ++i) {
            // A copy, because looking up a missing element with [] adds it to the map. A missing
            // element then reads as an empty text and fails the comparison instead of throwing.
            auto row = written[i];
            if ((*rows)[i].isExam()) {
                // The exam is always placed on the day after the clock's, and only the date at the
                // start of Begintime is compared. On the Sunday that is 2026-03-09, already in the
                // next week.
                EXPECT_EQ(row["Begintime"].rfind(day.tomorrow, 0), 0u) << row["Begintime"];  // the exam
            } else {
                EXPECT_EQ(row["Week"], (*rows)[i].tomorrow() ? std::to_string(tomorrowsWeekday) : day.today)
                    << row["Lesson"];
            }
        }
        const auto week = facade->news().getScheduleList();
        ASSERT_TRUE(week && !week->empty());
        // The term starts six weeks before the Monday of the current week: 2026-03-02 less 42 days
        // is 2026-01-19. Sunday the 8th still belongs to that week, while Monday the 9th moves the
        // start on to 2026-01-26.
        EXPECT_EQ(week->front().termStart, day.termStart);
    }
}

TEST_F(LocalSchoolTest, TheClientReadsRowsFromEveryNewsServiceListItsScreensShow) {
    ASSERT_TRUE(login());
    // Whether a list came with rows.
    const auto rows = [](const auto& list) { return list && !list->empty(); };
    // Each fetch is wrapped in a function and runs only in the loop below, so a list that fails is
    // named there and the remaining ones are still tried.
    const std::pair<const char*, std::function<bool()>> lists[] = {
        {"this week", [&] { return rows(facade->news().getScheduleList()); }},
        {"next week", [&] { return rows(facade->news().getScheduleListOfWeekType(1)); }},
        {"today", [&] { return rows(facade->news().getTodayList()); }},
        {"grades", [&] { return rows(facade->news().studentAllTermMarkList()); }},
        {"study state", [&] { return rows(facade->news().getStudyState()); }},
        {"next term", [&] { return rows(facade->news().getNexttermyLesson()); }},
        {"exams", [&] { return rows(facade->news().getExamList()); }},
        {"marks", [&] { return rows(facade->news().getMark()); }},
        {"second classroom", [&] { return rows(facade->news().getSec()); }},
        {"next lesson's rooms", [&] { return rows(facade->news().getClassroomNextlesoonOfJsmc(std::string())); }},
        {"rooms all day", [&] { return rows(facade->news().getClassroomDayOfJsmc(std::string())); }},
        {"rooms in the morning", [&] { return rows(facade->news().getClassroomMorningOfJsmc(std::string())); }},
        {"rooms in the afternoon", [&] { return rows(facade->news().getClassRoomAfternoonOfJsmc(std::string())); }},
        {"rooms in the evening", [&] { return rows(facade->news().getClassroomNightOfJsmc(std::string())); }},
        {"rooms tomorrow", [&] { return rows(facade->news().getClassroomnextDayOfJsmc(std::string())); }},
        {"roll calls", [&] { return rows(facade->news().ketDianMingGetScheduList()); }},
        {"lectures", [&] { return rows(facade->news().jiangZGetJzlb()); }},
        {"quiz courses", [&] { return rows(facade->news().KetKaoshiGetKsScheduList()); }},
    };
    for (const auto& [name, fetch] : lists) EXPECT_TRUE(fetch()) << name;
    const auto week = facade->news().getScheduleList();
    // The second course is used next, so the list must hold at least two.
    ASSERT_TRUE(week && week->size() > 1);
    const auto progress = facade->news().getLessonProgressListOfKcid((*week)[1].courseId);
    EXPECT_TRUE(progress && !progress->empty());
    std::set<std::string> terms;
    const auto grades = facade->news().studentAllTermMarkList();
    ASSERT_TRUE(grades);
    // A grade without a term code is entered as an empty text, which counts as a term of its own
    // in the check below.
    for (const auto& grade : *grades) terms.insert(grade.courseTermCode.value_or(""));
    EXPECT_GT(terms.size(), 1u);
    // A room text narrows the free rooms.
    EXPECT_LT(facade->news().getClassroomNightOfJsmc(std::string("教二"))->size(),
              facade->news().getClassroomNightOfJsmc(std::string())->size());
}

TEST_F(LocalSchoolTest, TheDirectoryAndTheNewsComeInPagesUntilAnEmptyOne) {
    ASSERT_TRUE(login());
    std::set<std::string> departments;
    std::size_t listed = 0;
    int page = 1;
    // The limit of ten keeps a school that never runs out of pages from holding the test forever.
    for (; page < 10; ++page) {
        const auto rows = facade->news().getDeptPhoneByPage_S(page);
        ASSERT_TRUE(rows);
        // The page that reports no more ends the loop and its rows are not counted. With rows on
        // pages 1 and 2, page stops at 3, the least the check after the loop accepts.
        if (!rows->more) break;
        EXPECT_FALSE(rows->rows.empty());
        for (const auto& group : rows->rows) departments.insert(group.name.value_or(""));
        listed += rows->rows.size();
    }
    EXPECT_GT(page, 2);
    // The set drops repeated names while listed counts each row, so the two agree only when no
    // name came twice.
    EXPECT_EQ(departments.size(), listed);  // no department on two pages

    std::set<double> seen;
    // An id of 0 with a count of 10 asks for the first page. The later calls pass the lowest id of
    // the page before with a count of -10, which must bring items not seen yet.
    auto rows = facade->news().getNewsWithNews_idAndTopnum(0, 10);
    ASSERT_TRUE(rows && rows->size() == 10u);
    int pages = 1;
    while (rows && !rows->empty()) {
        // Starts above the ids in use and is set anew for each page, so the next request depends
        // on the current page alone.
        double lowest = 1e9;
        for (const auto& item : *rows) {
            const auto id = static_cast<double>(item.newsId.value_or(0));
            // An id that was already in the set means that two pages overlap. An item without an
            // id counts as 0, so a second one of those would fail here too.
            EXPECT_TRUE(seen.insert(id).second) << id;
            lowest = std::min(lowest, id);
        }
        rows = facade->news().getNewsWithNews_idAndTopnum(static_cast<std::int32_t>(lowest), -10);
        // Adds one only for a page with rows, so the empty page that ends the loop is not counted.
        // The check below therefore needs at least three filled pages.
        pages += rows && !rows->empty();
    }
    EXPECT_GT(pages, 2);
    // The article and the pictures a row points to are there.
    const auto first = facade->news().getNewsWithNews_idAndTopnum(0, 10)->front();
    EXPECT_TRUE(facade->unreached().getNewsDetailWithNewsId(static_cast<double>(*first.newsId)));
    // Cuts the base URL off but keeps its final slash: for a base of 22 characters the path starts
    // at index 21, as in "/news/126.html".
    const std::string path = first.newsUrl->substr(school->baseURL().size() - 1);
    EXPECT_NE(talk(school->port(), "GET " + path + " HTTP/1.1\r\nHost: h\r\n\r\n").find("text/html"),
              std::string::npos);
}

TEST_F(LocalSchoolTest, RollCallLectureAndQuizTakeTheTeachersCodeOnly) {
    ASSERT_TRUE(login());
    // A wrong code is the school's no, with its words; the right one its yes.
    const auto refusedWithWords = [](const auto& answer) {
        return answer.refused() && !answer.refusal().reason.empty();
    };

    const auto calls = facade->news().ketDianMingGetScheduList();
    ASSERT_TRUE(calls);
    // The check-in can only be tried on a lesson whose roll call is open, so the sample data must
    // hold one at the current time.
    const auto open = std::find_if(calls->begin(), calls->end(), [](const ClassLesson& l) { return l.checkInOpen(); });
    ASSERT_NE(open, calls->end());
    const ClassLesson& r = *open;
    // The check-in takes two steps: this call returns the id of the roll call for the lesson, and
    // the code is then sent with that id.
    const auto id = facade->news().ketDianMingDmStuGetStateOfKcidBidWeeknumWeekJieciXnxq(
        r.courseId, r.classCode, r.week, r.weekday, r.period, r.term);
    ASSERT_TRUE(id);
    const PELXWebServiceHelper::Text checkInId = *id;
    // The wrong code goes first and the right one after it with the same id, so a refusal must not
    // use up the check-in. This needs a rollCallCode other than 0000.
    EXPECT_TRUE(
        refusedWithWords(facade->news().ketDianMingCheckin_stuOfAuthcodeQdztid(std::string("0000"), checkInId)));
    EXPECT_TRUE(facade->news().ketDianMingCheckin_stuOfAuthcodeQdztid(data.rollCallCode, checkInId));
    // The list is fetched again because the first one is a snapshot from before the check-in.
    const auto after = facade->news().ketDianMingGetScheduList();
    ASSERT_TRUE(after);
    for (const auto& lesson : *after)
        if (lesson.courseId == r.courseId) {
            EXPECT_TRUE(lesson.checkedIn());
        }

    const auto lectures = facade->news().jiangZGetJzlb();
    ASSERT_TRUE(lectures && !lectures->empty());
    int opened = 0;
    for (const auto& lecture : *lectures) {
        const auto state = facade->news().jiangZJzStuGetStateOfJzbh(lecture.number);
        // Lectures not yet open or already over are passed by, each known by its own refusal. Any
        // other refusal fails the assertion below, and in the end exactly one lecture must have
        // been open.
        if (state.refusedWith(NewsCalls::kCheckInNotStarted) || state.refusedWith(NewsCalls::kCheckInEnded)) continue;
        ASSERT_TRUE(state);
        ++opened;
        EXPECT_TRUE(
            refusedWithWords(facade->news().jiangZJz_checkinOfAuthcodeQdztid(std::string("0000"), lecture.checkInId)));
        EXPECT_TRUE(facade->news().jiangZJz_checkinOfAuthcodeQdztid(data.lectureCode, lecture.checkInId));
    }
    EXPECT_EQ(opened, 1);

    const auto courses = facade->news().KetKaoshiGetKsScheduList();
    ASSERT_TRUE(courses && !courses->empty());
    // Each answer supplies the key for the next request: the course gives the class code, the
    // class code the papers, and the paper's id the questions and the commit.
    const auto papers = facade->news().KetKaoshiKsStuPaperlistOfJxbcode(courses->front().classCode);
    ASSERT_TRUE(papers && !papers->empty());
    const auto paper = papers->front().id;
    const auto questions = facade->news().KetKaoshiKsStuSubjectlistOfPaperid(paper);
    ASSERT_TRUE(questions && !questions->empty());
    std::string answers;
    // Each answer is written as the question's id, a dot, the choice and a closing bar. With ids 7
    // and 8, the second a true-or-false question, the text is "7.A|8.对|". Whether the choices are
    // right is not looked at.
    for (const auto& q : *questions) answers += *q.id + "." + (q.type == "判断题" ? "对" : "A") + "|";
    // The same answers are sent twice, first with a wrong code, so a refused commit must leave the
    // paper open for the right one.
    EXPECT_TRUE(refusedWithWords(
        facade->news().KetKaoshiKsStuAnswerCommitOfVerifycodePsId_(std::string("0000"), answers, paper)));
    const auto committed = facade->news().KetKaoshiKsStuAnswerCommitOfVerifycodePsId_(data.quizCode, answers, paper);
    ASSERT_TRUE(committed);
    EXPECT_NE(committed->find("成功"), std::string::npos);  // the school's words come with its yes
}

TEST_F(LocalSchoolTest, AccountChangesAndNotificationAnswersAreAnsweredAsTheScreensExpect) {
    ASSERT_TRUE(login());
    EXPECT_TRUE(
        facade->main().modifyMailNewMailPassWord(std::nullopt, std::string("me@school.example"), data.password));
    // The address is the same as in the call before, so only the wrong password can be the cause
    // of the refusal.
    const auto wrongPassword = facade->main().modifyMailNewMailPassWord(std::nullopt, std::string("me@school.example"),
                                                                        std::string("x"));
    ASSERT_TRUE(wrongPassword.refused());
    EXPECT_EQ(wrongPassword.refusal().reason, "密码错误，邮箱未修改");
    EXPECT_TRUE(facade->main().modifyPhoneNumPassword(std::string("13800001234"), data.password));
    EXPECT_TRUE(facade->main().modifyPhoneNumPassword(std::string("13800001234"), std::string("x")).refused());
    // A completed profile counts at the next login.
    EXPECT_EQ(facade->isInfomation(), 0.0);
    // The facade takes its profile values from the login, so the change shows only after logging
    // in again. The address sent here also replaces the one set above.
    EXPECT_TRUE(facade->main().submitSelInfoPhoneQQ(std::string("new@school.example"), std::string("13800001234"),
                                                    std::nullopt));
    ASSERT_TRUE(login());
    EXPECT_EQ(facade->isInfomation(), 1.0);
    EXPECT_EQ(facade->mailAddress(), "new@school.example");
    EXPECT_TRUE(facade->main().addOpinion(std::string("希望增加空教室预约功能")));

    // The avatar comes back where the base screens look for it.
    const std::string jpeg = "\xFF\xD8\xFF\xE0 not really a picture";
    // The picture travels as base64 text inside the request and must come back as the same raw
    // bytes. It is fetched under the student's umcid, not under the file name given here.
    ASSERT_TRUE(facade->main().uploadHeadImageWithBinDataAndFileName(fnd::base64Encode(jpeg), std::string("345.jpg")));
    const auto got = talk(school->port(), "GET /head/" + data.umcid() + ".jpg HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_NE(got.find("image/jpeg"), std::string::npos);
    // The body is the end of the raw answer, so its last bytes, as many as the picture has, must
    // equal the picture.
    EXPECT_EQ(got.substr(got.size() - jpeg.size()), jpeg);

    // A vote counts once per answer; the counts read back; a receipt changes no count.
    const auto before = facade->main().getPelxSmsRecv(1002);
    ASSERT_TRUE(before);
    // Votes for two answers at once, each number closed by a '#'. The count is read before and
    // after, and the two readings must differ.
    ASSERT_TRUE(facade->main().savePelxSmsRecvVlause(1002, std::string("2#4#")));
    const auto voted = facade->main().getPelxSmsRecv(1002);
    ASSERT_TRUE(voted);
    EXPECT_NE(*voted, *before);
    EXPECT_TRUE(facade->main().savePelxSmsRecvVlause(1002, std::string(" ")));
    // Compared with the reading after the vote, so this must follow it: the blank text sent just
    // before is accepted but leaves the counts as they were.
    EXPECT_EQ(facade->main().getPelxSmsRecv(1002), voted);
    EXPECT_EQ(facade->main().savePelxSmsRecvVlause(1002, std::string("abc")).noAnswer(),
              NoAnswer::Unreadable);  // a fault
}

}  // namespace

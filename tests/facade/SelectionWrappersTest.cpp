// The course-registration, exam-deferral, project-registration and course-selection
// wrappers against the scripted server: the addresses, what each sends in which order, what
// each hands back, and the calls that send nothing.
#include <functional>

#include "TextWrapperCases.h"
#include "facade/AcademicRecords.h"
#include "facade/CourseSelectionCalls.h"
#include "facade/DeferralCalls.h"
#include "facade/EvaluationCalls.h"
#include "facade/ProjectCalls.h"
#include "facade/RegistrationCalls.h"
#include "facade/SelectionRecords.h"
#include "platform/foundation/Log.h"

using facadetest::FacadeTest;
using facadetest::kSoap12Type;
using facadetest::sentOperation;
using testsupport::Answer;

namespace {

// The spelling of the folder differs, KEY in these two paths and Key in the next two. Answers are
// queued by path, so the case must stay as it is.
const std::string kXkbmPath = "/KEY/PelxXkbmService.asmx";
const std::string kHksqPath = "/KEY/PelxhksqService.asmx";
const std::string kBmPath = "/Key/PELXBmService.asmx";
const std::string kMutualPath = "/Key/PELXMutualService.asmx";
using H = PELXWebServiceHelper;
using T = H::Text;

// Unlike a helper that adds the result element itself, this one takes it from the caller, so a
// test can also leave it out, as with an empty inner text.
Answer recordAnswer(const std::string& op, const std::string& inner) {
    return Answer::ok(testsupport::soapAnswer(soap::SoapVersion::Soap12, op, inner), kSoap12Type);
}
// The fault travels in an ok answer, so a wrapper has to find it in the body and cannot rely on
// the status.
Answer fault12() { return Answer::ok(testsupport::soapFault(soap::SoapVersion::Soap12, "x"), kSoap12Type); }

// What a typed reply shows of its value: an action's message, a page's "str", or that a
// record was read.
std::string shownOf(const std::string& message) { return message; }
// A page shows its note, not its rows, which lets the cases compare a page and an action message
// in the same way.
std::string shownOf(const Page<RegistrationRow>& page) { return page.note; }
// Overload resolution prefers the two plain functions above for a message and a registration page;
// the template takes the other record types, for which it is enough to know that they were read.
template <class Record>
std::string shownOf(const Record&) {
    return "read";
}
// Brings replies of different types down to one, so that a single table can hold them. A refusal
// or a missing answer goes through then() unchanged and can be compared in full.
template <class T>
Reply<std::string> shown(const Reply<T>& reply) {
    return reply.then([](const T& value) { return shownOf(value); });
}

// A JSON-text wrapper: asked with a successful document, a refusal and a fault, it answers
// what the document shows, the school's reason and no answer; the request goes to its
// address with its operation and its fields in order.
struct SelectionCase {
    const char* operation;
    // The facade is passed in at the call, so the table can be built without capturing the
    // fixture.
    std::function<Reply<std::string>(H&)> call;
    std::vector<std::string> fields;  // "name=value" in wire order
    // This is "ok" where the reply shows a text of the document, and "read" where it gives a
    // record that shownOf does not look into.
    std::string shownOnSuccess;
};

// The path and the prefix are the same for a whole service, so they are parameters and not part of
// each case.
void expectSelectionWrappers(testsupport::FakeHttpServer& server, H& facade, const std::string& path,
                             const std::string& prefix, const std::vector<SelectionCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        server.clearRequests();
        // The three answers are queued in the order in which the calls below use them up: success,
        // refusal, fault. Moving one means moving its expectation too.
        server.enqueueFor(path, facadetest::textAnswer(c.operation, facadetest::kDocument));
        server.enqueueFor(path, facadetest::textAnswer(c.operation, facadetest::kFailureDocument));
        server.enqueueFor(path,
                          Answer::withStatus(500, testsupport::soapFault(soap::SoapVersion::Soap11, "x"), "text/xml"));
        EXPECT_EQ(c.call(facade), Reply<std::string>(c.shownOnSuccess));
        // The refusal must carry the school's own reason and the default code; a reply with
        // another code would not be equal.
        EXPECT_EQ(c.call(facade), Reply<std::string>(Refusal{"不在规定时间内"}));
        EXPECT_EQ(c.call(facade), Reply<std::string>(NoAnswer::Unreadable));
        // The 3 matches the three calls just made. The outcome of a call must not change what it
        // sends, so the same fields hold for each of them.
        facadetest::expectAsked(server, path, prefix, c.operation, c.fields, 3);
    }
}

class SelectionWrappersTest : public FacadeTest {
protected:
    void SetUp() override {
        // The facade and the server belong to the base fixture, so its set-up has to run before
        // they are used here.
        FacadeTest::SetUp();
        // This number comes out as umcid in the registration and deferral requests and as mcid in
        // the project ones; xhsid comes out as xh in the course-selection ones.
        facade->setUmcid(1234);
        facade->setXhsid(std::string("20260001"));
        // Registration and deferral find their service below bname, while projects and course
        // selection each have an address of their own, set in the next lines.
        facade->setBname(server.url("/"));
        facade->setPELXBmServiceUrl(server.url(kBmPath));
        facade->setPELXMutualServiceUrl(server.url(kMutualPath));
    }
    // The index is checked by at(), so asking for a request that was not sent throws and fails the
    // test.
    std::vector<std::string> fieldsSent(std::size_t at, const std::string& prefix) {
        return sentOperation(server.requests().at(at).body, prefix).fields;
    }
};

}  // namespace

TEST_F(SelectionWrappersTest, RegistrationCallsGoToBnameWithTheirFieldsInOrder) {
    // The order in a method's name is not the order on the wire: Xk_kctx takes kcid before type
    // but sends type first, under the operation Xkbm_tx. The expected fields start with umcid,
    // which the caller does not pass.
    const std::vector<SelectionCase> cases = {
        {"Xk_xfyq", [](H& h) { return shown(h.registration().Xk_xfyq()); }, {"umcid=1234"}, "read"},
        {"Kxkc",
         [](H& h) { return shown(h.registration().KxkcOftypeXklbPagenowPagesize(T("9"), T("301"), 2, 20)); },
         {"umcid=1234", "type=9", "xklb=301", "pagenow=2", "pagesize=20"},
         "ok"},
        {"Yxkc",
         [](H& h) { return shown(h.registration().YxkcOftypeXklbPagenowPagesize(T("9"), std::nullopt, 1, 20)); },
         {"umcid=1234", "type=9", "pagenow=1", "pagesize=20"},
         "ok"},  // a missing value is left out
        {"Xk_xktj",
         [](H& h) {
             // The three texts are followed by the numbers 35, 40 and 1, which must land in yx, xx
             // and clfs. Swapping two of them would still compile, so different values are used.
             return shown(h.registration().Xk_xktjOfxsidXkjdidKxkcidYxXxClfs(T("x1"), T("301"), T("88"), 35, 40, 1));
         },
         {"umcid=1234", "xsid=x1", "xkjdid=301", "kxkcid=88", "yx=35", "xx=40", "clfs=1"},
         "ok"},
        {"Xkbm_tx",
         [](H& h) { return shown(h.registration().Xk_kctxOfkcidTypeSfkt(T("K1"), T("9"), 1)); },
         {"umcid=1234", "type=9", "kcid=K1", "sfkt=1"},
         "ok"},
        {"Cxbm_tjxq",
         [](H& h) { return shown(h.registration().Cxbm_tjxqOfIdBmzt(T("77"), T("1"))); },
         {"umcid=1234", "id=77", "bmzt=1"},
         "ok"},
        {"kjbm_tjxq",
         [](H& h) {
             // The kslx and pxlx values are the same here, so this case does not tell those two
             // apart; the other values are distinct.
             return shown(
                 h.registration().kjbm_tjxqOfsjidXsidKslxPxlxLxdh(T("5"), T("x2"), T("xx"), T("xx"), T("13800000000")));
         },
         {"umcid=1234", "sjid=5", "xsid=x2", "kslx=xx", "pxlx=xx", "lxdh=13800000000"},
         "ok"},
    };
    expectSelectionWrappers(server, *facade, kXkbmPath, "Xkbm", cases);
}

TEST_F(SelectionWrappersTest, DeferralCallsGoToBnameWithTheirFieldsInOrder) {
    // An empty text is sent as an empty field, as xnxq= and kcmc= show, whereas a missing value in
    // the registration calls is left out altogether.
    const std::vector<SelectionCase> cases = {
        {"Hksq_hdmcshzt", [](H& h) { return shown(h.deferral().Hksq_hdmcshzt()); }, {"umcid=1234", "xnxq="}, "read"},
        {"Hkdq_Kclb",
         [](H& h) {
             // The name is given before the state but sent after it: kcmc follows dmmc on the
             // wire. The characters of 可申请 travel as numeric references, 可 as &#x53EF;.
             return shown(h.deferral().Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(T("2026-1"), T("C7"), T(""),
                                                                                  T("可申请"), 2, 20));
         },
         {"umcid=1234", "xnxq=2026-1", "cjid=C7", "dmmc=&#x53EF;&#x7533;&#x8BF7;", "kcmc=", "pagenow=2", "pagesize=20"},
         "read"},
        {"Hkdq_Tjsq",
         [](H& h) { return shown(h.deferral().Hkdq_TjsqOfksqidHkyy(T("Q1"), T("sick"))); },
         {"umcid=1234", "ksqid=Q1", "hkyy=sick"},
         "ok"},
        {"Hkdq_DelDss",
         [](H& h) {
             // The reason "sick" is taken as an argument but does not appear among the expected
             // fields. The activity id comes last in the call and third among the caller's values
             // on the wire.
             return shown(h.deferral().Hkdq_DelDssOfksqidXnxqHkyyDmmcKcmcCjidPagenowPagesize(
                 T("Q1"), T("2026-1"), T("sick"), T("s"), T("c"), T("C7"), 1, 20));
         },
         {"umcid=1234", "ksqid=Q1", "xnxq=2026-1", "cjid=C7", "dmmc=s", "kcmc=c", "pagenow=1", "pagesize=20"},
         "read"},
    };
    expectSelectionWrappers(server, *facade, kHksqPath, "PELXHksqService", cases);
}

TEST_F(SelectionWrappersTest, APageBelowOneIsNeverAskedFor) {
    // Pages count from 1. For 0 or -1 the wrapper answers NotReached by itself, and the request
    // count at the end proves that nothing went out.
    EXPECT_EQ(facade->registration().KxkcOftypeXklbPagenowPagesize(T("9"), T("301"), 0, 20).noAnswer(),
              NoAnswer::NotReached);
    EXPECT_EQ(facade->registration().YxkcOftypeXklbPagenowPagesize(T("9"), T("20"), -1, 20).noAnswer(),
              NoAnswer::NotReached);
    EXPECT_EQ(
        facade->deferral().Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(T("t"), T("c"), T(""), T("s"), 0, 20).noAnswer(),
        NoAnswer::NotReached);
    EXPECT_EQ(facade->projects().viewProjectList(0).noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SelectionWrappersTest, ProjectsComeAsTheyAreAndASubmissionNeedsOnlyItsAnswer) {
    // The second project has neither a name nor an id, only a description, and must still be kept
    // as a row.
    const std::string projects =
        "<Prog><lname>机器人竞赛</lname><lid>L7</lid></Prog><Prog><describe>d</describe></Prog>";
    // The five answers up to the 404 are used up by the five calls below in the same order.
    server.enqueueFor(kBmPath,
                      recordAnswer("studentBMView", "<studentBMViewResult>" + projects + "</studentBMViewResult>"));
    server.enqueueFor(kBmPath, recordAnswer("studentBMOK", "<studentBMOKResult/>"));
    // This answer has no result element at all, and the submission still counts as done; for the
    // lists of course selection the same lack is a failure.
    server.enqueueFor(kBmPath, recordAnswer("studentBMDO", ""));
    server.enqueueFor(kBmPath, fault12());
    server.enqueueFor(kBmPath, Answer::withStatus(404, "<html/>", "text/html"));

    const auto rows = facade->projects().viewProjectList(2);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->rows.size(), 2u);  // no course-row filter: neither has a selection number
    EXPECT_EQ(rows->rows[0].lname, "机器人竞赛");
    // Two rows are far from a full page, yet more may follow, because a project list goes on until
    // an empty page comes.
    EXPECT_TRUE(rows->more);
    const auto chosen = facade->projects().viewSelectedProjectList();
    ASSERT_TRUE(chosen);
    // An empty result element is an answer with no rows, not a failure.
    EXPECT_TRUE(chosen->empty());
    EXPECT_TRUE(facade->projects().submitSelectedProjectList(T("L7/")));
    // The same call as before now meets the fault, so an answer is enough for a submission only if
    // it is not a fault.
    EXPECT_EQ(facade->projects().submitSelectedProjectList(T("L7/")).noAnswer(), NoAnswer::Unreadable);
    // The server did reply, with a status of 404 and HTML, so the reason is Unreadable and not
    // NotReached.
    EXPECT_EQ(facade->projects().viewProjectList(1).noAnswer(), NoAnswer::Unreadable);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].requestLine, "POST " + kBmPath + " HTTP/1.1");
    EXPECT_EQ(requests[0].header("Content-Type"), kSoap12Type);
    EXPECT_EQ(fieldsSent(0, "PELXBmService"), (std::vector<std::string>{"mcid=1234", "pagenow=2"}));
    EXPECT_EQ(fieldsSent(1, "PELXBmService"), std::vector<std::string>{"mcid=1234"});
    // The text goes out as it was given, with its closing slash.
    EXPECT_EQ(fieldsSent(2, "PELXBmService"), (std::vector<std::string>{"mcid=1234", "lBox=L7/"}));
}

TEST_F(SelectionWrappersTest, CourseSelectionListsLoseRowsWithoutASelectionNumber) {
    // The rows cover a number, no xkkh element, an empty one and a 0. Only a missing or empty
    // number drops a row, so a and d remain; 0 is a number like another.
    const std::string rows =
        "<Prog_XK><xkkh>2</xkkh><kcmc>a</kcmc></Prog_XK><Prog_XK><kcmc>b</kcmc></Prog_XK>"
        "<Prog_XK><xkkh></xkkh><kcmc>c</kcmc></Prog_XK><Prog_XK><xkkh>0</xkkh><kcmc>d</kcmc></Prog_XK>";
    // In the call with a day the page comes first and the week second, but week goes out before
    // pagenum: ("2", "3") becomes week=3 and pagenum=2.
    const struct {
        const char* operation;
        std::function<Reply<std::vector<ElectiveCourse>>(H&)> call;
        std::vector<std::string> fields;
    } cases[] = {
        {"XK_GetTykCourseTo",
         [](H& h) { return h.unreached().getNotSelectCourses(T("1")); },
         {"xh=20260001", "pagenum=1"}},
        {"XK_GetTykCourseOk", [](H& h) { return h.unreached().getYesSelectCourses(); }, {"xh=20260001"}},
        {"XK_GetXxkCourseTo",
         [](H& h) { return h.unreached().getXXNotSelectCoursesDay(T("2"), T("3")); },
         {"xh=20260001", "week=3", "pagenum=2"}},
        {"XK_GetXxkCourseOk", [](H& h) { return h.unreached().getXXYesSelectCourses(); }, {"xh=20260001"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        const std::string op = c.operation;
        server.clearRequests();
        server.enqueueFor(kMutualPath, recordAnswer(op, "<" + op + "Result>" + rows + "</" + op + "Result>"));
        // The only row here lacks its number, so the filter leaves an empty list.
        server.enqueueFor(kMutualPath,
                          recordAnswer(op, "<" + op + "Result><Prog_XK><kcmc>b</kcmc></Prog_XK></" + op + "Result>"));
        server.enqueueFor(kMutualPath, recordAnswer(op, ""));
        const auto kept = c.call(*facade);
        ASSERT_TRUE(kept);
        ASSERT_EQ(kept->size(), 2u);
        EXPECT_EQ((*kept)[0].kcmc, "a");
        EXPECT_EQ((*kept)[1].kcmc, "d");
        const auto emptied = c.call(*facade);
        // A list that lost its rows to the filter is still an answer and must not turn into a
        // failure.
        ASSERT_TRUE(emptied);
        EXPECT_TRUE(emptied->empty());
        EXPECT_EQ(c.call(*facade).noAnswer(), NoAnswer::Unreadable);  // no result element
        EXPECT_EQ(fieldsSent(0, "PELXMutualService"), c.fields);
    }
}

TEST_F(SelectionWrappersTest, CourseSelectionTextsAndTheCallsThatSendNothing) {
    // Submitting for XK_XxkCourseDo sends several numbers in one field, xkkhlbox=2,3, while the
    // other three send a single xkkh. The course description goes out with kcdm alone, without the
    // student number.
    const struct {
        const char* operation;
        std::function<Reply<std::string>(H&)> call;
        std::vector<std::string> fields;
    } cases[] = {
        {"XK_TykCourseDo",
         [](H& h) { return h.unreached().submitSelectCoursesOfCourseId(T("2")); },
         {"xh=20260001", "xkkh=2"}},
        {"XK_TykCourseExDo",
         [](H& h) { return h.unreached().deleteSelectCoursesOfCourseId(T("2")); },
         {"xh=20260001", "xkkh=2"}},
        {"XK_XxkCourseDo",
         [](H& h) { return h.unreached().submitXXSelectCoursesOfCourseId(T("2,3")); },
         {"xh=20260001", "xkkhlbox=2,3"}},
        {"XK_XxkCourseExDo",
         [](H& h) { return h.unreached().deleteXXSelectCoursesOfCourseId(T("3")); },
         {"xh=20260001", "xkkh=3"}},
        {"XK_GETKCJJ", [](H& h) { return h.unreached().showXXSelectCoursesInfoOfkcdm(T("GX01")); }, {"kcdm=GX01"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        const std::string op = c.operation;
        server.clearRequests();
        // The result is plain text here, so it is handed back as it stands and not read as a JSON
        // document.
        server.enqueueFor(kMutualPath, recordAnswer(op, "<" + op + "Result>done</" + op + "Result>"));
        server.enqueueFor(kMutualPath, fault12());
        EXPECT_EQ(c.call(*facade), Reply<std::string>("done"));
        EXPECT_EQ(c.call(*facade).noAnswer(), NoAnswer::Unreadable);
        // The action header is the service namespace followed directly by the operation, with no
        // quotes around it.
        EXPECT_EQ(server.requests().at(0).header("SOAPAction"), std::string(soap::kServiceNamespaceURI) + op);
        EXPECT_EQ(fieldsSent(0, "PELXMutualService"), c.fields);
    }

    // The requests of the loop are removed so that the count of 0 at the end speaks for the three
    // calls below alone.
    server.clearRequests();
    // The lesson list is an answered empty last page: the list says there is nothing to choose.
    const auto lessons = facade->courseSelection().viewLessonList(1);
    ASSERT_TRUE(lessons);
    EXPECT_TRUE(lessons->rows.empty());
    EXPECT_FALSE(lessons->more);
    // Unlike the lesson list, these two report NotReached, so a caller cannot take them for an
    // empty selection or a submission that went through.
    EXPECT_EQ(facade->courseSelection().viewSelectedLessonList().noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(facade->courseSelection().submitSelectedLessonList(T("2,1/")).noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(SelectionWrappersTest, WithoutASessionNothingIsSent) {
    // This replaces the facade that the set-up filled with an account and addresses by one on
    // which the test sets nothing.
    facade = PELXWebServiceHelper::alloc();
    EXPECT_EQ(facade->registration().Xk_xfyq().noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(facade->deferral().Hksq_hdmcshzt().noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(facade->projects().viewSelectedProjectList().noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(facade->projects().submitSelectedProjectList(T("x")).noAnswer(), NoAnswer::NotReached);
    // The course-selection call is checked too, because it depends on xhsid and its own address
    // and not on umcid.
    EXPECT_EQ(facade->unreached().getYesSelectCourses().noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(server.requestCount(), 0u);
}

// The request is written to the console as it is sent, so what a student typed must be replaced
// there while the request keeps it.
TEST_F(SelectionWrappersTest, APhoneNumberAndTypedTextsReachTheConsoleOnlyMaskedOrAsTheirLength) {
    // The replies do not matter here and are not looked at; a default 404 spares the test an
    // answer for each service.
    server.setDefault(Answer::withStatus(404));
    // The capture has to exist before the calls, since it is their console output that is
    // searched.
    fnd::LogCapture log;
    facade->registration().kjbm_tjxqOfsjidXsidKslxPxlxLxdh(T("5"), T("x2"), T("xx"), T("xx"), T("13812345678"));
    facade->deferral().Hkdq_TjsqOfksqidHkyy(T("Q1"), T("家中有事<急>"));
    // The text counts nine characters: "1#" is two, 讲得清楚 four, the comma one and "2#" two. The
    // reason above counts seven, with its angle brackets.
    facade->evaluation().JxpcSubmitOfpj09idStr_pj0601Str_pj03(T("901"), T("101,112"), T("1#讲得清楚,2#"));
    ASSERT_EQ(server.requestCount(), 3u);
    // Chinese characters travel as numeric references, so the search is for those of 家 and 讲, the
    // first typed character of each text; searching for the characters themselves would prove
    // nothing about the body.
    for (const char* typed : {"13812345678", "&#x5BB6;", "&#x8BB2;"}) EXPECT_FALSE(log.contains(typed)) << typed;
    EXPECT_TRUE(log.contains(":lxdh>******</")) << log.joined();
    EXPECT_TRUE(log.contains(":hkyy>[7 characters]</")) << log.joined();
    EXPECT_TRUE(log.contains(":str_pj03>[9 characters]</")) << log.joined();
    // What is not typed by the student stays readable.
    EXPECT_TRUE(log.contains(":ksqid>Q1</")) << log.joined();
}

TEST_F(SelectionWrappersTest, AnswersReachTheConsoleWithReasonsPhoneNumbersAndSuggestionsMasked) {
    // The rows vary what a mask must cope with: spaces around the colon, escaped quotes inside a
    // reason, an empty reason, and a phone number given once as a text and once as a bare number.
    const std::string deferrals =
        R"({"resHea":{"ErrorCode":"SUCCESS"},"hkkc":[{"kcmc":"高等数学","hkyy":"比赛冲突","ksqid":"Q1"},)"
        R"({"kcmc":"线性代数","hkyy" : "家中有事\"急\"","lxdh":"13812345678","ksqid":"Q2"},{"hkyy":"","lxdh":13900000000}]})";
    // The name xsjy stands both for the object and for the text inside it. Only the inner text is
    // the student's, so jylb next to it must stay readable.
    const std::string result = R"({"resHea":{"ErrorCode":"SUCCESS"},"xsjy":{"jylb":"其他建议","xsjy":"讲得清楚"}})";
    // Replaces byte by byte, which is harmless for UTF-8 because the three characters looked for
    // are ASCII and do not occur inside a longer sequence. Run twice, a quote becomes &quot; and
    // then &amp;quot;.
    const auto escaped = [](const std::string& text) {
        std::string out;
        for (char c : text) {
            if (c == '&') out += "&amp;";
            else if (c == '<') out += "&lt;";
            else if (c == '"') out += "&quot;";
            else out += c;
        }
        return out;
    };
    // The documents as they stand in the answer's text, and escaped twice as the school writes them.
    for (const bool twice : {false, true}) {
        SCOPED_TRACE(twice ? "escaped twice" : "as they stand");
        const auto wire = [&](const std::string& text) { return twice ? escaped(escaped(text)) : text; };
        server.enqueueFor(kHksqPath, facadetest::textAnswer("Hkdq_Kclb", wire(deferrals)));
        server.enqueueFor("/KEY/PELXJxpcService.asmx", facadetest::textAnswer("JxpcXsck", wire(result)));
        // A new capture in each round keeps the words of one form from passing or failing the
        // checks of the other.
        fnd::LogCapture log;
        // What the screens read is unchanged.
        const auto page = facade->deferral().Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(T("2026-1"), T("C7"), T(""),
                                                                                        T("可申请"), 1, 20);
        ASSERT_TRUE(page);
        ASSERT_EQ(page->rows.size(), 3u);
        EXPECT_EQ(page->rows[1].kcmc, "线性代数");
        // The caller gets the whole reason with its quotes decoded, which shows that masking
        // touches the console text and not the document that is read.
        EXPECT_EQ(page->rows[1].hkyy, "家中有事\"急\"");
        EXPECT_EQ(page->rows[0].ksqid, "Q1");
        const auto evaluated = facade->evaluation().JxpcXsckOfpj09id(T("900"));
        // The suggestion is optional, so it is checked together with the reply before it is
        // dereferenced.
        ASSERT_TRUE(evaluated && evaluated->suggestion);
        EXPECT_EQ(evaluated->suggestion->xsjy, "讲得清楚");
        for (const char* personal : {"比赛冲突", "家中有事", "13812345678", "13900000000", "讲得清楚"})
            EXPECT_FALSE(log.contains(personal)) << personal << "\n" << log.joined();
        // The lengths count decoded characters: 比赛冲突 and 讲得清楚 give 4, and 家中有事"急" gives 7, with
        // each quote as one character however it was escaped. The stars stand for the phone
        // numbers.
        for (const char* masked : {"[4 characters]", "[7 characters]", "******"})
            EXPECT_TRUE(log.contains(masked)) << masked << "\n" << log.joined();
        // What the student did not write stays readable.
        for (const char* kept : {"高等数学", "Q2", "其他建议", "SUCCESS"}) EXPECT_TRUE(log.contains(kept)) << kept;
    }
}

// The facade's service wrappers against the scripted server: the one call pattern, what
// each wrapper sends, the filters and text rules, the click upload.
#include <atomic>
#include <functional>
#include <limits>
#include <thread>

#include "facade/MainCalls.h"
#include "facade/NewsCalls.h"
#include "facade/NewsRecords.h"
#include "facade/UnreachedCalls.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "soap/core/ServiceTraits.h"
#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/core/SoapRecord.h"
#include "soap/core/SoapXml.h"
#include "soap/main/PELXMainServiceRecords.h"
#include "soap/news/PELXNewsServiceRecords.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"
#include "support/facade/FacadeTestSupport.h"
#include "support/soap/ServiceClientTesting.h"

using facadetest::FacadeTest;
using facadetest::kMainPath;
using facadetest::sentOperation;
using testsupport::Answer;
using testsupport::soap11Answer;

namespace {

const std::string kNewsPath = "/key/PELXNewsService.asmx";
const std::string kOrclPath = "/ORCL/PELXMainService.asmx";
const std::string kKeyPath = "/KEY/PELXNewsService.asmx";
const std::string kSoap11Type = "text/xml; charset=utf-8";
// Ends in a slash because the expected SOAPAction header is this text with the operation name put
// directly after it.
const std::string kNamespace = "http://www.pelx.example/pelxwebservice/";

// The inner text is the whole content of the response element, so a caller must supply the Result
// element itself. An empty inner gives a well-formed response without a result, which the tests
// expect to be read as no answer.
Answer soapOk(const std::string& operation, const std::string& inner) {
    return Answer::ok(soap11Answer(operation, inner), kSoap11Type);
}

// Takes the operation's name on the wire, such as "Exam" for getExamList. With empty structs the
// Result element is still there, and the wrappers read that as an answered, empty list; leaving
// the element out altogether is a failure.
std::string rows(const std::string& operation, const std::string& structs) {
    return "<" + operation + "Result>" + structs + "</" + operation + "Result>";
}

// The two ids differ so that a sent field shows which one a wrapper took: mcid=345 is the umcid
// sent under the name mcid, while mcid=12 is the mcid itself. The expected fields of the whole
// file rest on these two numbers.
class WrappersTest : public FacadeTest {
protected:
    void SetUp() override {
        // The base set-up has to run first, because the lines below already use the facade and the
        // running server's addresses.
        FacadeTest::SetUp();
        facade->setUmcid(345);
        facade->setMcid(12);
        facade->setLoginname(std::string("20260001"));
        facade->setBname(server.url("/"));
        facade->setPELXNewsServiceUrl_Key(server.url(kNewsPath));
        facade->setPELXMainServiceUrl_ORCL(server.url(kOrclPath));
        facade->setPELXMainServiceUrl_Key(server.url(kKeyPath));
    }
};

}  // namespace

// ---------------------------------------------------------------- the call pattern

TEST_F(WrappersTest, TheFirstResponsePartIsTakenAndEveryCallHasItsOwnBinding) {
    // Built by hand because soap11Answer is given a single operation, and this body needs two
    // response elements. If the parts were merged the list would have three rows, and if the last
    // part won it would hold "other"; the right result is exactly "first" and "second".
    const std::string twoParts =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<GetTodayListResponse xmlns=\"" +
        kNamespace + "\">" +
        rows("GetTodayList",
             "<PublicStruct><Lesson>first</Lesson></PublicStruct>"
             "<PublicStruct><Lesson>second</Lesson></PublicStruct>") +
        "</GetTodayListResponse><GetTodayListResponse xmlns=\"" + kNamespace + "\">" +
        rows("GetTodayList", "<PublicStruct><Lesson>other</Lesson></PublicStruct>") +
        "</GetTodayListResponse></soap:Body></soap:Envelope>";
    // The delay keeps the first call waiting long enough for the block queued on the main queue to
    // run inside that wait.
    server.enqueueFor(kNewsPath, Answer::ok(twoParts, kSoap11Type).delay(0.1));
    server.enqueueFor(kMainPath,
                      soapOk("ververifynew_B", "<ververifynew_BResult><string>v</string></ververifynew_BResult>"));
    // A second call started while the first waits (the wait runs the main run loop) has a
    // binding of its own and does not disturb the first.
    std::optional<Reply<std::vector<std::string>>> nested;
    // Queued before the first call starts, so the block runs when getTodayList spins the main run
    // loop. It writes to a local by reference, and therefore has to finish before the test
    // returns; the check on nested below proves that it ran.
    fnd::mainQueue().async([&] { nested = facade->unreached().versionUpdate(); });

    const auto first = facade->news().getTodayList();
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 2u);
    EXPECT_EQ((*first)[0].name, NewsText("first"));
    EXPECT_EQ((*first)[1].name, NewsText("second"));

    // Two questions in one: the outer optional is set only if the block ran, and the inner reply
    // is true only if its call was answered. The double dereference on the next line needs both.
    ASSERT_TRUE(nested && *nested);
    EXPECT_EQ(**nested, std::vector<std::string>{"v"});

    // One request for each call: neither was repeated or swallowed by the other.
    EXPECT_EQ(server.requestCount(), 2u);
}

TEST_F(WrappersTest, OnlyTheNewsServiceEntersItsNameForTheSharedNamespace) {
    auto& registry = SoapNamespaceRegistry::sharedInstance();
    // The registry is shared by the whole process, so names entered by earlier tests would make
    // the nullopt checks below fail. Clearing it makes the result independent of the order in
    // which tests run.
    registry.clearForTesting();
    auto sharedName = [&] { return registry.prefixForNamespace(soap::kServiceNamespaceURI); };
    const std::string versionAnswer = "<ververify_BResult><string>v</string></ververify_BResult>";
    // Runs a login, a main-service call and the address query without touching the news service,
    // so it can be used before and after the news call to show that the registry stays as it was.
    // An ASSERT in a lambda leaves the lambda alone, not the test.
    auto loginAndMainCalls = [&] {
        ASSERT_TRUE(loginWith("<bname>" + server.url("/") + "</bname><bid>12</bid><umcid>345</umcid>"));
        server.enqueueFor(kMainPath, soapOk("ververify_B", versionAnswer));
        EXPECT_TRUE(facade->main().versionUpdateNew());
        EXPECT_FALSE(facade->unreached().getServerAddress().empty());
    };

    loginAndMainCalls();
    EXPECT_EQ(sharedName(), std::nullopt);
    EXPECT_EQ(registry.prefixForNamespace(soap::kXsdNamespace), std::nullopt);

    // An empty list is enough here, since the test needs the news service to be used and answered,
    // not to return rows. That one call brings in both the service's own name and the xsd prefix.
    server.enqueueFor(kNewsPath, soapOk("GetTodayList", rows("GetTodayList", "")));
    EXPECT_TRUE(facade->news().getTodayList());
    EXPECT_EQ(sharedName(), "PELXNewsService");
    EXPECT_EQ(registry.prefixForNamespace(soap::kXsdNamespace), "xsd");

    loginAndMainCalls();  // later logins and main-service calls leave it so
    EXPECT_EQ(sharedName(), "PELXNewsService");
}

// Sends the same broken answers through a list wrapper and a text wrapper, and checks that a
// failure is neither an answer nor a refusal. Refusals are kept for replies in which the school
// itself said no.
TEST_F(WrappersTest, EveryKindOfFailureGivesNothing) {
    struct Case {
        const char* name;
        Answer answer;
    };
    const std::string fault =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
        "<faultcode>soap:Server</faultcode><faultstring>boom</faultstring></soap:Fault></soap:Body></soap:Envelope>";
    // The cases go from the transport up to the content: HTTP errors, a body that breaks off, a
    // connection closed without a byte, and last a valid envelope whose response has no Result
    // element.
    const std::vector<Case> cases = {
        {"fault", Answer::withStatus(500, fault, kSoap11Type)},
        {"http error", Answer::withStatus(404, "not here", "text/html")},
        {"unparsable", Answer::ok("<soap:Envelope><soap:Body><GetTodayListResponse>", kSoap11Type)},
        {"cut", Answer::cut(soap11Answer("GetTodayList", rows("GetTodayList", "<PublicStruct/>")), 40, kSoap11Type)},
        {"closed", Answer::closeWithoutAnswer()},
        {"no result", soapOk("GetTodayList", "")},
    };
    for (const auto& c : cases) {
        server.enqueueFor(kNewsPath, c.answer);
        // This local hides the helper function of the same name for the rest of the loop body, so
        // answers that need the helper have to be built in the table above.
        const auto rows = facade->news().getTodayList();
        EXPECT_FALSE(rows) << c.name;
        EXPECT_FALSE(rows.refused()) << c.name;  // no answer, whatever went wrong
        // The same holds for text, boolean and numeric results.
        server.enqueueFor(kMainPath, c.answer);
        EXPECT_FALSE(facade->main().addOpinion(std::string("x"))) << c.name;
    }
    // Failures are told through the reply alone. A wrapper that put up an alert by itself would
    // fail here.
    EXPECT_TRUE(alerts().empty());
}

// The engine tells why no answer came, and every call's reply says so.
TEST_F(WrappersTest, AFailedCallSaysWhyNoAnswerCame) {
    const std::string fault =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><soap:Fault>"
        "<faultcode>soap:Server</faultcode><faultstring>boom</faultstring></soap:Fault></soap:Body></soap:Envelope>";
    const Answer counts = soapOk("getPelxSmsRecv",
                                 "<getPelxSmsRecvResult><Subcount>1|2</Subcount></getPelxSmsRecvResult>");
    struct Case {
        const char* name;
        Answer answer;
        std::optional<NoAnswer> why;  // none: answered
    };
    // NotReached means that no response came back; Unreadable means that one came but holds no
    // usable result. The HTTP status does not decide between them: a fault is Unreadable with 500
    // and with 200, and so is a well-formed response that belongs to another operation.
    const std::vector<Case> cases = {
        {"a good answer", counts, std::nullopt},
        {"closed without an answer", Answer::closeWithoutAnswer(), NoAnswer::NotReached},
        {"HTTP 500", Answer::withStatus(500, "oops", "text/html"), NoAnswer::Unreadable},
        {"a fault", Answer::withStatus(500, fault, kSoap11Type), NoAnswer::Unreadable},
        {"a fault with 200", Answer::ok(fault, kSoap11Type), NoAnswer::Unreadable},
        {"not XML", Answer::ok("<<< garbage", kSoap11Type), NoAnswer::Unreadable},
        {"another operation's answer", soapOk("savePelxSmsRecv", ""), NoAnswer::Unreadable},
    };
    for (const auto& c : cases) {
        server.enqueueFor(kOrclPath, c.answer);
        const auto reply = facade->main().getPelxSmsRecv(5.0);
        // The three checks together pin the reply to one state: with a reason it is neither
        // answered nor refused, and without one it is answered.
        EXPECT_EQ(reply.noAnswer(), c.why) << c.name;
        EXPECT_EQ(reply.answered(), !c.why) << c.name;
        EXPECT_FALSE(reply.refused()) << c.name;
    }

    // The inner block ends the second server's life while its address is kept, so the next call
    // goes to a port where nothing listens any more. That is a refused connection, as opposed to
    // one that is accepted and then closed.
    std::string gone;
    {
        testsupport::FakeHttpServer closed;
        gone = closed.url(kOrclPath);
    }
    facade->setPELXMainServiceUrl_ORCL(gone);
    EXPECT_EQ(facade->main().getPelxSmsRecv(5.0).noAnswer(), NoAnswer::NotReached) << "refused connection";
    EXPECT_TRUE(alerts().empty());
}

// The call blocks the main thread, so a second thread has to move the test clock. It first waits
// until the request has arrived; time advanced earlier would not count against the wait being
// measured.
TEST_F(WrappersTest, ASilentServerEndsInNothingAfterTheBindingsTimeOut) {
    server.enqueueFor(kNewsPath, Answer::silent());
    std::atomic<bool> returned{false};
    std::thread driver([&] {
        ASSERT_TRUE(server.waitForRequests(1));
        // 9.5 seconds must not end the call and 10.5 must, which places the news binding's
        // time-out between the two without waiting in real time.
        clock->advance(9.5);
        EXPECT_FALSE(returned.load());
        clock->advance(1.0);
    });
    EXPECT_EQ(facade->unreached().getNewsDetailWithNewsId(9.0).noAnswer(), NoAnswer::TimedOut);
    // Set only after the call has come back, so the driver's check at 9.5 seconds would see an
    // early return. The join keeps the thread from outliving the locals it holds by reference.
    returned = true;
    driver.join();

    // The main service waits 30 seconds, and says it timed out.
    server.enqueueFor(kOrclPath, Answer::silent());
    returned = false;
    std::thread mainDriver([&] {
        // The server's count runs on from the first half of the test, so the main service's
        // request is the second one. Waiting for 1 would return at once and could move the clock
        // before this call was sent.
        ASSERT_TRUE(server.waitForRequests(2));
        clock->advance(29.5);
        EXPECT_FALSE(returned.load());
        clock->advance(1.0);
    });
    EXPECT_EQ(facade->main().getPelxSmsRecv(5.0).noAnswer(), NoAnswer::TimedOut);
    returned = true;
    mainDriver.join();
}

// Replaces the fixture's prepared facade with a fresh one that has a user id but no service
// addresses. The calls must end as NotReached, and the request count of zero shows that no address
// was made up or left over from the earlier facade.
TEST_F(WrappersTest, BeforeALoginNothingIsSent) {
    facade = PELXWebServiceHelper::alloc();  // only the fixed main address is known
    facade->setUmcid(345);
    EXPECT_EQ(facade->news().getTodayList().noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(facade->news().ketDianMingCheckin_stuOfAuthcodeQdztid(std::string("1234"), std::string("9")).noAnswer(),
              NoAnswer::NotReached);
    EXPECT_EQ(facade->main().getPelxSmsRecv(5.0).noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(
        facade->main().uploadHeadImageWithBinDataAndFileName(std::string("QUJD"), std::string("345.jpg")).noAnswer(),
        NoAnswer::NotReached);
    EXPECT_FALSE(facade->unreached().viewContent(std::string("studystate")));
    EXPECT_EQ(server.requestCount(), 0u);
}

// ---------------------------------------------------------------- what each wrapper sends

TEST_F(WrappersTest, EachWrapperSendsItsOperationToItsAddressWithItsFieldsInOrder) {
    using H = PELXWebServiceHelper;
    // The prefix is the one expected on the operation's elements and follows the service, not the
    // path: calls to kKeyPath carry the main service's prefix although that path ends in the news
    // service's name. Each field is written as name=value.
    struct Case {
        const char* wrapper;
        std::function<void(H&)> call;
        std::string path;
        std::string prefix;
        std::string operation;
        std::vector<std::string> fields;
    };
    const std::string news = "PELXNewsService", main = "PELXMainService";
    const std::vector<std::string> user{"umcid=345"};
    const H::Text a{"A1"};
    // Nil arguments are not treated alike: a nil bid or old mail address is left out, a nil QQ
    // goes out as one space, and the old phone number is sent as an empty element. Numbers passed
    // as 9.0 or 5.0 appear on the wire as "9" and "5".
    const std::vector<Case> cases = {
        {"getScheduleList", [](H& h) { h.news().getScheduleList(); }, kNewsPath, news, "GetScheduleList", user},
        {"getScheduleListOfWeekType 1",
         [](H& h) { h.news().getScheduleListOfWeekType(1); },
         kNewsPath,
         news,
         "GetScheduleList",
         {"umcid=345", "type=1"}},
        {"getScheduleListOfWeekType 0",
         [](H& h) { h.news().getScheduleListOfWeekType(0); },
         kNewsPath,
         news,
         "GetScheduleList",
         {"umcid=345", "type=0"}},
        {"getTodayList", [](H& h) { h.news().getTodayList(); }, kNewsPath, news, "GetTodayList", user},
        {"getNewsWithNews_idAndTopnum",
         [](H& h) { h.news().getNewsWithNews_idAndTopnum(7, 20); },
         kNewsPath,
         news,
         "GetNewsList",
         {"news_id=7", "topnum=20"}},
        {"getMark", [](H& h) { h.news().getMark(); }, kNewsPath, news, "Mark", user},
        {"getExamList", [](H& h) { h.news().getExamList(); }, kNewsPath, news, "Exam", user},
        {"getSec", [](H& h) { h.news().getSec(); }, kNewsPath, news, "Sec", user},
        {"getNexttermyLesson", [](H& h) { h.news().getNexttermyLesson(); }, kNewsPath, news, "NexttermyLesson", user},
        {"getStudyState", [](H& h) { h.news().getStudyState(); }, kNewsPath, news, "StudyState", user},
        {"morning",
         [&](H& h) { h.news().getClassroomMorningOfJsmc(a); },
         kNewsPath,
         news,
         "ClassroomMorning",
         {"umcid=345", "jsmc=A1"}},
        {"afternoon",
         [&](H& h) { h.news().getClassRoomAfternoonOfJsmc(a); },
         kNewsPath,
         news,
         "ClassroomAfternoon",
         {"umcid=345", "jsmc=A1"}},
        {"night",
         [&](H& h) { h.news().getClassroomNightOfJsmc(a); },
         kNewsPath,
         news,
         "ClassroomNight",
         {"umcid=345", "jsmc=A1"}},
        {"day",
         [&](H& h) { h.news().getClassroomDayOfJsmc(a); },
         kNewsPath,
         news,
         "ClassroomDay",
         {"umcid=345", "jsmc=A1"}},
        {"next lesson",
         [&](H& h) { h.news().getClassroomNextlesoonOfJsmc(a); },
         kNewsPath,
         news,
         "ClassroomNextlesoon",
         {"umcid=345", "jsmc=A1"}},
        {"next day",
         [&](H& h) { h.news().getClassroomnextDayOfJsmc(a); },
         kNewsPath,
         news,
         "ClassroomNextday",
         {"umcid=345", "jsmc=A1"}},
        {"getDeptPhoneByPage_S",
         [](H& h) { h.news().getDeptPhoneByPage_S(2); },
         kNewsPath,
         news,
         "GetDeptPhoneByPage_S",
         {"umcid=345", "page=2"}},
        {"getNewsDetailWithNewsId",
         [](H& h) { h.unreached().getNewsDetailWithNewsId(9.0); },
         kNewsPath,
         news,
         "GetNewsDetail",
         {"newsid=9"}},
        {"getLessonProgressListOfKcid",
         [](H& h) { h.news().getLessonProgressListOfKcid(std::string("K1")); },
         kNewsPath,
         news,
         "GetLessonProgressList",
         {"kcid=K1"}},
        {"studentAllTermMarkList", [](H& h) { h.news().studentAllTermMarkList(); }, kNewsPath, news, "GetMyGrades",
         user},
        {"ketDianMingGetScheduList", [](H& h) { h.news().ketDianMingGetScheduList(); }, kNewsPath, news,
         "GetDmScheduList", user},
        {"roll-call state",
         [](H& h) {
             h.news().ketDianMingDmStuGetStateOfKcidBidWeeknumWeekJieciXnxq(std::string("k"), std::nullopt,
                                                                            std::string("5"), std::string("3"),
                                                                            std::string("1-2"), std::string("2026-1"));
         },
         kNewsPath,
         news,
         "DmStuGetState",
         {"umcid=345", "kcid=k", "weeknum=5", "week=3", "jieci=1-2", "xnxq=2026-1"}},  // a nil bid stays out
        {"roll-call check-in",
         [](H& h) { h.news().ketDianMingCheckin_stuOfAuthcodeQdztid(std::string("1234"), std::string("q9")); },
         kNewsPath,
         news,
         "Checkin_stu",
         {"authcode=1234", "qdztid=q9", "umcid=345"}},
        {"jiangZGetJzlb", [](H& h) { h.news().jiangZGetJzlb(); }, kNewsPath, news, "GetJzlb", user},
        {"lecture state",
         [](H& h) { h.news().jiangZJzStuGetStateOfJzbh(std::string("j7")); },
         kNewsPath,
         news,
         "JzStuGetState",
         {"umcid=345", "jzbh=j7"}},
        {"lecture check-in",
         [](H& h) { h.news().jiangZJz_checkinOfAuthcodeQdztid(std::string("55"), std::string("q1")); },
         kNewsPath,
         news,
         "jz_checkin",
         {"authcode=55", "qdztid=q1", "umcid=345"}},
        {"KetKaoshiGetKsScheduList", [](H& h) { h.news().KetKaoshiGetKsScheduList(); }, kNewsPath, news,
         "GetKsScheduList", user},
        {"paper list",
         [](H& h) { h.news().KetKaoshiKsStuPaperlistOfJxbcode(std::string("b1")); },
         kNewsPath,
         news,
         "KsStuPaperlist",
         {"umcid=345", "jxbcode=b1"}},
        {"subject list",
         [](H& h) { h.news().KetKaoshiKsStuSubjectlistOfPaperid(std::string("p1")); },
         kNewsPath,
         news,
         "KsStuSubjectlist",
         {"umcid=345", "paperid=p1"}},
        {"answer commit",
         [](H& h) {
             // The argument order is not the wire order: the method takes verify code, answers and
             // paper id, while the body carries ps, umcid, verifycode and id. Swapping two of
             // these texts would still compile, so this row is what catches it.
             h.news().KetKaoshiKsStuAnswerCommitOfVerifycodePsId_(std::string("v1"), std::string("1:A"),
                                                                  std::string("p1"));
         },
         kNewsPath,
         news,
         "KsStuAnswerCommit",
         {"ps=1:A", "umcid=345", "verifycode=v1", "id=p1"}},
        {"avatar",
         [](H& h) { h.main().uploadHeadImageWithBinDataAndFileName(std::string("QUJD"), std::string("345.jpg")); },
         kOrclPath,
         main,
         "saveFileOfPic",
         {"binData=QUJD", "fileName=345.jpg", "mcid=345"}},
        {"savePelxSmsRecv",
         [](H& h) { h.main().savePelxSmsRecvVlause(5.0, std::string("A")); },
         kOrclPath,
         main,
         "savePelxSmsRecv",
         {"id=5", "mcid=345", "value=A"}},
        {"getPelxSmsRecv", [](H& h) { h.main().getPelxSmsRecv(5.0); }, kOrclPath, main, "getPelxSmsRecv", {"id=5"}},
        {"viewDepartmentPhone",
         [](H& h) { h.unreached().viewDepartmentPhone(); },
         kOrclPath,
         main,
         "getDeptPhone_S",
         {"mcid=345"}},
        {"downLoadFileOfPic",
         [](H& h) { h.unreached().downLoadFileOfPic(); },
         kOrclPath,
         main,
         "downLoadFileOfPic",
         {"mcid=345"}},
        {"replyMessage",
         [](H& h) {
             // The one message text is sent twice, as content and as msgcontent, and tomcid=-101
             // comes from the wrapper since no argument supplies it. The phone number and
             // destination keep their order but follow the time in the body.
             h.unreached().replyMessagePhonenoDestaddrTime(std::string("hi"), std::string("138"), std::string("d"),
                                                           std::string("t"));
         },
         kOrclPath,
         main,
         "contentinsert_school",
         {"content=hi", "mcid=345", "tomcid=-101", "sendtime=t", "phoneno=138", "destaddr=d", "msgcontent=hi"}},
        {"addOpinion",
         [](H& h) { h.main().addOpinion(std::string("good")); },
         kMainPath,
         main,
         "AddOpinion_B",
         {"mcid=12", "opinioncontent=good"}},
        {"versionUpdateNew",
         [](H& h) { h.main().versionUpdateNew(); },
         kMainPath,
         main,
         "ververify_B",
         {"type=pelxstudent", "tec=iphone", "ver=8", "mcid=345"}},
        {"password",
         [](H& h) { h.main().modifyPassworkdNewPassword(std::string("old1"), std::string("new2")); },
         kMainPath,
         main,
         "pelxverifymod_B",
         {"tgname=20260001", "tgpass=old1", "tgnamenew=20260001", "tgpassnew=new2", "mcid=12"}},
        {"profile without QQ",
         [](H& h) { h.main().submitSelInfoPhoneQQ(std::string("m@x"), std::string("138"), std::nullopt); },
         kMainPath,
         main,
         "InformationInsert_B",
         {"mid=12", "mphone=138", "mail=m@x",
          "qq= ", "informationbak1=", "informationbak2=", "informationbak3=", "informationbak4=", "isinformation=1"}},
        {"profile with QQ",
         [](H& h) { h.main().submitSelInfoPhoneQQ(std::string("m@x"), std::string("138"), std::string("777")); },
         kMainPath,
         main,
         "InformationInsert_B",
         {"mid=12", "mphone=138", "mail=m@x", "qq=777",
          "informationbak1=", "informationbak2=", "informationbak3=", "informationbak4=", "isinformation=1"}},
        {"mail",
         [](H& h) { h.main().modifyMailNewMailPassWord(std::nullopt, std::string("n@x"), std::string("pw")); },
         kMainPath,
         main,
         "InformationMailUpdate_B",
         {"mid=12", "newmail=n@x", "pass=pw"}},
        {"phone",
         [](H& h) { h.main().modifyPhoneNumPassword(std::string("139"), std::string("pw")); },
         kMainPath,
         main,
         "InformationPhoneUpdate_B",
         {"mid=12", "oldmphone=", "newmphone=139", "pass=pw"}},
        {"modifyIntr",
         [](H& h) { h.unreached().modifyIntr(std::string("hello")); },
         kMainPath,
         main,
         "ModifyIntrByMcid_B",
         {"mcid=12", "intr=hello"}},
        {"versionUpdate",
         [](H& h) { h.unreached().versionUpdate(); },
         kMainPath,
         main,
         "ververifynew_B",
         {"type=pelxstudent", "tec=iphone", "ver=8"}},
        {"viewWeather",
         [](H& h) { h.unreached().viewWeather(std::string("Beijing")); },
         kMainPath,
         main,
         "viewWeather",
         {"city=Beijing"}},
        {"viewContent",
         [](H& h) { h.unreached().viewContent(std::string("studystate")); },
         kKeyPath,
         main,
         "viewContent",
         {"mcid=345", "key=studystate"}},
        {"viewContentMcid",
         [](H& h) { h.unreached().viewContentMcid(std::string("x"), 99.0); },
         kKeyPath,
         main,
         "viewContent",
         {"mcid=345", "key=x"}},
        {"getStudyViewContent",
         [](H& h) { h.unreached().getStudyViewContent(77.0); },
         kKeyPath,
         main,
         "viewContent",
         {"mcid=77", "key=studystate"}},
        {"getAllClaimedClass",
         [](H& h) { h.unreached().getAllClaimedClass(); },
         kKeyPath,
         main,
         "GetAllData",
         {"mcid=345"}},
        {"deleteClaimedClass",
         [](H& h) { h.unreached().deleteClaimedClassSchoolIP(std::string("c"), std::string("ip")); },
         kKeyPath,
         main,
         "Delete",
         {"mcid=345", "classid=c", "uip=ip"}},
        {"getAcedemyClasses",
         [](H& h) { h.unreached().getAcedemyClassesPage(std::string("x"), 3); },
         kKeyPath,
         main,
         "GetBjByXy",
         {"xydm=x", "page=3"}},
        {"submitClaimedClass",
         [](H& h) { h.unreached().submitClaimedClass(std::string("o")); },
         kKeyPath,
         main,
         "Insert",
         {"obj_str=o"}},
        {"getClaimedClass", [](H& h) { h.unreached().getClaimedClass(); }, kKeyPath, main, "GetHas", {"mcid=345"}},
        {"getClassInfo",
         [](H& h) { h.unreached().getClassInfo(std::string("b")); },
         kKeyPath,
         main,
         "GetStudyState",
         {"bjdm=b"}},
        {"searchStudents",
         [](H& h) { h.unreached().searchStudentsContentPage(std::string("1"), std::string("Li"), 2); },
         kKeyPath,
         main,
         "SearchStudentByPage",
         {"mcid=345", "type=1", "xh_or_xm=Li", "page=2"}},
    };
    // Any unprepared request is answered with a 500, so each wrapper returns at once. Its reply is
    // ignored because only the request counts here.
    server.setDefault(Answer::withStatus(500));
    for (const auto& c : cases) {
        // Clearing for each case makes the count below this wrapper's own and keeps its request at
        // index 0.
        server.clearRequests();
        c.call(*facade);
        // An ASSERT and not an EXPECT, because without a request there is no element 0 to read in
        // the next statement.
        ASSERT_EQ(server.requestCount(), 1u) << c.wrapper;
        const auto request = server.requests().at(0);
        EXPECT_EQ(request.target, c.path) << c.wrapper;
        EXPECT_EQ(request.header("SOAPAction"), kNamespace + c.operation) << c.wrapper;
        const auto sent = sentOperation(request.body, c.prefix);
        EXPECT_EQ(sent.name, c.operation) << c.wrapper;
        EXPECT_EQ(sent.fields, c.fields) << c.wrapper << "\n" << request.body;
    }
}

// A nil user id drops its element altogether instead of sending it empty, and the other fields are
// still sent: the lecture state keeps its jzbh while the today list ends up with no fields at all.
TEST_F(WrappersTest, WithoutAUserIdTheUserElementIsLeftOut) {
    facade->setUmcid(std::nullopt);
    server.setDefault(Answer::withStatus(500));
    facade->news().getTodayList();
    facade->news().jiangZJzStuGetStateOfJzbh(std::string("j7"));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_TRUE(sentOperation(requests[0].body, "PELXNewsService").fields.empty());
    EXPECT_EQ(sentOperation(requests[1].body, "PELXNewsService").fields, std::vector<std::string>{"jzbh=j7"});
}

// ---------------------------------------------------------------- results, filters, texts

// A list answer of 100,000 rows (15 MB, under the transport's limit) as a hostile school
// could send: the student gets the first rows the client keeps, and the console a few
// kilobytes, not every row.
TEST_F(WrappersTest, AHundredThousandRowAnswerKeepsTheFirstRowsAndLogsAFewKilobytes) {
    std::string structs;
    // Reserves 16,777,216 bytes up front so that the 100,000 appends do not keep moving a growing
    // string.
    structs.reserve(16 << 20);
    for (int i = 0; i < 100000; ++i) {
        const std::string n = std::to_string(i);
        structs += "<PublicStruct><Extend1>K" + n + "</Extend1><Lesson>高等数学 " + n +
                   "</Lesson><Teacher>王老师</Teacher>"
                   "<Classroom>A-" +
                   n + "</Classroom><Id>在读</Id></PublicStruct>";
    }
    const std::string answer = soap11Answer("StudyState", rows("StudyState", structs));
    // The size has to stay in this window. A row with a five-digit number takes 162 bytes, giving
    // about 16.2 million in all, between 15,728,640 and 16,777,216. Anyone who changes the row's
    // text must keep it there, or the test stops exercising the list limit.
    ASSERT_GT(answer.size(), 15u << 20);
    ASSERT_LT(answer.size(), 16u << 20);  // the transport takes it
    server.enqueueFor(kNewsPath, Answer::ok(answer, kSoap11Type));
    // Has to exist before the call, since both the list warning and the shortened body are logged
    // while the answer is being handled.
    fnd::LogCapture log;
    const auto result = facade->news().getStudyState();
    ASSERT_TRUE(result);
    ASSERT_EQ(result->size(), soap::kMaxListItems);
    EXPECT_EQ(result->front().label, "K0");
    // Rows are numbered from 0, so with a limit of 5000 the last one kept is K4999. The limit also
    // stands as plain text in the log message below, which must change together with the constant.
    EXPECT_EQ(result->back().label, "K" + std::to_string(soap::kMaxListItems - 1));
    EXPECT_TRUE(
        log.contains("PELXNewsService_ArrayOfPublicStruct: the answer lists 100000 items; the first 5000 "
                     "are kept"));
    EXPECT_TRUE(log.contains(" bytes in all, the first "));
    // The bound is 16,384 characters for everything logged during the call. On failure only the
    // first 1000 are printed, so a broken limit does not flood the test output as well.
    EXPECT_LT(log.joined().size(), 16u * 1024) << log.joined().substr(0, 1000);
}

// Each operation's rows read into the record named for what they hold: every column the
// record names, and nothing of the others.
TEST_F(WrappersTest, RowsReadIntoTheirRecordsColumnByColumn) {
    // The columns carry values that differ from one another, so a record field filled from the
    // wrong column shows up as a wrong letter. Note that the teacherId expected below is "e3",
    // from Extend3, and not "ti" from the TeacherId element.
    const std::string allColumns =
        "<PublicStruct><Id>3</Id><XiaoLi_JieCi>j</XiaoLi_JieCi><XiaoLi_ShiJian>s</XiaoLi_ShiJian>"
        "<XiaoLi_XueNian>x</XiaoLi_XueNian><XiaoLi_Count>12</XiaoLi_Count><XiaoLi_TermStart>t</XiaoLi_TermStart>"
        "<Kcid>k</Kcid><Occupancy>o</Occupancy><Lesson>l</Lesson><Teacher>te</Teacher><TeacherId>ti</TeacherId>"
        "<Classroom>c</Classroom><Week>w</Week><Begintime>b</Begintime><Endtime>e</Endtime><Bid>bi</Bid>"
        "<Bname>bn</Bname><Weeknum>wn</Weeknum><State>st</State><Qdztid>q</Qdztid><Extend1>e1</Extend1>"
        "<Extend2>e2</Extend2><Extend3>e3</Extend3><Extend4>e4</Extend4><Extend5>e5</Extend5><Extend6>e6</Extend6>"
        "<Extend7>e7</Extend7><Extend8>e8</Extend8><Extend9>e9</Extend9><Extend10>e10</Extend10>"
        "<Extend11>e11</Extend11><Extend12>e12</Extend12><Extend13>e13</Extend13></PublicStruct>";
    // Queues the same full row under whichever operation is tested. Extend1 shows why the reading
    // depends on the operation: "e1" becomes rescheduledFrom in the today list and periods in the
    // week's timetable.
    const auto one = [&](const char* operation) {
        server.enqueueFor(kNewsPath, soapOk(operation, rows(operation, allColumns)));
    };

    one("GetTodayList");
    TodayItem today;
    // Designated initialisers cannot name members of a base class, so the shared course part is
    // assigned through a base reference and the derived fields are set one by one afterwards.
    static_cast<TimetableCourse&>(today) = {.courseId = "k",
                                            .name = "l",
                                            .teacher = "te",
                                            .teacherId = "e3",
                                            .classroom = "c",
                                            .begins = "b",
                                            .weeks = "wn",
                                            .groupId = "bi",
                                            .groupName = "bn"};
    today.ends = "e", today.day = "3", today.rescheduledFrom = "e1", today.rescheduleNote = "e2";
    // valueOr turns an unanswered reply into an empty list, so a failed call shows as a plain
    // mismatch and nothing is dereferenced.
    EXPECT_EQ(facade->news().getTodayList().valueOr({}), std::vector<TodayItem>{today});

    one("GetScheduleList");
    CourseTableRow week;
    // Copies just the TimetableCourse part of today; its end time, day and reschedule texts do not
    // come along. Both operations are thereby held to the same reading of the shared columns.
    static_cast<TimetableCourse&>(week) = today;
    // Numbers stay text in this record: periodsPerDay is "12" as it stood in the row. The single
    // letters lead back to their columns, "o" from Occupancy and "j" from XiaoLi_JieCi.
    week.week = "w", week.firstPeriod = "o", week.periods = "e1", week.period = "j", week.schoolYear = "x";
    week.termStart = "t", week.periodsPerDay = "12";
    EXPECT_EQ(facade->news().getScheduleList().valueOr({}), std::vector<CourseTableRow>{week});

    one("GetLessonProgressList");
    EXPECT_EQ(facade->news().getLessonProgressListOfKcid(std::string("k")).valueOr({}),
              (std::vector<CourseChapter>{{.number = "o", .content = "l", .ends = "e"}}));

    // A grade keeps "" for a text the school left out; its term's label and the time of the
    // fetch are the screen's.
    server.enqueueFor(kNewsPath, soapOk("GetMyGrades", rows("GetMyGrades", allColumns + "<PublicStruct/>")));
    const auto marks = facade->news().studentAllTermMarkList();
    ASSERT_TRUE(marks);
    ASSERT_EQ(marks->size(), 2u);
    const PelxStudentMarkModel& mark = marks->front();
    const std::pair<std::optional<std::string>, std::optional<std::string>> fields[] = {
        {mark.courseName, "e2"},   {mark.courseMark, "e3"},         {mark.courseTermCode, "e4"},
        {mark.courseYear, "e5"},   {mark.courseTerm, "e6"},         {mark.coureID, "e7"},
        {mark.courseEnName, "e8"}, {mark.courseXingZhi, "e9"},      {mark.courseXuefen, "e10"},
        {mark.coureBeiZhu, "e11"}, {mark.courseType, std::nullopt}, {mark.dateString, std::nullopt},
    };
    for (const auto& [value, expected] : fields) EXPECT_EQ(value, expected);
    EXPECT_EQ(marks->back().courseName, "");
    EXPECT_EQ(marks->back().coureID, "");
}

// The cache tables keep the records in the service rows' own form: the stored forms name
// the rows' fields, in order, with the types the rows declare, so files written before the
// records came stay readable and readers of either kind read the same members.
TEST(NewsRecordsStoredForm, IsTheServiceRowsFormFieldForField) {
    // Walks a default-made row through the field visitor and turns each field's kind into the type
    // name used by the stored form. The value is ignored. A kind with no name of its own and no
    // record type becomes "?", which makes the comparison fail if a layout does not say the same.
    const auto fieldsOf = [](const SoapRecord& row) {
        std::vector<std::pair<std::string, std::string>> fields;
        soap::visitFields(row, [&fields](const soap::FieldDescriptor& f, const auto&) {
            const std::string type = f.kind == soap::FieldKind::Text     ? "NSString"
                                     : f.kind == soap::FieldKind::Number ? "NSNumber"
                                     : f.recordType                      ? std::string(f.recordType().name)
                                                                         : "?";
            fields.emplace_back(f.name, type);
        });
        return fields;
    };
    const auto layoutOf = [](const StoredRowLayout& layout) {
        std::vector<std::pair<std::string, std::string>> fields;
        for (const auto& f : layout.fields) fields.emplace_back(f.name, f.type);
        return fields;
    };
    // Comparing vectors checks names, types and order at once. A field added to a service row
    // therefore needs its entry at the same position in the stored layout, and the layout's own
    // name must match the row's type name.
    EXPECT_EQ(layoutOf(kServiceRowLayout), fieldsOf(PELXNewsService_PublicStruct()));
    EXPECT_EQ(kServiceRowLayout.name, PELXNewsService_PublicStruct().typeName());
    EXPECT_EQ(layoutOf(kDirectoryRowLayout), fieldsOf(PELXNewsService_GroupName()));
    EXPECT_EQ(kDirectoryRowLayout.name, PELXNewsService_GroupName().typeName());
}

// A news item's id is its row's whole number, 0 for none or anything else; each other
// column is the item's text as it came, and the item is unread.
TEST_F(WrappersTest, NewsRowsBecomeUnreadNewsItems) {
    struct Case {
        const char* id;  // the element, or none
        std::int64_t newsId;
    };
    // The whole text has to be a number: "12a" gives 0, not 12, while a sign is accepted, so "-3"
    // is -3 and "+7" is 7. A null id stands for no element and "" for an empty one; both end as 0.
    for (const Case& c : {Case{"126", 126}, Case{nullptr, 0}, Case{"abc", 0}, Case{"12a", 0}, Case{"-3", -3},
                          Case{"+7", 7}, Case{"", 0}}) {
        const std::string id = c.id ? std::string("<Id>") + c.id + "</Id>" : "";
        server.enqueueFor(kNewsPath,
                          soapOk("GetNewsList", rows("GetNewsList", "<PublicStruct>" + id +
                                                                        "<Bname>标题</Bname><Extend2>0</Extend2>"
                                                                        "<Kcid>公告</Kcid></PublicStruct>")));
        const auto news = facade->news().getNewsWithNews_idAndTopnum(0, 10);
        // The size is checked first because front() on an empty list is undefined. The row with a
        // bad id is still expected in the list; an unreadable id does not drop the item.
        ASSERT_TRUE(news && news->size() == 1u) << (c.id ? c.id : "<none>");
        const PelxSchoolNewsModel& item = news->front();
        EXPECT_EQ(item.newsId, c.newsId) << (c.id ? c.id : "<none>");
        EXPECT_EQ(item.newsTitle, "标题");
        EXPECT_EQ(item.hasImage, "0");
        EXPECT_EQ(item.kcid, "公告");
        EXPECT_FALSE(item.newsUrl.has_value());
        EXPECT_EQ(item.hasRead, false);
    }
}

// The check-ins' states carry the school's codes in place of an answer: exactly "-1" and
// "-2" are refusals with those codes; any other text is the answer (the roll call's check-in
// id). A check-in or the quiz's answers went through when the school's message holds "成功";
// any other message is the refusal's reason.
TEST_F(WrappersTest, CheckInCodesAndMessagesAreReadOnceAsRefusalsOrAnswers) {
    struct Case {
        const char* text;          // the result element's text; null: an empty element
        std::optional<long> code;  // refused with it, or answered with the text
    };
    // The comparison with the codes is exact, without trimming: " -1" and "-1 " are ordinary
    // answers, and so is "-3". A change that trimmed or parsed the text as a number would turn
    // those rows into refusals.
    const Case states[] = {{"-1", NewsCalls::kCheckInNotStarted},
                           {"-2", NewsCalls::kCheckInEnded},
                           {"QD2601", std::nullopt},
                           {"-3", std::nullopt},
                           {" -1", std::nullopt},
                           {"-1 ", std::nullopt},
                           {"0", std::nullopt}};
    const auto element = [](const char* op, const char* text) {
        return soapOk(op, std::string("<") + op + "Result>" + text + "</" + op + "Result>");
    };
    // Each text goes through both state calls, so the roll call and the lecture are held to the
    // same codes. For the roll call the whole reply is compared, which also requires the refusal
    // to have an empty reason.
    for (const Case& c : states) {
        SCOPED_TRACE(c.text);
        server.enqueueFor(kNewsPath, element("DmStuGetState", c.text));
        const auto rollCall = facade->news().ketDianMingDmStuGetStateOfKcidBidWeeknumWeekJieciXnxq(
            std::string("k"), std::string("b"), std::string("7"), std::string("3"), std::string("1"), std::string("t"));
        server.enqueueFor(kNewsPath, element("JzStuGetState", c.text));
        const auto lecture = facade->news().jiangZJzStuGetStateOfJzbh(std::string("j7"));
        if (c.code) {
            EXPECT_EQ(rollCall, ::Reply<std::string>(Refusal{{}, *c.code}));
            EXPECT_TRUE(lecture.refusedWith(*c.code));
        } else {
            EXPECT_EQ(rollCall, ::Reply<std::string>(std::string(c.text)));
            EXPECT_TRUE(lecture);
        }
    }
    // An empty element is neither a code nor an id, so it counts as no answer. The arguments are
    // all nil, since the prepared answer does not depend on them.
    server.enqueueFor(kNewsPath, element("DmStuGetState", ""));
    EXPECT_EQ(facade->news().ketDianMingDmStuGetStateOfKcidBidWeeknumWeekJieciXnxq({}, {}, {}, {}, {}, {}).noAnswer(),
              NoAnswer::Unreadable);

    // The sample "签 到成 功" has a space inside the word looked for, so it must be a refusal although
    // it reads almost the same. The others have the word at the end, at the start or in the
    // middle, or lack it.
    const char* const messages[] = {"签到成功", "成功签到", "您已签到成功！", "验证码错误", "签 到成 功", ""};
    for (const char* message : messages) {
        SCOPED_TRACE(message);
        const bool yes = std::string(message).find("成功") != std::string::npos;
        // Generic because the replies it is given need not have the same value type. An empty
        // message is tested first: it also lacks the word, and would otherwise be expected as a
        // refusal with an empty reason.
        const auto expect = [&](const auto& reply) {
            if (!*message) {
                EXPECT_EQ(reply.noAnswer(), NoAnswer::Unreadable);  // an empty message is no answer
            } else if (yes) {
                EXPECT_TRUE(reply);
            } else {
                ASSERT_TRUE(reply.refused());
                // The reason is the school's complete message, unaltered, and the code is 0
                // because these operations give words and not numbers.
                EXPECT_EQ(reply.refusal(), (Refusal{message, 0}));
            }
        };
        server.enqueueFor(kNewsPath, element("Checkin_stu", message));
        expect(facade->news().ketDianMingCheckin_stuOfAuthcodeQdztid(std::string("1234"), std::string("QD1")));
        server.enqueueFor(kNewsPath, element("jz_checkin", message));
        expect(facade->news().jiangZJz_checkinOfAuthcodeQdztid(std::string("1234"), std::string("JQ1")));
        server.enqueueFor(kNewsPath, element("KsStuAnswerCommit", message));
        const auto quiz = facade->news().KetKaoshiKsStuAnswerCommitOfVerifycodePsId_(
            std::string("1234"), std::string("7.A|"), std::string("P1"));
        expect(quiz);
        if (yes) {
            EXPECT_EQ(*quiz, message);  // the quiz shows the school's words of a yes too
        }
    }
}

// Extend1 holds the exam's name and Extend2 its arrangement. Row b has no name element and row c
// an empty one, and both are dropped alike, leaving a and d in the order they came.
TEST_F(WrappersTest, ExamsWithoutTheirNameAreDroppedAndTheRestKeepTheirOrder) {
    server.enqueueFor(kNewsPath,
                      soapOk("Exam", rows("Exam",
                                          "<PublicStruct><Extend2>a</Extend2><Extend1>x</Extend1></PublicStruct>"
                                          "<PublicStruct><Extend2>b</Extend2></PublicStruct>"
                                          "<PublicStruct><Extend2>c</Extend2><Extend1></Extend1></PublicStruct>"
                                          "<PublicStruct><Extend2>d</Extend2><Extend1>y</Extend1></PublicStruct>")));
    // Queued behind the first answer on the same path, so the second getExamList call receives it.
    // Its only row is dropped, which separates "answered, but nothing left" from "no answer".
    server.enqueueFor(kNewsPath, soapOk("Exam", rows("Exam", "<PublicStruct><Extend2>b</Extend2></PublicStruct>")));
    const auto kept = facade->news().getExamList();
    ASSERT_TRUE(kept);
    EXPECT_EQ(*kept,
              (std::vector<ExamArrangement>{{.exam = "x", .arrangement = "a"}, {.exam = "y", .arrangement = "d"}}));

    const auto none = facade->news().getExamList();
    ASSERT_TRUE(none);  // an empty list, not nothing
    EXPECT_TRUE(none->empty());
}

// Each item that must vanish lacks one element: group b its bid, two classes their obj_mc or
// obj_dm, and student m its ch. The kept student has ch "0", so the filter asks whether the value
// is there and not whether it is nonzero.
TEST_F(WrappersTest, IncompleteMainServiceItemsAreDropped) {
    server.enqueueFor(kOrclPath, soapOk("getDeptPhone_S", rows("getDeptPhone_S",
                                                               "<GroupName><bname>a</bname><bid>1</bid></GroupName>"
                                                               "<GroupName><bname>b</bname></GroupName>")));
    server.enqueueFor(kKeyPath, soapOk("GetHas", rows("GetHas",
                                                      "<Obj><obj_dm>1</obj_dm><obj_mc>A</obj_mc></Obj>"
                                                      "<Obj><obj_dm>2</obj_dm></Obj><Obj><obj_mc>C</obj_mc></Obj>")));
    server.enqueueFor(kKeyPath, soapOk("SearchStudentByPage", rows("SearchStudentByPage",
                                                                   "<Prog><lname>n</lname><lid>1</lid><ch>0</ch></Prog>"
                                                                   "<Prog><lname>m</lname><lid>2</lid></Prog>")));
    auto unreached = facade->unreached();
    const auto groups = unreached.viewDepartmentPhone();
    ASSERT_TRUE(groups);
    ASSERT_EQ(groups->size(), 1u);
    EXPECT_EQ(groups->at(0)->bname, "a");
    const auto classes = unreached.getClaimedClass();
    ASSERT_TRUE(classes);
    ASSERT_EQ(classes->size(), 1u);
    EXPECT_EQ(classes->at(0)->obj_mc, "A");
    const auto students = unreached.searchStudentsContentPage(std::string("1"), std::string("n"), 1);
    ASSERT_TRUE(students);
    ASSERT_EQ(students->size(), 1u);
    EXPECT_EQ(students->at(0)->lid, "1");
}

TEST_F(WrappersTest, ContentTextsAreCutByTheRuleOfTheirKey) {
    struct Case {
        std::string key, text;
        std::vector<std::string> pieces;
    };
    // The key picks the separator: "。" for the first two, none for goabroadinfo, "，" for
    // studystate. Other keys cut at "|*" if the text has it, so "a|b|*c|d" gives "a|b" and "c|d",
    // and otherwise at "|". Empty pieces are kept, also at the end.
    const std::vector<Case> cases = {
        {"schooltraininfo", "一。二|三。", {"一", "二|三", ""}},
        {"masterexaminfo", "a。b", {"a", "b"}},
        {"goabroadinfo", "a|*b", {"a|*b"}},
        {"studystate", "甲，乙|丙|*丁", {"甲", "乙|丙|*丁"}},
        {"other", "a|b|*c|d", {"a|b", "c|d"}},
        {"other", "a|b||c", {"a", "b", "", "c"}},
    };
    auto unreached = facade->unreached();
    for (const auto& c : cases) {
        server.enqueueFor(kKeyPath, soapOk("viewContent", "<viewContentResult>" + c.text + "</viewContentResult>"));
        EXPECT_EQ(unreached.viewContent(c.key).valueOr({}), c.pieces) << c.key << " " << c.text;
    }
    server.enqueueFor(kKeyPath, soapOk("viewContent", ""));
    EXPECT_EQ(unreached.viewContent(std::string("other")).noAnswer(), NoAnswer::Unreadable);  // no text
    server.enqueueFor(kKeyPath, soapOk("viewContent", "<viewContentResult>a|b</viewContentResult>"));
    // This wrapper sends the key studystate, so its text follows that key's rule and "a|b" stays
    // in one piece; under another key it would be cut in two.
    EXPECT_EQ(unreached.getStudyViewContent(1.0).valueOr({}), std::vector<std::string>{"a|b"});
}

TEST_F(WrappersTest, WeatherItemsBecomeDisplayLines) {
    std::string items;
    // Twenty items are the least that fill every line, as the last weather line reads index 19.
    // Item 11 holds a line break and so shows that one item can become several display lines.
    for (int i = 0; i < 20; ++i)
        items += "<string>" + (i == 11 ? std::string("line1\nline2") : "i" + std::to_string(i)) + "</string>";
    server.enqueueFor(kMainPath, soapOk("viewWeather", "<viewWeatherResult>" + items + "</viewWeatherResult>"));
    const auto lines = facade->unreached().viewWeather(std::string("Beijing"));
    ASSERT_TRUE(lines);
    // The display order is not the item order: the lines take items 1 and 10, then 6, 5, 7 for
    // today, 13, 12, 14 for tomorrow and 18, 17, 19 for the day after, and item 11 comes last.
    const std::vector<std::string> expected = {"所在城市: i1",
                                               "i10",
                                               "今日天气: i6 气温: i5 风力: i7",
                                               "明日天气: i13 气温: i12 风力: i14",
                                               "后天天气: i18 气温: i17 风力: i19",
                                               "line1",
                                               "line2"};
    EXPECT_EQ(*lines, expected);
    // A list too short for the fixed positions gives no lines at all, where reading those
    // positions would run past its end.
    EXPECT_TRUE(PELXWebServiceHelper::Unreached::reformatWeather({"a", "b"}).empty());
}

TEST_F(WrappersTest, AccountAnswersReadAsTypedReplies) {
    auto loginData = [](const std::string& inner) {
        return soapOk("pelxverifymod_B", "<pelxverifymod_BResult>" + inner + "</pelxverifymod_BResult>");
    };
    // The password change: 1 or more is done, the rest is the school's code; a record
    // without its code is no answer the operation gives.
    struct PasswordCase {
        Answer answer;
        bool done;
        std::optional<long> refusal;
        std::optional<NoAnswer> noAnswer;
    };
    // The code is read as a decimal number: 1.5 is at least 1 and counts as done, and 0 is a
    // refusal with code 0. A value beyond the range of long, such as -1e300, is held at the
    // smallest long, since converting it directly would be undefined.
    const std::vector<PasswordCase> password = {
        {loginData("<bid>3</bid>"), true, {}, {}},
        {loginData("<bid>1.5</bid>"), true, {}, {}},
        {loginData("<bid>-1</bid>"), false, MainCalls::kWrongOldPassword, {}},
        {loginData("<bid>-3</bid>"), false, MainCalls::kServerUpgrading, {}},
        {loginData("<bid>0</bid>"), false, 0, {}},
        {loginData("<bid>-1e300</bid>"), false, std::numeric_limits<long>::min(), {}},
        {loginData(""), false, {}, NoAnswer::Unreadable},
        {soapOk("pelxverifymod_B", ""), false, {}, NoAnswer::Unreadable},
        {Answer::closeWithoutAnswer(), false, {}, NoAnswer::NotReached},
    };
    for (std::size_t i = 0; i < password.size(); ++i) {
        const auto& c = password[i];
        server.enqueueFor(kMainPath, c.answer);
        const auto reply = facade->main().modifyPassworkdNewPassword(std::string("o"), std::string("n"));
        EXPECT_EQ(reply.answered(), c.done) << i;
        // refusal() is read only when the reply is one; the other states map to nullopt, so that
        // one comparison serves every row.
        EXPECT_EQ(reply.refused() ? std::optional(reply.refusal().code) : std::nullopt, c.refusal) << i;
        EXPECT_EQ(reply.noAnswer(), c.noAnswer) << i;
    }

    // The mail change's "true" is its yes; any other text a refusal with that reason.
    server.enqueueFor(kMainPath, Answer::closeWithoutAnswer());
    EXPECT_EQ(facade->main().modifyMailNewMailPassWord(std::nullopt, std::string("n@x"), std::string("pw")).noAnswer(),
              NoAnswer::NotReached);
    server.enqueueFor(kMainPath, soapOk("InformationMailUpdate_B",
                                        "<InformationMailUpdate_BResult>true</InformationMailUpdate_BResult>"));
    EXPECT_TRUE(facade->main().modifyMailNewMailPassWord(std::nullopt, std::string("n@x"), std::string("pw")));
    // The yes is matched with its exact letter case. "True" is therefore a refusal, and the text
    // itself becomes the reason.
    server.enqueueFor(kMainPath, soapOk("InformationMailUpdate_B",
                                        "<InformationMailUpdate_BResult>True</InformationMailUpdate_BResult>"));
    const auto mail = facade->main().modifyMailNewMailPassWord(std::nullopt, std::string("n@x"), std::string("pw"));
    ASSERT_TRUE(mail.refused());
    EXPECT_EQ(mail.refusal().reason, "True");

    // For the avatar a false from the school is a refusal and not a missing answer, so a caller
    // can tell it from a failed connection.
    server.enqueueFor(kOrclPath, soapOk("saveFileOfPic", "<saveFileOfPicResult>false</saveFileOfPicResult>"));
    EXPECT_TRUE(
        facade->main().uploadHeadImageWithBinDataAndFileName(std::string("QUJD"), std::string("345.jpg")).refused());
    server.enqueueFor(kOrclPath, soapOk("saveFileOfPic", "<saveFileOfPicResult>true</saveFileOfPicResult>"));
    EXPECT_TRUE(facade->main().uploadHeadImageWithBinDataAndFileName(std::string("QUJD"), std::string("345.jpg")));

    // The counts of a notification's answer; a record without them, and a receipt's
    // record, which never has them.
    server.enqueueFor(kOrclPath, soapOk("getPelxSmsRecv",
                                        "<getPelxSmsRecvResult><Id>5</Id><Subcount>1|2</Subcount>"
                                        "</getPelxSmsRecvResult>"));
    EXPECT_EQ(facade->main().getPelxSmsRecv(5.0), Reply<std::string>("1|2"));
    server.enqueueFor(kOrclPath, soapOk("getPelxSmsRecv", "<getPelxSmsRecvResult><Id>5</Id></getPelxSmsRecvResult>"));
    EXPECT_EQ(facade->main().getPelxSmsRecv(5.0).noAnswer(), NoAnswer::Unreadable);
    server.enqueueFor(kOrclPath,
                      soapOk("savePelxSmsRecv", "<savePelxSmsRecvResult><Id>5</Id></savePelxSmsRecvResult>"));
    // The same record shape without Subcount is Unreadable for getPelxSmsRecv but a success here,
    // so the two calls must not share one check for the counts.
    EXPECT_TRUE(facade->main().savePelxSmsRecvVlause(5.0, std::string(" ")));

    // The version check offers a version only in a list of four or five items.
    auto versions = [](const std::string& items) {
        return soapOk("ververify_B", "<ververify_BResult>" + items + "</ververify_BResult>");
    };
    // The third item becomes the flag: "True" gives true and "no" gives false without spoiling the
    // offer. The fourth and fifth items do not reach the result but count towards the length.
    server.enqueueFor(kMainPath,
                      versions("<string>2.1</string><string>new</string><string>True</string><string>x</string>"));
    EXPECT_EQ(facade->main().versionUpdateNew(), Reply<std::optional<NewVersion>>(NewVersion{"2.1", "new", true}));
    server.enqueueFor(kMainPath,
                      versions("<string>2.1</string><string>new</string><string>no</string><string>x</string>"
                               "<string>y</string>"));
    EXPECT_EQ(facade->main().versionUpdateNew(), Reply<std::optional<NewVersion>>(NewVersion{"2.1", "new", false}));
    server.enqueueFor(kMainPath, versions("<string>8</string><string>已是最新版本</string><string>False</string>"));
    // Three items are still an answer: the reply is answered and holds an empty optional, meaning
    // that there is no new version. Callers have to tell this from a reply that has no answer.
    EXPECT_EQ(facade->main().versionUpdateNew(), Reply<std::optional<NewVersion>>(std::nullopt));
}

// ---------------------------------------------------------------- the click upload

namespace {

// Adds the click table to the wrapper fixture. The store is a shared instance, so clicks recorded
// by one test could still be there in the next; clearing them in SetUp lets each test start from
// an empty row.
class ClickUploadTest : public WrappersTest {
protected:
    void SetUp() override {
        WrappersTest::SetUp();
        store = DBManager::sharedInstance();
        store->ClearClickTable();
    }
    // Returns the first field of the request at the given index, with its "str=" in front. When
    // nothing was sent in the body it gives "?", so a comparison fails with a readable text
    // instead of reading from an empty list.
    std::string sentText(std::size_t at = 0) {
        const auto fields = sentOperation(server.requests().at(at).body, "PELXMainService").fields;
        return fields.empty() ? "?" : fields.front();
    }
    // Reads the table afresh on each call, so it shows the state at that moment. A column that is
    // not text, NULL for example, gives a marker that cannot be mistaken for an empty column.
    std::string column(const std::string& key) {
        const auto row = store->selectFromTable(StoreSchema::kClickOne).at(0);
        const std::string* text = row.at(key).text();
        return text ? *text : "<not text>";
    }
    std::shared_ptr<DBManager> store;
};

const std::string kTrue = "<insertFunctionrecords_BResult>true</insertFunctionrecords_BResult>";

}  // namespace

TEST_F(ClickUploadTest, TheTextFollowsTheColumnOrderOfARealRow) {
    // The clicks are recorded in another order than the expected text lists them: s_set comes
    // first here, yet s_school_news leads the upload, because the text follows the table's columns
    // and not the time of the clicks.
    store->saveClickNumByKey("s_set");
    clock->advance(1);
    store->saveClickNumByKey("s_school_news");
    clock->advance(1);
    store->saveClickNumByKey("s_set");
    store->saveClickNumByKey("s_set_download");
    const std::string set = column("s_set");
    const auto bar = set.find('|');
    ASSERT_NE(bar, std::string::npos);
    // A column clicked twice holds two stamps joined by "|". In the upload each stamp gets its key
    // again, so "t1|t2" in s_set becomes "s_set|t1|s_set|t2".
    const std::string expected = "s_school_news|" + column("s_school_news") + "|s_set|" + set.substr(0, bar) +
                                 "|s_set|" + set.substr(bar + 1) + "|s_set_download|" + column("s_set_download");

    server.enqueueFor(kMainPath, soapOk("insertFunctionrecords_B", kTrue));
    EXPECT_TRUE(facade->main().submitClickRecord());
    ASSERT_EQ(server.requestCount(), 1u);
    const auto fields = sentOperation(server.requests().at(0).body, "PELXMainService").fields;
    EXPECT_EQ(fields,
              (std::vector<std::string>{"str=" + expected, "mcid=12", "type=pelxstudent", "tec=iphone", "ver=2.0.0"}));
}

// A nil account id is sent here as 0, whereas the news calls leave a nil user id out. With no
// clicks the upload still goes out with an empty str, and the school's "false" makes the call
// return false.
TEST_F(ClickUploadTest, AnEmptyRowSendsAnEmptyTextAndAMissingAccountSendsZero) {
    facade->setMcid(std::nullopt);
    server.enqueueFor(kMainPath, soapOk("insertFunctionrecords_B",
                                        "<insertFunctionrecords_BResult>false</insertFunctionrecords_BResult>"));
    EXPECT_FALSE(facade->main().submitClickRecord());
    const auto fields = sentOperation(server.requests().at(0).body, "PELXMainService").fields;
    ASSERT_GE(fields.size(), 2u);
    EXPECT_EQ(fields[0], "str=");
    EXPECT_EQ(fields[1], "mcid=0");
}

// NULL is not the same as an empty column: an empty one is simply passed over, while a single NULL
// stops the upload before any request, even though s_set has a click to send.
TEST_F(ClickUploadTest, ANullColumnSendsNothing) {
    store->saveClickNumByKey("s_set");
    store->sqliteExecute("UPDATE T_CLICK_ONE SET s_school_news = NULL");
    EXPECT_FALSE(facade->main().submitClickRecord());
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(ClickUploadTest, AfterATrueAnswerOnlyTheUploadedStampsAreCleared) {
    store->saveClickNumByKey("s_set");
    store->saveClickNumByKey("s_school_news");
    // Moves the clock on so that the s_set click recorded during the upload gets a later stamp
    // than the one already being sent.
    clock->advance(5);
    // Recorded while the upload waits for its answer (the call runs the main run loop).
    fnd::mainQueue().async([this] {
        store->saveClickNumByKey("s_set");
        store->saveClickNumByKey("s_school_mark");
    });
    // The delay holds the answer back so that the queued clicks land after the row was read but
    // before the call returns. That is the moment at which clearing the whole table would lose
    // them.
    server.enqueueFor(kMainPath, soapOk("insertFunctionrecords_B", kTrue).delay(0.05));
    // Receives the row as it was uploaded. It has to be taken from the call itself, because
    // reading the table afterwards would already include the newer clicks.
    DBRow sent;
    ASSERT_TRUE(facade->main().submitClickRecord(&sent));
    const std::string uploaded = sent.at("s_set").text() ? *sent.at("s_set").text() : "";
    ASSERT_FALSE(uploaded.empty());
    ASSERT_GT(column("s_set").size(), uploaded.size());  // the later stamp is in the table
    // The newer stamp is appended after the uploaded text, so it begins one character further on,
    // behind the separating "|".
    const std::string later = column("s_set").substr(uploaded.size() + 1);

    // Removes the stamps found in the sent row and keeps the rest: s_set goes from "old|later" to
    // "later", s_school_news becomes empty, and s_school_mark, clicked only during the wait, is
    // untouched. The row itself must stay, which the size check below confirms.
    store->ClearUploadedClicks(sent);
    EXPECT_EQ(column("s_set"), later);
    EXPECT_EQ(column("s_school_news"), "");
    EXPECT_FALSE(column("s_school_mark").empty());
    EXPECT_EQ(store->selectFromTable(StoreSchema::kClickOne).size(), 1u);
    // The next upload carries only what came after the first.
    server.enqueueFor(kMainPath, soapOk("insertFunctionrecords_B", kTrue));
    ASSERT_TRUE(facade->main().submitClickRecord());
    // Index 1 is the second upload, as the first request is still on the server's list. Neither
    // the old s_set stamp nor s_school_news may appear in it, or the school would count those
    // clicks twice.
    EXPECT_EQ(sentText(1), "str=s_school_mark|" + column("s_school_mark") + "|s_set|" + later);
}

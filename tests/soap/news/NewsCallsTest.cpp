// The news service against the scripted server: the requests the timetable, news,
// directory, roll-call and quiz screens depend on go out byte for byte, and their answers
// come back as the rows and texts those screens read.
#include <gtest/gtest.h>

#include "NewsWire.h"
#include "platform/foundation/Log.h"
#include "platform/net/Cookie.h"
#include "soap/news/PELXNewsService.h"
#include "support/http/FakeHttpServer.h"
#include "support/soap/OperationTable.h"
#include "support/soap/ServiceClientTesting.h"

using testsupport::Answer;

namespace {

const std::string kPath = "/key/PELXNewsService.asmx";
using newswire::kNs;
using newswire::requestEnvelope;
const std::string kXmlType = "text/xml; charset=utf-8";
// The description handed to the two shared failure checks at the end; it has to agree with the
// binding those tests create.
const testsupport::ServiceUnderTest kNews{"PELXNewsService", "PELXNewsServiceSoapBinding", soap::SoapVersion::Soap11,
                                          kPath, 10.0};

// Builds a whole answer from the operation name: Ceshi gives a CeshiResponse holding a
// CeshiResult. The result text is spliced in as it is, so callers pass rows as markup and must
// escape special characters themselves. The line breaks and indents between the elements also make
// the reader cope with white space around them.
std::string answer(const std::string& op, const std::string& result) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\n  <soap:Body>\n    <" +
           op + "Response xmlns=\"" + kNs + "\">\n      <" + op + "Result>" + result + "</" + op + "Result>\n    </" +
           op + "Response>\n  </soap:Body>\n</soap:Envelope>";
}

// Columns are named by property, not by XML element, so the Id element is listed as Id_. Columns
// that are not listed stay unset, which is what an absent or empty element is expected to give.
std::shared_ptr<PELXNewsService_PublicStruct> row(
    std::initializer_list<std::pair<std::string_view, std::string>> columns) {
    auto r = std::make_shared<PELXNewsService_PublicStruct>();
    for (const auto& [name, value] : columns) {
        const soap::FieldDescriptor* f = PELXNewsService_PublicStruct::descriptor().field(name);
        // A misspelt column is reported and skipped, because using the null descriptor would crash
        // the test. The typed ref below fits text columns only, so myPs cannot be set through this
        // helper.
        EXPECT_TRUE(f) << name;
        if (f) f->ref<std::optional<std::string>>(*r) = value;
    }
    return r;
}

void expectRows(const std::shared_ptr<PELXNewsService_ArrayOfPublicStruct>& list,
                const std::vector<std::shared_ptr<PELXNewsService_PublicStruct>>& expected) {
    // A failed ASSERT leaves only this function, and the calling test carries on. The size check
    // has to come before the loop, which indexes both lists with the same counter.
    ASSERT_TRUE(list);
    ASSERT_EQ(list->PublicStruct.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_TRUE(soap::recordsEqual(*list->PublicStruct[i], *expected[i])) << "row " << i;
}

// Each test gets a new fixture object with its own server, so queued answers and counted requests
// never carry over. The usual path is to queue an answer, make the call through binding(), check
// the request with onlyRequest, then read the typed body part from the response.
class NewsServiceCalls : public ::testing::Test {
protected:
    // The cookie store is shared by the whole process. A cookie left by another test could add a
    // header and break the byte-for-byte comparison of the request, so the store is emptied both
    // before and after.
    void SetUp() override { net::CookieStorage::shared().clear(); }
    void TearDown() override { net::CookieStorage::shared().clear(); }

    std::unique_ptr<PELXNewsServiceSoapBinding> binding() {
        auto b = std::make_unique<PELXNewsServiceSoapBinding>(server.url(kPath));
        // The roll-call and quiz tests read the logged XML, so logging has to be on before the
        // call is made.
        b->setLogXMLInOut(true);
        return b;
    }
    // The one request the server saw, checked for everything but its body.
    testsupport::RecordedRequest onlyRequest(const std::string& op) {
        EXPECT_EQ(server.requestCount(), 1u);
        auto r = server.requests().at(0);
        // The expected head is built from the size of the body that really arrived, plus the path,
        // the action made of namespace and operation, and this server's address. The body is
        // compared with itself here, which is why each caller checks its text separately.
        EXPECT_EQ(r.raw, testsupport::soapRequestHead(kPath, kNs + op, kXmlType, r.body.size(), server.hostAndPort()) +
                             r.body);
        return r;
    }

    testsupport::FakeHttpServer server;
};

}  // namespace

TEST_F(NewsServiceCalls, TodayList) {
    // The answer is queued before the call because the call waits for it. In the second row the
    // empty Kcid element must read as unset, so the expected row below does not list it, and the
    // newline between the two rows must not produce a row of its own.
    server.enqueueFor(
        kPath,
        Answer::ok(
            answer("GetTodayList",
                   "<PublicStruct><Id>3</Id><Kcid>K01</Kcid><Lesson>高等数学</Lesson><Teacher>李老师</Teacher>"
                   "<Classroom>A-101</Classroom><Begintime>08:00</Begintime><Endtime>09:40</Endtime>"
                   "<Bid>55</Bid><Bname>高数群</Bname><Weeknum>1-16</Weeknum><Extend1>x</Extend1><Extend3>900</Extend3>"
                   "</PublicStruct>\n<PublicStruct><Kcid/><Lesson>英语四级</Lesson><Begintime>明天 09:00</Begintime>"
                   "</PublicStruct>"),
            kXmlType));
    auto b = binding();
    auto req = std::make_shared<PELXNewsService_GetTodayList>();
    req->umcid = 123;
    auto response = b->GetTodayListUsingParameters(req);

    EXPECT_EQ(onlyRequest("GetTodayList").body,
              requestEnvelope("    <PELXNewsService:GetTodayList>\n"
                              "      <PELXNewsService:umcid>123</PELXNewsService:umcid>\n"
                              "    </PELXNewsService:GetTodayList>\n"));
    // The error is checked first so that a failed call is reported as such and not as a missing
    // body part.
    ASSERT_FALSE(response->error);
    auto part = response->firstBodyPart<PELXNewsService_GetTodayListResponse>();
    ASSERT_TRUE(part);
    expectRows(part->GetTodayListResult, {row({{"Id_", "3"},
                                               {"Kcid", "K01"},
                                               {"Lesson", "高等数学"},
                                               {"Teacher", "李老师"},
                                               {"Classroom", "A-101"},
                                               {"Begintime", "08:00"},
                                               {"Endtime", "09:40"},
                                               {"Bid", "55"},
                                               {"Bname", "高数群"},
                                               {"Weeknum", "1-16"},
                                               {"Extend1", "x"},
                                               {"Extend3", "900"}}),
                                          row({{"Lesson", "英语四级"}, {"Begintime", "明天 09:00"}})});
}

TEST_F(NewsServiceCalls, NextWeekTimetableWithItsCalendarRow) {
    // The three rows differ in shape: the first holds the calendar values, the second is a lesson
    // with two empty columns, and the third has only two columns. All must come back in document
    // order; the reader does not filter, so even the row marked as not shown is returned.
    server.enqueueFor(
        kPath,
        Answer::ok(
            answer(
                "GetScheduleList",
                "<PublicStruct><XiaoLi_XueNian>2026-2027-1</XiaoLi_XueNian><Week>15</Week>"
                "<XiaoLi_TermStart>2026-09-07 00:00:00</XiaoLi_TermStart><XiaoLi_Count>12</XiaoLi_Count></PublicStruct>"
                "<PublicStruct><XiaoLi_XueNian/><XiaoLi_JieCi/><Week>2</Week><Occupancy>3</Occupancy><Extend1>2</"
                "Extend1>"
                "<Lesson>大学物理</Lesson><Classroom>B-203</Classroom><Kcid>K02</Kcid></PublicStruct>"
                "<PublicStruct><XiaoLi_JieCi>5</XiaoLi_JieCi><Lesson>not shown</Lesson></PublicStruct>"),
            kXmlType));
    auto b = binding();
    auto req = std::make_shared<PELXNewsService_GetScheduleList>();
    req->umcid = 123;
    // The selector is a text field while umcid is a number, yet both are written as plain element
    // text.
    req->type = "1";
    auto response = b->GetScheduleListUsingParameters(req);

    EXPECT_EQ(onlyRequest("GetScheduleList").body,
              requestEnvelope("    <PELXNewsService:GetScheduleList>\n"
                              "      <PELXNewsService:umcid>123</PELXNewsService:umcid>\n"
                              "      <PELXNewsService:type>1</PELXNewsService:type>\n"
                              "    </PELXNewsService:GetScheduleList>\n"));
    auto part = response->firstBodyPart<PELXNewsService_GetScheduleListResponse>();
    ASSERT_TRUE(part);
    expectRows(part->GetScheduleListResult, {row({{"XiaoLi_XueNian", "2026-2027-1"},
                                                  {"Week", "15"},
                                                  {"XiaoLi_TermStart", "2026-09-07 00:00:00"},
                                                  {"XiaoLi_Count", "12"}}),
                                             row({{"Week", "2"},
                                                  {"Occupancy", "3"},
                                                  {"Extend1", "2"},
                                                  {"Lesson", "大学物理"},
                                                  {"Classroom", "B-203"},
                                                  {"Kcid", "K02"}}),
                                             row({{"XiaoLi_JieCi", "5"}, {"Lesson", "not shown"}})});
}

TEST_F(NewsServiceCalls, NewsPage) {
    // Texts are decoded twice. In the headline the XML parser turns &amp;amp; into &amp; and the
    // second pass makes it a single ampersand. The link is escaped only once, so the parser
    // already yields the ampersand and the second pass must leave it and the p=1 after it alone.
    server.enqueueFor(
        kPath,
        Answer::ok(answer("GetNewsList",
                          "<PublicStruct><Id>358</Id><Bname>校运会开幕 &amp;amp; 颁奖</Bname><Lesson>摘要</Lesson>"
                          "<Begintime>2026-12-01 10:00</Begintime><Kcid>要闻</Kcid><Week>2026-12-01</Week>"
                          "<Extend1>http://img/big.jpg</Extend1><Teacher>http://img/s.jpg</Teacher><Extend2>0</Extend2>"
                          "<Weeknum>http://news/a?id=358&amp;p=1</Weeknum></PublicStruct>"
                          "<PublicStruct><Id>357</Id><Bname>讲座</Bname></PublicStruct>"),
                   kXmlType));
    auto b = binding();
    auto req = std::make_shared<PELXNewsService_GetNewsList>();
    // A number set to 0 is still set, so news_id must appear in the request as 0; only an unset
    // field is left out.
    req->news_id = 0;
    req->topnum = 10;
    auto response = b->GetNewsListUsingParameters(req);

    EXPECT_EQ(onlyRequest("GetNewsList").body,
              requestEnvelope("    <PELXNewsService:GetNewsList>\n"
                              "      <PELXNewsService:news_id>0</PELXNewsService:news_id>\n"
                              "      <PELXNewsService:topnum>10</PELXNewsService:topnum>\n"
                              "    </PELXNewsService:GetNewsList>\n"));
    auto part = response->firstBodyPart<PELXNewsService_GetNewsListResponse>();
    ASSERT_TRUE(part);
    expectRows(part->GetNewsListResult, {row({{"Id_", "358"},
                                              {"Bname", "校运会开幕 & 颁奖"},
                                              {"Lesson", "摘要"},
                                              {"Begintime", "2026-12-01 10:00"},
                                              {"Kcid", "要闻"},
                                              {"Week", "2026-12-01"},
                                              {"Extend1", "http://img/big.jpg"},
                                              {"Teacher", "http://img/s.jpg"},
                                              {"Extend2", "0"},
                                              {"Weeknum", "http://news/a?id=358&p=1"}}),
                                         row({{"Id_", "357"}, {"Bname", "讲座"}})});
}

TEST_F(NewsServiceCalls, DirectoryPage) {
    server.enqueueFor(
        kPath, Answer::ok(answer("GetDeptPhoneByPage_S",
                                 "<GroupName><bname>教务处</bname><bid>1</bid><intr>88001,88002</intr></GroupName>"
                                 "<GroupName><bname>图书馆</bname><intr>88010</intr></GroupName>"),
                          kXmlType));
    auto b = binding();
    auto req = std::make_shared<PELXNewsService_GetDeptPhoneByPage_S>();
    // The page is set first but umcid comes first in the expected body: the order of elements
    // follows the record's description, not the order of assignment.
    req->page = 2;
    req->umcid = 315;
    auto response = b->GetDeptPhoneByPage_SUsingParameters(req);

    EXPECT_EQ(onlyRequest("GetDeptPhoneByPage_S").body,
              requestEnvelope("    <PELXNewsService:GetDeptPhoneByPage_S>\n"
                              "      <PELXNewsService:umcid>315</PELXNewsService:umcid>\n"
                              "      <PELXNewsService:page>2</PELXNewsService:page>\n"
                              "    </PELXNewsService:GetDeptPhoneByPage_S>\n"));
    auto part = response->firstBodyPart<PELXNewsService_GetDeptPhoneByPage_SResponse>();
    // The result pointer is checked along with the part because the next line takes a reference
    // into the list. That reference stays valid while part is held.
    ASSERT_TRUE(part && part->GetDeptPhoneByPage_SResult);
    const auto& rows = part->GetDeptPhoneByPage_SResult->GroupName;
    ASSERT_EQ(rows.size(), 2u);
    // The expected rows are filled by hand, since row() builds only the generic row and bid is a
    // number here. The second row leaves bid unset, which must not be confused with 0.
    PELXNewsService_GroupName first, second;
    first.bname = "教务处";
    first.bid = 1;
    first.intr = "88001,88002";
    second.bname = "图书馆";
    second.intr = "88010";
    EXPECT_TRUE(soap::recordsEqual(*rows[0], first));
    EXPECT_TRUE(soap::recordsEqual(*rows[1], second));
}

// The typed code goes to the server as typed and never reaches the console.
TEST_F(NewsServiceCalls, RollCallCheckIn) {
    server.enqueueFor(kPath, Answer::ok(answer("Checkin_stu", "点名签到成功"), kXmlType));
    // The capture has to exist before the call, or the lines written during it would be missed.
    fnd::LogCapture log;
    auto b = binding();
    auto req = std::make_shared<PELXNewsService_Checkin_stu>();
    req->umcid = "315";
    // The blanks at both ends must survive, and the ampersand goes out as &amp;, so the body shows
    // the code exactly as it was entered apart from the escaping.
    req->authcode = " Zq&7 ";
    req->qdztid = "88341";
    auto response = b->Checkin_stuUsingParameters(req);

    EXPECT_EQ(onlyRequest("Checkin_stu").body,
              requestEnvelope("    <PELXNewsService:Checkin_stu>\n"
                              "      <PELXNewsService:authcode> Zq&amp;7 </PELXNewsService:authcode>\n"
                              "      <PELXNewsService:qdztid>88341</PELXNewsService:qdztid>\n"
                              "      <PELXNewsService:umcid>315</PELXNewsService:umcid>\n"
                              "    </PELXNewsService:Checkin_stu>\n"));
    auto part = response->firstBodyPart<PELXNewsService_Checkin_stuResponse>();
    ASSERT_TRUE(part);
    EXPECT_EQ(part->Checkin_stuResult, "点名签到成功");

    auto lines = log.lines();
    // One call logs five entries in this order: request headers, request body, status, response
    // headers, response body. The indexes below depend on the count, so a mismatch ends the test
    // here.
    ASSERT_EQ(lines.size(), 5u) << log.joined();
    EXPECT_EQ(lines[0].rfind("OutputHeaders:\n", 0), 0u);
    EXPECT_NE(lines[0].find("SOAPAction: " + kNs + "Checkin_stu"), std::string::npos);
    EXPECT_NE(lines[1].find("<PELXNewsService:authcode>******</PELXNewsService:authcode>"), std::string::npos)
        << lines[1];
    // Masking is per field: qdztid, right beside the code, stays readable in the log.
    EXPECT_NE(lines[1].find("<PELXNewsService:qdztid>88341</PELXNewsService:qdztid>"), std::string::npos);
    EXPECT_EQ(lines[2], "ResponseStatus: 200\n");
    EXPECT_EQ(lines[3].rfind("ResponseHeaders:\n", 0), 0u);
    EXPECT_EQ(lines[4].rfind("ResponseBody:\n<?xml", 0), 0u);
    // Stopping the search text after the ampersand makes it match both the raw code and its
    // escaped form, which starts with the same three characters.
    EXPECT_FALSE(log.contains("Zq&")) << log.joined();
}

TEST_F(NewsServiceCalls, QuizAnswerCommit) {
    server.enqueueFor(kPath, Answer::ok(answer("KsStuAnswerCommit", "试卷提交成功!"), kXmlType));
    fnd::LogCapture log;
    auto b = binding();
    auto req = std::make_shared<PELXNewsService_KsStuAnswerCommit>();
    req->umcid = "315";
    req->verifycode = "k9X";
    // Only the last answer lies outside ASCII and becomes a character reference in the body; bars,
    // commas and dots go through unchanged.
    req->ps = "11.B|12.C,A,|13.错|";
    req->id_ = "604";
    auto response = b->KsStuAnswerCommitUsingParameters(req);

    EXPECT_EQ(onlyRequest("KsStuAnswerCommit").body,
              requestEnvelope("    <PELXNewsService:KsStuAnswerCommit>\n"
                              "      <PELXNewsService:ps>11.B|12.C,A,|13.&#x9519;|</PELXNewsService:ps>\n"
                              "      <PELXNewsService:umcid>315</PELXNewsService:umcid>\n"
                              "      <PELXNewsService:verifycode>k9X</PELXNewsService:verifycode>\n"
                              "      <PELXNewsService:id>604</PELXNewsService:id>\n"
                              "    </PELXNewsService:KsStuAnswerCommit>\n"));
    auto part = response->firstBodyPart<PELXNewsService_KsStuAnswerCommitResponse>();
    ASSERT_TRUE(part);
    EXPECT_EQ(part->KsStuAnswerCommitResult, "试卷提交成功!");
    // The mask is six asterisks although this code has three characters, so the log does not give
    // away its length either.
    EXPECT_TRUE(log.contains("<PELXNewsService:verifycode>******</PELXNewsService:verifycode>")) << log.joined();
    EXPECT_FALSE(log.contains("k9X"));
}

TEST_F(NewsServiceCalls, CallWithoutParametersSendsNoBody) {
    server.enqueueFor(kPath, Answer::ok(answer("Ceshi", ""), kXmlType));
    auto b = binding();
    // A null request still sends a call. The envelope then has no Body and closes itself, which is
    // why the text must end in the self-closed tag.
    auto response = b->CeshiUsingParameters(nullptr);
    auto body = onlyRequest("Ceshi").body;
    EXPECT_EQ(body.find("soap:Body"), std::string::npos) << body;
    EXPECT_TRUE(body.ends_with("xsl:version=\"1.0\"/>\n")) << body;
    auto part = response->firstBodyPart<PELXNewsService_CeshiResponse>();
    ASSERT_TRUE(part && part->CeshiResult);
    // The empty result element is a present list with no rows, not a null pointer.
    EXPECT_TRUE(part->CeshiResult->PublicStruct.empty());
}

TEST(NewsServiceFailures, FailuresCarryTheNewsBindingsDomains) {
    // The helper supplies the URL, so each call builds its own binding from it. The binding ends
    // with the lambda, but the response it returned lives on for the helper to inspect.
    testsupport::expectFailuresInOwnDomains(kNews, [](const std::string& url) {
        PELXNewsServiceSoapBinding binding(url);
        return binding.GetJzlbUsingParameters(std::make_shared<PELXNewsService_GetJzlb>());
    });
}

TEST(NewsServiceFailures, SilentServerEndsTheCallAfterTenSeconds) {
    // The request has nothing set, because the outcome under test is the missing answer and not
    // the content of the call.
    testsupport::expectSilenceEndsAfterTheTimeout(kNews, [](const std::string& url) {
        PELXNewsServiceSoapBinding binding(url);
        return binding.GetTodayListUsingParameters(std::make_shared<PELXNewsService_GetTodayList>());
    });
}

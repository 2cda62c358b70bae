/*
 * Runs the service bindings against a local fake HTTP server and checks both ends of a call: the
 * bytes the server got, and the response with its body parts, error, cookies and console lines. A
 * test usually queues an answer, builds a binding on the server's address and then makes the call.
 * Refused statuses and types, unreadable XML and transport failures end in errors of different
 * domains, while SOAP faults arrive as body parts. Blocking calls hold the test's thread, so the
 * timeout tests move a manual clock from a second thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/net/Cookie.h"
#include "soap/core/SoapFaultRecord.h"
#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/core/SoapXml.h"
#include "soap/main/PELXMainService.h"
#include "soap/main/PELXMainServiceV2.h"
#include "support/http/FakeHttpServer.h"
#include "support/soap/ServiceClientTesting.h"

using testsupport::Answer;

namespace {

const std::string kLoginPath = "/PELXWebService/PELXMainServiceV2.asmx";
const std::string kMainPath = "/PelxWebService/PELXMainService.asmx";
// The login binding takes this SOAP 1.2 type and the main binding the SOAP 1.1 type below. An
// answer queued with the other one's type ends in the MIME error before its body is read.
const std::string kSoap12Type = "application/soap+xml; charset=utf-8";
const std::string kSoap11Type = "text/xml; charset=utf-8";

// Puts result into the envelope unescaped, so it may hold elements. Envelope, Body, response and
// result make four levels; the nesting test counts on that number, and another level here would
// shift its depths.
std::string loginAnswer(const std::string& result) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>"
           "<loginverifystudent_V2Response xmlns=\"http://www.pelx.example/pelxwebservice/\">"
           "<loginverifystudent_V2Result>" +
           result + "</loginverifystudent_V2Result></loginverifystudent_V2Response></soap:Body></soap:Envelope>";
}

// The password holds angle brackets so that the request shows both escapings, and its beginning,
// s3cret, is what the log checks search for. Changing it means changing those checks too.
std::shared_ptr<PELXMainServiceV2_loginverifystudent_V2> loginRequest() {
    auto r = std::make_shared<PELXMainServiceV2_loginverifystudent_V2>();
    r->loginname = "20260001";
    r->loginpass = "s3cret<pw>";
    r->tec = "iphone";
    r->logininfo = "iPhone|1|7.1|";
    r->strbak = "";
    return r;
}

// Null when the response has no login part, and also when that part came without its result
// element, so a test has to check the pointer before reading a field through it.
std::shared_ptr<PELXMainServiceV2_LoginDataNew> loginOf(const SoapBindingResponse& response) {
    auto part = response.firstBodyPart<PELXMainServiceV2_loginverifystudent_V2Response>();
    return part ? part->loginverifystudent_V2Result : nullptr;
}

// The cookie store is shared by the whole process. A cookie left over from one test would go out
// with the next request and upset the comparisons of exact request bytes, so the store is emptied
// on both sides of a test.
class SoapBindingTest : public ::testing::Test {
protected:
    void SetUp() override { net::CookieStorage::shared().clear(); }
    void TearDown() override { net::CookieStorage::shared().clear(); }
    testsupport::FakeHttpServer server;
};

}  // namespace

TEST_F(SoapBindingTest, LoginPostsExactRequestAndReadsTheAnswer) {
    server.enqueueFor(kLoginPath, Answer::ok(loginAnswer("<bname>http://school/</bname><bid>12</bid>"
                                                         "<umcid>345</umcid><username>张三</username>"),
                                             kSoap12Type));
    // The capture has to exist before the call, as the lines are written while the call runs.
    fnd::LogCapture log;
    PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
    binding.setLogXMLInOut(true);
    auto response = binding.loginverifystudent_V2UsingParameters(loginRequest());

    ASSERT_TRUE(response);
    EXPECT_FALSE(response->error);
    ASSERT_TRUE(response->bodyParts);
    EXPECT_EQ(response->bodyParts->size(), 1u);
    auto login = loginOf(*response);
    ASSERT_TRUE(login);
    EXPECT_EQ(login->bname, "http://school/");
    EXPECT_EQ(login->bid, 12);
    EXPECT_EQ(login->umcid, 345);
    EXPECT_EQ(login->username, "张三");

    ASSERT_EQ(server.requestCount(), 1u);
    auto request = server.requests().at(0);
    // The head's bytes as the server read them, the fields in the engine's order.
    EXPECT_EQ(request.raw,
              testsupport::soapRequestHead(kLoginPath, "http://www.pelx.example/pelxwebservice/loginverifystudent_V2",
                                           kSoap12Type, request.body.size(), server.hostAndPort()) +
                  request.body);
    // The expected body is serialised from a second, equal request. That request is a temporary
    // and lives until the comparison has been evaluated, which is long enough for the raw pointer
    // handed over here.
    EXPECT_EQ(request.body, SoapEnvelope<PELXMainServiceV2SoapBindingTraits>::sharedInstance()
                                .serializedFormUsingHeaderElementsBodyElements(
                                    {}, {{"loginverifystudent_V2", loginRequest().get()}}));
    // The escaping happens twice: the value's < becomes &lt; in the node, and the serialiser then
    // writes its & as &amp;.
    EXPECT_NE(request.body.find("s3cret&amp;lt;pw&amp;gt;"), std::string::npos);

    // The six console lines, with the password masked.
    auto lines = log.lines();
    ASSERT_EQ(lines.size(), 5u) << log.joined();  // no error line on success
    EXPECT_EQ(lines[0].rfind("OutputHeaders:\n", 0), 0u);
    EXPECT_NE(lines[0].find("SOAPAction: http://www.pelx.example/pelxwebservice/loginverifystudent_V2"),
              std::string::npos);
    EXPECT_EQ(lines[1].rfind("OutputBody:\n<?xml", 0), 0u);
    EXPECT_NE(lines[1].find("<PELXMainServiceV2:loginpass>******</PELXMainServiceV2:loginpass>"), std::string::npos);
    EXPECT_EQ(lines[2], "ResponseStatus: 200\n");
    EXPECT_EQ(lines[3].rfind("ResponseHeaders:\n", 0), 0u);
    EXPECT_EQ(lines[4].rfind("ResponseBody:\n<?xml", 0), 0u);
    // Masking concerns the log alone; the body the server received, checked above, holds the
    // password.
    EXPECT_FALSE(log.contains("s3cret"));
}

TEST_F(SoapBindingTest, RejectedAnswersCarryTheBindingsDomainCodeAndText) {
    struct Case {
        int status;
        std::string type;
        long code;
        std::string description;
    };
    // The body is a proper login answer each time, so the status or the type alone causes the
    // refusal. With status 200 the wrong type gives code 1 and a text naming that type; with 404
    // or 500 the status itself is the code and its reason phrase the text, although the type is
    // wrong there as well.
    const Case cases[] = {
        {200, "text/xml", 1, "Unexpected response MIME type to SOAP call:text/xml"},
        {200, "text/html", 1, "Unexpected response MIME type to SOAP call:text/html"},
        {404, "text/html", 404, "Not Found"},
        {500, "text/html", 500, "Internal Server Error"},
    };
    for (const auto& c : cases) {
        server.enqueueFor(kLoginPath, Answer::withStatus(c.status, loginAnswer("<bid>1</bid>"), c.type));
        PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
        auto response = binding.loginverifystudent_V2UsingParameters(loginRequest());
        ASSERT_TRUE(response->error) << c.type;
        EXPECT_EQ(response->error->domain, "PELXMainServiceV2SoapBindingResponseHTTP");
        EXPECT_EQ(response->error->code, c.code);
        EXPECT_EQ(response->error->description, c.description);
        EXPECT_FALSE(response->bodyParts);
    }
    // The main service accepts text/xml and refuses the SOAP 1.2 type under its own name.
    server.enqueueFor(kMainPath, Answer::ok("<a/>", kSoap12Type));
    PELXMainServiceSoapBinding main(server.url(kMainPath));
    auto response = main.ververify_BUsingParameters(std::make_shared<PELXMainService_ververify_B>());
    ASSERT_TRUE(response->error);
    EXPECT_EQ(response->error->domain, "PELXMainServiceSoapBindingResponseHTTP");
    // The answer was sent with a charset parameter; the text names the bare type without it.
    EXPECT_EQ(response->error->description, "Unexpected response MIME type to SOAP call:application/soap+xml");
}

TEST_F(SoapBindingTest, RedirectsAreNotFollowedButFailByTheirStatus) {
    struct Case {
        int status;
        std::string type;
        std::string description;
    };
    // 307 asks a client to repeat the same POST, body included, at the new address, so following
    // it would send the login there. Its answer here also has the accepted type, which shows that
    // a redirect status fails whatever the type is.
    const Case cases[] = {
        {302, "text/html", "Found"}, {307, kSoap12Type, "Temporary Redirect"},  // even an answer of the right type
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // The second server would answer properly, so a client that followed the redirect would
        // come back with a login and no error, and the checks below would notice.
        testsupport::FakeHttpServer elsewhere;
        elsewhere.setDefault(Answer::ok(loginAnswer("<bid>1</bid>"), kSoap12Type));
        server.enqueueFor(kLoginPath, Answer::withStatus(c.status, loginAnswer("<bid>1</bid>"), c.type)
                                          .header("Location", elsewhere.url(kLoginPath)));
        PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
        auto response = binding.loginverifystudent_V2UsingParameters(loginRequest());
        ASSERT_TRUE(response->error);
        EXPECT_EQ(*response->error,
                  (net::HttpError{"PELXMainServiceV2SoapBindingResponseHTTP", c.status, c.description}));
        EXPECT_FALSE(response->bodyParts);
        EXPECT_EQ(elsewhere.requestCount(), 0u);  // the password went nowhere else
    }
}

TEST_F(SoapBindingTest, FaultsOfBothVersionsAreBodyPartsNotErrors) {
    server.enqueueFor(
        kMainPath, Answer::withStatus(
                       500,
                       "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                       "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>"
                       "System.Web.Services.Protocols.SoapException: Server was unable to process request.\n   at X.Y()"
                       "</faultstring><detail/></soap:Fault></soap:Body></soap:Envelope>",
                       kSoap11Type));
    PELXMainServiceSoapBinding main(server.url(kMainPath));
    // Status 500 alone does not make an error: with the binding's own content type the body is
    // read and the fault comes back as a part. The same status with text/html is an HTTP error.
    auto v11 = main.ververify_BUsingParameters(std::make_shared<PELXMainService_ververify_B>());
    EXPECT_FALSE(v11->error);
    ASSERT_TRUE(v11->bodyParts && v11->bodyParts->size() == 1);
    auto f11 = v11->firstBodyPart<SoapFaultRecord>();
    ASSERT_TRUE(f11);
    EXPECT_EQ(f11->faultcode, "soap:Server");
    // The text is shortened at both ends: the exception's class name up to the colon goes, and so
    // does everything from the line break on, where the stack trace starts.
    EXPECT_EQ(f11->simpleFaultString(), "Server was unable to process request.");
    // A caller that looks for the expected response record alone finds nothing and sees no error
    // either, so the fault record has to be asked for as well.
    EXPECT_FALSE(v11->firstBodyPart<PELXMainService_ververify_BResponse>());

    server.enqueueFor(
        kLoginPath, Answer::withStatus(
                        400,
                        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
                        "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Sender</soap:Value></soap:Code>"
                        "<soap:Reason><soap:Text xml:lang=\"en\"> Unable to handle request. </soap:Text></soap:Reason>"
                        "</soap:Fault></soap:Body></soap:Envelope>",
                        kSoap12Type));
    PELXMainServiceV2SoapBinding login(server.url(kLoginPath));
    auto v12 = login.loginverifystudent_V2UsingParameters(loginRequest());
    EXPECT_FALSE(v12->error);
    auto f12 = v12->firstBodyPart<SoapFaultRecord>();
    ASSERT_TRUE(f12);
    // SOAP 1.2 nests its code in Code and Value and its text in Reason and Text; both land in the
    // same record as the flat SOAP 1.1 fields.
    EXPECT_EQ(f12->faultcode, "soap:Sender");
    // This text has no exception name or stack to remove and comes back unchanged, outer spaces
    // included.
    EXPECT_EQ(f12->simpleFaultString(), " Unable to handle request. ");
}

TEST_F(SoapBindingTest, EmptyAndTruncatedAnswersEndWithTheXmlError) {
    const std::string full = loginAnswer("<bid>1</bid>");
    // The halved body is sent as a complete HTTP answer, so the transport has nothing to report
    // and the parser is what refuses it. The empty body takes the same path.
    for (const std::string& body : {std::string(), full.substr(0, full.size() / 2)}) {
        server.enqueueFor(kLoginPath, Answer::ok(body, kSoap12Type));
        PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
        auto response = binding.loginverifystudent_V2UsingParameters(loginRequest());
        ASSERT_TRUE(response->error) << body.size();
        EXPECT_EQ(response->error->domain, "PELXMainServiceV2SoapBindingResponseXML");
        EXPECT_EQ(response->error->code, 1);
        EXPECT_EQ(response->error->description, "Errors while parsing returned XML");
        EXPECT_FALSE(response->bodyParts);
    }
    // A connection cut in the middle of the body is the transport's error.
    server.enqueueFor(kLoginPath, Answer::cut(full, full.size() / 2, kSoap12Type));
    PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
    auto cut = binding.loginverifystudent_V2UsingParameters(loginRequest());
    ASSERT_TRUE(cut->error);
    EXPECT_EQ(cut->error->domain, net::kURLErrorDomain);
}

// An answer nested past the bound is refused whole before any record reads it (the readers
// recurse), as the XML error, with one console line that says why; logging on or off.
TEST_F(SoapBindingTest, AnAnswerNestedTooDeepIsTheXmlErrorAndSaysSo) {
    // The first depth is one past the bound. The second is far beyond it, where a reader that
    // calls itself once per level could use up the stack.
    for (const std::size_t depth : {soap::kMaxDocumentDepth + 1, std::size_t{300000}}) {
        SCOPED_TRACE(depth);
        // Envelope, Body, the response and its result are the first four levels.
        std::string open, close;
        // Levels 5 up to depth are added, so a depth of 129 takes 125 nested elements on top of
        // the envelope's four.
        for (std::size_t level = 5; level <= depth; ++level) {
            open += "<bname>";
            close += "</bname>";
        }
        server.enqueueFor(kLoginPath, Answer::ok(loginAnswer(open + close), kSoap12Type));
        fnd::LogCapture log;
        PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
        auto response = binding.loginverifystudent_V2UsingParameters(loginRequest());
        ASSERT_TRUE(response->error);
        EXPECT_EQ(response->error->domain, "PELXMainServiceV2SoapBindingResponseXML");
        EXPECT_EQ(response->error->description, "Errors while parsing returned XML");
        EXPECT_FALSE(response->bodyParts);
        // The whole log is compared, so a second line would fail the test. Body logging was not
        // switched on here; this message does not depend on it.
        EXPECT_EQ(log.joined(),
                  "PELXMainServiceV2SoapBinding: the answer to loginverifystudent_V2 nests elements "
                  "deeper than 128 levels; refused");
    }
    // At the bound it reads.
    std::string open = "<bname>", close = "</bname>";
    // bname is level 5 and the loop adds levels 6 to 128, which makes 123 inner elements and
    // exactly the permitted depth.
    for (std::size_t level = 6; level <= soap::kMaxDocumentDepth; ++level) {
        open += "<x>";
        // The inner end tags have to stand before the one of bname, so each is put in front. The
        // loop above could append, because its elements all share one name.
        close = "</x>" + close;
    }
    server.enqueueFor(kLoginPath, Answer::ok(loginAnswer(open + "deep" + close + "<bid>7</bid>"), kSoap12Type));
    PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
    auto response = binding.loginverifystudent_V2UsingParameters(loginRequest());
    EXPECT_FALSE(response->error);
    ASSERT_TRUE(loginOf(*response));
    // bid follows the deep element, so its value also shows that reading went on after it.
    EXPECT_EQ(loginOf(*response)->bid, 7);
}

// The request and answer dumps show a few kilobytes and the size of the rest; a body below
// that is shown whole, as before.
TEST_F(SoapBindingTest, LongBodiesAreDumpedAsTheirBeginningAndTheirSize) {
    // 中 begins at byte 4095 of the answer: the first 4096 bytes would end inside it.
    const std::size_t start = loginAnswer("").find("</loginverifystudent_V2Result>") + std::string("<username>").size();
    // start is the offset at which the text of username begins, so 4095 - start letters fill the
    // answer up to byte 4095. The three bytes of 中 are then 4095 to 4097, and a cut after 4096
    // bytes would keep only its first byte.
    const std::string answer = loginAnswer("<username>" + std::string(4095 - start, 'a') + "中文" +
                                           std::string(8000, 'z') + "</username>");
    ASSERT_EQ(answer.find("中"), 4095u);
    server.enqueueFor(kLoginPath, Answer::ok(answer, kSoap12Type));
    fnd::LogCapture log;
    PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
    binding.setLogXMLInOut(true);
    auto request = loginRequest();
    // The name alone runs past the 4096 bytes shown, which leaves the password behind the cut.
    // That is why the beginning of the sent body can be compared below without any mask.
    request->loginname = std::string(6000, 'n');
    binding.loginverifystudent_V2UsingParameters(request);
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 5u) << log.joined().substr(0, 2000);
    const std::string sent = server.requests().at(0).body;
    EXPECT_EQ(lines[1], "OutputBody:\n" + sent.substr(0, 4096) + "\n... (" + std::to_string(sent.size()) +
                            " bytes in all, the first 4096 shown)");
    // The cut moves back to the start of the character, and the line reports the 4095 bytes it
    // really shows.
    EXPECT_EQ(lines[4], "ResponseBody:\n" + answer.substr(0, 4095) + "\n... (" + std::to_string(answer.size()) +
                            " bytes in all, the first 4095 shown)");
    EXPECT_FALSE(log.contains("s3cret"));

    // A password the cut falls inside is masked all the same; a short answer is shown whole.
    server.enqueueFor(kLoginPath, Answer::ok(loginAnswer("<bid>1</bid>"), kSoap12Type));
    fnd::LogCapture shortLog;
    request = loginRequest();
    request->loginpass = std::string(6000, 'p');
    binding.loginverifystudent_V2UsingParameters(request);
    ASSERT_EQ(shortLog.lines().size(), 5u);
    // The shown beginning contains the password's opening tag but not its closing one, so the mask
    // cannot depend on finding the end of the element. The size note follows the mask directly.
    EXPECT_NE(shortLog.lines()[1].find("<PELXMainServiceV2:loginpass>******\n... ("), std::string::npos);
    EXPECT_FALSE(shortLog.contains("pppp"));
    EXPECT_EQ(shortLog.lines()[4], "ResponseBody:\n" + loginAnswer("<bid>1</bid>"));
}

// Masked, a body's beginning can grow (a short free text shows as its length): the line
// holds the bound as it is written, and the most of the body that fits is what it says it
// shows. A short body that grows is cut the same way.
TEST_F(SoapBindingTest, ABodyWhoseMasksGrowIsCutAsItIsShown) {
    std::string words;
    // One entry is 16 bytes in UTF-8: 6 for the opening tag, 3 for the character and 7 for the
    // closing tag. Four hundred make 6400 bytes, past the bound by themselves; the 200 of the
    // short answer make 3200 and stay under it until the masks make them longer.
    for (int i = 0; i < 400; ++i) words += "<xsjy>好</xsjy>";
    const std::string longAnswer = loginAnswer(words + "<intr>" + std::string(8000, 'z') + "</intr>");
    const std::string shortAnswer = loginAnswer(words.substr(0, 200 * std::string("<xsjy>好</xsjy>").size()));
    ASSERT_LE(shortAnswer.size(), 4096u);
    PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
    binding.setLogXMLInOut(true);
    for (const std::string& answer : {longAnswer, shortAnswer}) {
        SCOPED_TRACE(answer.size());
        server.enqueueFor(kLoginPath, Answer::ok(answer, kSoap12Type));
        fnd::LogCapture log;
        binding.loginverifystudent_V2UsingParameters(loginRequest());
        std::string line;
        for (const std::string& l : log.lines())
            if (l.rfind("ResponseBody:\n", 0) == 0) line = l.substr(std::string("ResponseBody:\n").size());
        // Splits the line into the shown part and the size note; the search runs from the end
        // because the note comes last.
        const std::size_t tail = line.rfind("\n... (");
        ASSERT_NE(tail, std::string::npos) << line.substr(0, 300);
        // This length is measured after masking, as the text stands in the log.
        EXPECT_LE(tail, 4096u);
        const std::string said = line.substr(tail);
        const std::string head = "\n... (" + std::to_string(answer.size()) + " bytes in all, the first ";
        ASSERT_EQ(said.rfind(head, 0), 0u) << said;
        // stoul stops at the blank after the digits. The count refers to bytes of the answer
        // before masking, so it may differ from tail.
        const std::size_t shown = std::stoul(said.substr(head.size()));
        // Masking that many bytes of the answer again has to give exactly the shown text;
        // otherwise the count in the note and the text would not belong together.
        EXPECT_EQ(line.substr(0, tail), soap::maskedBody(answer.substr(0, shown)));
        EXPECT_GT(tail, 4000u);  // no less than fits
        EXPECT_FALSE(log.contains("好"));
    }
}

TEST_F(SoapBindingTest, CookiesAreReplacedByEachAnswerAndMaskedInTheLog) {
    server.enqueueFor(kLoginPath,
                      Answer::ok(loginAnswer("<bid>1</bid>"), kSoap12Type).header("Set-Cookie", "sid=one; Path=/"));
    server.enqueueFor(kLoginPath,
                      Answer::ok(loginAnswer("<bid>1</bid>"), kSoap12Type).header("Set-Cookie", "other=two; Path=/"));
    // The third answer sets no cookie, which empties the binding's list instead of leaving the
    // last one in place.
    server.enqueueFor(kLoginPath, Answer::ok(loginAnswer("<bid>1</bid>"), kSoap12Type));
    PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
    binding.setLogXMLInOut(true);
    // Before the first answer the list has no value at all; after an answer without cookies it has
    // a value and is empty.
    EXPECT_FALSE(binding.cookies());
    fnd::LogCapture log;

    binding.loginverifystudent_V2UsingParameters(loginRequest());
    ASSERT_TRUE(binding.cookies());
    ASSERT_EQ(binding.cookies()->size(), 1u);
    EXPECT_EQ(binding.cookies()->at(0).name, "sid");

    binding.loginverifystudent_V2UsingParameters(loginRequest());
    ASSERT_EQ(binding.cookies()->size(), 1u);
    // The second answer did not expire sid, yet it is gone: an answer's cookies take the place of
    // the earlier ones and are not added to them.
    EXPECT_EQ(binding.cookies()->at(0).name, "other");

    binding.loginverifystudent_V2UsingParameters(loginRequest());
    ASSERT_TRUE(binding.cookies());
    EXPECT_TRUE(binding.cookies()->empty());

    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_FALSE(requests[0].header("Cookie"));
    // The binding's cookie comes before every field of the engine.
    EXPECT_EQ(requests[1].raw,
              testsupport::soapRequestHead(kLoginPath, "http://www.pelx.example/pelxwebservice/loginverifystudent_V2",
                                           kSoap12Type, requests[1].body.size(), server.hostAndPort(), "sid=one") +
                  requests[1].body);
    EXPECT_FALSE(log.contains("sid=one"));
    EXPECT_FALSE(log.contains("other=two"));
    EXPECT_TRUE(log.contains("Set-Cookie: ******"));
}

TEST_F(SoapBindingTest, IdleTimeOutIsTheBindingsDefault) {
    struct Case {
        const char* name;
        double timeout;
    };
    for (const Case c : {Case{"login", 10.0}, Case{"main", 30.0}}) {
        // A new clock for each case, so the time passed for the login binding does not count
        // towards the main one.
        fnd::ScopedManualClock clock;
        server.setDefault(Answer::silent());
        std::atomic<bool> returned{false};
        // The call below blocks this thread until it times out, so another thread has to move the
        // clock.
        std::thread driver([&] {
            ASSERT_TRUE(server.waitForRequests(1));
            // Half a second short of the limit, 9.5 of 10 seconds or 29.5 of 30, the call must
            // still be waiting.
            clock->advance(c.timeout - 0.5);
            EXPECT_FALSE(returned.load()) << c.name;
            // The transport may note the request's last bytes after the server has them;
            // that late activity restarts the idle time, so keep time moving until it ends.
            for (int i = 0; i < 3 * c.timeout && !returned.load(); ++i) {
                clock->advance(1.0);
                for (int w = 0; w < 20 && !returned.load(); ++w)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        std::shared_ptr<SoapBindingResponse> response;
        if (std::string(c.name) == "login") {
            PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
            EXPECT_EQ(binding.defaultTimeout(), c.timeout);
            response = binding.loginverifystudent_V2UsingParameters(loginRequest());
        } else {
            PELXMainServiceSoapBinding binding(server.url(kMainPath));
            EXPECT_EQ(binding.defaultTimeout(), c.timeout);
            response = binding.ververify_BUsingParameters(std::make_shared<PELXMainService_ververify_B>());
        }
        // Set before the join, so the driver leaves its loop and does not go on moving the clock.
        returned = true;
        driver.join();
        ASSERT_TRUE(response->error) << c.name;
        EXPECT_EQ(response->error->domain, net::kURLErrorDomain);
        EXPECT_EQ(response->error->code, net::kURLErrorTimedOut);
        // Otherwise waitForRequests(1) in the next round would be satisfied by this round's
        // request, and the clock would move before the new call had been sent.
        server.clearRequests();
    }
}

TEST_F(SoapBindingTest, ALoginTrickledAByteAtATimeEndsAtFourTimesTheTimeOut) {
    fnd::ScopedManualClock clock;
    // One byte of a proper answer every three seconds: never idle for the binding's 10 s.
    Answer trickle = Answer::ok("", kSoap12Type);
    // Each byte becomes a piece of its own, so the answer keeps making progress and the idle limit
    // by itself would not end the call.
    for (char byte : loginAnswer("<bid>1</bid>")) trickle.pieces.emplace_back(0.1, std::string(1, byte));
    server.enqueueFor(kLoginPath, trickle);
    std::atomic<bool> returned{false};
    std::atomic<double> elapsed{0};
    std::thread driver([&] {
        // Three seconds pass after each byte the server has sent.
        for (std::size_t sent = 0; !returned.load();) {
            if (server.bodyBytesSent() > sent) {
                sent = server.bodyBytesSent();
                std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the client notes it
                clock->advance(3.0);
                elapsed = elapsed + 3.0;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
    auto response = binding.loginverifystudent_V2UsingParameters(loginRequest());
    returned = true;
    driver.join();
    ASSERT_TRUE(response->error);
    EXPECT_EQ(response->error->domain, net::kURLErrorDomain);
    EXPECT_EQ(response->error->code, net::kURLErrorTimedOut);
    // The limit on the whole call is four times the 10 seconds. Time moves in steps of 3: thirteen
    // steps make 39, fourteen make 42, the first value past the limit. The upper bound leaves room
    // for one more step.
    EXPECT_GE(elapsed.load(), 40.0);
    EXPECT_LE(elapsed.load(), 45.0);
}

TEST_F(SoapBindingTest, SecondAuthenticationChallengeFailsTheCallOnce) {
    // As the default answer, the 401 is repeated for every request, so a new attempt meets the
    // same challenge again.
    server.setDefault(Answer::withStatus(401, "no", "text/html").header("WWW-Authenticate", "Basic realm=\"school\""));
    PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
    fnd::LogCapture log;
    binding.setLogXMLInOut(true);
    auto response = binding.loginverifystudent_V2UsingParameters(loginRequest());
    ASSERT_TRUE(response->error);
    // This error has a domain of its own, without the binding's name in it, and code 0 instead of
    // 401.
    EXPECT_EQ(response->error->domain, "Connection Authentication");
    EXPECT_EQ(response->error->code, 0);
    EXPECT_EQ(response->error->description, "Authentication Error");
    EXPECT_FALSE(response->bodyParts);
    int errorLines = 0;
    // The comparison gives 0 or 1, so the sum counts the error lines: two challenges must still
    // leave a single one.
    for (const auto& l : log.lines()) errorLines += l.rfind("ResponseError:\n", 0) == 0;
    EXPECT_EQ(errorLines, 1);
}

TEST_F(SoapBindingTest, BlockingCallFromAWorkerThread) {
    server.enqueueFor(kLoginPath, Answer::ok(loginAnswer("<bid>7</bid>"), kSoap12Type));
    std::optional<double> bid;
    // Starts with the value that fails the test, so the check below passes only if the worker has
    // really run and stored its answer.
    bool onMainThread = true;
    std::thread worker([&] {
        onMainThread = fnd::RunLoop::isMainThread();
        PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
        // The response is a temporary that ends with this statement; the shared pointer from
        // loginOf keeps the login record alive for the next line.
        auto login = loginOf(*binding.loginverifystudent_V2UsingParameters(loginRequest()));
        if (login) bid = login->bid;
    });
    // The worker writes bid and onMainThread without a lock, so they may be read only after this
    // join.
    worker.join();
    EXPECT_FALSE(onMainThread);
    EXPECT_EQ(bid, 7);
}

TEST_F(SoapBindingTest, NestedBlockingCallReturnsFirstAndReleasesTheOuterWait) {
    const std::string outerPath = "/outer", innerPath = "/inner";
    server.enqueueFor(outerPath, Answer::ok(loginAnswer("<bid>1</bid>"), kSoap12Type));
    // The delay lets the outer answer arrive while the inner call is still waiting. The outer call
    // cannot return then, because the inner one runs on top of it on the same stack.
    server.enqueueFor(innerPath, Answer::ok(loginAnswer("<bid>2</bid>"), kSoap12Type).delay(0.2));
    std::vector<std::string> order;
    std::optional<double> innerBid;
    // Work of the main thread that runs while the outer call waits, as a UI event would.
    fnd::RunLoop::main().perform([&] {
        PELXMainServiceV2SoapBinding inner(server.url(innerPath));
        auto login = loginOf(*inner.loginverifystudent_V2UsingParameters(loginRequest()));
        if (login) innerBid = login->bid;
        order.push_back("inner");
    });
    PELXMainServiceV2SoapBinding outer(server.url(outerPath));
    auto login = loginOf(*outer.loginverifystudent_V2UsingParameters(loginRequest()));
    order.push_back("outer");
    EXPECT_EQ(order, (std::vector<std::string>{"inner", "outer"}));
    ASSERT_TRUE(login);
    EXPECT_EQ(login->bid, 1);
    EXPECT_EQ(innerBid, 2);
}

namespace {
// Counts the calls as well as keeping the last response, since one delivery too many would not
// show in the response alone.
struct Recorder : PELXMainServiceV2SoapBindingResponseDelegate {
    int calls = 0;
    std::shared_ptr<SoapBindingResponse> last;
    void operationCompletedWithResponse(PELXMainServiceV2SoapBindingOperation&,
                                        const std::shared_ptr<SoapBindingResponse>& r) override {
        ++calls;
        last = r;
    }
};
}  // namespace

TEST_F(SoapBindingTest, NonBlockingCallTellsItsDelegateOnce) {
    server.enqueueFor(kLoginPath, Answer::ok(loginAnswer("<bid>3</bid>"), kSoap12Type));
    PELXMainServiceV2SoapBinding binding(server.url(kLoginPath));
    Recorder recorder;
    binding.loginverifystudent_V2AsyncUsingParametersDelegate(loginRequest(), &recorder);
    // Starting the call must not reach the delegate directly; the answer is delivered when this
    // thread's run loop turns.
    EXPECT_EQ(recorder.calls, 0);
    fnd::RunLoop::current().runUntil([&] { return recorder.calls > 0; }, 10.0);
    // One more turn without waiting gives a second delivery that is already queued the chance to
    // run before the count is checked.
    fnd::RunLoop::current().runOnce(0);
    EXPECT_EQ(recorder.calls, 1);
    ASSERT_TRUE(recorder.last);
    EXPECT_EQ(loginOf(*recorder.last)->bid, 3);
}

TEST_F(SoapBindingTest, MainServiceLogsOnlyTheListedAnswerBodies) {
    // The response elements carry no namespace here, unlike those of loginAnswer, and are still
    // matched to their records.
    server.enqueueFor(
        kMainPath,
        Answer::ok("<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
                   "<soap:Body><ververify_BResponse><ververify_BResult><string>9</string><string/>"
                   "<string>notice</string><string>True</string></ververify_BResult></ververify_BResponse>"
                   "</soap:Body></soap:Envelope>",
                   kSoap11Type));
    fnd::LogCapture log;
    PELXMainServiceSoapBinding binding(server.url(kMainPath));
    binding.setLogXMLInOut(true);
    auto request = std::make_shared<PELXMainService_ververify_B>();
    request->type = "pelxstudent";
    request->tec = "iphone";
    request->ver = 8;
    auto response = binding.ververify_BUsingParameters(request);
    auto result = response->firstBodyPart<PELXMainService_ververify_BResponse>();
    ASSERT_TRUE(result && result->ververify_BResult);
    // The empty string element adds no entry, so four elements give three texts, and notice moves
    // from the third place to index 1. Code that reads this list by position has to allow for
    // that.
    EXPECT_EQ(result->ververify_BResult->string, (std::vector<std::string>{"9", "notice", "True"}));
    // Logging is on, yet this service writes one line where the login service writes five:
    // requests, status and headers are left out.
    ASSERT_EQ(log.lines().size(), 1u) << log.joined();
    EXPECT_EQ(log.lines()[0].rfind("ResponseBody:\n<?xml", 0), 0u);
    auto sent = server.requests().at(0);
    EXPECT_EQ(sent.header("SOAPAction"), "http://www.pelx.example/pelxwebservice/ververify_B");
    EXPECT_EQ(sent.header("Content-Type"), kSoap11Type);

    const auto& info = soap::serviceInfo<PELXMainServiceSoapBindingTraits>();
    // The choice is made per operation name. GetHas is not on this service's list, and the other
    // service asked below does not log the name it is given.
    EXPECT_TRUE(info.logsResponseBody("getPelxSmsRecv"));
    EXPECT_FALSE(info.logsResponseBody("GetHas"));
    EXPECT_FALSE(soap::serviceInfo<PELXBmServiceSoapBindingTraits>().logsResponseBody("x"));
}

TEST_F(SoapBindingTest, AddressThatIsNoUrlFailsWithoutSending) {
    PELXMainServiceV2SoapBinding binding("not a url");
    // A text that does not parse as a URL leaves the binding without an address. Building the
    // binding does not fail; the error comes with the response of the first call.
    EXPECT_FALSE(binding.address());
    auto response = binding.loginverifystudent_V2UsingParameters(loginRequest());
    ASSERT_TRUE(response->error);
    EXPECT_EQ(response->error->code, net::kURLErrorBadURL);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST(SoapServiceClass, FactoryRegistersItsPrefixAndUsesTheDefaultAddress) {
    auto binding = PELXMainServiceV2::PELXMainServiceV2SoapBinding();
    ASSERT_TRUE(binding);
    EXPECT_EQ(binding->address(), "http://school.example/PELXWebService/PELXMainServiceV2.asmx");
    // The factory call above entered this prefix. The registry serves the whole process and keeps
    // one prefix per namespace, so the lookup belongs directly after the factory; another
    // service's factory in between would change the answer.
    EXPECT_EQ(SoapNamespaceRegistry::sharedInstance().prefixForNamespace(soap::kServiceNamespaceURI),
              "PELXMainServiceV2");
    EXPECT_EQ(SoapNamespaceRegistry::sharedInstance().prefixForNamespace(soap::kXsdNamespace), "xsd");
}

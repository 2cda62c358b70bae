// The main service's live calls against a scripted server: the exact request that goes out
// with the values the client sends, and the answer read back into the records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "soap/main/PELXMainService.h"
#include "support/http/FakeHttpServer.h"

namespace {

// Used both as the XML namespace and as the front of the SOAPAction header, which is expected to
// be this text directly followed by the operation name, so any separator between the two has to be
// part of the constant.
const std::string kNs(soap::kServiceNamespaceURI);

// The result is compared with the sent body byte for byte, so attribute order, indentation and
// line feeds all count. The caller passes the operation element indented by four spaces and ending
// in a line feed, because the closing Body tag is appended straight after it.
std::string envelope(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:PELXMainService=\"" +
           kNs + "\" xsl:version=\"1.0\">\n  <soap:Body>\n" + body + "  </soap:Body>\n</soap:Envelope>\n";
}

// An answer as the school's server writes it.
std::string answer(const std::string& op, const std::string& result) {
    // Line ends here are CR LF and the operation's namespace is the default one, whereas requests
    // use line feeds and a PELXMainService prefix. Reading such an answer therefore can't depend
    // on the prefix the client itself writes.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n"
           "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">\r\n  <soap:Body>\r\n    <" +
           op + "Response xmlns=\"" + kNs + "\">\r\n      " + result + "\r\n    </" + op +
           "Response>\r\n  </soap:Body>\r\n</soap:Envelope>";
}

// Its console line: the body after its head, each line ending in a line feed alone.
std::string bodyLine(std::string answer) {
    // Erasing one character at the match drops only the carriage return, and the search goes on
    // from the line feed now in its place: "a\r\nb" matches at 1 and becomes "a\nb". A line feed
    // that had no carriage return stays as it is. The parameter is a copy, so the caller's reply
    // is unchanged.
    for (auto at = answer.find("\r\n"); at != std::string::npos; at = answer.find("\r\n", at)) answer.erase(at, 1);
    return "ResponseBody:\n" + answer;
}

// GoogleTest builds a new fixture for each test, so the server and the kept values start fresh.
// Within one test, call() may run several times, and sent and log then describe the latest call.
class MainServiceCalls : public ::testing::Test {
protected:
    // Posts through a fresh binding with logging on, as the client does; returns the answer
    // holder and keeps the request that went out and the console lines.
    template <class Call>
    std::shared_ptr<SoapBindingResponse> call(const std::string& path, const std::string& op,
                                              const std::string& answerBody, Call&& invoke) {
        // The answer is queued before the binding is invoked, so that it is ready when the request
        // arrives.
        server.enqueueFor(path, testsupport::Answer::ok(answerBody, "text/xml; charset=utf-8"));
        PELXMainServiceSoapBinding binding(server.url(path));
        binding.setLogXMLInOut(true);
        fnd::LogCapture capture;
        auto response = invoke(binding);
        // The lines are copied out while the capture is still in scope, after the invocation has
        // finished.
        log = capture.lines();
        auto requests = server.requests();
        // Exactly one request may go out per call. The recorded requests are cleared below, so a
        // second call in the same test again counts from zero.
        EXPECT_EQ(requests.size(), 1u);
        // Calling back() on an empty vector is undefined, so when nothing was sent the count check
        // above reports it and sent keeps its former value.
        if (!requests.empty()) sent = requests.back();
        server.clearRequests();
        // These checks are EXPECT rather than ASSERT because a fatal assertion can't be used in a
        // function that returns a value.
        EXPECT_TRUE(response);
        if (response && response->error) ADD_FAILURE() << response->error->description;
        EXPECT_EQ(sent.requestLine, "POST " + path + " HTTP/1.1");
        EXPECT_EQ(sent.header("SOAPAction"), kNs + op);
        EXPECT_EQ(sent.header("Content-Type"), "text/xml; charset=utf-8");
        // The size is in bytes, which is what Content-Length counts, so it would also hold for
        // text with multi-byte characters.
        EXPECT_EQ(sent.header("Content-Length"), std::to_string(sent.body.size()));
        EXPECT_EQ(sent.header("Host"), server.hostAndPort());
        EXPECT_FALSE(sent.header("Cookie"));
        return response;
    }

    testsupport::FakeHttpServer server;
    testsupport::RecordedRequest sent;
    std::vector<std::string> log;
};

// The operations are tested against two endpoints. The path chosen by a test goes into the queued
// answer, the binding's URL and the expected request line, so all three agree.
const std::string kFixedPath = "/PelxWebService/PELXMainService.asmx";
const std::string kOrclPath = "/ORCL/PELXMainService.asmx";

}  // namespace

TEST_F(MainServiceCalls, VersionCheck) {
    auto request = std::make_shared<PELXMainService_ververify_B>();
    request->type = "pelxstudent";
    request->tec = "iphone";
    request->ver = 8;
    request->mcid = 2026001;
    const std::string reply = answer("ververify_B",
                                     "<ververify_BResult><string>1.0.9</string><string>修复问题\n新功能</string>"
                                     "<string>True</string><string /><string>x</string></ververify_BResult>");
    auto r = call(kFixedPath, "ververify_B", reply,
                  [&](PELXMainServiceSoapBinding& b) { return b.ververify_BUsingParameters(request); });
    EXPECT_EQ(sent.body, envelope("    <PELXMainService:ververify_B>\n"
                                  "      <PELXMainService:type>pelxstudent</PELXMainService:type>\n"
                                  "      <PELXMainService:tec>iphone</PELXMainService:tec>\n"
                                  "      <PELXMainService:ver>8</PELXMainService:ver>\n"
                                  "      <PELXMainService:mcid>2026001</PELXMainService:mcid>\n"
                                  "    </PELXMainService:ververify_B>\n"));
    // The typed part is looked up in the response body, and both it and its result are asserted
    // before the checks below dereference them.
    auto part = r->firstBodyPart<PELXMainService_ververify_BResponse>();
    ASSERT_TRUE(part && part->ververify_BResult);
    // The empty string element is dropped rather than kept as an empty entry, so later entries
    // move up: "x" is fifth in the answer but sits at index 3 here. Code that reads this list by
    // position has to allow for that.
    EXPECT_EQ(part->ververify_BResult->string, (std::vector<std::string>{"1.0.9", "修复问题\n新功能", "True", "x"}));
    // With logging on, the answer gives one console entry and the request gives none.
    EXPECT_EQ(log, (std::vector<std::string>{bodyLine(reply)}));

    // Before any login there is no user id: the last element is simply missing.
    request->mcid.reset();
    call(kFixedPath, "ververify_B", reply,
         [&](PELXMainServiceSoapBinding& b) { return b.ververify_BUsingParameters(request); });
    EXPECT_EQ(sent.body.find("mcid"), std::string::npos);
    // The closing ver tag must be followed at once by the operation's closing tag, which shows
    // that an unset field leaves neither an empty element nor a blank line.
    EXPECT_NE(sent.body.find("<PELXMainService:ver>8</PELXMainService:ver>\n    </PELXMainService:ververify_B>"),
              std::string::npos);
}

TEST_F(MainServiceCalls, ClickUploadSendsTextsAndLogsNothing) {
    auto request = std::make_shared<PELXMainService_insertFunctionrecords_B>();
    request->str = "s_school_news|20261211083000|s_interflow|20261211090102";
    // Here mcid and ver are texts, while the version check takes both as numbers, which lets a
    // dotted value such as 2.0.0 go out unchanged.
    request->mcid = "1001";
    request->type = "pelxstudent";
    request->tec = "iphone";
    request->ver = "2.0.0";
    auto r = call(
        kFixedPath, "insertFunctionrecords_B",
        answer("insertFunctionrecords_B", "<insertFunctionrecords_BResult>true</insertFunctionrecords_BResult>"),
        [&](PELXMainServiceSoapBinding& b) { return b.insertFunctionrecords_BUsingParameters(request); });
    EXPECT_EQ(
        sent.body,
        envelope(
            "    <PELXMainService:insertFunctionrecords_B>\n"
            "      <PELXMainService:str>s_school_news|20261211083000|s_interflow|20261211090102</PELXMainService:str>\n"
            "      <PELXMainService:mcid>1001</PELXMainService:mcid>\n"
            "      <PELXMainService:type>pelxstudent</PELXMainService:type>\n"
            "      <PELXMainService:tec>iphone</PELXMainService:tec>\n"
            "      <PELXMainService:ver>2.0.0</PELXMainService:ver>\n"
            "    </PELXMainService:insertFunctionrecords_B>\n"));
    auto part = r->firstBodyPart<PELXMainService_insertFunctionrecords_BResponse>();
    ASSERT_TRUE(part && part->insertFunctionrecords_BResult);
    EXPECT_TRUE(part->insertFunctionrecords_BResult->boolValue());
    // call() switches logging on for every operation, yet this one writes no line, neither for the
    // request nor for the answer.
    EXPECT_TRUE(log.empty());

    // No click row: the text is empty and goes out as an empty element; an unreadable result
    // is absent.
    request->str = "";
    r = call(kFixedPath, "insertFunctionrecords_B",
             answer("insertFunctionrecords_B", "<insertFunctionrecords_BResult>1</insertFunctionrecords_BResult>"),
             [&](PELXMainServiceSoapBinding& b) { return b.insertFunctionrecords_BUsingParameters(request); });
    // A text that is set but empty still produces an element, unlike an unset field, which is left
    // out altogether.
    EXPECT_NE(sent.body.find("      <PELXMainService:str/>\n"), std::string::npos) << sent.body;
    part = r->firstBodyPart<PELXMainService_insertFunctionrecords_BResponse>();
    ASSERT_TRUE(part);
    // The answer's "1" is not taken as true. The part itself exists but its result is null, so
    // callers need to test the result before calling boolValue().
    EXPECT_FALSE(part->insertFunctionrecords_BResult);
}

TEST_F(MainServiceCalls, AvatarUploadCarriesTheBase64Text) {
    const std::string picture = "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8U+/==";
    auto request = std::make_shared<PELXMainService_saveFileOfPic>();
    // The field takes text that is already Base64 and is expected in the request verbatim, with
    // the slashes, plus and equals signs unescaped and no line breaks added.
    request->binData = picture;
    request->fileName = "42.jpg";
    request->mcid = 42;
    const std::string reply = answer("saveFileOfPic", "<saveFileOfPicResult>false</saveFileOfPicResult>");
    auto r = call(kOrclPath, "saveFileOfPic", reply,
                  [&](PELXMainServiceSoapBinding& b) { return b.saveFileOfPicUsingParameters(request); });
    EXPECT_EQ(sent.body, envelope("    <PELXMainService:saveFileOfPic>\n"
                                  "      <PELXMainService:binData>" +
                                  picture +
                                  "</PELXMainService:binData>\n"
                                  "      <PELXMainService:fileName>42.jpg</PELXMainService:fileName>\n"
                                  "      <PELXMainService:mcid>42</PELXMainService:mcid>\n"
                                  "    </PELXMainService:saveFileOfPic>\n"));
    auto part = r->firstBodyPart<PELXMainService_saveFileOfPicResponse>();
    ASSERT_TRUE(part && part->saveFileOfPicResult);
    // A "false" answer is a present result holding false, which differs from the null result of an
    // unreadable one.
    EXPECT_FALSE(part->saveFileOfPicResult->boolValue());
    EXPECT_EQ(log, (std::vector<std::string>{bodyLine(reply)}));
}

TEST_F(MainServiceCalls, NotificationAnswerAndTallies) {
    auto answerRequest = std::make_shared<PELXMainService_savePelxSmsRecv>();
    // The member id_ is written as the element id, and Id in the answer is read into Id_.
    answerRequest->id_ = 17;
    answerRequest->mcid = 42;
    answerRequest->value = "1#3#";
    const std::string saved = answer(
        "savePelxSmsRecv", "<savePelxSmsRecvResult><Id>0</Id><Subcount /><Type>1</Type></savePelxSmsRecvResult>");
    auto r = call(kOrclPath, "savePelxSmsRecv", saved,
                  [&](PELXMainServiceSoapBinding& b) { return b.savePelxSmsRecvUsingParameters(answerRequest); });
    EXPECT_EQ(sent.body, envelope("    <PELXMainService:savePelxSmsRecv>\n"
                                  "      <PELXMainService:id>17</PELXMainService:id>\n"
                                  "      <PELXMainService:mcid>42</PELXMainService:mcid>\n"
                                  "      <PELXMainService:value>1#3#</PELXMainService:value>\n"
                                  "    </PELXMainService:savePelxSmsRecv>\n"));
    auto savedPart = r->firstBodyPart<PELXMainService_savePelxSmsRecvResponse>();
    ASSERT_TRUE(savedPart && savedPart->savePelxSmsRecvResult);
    EXPECT_EQ(savedPart->savePelxSmsRecvResult->Id_, 0);
    // An empty element in an answer is read as an absent value, although an empty text in a
    // request is sent as an empty element. The two directions are not symmetrical.
    EXPECT_FALSE(savedPart->savePelxSmsRecvResult->Subcount);
    EXPECT_EQ(savedPart->savePelxSmsRecvResult->Type, 1);
    EXPECT_EQ(log, (std::vector<std::string>{bodyLine(saved)}));

    auto tallyRequest = std::make_shared<PELXMainService_getPelxSmsRecv>();
    tallyRequest->id_ = 17;
    const std::string tallies = answer(
        "getPelxSmsRecv",
        "<getPelxSmsRecvResult><Id>17</Id><Subcount>1|5#2|0#3|15</Subcount><Type>2</Type></getPelxSmsRecvResult>");
    // This second call replaces sent and log, so the checks below see only the tally request and
    // its answer.
    r = call(kOrclPath, "getPelxSmsRecv", tallies,
             [&](PELXMainServiceSoapBinding& b) { return b.getPelxSmsRecvUsingParameters(tallyRequest); });
    EXPECT_EQ(sent.body, envelope("    <PELXMainService:getPelxSmsRecv>\n"
                                  "      <PELXMainService:id>17</PELXMainService:id>\n"
                                  "    </PELXMainService:getPelxSmsRecv>\n"));
    auto tallyPart = r->firstBodyPart<PELXMainService_getPelxSmsRecvResponse>();
    ASSERT_TRUE(tallyPart && tallyPart->getPelxSmsRecvResult);
    EXPECT_EQ(tallyPart->getPelxSmsRecvResult->Id_, 17);
    // The tallies arrive as one raw text. The record does not split it at # or |, so that is left
    // to whoever uses it.
    EXPECT_EQ(tallyPart->getPelxSmsRecvResult->Subcount, "1|5#2|0#3|15");
    EXPECT_EQ(tallyPart->getPelxSmsRecvResult->Type, 2);
    EXPECT_EQ(log, (std::vector<std::string>{bodyLine(tallies)}));
}

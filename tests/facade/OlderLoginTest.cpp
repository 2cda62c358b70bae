// The logins against the main service and the push-token operation, which the client
// keeps but never calls.
#include "facade/UnreachedCalls.h"
#include "support/facade/FacadeTestSupport.h"
#include "support/soap/ServiceClientTesting.h"

using facadetest::FacadeTest;
using facadetest::kMainPath;
using testsupport::Answer;

namespace {

// The main service's answer with its result element.
std::string mainAnswer(const std::string& operation, const std::string& result) {
    // The result text goes in unescaped, so it can be plain text such as "true" or a run of
    // elements such as kAnswer. For modifyApns_iphoneid_B the element is
    // modifyApns_iphoneid_BResult.
    return testsupport::soap11Answer(operation, "<" + operation + "Result>" + result + "</" + operation + "Result>");
}

// One answer serves the student and the staff logins. It carries sid and username even where a
// login must ignore them, so a field that stays unset was skipped and not merely absent. It has no
// element named xmppip or hksq.
const std::string kAnswer =
    "<bname>http://jw/</bname><bid>12</bid><umcid>345</umcid><intr>i</intr><isinformation>0</isinformation>"
    "<ismail>1</ismail><mail>m@x</mail><sid>S1</sid><username>王五</username>";

// Callers put the surrounding ">" and "<" into the part they look for, so that a match covers a
// whole element text and not a piece of a longer one.
bool contains(const std::string& body, const std::string& part) { return body.find(part) != std::string::npos; }

}  // namespace

TEST_F(FacadeTest, MainServiceStudentLoginTakesAllButTheChatFields) {
    // These two values are set before the login and do not occur in the answer. Finding them
    // unchanged afterwards shows that the login neither overwrote nor cleared them.
    facade->setXmppip(std::string("old.chat"));
    facade->setHksq(std::string("0"));
    server.enqueueFor(kMainPath, Answer::ok(mainAnswer("loginverifystudent_B", kAnswer), "text/xml"));
    ASSERT_TRUE(facade->unreached().loginStudent({"20260001", "pw"}).accepted());

    EXPECT_EQ(facade->umcid(), 345);
    EXPECT_EQ(facade->xhsid(), "S1");
    EXPECT_EQ(facade->loginusername(), "王五");
    EXPECT_EQ(facade->xmppip(), "old.chat");
    EXPECT_EQ(facade->hksq(), "0");
    EXPECT_EQ(facade->isInfomation(), 0.0);
    EXPECT_EQ(facade->PELXNewsServiceUrl_Key(), "http://jw/key/PELXNewsService.asmx");
    const auto body = server.requests().at(0).body;
    EXPECT_TRUE(contains(body, ">iphone<"));
    EXPECT_TRUE(contains(body, ">iPhone 4S|ture|7.1|<"));
}

TEST_F(FacadeTest, StaffLoginsSendTheirTypeAndTakeOnlyTheAccountFields) {
    using Unreached = PELXWebServiceHelper::Unreached;
    // Pointers to the member functions let one loop put both logins through the same checks. The
    // text beside each is the type its request must carry.
    const std::pair<LoginOutcome (Unreached::*)(const LoginCredentials&), std::string> logins[] = {
        {&Unreached::loginInstructor, "101"}, {&Unreached::loginTeacher, "100"}};
    auto unreached = facade->unreached();
    for (const auto& [login, type] : logins) {
        SCOPED_TRACE(type);
        // Both rounds share one server, so the log is emptied to make request 0 below the one this
        // round sends.
        server.clearRequests();
        // Both fields are emptied in each round, because the answer does hold S1 and 王五. If a
        // staff login took them, the checks for nullopt below would fail.
        facade->setXhsid(std::nullopt);
        facade->setLoginusername(std::nullopt);
        server.enqueueFor(kMainPath, Answer::ok(mainAnswer("loginverifyteacherfd_B", kAnswer), "text/xml"));
        ASSERT_TRUE((unreached.*login)({"t001", "pw"}).accepted());
        // The leading colon ends the namespace prefix, so the check does not depend on which
        // prefix is used.
        EXPECT_TRUE(contains(server.requests().at(0).body, ":type>" + type + "<"));
        EXPECT_EQ(facade->umcid(), 345);
        EXPECT_EQ(facade->mailAddress(), "m@x");
        EXPECT_EQ(facade->xhsid(), std::nullopt);
        EXPECT_EQ(facade->loginusername(), std::nullopt);

        // -3 is only a wrong account here; no answer has its own wording.
        server.enqueueFor(kMainPath, Answer::ok(mainAnswer("loginverifyteacherfd_B", "<bid>-3</bid>"), "text/xml"));
        // A bid of -3 must come back as a refusal with the general wording about name or password,
        // for both staff logins.
        const LoginOutcome refused = (unreached.*login)({"t001", "pw"});
        EXPECT_EQ(refused.result, LoginOutcome::Result::Refused);
        EXPECT_EQ(refused.message, "用户名或密码不正确！");
        server.enqueueFor(kMainPath, Answer::closeWithoutAnswer());
        // A connection closed without an answer is told apart from a refusal by its result and by
        // its message.
        const LoginOutcome unanswered = (unreached.*login)({"t001", "pw"});
        EXPECT_EQ(unanswered.result, LoginOutcome::Result::NoAnswer);
        EXPECT_EQ(unanswered.message, "无法连接服务器！");
    }
}

TEST_F(FacadeTest, DeviceTokenGoesToTheMainServiceWithTheAccountId) {
    // The id set here must come out as the mcid field of the request.
    facade->setMcid(12);
    server.enqueueFor(kMainPath, Answer::ok(mainAnswer("modifyApns_iphoneid_B", "true"), "text/xml"));
    EXPECT_TRUE(facade->unreached().sendDeviceToken("0a1b2c"));
    const auto body = server.requests().at(0).body;
    EXPECT_TRUE(contains(body, ":mcid>12<"));
    EXPECT_TRUE(contains(body, ":iphoneid>0a1b2c<"));
    EXPECT_TRUE(alerts().empty());

    // The last part of the operation's kind holds the school's word.
    const std::string twoParts = testsupport::soap11Answer(
        "modifyApns_iphoneid_B",
        "<modifyApns_iphoneid_BResult>true</modifyApns_iphoneid_BResult>"
        "</modifyApns_iphoneid_BResponse><modifyApns_iphoneid_BResponse xmlns=\"" +
            std::string(soap::kServiceNamespaceURI) +
            "\">"
            "<modifyApns_iphoneid_BResult>false</modifyApns_iphoneid_BResult>");
    // The inserted text closes the response element and opens a second one, which the helper's own
    // closing tag then ends. The first part says true and the second false, so a refusal proves
    // that the second one decides.
    server.enqueueFor(kMainPath, Answer::ok(twoParts, "text/xml"));
    EXPECT_TRUE(facade->unreached().sendDeviceToken("0a1b2c").refused());
    server.enqueueFor(kMainPath, Answer::withStatus(500));
    // A status of 500 counts as an answer that could not be read, not as a server that was not
    // reached.
    EXPECT_EQ(facade->unreached().sendDeviceToken("0a1b2c").noAnswer(), NoAnswer::Unreadable);
    // Even after a refusal and a failed answer the user is shown no alert; the outcome is in the
    // reply alone.
    EXPECT_TRUE(alerts().empty());
}

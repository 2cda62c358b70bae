/*
 * Runs the facade's login against a scripted server and checks the session it fills, the file that
 * keeps that session, and the tokens bound to it. An answer's account fields are taken first; only
 * an accepted account then changes the service addresses and the session's password. Saving writes
 * the session to a property list and the password to the secret store, and loading brings both
 * back but reports a session only when there is a user id. Logging out removes both from the disk
 * and leaves most fields in memory. Each alloc() makes a new shared facade, which is how the tests
 * act out a restart.
 */
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "facade/NewsCalls.h"
#include "facade/UnreachedCalls.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "support/facade/FacadeTestSupport.h"
#include "support/foundation/PropertyLists.h"

using facadetest::FacadeTest;
using facadetest::kLoginPath;
using testsupport::Answer;

namespace {

// Several elements land in session fields of another name: bid in mcid, intr in umas, sid in
// xhsid, mail in mailAddress. Both isinformation and ismail are 1, so this login asks for no
// profile and gives no notice.
const std::string kFullAnswer =
    "<bname>http://jw.school.example/</bname><bid>12</bid><umcid>345</umcid><intr>hello</intr>"
    "<isinformation>1</isinformation><ismail>1</ismail><mail>a@b.example</mail><sid>2026000101</sid>"
    "<username>张三</username><xmppip>chat.school.example</xmppip><hksq>1</hksq>";

// Reads the file as raw bytes, so a search finds a text wherever it stands, whatever key it is
// under.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Gives the nine permission bits, or 0 when the file cannot be examined, which cannot pass for the
// 0600 the tests expect.
unsigned modeOf(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

}  // namespace

TEST_F(FacadeTest, SuccessfulLoginFillsTheSessionAndDerivesTheServiceAddresses) {
    const LoginOutcome outcome = loginOutcome(kFullAnswer);
    ASSERT_TRUE(outcome.accepted());
    EXPECT_FALSE(outcome.completeProfile);
    EXPECT_EQ(outcome.mailToVerify, std::nullopt);
    EXPECT_EQ(outcome.notice(), std::nullopt);

    const auto s = facade->session();
    EXPECT_EQ(s.bname, "http://jw.school.example/");
    EXPECT_EQ(s.mcid, 12);
    EXPECT_EQ(s.umcid, 345);
    EXPECT_EQ(s.umas, "hello");
    EXPECT_EQ(s.mailAddress, "a@b.example");
    EXPECT_EQ(s.xhsid, "2026000101");
    EXPECT_EQ(s.loginusername, "张三");
    EXPECT_EQ(s.xmppip, "chat.school.example");
    EXPECT_EQ(s.hksq, "1");
    EXPECT_EQ(s.isInfomation, 1.0);
    EXPECT_TRUE(s.logined);
    EXPECT_EQ(s.loginname, "20260001");
    EXPECT_EQ(s.loginpass, "pw123456");
    // Six addresses are made from bname, and the comparison is exact, so Key, KEY and key are
    // different paths and must stay as they are.
    EXPECT_EQ(s.PELXBmServiceUrl, "http://jw.school.example/Key/PELXBmService.asmx");
    EXPECT_EQ(s.PELXMainServiceUrl_Key, "http://jw.school.example/KEY/PELXNewsService.asmx");
    EXPECT_EQ(s.PELXMainServiceUrl_ORCL, "http://jw.school.example/ORCL/PELXMainService.asmx");
    EXPECT_EQ(s.PELXMutualServiceUrl, "http://jw.school.example/Key/PELXMutualService.asmx");
    EXPECT_EQ(s.PELXNewsServiceUrl_Key, "http://jw.school.example/key/PELXNewsService.asmx");
    EXPECT_EQ(s.PELXEvaluationUrl, "http://jw.school.example/PELXJxpcWebServiceNew/PelxJxpcWebService.asmx");
    // This address has the test server's host and not the one in bname, so the login answer does
    // not move it.
    EXPECT_EQ(s.PELXMainServiceUrl_M, "http://" + server.hostAndPort() + "/PelxWebService/PELXMainService.asmx");

    // The request went to the fixed login address with the account and the device text.
    ASSERT_EQ(server.requestCount(), 1u);
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.requestLine, "POST " + kLoginPath + " HTTP/1.1");
    for (const char* element : {"<PELXMainServiceV2:loginname>20260001</PELXMainServiceV2:loginname>",
                                "<PELXMainServiceV2:loginpass>pw123456</PELXMainServiceV2:loginpass>",
                                "<PELXMainServiceV2:tec>iphone</PELXMainServiceV2:tec>",
                                "<PELXMainServiceV2:logininfo>iPhone 4S|ture|7.1|</PELXMainServiceV2:logininfo>",
                                "<PELXMainServiceV2:strbak/>"})
        EXPECT_NE(request.body.find(element), std::string::npos) << element << "\n" << request.body;
}

TEST_F(FacadeTest, DerivedAddressesAreTheBaseAndThePathGluedTogether) {
    // The base and the path are joined without adding a slash, so app and key run together as
    // appkey. A base has to bring its own slash at the end.
    ASSERT_TRUE(loginWith("<bname>http://h/app</bname><bid>1</bid><umcid>2</umcid>"));
    EXPECT_EQ(facade->PELXNewsServiceUrl_Key(), "http://h/appkey/PELXNewsService.asmx");
    EXPECT_EQ(facade->PELXEvaluationUrl(), "http://h/appPELXJxpcWebServiceNew/PelxJxpcWebService.asmx");
}

TEST_F(FacadeTest, RejectedAccountsGiveTheirReasonAndKeepTheEarlierAddressesAndPassword) {
    struct Case {
        std::string bid;  // the answer's element, empty for none
        std::string message;
    };
    // Only -3 has a message of its own. 0, -1, the fraction 0.5 and a missing bid all give the
    // same one, since none of them is a whole number of at least 1.
    const Case cases[] = {
        {"<bid>-3</bid>", "身份验证失败。教师请使用教师版登录，学生请使用学生版登录。"},
        {"<bid>0</bid>", "账号或密码错误"},
        {"<bid>-1</bid>", "账号或密码错误"},
        {"<bid>0.5</bid>", "账号或密码错误"},
        {"", "账号或密码错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bid);
        // The fields are set to known values before each case, so a value the refused login wrote
        // by mistake would show up in the checks below.
        facade->setPELXNewsServiceUrl_Key(std::string("http://old/key/PELXNewsService.asmx"));
        facade->setIsInfomation(std::nullopt);
        facade->setLogined(false);
        facade->setLoginpass(std::string("saved"));

        // Every element has a value that differs from the session's, which makes it visible which
        // ones were taken: bname, umcid and username are, isinformation is not.
        const LoginOutcome outcome = loginOutcome("<bname>http://new/</bname>" + c.bid +
                                                  "<umcid>77</umcid><username>李四</username>"
                                                  "<isinformation>1</isinformation>");
        EXPECT_EQ(outcome.result, LoginOutcome::Result::Refused);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.notice(), (std::pair<std::string, std::string>{"登录失败", c.message}));
        // The refused password never becomes the session's.
        EXPECT_EQ(facade->loginpass(), "saved");
        // The answer's fields were taken before the refusal; nothing after it was.
        EXPECT_EQ(facade->bname(), "http://new/");
        EXPECT_EQ(facade->umcid(), 77);
        EXPECT_EQ(facade->loginusername(), "李四");
        EXPECT_EQ(facade->PELXNewsServiceUrl_Key(), "http://old/key/PELXNewsService.asmx");
        EXPECT_EQ(facade->isInfomation(), std::nullopt);
        EXPECT_FALSE(facade->logined());
    }
}

TEST_F(FacadeTest, IdsAreReadOnceAtTheLoginAndOnlyWholeNumbersADoubleHoldsCount) {
    // The largest id a double holds exactly; one past it reads back as its neighbour.
    const std::string kLargest = "9007199254740991";
    // The limit is 2^53 - 1. 9007199254740993 has no double of its own and becomes
    // 9007199254740992, which is past the limit and so no id. 345.0 is a whole number and counts
    // as 345, while 345.5 is dropped and not rounded.
    const struct {
        std::string sent;
        PELXWebServiceHelper::Id read;
    } cases[] = {
        {"345", 345},
        {"345.0", 345},
        {"-2", -2},
        {kLargest, 9007199254740991},
        {"345.5", std::nullopt},
        {"9007199254740993", std::nullopt},
        {"1e300", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sent);
        // The user id: taken as it is, or as none.
        ASSERT_TRUE(loginWith("<bname>http://h/</bname><bid>12</bid><umcid>" + c.sent + "</umcid>"));
        EXPECT_EQ(facade->umcid(), c.read);
        // The account id: one that is no whole number is refused as a missing one is.
        const LoginOutcome outcome = loginOutcome("<bid>" + c.sent + "</bid><umcid>7</umcid>");
        EXPECT_EQ(facade->mcid(), c.read);
        // Reading an id and accepting the account are separate steps: -2 is stored in mcid and
        // still refused because it is below 1. An id that could not be read counts as 0 here and
        // is refused too.
        EXPECT_EQ(outcome.accepted(), c.read.value_or(0) >= 1);
    }

    // The largest id goes to the school as it came, as a number and as a text, and keeps
    // in the session file.
    ASSERT_TRUE(loginWith("<bname>" + server.url("/") + "</bname><bid>12</bid><umcid>" + kLargest + "</umcid>"));
    // Drops the login's own request, so that the count of 2 below covers just the two news calls.
    server.clearRequests();
    facade->news().getTodayList();              // the record declares a number
    facade->news().ketDianMingGetScheduList();  // ... a text
    ASSERT_EQ(server.requestCount(), 2u);
    for (const auto& request : server.requests())
        EXPECT_EQ(facadetest::sentOperation(request.body, "PELXNewsService").fields.at(0), "umcid=" + kLargest);
    facade->saveUserData();
    // The new facade starts with no user id, so the value checked below can only come from the
    // file.
    auto restarted = PELXWebServiceHelper::alloc();
    ASSERT_TRUE(restarted->loadUserData());
    EXPECT_EQ(restarted->umcid(), 9007199254740991);
}

TEST_F(FacadeTest, NoAnswerIsReportedAsAnUnreachableServerAndChangesNoAddress) {
    // Three ways to get no usable answer: a connection closed early, an error status, and a
    // success status whose body is not SOAP. All three are reported alike.
    const Answer failures[] = {Answer::closeWithoutAnswer(), Answer::withStatus(500, "oops", "text/html"),
                               Answer::ok("<not soap/>", facadetest::kSoap12Type)};
    // These values stand for an earlier session. They must be the same after every failure,
    // because nothing of such an answer may be taken, including the password just typed.
    facade->setPELXNewsServiceUrl_Key(std::string("http://old/key/PELXNewsService.asmx"));
    facade->setBname(std::string("http://old/"));
    facade->setUmcid(5);
    facade->setLoginpass(std::string("saved"));
    for (const Answer& failure : failures) {
        server.enqueueFor(kLoginPath, failure);
        const LoginOutcome outcome = facade->login({"20260001", "pw"});
        EXPECT_EQ(outcome.result, LoginOutcome::Result::NoAnswer);
        EXPECT_EQ(outcome.notice(), (std::pair<std::string, std::string>{"登录失败", "无法连接服务器。"}));
        EXPECT_EQ(facade->loginpass(), "saved");
        EXPECT_EQ(facade->PELXNewsServiceUrl_Key(), "http://old/key/PELXNewsService.asmx");
        EXPECT_EQ(facade->bname(), "http://old/");
        EXPECT_EQ(facade->umcid(), 5);
    }
}

TEST_F(FacadeTest, UnverifiedMailIsNoticedAndTheLoginGoesOn) {
    struct Case {
        std::string fields;
        std::string message;
        PELXWebServiceHelper::Text mailAfter;
    };
    // A missing ismail counts as unverified, just like 0. A missing mail leaves an empty address
    // and not an unset one, and the message then simply has nothing in the address's place.
    const Case cases[] = {
        {"<ismail>0</ismail><mail>x@y.example</mail>", "您的邮箱未验证，请到您的邮箱x@y.example验证", "x@y.example"},
        {"<mail>x@y.example</mail>", "您的邮箱未验证，请到您的邮箱x@y.example验证", "x@y.example"},
        {"<ismail>0</ismail>", "您的邮箱未验证，请到您的邮箱验证", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fields);
        const LoginOutcome outcome = loginOutcome(
            "<bname>http://h/</bname><bid>3</bid><umcid>4</umcid><isinformation>1</isinformation>" + c.fields);
        ASSERT_TRUE(outcome.accepted());
        EXPECT_FALSE(outcome.completeProfile);
        EXPECT_EQ(outcome.notice(), (std::pair<std::string, std::string>{"提示", c.message}));
        EXPECT_EQ(facade->mailAddress(), c.mailAfter);
        // The mail notice does not cut the login short: the profile flag of the same answer is
        // still taken.
        EXPECT_EQ(facade->isInfomation(), 1.0);
    }
}

TEST_F(FacadeTest, ProfileFlagFollowsTheAnswerAndKeepsItsValueForUnknownStates) {
    // The profile is asked for unless the flag, after the answer, says it is complete.
    const struct {
        const char* state;
        PELXWebServiceHelper::Number flag;
        bool completeProfile;
    } steps[] = {{"2", std::nullopt, true}, {"1", 1.0, false}, {"7", 1.0, false}, {"0", 0.0, true}, {"7", 0.0, true}};
    // The steps share one facade and depend on their order. The state 7 comes twice, once after 1
    // and once after 0, and each time the flag keeps what the step before it set; the first step
    // shows that an unknown state leaves an unset flag unset.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.state);
        const LoginOutcome outcome = loginOutcome(
            std::string("<bid>3</bid><umcid>4</umcid><ismail>1</ismail><isinformation>") + step.state +
            "</isinformation>");
        ASSERT_TRUE(outcome.accepted());
        EXPECT_EQ(facade->isInfomation(), step.flag);
        EXPECT_EQ(outcome.completeProfile, step.completeProfile);
        EXPECT_EQ(outcome.notice(), std::nullopt);
    }
}

TEST_F(FacadeTest, DeviceTextCarriesTheRouteOfTheNetworkCheck) {
    // Only Wi-Fi changes the second part; the mobile network and no network give the same text.
    // The login is sent in all three cases, so the status is reported and does not hold the
    // request back.
    const std::pair<net::NetworkStatus, std::string> cases[] = {
        {net::NetworkStatus::ReachableViaWiFi, "iPhone 4S|ture|7.1|"},
        {net::NetworkStatus::ReachableViaWWAN, "iPhone 4S|false|7.1|"},
        {net::NetworkStatus::NotReachable, "iPhone 4S|false|7.1|"},
    };
    for (const auto& [status, text] : cases) {
        route->setStatus(status);
        // The body checked below is the first recorded one, so the login of the previous status
        // has to be removed.
        server.clearRequests();
        ASSERT_TRUE(loginWith(kFullAnswer));
        EXPECT_EQ(facade->isWifi(), status == net::NetworkStatus::ReachableViaWiFi);
        EXPECT_EQ(SchoolLogin::loginInfo(facade->isWifi()), text);
        EXPECT_NE(server.requests().at(0).body.find(">" + text + "<"), std::string::npos);
    }
}

TEST_F(FacadeTest, SessionSurvivesARestart) {
    ASSERT_TRUE(loginWith(kFullAnswer));
    facade->setAutologin(std::string("YES"));
    facade->saveUserData();
    const auto before = facade->session();

    // Acts out the restart: the new facade takes the old one's place as the shared instance and
    // starts with empty fields, so what it has after loading came from the disk.
    auto restarted = PELXWebServiceHelper::alloc();
    EXPECT_EQ(PELXWebServiceHelper::getSingletonInstance(), restarted);
    ASSERT_TRUE(restarted->loadUserData());
    const auto after = restarted->session();
    EXPECT_EQ(after.loginname, before.loginname);
    EXPECT_EQ(after.loginpass, "pw123456");
    EXPECT_EQ(after.autologin, "YES");
    EXPECT_EQ(after.loginusername, before.loginusername);
    EXPECT_EQ(after.xhsid, before.xhsid);
    EXPECT_EQ(after.mcid, 12);
    EXPECT_EQ(after.umcid, 345);
    EXPECT_EQ(after.bname, before.bname);
    EXPECT_EQ(after.xmppip, before.xmppip);
    EXPECT_EQ(after.hksq, before.hksq);
    EXPECT_EQ(after.PELXBmServiceUrl, before.PELXBmServiceUrl);
    EXPECT_EQ(after.PELXMainServiceUrl_Key, before.PELXMainServiceUrl_Key);
    EXPECT_EQ(after.PELXMainServiceUrl_ORCL, before.PELXMainServiceUrl_ORCL);
    EXPECT_EQ(after.PELXMutualServiceUrl, before.PELXMutualServiceUrl);
    EXPECT_EQ(after.PELXNewsServiceUrl_Key, before.PELXNewsServiceUrl_Key);
    EXPECT_EQ(after.PELXEvaluationUrl, before.PELXEvaluationUrl);
    // What the file never held stays as a fresh facade has it.
    EXPECT_EQ(after.isInfomation, std::nullopt);
    // These were filled by the login but are not kept, so a restart loses them; logined also
    // starts as false, although the restored session has a user id.
    EXPECT_EQ(after.mailAddress, std::nullopt);
    EXPECT_EQ(after.umas, std::nullopt);
    EXPECT_FALSE(after.logined);

    // The file keeps its keys and kinds, holds no password, and only the user may read it.
    const std::string path = sessionFileOnDisk();
    auto file = fnd::readPropertyList(path);
    ASSERT_TRUE(file && file->isMap());
    // Fifteen keys: the nine session fields compared above other than the password, plus the six
    // addresses made from bname.
    EXPECT_EQ(file->size(), 15u);
    // Both ids are whole numbers in the session but are written to the file as reals.
    EXPECT_TRUE((*file)["mcid"].isReal());
    EXPECT_TRUE((*file)["umcid"].isReal());
    EXPECT_TRUE((*file)["bname"].isText());
    EXPECT_TRUE((*file)["loginpass"].isAbsent());
    // The whole file is searched, so the password would also be found under another key or inside
    // another value.
    EXPECT_EQ(fileBytes(path).find("pw123456"), std::string::npos);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(device::SecretStore::shared().secret("loginpass"), "pw123456");
}

TEST_F(FacadeTest, PartialAndDamagedSessionFiles) {
    // No file: nothing changes.
    facade->setLoginname(std::string("kept"));
    EXPECT_FALSE(facade->loadUserData());
    EXPECT_EQ(facade->loginname(), "kept");

    // Unset fields are left out and come back unset; no user id means no session.
    facade->setLoginusername(std::nullopt);
    // No user id is set, so this file can be written and read but does not make a session.
    facade->setBname(std::string("http://h/"));
    facade->saveUserData();
    auto file = fnd::readPropertyList(sessionFileOnDisk());
    ASSERT_TRUE(file);
    EXPECT_TRUE((*file)["loginusername"].isAbsent());
    // The key is not in the file, so loading must clear this value and not leave it standing.
    facade->setLoginusername(std::string("stale"));
    // False means that there is no session to go on with, not that nothing was read: the name and
    // the base address below are restored all the same.
    EXPECT_FALSE(facade->loadUserData());
    EXPECT_EQ(facade->loginname(), "kept");
    EXPECT_EQ(facade->bname(), "http://h/");
    EXPECT_EQ(facade->loginusername(), std::nullopt);

    // A file that is no property list clears every kept field and reads as no session.
    facade->setUmcid(9);
    facade->setLoginpass(std::string("pw"));
    facade->setIsInfomation(1.0);
    { std::ofstream(facade->dataFilePath()) << "garbage"; }
    EXPECT_FALSE(facade->loadUserData());
    const auto s = facade->session();
    EXPECT_EQ(s.umcid, std::nullopt);
    EXPECT_EQ(s.loginname, std::nullopt);
    EXPECT_EQ(s.loginpass, std::nullopt);
    EXPECT_EQ(s.bname, std::nullopt);
    EXPECT_EQ(s.isInfomation, 1.0);  // not a kept field
    // The address of the main service does not come from the file, so a damaged file must not take
    // it away.
    EXPECT_TRUE(s.PELXMainServiceUrl_M.has_value());

    // Nested far deeper than a list is read, or holding a NUL (each of which ended the process
    // as it started): no session either, and a line naming the file and why.
    for (const auto& damaged : testsupport::damagedLists()) {
        SCOPED_TRACE(damaged.name);
        // Set again for every file, because the load in the previous round has cleared it.
        facade->setUmcid(9);
        { std::ofstream(facade->dataFilePath()) << damaged.bytes; }
        // Created before the load, so that the line written during it is captured.
        fnd::LogCapture log;
        EXPECT_FALSE(facade->loadUserData());
        EXPECT_EQ(facade->session().umcid, std::nullopt);
        EXPECT_TRUE(log.contains("loadUserData: " + facade->dataFilePath() + ": " + damaged.reason)) << log.joined();
    }
}

TEST_F(FacadeTest, IdsOfASessionFileAreReadAsTheLoginReadsThem) {
    // The build before kept the ids as the doubles the login answer gave; a real that is no
    // whole number, or a value of another kind, is no id and so no restorable session.
    const struct {
        const char* name;
        fnd::Value umcid, mcid;
        PELXWebServiceHelper::Id readUmcid, readMcid;
    } cases[] = {
        {"reals of the last build", fnd::Value(345.0), fnd::Value(12.0), 345, 12},
        {"integers", fnd::Value(std::int64_t{345}), fnd::Value(12), 345, 12},
        {"a fraction", fnd::Value(345.5), fnd::Value(12.0), std::nullopt, 12},
        {"too large", fnd::Value(1e17), fnd::Value(-0.5), std::nullopt, std::nullopt},
        {"a text", fnd::Value("345"), fnd::Value(), std::nullopt, std::nullopt},
    };
    const std::string path = facade->dataFilePath();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fnd::ValueMap file{{"loginname", "20260001"}, {"umcid", c.umcid}};
        // An absent value stands for a key that is not in the file, so it is left out of the map
        // and not written.
        if (!c.mcid.isAbsent()) file["mcid"] = c.mcid;
        ASSERT_TRUE(fnd::writePropertyList(path, fnd::Value(file), nullptr, 0600));
        // The result depends on the user id alone. A fraction there gives false although mcid is
        // read as 12, and the login name is restored in every case.
        EXPECT_EQ(facade->loadUserData(), c.readUmcid.has_value());
        EXPECT_EQ(facade->umcid(), c.readUmcid);
        EXPECT_EQ(facade->mcid(), c.readMcid);
        EXPECT_EQ(facade->loginname(), "20260001");
    }
    // Saved again, they are reals as before.
    facade->setUmcid(345);
    facade->setMcid(12);
    facade->saveUserData();
    const auto saved = fnd::readPropertyList(sessionFileOnDisk());
    ASSERT_TRUE(saved);
    // The comparison is with a real value: the ids are whole numbers in the session and are turned
    // back into reals when saved.
    EXPECT_EQ((*saved)["umcid"], fnd::Value(345.0));
    EXPECT_EQ((*saved)["mcid"], fnd::Value(12.0));
}

TEST_F(FacadeTest, ATokenIsRefusedOnceItsSessionEndsOrAnotherStudentsBegins) {
    facade->setUmcid(345);
    // The token remembers the student it was made for and goes on answering whether that session
    // still runs.
    const SessionToken first = facade->sessionToken();
    EXPECT_EQ(first.umcid(), 345);
    // What does not change the student leaves the session as it is.
    facade->setLoginusername(std::string("张三"));
    facade->saveUserData();
    ASSERT_TRUE(facade->loadUserData());
    EXPECT_TRUE(first.current());
    // A second login with the same umcid continues the session, so work begun before it may still
    // be finished.
    ASSERT_TRUE(loginWith("<bid>12</bid><umcid>345</umcid>"));
    EXPECT_TRUE(first.current());

    // Logging out ends the session although the umcid field keeps its value, so comparing user ids
    // alone would not be enough to tell that a token is out of date.
    facade->Logout();
    EXPECT_FALSE(first.current());

    const SessionToken second = facade->sessionToken();
    ASSERT_TRUE(loginWith("<bid>12</bid><umcid>346</umcid>"));  // another student, no logout between
    EXPECT_FALSE(second.current());
    const SessionToken third = facade->sessionToken();
    // Clearing the user id ends the session just as a login with another one does.
    facade->setUmcid(std::nullopt);
    EXPECT_FALSE(third.current());
    // A token outlives the facade it came from.
    const SessionToken fourth = facade->sessionToken();
    facade = PELXWebServiceHelper::alloc();
    EXPECT_TRUE(fourth.current());
}

TEST_F(FacadeTest, PasswordInAnOldSessionFileMovesToTheSecretStore) {
    const std::string path = facade->dataFilePath();
    // An older file: the password stands in it as plain text, and it is written with mode 0644, so
    // others may read it.
    fnd::ValueMap old{
        {"loginname", "20260001"}, {"loginpass", "old&pw"}, {"umcid", 345.0}, {"mcid", 12.0}, {"autologin", "YES"}};
    ASSERT_TRUE(fnd::writePropertyList(path, fnd::Value(old), nullptr, 0644));

    ASSERT_TRUE(facade->loadUserData());
    EXPECT_EQ(facade->loginpass(), "old&pw");
    EXPECT_EQ(device::SecretStore::shared().secret("loginpass"), "old&pw");
    // Nothing was saved in between, so loading itself rewrote the file: the password is gone, the
    // other keys are kept, and the mode is narrowed to 0600.
    auto file = fnd::readPropertyList(path);
    ASSERT_TRUE(file && file->isMap());
    EXPECT_TRUE((*file)["loginpass"].isAbsent());
    EXPECT_EQ((*file)["loginname"], fnd::Value("20260001"));
    EXPECT_EQ(modeOf(path), 0600u);

    // Loaded again, the password comes from the store.
    auto restarted = PELXWebServiceHelper::alloc();
    ASSERT_TRUE(restarted->loadUserData());
    EXPECT_EQ(restarted->loginpass(), "old&pw");
}

TEST_F(FacadeTest, NoConsoleLineShowsThePassword) {
    fnd::LogCapture log;
    // The brackets and the ampersand are changed when the password is put into XML, so a search
    // for the typed form alone would miss the escaped ones.
    const std::string password = "Sec<r&t>99";
    ASSERT_TRUE(loginWith(kFullAnswer, password));
    facade->saveUserData();
    ASSERT_TRUE(facade->loadUserData());
    fnd::Log::line("typed: " + password);  // any line, not only the SOAP engine's
    // Without this check the test would also pass if nothing had been captured.
    EXPECT_FALSE(log.joined().empty());
    // The forms are the password as typed, escaped for XML, with the brackets escaped and the
    // ampersands escaped after that, and with only the brackets escaped.
    for (const std::string& form : {std::string("Sec<r&t>99"), std::string("Sec&lt;r&amp;t&gt;99"),
                                    std::string("Sec&amp;lt;r&amp;t&amp;gt;99"), std::string("Sec&lt;r&t&gt;99")})
        EXPECT_FALSE(log.contains(form)) << form << "\n" << log.joined();
}

TEST_F(FacadeTest, OneSharedInstanceAlsoWhenAskedFromTwoThreads) {
    std::shared_ptr<PELXWebServiceHelper> a, b;
    // Each thread writes a pointer of its own, and both are joined before the pointers are
    // compared, so the test itself has no race.
    std::thread t1([&] { a = PELXWebServiceHelper::getSingletonInstance(); });
    std::thread t2([&] { b = PELXWebServiceHelper::getSingletonInstance(); });
    t1.join();
    t2.join();
    EXPECT_EQ(a, b);
    // Both threads get the facade that already exists; asking for the instance does not make
    // another.
    EXPECT_EQ(a, facade);
}

TEST_F(FacadeTest, TodayUsesTheWeekBasedYear) {
    clock->setNow(std::chrono::system_clock::from_time_t(1798675200));  // 2026-12-31 08:00 +08:00
    EXPECT_EQ(facade->unreached().today(), "2027-12-31");
    clock->setNow(std::chrono::system_clock::from_time_t(1781136000));  // 2026-06-11 08:00 +08:00
    EXPECT_EQ(facade->unreached().today(), "2026-06-11");
}

TEST_F(FacadeTest, ServerAddressIsTheHostOfTheFixedSchoolNetworkAddress) {
    EXPECT_EQ(facade->unreached().getServerAddress(), "192.168.0.10");
    // The setting is read at each call, so a changed address takes effect at once. The scheme, the
    // port and the path are cut off and the host is left.
    fnd::Settings::instance().set("soap.mainService.defaultAddress", "http://10.1.2.3:8080/svc/Main.asmx");
    EXPECT_EQ(facade->unreached().getServerAddress(), "10.1.2.3");
}

TEST_F(FacadeTest, LogoutForgetsTheSavedSessionButNotTheFields) {
    facade->setUmcid(345);
    facade->setLoginname(std::string("20260001"));
    facade->setLoginpass(std::string("pw"));
    facade->setAutologin(std::string("YES"));
    facade->setLogined(true);
    facade->setPELXNewsServiceUrl_Key(std::string("http://h/key/PELXNewsService.asmx"));
    // Saving puts the file and the password on the disk, so that the logout has something to
    // remove.
    facade->saveUserData();
    ASSERT_TRUE(std::filesystem::exists(sessionFileOnDisk()));

    facade->Logout();
    EXPECT_FALSE(std::filesystem::exists(sessionFileOnDisk()));
    EXPECT_EQ(device::SecretStore::shared().secret("loginpass"), std::nullopt);
    // The automatic login is switched off, while the user id, the name and the addresses below
    // stay in memory.
    EXPECT_EQ(facade->autologin(), "NO");
    EXPECT_FALSE(facade->logined());
    EXPECT_EQ(facade->umcid(), 345);
    EXPECT_EQ(facade->loginname(), "20260001");
    EXPECT_EQ(facade->PELXNewsServiceUrl_Key(), "http://h/key/PELXNewsService.asmx");
    // A new facade finds no file, so the next start has no session to restore.
    EXPECT_FALSE(PELXWebServiceHelper::alloc()->loadUserData());
    facade->Logout();  // no file: nothing to report
}

// On a slow disk (each write waits before it goes to the disk): the logout's removals are
// on the disk when it returns, so a crash then starts at the login form; and the classmate's
// login after it never leaves the student's session on the disk beside the classmate's
// password, which the next start would log in with.
TEST_F(FacadeTest, ALogoutIsOnTheDiskWhenItReturnsAndNoStateOnItPairsAStudentWithAnothersPassword) {
    // The session and the password are in two separate files, so between two writes the disk can
    // hold one from before a change and the other from after it.
    const std::string data = facade->dataFilePath(), secrets = device::SecretStore::shared().path();
    const std::map<std::string, std::string> passwords = {{"20260001", "student-pw"}, {"20260002", "classmate-pw"}};
    // Does what a login does to the kept state, without a server: it sets the account, its
    // password, the user id and the automatic login, and then saves them.
    const auto logIn = [&](const std::string& account, std::int64_t umcid) {
        facade->setLoginname(account);
        facade->setLoginpass(passwords.at(account));
        facade->setUmcid(umcid);
        facade->setAutologin(std::string("YES"));
        facade->saveUserData();
    };
    logIn("20260001", 345);
    ASSERT_TRUE(std::filesystem::exists(sessionFileOnDisk()));

    // The account and the password the disk holds as each change reaches it.
    using State = std::pair<std::optional<std::string>, std::optional<std::string>>;
    // Reads both files as a new start would find them. A file or key that is missing gives an
    // empty half, so a state can hold an account, a password, both or neither.
    const auto disk = [&] {
        State state;
        if (auto file = fnd::readPropertyList(data); file && file->isMap() && (*file)["loginname"].isText())
            state.first = *(*file)["loginname"].text();
        if (auto file = fnd::readPropertyList(secrets); file && file->isMap() && (*file)["loginpass"].isText())
            state.second = *(*file)["loginpass"].text();
        return state;
    };
    // The hook may run on the thread that writes the files while the test goes on, so the list of
    // states is guarded by a lock.
    std::mutex mutex;
    std::vector<State> seen;
    // The hook runs before a write goes to the disk, so it records what the disk held just before
    // that change. The state after the last write is added separately at the end.
    fnd::FilesWrittenLater::setWriteHookForTesting([&](const std::string&) {
        const State state = disk();
        {
            std::lock_guard lock(mutex);
            seen.push_back(state);
        }
        // The wait keeps every state in between on the disk for a while, so that the logout and
        // the next login really overlap with writes still to come.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    });
    // The files are looked for right after the logout, without waiting for pending writes, because
    // the removals have to be done by the time it returns.
    facade->Logout();
    EXPECT_FALSE(std::filesystem::exists(data));
    EXPECT_FALSE(std::filesystem::exists(secrets));
    logIn("20260002", 346);
    // Waits for the classmate's files to be written, then takes the hook away before the list and
    // the lock it refers to are destroyed.
    fnd::FilesWrittenLater::shared().synchronize();
    fnd::FilesWrittenLater::setWriteHookForTesting(nullptr);
    seen.push_back(disk());

    EXPECT_EQ(seen.back(), State("20260002", "classmate-pw"));
    for (const State& state : seen) {
        // A state with one half missing cannot log anyone in and is passed over. With both halves
        // there, they must belong together: 20260001 with classmate-pw would fail.
        if (state.first && state.second) {
            EXPECT_EQ(passwords.at(*state.first), *state.second) << *state.first << " with " << *state.second;
        }
    }
}

TEST_F(FacadeTest, WithoutAPresenterTheReconnectQuestionIsNotAsked) {
    // The call must simply return; the empty list shows that no question was put up.
    facade->showXMPPOfflineAlert();
    EXPECT_TRUE(alerts().empty());
}

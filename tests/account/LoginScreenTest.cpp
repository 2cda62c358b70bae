/*
 * Tests the login screen from the start of the program to the tabs: automatic login from a saved
 * session, login by hand, failures, and the form's own behaviour. Most tests prepare the saved
 * session, the connection state and the server's answer first and show the screen last, because
 * showing it may start a login at once. A login by hand runs a moment after the tap, so tests
 * advance the clock before they read the result. The session file and the password are stored
 * apart, and a new facade is made wherever a test has to see what was really saved.
 */
#include <filesystem>
#include <set>

#include "account/PelxLoginViewController.h"
#include "app/AppAlerts.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Log.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/ProgressHUD.h"
#include "support/app/ShellTestSupport.h"
#include "support/foundation/PropertyLists.h"

using facadetest::kLoginPath;
using shelltest::ShellTest;
using testsupport::Answer;

namespace {

// A complete, accepted login. The profile state in it is 1, so the tabs open without the profile
// screen coming first. The literals join into one text, which is why a closing tag can be split
// between two of them.
const std::string kAnswer =
    "<bname>http://jw.school.example/</bname><bid>12</bid><umcid>345</umcid><isinformation>1</isinformation><ismail>1</"
    "ismail>"
    "<sid>2026000101</sid><username>张三</username><xmppip>chat.school.example</xmppip><hksq>1</hksq>";

class LoginScreenTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // The factory is static and outlives a test. It is cleared before and after, since a test
        // may install one that refers to its own local variables.
        PelxLoginViewController::setCompleteInfoFactory(nullptr);
    }
    void TearDown() override {
        PelxLoginViewController::setCompleteInfoFactory(nullptr);
        ShellTest::TearDown();
    }

    // A session saved by an earlier run, then a fresh process's facade.
    void savedSession(const char* autologin) {
        facade->setLoginname(std::string("20260001"));
        facade->setLoginpass(std::string("pw123456"));
        facade->setUmcid(345);
        facade->setMcid(12);
        facade->setIsInfomation(1.0);
        facade->setAutologin(std::string(autologin));
        facade->saveUserData();
        // The new object knows nothing of the values set above, so the screen has to get them from
        // what was saved, as after a restart.
        facade = PELXWebServiceHelper::alloc();
    }
    std::shared_ptr<PelxLoginViewController> show() {
        login = std::make_shared<PelxLoginViewController>();
        ui.show(login);
        ui::test::runUntilIdle();
        login->tableView()->layoutIfNeeded();  // also when the tabs cover the form
        return login;
    }
    // The form's buttons as a student finds them: by their words.
    std::shared_ptr<ui::Button> button(const std::string& words) {
        return ui::test::findReachable<ui::Button>(login->view(), words);
    }
    std::shared_ptr<ui::Button> loginButton() { return button("登录"); }
    // The tabs' controller can exist while its view has been taken off the form, so the parent
    // view is checked as well.
    bool tabsShown() const { return login->m_vctrMain() && login->m_vctrMain()->view()->superview() == login->view(); }
    std::shared_ptr<ui::ProgressHUD> overlay() const { return ui::ProgressHUD::HUDForView(login->view()); }
    bool sessionFileExists() const { return std::filesystem::exists(sessionFileOnDisk()); }
    void fillIn(const std::string& account, const std::string& password) {
        ui::test::type(login->usernameField(), account);
        ui::test::type(login->passwordField(), password);
    }

    std::shared_ptr<PelxLoginViewController> login;
};

}  // namespace

TEST_F(LoginScreenTest, SavedSessionLogsInAgainAtOnceWhenOnline) {
    savedSession("YES");
    // Queued before the screen is shown, because the automatic login is sent without waiting for a
    // tap.
    server.enqueueFor(kLoginPath, Answer::ok(facadetest::loginAnswer(kAnswer), facadetest::kSoap12Type));
    show();
    EXPECT_EQ(requestsTo("loginverifystudent_V2"), 1u);
    EXPECT_TRUE(tabsShown());
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(facade->autologin(), "YES");
    EXPECT_TRUE(sessionFileExists());
    EXPECT_EQ(login->usernameField()->text(), "20260001");
    // The saved password was used for the login but isn't put into the form.
    EXPECT_EQ(login->passwordField()->text(), "");
}

TEST_F(LoginScreenTest, AFailedAutomaticLoginKeepsTheSessionUnlessTheServerRefused) {
    const std::string soap12Fault =
        "<?xml version=\"1.0\"?><soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\">"
        "<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code>"
        "<soap:Reason><soap:Text>down</soap:Text></soap:Reason></soap:Fault></soap:Body></soap:Envelope>";
    struct Case {
        const char* name;
        Answer answer;
        bool kept;
        std::string message;
    };
    // Only a readable answer with bid 0 counts as a refusal and ends the session. The four others
    // say nothing about the password, so the session is kept. "<half" shows that an HTTP success
    // with broken XML belongs to them too.
    const Case cases[] = {
        {"no answer", Answer::closeWithoutAnswer(), true, "无法连接服务器。"},
        {"an HTTP error", Answer::withStatus(503, "busy", "text/html"), true, "无法连接服务器。"},
        {"a fault", Answer::withStatus(500, soap12Fault, facadetest::kSoap12Type), true, "无法连接服务器。"},
        {"an unreadable answer", Answer::ok("<half", facadetest::kSoap12Type), true, "无法连接服务器。"},
        {"a refusal", Answer::ok(facadetest::loginAnswer("<bid>0</bid>"), facadetest::kSoap12Type), false,
         "账号或密码错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The list of shown alerts is kept outside the screen, so without this the second case
        // would already count two.
        ui::AlertView::clearShownAlerts();
        savedSession("YES");
        server.enqueueFor(kLoginPath, c.answer);
        show();
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0]->message(), c.message);
        EXPECT_FALSE(tabsShown());
        EXPECT_EQ(sessionFileExists(), c.kept);
        // The password lies in the secret store, not in the session file; both have to stay or go
        // together.
        EXPECT_EQ(device::SecretStore::shared().secret(PELXWebServiceHelper::kPasswordSecretName).has_value(), c.kept);
        EXPECT_EQ(facade->autologin(), c.kept ? "YES" : "NO");
        // The next start tries again by itself, as long as the session was kept.
        facade = PELXWebServiceHelper::alloc();
        // Read by a new facade, so the result comes from what was stored and not from values still
        // in memory.
        EXPECT_EQ(facade->loadUserData(), c.kept);
        if (c.kept) {
            EXPECT_EQ(facade->loginpass(), "pw123456");
        }
    }
}

TEST_F(LoginScreenTest, SavedSessionOpensTheTabsOfflineWithoutALogin) {
    savedSession("YES");
    // Set before the screen is shown, as the choice between logging in and opening the tabs
    // directly is made then.
    app->setIsNetConnected(false);
    facade->setIsInfomation(0.0);  // not even the profile state is asked
    show();
    EXPECT_EQ(requestsTo("loginverifystudent_V2"), 0u);
    EXPECT_TRUE(tabsShown());
}

TEST_F(LoginScreenTest, WithoutAutologinTheFormShowsTheLastAccount) {
    savedSession("NO");
    show();
    EXPECT_EQ(requestsTo("loginverifystudent_V2"), 0u);
    // The tabs were never made, which says more than that they are out of sight.
    EXPECT_EQ(login->m_vctrMain(), nullptr);
    EXPECT_EQ(login->usernameField()->text(), "20260001");
    EXPECT_EQ(login->passwordField()->text(), "");
    EXPECT_TRUE(login->passwordField()->isSecureTextEntry());
}

// The password's own file damaged or removed costs only the password: the saved session
// stays. Offline it opens the tabs, as the saved session does with its password (no login
// is sent offline). Online, where the automatic login would send it, the form shows the
// account and asks for the password (its field has the keyboard), and nothing is sent
// without it (a refusal of no password would end the session).
TEST_F(LoginScreenTest, ASessionWhosePasswordIsLostOpensOfflineAndAsksForItWhenALoginIsNeeded) {
    const std::string secrets = device::SecretStore::shared().path();
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: removed
        bool online;
    };
    // The same kinds of damage are tried online and offline, since the connection decides the
    // outcome: online the form asks for the password, offline the tabs open. The third case is a
    // property list nested 200000 levels deep, which must end as a lost password like the others.
    const Case cases[] = {
        {"removed", std::nullopt, true},
        {"random bytes", testsupport::damagedLists().back().bytes, true},
        {"too deep", testsupport::nestedXmlList(200000), true},
        {"removed, offline", std::nullopt, false},
        {"random bytes, offline", testsupport::damagedLists().back().bytes, false},
    };
    const auto losePassword = [&](const std::optional<std::string>& bytes) {
        // Writes still waiting must reach the disk first; a late one would put the password back
        // after the file was damaged or removed.
        fnd::FilesWrittenLater::shared().synchronize();
        if (bytes) {
            ASSERT_TRUE(fnd::writeFileAtomically(secrets, *bytes, 0600));
        } else {
            std::filesystem::remove(secrets);
        }
    };
    // A login sent by mistake would be refused and so end the session. The mistake would then show
    // in the alerts and the session file as well as in the request count.
    server.setDefault(Answer::ok(facadetest::loginAnswer("<bid>0</bid>"), facadetest::kSoap12Type));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        savedSession("YES");
        losePassword(c.bytes);
        app->setIsNetConnected(c.online);
        fnd::LogCapture log;
        show();
        // The line names the secret store's path, so this also proves that the damage was noticed
        // there.
        EXPECT_TRUE(log.contains("loadUserData: no saved password in " + secrets)) << log.joined();
        EXPECT_EQ(requestsTo("loginverifystudent_V2"), 0u);
        EXPECT_EQ(tabsShown(), !c.online);
        EXPECT_TRUE(alerts().empty());
        EXPECT_TRUE(sessionFileExists());
        EXPECT_EQ(login->usernameField()->text(), "20260001");
        EXPECT_EQ(login->passwordField()->text(), "");
        // The keyboard waits in the password field only when the form is in use; offline the tabs
        // cover it.
        EXPECT_EQ(login->passwordField()->isFirstResponder(), c.online);
    }

    // Offline the tabs, then the next start online asks for the password; typed again, it
    // logs in and is kept again.
    savedSession("YES");
    losePassword(std::nullopt);
    app->setIsNetConnected(false);
    show();
    EXPECT_TRUE(tabsShown());
    // Another restart, this time online: opening the tabs offline must not have replaced or
    // dropped the session without its password.
    facade = PELXWebServiceHelper::alloc();
    app->setIsNetConnected(true);
    show();
    EXPECT_FALSE(tabsShown());
    EXPECT_EQ(requestsTo("loginverifystudent_V2"), 0u);
    EXPECT_EQ(login->usernameField()->text(), "20260001");
    EXPECT_TRUE(login->passwordField()->isFirstResponder());
    ui::test::type(login->passwordField(), "pw123456");
    // This answer is meant for the next login in place of the refusal set as the default above.
    server.enqueueFor(kLoginPath, Answer::ok(facadetest::loginAnswer(kAnswer), facadetest::kSoap12Type));
    ui::test::tap(loginButton());
    ui::test::advance(0.1);
    EXPECT_TRUE(tabsShown());
    facade = PELXWebServiceHelper::alloc();
    EXPECT_TRUE(facade->loadUserData());
    // Typing the password once repairs the saved session, so the start after this one can log in
    // by itself again.
    EXPECT_EQ(facade->loginpass(), "pw123456");
    EXPECT_EQ(facade->autologin(), "YES");
}

TEST_F(LoginScreenTest, EmptyFieldsShowAToastAndSendNothing) {
    struct Case {
        std::string account, password, toast;
    };
    // The account is checked first: with both fields empty, or with just a password, the toast
    // asks for the account.
    const Case cases[] = {{"", "", "请输入账号"}, {"", "pw", "请输入账号"}, {"20260001", "", "请输入密码"}};
    show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.toast + " " + c.account + "/" + c.password);
        login->usernameField()->setText(c.account);
        login->passwordField()->setText(c.password);
        ASSERT_TRUE(ui::test::tap(loginButton()));
        auto toast = overlay();
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->labelText(), c.toast);
        EXPECT_EQ(toast->mode(), ui::ProgressHUDMode::CustomView);
        // The toast has to be gone before the next case, or its text could be taken for the new
        // one.
        ui::test::advance(1.0);
        EXPECT_EQ(overlay(), nullptr);
    }
    EXPECT_EQ(requestsTo("loginverifystudent_V2"), 0u);
    // Each press counts as a login attempt.
    EXPECT_EQ(clickColumn("s_school_loginverifystudent_B").size(), 3 * 14u + 2);
}

TEST_F(LoginScreenTest, ReturnMovesToThePasswordAndThenLogsIn) {
    show();
    ui::test::type(login->usernameField(), "20260001");
    ui::test::pressReturn(login->usernameField());
    EXPECT_TRUE(login->passwordField()->isFirstResponder());
    ui::test::type(login->passwordField(), "pw123456");
    ui::test::pressReturn(login->passwordField());
    // No answer is queued, because the clock isn't advanced and the login itself hasn't run yet;
    // the overlay is proof enough that Return started it.
    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->labelText(), "正在登录...");
}

TEST_F(LoginScreenTest, LoginRunsAMomentAfterTheOverlayAndOpensTheTabs) {
    show();
    fillIn("20260001", "pw123456");
    server.enqueueFor(kLoginPath, Answer::ok(facadetest::loginAnswer(kAnswer), facadetest::kSoap12Type));
    ASSERT_TRUE(ui::test::tap(loginButton()));

    ASSERT_TRUE(overlay());
    EXPECT_EQ(overlay()->labelText(), "正在登录...");
    // While the login is under way the form takes no touches, so a second tap can't start another
    // one.
    EXPECT_FALSE(login->view()->isUserInteractionEnabled());
    EXPECT_EQ(facade->loginname(), "20260001");
    // The overlay comes first and the request later, which gives the overlay a chance to be drawn
    // before the login runs.
    EXPECT_EQ(requestsTo("loginverifystudent_V2"), 0u);

    ui::test::advance(0.1);
    EXPECT_EQ(requestsTo("loginverifystudent_V2"), 1u);
    EXPECT_TRUE(tabsShown());
    EXPECT_EQ(overlay(), nullptr);
    // The form has to take touches again after the login, as the tabs lie inside this same view.
    EXPECT_TRUE(login->view()->isUserInteractionEnabled());
    EXPECT_EQ(facade->autologin(), "YES");
    EXPECT_TRUE(sessionFileExists());
    EXPECT_EQ(login->passwordField()->text(), "");
    EXPECT_EQ(login->usernameField()->text(), "20260001");
    EXPECT_TRUE(alerts().empty());
}

TEST_F(LoginScreenTest, IncompleteProfileOpensProfileCompletionFirst) {
    PelxCompleteInfoDelegate* handedOver = nullptr;
    auto profile = std::make_shared<ui::ViewController>();
    // The factory receives the object to call back when the profile is complete. It refers to
    // local variables, so it must not be used after this test; TearDown removes it.
    PelxLoginViewController::setCompleteInfoFactory([&](PelxCompleteInfoDelegate* d) {
        handedOver = d;
        return profile;
    });
    show();
    fillIn("20260001", "pw123456");
    // Neither 0 nor 1: in a fresh process the profile state stays unset.
    server.enqueueFor(kLoginPath,
                      Answer::ok(facadetest::loginAnswer("<bname>http://jw.school.example/</bname><bid>12</"
                                                         "bid><umcid>345</umcid><isinformation>7</isinformation>"),
                                 facadetest::kSoap12Type));
    // A 7 leaves the state as it was, so an older value would decide instead; it is cleared to be
    // like a fresh process.
    facade->setIsInfomation(std::nullopt);
    ui::test::tap(loginButton());
    ui::test::advance(0.1);
    ASSERT_TRUE(login->m_navSelfInfo());
    EXPECT_EQ(login->m_navSelfInfo()->topViewController(), profile);
    EXPECT_EQ(login->m_navSelfInfo()->view()->superview(), login->view());
    // The cast matters: the delegate may lie at another address inside the login screen than the
    // screen itself, and the factory was given the delegate's.
    EXPECT_EQ(handedOver, static_cast<PelxCompleteInfoDelegate*>(login.get()));
    EXPECT_EQ(login->m_vctrMain(), nullptr);

    // Called here in place of the profile screen, which is a plain controller in this test and
    // never reports back by itself.
    login->pelxCompleteInfoGoToMainTab();
    EXPECT_TRUE(tabsShown());
    // The last subview is drawn on top, so the tabs cover the profile screen's navigation view.
    EXPECT_EQ(login->view()->subviews().back(), login->m_vctrMain()->view());
}

TEST_F(LoginScreenTest, RefusedLoginForgetsTheSessionAndEmptiesThePassword) {
    savedSession("YES");
    // Offline, the saved session opens the tabs without a login, so the refusal below is the first
    // answer this screen gets.
    app->setIsNetConnected(false);
    show();                                              // offline start: tabs over the form
    login->m_vctrMain()->view()->removeFromSuperview();  // as a logout does

    fillIn("20260001", "wrong");
    server.enqueueFor(kLoginPath, Answer::ok(facadetest::loginAnswer("<bid>0</bid>"), facadetest::kSoap12Type));
    ui::test::tap(loginButton());
    ui::test::advance(0.1);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "账号或密码错误");
    // The refusal ends a session that was stored with "YES" before, not merely a login that had
    // never been saved.
    EXPECT_EQ(facade->autologin(), "NO");
    EXPECT_FALSE(sessionFileExists());
    EXPECT_EQ(login->passwordField()->text(), "");
    EXPECT_TRUE(login->usernameField()->isFirstResponder());
    EXPECT_EQ(overlay(), nullptr);
    // The account field's keyboard comes once the alert is answered: typing goes on there.
    EXPECT_FALSE(ui::Keyboard::isVisible());
    // The field is already first responder while the alert is up, yet the keyboard stays away
    // until the alert is answered.
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    EXPECT_TRUE(ui::Keyboard::isVisible());
    EXPECT_TRUE(login->usernameField()->isFirstResponder());
}

TEST_F(LoginScreenTest, NoAnswerKeepsTheTypedPasswordForAnotherTry) {
    show();
    fillIn("20260001", "pw123456");
    server.enqueueFor(kLoginPath, Answer::closeWithoutAnswer());
    ui::test::tap(loginButton());
    ui::test::advance(0.1);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "无法连接服务器。");
    // Unlike a refusal, a missing answer doesn't show that the password is wrong, so it stays in
    // the field for the next try.
    EXPECT_EQ(login->passwordField()->text(), "pw123456");
    EXPECT_EQ(login->m_vctrMain(), nullptr);
    EXPECT_EQ(overlay(), nullptr);
}

TEST_F(LoginScreenTest, ForgottenPasswordAndTheVisibilitySwitch) {
    show();
    ASSERT_TRUE(ui::test::tap(button("忘记密码?")));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->title(), "提示");
    EXPECT_EQ(alerts()[0]->message(), "由于已和学校校园信息门户对接，本平台不再提供此功能!");

    auto visibility = ui::test::findReachable<ui::ImageSwitch>(login->view(), "ON");
    ASSERT_TRUE(visibility);
    auto cell = ui::test::enclosing<PelxLoginCell>(visibility);
    // Makes sure that the switch found by its words is the one belonging to the cell laid out
    // again below.
    ASSERT_TRUE(cell && cell->secureSwitch() == visibility);
    ASSERT_TRUE(ui::test::tap(visibility));
    EXPECT_FALSE(login->passwordField()->isSecureTextEntry());
    // Called directly to force the pass: a layout that set the masking afresh would hide the
    // password again.
    cell->layoutSubviews();  // a later layout pass keeps the student's choice
    EXPECT_FALSE(login->passwordField()->isSecureTextEntry());
}

TEST_F(LoginScreenTest, TheVisibilitySwitchAnswersATapAndADragWhereItShows) {
    show();
    auto field = login->passwordField();
    ui::test::type(field, "pw123456");
    // The switch shows at the right end of the password field; the finger goes there.
    const ui::Rect row = field->convertRectToView(field->bounds(), nullptr);
    // The point is taken in window coordinates, 24 in from the right end of the field, so the
    // touch has to find the switch where it is drawn.
    const ui::Point at{row.maxX() - 24, row.midY()};
    // The touches build on one another, starting from a masked field: a tap shows the text and a
    // second tap hides it; a drag of 30 to the left shows it and a second one changes nothing; a
    // drag to the right hides it and again the second changes nothing. A drag therefore sets a
    // state, where a tap flips it.
    struct Touch {
        double dx;  // how far the finger moves sideways before it is lifted
        bool masked;
    };
    // A tap flips it; a drag pushes the thumb: to the left end shows, to the right hides.
    for (const Touch& t :
         {Touch{0, false}, Touch{0, true}, Touch{-30, false}, Touch{-30, false}, Touch{30, true}, Touch{30, true}}) {
        SCOPED_TRACE(t.dx);
        ui::test::Touch finger(login->view(), ui::test::Touch::InWindow{at});
        ASSERT_TRUE(finger.active());
        // The movement comes in three parts, 10 points each for a drag of 30. With 0 the finger
        // stays in place and the touch counts as a tap.
        for (int step = 0; step < 3; ++step) finger.moveBy(t.dx / 3, 0);
        finger.release();
        EXPECT_EQ(field->isSecureTextEntry(), t.masked);
        // Changing the masking must not touch the text that was typed.
        EXPECT_EQ(field->text(), "pw123456");
    }
}

TEST_F(LoginScreenTest, EveryPictureTheFormTheTabsAndTheirMessagesAskForIsInTheBundle) {
    // Collects names over both drawings below, so one check at the end covers the form, the
    // messages and the tabs.
    std::set<std::string> missing;
    auto drawn = [&] {
        render::Options options;
        options.missingImages = &missing;
        render::renderView(login->view(), options);
    };
    show();
    ASSERT_TRUE(ui::test::tap(loginButton()));  // empty fields: the error toast
    ASSERT_TRUE(overlay());
    AppAlerts::showNetDisconnetAlertInView(login->view());
    // Drawn while both messages are still on the view; after the clock moves on, their pictures
    // would no longer be asked for.
    drawn();
    ui::test::advance(1.0);

    fillIn("20260001", "pw123456");
    server.enqueueFor(kLoginPath, Answer::ok(facadetest::loginAnswer(kAnswer), facadetest::kSoap12Type));
    ASSERT_TRUE(ui::test::tap(loginButton()));
    ui::test::advance(0.1);
    // Without the tabs on the view, the second drawing would pass without having asked for their
    // pictures.
    ASSERT_TRUE(tabsShown());
    drawn();
    // Prints the names of the missing pictures, so a failure says which ones to add.
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);
}

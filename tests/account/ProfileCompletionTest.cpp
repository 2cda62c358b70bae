/*
 * Drives the profile form that a login opens when its answer carries isinformation 0, by typing
 * and tapping in a test window against a server whose answers are queued per path. A test that
 * touches the form calls logInToProfile() first, since it fills `login` and `profile`, which the
 * other helpers use without a null check. Answers are queued before the tap that sends the
 * request; advance() then moves the clock and settle() lets pending work finish. The tests follow
 * the form from opening through input checks and submission to cancelling, and watch how an avatar
 * upload fares when the student leaves early.
 */
#include <filesystem>

#include "AccountTestSupport.h"
#include "account/PelxCompleteInfoCell.h"
#include "account/PelxCompleteInfoViewController.h"
#include "platform/image/ImageCache.h"
#include "platform/render/Renderer.h"

using accounttest::AccountTest;
using testsupport::Answer;

namespace {

// The 12 in bid comes back as mid=12 in the insert request, and 345 is the umcid the cancel test
// stores its notice under. BASE is swapped for the test server's address at login, as that is not
// known here.
const std::string kIncompleteProfile =
    "<bname>BASE</bname><bid>12</bid><umcid>345</umcid><isinformation>0</isinformation>"
    "<sid>2026000101</sid><username>张三</username><xmppip>chat.school.example</xmppip>";

class ProfileCompletionTest : public AccountTest {
protected:
    // A login whose answer asks for the profile, from the login form.
    std::shared_ptr<PelxCompleteInfoViewController> logInToProfile() {
        login = std::make_shared<PelxLoginViewController>();
        ui.show(login);
        settle();
        login->tableView()->layoutIfNeeded();
        std::string answer = kIncompleteProfile;
        // Replaces the four characters of BASE where they first occur, inside bname, so later
        // requests go to the test server.
        answer.replace(answer.find("BASE"), 4, server.url("/"));
        server.enqueueFor(facadetest::kLoginPath, Answer::ok(facadetest::loginAnswer(answer), facadetest::kSoap12Type));
        ui::test::type(login->usernameField(), "20260001");
        ui::test::type(login->passwordField(), "pw123456");
        login->login();
        ui::test::advance(0.1);
        settle();
        // Reports what was on screen instead of the form and returns null, so that the caller's
        // ASSERT_TRUE ends the test before anything uses `profile`.
        if (!login->m_navSelfInfo()) {
            ADD_FAILURE() << "no profile; alert: " << lastAlert() << "; tabs: " << tabsShown();
            return nullptr;
        }
        // The cast gives null if another controller is on top, which the caller's ASSERT_TRUE
        // catches as well.
        profile = std::dynamic_pointer_cast<PelxCompleteInfoViewController>(
            login->m_navSelfInfo()->topViewController());
        ui.window()->layoutIfNeeded();
        return profile;
    }
    // Sets the texts directly, past the limits that typing meets: "138 0013 8000" stays 13
    // characters long and reaches the check on submit. Leaving out qq empties that field.
    void fill(const std::string& mail, const std::string& phone, const std::string& qq = "") {
        profile->emailField()->setText(mail);
        profile->phoneField()->setText(phone);
        profile->qqField()->setText(qq);
    }
    // True means that the tap landed, not that the input passed; the tests of refused input rely
    // on this.
    bool submit() { return ui::test::tapText(ui.window(), "提交"); }
    // Counts "headImageChanged" in `announced`, then picks a picture for the avatar; the
    // school answers its upload with `answer`.
    bool pickAvatar(Answer answer) {
        // The token lives in the fixture, as does the counter the callback reaches through `this`,
        // because the announcement comes a second after the upload, long after this function has
        // returned.
        announcement = fnd::NotificationCenter::defaultCenter().addObserver(
            "headImageChanged", [this](const fnd::Notification&) { ++announced; });
        server.enqueueFor(accounttest::kOrclPath, std::move(answer));
        // The chain stops at the first step that fails. The picture is 300 wide so that scaling to
        // the avatar's 200 can be seen.
        return ui::test::tap(profile->headImageButton()) && ui::test::pressActionSheetButton("从手机相册选择") &&
               ui::test::pickImage(std::make_shared<ui::Image>(300, 300));
    }
    // Empty when no toast is up, which the tests use to see that one has gone.
    std::string toast() const { return overlayText(profile->view()); }
    // Looks at the superview because the navigation controller outlives its removal from the
    // screen; a null check on it would still say "shown" after a cancel.
    bool profileShown() const { return login->m_navSelfInfo()->view()->superview() != nullptr; }
    // The tab controller may not exist yet, so it is tested before its view is asked for.
    bool tabsShown() const { return login->m_vctrMain() && login->m_vctrMain()->view()->superview(); }

    std::shared_ptr<PelxLoginViewController> login;
    std::shared_ptr<PelxCompleteInfoViewController> profile;
    int announced = 0;
    fnd::ObserverToken announcement;
};

}  // namespace

TEST_F(ProfileCompletionTest, ALoginThatAsksForTheProfileOpensIt) {
    ASSERT_TRUE(logInToProfile());
    EXPECT_FALSE(tabsShown());
    EXPECT_EQ(profile->title(), "完善个人信息");
    EXPECT_EQ(login->m_navSelfInfo()->view()->frame(), login->view()->bounds());
    EXPECT_EQ(profile->navigationItem()->rightBarButtonItem()->title(), "提交");
    EXPECT_EQ(profile->navigationItem()->leftBarButtonItem()->title(), "取消");
    for (const char* words : {"输入邮箱", "输入手机号", "输入QQ", "头像"})
        EXPECT_TRUE(ui::test::findReachable(ui.window(), words)) << words;
    EXPECT_TRUE(ui::test::findViewWithText(profile->view(), "*为必填项，请填写真实的邮箱和手机号码，以便您找回密码。"));
    // Rows 3 and 5 take no height; the nine together come to 310 points.
    const double heights[] = {15, 100, 45, 0, 45, 0, 45, 15, 45};
    for (int row = 0; row < 9; ++row)
        EXPECT_EQ(profile->tableView()->rectForRowAtIndexPath({0, row}).height(), heights[row]);
    // The 72 columns are the 71 click keys and the time. The one click expected below is the
    // login's own.
    EXPECT_EQ(clickRow().size(), 72u);
    EXPECT_EQ(clicks("s_school_loginverifystudent_B"), 1u);  // the profile records nothing
}

// Drawn as in a 1366 × 768 window: the note lies on the screen's own ground, and each red
// asterisk lies within its row, the row's separator running on under it.
TEST_F(ProfileCompletionTest, AtAFractionalScaleTheNoteAndTheAsterisksKeepToTheScreensGround) {
    ASSERT_TRUE(logInToProfile());
    profile->tableView()->layoutIfNeeded();
    render::Options options;
    // At 1.35 pixels a point, row edges fall between pixels: a 45-point row is 60.75 pixels high.
    // Rounding faults that stay hidden at whole scales show here.
    options.scale = 1.35;
    const ui::Image picture = render::renderView(ui.window(), options);
    // Cuts the fraction off, so 60.75 becomes 60. The checks below leave a pixel or more of room
    // for that.
    const auto px = [&](double points) { return static_cast<int>(points * picture.scale); };
    // Compares red, green and blue exactly and leaves the fourth byte, alpha, out.
    const auto same = [&](int x1, int y1, int x2, int y2) {
        return std::equal(picture.pixel(x1, y1), picture.pixel(x1, y1) + 3, picture.pixel(x2, y2));
    };
    const auto inWindow = [&](const ui::ViewPtr& v) { return v->convertRectToView(v->bounds(), nullptr); };
    // Asks the table for the row's place rather than the cell, so the asterisk is measured against
    // the row it should stay in.
    const auto row = [&](int r) {
        auto table = profile->tableView();
        return table->convertRectToView(table->rectForRowAtIndexPath({0, r}), nullptr);
    };

    // The note's second line is short: the end of that line, in the label, is bare ground,
    // as is the same height left of the label.
    const ui::Rect note = inWindow(ui::test::findViewWithText(profile->view(), PelxCompleteInfoCell::kTip));
    // Samples near the label's top and near its bottom, each time 4 points inside its right edge
    // against 4 points left of it. A label painting a background of its own would differ.
    for (const double y : {note.minY() + 1, note.maxY() - 2})
        EXPECT_TRUE(same(px(note.maxX() - 4), px(y), px(note.minX() - 4), px(y))) << "at " << y;

    for (const int r : {2, 4}) {
        SCOPED_TRACE(r);
        auto cell = std::dynamic_pointer_cast<PelxCompleteInfoCell>(
            profile->tableView()->cellForRowAtIndexPath({0, r}));
        ASSERT_TRUE(cell);
        const ui::Rect star = inWindow(cell->label()), own = row(r);
        // Starting values that the first red pixel replaces. If none is found, bottom stays -1 and
        // the assertion below stops before top is judged.
        int top = picture.height, bottom = -1;
        // Searches 5 points above and below the label too, so that red drawn outside it is not
        // missed.
        for (int y = px(star.minY() - 5); y < px(star.maxY() + 5); ++y)
            for (int x = px(star.minX()); x < px(star.maxX()); ++x)
                if (const auto* p = picture.pixel(x, y); p[0] > 200 && p[1] < 80 && p[2] < 80) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(bottom, 0) << "no red asterisk";
        // Keeps the row's first and last pixel lines free of red: with edges at pixels 100 and
        // 160, red may reach from 101 to 158.
        EXPECT_GE(top, px(own.minY()) + 1);
        EXPECT_LT(bottom, px(own.maxY()) - 1);
        // Across the separator below, the column under the asterisk looks as one in the
        // field's middle.
        for (int y = px(own.maxY() - 3); y <= px(own.maxY() + 3); ++y)
            EXPECT_TRUE(same(px(star.midX()), y, px(200), y)) << "pixel row " << y;
    }
}

TEST_F(ProfileCompletionTest, InputIsCheckedInOrderAndNothingIsSentUntilItPasses) {
    ASSERT_TRUE(logInToProfile());
    struct CheckCase {
        std::string mail, phone, toast;
    };
    // Each new input mends the fault before it, so the toasts show the order: mail present, mail
    // well formed, phone present, phone well formed. With both fields empty the mail is reported.
    const CheckCase cases[] = {
        {"", "", "请输入邮箱"},
        {"student@school", "", "邮箱格式有误"},
        {"student@school.example", "", "邮箱格式有误"},  // a seven-letter top-level label
        {"student@school.edu", "", "请输入手机号码"},
        {"student@school.edu", "1380013800", "手机号码有误"},
        {"student@school.edu", "138 0013 8000", "手机号码有误"},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(c.mail + " / " + c.phone);
        fill(c.mail, c.phone);
        ASSERT_TRUE(submit());
        EXPECT_EQ(toast(), c.toast);
        // The toast must be gone before the next case. Neighbouring cases expect the same words,
        // so a leftover one would pass for a new one.
        ui::test::advance(1.0);
        EXPECT_EQ(toast(), "");
    }
    EXPECT_TRUE(bodiesOf("InformationInsert_B").empty());
}

TEST_F(ProfileCompletionTest, ThePatterns) {
    struct PatternCase {
        const char* text;
        bool mail, mobile;
    };
    // The last label needs more than one letter and at most four. A mobile number is exactly 11
    // digits; the last two texts are 11 characters long as well, so length alone would let them
    // through.
    const PatternCase cases[] = {
        {"a.b_c%d+e-f@mail.school.info", true, false},  // four letters at the end pass
        {"a@school.email", false, false},               // five do not
        {"a@school.c", false, false},
        {"a@@school.cn", false, false},
        {"13800138000", false, true},
        {"1380013800", false, false},
        {"138001380000", false, false},
        {"1380013800 ", false, false},
        {"1380013800a", false, false},
    };
    for (const PatternCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PelxCompleteInfoViewController::isValidateEmail(c.text), c.mail);
        EXPECT_EQ(PelxCompleteInfoViewController::isMobileNumber(c.text), c.mobile);
    }
}

TEST_F(ProfileCompletionTest, FieldLimitsLookAtWhereAChangeStarts) {
    ASSERT_TRUE(logInToProfile());
    auto mail = profile->emailField();
    // type() returns how many characters were taken. Changes starting at positions 0 to 33 pass
    // and one at 34 is refused, hence 34 of 40.
    EXPECT_EQ(ui::test::type(mail, std::string(40, 'm')), 34);
    mail->setText("short");
    EXPECT_TRUE(mail->insertText(std::string(50, 'p')));  // a paste from position 5 is taken whole
    EXPECT_EQ(mail->text().size(), 55u);

    for (const auto& number : {profile->phoneField(), profile->qqField()}) {
        // The a and the + are dropped, the first eleven digits fill the field, and the three nines
        // at the end are refused.
        EXPECT_EQ(ui::test::type(number, "13a8+00138000999"), 11);
        EXPECT_EQ(number->text(), "13800138000");
        EXPECT_FALSE(number->insertText("1"));  // a twelfth digit
    }
    // Return moves on, and submits from the last field.
    ui::test::pressReturn(mail);
    EXPECT_TRUE(profile->phoneField()->isFirstResponder());
    ui::test::pressReturn(profile->phoneField());
    EXPECT_TRUE(profile->qqField()->isFirstResponder());
    ui::test::pressReturn(profile->qqField());
    // The mail field still holds "short" and fifty p's, without an @, so the submit stops at the
    // first check although the phone number is valid.
    EXPECT_EQ(toast(), "邮箱格式有误");
}

TEST_F(ProfileCompletionTest, OnlyTheAnswerTrueCompletesTheProfile) {
    ASSERT_TRUE(logInToProfile());
    struct AnswerCase {
        Answer answer;
        std::string message;
    };
    // The comparison is exact: "True" and "1" count as refusals, and the answer's text becomes the
    // alert's message. A failed request has no text, so the message is empty.
    const AnswerCase refused[] = {
        {accounttest::mainAnswer("InformationInsert_B", "True"), "True"},
        {accounttest::mainAnswer("InformationInsert_B", "1"), "1"},
        {accounttest::mainAnswer("InformationInsert_B", "邮箱已被使用"), "邮箱已被使用"},
        {Answer::withStatus(500, "down"), ""},
    };
    for (const AnswerCase& c : refused) {
        SCOPED_TRACE(c.message);
        fill("student@school.edu", "13800138000", "12345");
        server.enqueueFor(shelltest::kMainServicePath, c.answer);
        ASSERT_TRUE(submit());
        // lastAlert() joins title and message with " / ". It is read without a settle(), so the
        // answer has to be handled by the time the tap returns.
        EXPECT_EQ(lastAlert(), "信息提交失败 / " + c.message);
        EXPECT_TRUE(profileShown());
        EXPECT_EQ(profile->emailField()->text(), "student@school.edu");
        // The alert has to go before the next round can tap the submit button behind it.
        ui::test::pressAlertButton("确定");
    }
    EXPECT_EQ(bodiesOf("InformationInsert_B").size(), 4u);

    server.enqueueFor(shelltest::kMainServicePath, accounttest::mainAnswer("InformationInsert_B", "true"));
    // Sends the fields as the last refusal left them; the form keeps its input for another try.
    ASSERT_TRUE(submit());
    settle();
    EXPECT_EQ(lastAlert(), "信息提交成功 / 请及时到student@school.edu邮箱激活");
    EXPECT_TRUE(tabsShown());
    EXPECT_FALSE(profileShown());
    // back() is the accepted request, after the four refused ones. The vectors compare in order,
    // so the fields' sequence and the four empty spare ones are checked too, with isinformation
    // now 1.
    const auto fields = facadetest::sentOperation(bodiesOf("InformationInsert_B").back(), "PELXMainService").fields;
    EXPECT_EQ(fields, (std::vector<std::string>{"mid=12", "mphone=13800138000", "mail=student@school.edu", "qq=12345",
                                                "informationbak1=", "informationbak2=", "informationbak3=",
                                                "informationbak4=", "isinformation=1"}));
}

TEST_F(ProfileCompletionTest, CancelLogsOutAndFadesTheProfileAway) {
    ASSERT_TRUE(logInToProfile());
    // Puts a notice in the table and a picture in the cache, so that finding both empty after the
    // cancel means something.
    SchoolNotifyXMPP notify;
    notify.umcid = 345;
    store().insertSchoolNotifyTable(notify);
    net::ImageCache::shared().storeImage(std::make_shared<ui::Image>(1, 1), "kept picture");
    // Drops what the login animated and called, leaving the cancel's own traces to be compared.
    ui::View::clearAnimationLog();
    chat->calls.clear();

    ASSERT_TRUE(ui::test::tapText(ui.window(), "取消"));
    // The logout goes out before the stream is torn down, as it needs the stream to travel on.
    EXPECT_EQ(chat->calls, (std::vector<std::string>{"sendLogout", "teardownStream"}));
    EXPECT_FALSE(std::filesystem::exists(sessionFileOnDisk()));
    EXPECT_EQ(facade->umcid(), std::nullopt);
    EXPECT_EQ(facade->autologin(), "NO");
    EXPECT_TRUE(store().selectFromTable("T_SCHOOL_NOTIFY").empty());
    EXPECT_FALSE(net::ImageCache::shared().diskImageExistsWithKey("kept picture"));
    ASSERT_FALSE(ui::View::animationLog().empty());
    EXPECT_EQ(ui::View::animationLog().back().duration, 0.6);
    // The alpha already reads 0 while the 0.6-second fade is under way; the view is expected to be
    // off the screen only after settle().
    EXPECT_EQ(login->m_navSelfInfo()->view()->alpha(), 0);
    settle();
    EXPECT_FALSE(profileShown());
    EXPECT_FALSE(tabsShown());
    EXPECT_TRUE(ui::test::findReachable(login->view(), "输入您的密码"));
}

TEST_F(ProfileCompletionTest, AnAvatarUploadStillRunningAtCancelIsForgotten) {
    ASSERT_TRUE(logInToProfile());
    // The 0.3-second delay holds the answer back until after the cancel.
    ASSERT_TRUE(pickAvatar(accounttest::mainAnswer("saveFileOfPic", "true").delay(0.3)));
    EXPECT_EQ(profile->headImageButton()->imageForState(ui::ControlStateNormal)->width, 200);
    ASSERT_TRUE(ui::test::tapText(ui.window(), "取消"));

    // Makes sure that the upload did reach the server; otherwise the missing alert and
    // announcement would prove nothing.
    ASSERT_TRUE(waitFor([&] { return bodiesOf("saveFileOfPic").size() == 1; }));
    settle();  // the upload's answer has come back meanwhile
    // Covers the second that an announcement waits after a successful upload.
    ui::test::advance(1.0);
    settle();
    EXPECT_TRUE(ui::AlertView::shownAlerts().empty()) << lastAlert();
    EXPECT_EQ(announced, 0);
}

TEST_F(ProfileCompletionTest, ACancelInTheSecondBeforeTheAnnouncementSilencesIt) {
    ASSERT_TRUE(logInToProfile());
    ASSERT_TRUE(pickAvatar(accounttest::mainAnswer("saveFileOfPic", "true")));
    // The alert marks the upload's success and the start of the one-second wait. The clock is not
    // advanced until the cancel has been tapped, so the cancel falls inside that wait.
    ASSERT_TRUE(waitFor([&] { return !ui::AlertView::shownAlerts().empty(); }));
    ASSERT_EQ(lastAlert(), "提示 / 头像上传成功");
    ASSERT_TRUE(ui::test::pressAlertButton("确定"));
    ASSERT_TRUE(ui::test::tapText(ui.window(), "取消"));
    ui::test::advance(1.0);
    settle();
    EXPECT_EQ(announced, 0);  // the student has left: nobody's avatar changed
}

TEST_F(ProfileCompletionTest, AnUploadedAvatarIsAnnouncedASecondLater) {
    ASSERT_TRUE(logInToProfile());
    ASSERT_TRUE(pickAvatar(accounttest::mainAnswer("saveFileOfPic", "true")));
    ASSERT_TRUE(waitFor([&] { return !ui::AlertView::shownAlerts().empty(); }));
    EXPECT_EQ(lastAlert(), "提示 / 头像上传成功");
    // Zero here and one after the clock moves on shows the delay itself, not merely that an
    // announcement comes.
    EXPECT_EQ(announced, 0);
    ui::test::advance(1.0);
    settle();
    EXPECT_EQ(announced, 1);

    // Without a camera the second button says so in a toast.
    ui::test::pressAlertButton("确定");
    ASSERT_TRUE(ui::test::tap(profile->headImageButton()));
    ASSERT_TRUE(ui::test::pressActionSheetButton("用手机拍照"));
    EXPECT_EQ(toast(), "相机不可用");
}

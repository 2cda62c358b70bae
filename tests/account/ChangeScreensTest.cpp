/*
 * Drives the three account change forms (password, mail, phone) from their storyboard scenes and
 * checks what they tell the student and what they send to the school. A test opens a scene, which
 * is kept in form; filling, submitting and reading back then work on that form, so opening comes
 * first. Submitting also advances the clock until the toast is gone, which lets the cases of a
 * table follow one another on one screen. The tables hold input that the form turns away itself,
 * then answers queued on the fake server.
 */
#include "AccountTestSupport.h"
#include "account/PelxModifyMailViewController.h"
#include "account/PelxModifyPasswordViewController.h"
#include "account/PelxModifyPhoneViewController.h"
#include "app/Scenes.h"
#include "platform/foundation/Log.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Storyboard.h"

using accounttest::AccountTest;
using testsupport::Answer;

namespace {

class ChangeScreensTest : public AccountTest {
protected:
    // The screen as the program has it: a scene under its class name.
    template <class Screen>
    std::shared_ptr<Screen> open(const std::string& scene) {
        // A scene that is missing or has another class ends as a null pointer here, which the
        // callers catch with ASSERT_TRUE before they touch form.
        auto screen = std::dynamic_pointer_cast<Screen>(
            ui::Storyboard::storyboardWithName(scenes::kStoryboard)->instantiateViewControllerWithIdentifier(scene));
        if (!screen) return nullptr;
        showInNavigation(screen);
        form = screen;
        return screen;
    }
    // Replaces whatever the previous case left in the fields, so a case doesn't depend on the one
    // before it.
    void fill(const std::string& a, const std::string& b, const std::string& c) {
        form->field(0)->setText(a);
        form->field(1)->setText(b);
        form->field(2)->setText(c);
    }
    std::vector<std::string> fields() const {
        return {form->field(0)->text(), form->field(1)->text(), form->field(2)->text()};
    }
    // Submits and reads the toast ("" without one), then lets it go.
    std::string submit() {
        // A marker of its own keeps a button that can't be found apart from a submit that shows no
        // toast, which reads as "".
        if (!ui::test::tapText(ui.window(), "提交")) return "<no submit>";
        const std::string text = overlayText(form->view());
        const auto hud = ui::ProgressHUD::HUDForView(form->view());
        icon = hud && hud->customView() ? std::dynamic_pointer_cast<ui::ImageView>(hud->customView())->image()->name
                                        : "";
        // Without this step the toast would still be on the view, and the next submit could read
        // the old text.
        ui::test::advance(1.0);
        return text;
    }
    Answer answer(const std::string& operation, const std::string& inner) {
        return accounttest::mainAnswer(operation, inner);
    }

    std::shared_ptr<PelxModifyViewController> form;
    std::string icon;  // the last toast's picture
};

}  // namespace

TEST_F(ChangeScreensTest, EachFormHasItsFieldsAndStartsInTheFirst) {
    struct FormCase {
        const char* scene;
        const char* title;
        std::vector<std::string> placeholders;
        std::vector<bool> secure;
    };
    const FormCase cases[] = {
        {"PelxModifyPasswordViewController", "修改密码", {"原密码", "新密码", "确认密码"}, {true, true, true}},
        {"PelxModifyMailViewController", "修改邮箱", {"新邮箱", "确认新邮箱", "密码"}, {false, false, true}},
        {"PelxModifyPhoneViewController", "修改手机号", {"新手机号", "确认手机号", "密码"}, {false, false, true}},
    };
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.scene);
        ASSERT_TRUE(open<PelxModifyViewController>(c.scene));
        EXPECT_EQ(form->title(), c.title);
        // Even rows are gaps and odd rows hold the fields: 20 above the first field, then 45 for
        // each field with gaps of height 0 between them.
        const double heights[] = {20, 45, 0, 45, 0, 45};
        for (int row = 0; row < 6; ++row)
            EXPECT_EQ(form->tableView()->rectForRowAtIndexPath({0, row}).height(), heights[row]);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(form->field(i)->placeholder(), c.placeholders[static_cast<std::size_t>(i)]);
            EXPECT_EQ(form->field(i)->isSecureTextEntry(), c.secure[static_cast<std::size_t>(i)]);
            EXPECT_TRUE(ui::test::findReachable(form->view(), c.placeholders[static_cast<std::size_t>(i)]));
        }
        // The caret is in the first field as soon as the screen is laid out, without a tap.
        EXPECT_TRUE(form->field(0)->isFirstResponder());
        // Return moves on, and submits from the last field.
        ui::test::pressReturn(form->field(0));
        EXPECT_TRUE(form->field(1)->isFirstResponder());
        ui::test::pressReturn(form->field(1));
        EXPECT_TRUE(form->field(2)->isFirstResponder());
        // The form is still empty, so the toast about incomplete input is the proof that Return in
        // the last field submitted it.
        ui::test::pressReturn(form->field(2));
        EXPECT_EQ(overlayText(form->view()), "信息不完全");
        ui::test::advance(1.0);
    }
}

TEST_F(ChangeScreensTest, ThePasswordForm) {
    auto screen = open<PelxModifyPasswordViewController>("PelxModifyPasswordViewController");
    ASSERT_TRUE(screen);
    // Input checks, in order; nothing is sent.
    struct CheckCase {
        std::vector<std::string> typed;
        std::string toast;
        std::vector<std::string> left;
    };
    // Each row passes the checks before the one it is meant for. "ab12c" has five characters, one
    // too few; "abc_123" and "abc 123" are long enough but hold a character that is neither digit
    // nor letter. Two different new passwords empty both of their fields and keep the old
    // password, while the other refusals leave the input alone.
    const CheckCase checks[] = {
        {{"", "abc123", "abc123"}, "信息不完全", {"", "abc123", "abc123"}},
        {{"old123", "ab12c", "ab12c"}, "格式错误,至少6位数字或字母", {"old123", "ab12c", "ab12c"}},
        {{"old123", "abc_123", "abc_123"}, "格式错误,至少6位数字或字母", {"old123", "abc_123", "abc_123"}},
        {{"old123", "abc 123", "abc 123"}, "格式错误,至少6位数字或字母", {"old123", "abc 123", "abc 123"}},
        {{"old123", "abc123", "abc124"}, "两次输入密码不一致", {"old123", "", ""}},
    };
    for (const CheckCase& c : checks) {
        SCOPED_TRACE(c.toast);
        fill(c.typed[0], c.typed[1], c.typed[2]);
        EXPECT_EQ(submit(), c.toast);
        EXPECT_EQ(icon, "icon_err.png");
        EXPECT_EQ(fields(), c.left);
    }
    // Checked before any answer is queued, so a request let through by one of the checks above
    // would show up here.
    EXPECT_TRUE(bodiesOf("pelxverifymod_B").empty());

    // The school's answers.
    struct AnswerCase {
        Answer answer;
        std::string toast, icon;
        std::vector<std::string> left;
    };
    const auto bid = [this](const char* n) { return answer("pelxverifymod_B", std::string("<bid>") + n + "</bid>"); };
    // The number in the result decides both the toast and what is emptied. 1 and 2 are successes
    // and clear the form; -1 clears just the old password, so the new one needn't be typed again;
    // -3, 0 and a broken connection keep the input. -2 shows no toast at all, hence the empty text
    // and icon.
    const AnswerCase answers[] = {
        {bid("1"), "修改密码成功", "icon_toast_success.png", {"", "", ""}},
        {bid("2"), "修改密码成功", "icon_toast_success.png", {"", "", ""}},
        {bid("-1"), "初始密码错误", "icon_err.png", {"", "abc123", "abc123"}},
        {bid("-3"), "服务器升级中，请稍后再试", "icon_err.png", {"old123", "abc123", "abc123"}},
        {bid("0"), "请求超时", "icon_err.png", {"old123", "abc123", "abc123"}},
        {Answer::closeWithoutAnswer(), "请求超时", "icon_err.png", {"old123", "abc123", "abc123"}},
        {bid("-2"), "", "", {"old123", "abc123", "abc123"}},
    };
    // Capturing starts before the first request, so the password checks after the loop cover the
    // whole table.
    fnd::LogCapture log;
    for (const AnswerCase& c : answers) {
        SCOPED_TRACE(c.toast);
        // Filled anew for each answer, since a success or a wrong old password has emptied fields
        // in the case before.
        fill("old123", "abc123", "abc123");
        server.enqueueFor(shelltest::kMainServicePath, c.answer);
        EXPECT_EQ(submit(), c.toast);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(fields(), c.left);
    }
    // Compared as a list, so the order of the fields counts too. The account name goes out twice,
    // as the old and as the new name, because this form changes just the password.
    const auto sent = facadetest::sentOperation(bodiesOf("pelxverifymod_B").at(0), "PELXMainService").fields;
    EXPECT_EQ(sent, (std::vector<std::string>{"tgname=20260001", "tgpass=old123", "tgnamenew=20260001",
                                              "tgpassnew=abc123", "mcid=12"}));
    // Neither password reaches a console line.
    EXPECT_FALSE(log.contains("old123"));
    EXPECT_FALSE(log.contains("abc123"));

    // The switch shows the three passwords, and hides them again.
    ASSERT_TRUE(screen->secureSwitch()->isOn());
    // One switch governs the three fields together; the second tap shows that it works both ways.
    ASSERT_TRUE(ui::test::tap(screen->secureSwitch()));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(form->field(i)->isSecureTextEntry());
    ASSERT_TRUE(ui::test::tap(screen->secureSwitch()));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(form->field(i)->isSecureTextEntry());
}

TEST_F(ChangeScreensTest, TheMailForm) {
    ASSERT_TRUE(open<PelxModifyMailViewController>("PelxModifyMailViewController"));
    struct CheckCase {
        std::string mail, again, toast;
    };
    // The first three fail on form: no dot after the "@", a blank in the name, nothing after the
    // last dot. In the last row "school.ed" is itself well formed, so only the comparison of the
    // two entries can refuse it.
    const CheckCase checks[] = {
        {"student@school", "student@school", "邮箱格式错误"},
        {"stu dent@school.edu", "stu dent@school.edu", "邮箱格式错误"},
        {"student@school.", "student@school.", "邮箱格式错误"},
        {"new.student@school.edu", "new.student@school.ed", "两次输入不一致"},
    };
    for (const CheckCase& c : checks) {
        SCOPED_TRACE(c.mail);
        fill(c.mail, c.again, "pw");
        EXPECT_EQ(submit(), c.toast);
        EXPECT_EQ(fields(), (std::vector<std::string>{c.mail, c.again, "pw"}));  // nothing emptied
    }
    EXPECT_TRUE(bodiesOf("InformationMailUpdate_B").empty());

    struct AnswerCase {
        Answer answer;
        std::string toast;
    };
    // Success needs the exact text "true". "True" counts as a failure, and so does a worded
    // refusal, whose text isn't shown to the student.
    const AnswerCase answers[] = {
        {answer("InformationMailUpdate_B", "true"), "修改邮箱成功"},
        {answer("InformationMailUpdate_B", "密码错误"), "修改失败，稍后重试"},
        {answer("InformationMailUpdate_B", "True"), "修改失败，稍后重试"},
        {Answer::closeWithoutAnswer(), "修改失败，稍后重试"},
    };
    fnd::LogCapture log;
    for (const AnswerCase& c : answers) {
        SCOPED_TRACE(c.toast);
        // The hyphen, the underscore and the three-part host also show that the format check
        // doesn't turn away such addresses.
        fill("new-student_1@mail.school.edu", "new-student_1@mail.school.edu", "pw123456");
        server.enqueueFor(shelltest::kMainServicePath, c.answer);
        EXPECT_EQ(submit(), c.toast);
        EXPECT_EQ(fields()[0], "new-student_1@mail.school.edu");  // nothing is emptied or closed
    }
    const auto sent = facadetest::sentOperation(bodiesOf("InformationMailUpdate_B").at(0), "PELXMainService").fields;
    // The address is typed twice but sent once; the repetition serves the form's own check.
    EXPECT_EQ(sent, (std::vector<std::string>{"mid=12", "newmail=new-student_1@mail.school.edu", "pass=pw123456"}));
    EXPECT_FALSE(log.contains("pw123456"));  // the password never reaches a console line
}

TEST_F(ChangeScreensTest, ThePhoneForm) {
    ASSERT_TRUE(open<PelxModifyPhoneViewController>("PelxModifyPhoneViewController"));
    // The number fields take digits only, and no twelfth; the password field takes anything.
    for (int i : {0, 1}) {
        // The text holds thirteen digits. The letter, the plus and the blank are refused one by
        // one, the first eleven digits make 13800138000, and the closing "99" finds the field
        // full, so 11 characters are taken.
        EXPECT_EQ(ui::test::type(form->field(i), "138a0013+8000 99"), 11);
        EXPECT_EQ(form->field(i)->text(), "13800138000");
    }
    EXPECT_EQ(ui::test::type(form->field(2), "pw+1 a"), 6);

    struct CheckCase {
        std::string phone, again, toast;
    };
    // The first number has ten digits, one short; the second pair is well formed and differs in
    // the last digit.
    const CheckCase checks[] = {
        {"1380013800", "1380013800", "手机号格式错误"},
        {"13800138000", "13800138001", "两次输入不一致"},
    };
    for (const CheckCase& c : checks) {
        SCOPED_TRACE(c.toast);
        fill(c.phone, c.again, "pw");
        EXPECT_EQ(submit(), c.toast);
        EXPECT_EQ(fields(), (std::vector<std::string>{c.phone, c.again, "pw"}));
    }
    EXPECT_TRUE(bodiesOf("InformationPhoneUpdate_B").empty());

    struct AnswerCase {
        Answer answer;
        std::string toast;
    };
    // A "false" from the school and an HTTP error end in the same toast, so the student can't tell
    // them apart.
    const AnswerCase answers[] = {
        {answer("InformationPhoneUpdate_B", "true"), "修改手机号成功"},
        {answer("InformationPhoneUpdate_B", "false"), "修改失败，稍后重试"},
        {Answer::withStatus(500, "down"), "修改失败，稍后重试"},
    };
    fnd::LogCapture log;
    for (const AnswerCase& c : answers) {
        SCOPED_TRACE(c.toast);
        fill("13800138000", "13800138000", "pw123456");
        server.enqueueFor(shelltest::kMainServicePath, c.answer);
        EXPECT_EQ(submit(), c.toast);
    }
    const auto sent = facadetest::sentOperation(bodiesOf("InformationPhoneUpdate_B").at(0), "PELXMainService").fields;
    // The old number keeps its place in the request even when it is empty.
    EXPECT_EQ(sent, (std::vector<std::string>{"mid=12", "oldmphone=", "newmphone=13800138000", "pass=pw123456"}));
    EXPECT_FALSE(log.contains("pw123456"));
}

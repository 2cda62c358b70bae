// A physical keyboard on the focused text field or text view: typing at the caret, an input
// method's composition shown marked until committed, the return key, selecting with Shift,
// select all, copy, cut and paste; Tab between fields; the keys that answer alerts, go back
// and scroll.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/window/Keys.h"
#include "platform/window/Pointer.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;
using Key = window::Keys::Key;

// Asks of every change and return, and keeps at most `limit` characters.
class Watcher : public TextFieldDelegate {
public:
    std::vector<std::string> asked;
    int returns = 0;
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range, const std::string& s) override {
        asked.push_back(s);
        return s != "!";
    }
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return true;
    }
};

class KeysTest : public ::testing::Test {
protected:
    test::UiEnvironment env;
    fnd::ScopedManualClock clock;
    window::Pointer pointer;
    window::Keys keys{&pointer};
    std::shared_ptr<TextField> field = std::make_shared<TextField>(Rect(10, 100, 300, 30));
    std::shared_ptr<Watcher> watcher = std::make_shared<Watcher>();

    void SetUp() override {
        field->setDelegate(watcher.get());
        env.window()->addSubview(field);
    }
};

TEST_F(KeysTest, TypingGoesInAtTheCaretThatTheArrowsMove) {
    keys.commit("ab");  // nothing has the focus yet
    EXPECT_EQ(field->text(), "");
    ASSERT_TRUE(field->becomeFirstResponder());
    struct Step {
        std::string typed;
        std::vector<Key> then;
        std::string text;
        std::size_t caret;
    };
    const Step steps[] = {
        {"张三", {}, "张三", 2},
        {"", {Key::Left}, "张三", 1},
        {"丰", {}, "张丰三", 2},
        {"", {Key::Backspace}, "张三", 1},
        {"", {Key::Home, Key::Backspace}, "张三", 0},  // nothing before the caret
        {"!", {}, "张三", 0},                          // refused by the delegate
        {"😀", {Key::End}, "😀张三", 4},                 // a character of two UTF-16 units
        {"", {Key::Home, Key::Right}, "😀张三", 2},
        {"", {Key::Backspace}, "张三", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.text);
        if (!s.typed.empty()) keys.commit(s.typed);
        for (Key k : s.then) keys.press(k);
        EXPECT_EQ(field->text(), s.text);
        EXPECT_EQ(field->caretPosition(), s.caret);
    }
    field->setText("从代码来的");  // the caret goes to the end
    EXPECT_EQ(field->caretPosition(), 5u);
}

TEST_F(KeysTest, ACompositionShowsMarkedUntilTheInputMethodCommitsIt) {
    ASSERT_TRUE(field->becomeFirstResponder());
    keys.commit("我");
    watcher->asked.clear();
    keys.compose("z");
    keys.compose("zhang");
    EXPECT_EQ(field->markedText(), "zhang");
    EXPECT_EQ(field->text(), "我");
    EXPECT_TRUE(watcher->asked.empty());  // nothing is asked until it is committed
    // Its keys are the input method's own while it composes.
    keys.press(Key::Backspace);
    keys.press(Key::Return);
    EXPECT_EQ(field->text(), "我");
    EXPECT_EQ(watcher->returns, 0);

    // The marked text is drawn where the caret stands.
    const Image composing = render::renderView(env.window());
    keys.compose("");
    const Image plain = render::renderView(env.window());
    EXPECT_NE(composing, plain);
    keys.compose("zhang");
    keys.commit("张");
    EXPECT_EQ(field->text(), "我张");
    EXPECT_EQ(field->markedText(), "");
    EXPECT_EQ(watcher->asked, std::vector<std::string>{"张"});
    keys.compose("san");
    field->resignFirstResponder();  // leaving the field drops what was being composed
    EXPECT_EQ(field->markedText(), "");
}

TEST_F(KeysTest, ReturnIsTheKeyboardsReturnKeyAndAddsALineToATextView) {
    ASSERT_TRUE(field->becomeFirstResponder());
    keys.press(Key::Return);
    EXPECT_EQ(watcher->returns, 1);

    auto view = std::make_shared<TextView>(Rect(10, 200, 300, 100));
    env.window()->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    keys.commit("第一行");
    keys.press(Key::Return);
    keys.commit("第二行");
    keys.press(Key::Left);
    keys.press(Key::Backspace);
    EXPECT_EQ(view->text(), "第一行\n第行");
}

TEST_F(KeysTest, ShiftSelectsAndCopyCutAndPasteActOnTheSelectionButASecretStaysPut) {
    ASSERT_TRUE(field->becomeFirstResponder());
    keys.commit("20260001");
    Pasteboard::generalPasteboard().setString("before");
    EXPECT_EQ(keys.copy(), std::nullopt);  // nothing selected: the pasteboard keeps what it had
    for (int i = 0; i < 4; ++i) keys.press(Key::Left, true);
    EXPECT_EQ(keys.copy(), std::optional<std::string>("0001"));
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), std::optional<std::string>("0001"));
    keys.press(Key::Home);
    keys.paste("学号");
    EXPECT_EQ(field->text(), "学号20260001");
    keys.press(Key::End, true);
    keys.press(Key::Left, true);
    EXPECT_EQ(keys.cut(), std::optional<std::string>("2026000"));
    EXPECT_EQ(field->text(), "学号1");
    keys.selectAll();
    keys.paste("x");  // a paste replaces the selection
    EXPECT_EQ(field->text(), "x");

    auto password = std::make_shared<TextField>(Rect(10, 140, 300, 30));
    password->setSecureTextEntry(true);
    env.window()->addSubview(password);
    ASSERT_TRUE(password->becomeFirstResponder());
    keys.commit("secret");
    keys.selectAll();
    EXPECT_EQ(keys.copy(), std::nullopt);
    EXPECT_EQ(keys.cut(), std::nullopt);
    EXPECT_EQ(password->text(), "secret");
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), std::optional<std::string>("2026000"));
}

TEST_F(KeysTest, TabGoesToTheNextReachableInputInReadingOrder) {
    // Added in no order; a disabled, a hidden and a covered field are passed over.
    auto bottom = std::make_shared<TextField>(Rect(10, 400, 300, 30));
    auto right = std::make_shared<TextField>(Rect(170, 100, 140, 30));
    auto notes = std::make_shared<TextView>(Rect(10, 300, 300, 60));
    auto disabled = std::make_shared<TextField>(Rect(10, 150, 300, 30));
    disabled->setEnabled(false);
    auto hidden = std::make_shared<TextField>(Rect(10, 200, 300, 30));
    hidden->setHidden(true);
    auto covered = std::make_shared<TextField>(Rect(10, 250, 300, 30));
    auto cover = std::make_shared<View>(Rect(0, 240, 320, 50));
    field->setFrame(Rect(10, 100, 140, 30));
    for (const ViewPtr& v : std::vector<ViewPtr>{bottom, right, notes, disabled, hidden, covered, cover})
        env.window()->addSubview(v);

    const std::vector<ViewPtr> order{field, right, notes, bottom, field};
    for (const ViewPtr& expected : order) {
        keys.press(Key::Tab);
        EXPECT_TRUE(expected->isFirstResponder()) << expected->frame().x() << "," << expected->frame().y();
    }
    keys.press(Key::Tab, true);
    EXPECT_TRUE(bottom->isFirstResponder());
    keys.press(Key::Tab, true);
    EXPECT_TRUE(notes->isFirstResponder());
    keys.commit("备注");  // typing follows the focus
    EXPECT_EQ(notes->text(), "备注");
}

class Answers : public AlertViewDelegate, public ActionSheetDelegate {
public:
    std::vector<int> alert, sheet;
    void alertViewClickedButtonAtIndex(AlertView&, int i) override { alert.push_back(i); }
    void actionSheetClickedButtonAtIndex(ActionSheet&, int i) override { sheet.push_back(i); }
};

TEST_F(KeysTest, ReturnAndEscapeAnswerAnAlertAndASheet) {
    auto answers = std::make_shared<Answers>();
    struct Case {
        const char* what;
        std::string cancel;
        std::vector<std::string> others;
        Key key;
        std::vector<int> pressed;  // none: still shown
    };
    const Case cases[] = {
        // Return answers with the button drawn bold: the cancel button where there is one.
        {"return: the cancel button of a confirmation", "否", {"是"}, Key::Return, {0}},
        {"return: the cancel button of three", "取消", {"重试", "确定"}, Key::Return, {0}},
        {"return without a cancel button: the last", "", {"重试", "好"}, Key::Return, {1}},
        {"escape: the cancel button", "取消", {"确定"}, Key::Escape, {0}},
        {"return: the only button", "确定", {}, Key::Return, {0}},
        {"escape: the only button when it cancels", "确定", {}, Key::Escape, {0}},
        {"escape without a cancel button", "", {"好"}, Key::Escape, {}},
        {"other keys do not answer", "取消", {"确定"}, Key::Back, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers->alert.clear();
        auto alert = std::make_shared<AlertView>("提示", "确定要注销吗？", answers.get(), c.cancel, c.others);
        alert->show();
        keys.press(c.key);
        EXPECT_EQ(answers->alert, c.pressed);
        EXPECT_EQ(alert->isVisible(), c.pressed.empty());
        if (alert->isVisible()) alert->dismissWithClickedButtonIndexAnimated(0, false);
    }

    // A sheet: Return takes its first action (the top button), Escape its cancel button; where
    // the first action destroys (a message's 删除), Return takes nothing and the sheet stays.
    struct SheetCase {
        const char* what;
        std::string destructive;
        Key key;
        std::vector<int> pressed;  // none: still shown
    };
    const SheetCase sheetCases[] = {
        {"return: the first action", "", Key::Return, {0}},
        {"escape: the cancel button", "", Key::Escape, {1}},
        {"return with a destructive first action: nothing", "删除", Key::Return, {}},
        {"escape with a destructive first action: the cancel button", "删除", Key::Escape, {2}},
    };
    for (const SheetCase& c : sheetCases) {
        SCOPED_TRACE(c.what);
        answers->sheet.clear();
        auto sheet = std::make_shared<ActionSheet>("", answers.get(), "取消", c.destructive,
                                                   std::vector<std::string>{"复制"});
        sheet->showInView(env.window());
        keys.press(Key::Tab);  // not a sheet's key
        EXPECT_TRUE(sheet->isVisible());
        keys.press(c.key);
        EXPECT_EQ(answers->sheet, c.pressed);
        EXPECT_EQ(sheet->isVisible(), c.pressed.empty());
        if (sheet->isVisible()) sheet->dismissWithClickedButtonIndexAnimated(sheet->cancelButtonIndex(), false);
    }
    // One whose cancel button was added first, and one with nothing but it.
    answers->sheet.clear();
    auto numbers = std::make_shared<ActionSheet>("", answers.get(), "", "");
    numbers->setCancelButtonIndex(numbers->addButtonWithTitle("取消"));
    numbers->addButtonWithTitle("010-62781234");
    numbers->showInView(env.window());
    keys.press(Key::Return);
    auto onlyCancel = std::make_shared<ActionSheet>("", answers.get(), "取消", "");
    onlyCancel->showInView(env.window());
    keys.press(Key::Return);
    EXPECT_TRUE(onlyCancel->isVisible());
    EXPECT_EQ(answers->sheet, std::vector<int>{1});
    onlyCancel->dismissWithClickedButtonIndexAnimated(0, false);
}

// An alert or a sheet in front of a focused field (a failed login's alert over the account
// field): no key, text, composition or clipboard key reaches the field or scrolls the page
// behind, and Return still answers it; once it is gone, typing reaches the field again.
TEST_F(KeysTest, NoKeyReachesTheViewsBehindAnAlertOrASheet) {
    auto answers = std::make_shared<Answers>();
    auto page = std::make_shared<ScrollView>(Rect(0, 200, 320, 300));
    page->setContentSize(Size{320, 1000});
    env.window()->addSubview(page);
    pointer.move(Point{160, 300});
    for (const bool sheet : {false, true}) {
        SCOPED_TRACE(sheet ? "a sheet" : "an alert");
        field->setText("20260001");
        ASSERT_TRUE(field->becomeFirstResponder());
        ui::Pasteboard::generalPasteboard().setString("x");
        auto alert = std::make_shared<AlertView>("登录失败", "无法连接服务器。", answers.get(), "确定");
        auto actions = std::make_shared<ActionSheet>("", answers.get(), "取消", "", std::vector<std::string>{"复制"});
        if (sheet) actions->showInView(env.window());
        else alert->show();

        keys.commit("ab");
        keys.compose("c");
        keys.paste("x");
        for (const Key key : {Key::Backspace, Key::Left, Key::Home, Key::Up, Key::Down, Key::End}) keys.press(key);
        keys.selectAll();
        EXPECT_FALSE(keys.copy());
        EXPECT_FALSE(keys.cut());
        EXPECT_EQ(field->text(), "20260001");
        EXPECT_EQ(field->markedText(), "");
        EXPECT_EQ(field->selectedText(), "");
        EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), std::optional<std::string>("x"));
        EXPECT_EQ(page->contentOffset().y, 0);

        keys.press(Key::Return);
        EXPECT_FALSE(alert->isVisible() || actions->isVisible());
        keys.commit("ab");
        EXPECT_EQ(field->text(), "20260001ab");
    }
    EXPECT_EQ(answers->alert, std::vector<int>{0});
    EXPECT_EQ(answers->sheet, std::vector<int>{1});  // Down moved the sheet's own highlight to 取消
}

// Left, Right and Tab move an alert's default along its buttons as they are drawn (two side
// by side, more stacked with the cancel button last): it is drawn bold and Return presses
// it; Escape still presses the cancel button.
TEST_F(KeysTest, ArrowsAndTabMoveTheAlertsDefaultThatReturnPresses) {
    auto answers = std::make_shared<Answers>();
    struct Press {
        Key key;
        bool shift = false;
    };
    struct Case {
        const char* what;
        std::string cancel;
        std::vector<std::string> others;
        std::vector<Press> keys;  // then Return
        int pressed;
    };
    const Case cases[] = {
        {"right: 是", "否", {"是"}, {{Key::Right}}, 1},
        {"right, left: 否 again", "否", {"是"}, {{Key::Right}, {Key::Left}}, 0},
        {"left at the left end stays", "否", {"是"}, {{Key::Left}}, 0},
        {"tab round the end", "否", {"是"}, {{Key::Tab}, {Key::Tab}}, 0},
        {"shift+tab round the start", "否", {"是"}, {{Key::Tab, true}}, 1},
        {"stacked: the cancel button is the last", "取消", {"重试", "确定"}, {{Key::Right}}, 0},
        {"stacked: up from it", "取消", {"重试", "确定"}, {{Key::Left}, {Key::Left}}, 1},
        {"no cancel button: from the last", "", {"重试", "好"}, {{Key::Left}}, 0},
        {"escape after a move: the cancel button", "否", {"是"}, {{Key::Right}, {Key::Escape}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers->alert.clear();
        auto alert = std::make_shared<AlertView>("确认提交?", "数据结构", answers.get(), c.cancel, c.others);
        alert->show();
        const int before = alert->defaultButtonIndex();
        const Image shown = render::renderView(env.window());
        for (const Press& p : c.keys) keys.press(p.key, p.shift);
        if (alert->isVisible()) {
            // The button drawn bold is the one Return presses.
            EXPECT_EQ(render::renderView(env.window()) != shown, alert->defaultButtonIndex() != before);
            EXPECT_EQ(alert->defaultButtonIndex(), c.pressed);
            keys.press(Key::Return);
        }
        EXPECT_EQ(answers->alert, std::vector<int>{c.pressed});
        EXPECT_FALSE(alert->isVisible());
        // Shown again, it starts from its own default.
        alert->show();
        EXPECT_EQ(alert->defaultButtonIndex(), before);
        alert->dismissWithClickedButtonIndexAnimated(0, false);
    }

    // An alert with fields keeps Tab between them, and the arrows move the caret of the one
    // that has the focus.
    answers->alert.clear();
    auto login = std::make_shared<AlertView>("登录", "", answers.get(), "取消", std::vector<std::string>{"登录"});
    login->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    login->show();
    keys.press(Key::Tab);
    EXPECT_TRUE(login->textFieldAtIndex(0)->isFirstResponder());
    keys.commit("ab");
    keys.press(Key::Left);
    EXPECT_EQ(login->textFieldAtIndex(0)->caretPosition(), 1u);
    keys.press(Key::Tab);
    EXPECT_TRUE(login->textFieldAtIndex(1)->isFirstResponder());
    keys.press(Key::Tab, true);
    EXPECT_TRUE(login->textFieldAtIndex(0)->isFirstResponder());
    EXPECT_EQ(login->defaultButtonIndex(), 0);
    keys.press(Key::Return);
    EXPECT_EQ(answers->alert, std::vector<int>{0});
}

// Up and Down move a sheet's highlighted action (at first the top one, none where it is
// destructive) along its buttons, the cancel button last; it is drawn highlighted and Return
// presses it.
TEST_F(KeysTest, UpAndDownMoveTheSheetsHighlightThatReturnPresses) {
    auto answers = std::make_shared<Answers>();
    struct Case {
        const char* what;
        std::string destructive;  // else the first action is 拍照
        std::vector<Key> keys;    // then Return
        int pressed;
    };
    const Case cases[] = {
        {"down: the second action", "", {Key::Down}, 1},
        {"down to the cancel button and past it", "", {Key::Down, Key::Down, Key::Down}, 2},
        {"up at the top stays", "", {Key::Up}, 0},
        {"down, up: the top again", "", {Key::Down, Key::Up}, 0},
        {"destructive: down reaches it", "删除", {Key::Down}, 0},
        {"destructive: down, down: the next", "删除", {Key::Down, Key::Down}, 1},
        {"destructive: up: the cancel button", "删除", {Key::Up}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        answers->sheet.clear();
        auto sheet = c.destructive.empty()
                         ? std::make_shared<ActionSheet>("", answers.get(), "取消", "",
                                                         std::vector<std::string>{"拍照", "从相册选择"})
                         : std::make_shared<ActionSheet>("", answers.get(), "取消", c.destructive,
                                                         std::vector<std::string>{"复制"});
        sheet->showInView(env.window());
        const int before = sheet->highlightedButtonIndex();
        EXPECT_EQ(before, c.destructive.empty() ? 0 : -1);
        const Image shown = render::renderView(env.window());
        for (Key k : c.keys) keys.press(k);
        EXPECT_EQ(render::renderView(env.window()) != shown, c.pressed != before);
        keys.press(Key::Return);
        EXPECT_EQ(answers->sheet, std::vector<int>{c.pressed});
    }
}

TEST_F(KeysTest, EscapeAndBackGoBackWhereTheBarShowsABackItem) {
    auto first = std::make_shared<ViewController>();
    first->setTitle("一");
    auto nav = std::make_shared<NavigationController>(first);
    env.show(nav);
    keys.press(Key::Escape);  // the root has no back item
    test::runUntilIdle();
    EXPECT_EQ(nav->topViewController(), first);

    for (Key key : {Key::Escape, Key::Back}) {
        auto second = std::make_shared<ViewController>();
        nav->pushViewControllerAnimated(second, false);
        test::runUntilIdle();
        // While an alert shows, Escape is its own.
        auto alert = std::make_shared<AlertView>("提示", "", nullptr, "确定");
        alert->show();
        keys.press(key);
        test::runUntilIdle();
        EXPECT_EQ(nav->topViewController(), second);
        if (alert->isVisible()) alert->dismissWithClickedButtonIndexAnimated(0, false);
        keys.press(key);
        test::runUntilIdle();
        EXPECT_EQ(nav->topViewController(), first);
    }
}

// Escape closes a panel in the keyboard's place (the chat's emoticons) first, the screen
// staying; the next Escape goes back.
TEST_F(KeysTest, EscapeClosesAPanelInTheKeyboardsPlaceBeforeItGoesBack) {
    auto first = std::make_shared<ViewController>();
    auto nav = std::make_shared<NavigationController>(first);
    env.show(nav);
    auto chat = std::make_shared<ViewController>();
    nav->pushViewControllerAnimated(chat, false);
    test::runUntilIdle();
    auto input = std::make_shared<TextField>(Rect(70, 500, 190, 33));
    input->setInputView(std::make_shared<View>(Rect(0, 0, 320, 216)));
    chat->view()->addSubview(input);
    ASSERT_TRUE(input->becomeFirstResponder());
    ASSERT_TRUE(Keyboard::inputView());

    keys.press(Key::Escape);
    test::runUntilIdle();
    EXPECT_FALSE(Keyboard::inputView());
    EXPECT_FALSE(input->isFirstResponder());
    EXPECT_TRUE(nav->topViewController() == chat);
    keys.press(Key::Escape);
    test::runUntilIdle();
    EXPECT_TRUE(nav->topViewController() == first);
}

TEST_F(KeysTest, PageKeysScrollTheViewUnderThePointerWithinItsEdges) {
    auto page = std::make_shared<ScrollView>(Rect(0, 64, 320, 400));
    page->setContentSize(Size{320, 1000});  // 600 points to scroll
    env.window()->addSubview(page);
    pointer.move(Point{160, 300});  // over it, no button held
    struct Step {
        Key key;
        bool withFocus;
        double offset;
    };
    const Step steps[] = {
        {Key::PageDown, false, 400}, {Key::Down, false, 440}, {Key::PageDown, false, 600},  // not past the end
        {Key::Up, false, 560},       {Key::Home, false, 0},   {Key::PageUp, false, 0},
        {Key::End, false, 600},      {Key::Home, true, 600},  // the field's caret moves instead
        {Key::PageUp, true, 200},
    };
    for (const Step& s : steps) {
        if (s.withFocus) field->becomeFirstResponder();
        keys.press(s.key);
        EXPECT_EQ(page->contentOffset().y, s.offset) << static_cast<int>(s.key);
    }
    // With the pointer over nothing that scrolls, the one holding the focus.
    auto form = std::make_shared<ScrollView>(Rect(0, 470, 320, 90));
    form->setContentSize(Size{320, 500});
    auto phone = std::make_shared<TextField>(Rect(10, 10, 300, 30));
    form->addSubview(phone);
    env.window()->addSubview(form);
    ASSERT_TRUE(phone->becomeFirstResponder());
    pointer.move(Point{160, 20});
    keys.press(Key::PageDown);
    EXPECT_EQ(form->contentOffset().y, 90);
    EXPECT_EQ(page->contentOffset().y, 200);
}

// In a text view Up and Down move the caret a line, to the character nearest the column it
// stood at when they began (never to a wrapped line's end, which is the next line's start),
// Shift stretching the selection; the view scrolls to the caret, and the page keys and the
// wheel scroll it under the pointer.
TEST_F(KeysTest, UpAndDownMoveTheCaretALineInATextViewAndItScrollsToIt) {
    auto view = std::make_shared<TextView>(Rect(10, 200, 70, 40));  // lines of 12, two show
    view->setFont(Font::systemFont(10));
    env.window()->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    keys.commit("一二三四五六七\n一二三四五六\nab");  // 一二三四五六 | 七 | 一二三四五六 | ab
    view->placeCaret(14);                             // the third line's end
    struct Step {
        Key key;
        bool shift;
        Range selected;
    };
    const Step steps[] = {
        {Key::Up, false, Range{7, 0}},                                       // "七" is shorter: its end
        {Key::Up, false, Range{5, 0}},                                       // the first line's end is where it wraps
        {Key::Down, false, Range{7, 0}},  {Key::Down, false, Range{14, 0}},  // back at the column it began at
        {Key::Down, false, Range{17, 0}}, {Key::Down, false, Range{17, 0}},  // below the last line: the end
        {Key::Up, false, Range{14, 0}},   {Key::Left, false, Range{13, 0}},  // a new column
        {Key::Up, false, Range{7, 0}},    {Key::Up, false, Range{5, 0}},
        {Key::Up, false, Range{0, 0}},                                       // above the first line: the start
        {Key::Down, true, Range{0, 7}},                                      // the column kept through the start
        {Key::Down, true, Range{0, 13}},  {Key::Down, false, Range{17, 0}},  // from the selection's end
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(view->selectedRange().location);
        keys.press(s.key, s.shift);
        EXPECT_EQ(view->selectedRange(), s.selected);
        const Rect caret = view->caretRect(), shown = view->bounds();
        EXPECT_TRUE(caret.y() >= shown.y() && caret.maxY() <= shown.maxY()) << caret.y() << " in " << shown.y();
    }
    EXPECT_EQ(view->contentOffset().y, 24);  // the last line in view

    // Page Up turns a page of the two lines that show and takes the caret two lines up; the
    // wheel scrolls it under the pointer by whole lines, the caret staying where it is.
    pointer.move(Point{40, 220});
    keys.press(Key::PageUp);
    EXPECT_EQ(view->contentOffset().y, 0);
    EXPECT_EQ(view->selectedRange(), (Range{7, 0}));
    pointer.wheel(Point{40, 220}, 0, -1);
    EXPECT_EQ(view->contentOffset().y, 24);
    EXPECT_EQ(view->selectedRange(), (Range{7, 0}));
}

// In a text view Home and End go to the start and the end of the caret's line as drawn (a
// wrapped line's end too, where the caret then stays on that line), Ctrl+Home and Ctrl+End to
// the text's; Shift stretches the selection. In a field every one of them goes to the text's
// ends.
TEST_F(KeysTest, HomeAndEndGoToTheLinesEndsInATextViewAndWithCtrlToTheTexts) {
    auto view = std::make_shared<TextView>(Rect(10, 200, 70, 100));  // six ideographs a line
    view->setFont(Font::systemFont(10));
    env.window()->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    // 好老师 | 一二三四五六 (wrapped) | 七 | (empty) | 末行
    keys.commit("好老师\n一二三四五六七\n\n末行");
    struct Case {
        const char* what;
        Range from;
        Key key;
        bool shift, ctrl;
        Range selected;
    };
    const Case cases[] = {
        {"the first line: home", {1, 0}, Key::Home, false, false, {0, 0}},
        {"the first line: end", {1, 0}, Key::End, false, false, {3, 0}},
        {"a wrapped line: home", {6, 0}, Key::Home, false, false, {4, 0}},
        {"a wrapped line: end, after its last character", {6, 0}, Key::End, false, false, {10, 0}},
        {"the line after a wrap: home", {10, 0}, Key::Home, false, false, {10, 0}},
        {"the line after a wrap: end", {10, 0}, Key::End, false, false, {11, 0}},
        {"an empty line: home", {12, 0}, Key::Home, false, false, {12, 0}},
        {"an empty line: end", {12, 0}, Key::End, false, false, {12, 0}},
        {"the last line: home", {14, 0}, Key::Home, false, false, {13, 0}},
        {"the last line: end", {14, 0}, Key::End, false, false, {15, 0}},
        {"shift+end stretches to the line's end", {6, 0}, Key::End, true, false, {6, 4}},
        {"shift+home stretches to the line's start", {6, 0}, Key::Home, true, false, {4, 2}},
        {"home collapses a selection to its line's start", {1, 5}, Key::Home, false, false, {0, 0}},
        {"end collapses a selection to its line's end", {1, 5}, Key::End, false, false, {10, 0}},
        {"ctrl+home: the text's start", {6, 0}, Key::Home, false, true, {0, 0}},
        {"ctrl+end: the text's end", {6, 0}, Key::End, false, true, {15, 0}},
        {"ctrl+shift+end stretches to the text's end", {6, 0}, Key::End, true, true, {6, 9}},
        {"ctrl+shift+home stretches to the text's start", {6, 0}, Key::Home, true, true, {0, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setSelectedRange(c.from);
        keys.press(c.key, c.shift, c.ctrl);
        EXPECT_EQ(view->selectedRange(), c.selected);
    }

    // A field is one line: its ends are the text's.
    ASSERT_TRUE(field->becomeFirstResponder());
    keys.commit("20260001");
    for (const bool ctrl : {false, true}) {
        field->placeCaret(4);
        keys.press(Key::Home, false, ctrl);
        EXPECT_EQ(field->caretPosition(), 0u);
        keys.press(Key::End, false, ctrl);
        EXPECT_EQ(field->caretPosition(), 8u);
    }
}

}  // namespace

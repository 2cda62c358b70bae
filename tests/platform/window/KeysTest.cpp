// A physical keyboard on the focused text field or text view: typing at the caret, an input
// method's composition shown marked until committed, the return key, copy and paste.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/render/Renderer.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/window/Keys.h"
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
    window::Keys keys;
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
        {"😀", {Key::End}, "😀张三", 4},              // a character of two UTF-16 units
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

TEST_F(KeysTest, CopyAndPasteGoThroughThePasteboardButASecretStaysPut) {
    ASSERT_TRUE(field->becomeFirstResponder());
    keys.commit("20260001");
    EXPECT_EQ(keys.copy(), std::optional<std::string>("20260001"));
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), std::optional<std::string>("20260001"));
    keys.press(Key::Home);
    keys.paste("学号");
    EXPECT_EQ(field->text(), "学号20260001");

    auto password = std::make_shared<TextField>(Rect(10, 140, 300, 30));
    password->setSecureTextEntry(true);
    env.window()->addSubview(password);
    ASSERT_TRUE(password->becomeFirstResponder());
    keys.commit("secret");
    EXPECT_EQ(keys.copy(), std::nullopt);
    EXPECT_EQ(Pasteboard::generalPasteboard().string(), std::optional<std::string>("20260001"));
}

}  // namespace

// Alerts, action sheets, gesture recognisers, controls and the keyboard.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/TextField.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

// Drives alerts, action sheets, gesture recognisers, buttons and text fields by simulated input,
// and checks which callbacks come, in what order, and who has the focus and the keyboard. Small
// delegate classes record the calls in lists or counters, which the tests compare with the
// expected sequence. Delegates and targets are handed over as raw pointers while the test owns
// them through shared_ptr, so resetting that pointer is how a receiver that has gone is staged.
// The long-press tests put a manual clock in place first, which makes hold times exact.
class AlertWatcher : public AlertViewDelegate {
public:
    std::vector<std::pair<int, long>> clicks;  // (button index, alert tag)
    std::vector<std::string> order;
    void alertViewClickedButtonAtIndex(AlertView& a, int i) override {
        clicks.emplace_back(i, a.tag());
        order.push_back("clicked");
    }
    void alertViewWillDismissWithButtonIndex(AlertView&, int) override { order.push_back("will"); }
    void alertViewDidDismissWithButtonIndex(AlertView&, int) override { order.push_back("did"); }
};

TEST(AlertTest, ButtonPressReachesDelegateWithIndexAndTag) {
    test::UiEnvironment env;
    auto watcher = std::make_shared<AlertWatcher>();
    auto alert = std::make_shared<AlertView>("发现新版本 V2", "text", watcher.get(), "跳过",
                                             std::vector<std::string>{"升级"});
    alert->setTag(222);
    alert->show();
    alert.reset();  // shown alerts keep themselves alive
    ASSERT_NE(test::frontAlert(), nullptr);
    // The cancel title takes index 0 and the other titles follow, so "升级" is button 1 and the
    // click arrives as the pair (1, 222).
    EXPECT_EQ(test::frontAlert()->cancelButtonIndex(), 0);
    EXPECT_TRUE(test::pressAlertButton("升级"));
    EXPECT_EQ(watcher->clicks, (std::vector<std::pair<int, long>>{{1, 222}}));
    EXPECT_EQ(watcher->order, (std::vector<std::string>{"clicked", "will", "did"}));
    EXPECT_EQ(test::frontAlert(), nullptr);
    // With the alert gone there is nothing to press, so the helper reports false and the delegate
    // hears nothing more.
    EXPECT_FALSE(test::pressAlertButton("升级"));
}

TEST(AlertTest, AlertWithoutDelegateOrWithAGoneDelegateIsDismissedSilently) {
    test::UiEnvironment env;
    auto plain = std::make_shared<AlertView>("提示", "msg", nullptr, "确定");
    plain->show();
    EXPECT_EQ(AlertView::shownAlerts().back()->message(), "msg");
    EXPECT_TRUE(test::pressAlertButton("确定"));
    EXPECT_FALSE(plain->isVisible());

    auto watcher = std::make_shared<AlertWatcher>();
    auto alert = std::make_shared<AlertView>("t", "m", watcher.get(), "确定");
    alert->show();
    std::weak_ptr<AlertWatcher> gone = watcher;
    watcher.reset();
    // Expiry proves that the alert holds no owning reference. The press that follows must still
    // dismiss it, without calling the destroyed delegate.
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(test::pressAlertButton("确定"));
    EXPECT_TRUE(AlertView::visibleAlerts().empty());
}

class SheetWatcher : public ActionSheetDelegate {
public:
    // Clicks and dismissals share one list, so comparing it also pins down that the click comes
    // first.
    std::vector<std::string> events;
    void actionSheetClickedButtonAtIndex(ActionSheet& s, int i) override {
        events.push_back("clicked " + std::to_string(i) + " tag " + std::to_string(s.tag()));
    }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, int i) override {
        events.push_back("dismissed " + std::to_string(i));
    }
};

TEST(ActionSheetTest, DestructiveFirstCancelLastShownFromTabBar) {
    test::UiEnvironment env;
    auto watcher = std::make_shared<SheetWatcher>();
    auto bar = std::make_shared<TabBar>();
    auto sheet = std::make_shared<ActionSheet>("", watcher.get(), "取消", "删除", std::vector<std::string>{"复制"});
    sheet->setTag(7);
    // Indices run destructive, others, cancel: "删除" is 0, "复制" 1 and "取消" 2. An alert differs,
    // having its cancel button at 0.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->buttonTitleAtIndex(1), "复制");
    EXPECT_EQ(sheet->cancelButtonIndex(), 2);
    sheet->showFromTabBar(bar);
    EXPECT_EQ(test::frontActionSheet()->shownFrom(), "tabBar");
    EXPECT_TRUE(test::pressActionSheetButton("复制"));
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"clicked 1 tag 7", "dismissed 1"}));
}

// A receiver that can be destroyed in the middle of a test, to see whether recognisers and
// controls notice that it has gone.
class Target : public Object {
public:
    std::vector<std::string> hits;
};

TEST(GestureTest, LongPressFiresAfterItsDurationOnTheManualClockAndNotBefore) {
    // Declared before the environment and so destroyed after it, which keeps manual time in force
    // for the environment's whole life.
    fnd::ScopedManualClock clock;
    test::UiEnvironment env;
    auto row = std::make_shared<View>(Rect(0, 0, 320, 60));
    env.window()->addSubview(row);
    auto target = std::make_shared<Target>();
    // The lambda captures the shared_ptr variable itself by reference. Once target is reset, a
    // stray call would dereference null, so the last step depends on the recogniser not calling
    // it.
    auto press = std::make_shared<LongPressGestureRecognizer>(target.get(), [&](GestureRecognizer& g) {
        target->hits.push_back(g.state() == GestureState::Began   ? "began"
                               : g.state() == GestureState::Ended ? "ended"
                                                                  : "other");
    });
    press->setMinimumPressDuration(1.0);
    row->addGestureRecognizer(press);

    {
        test::Touch finger(row);
        ASSERT_TRUE(finger.active());
        // One millisecond short of the 1.0 s duration nothing may fire; the next 0.001 s reaches
        // it, and the callback comes while the finger is still down.
        test::advance(0.999);
        EXPECT_TRUE(target->hits.empty());
        test::advance(0.001);
        EXPECT_EQ(target->hits, std::vector<std::string>{"began"});
        finger.release();
        EXPECT_EQ(target->hits, (std::vector<std::string>{"began", "ended"}));
    }
    // A short press is no long press.
    target->hits.clear();
    {
        test::Touch finger(row);
        test::advance(0.5);
        finger.release();
        // Waiting two more seconds after the lift shows that no timer left from the short press
        // fires late.
        test::advance(2);
    }
    EXPECT_TRUE(target->hits.empty());
    // Its target gone, the recogniser calls nothing.
    target.reset();
    // The helper returns true although no action runs, so its result says nothing about whether
    // the recogniser fired.
    EXPECT_TRUE(test::longPress(row, 1.5));
}

// A long press that has begun takes the touch: a tap recogniser above it (a screen's tap on
// its background that ends editing) does not fire as the finger lifts, unless a delegate lets
// the two recognise together. A short press is the tap's.
TEST(GestureTest, ALongPressThatBeganTakesTheTouchFromATapAbove) {
    fnd::ScopedManualClock clock;
    test::UiEnvironment env;
    auto screen = std::make_shared<View>(Rect(0, 0, 320, 400));
    auto row = std::make_shared<View>(Rect(0, 100, 320, 60));
    env.window()->addSubview(screen);
    screen->addSubview(row);
    int taps = 0, presses = 0;
    // A null target ties the action to no receiver's lifetime: it still runs, unlike the action of
    // a target that has been destroyed.
    auto tap = std::make_shared<TapGestureRecognizer>(nullptr, [&](GestureRecognizer&) { ++taps; });
    screen->addGestureRecognizer(tap);
    auto press = std::make_shared<LongPressGestureRecognizer>(nullptr, [&](GestureRecognizer& g) {
        // The same callback also runs with Ended when the finger lifts, so counting without this
        // check would count one hold twice.
        if (g.state() == GestureState::Began) ++presses;
    });
    press->setMinimumPressDuration(0.7);
    row->addGestureRecognizer(press);

    // Against a minimum of 0.7 s, the 1.0 s hold begins a long press and leaves taps at 0, while
    // the 0.3 s hold is too short and goes to the tap.
    EXPECT_TRUE(test::longPress(row, 1.0));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(taps, 0);
    EXPECT_TRUE(test::longPress(row, 0.3));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(taps, 1);

    class Together : public GestureRecognizerDelegate {
    public:
        bool gestureRecognizerShouldRecognizeSimultaneouslyWith(GestureRecognizer&, GestureRecognizer&) override {
            return true;
        }
    };
    auto together = std::make_shared<Together>();
    // Only the tap gets the delegate, and its consent alone is enough: the next 1.0 s hold raises
    // both counters, presses from 1 to 2 and taps from 1 to 2.
    tap->setDelegate(together.get());
    EXPECT_TRUE(test::longPress(row, 1.0));
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(taps, 2);
}

TEST(GestureTest, ButtonKeepsItsTapFromATapRecogniserAboveIt) {
    test::UiEnvironment env;
    auto table = std::make_shared<View>(Rect(0, 0, 320, 400));
    env.window()->addSubview(table);
    auto button = std::make_shared<Button>(Rect(10, 10, 100, 40));
    table->addSubview(button);
    int taps = 0, presses = 0, downs = 0;
    table->addGestureRecognizer(std::make_shared<TapGestureRecognizer>(nullptr, [&](GestureRecognizer&) { ++taps; }));
    button->addAction([&](Control&) { ++presses; }, ControlEventTouchUpInside);
    button->addAction([&](Control&) { ++downs; }, ControlEventTouchDown);

    EXPECT_TRUE(test::tap(button));
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(taps, 0);
    // The button spans x 10 to 110 and y 10 to 50, so this point lies on the bare table and the
    // tap recogniser gets it.
    EXPECT_TRUE(test::tap(table, Point{200, 300}));
    EXPECT_EQ(taps, 1);

    // Disabled, hidden or covered buttons do not act.
    button->setEnabled(false);
    // For the disabled and the covered button the helper's result is left unchecked and the
    // counters at the end decide. For the hidden one the tap itself has to fail.
    test::tap(button);
    button->setEnabled(true);
    button->setHidden(true);
    EXPECT_FALSE(test::tap(button));
    button->setHidden(false);
    // Added after the button and as large as the table, the cover lies on top and takes the touch.
    auto cover = std::make_shared<View>(table->bounds());
    table->addSubview(cover);
    test::tap(button);
    EXPECT_EQ(presses, 1);
    // Still 1 from the very first tap: a button that cannot act must stay silent on touch-down
    // too, not just on the completed press.
    EXPECT_EQ(downs, 1);
}

TEST(ControlTest, ActionOfAGoneTargetIsNotRun) {
    test::UiEnvironment env;
    auto button = std::make_shared<Button>(Rect(0, 0, 50, 50));
    env.window()->addSubview(button);
    auto target = std::make_shared<Target>();
    int runs = 0;
    // The action does not use the target, so runs shows purely whether the control checks that the
    // target is alive: the first tap counts, the second, after the reset, does not.
    button->addTarget(
        target.get(), [&](Control&) { ++runs; }, ControlEventTouchUpInside);
    test::tap(button);
    target.reset();
    test::tap(button);
    EXPECT_EQ(runs, 1);
}

TEST(ButtonTest, StateValuesFallBackToSelectedThenNormal) {
    // No window is needed here, since the state values are read straight from the button.
    auto b = std::make_shared<Button>();
    b->setTitleForState("normal", ControlStateNormal);
    b->setTitleForState("selected", ControlStateSelected);
    b->setTitleColorForState(Color::rgb(1, 2, 3), ControlStateHighlighted);
    b->setBackgroundImageForState(Image::named("segment_btn.png"), ControlStateSelected);
    EXPECT_EQ(b->currentTitle(), "normal");
    b->setSelected(true);
    EXPECT_EQ(b->currentTitle(), "selected");
    EXPECT_EQ(b->titleLabel()->text(), "selected");
    b->setHighlighted(true);  // selected | highlighted: no own title, the selected one shows
    EXPECT_EQ(b->currentTitle(), "selected");
    EXPECT_EQ(b->currentBackgroundImage()->name, "segment_btn.png");
    // Highlighted alone remains, and its own colour applies. Once that is cleared too, no colour
    // has been set for the normal state, which leaves the default white, and the image set for
    // selected no longer shows.
    b->setSelected(false);
    EXPECT_EQ(b->currentTitleColor(), Color::rgb(1, 2, 3));
    b->setHighlighted(false);
    EXPECT_EQ(b->currentTitleColor(), Color::white());
    EXPECT_EQ(b->currentBackgroundImage(), nullptr);
}

class FieldWatcher : public TextFieldDelegate {
public:
    int maxLength = 4;
    int returns = 0;
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField& f, Range r, const std::string& s) override {
        // Computes the length the text would have after the edit, in UTF-16 units: current minus
        // replaced plus inserted. Adding "5" to "1234" gives 4 - 0 + 1 = 5, over the limit of 4,
        // so the edit is refused. The range has to lie within the text, or the subtraction would
        // go below zero.
        return utf16Length(f.text()) - r.length + utf16Length(s) <= static_cast<std::size_t>(maxLength);
    }
    bool textFieldShouldReturn(TextField&) override {
        ++returns;
        return true;
    }
};

TEST(KeyboardTest, FirstResponderChangesPostKeyboardNotificationsWithFrames) {
    test::UiEnvironment env;
    std::vector<std::string> seen;
    std::vector<KeyboardInfo> infos;
    auto& nc = fnd::NotificationCenter::defaultCenter();
    // The tokens are declared after the two vectors and so are destroyed before them, while the
    // lambdas' references are still valid.
    auto t1 = nc.addObserver(kKeyboardWillShowNotification, [&](const fnd::Notification& n) {
        seen.push_back("willShow");
        infos.push_back(keyboardInfo(n));
    });
    auto t2 = nc.addObserver(kKeyboardWillHideNotification, [&](const fnd::Notification& n) {
        seen.push_back("willHide");
        infos.push_back(keyboardInfo(n));
    });
    // Did-hide adds to seen but not to infos, so infos[2] further down belongs to the will-hide.
    auto t3 = nc.addObserver(kKeyboardDidHideNotification,
                             [&](const fnd::Notification&) { seen.push_back("didHide"); });

    auto a = std::make_shared<TextField>(Rect(0, 0, 200, 30));
    auto b = std::make_shared<TextField>(Rect(0, 40, 200, 30));
    env.window()->addSubview(a);
    env.window()->addSubview(b);
    auto watcher = std::make_shared<FieldWatcher>();
    a->setDelegate(watcher.get());

    // Typing also gives the field the focus, which is where the first will-show comes from. The
    // result counts accepted characters: five are offered and the fifth is refused.
    EXPECT_EQ(test::type(a, "12345"), 4);  // the delegate keeps four characters
    EXPECT_EQ(a->text(), "1234");
    ASSERT_EQ(seen, std::vector<std::string>{"willShow"});
    // The keyboard is 216 high in a window of 568, so it ends with its top at 352 and starts from
    // y = 568, just below the bottom edge.
    EXPECT_EQ(infos[0].frameEnd, Rect(0, 568 - 216, 320, 216));
    EXPECT_EQ(infos[0].frameBegin.y(), 568);
    EXPECT_DOUBLE_EQ(infos[0].animationDuration, 0.25);

    // Moving the focus keeps the keyboard up: a new will-show, no hide.
    auto custom = std::make_shared<View>(Rect(0, 0, 320, 180));
    // The input view's own height replaces the standard 216, which puts the top at 568 - 180 =
    // 388. The view joins the window while it is in use and leaves it when the keyboard hides.
    b->setInputView(custom);
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_EQ(seen, (std::vector<std::string>{"willShow", "willShow"}));
    EXPECT_EQ(infos[1].frameEnd, Rect(0, 568 - 180, 320, 180));
    EXPECT_EQ(custom->superview(), env.window());

    EXPECT_TRUE(Application::sharedApplication().resignFirstResponderAnywhere());
    // Lets pending work finish before did-hide is expected in the list.
    test::runUntilIdle();
    EXPECT_EQ(seen, (std::vector<std::string>{"willShow", "willShow", "willHide", "didHide"}));
    EXPECT_EQ(infos[2].frameEnd.y(), 568);
    EXPECT_FALSE(Keyboard::isVisible());
    EXPECT_EQ(custom->superview(), nullptr);

    // The text is already at its four-character limit, yet the newline still reaches
    // textFieldShouldReturn rather than being turned away as one character too many.
    test::type(a, "\n");
    EXPECT_EQ(watcher->returns, 1);
}

// Counts the field's editing ends: an alert in front is no end of editing.
class EndWatcher : public TextFieldDelegate {
public:
    int ends = 0;
    void textFieldDidEndEditing(TextField&) override { ++ends; }
};

// The keyboard's will-show and will-hide notifications, in order.
class KeyboardWatch {
public:
    // The callbacks capture this, so the object has to stay where it is while they are registered;
    // a copy would not receive what they record.
    KeyboardWatch() {
        auto& nc = fnd::NotificationCenter::defaultCenter();
        shown_ = nc.addObserver(kKeyboardWillShowNotification,
                                [this](const fnd::Notification&) { seen.push_back("show"); });
        hidden_ = nc.addObserver(kKeyboardWillHideNotification,
                                 [this](const fnd::Notification&) { seen.push_back("hide"); });
    }
    std::vector<std::string> seen;

private:
    // Declared after seen, so the tokens are destroyed before the list that the callbacks write
    // to.
    fnd::ObserverToken shown_, hidden_;
};

// An alert or an action sheet takes the keyboard while it shows, as the phone's do: the
// field behind keeps the focus, its keyboard goes down and comes back once the last one has
// gone, however it went. A field that took the focus behind one (a failed login's account
// field) gets its keyboard then too. What is typed afterwards reaches the field.
TEST(KeyboardTest, AnAlertOrASheetTakesTheKeyboardWhileItShowsAndGivesItBack) {
    test::UiEnvironment env;
    auto field = std::make_shared<TextField>(Rect(0, 100, 200, 30));
    auto ends = std::make_shared<EndWatcher>();
    field->setDelegate(ends.get());
    env.window()->addSubview(field);
    struct Case {
        const char* what;
        std::vector<std::string> overlays;  // shown in order, gone in the reverse
        bool focusedBehind;                 // the field takes the focus once they show
        bool byCode;                        // dismissed from code, not answered
    };
    const Case cases[] = {
        {"an alert answered", {"alert"}, false, false},
        {"an alert dismissed from code", {"alert"}, false, true},
        {"a sheet answered", {"sheet"}, false, false},
        {"a sheet dismissed from code", {"sheet"}, false, true},
        {"an alert over a sheet", {"sheet", "alert"}, false, false},
        {"the field focused behind an alert", {"alert"}, true, false},
        {"the field focused behind a sheet", {"sheet"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the focus left by the previous case and resets the text, to which the end of each
        // case adds a "Z".
        field->resignFirstResponder();
        field->setText("2026");
        if (!c.focusedBehind) {
            ASSERT_TRUE(field->becomeFirstResponder());
        }
        // Zeroed only after the resign above, which itself can end editing and would otherwise be
        // counted.
        ends->ends = 0;
        // Starts listening after the field has taken the focus, so that first show is not in the
        // list and a hide is the first entry expected.
        KeyboardWatch keyboard;
        // Alerts and sheets are kept in separate lists in the order shown, so back() is the
        // topmost of its kind when they are taken down in reverse.
        std::vector<std::shared_ptr<AlertView>> alerts;
        std::vector<std::shared_ptr<ActionSheet>> sheets;
        for (const std::string& kind : c.overlays) {
            if (kind == "alert") {
                alerts.push_back(std::make_shared<AlertView>("登录失败", "无法连接服务器。", nullptr, "确定"));
                alerts.back()->show();
            } else {
                sheets.push_back(
                    std::make_shared<ActionSheet>("", nullptr, "取消", "删除", std::vector<std::string>{"复制"}));
                sheets.back()->showInView(env.window());
            }
        }
        if (c.focusedBehind) {
            ASSERT_TRUE(field->becomeFirstResponder());
        }
        EXPECT_TRUE(field->isFirstResponder());
        EXPECT_FALSE(Keyboard::isVisible());
        // Builds a list of zero or one "hide". A field focused behind an overlay never brought the
        // keyboard up, so nothing hides; otherwise there is exactly one hide, even with an alert
        // over a sheet.
        EXPECT_EQ(keyboard.seen, std::vector<std::string>(c.focusedBehind ? 0 : 1, "hide"));
        // The keyboard must still be down before each removal. With a sheet and then an alert, the
        // alert goes first, and the second pass checks that the remaining sheet alone keeps the
        // keyboard away.
        for (auto kind = c.overlays.rbegin(); kind != c.overlays.rend(); ++kind) {
            EXPECT_FALSE(Keyboard::isVisible());
            if (*kind == "alert") {
                if (c.byCode) alerts.back()->dismissWithClickedButtonIndexAnimated(0, false);
                else alerts.back()->pressButtonAtIndex(0);
                alerts.pop_back();
            } else {
                // Index 2 is the sheet's cancel button, after "删除" at 0 and "复制" at 1; the alert's
                // only button is at 0.
                if (c.byCode) sheets.back()->dismissWithClickedButtonIndexAnimated(2, false);
                else sheets.back()->pressButtonAtIndex(2);
                sheets.pop_back();
            }
        }
        EXPECT_TRUE(field->isFirstResponder());
        EXPECT_TRUE(Keyboard::isVisible());
        ASSERT_FALSE(keyboard.seen.empty());
        EXPECT_EQ(keyboard.seen.back(), "show");
        // From the moment the overlays came up until they had gone, the field was not told that
        // editing ended, so a delegate that saves or validates at that point is not triggered by
        // an alert.
        EXPECT_EQ(ends->ends, 0);
        // Typing proves that the focus is real and not just reported: the character lands after
        // the existing "2026".
        EXPECT_TRUE(field->insertText("Z"));
        EXPECT_EQ(field->text(), "2026Z");
    }
}

// Where an alert's own field took the focus, the field that had it before the alert came up
// has it again (and its keyboard) once the alert has gone, unless meanwhile it let go of it
// itself or stopped showing in a window.
TEST(KeyboardTest, AfterAnAlertsOwnFieldTheFieldThatHadTheFocusHasItAgainWhereItStillShows) {
    test::UiEnvironment env;
    auto screen = std::make_shared<View>(Rect(0, 0, 320, 568));
    auto field = std::make_shared<TextField>(Rect(0, 100, 200, 30));
    struct Case {
        const char* what;
        // Runs while the alert is up, between its field taking the focus and its button being
        // pressed. The lambdas capture screen and field by reference, so they act on the same
        // views in each case.
        std::function<void()> meanwhile;
        bool restored;
    };
    const Case cases[] = {
        {"nothing else happened", [] {}, true},
        {"taken out of its window", [&] { field->removeFromSuperview(); }, false},
        {"its screen hidden", [&] { screen->setHidden(true); }, false},
        {"taken out and put back",
         [&] {
             // What counts is where the field is when the alert goes. Removed and added again in
             // between, it still gets the focus back.
             field->removeFromSuperview();
             screen->addSubview(field);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Undoes what the previous case may have left behind, a hidden screen or a field without a
        // parent, since a field that does not show could not take the focus.
        screen->setHidden(false);
        env.window()->addSubview(screen);
        screen->addSubview(field);
        ASSERT_TRUE(field->becomeFirstResponder());
        auto alert = std::make_shared<AlertView>("提示", "请输入验证码", nullptr, "取消",
                                                 std::vector<std::string>{"确定"});
        alert->setAlertViewStyle(AlertViewStyle::PlainTextInput);
        alert->show();
        // This takes the focus away from the field behind, so there is something to give back. An
        // alert without a field of its own leaves the focus where it was.
        ASSERT_TRUE(alert->textFieldAtIndex(0)->becomeFirstResponder());
        EXPECT_TRUE(Keyboard::isVisible());  // the alert's own field has the keyboard
        c.meanwhile();
        // Button 1 is "确定"; "取消" has index 0.
        alert->pressButtonAtIndex(1);
        EXPECT_EQ(field->isFirstResponder(), c.restored);
        // Without a restored field nothing has the focus, so the keyboard has to be down as well.
        EXPECT_EQ(Keyboard::isVisible(), c.restored);
        field->resignFirstResponder();
    }

    // One that let go of the focus itself while a plain alert showed stays without it.
    ASSERT_TRUE(field->becomeFirstResponder());
    // A plain alert does not take the focus, so the field still has it until it resigns below.
    // Dismissing the alert must then not hand it back.
    auto alert = std::make_shared<AlertView>("提示", "已提交", nullptr, "确定");
    alert->show();
    field->resignFirstResponder();
    alert->pressButtonAtIndex(0);
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(Keyboard::isVisible());
}

}  // namespace

// A desktop's keyboard: the screens keep all their room while a field edits; a custom
// input view (a picker, the emoticons) still takes the keyboard's place.
TEST(KeyboardTest, AHardwareKeyboardTakesNoRoomButAnInputViewStillShows) {
    test::UiEnvironment env;
    Keyboard::setHardwareKeyboard(true);
    // The setting is static and would carry over into later tests. A destructor puts it back even
    // when a failed ASSERT leaves the test early, and being declared after the environment it runs
    // before that is torn down.
    struct Detach {
        ~Detach() { Keyboard::setHardwareKeyboard(false); }
    } detach;
    std::vector<Rect> frames;
    auto token = fnd::NotificationCenter::defaultCenter().addObserver(
        kKeyboardWillShowNotification, [&](const fnd::Notification& n) { frames.push_back(keyboardInfo(n).frameEnd); });
    auto plain = std::make_shared<TextField>(Rect(0, 0, 200, 30));
    auto picking = std::make_shared<TextField>(Rect(0, 40, 200, 30));
    // Its height of 180 is what the second frame is expected to show, hardware keyboard or not.
    picking->setInputView(std::make_shared<View>(Rect(0, 0, 320, 180)));
    env.window()->addSubview(plain);
    env.window()->addSubview(picking);
    ASSERT_TRUE(plain->becomeFirstResponder());
    ASSERT_TRUE(picking->becomeFirstResponder());
    // A field without an input view still posts will-show, but with a frame of height 0 at the
    // bottom edge, so a screen that makes room by that height gives up none. The picker's frame
    // starts at 568 - 180 = 388.
    EXPECT_EQ(frames, (std::vector<Rect>{Rect(0, 568, 320, 0), Rect(0, 568 - 180, 320, 180)}));
}

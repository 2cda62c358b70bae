// The mouse as the phone's finger, on the manual clock: taps with the highlight while held,
// drags that move scroll views and tables (past the top: pull-to-refresh), releases with
// speed that decelerate, long presses, the wheel (and the arrow keys that scroll as it
// does), and what is drawn rather than a view (alerts, action sheets, bar items) found where
// the renderer puts it.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/render/Layout.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageSwitch.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextView.h"
#include "platform/window/Keys.h"
#include "platform/window/Pointer.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

class PointerTest : public ::testing::Test {
protected:
    test::UiEnvironment env;
    fnd::ScopedManualClock clock;
    window::Pointer pointer;

    // Down, moves in steps (each `stepTime` apart), up.
    void drag(Point from, Point to, int steps = 8, double stepTime = 0.02) {
        pointer.down(from);
        for (int i = 1; i <= steps; ++i) {
            test::advance(stepTime);
            pointer.move(Point{from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
        pointer.up(to);
    }
    void click(Point p) {
        pointer.down(p);
        pointer.up(p);
    }
};

// A list of rows, each selection counted.
class Rows : public TableRows {
public:
    explicit Rows(int count) {
        std::vector<Row> rows;
        for (int i = 0; i < count; ++i)
            rows.push_back(
                Row{.configure = [i](TableViewCell& c) { c.textLabel()->setText("行 " + std::to_string(i)); },
                    .tap = [this, i] { tapped.push_back(i); }});
        setRows(std::move(rows));
    }
    std::vector<int> tapped;
    std::vector<double> releasedAt, restedAt;
    void scrollViewDidEndDecelerating(ScrollView& s) override { restedAt.push_back(s.contentOffset().y); }
    void scrollViewDidEndDraggingWillDecelerate(ScrollView& s, bool) override {
        releasedAt.push_back(s.contentOffset().y);
        // As a pull-to-refresh header does: stays open while it loads.
        if (s.contentOffset().y <= -65) s.setContentInset(EdgeInsets{65, 0, 0, 0});
    }
};

std::shared_ptr<TableView> table(const std::shared_ptr<Rows>& rows, const std::shared_ptr<Window>& window) {
    auto t = std::make_shared<TableView>(Rect(0, 64, 320, 455));
    t->setRowHeight(44);
    t->setDataSource(rows.get());
    t->setDelegate(rows.get());
    window->addSubview(t);
    t->reloadData();
    t->layoutIfNeeded();
    return t;
}

TEST_F(PointerTest, APressHighlightsWhileHeldAndAReleaseInsideTaps) {
    auto button = std::make_shared<Button>(Rect(100, 100, 120, 44));
    int taps = 0;
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    env.window()->addSubview(button);

    pointer.down(Point{160, 120});
    EXPECT_TRUE(button->isHighlighted());
    pointer.up(Point{160, 120});
    EXPECT_FALSE(button->isHighlighted());
    EXPECT_EQ(taps, 1);

    // Dragged far away before the release: no tap.
    pointer.down(Point{160, 120});
    pointer.move(Point{160, 400});
    pointer.up(Point{160, 400});
    EXPECT_EQ(taps, 1);
}

TEST_F(PointerTest, ARowShowsPressedWhileHeldAndIsSelectedOnRelease) {
    auto rows = std::make_shared<Rows>(30);
    auto t = table(rows, env.window());
    pointer.down(Point{160, 64 + 44 * 2 + 20});
    auto cell = t->cellForRowAtIndexPath({0, 2});
    ASSERT_TRUE(cell);
    EXPECT_TRUE(cell->isHighlighted());
    pointer.up(Point{160, 64 + 44 * 2 + 20});
    EXPECT_FALSE(cell->isHighlighted());
    EXPECT_EQ(rows->tapped, std::vector<int>{2});
}

TEST_F(PointerTest, ADragMovesTheListWithThePointerAndTapsNoRow) {
    auto rows = std::make_shared<Rows>(60);
    auto t = table(rows, env.window());
    pointer.down(Point{160, 400});
    auto cell = t->cellForRowAtIndexPath({0, 7});
    pointer.move(Point{160, 380});  // past the slop: the drag begins
    EXPECT_TRUE(t->isDragging());
    EXPECT_FALSE(cell->isHighlighted());
    test::advance(0.5);
    pointer.move(Point{160, 280});
    EXPECT_EQ(t->contentOffset().y, 110);  // 120 points, less the slop
    test::advance(0.5);                    // held still: no speed left at the release
    pointer.up(Point{160, 280});
    EXPECT_FALSE(t->isDecelerating());
    EXPECT_EQ(t->contentOffset().y, 110);
    EXPECT_TRUE(rows->tapped.empty());
}

TEST_F(PointerTest, AReleaseWithSpeedLetsTheListDecelerateAndAPressStopsIt) {
    auto rows = std::make_shared<Rows>(200);
    auto t = table(rows, env.window());
    drag(Point{160, 450}, Point{160, 250}, 10, 0.01);  // 2000 points a second
    EXPECT_TRUE(t->isDecelerating());
    const double released = t->contentOffset().y;
    test::advance(0.2);
    EXPECT_GT(t->contentOffset().y, released + 100);
    // A press on the moving list stops it and taps nothing.
    pointer.down(Point{160, 300});
    EXPECT_FALSE(t->isDecelerating());
    const double stopped = t->contentOffset().y;
    pointer.up(Point{160, 300});
    test::advance(2);
    EXPECT_EQ(t->contentOffset().y, stopped);
    EXPECT_TRUE(rows->tapped.empty());
}

TEST_F(PointerTest, ADragPastTheTopPullsToRefreshAndTheListStaysOpenAboveItsRows) {
    auto rows = std::make_shared<Rows>(5);  // fewer than fill the list: it pulls all the same
    auto t = table(rows, env.window());
    pointer.down(Point{160, 150});
    for (int y = 170; y <= 450; y += 20) {
        test::advance(0.02);
        pointer.move(Point{160, static_cast<double>(y)});
    }
    EXPECT_LT(t->contentOffset().y, -65);
    EXPECT_GT(t->contentOffset().y, -300);  // it follows the pointer less and less
    test::advance(0.3);
    pointer.up(Point{160, 450});
    ASSERT_EQ(rows->releasedAt.size(), 1u);
    EXPECT_LT(rows->releasedAt[0], -65);
    test::advance(1);
    EXPECT_EQ(t->contentOffset().y, -65);
}

TEST_F(PointerTest, APressHeldHalfASecondIsALongPress) {
    auto view = std::make_shared<View>(Rect(0, 100, 320, 60));
    std::vector<GestureState> states;
    auto press = std::make_shared<LongPressGestureRecognizer>(
        nullptr, [&](GestureRecognizer& g) { states.push_back(g.state()); });
    view->addGestureRecognizer(press);
    env.window()->addSubview(view);
    pointer.down(Point{160, 130});
    test::advance(0.45);
    EXPECT_TRUE(states.empty());
    test::advance(0.1);
    EXPECT_EQ(states, std::vector<GestureState>{GestureState::Began});
    pointer.up(Point{160, 130});
    EXPECT_EQ(states, (std::vector<GestureState>{GestureState::Began, GestureState::Ended}));
}

TEST_F(PointerTest, TheWheelScrollsWhatIsUnderThePointerWithinItsEdges) {
    auto rows = std::make_shared<Rows>(60);
    auto t = table(rows, env.window());
    pointer.wheel(Point{160, 300}, 0, -2);
    EXPECT_EQ(t->contentOffset().y, 2 * window::Pointer::kWheelStep);
    pointer.wheel(Point{160, 300}, 0, 5);
    EXPECT_EQ(t->contentOffset().y, 0);
    pointer.wheel(Point{160, 30}, 0, -2);  // above the list
    EXPECT_EQ(t->contentOffset().y, 0);
}

// Where a paging view's delegate heard it come to rest.
class Settled : public ScrollViewDelegate {
public:
    std::vector<double> at;
    void scrollViewDidEndDecelerating(ScrollView& s) override { at.push_back(s.contentOffset().x); }
};

// A paging view three pages wide that does not bounce, as the screens' pagers, its rests heard.
std::shared_ptr<ScrollView> threePages(const std::shared_ptr<Window>& window, double height, Settled& settled) {
    auto pager = std::make_shared<ScrollView>(Rect(0, 64, 320, height));
    pager->setContentSize(Size{960, height});
    pager->setPagingEnabled(true);
    pager->setBounces(false);
    pager->setDelegate(&settled);
    window->addSubview(pager);
    return pager;
}

// A wheel step, and without a focused text input the Left and Right keys, turn a paging
// view's page, which comes to rest there as after a finger's flick: its delegate hears it
// settle, where the screens follow their pages. At the end nothing turns and nothing
// settles; with the focus in a field the keys move its caret.
TEST_F(PointerTest, AWheelStepOrAnArrowKeyTurnsAPageThatSettlesAsAfterAFlick) {
    auto settled = std::make_shared<Settled>();
    auto pager = threePages(env.window(), 400, *settled);
    drag(Point{300, 200}, Point{100, 200}, 8, 0.01);
    test::advance(1);
    ASSERT_EQ(settled->at, std::vector<double>{320});
    for (const double dx : {-1.0, -1.0, 1.0, 1.0}) pointer.wheel(Point{160, 200}, dx, 0);
    EXPECT_EQ(settled->at, (std::vector<double>{320, 640, 320, 0}));

    window::Keys keys(&pointer);
    settled->at.clear();
    for (auto k :
         {window::Keys::Key::Right, window::Keys::Key::Right, window::Keys::Key::Right, window::Keys::Key::Left})
        keys.press(k);
    EXPECT_EQ(settled->at, (std::vector<double>{320, 640, 320}));
    auto field = std::make_shared<TextField>(Rect(10, 480, 300, 30));
    env.window()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    keys.commit("ab");
    keys.press(window::Keys::Key::Left);
    EXPECT_EQ(field->caretPosition(), 1u);
    EXPECT_EQ(pager->contentOffset().x, 320);
}

// A press on content still moving after a swipe stops it and taps nothing; its release lets
// it come to rest as the swipe would have: a pager on the nearest page, a list where it
// stopped or back inside its end, and each one's delegate hears that rest once (where the
// screens follow their pages). A press that drags on is a drag. The pager holds a list of
// rows on each of its three pages, as the notices tab and the grades screen do.
TEST_F(PointerTest, APressStopsMovingContentAndItsReleaseLetsItRestAsAfterASwipe) {
    struct Case {
        const char* what;
        double listFrom;           // the first list's offset before the swipe
        Point swipeFrom, swipeTo;  // in 80 ms: a swipe with speed
        double moving;             // seconds it moves on before the press
        Point press, release;      // a release elsewhere drags there, held still at the end
        double pagerAt;
        std::vector<double> pagerRests;
        std::optional<double> listAt;  // the list pressed on; none: where the press stopped it
        std::size_t listRests;
    };
    const Point turnFrom{300, 200}, turnTo{100, 200};    // released past the middle of two pages
    const Point flickFrom{100, 450}, flickTo{100, 250};  // up the first page's list
    const Case cases[] = {
        {"a click as the page turns", 0, turnFrom, turnTo, 0.05, {160, 200}, {160, 200}, 320, {320}, 0, 0},
        {"a click right after a short swipe", 0, turnFrom, {220, 200}, 0, {160, 200}, {160, 200}, 0, {0}, 0, 0},
        {"a click below the lists", 0, turnFrom, turnTo, 0.05, {160, 490}, {160, 490}, 320, {320}, 0, 0},
        {"a press dragged on back", 0, turnFrom, turnTo, 0.05, {160, 200}, {300, 200}, 0, {0}, 0, 0},
        {"a drag along a list as the page turns", 0, turnFrom, turnTo, 0.05, {160, 300}, {160, 200}, 320, {320}, 90, 0},
        {"a click on a gliding list", 0, flickFrom, flickTo, 0.2, {160, 300}, {160, 300}, 0, {}, std::nullopt, 1},
        {"a click on a list thrown past its end", 900, flickFrom, flickTo, 0, {160, 300}, {160, 300}, 0, {}, 920, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto settled = std::make_shared<Settled>();
        auto pager = threePages(env.window(), 455, *settled);
        auto rows = std::make_shared<Rows>(30);  // 1320 points: rests at 920 at most
        std::vector<std::shared_ptr<TableView>> lists;
        for (int page = 0; page < 3; ++page) {
            auto list = std::make_shared<TableView>(Rect(320.0 * page, 0, 320, 400));
            list->setRowHeight(44);
            list->setDataSource(rows.get());
            list->setDelegate(rows.get());
            pager->addSubview(list);
            list->reloadData();
            lists.push_back(list);
        }
        lists[0]->setContentOffset(Point{0, c.listFrom});

        drag(c.swipeFrom, c.swipeTo, 8, 0.01);
        test::advance(c.moving);
        ASSERT_TRUE(pager->isDecelerating() || lists[0]->isDecelerating());
        std::shared_ptr<TableView> list;
        for (ViewPtr v = env.window()->hitTest(c.press); v && !list; v = v->superview())
            list = std::dynamic_pointer_cast<TableView>(v);
        pointer.down(c.press);
        const double stopped = list ? list->contentOffset().y : 0;
        if (c.release != c.press) {
            for (int i = 1; i <= 8; ++i) {
                test::advance(0.02);
                pointer.move(Point{c.press.x + (c.release.x - c.press.x) * i / 8,
                                   c.press.y + (c.release.y - c.press.y) * i / 8});
            }
            test::advance(0.3);
        }
        pointer.up(c.release);
        test::advance(1);

        EXPECT_EQ(pager->contentOffset().x, c.pagerAt);
        EXPECT_EQ(settled->at, c.pagerRests);
        if (list) {
            EXPECT_EQ(list->contentOffset().y, c.listAt.value_or(stopped));
        }
        EXPECT_EQ(rows->restedAt.size(), c.listRests);
        if (list && !rows->restedAt.empty()) {
            EXPECT_EQ(rows->restedAt.back(), list->contentOffset().y);
        }
        EXPECT_TRUE(rows->tapped.empty());
        EXPECT_FALSE(pager->isDecelerating());
        pager->removeFromSuperview();
    }
}

TEST_F(PointerTest, ClicksPlaceTheCaretAndDragsShiftClicksAndDoubleClicksSelect) {
    auto field = std::make_shared<TextField>(Rect(10, 100, 300, 30));
    field->setFont(Font::systemFont(10));
    field->setText("abcdef gh");
    env.window()->addSubview(field);
    const double y = 115;
    // Where the boundary before character n of the field's text stands (the field has no
    // padding, and its line fits, so it starts at the field's left edge).
    auto x = [&](std::size_t n) { return 10 + TextMetrics::widthOf(field->text().substr(0, n), field->font()); };
    // Without the focus a click is a tap that focuses the field; the caret goes where it was
    // pressed, not to the end.
    click(Point{x(3) + 1, y});
    ASSERT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->caretPosition(), 3u);
    field->insertText("X");
    EXPECT_EQ(field->text(), "abcXdef gh");

    struct Case {
        const char* what;
        std::function<void()> act;
        Range selected;
    };
    const Case cases[] = {
        {"a drag",
         [&] {
             drag(Point{x(0) + 1, y}, Point{x(4) + 1, y});
         },
         Range{0, 4}},
        {"a shift click",
         [&] {
             pointer.down(Point{x(7) + 1, y}, 1, true);
             pointer.up(Point{x(7) + 1, y});
         },
         Range{0, 7}},
        {"a click",
         [&] {
             click(Point{x(5) + 1, y});
         },
         Range{5, 0}},
        {"a double click",
         [&] {
             click(Point{x(8) + 1, y});
             pointer.down(Point{x(8) + 1, y}, 2);
             pointer.up(Point{x(8) + 1, y});
         },
         Range{8, 2}},
        {"a triple click",
         [&] {
             pointer.down(Point{x(8) + 1, y}, 3);
             pointer.up(Point{x(8) + 1, y});
         },
         Range{0, 10}},
        {"a drag from beside the text",
         [&] {
             drag(Point{290, y}, Point{x(6) + 1, y});
         },
         Range{6, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.act();
        EXPECT_EQ(field->selectedRange(), c.selected);
        EXPECT_TRUE(field->isFirstResponder());
    }

    // A drag from a field without the focus takes it and selects.
    field->resignFirstResponder();
    drag(Point{x(4) + 1, y}, Point{x(7) + 1, y});
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(field->selectedRange(), (Range{4, 3}));
}

TEST_F(PointerTest, AClickInATextViewPutsTheCaretOnTheLineUnderIt) {
    auto view = std::make_shared<TextView>(Rect(0, 200, 70, 100));  // lines of 60 points from y 208
    view->setFont(Font::systemFont(10));
    view->setText("一二三四五六七八\nab");
    env.window()->addSubview(view);
    click(Point{27, 200 + 26});
    ASSERT_TRUE(view->isFirstResponder());
    EXPECT_EQ(view->selectedRange(), (Range{8, 0}));
    drag(Point{5 + 10, 200 + 14}, Point{5 + 5, 200 + 38});
    EXPECT_EQ(view->selectedText(), "二三四五六七八\na");
}

class AlertLog : public AlertViewDelegate, public ActionSheetDelegate {
public:
    std::vector<int> alertButtons, sheetButtons;
    void alertViewClickedButtonAtIndex(AlertView&, int i) override { alertButtons.push_back(i); }
    void actionSheetClickedButtonAtIndex(ActionSheet&, int i) override { sheetButtons.push_back(i); }
};

TEST_F(PointerTest, AlertsAndActionSheetsTakeEveryPressWhereTheirButtonsAreDrawn) {
    auto log = std::make_shared<AlertLog>();
    auto below = std::make_shared<Button>(Rect(0, 0, 320, 568));
    int belowTaps = 0;
    below->addAction([&](Control&) { ++belowTaps; }, ControlEventTouchUpInside);
    env.window()->addSubview(below);
    const Size screen = Screen::mainScreen().bounds().size;

    auto alert = std::make_shared<AlertView>("提示", "确定删除吗？", log.get(), "取消",
                                             std::vector<std::string>{"确定"});
    alert->show();
    click(Point{5, 5});  // beside the alert: nothing
    const auto layout = render::alertLayout(*alert, screen);
    ASSERT_EQ(layout.buttons.size(), 2u);
    const Rect ok = layout.buttons[1].frame;
    click(Point{ok.midX(), ok.midY()});
    EXPECT_EQ(log->alertButtons, std::vector<int>{1});
    EXPECT_FALSE(alert->isVisible());

    auto sheet = std::make_shared<ActionSheet>("", log.get(), "取消", "删除", std::vector<std::string>{"复制"});
    sheet->showInView(env.window());
    const auto sheetLayout = render::actionSheetLayout(*sheet, screen);
    ASSERT_TRUE(sheetLayout.cancel);
    click(Point{sheetLayout.buttons[1].frame.midX(), sheetLayout.buttons[1].frame.midY()});
    EXPECT_EQ(log->sheetButtons, std::vector<int>{1});
    sheet->showInView(env.window());
    click(Point{sheetLayout.cancel->frame.midX(), sheetLayout.cancel->frame.midY()});
    EXPECT_EQ(log->sheetButtons, (std::vector<int>{1, 2}));
    EXPECT_EQ(belowTaps, 0);
    click(Point{160, 300});
    EXPECT_EQ(belowTaps, 1);
}

TEST_F(PointerTest, AClickInAnAlertsFieldPutsTheCaretUnderThePointer) {
    auto alert = std::make_shared<AlertView>("登录", "", nullptr, "取消", std::vector<std::string>{"确定"});
    alert->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    alert->show();
    auto name = alert->textFieldAtIndex(0);
    name->setText("abcdef");
    const auto layout = render::alertLayout(*alert, Screen::mainScreen().bounds().size);
    ASSERT_EQ(layout.fields.size(), 2u);
    const Rect frame = layout.fields[0].second;
    click(Point{frame.x() + name->textRect().x() + TextMetrics::widthOf("ab", name->font()) + 1, frame.midY()});
    EXPECT_TRUE(name->isFirstResponder());
    EXPECT_EQ(name->caretPosition(), 2u);
}

TEST_F(PointerTest, BarItemsAndTabsAreFoundWhereTheyAreDrawn) {
    auto first = std::make_shared<ViewController>();
    first->setTitle("一");
    auto nav = std::make_shared<NavigationController>(first);
    auto other = std::make_shared<ViewController>();
    other->setTitle("二");
    auto tabs = std::make_shared<TabBarController>();
    tabs->setViewControllers({nav, other});
    env.show(tabs);
    auto second = std::make_shared<ViewController>();
    int done = 0;
    second->navigationItem()->setRightBarButtonItem(
        std::make_shared<BarButtonItem>("完成", BarButtonItemStyle::Plain, nullptr, [&](BarButtonItem&) { ++done; }));
    nav->pushViewControllerAnimated(second, false);
    test::runUntilIdle();

    const auto bar = nav->navigationBar();
    const Rect barFrame = bar->convertRectToView(bar->bounds(), nullptr);
    const auto layout = render::navigationBarLayout(*bar, bar->bounds());
    ASSERT_EQ(layout.right.size(), 1u);
    ASSERT_TRUE(layout.backButton);
    click(Point{barFrame.x() + layout.right[0].frame.midX(), barFrame.midY()});
    EXPECT_EQ(done, 1);
    click(Point{barFrame.x() + layout.backButton->midX(), barFrame.midY()});
    test::runUntilIdle();
    EXPECT_EQ(nav->topViewController(), first);

    const auto tabBar = tabs->tabBar();
    const Rect tabFrame = tabBar->convertRectToView(tabBar->bounds(), nullptr);
    click(Point{tabFrame.x() + tabFrame.width() * 0.75, tabFrame.midY()});
    test::runUntilIdle();
    EXPECT_EQ(tabs->selectedIndex(), 1);
}

TEST_F(PointerTest, AFieldsSideSwitchIsPressedWhereItIsDrawn) {
    // A password field with a show-password switch beside its text, red to be found.
    auto field = std::make_shared<TextField>(Rect(20, 100, 280, 20));
    auto toggle = std::make_shared<ImageSwitch>(Rect(0, 0, 48, 20));
    toggle->setBackgroundColor(Color::rgb(255, 0, 0));
    toggle->setOn(true);
    field->setRightView(toggle);
    field->setRightViewMode(TextFieldViewMode::Always);
    field->setSecureTextEntry(true);
    toggle->addAction([&](Control&) { field->setSecureTextEntry(toggle->isOn()); }, ControlEventValueChanged);
    env.window()->addSubview(field);

    // Where the red is drawn.
    const Image picture = render::renderView(env.window());
    double left = 1e9, right = -1;
    for (int x = 0; x < picture.width; ++x) {
        const std::uint8_t* p = picture.pixel(x, static_cast<int>(110 * picture.scale));
        if (p[0] == 255 && p[1] == 0 && p[2] == 0) {
            left = std::min(left, x / picture.scale);
            right = std::max(right, (x + 1) / picture.scale);
        }
    }
    ASSERT_EQ(right - left, 48);
    const Point middle{(left + right) / 2, 110};

    click(middle);
    EXPECT_FALSE(field->isSecureTextEntry());
    EXPECT_FALSE(field->isFirstResponder());
    click(middle);
    EXPECT_TRUE(field->isSecureTextEntry());
    // A drag pushes the thumb: towards the left end off, towards the right end on.
    struct Push {
        double dx;
        bool on;
    };
    for (const Push& p : {Push{-30, false}, Push{-30, false}, Push{30, true}, Push{30, true}}) {
        SCOPED_TRACE(p.dx);
        drag(middle, Point{middle.x + p.dx, middle.y});
        EXPECT_EQ(toggle->isOn(), p.on);
        EXPECT_EQ(field->isSecureTextEntry(), p.on);
    }
}

class Wheel : public PickerViewDataSource, public PickerViewDelegate {
public:
    int numberOfComponentsInPickerView(PickerView&) override { return 1; }
    int pickerViewNumberOfRowsInComponent(PickerView&, int) override { return 10; }
    std::optional<std::string> pickerViewTitleForRowForComponent(PickerView&, int row, int) override {
        return std::to_string(row);
    }
    void pickerViewDidSelectRowInComponent(PickerView&, int row, int) override { picked.push_back(row); }
    std::vector<int> picked;
};

TEST_F(PointerTest, ControlsAnswerTheSpotThatIsPressed) {
    auto segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"一", "二", "三"});
    segments->setFrame(Rect(10, 30, 300, 30));
    auto dots = std::make_shared<PageControl>(Rect(0, 70, 320, 20));
    dots->setNumberOfPages(3);
    auto toggle = std::make_shared<Switch>(Rect(10, 100, 0, 0));
    auto wheel = std::make_shared<Wheel>();
    auto picker = std::make_shared<PickerView>(Rect(0, 300, 320, 216));
    picker->setDataSource(wheel.get());
    picker->setDelegate(wheel.get());
    picker->reloadAllComponents();
    auto date = std::make_shared<DatePicker>(Rect(0, 140, 320, 0));
    date->setDatePickerMode(DatePickerMode::Time);
    date->setDate(fnd::fromDateParts(fnd::DateParts{2026, 3, 2, 8, 30, 0}));
    for (const ViewPtr& v : std::vector<ViewPtr>{segments, dots, toggle, picker}) env.window()->addSubview(v);
    int changes = 0;
    for (const auto& c : std::vector<std::shared_ptr<Control>>{segments, dots, toggle})
        c->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);

    click(Point{260, 45});
    EXPECT_EQ(segments->selectedSegmentIndex(), 2);
    click(Point{300, 80});  // right of the first dot
    EXPECT_EQ(dots->currentPage(), 1);
    click(Point{20, 80});
    EXPECT_EQ(dots->currentPage(), 0);
    click(Point{30, 115});
    EXPECT_TRUE(toggle->isOn());
    EXPECT_EQ(changes, 4);

    // The wheel: a click on the second row below the band, then a drag up by three rows.
    const double band = 300 + 108;
    click(Point{160, band + 2 * PickerView::kRowHeight});
    EXPECT_EQ(wheel->picked, std::vector<int>{2});
    drag(Point{160, band}, Point{160, band - 3 * PickerView::kRowHeight});
    EXPECT_EQ(wheel->picked, (std::vector<int>{2, 5}));
    EXPECT_EQ(picker->selectedRowInComponent(0), 5);

    // The time wheels: hours on the left, minutes on the right.
    env.window()->addSubview(date);
    const double dateBand = 140 + 108;
    click(Point{80, dateBand + DatePicker::kRowHeight});
    click(Point{240, dateBand - DatePicker::kRowHeight});
    const auto parts = fnd::dateParts(date->date());
    EXPECT_EQ(parts.hour, 9);
    EXPECT_EQ(parts.minute, 29);
}

}  // namespace

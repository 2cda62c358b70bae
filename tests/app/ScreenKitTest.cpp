#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppAlerts.h"
#include "app/AppDelegate.h"
#include "app/CommonTableOpening.h"
#include "app/Pager.h"
#include "app/Scenes.h"
#include "app/ScreenKit.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TableView.h"
#include "support/ui/UiDriver.h"

namespace {

TEST(ScreenKit, LeadingIntegerIsThePlatformsReadingForEveryKindOfText) {
    struct Case {
        std::optional<std::string> text;
        std::int64_t value;
    };
    const Case cases[] = {
        {std::nullopt, 0},
        {"", 0},
        {"12|3", 12},
        {"  -7x", -7},
        {"\n12", 12},
        {"\t\r 40", 40},
        {"abc", 0},
        {"+5", 5},
        {"99999999999999999999", INT64_MAX},
        {"-99999999999999999999", INT64_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fnd::leadingInteger(c.text), c.value) << c.text.value_or("(none)");
        if (c.text) {
            EXPECT_EQ(fnd::leadingInteger(*c.text), c.value) << *c.text;
        }
    }
}

TEST(ScreenKit, TheFlagsAreOffWithoutAnApplicationDelegateAndFollowIt) {
    ui::test::UiEnvironment env;
    EXPECT_FALSE(screenkit::online());
    EXPECT_FALSE(screenkit::chatConnected());
    auto app = std::make_shared<AppDelegate>();
    ui::Application::sharedApplication().setDelegate(app);
    app->setIsNetConnected(true);
    EXPECT_TRUE(screenkit::online());
    EXPECT_FALSE(screenkit::chatConnected());  // no chat session
    app->setIsNetConnected(false);
    EXPECT_FALSE(screenkit::online());
    ui::Application::sharedApplication().setDelegate(nullptr);
}

TEST(ScreenKit, ABackgroundLoadIsAppliedWhileTheScreenLivesAndDroppedAfter) {
    ui::test::UiEnvironment env;
    for (const bool screenStays : {true, false}) {
        auto screen = std::make_shared<ui::ViewController>();
        std::promise<void> release;
        auto released = release.get_future().share();
        std::atomic<bool> ranOffMain{false};
        int applied = 0;
        // The apply's captures go once the main thread has dealt with the result.
        auto sentinel = std::make_shared<int>(0);
        std::weak_ptr<int> watch = sentinel;
        screenkit::loadInBackground(
            *screen,
            [released, &ranOffMain] {
                ranOffMain = !fnd::RunLoop::isMainThread();
                released.wait();
                return 7;
            },
            [&applied, sentinel = std::move(sentinel)](ui::ViewController&, int value) { applied = value; });
        if (!screenStays) screen.reset();
        release.set_value();
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return watch.expired(); }, 5.0)) << screenStays;
        EXPECT_TRUE(ranOffMain);
        EXPECT_EQ(applied, screenStays ? 7 : 0);
    }
}

// A screen pushed on a stack, which a tap on back may pop while a call waits.
struct StackFixture {
    StackFixture() {
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        env.show(nav);
        auto pushed = std::make_shared<ui::ViewController>();
        screen = pushed;
        nav->pushViewControllerAnimated(pushed, false);
        ui::test::runUntilIdle();
    }
    ui::test::UiEnvironment env;
    std::shared_ptr<ui::NavigationController> nav;
    std::weak_ptr<ui::ViewController> screen;
};

TEST(ScreenKit, TheBlockingCallKeepsAPoppedScreenUntilItsTurnHasEnded) {
    StackFixture f;
    auto& screen = *f.screen.lock();
    bool overlaid = false;
    const int answer = screenkit::underOverlay(screen, "加载中...", [&] {
        overlaid = ui::ProgressHUD::HUDForView(screen.view()) != nullptr && !screen.view()->isUserInteractionEnabled();
        // The wait turns the run loop, where the student goes back.
        f.nav->popViewControllerAnimated(false);
        ui::test::runUntilIdle();
        return 42;
    });
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(overlaid);
    // The caller may still use the screen after the call.
    ASSERT_FALSE(f.screen.expired());
    EXPECT_TRUE(screen.view()->isUserInteractionEnabled());
    ui::test::runUntilIdle();
    EXPECT_TRUE(f.screen.expired());
}

TEST(ScreenKit, APushTitlesTheScreenAndHidesTheTabBarAndAListFillsTheWidthAboveIt) {
    StackFixture f;
    auto& from = *f.screen.lock();
    auto next = std::make_shared<ui::ViewController>();
    screenkit::push(from, next, "详情");
    ui::test::runUntilIdle();
    EXPECT_EQ(f.nav->topViewController(), next);
    EXPECT_EQ(next->title(), "详情");
    EXPECT_TRUE(next->hidesBottomBarWhenPushed());
    // A screen on no stack pushes nothing.
    auto loose = std::make_shared<ui::ViewController>();
    screenkit::push(*loose, std::make_shared<ui::ViewController>(), "详情");
    EXPECT_EQ(f.nav->topViewController(), next);

    struct Rows : ui::TableViewDataSource, ui::TableViewDelegate {
        int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 0; }
        ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
            return nullptr;
        }
    } rows;
    const auto table = screenkit::addList(*next, &rows, &rows);
    EXPECT_EQ(table->superview(), next->view());
    EXPECT_EQ(table->frame(), (ui::Rect{0, 0, next->view()->bounds().width(), screenkit::screenHeight() - 20 - 49}));
    EXPECT_EQ(table->dataSource().get(), &rows);
    EXPECT_EQ(table->delegate().get(), &rows);
}

TEST(ScreenKit, TheSchoolsTextLosesWhatWouldHideOrReorderItAndStaysShort) {
    const std::string family =
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";  // joined by U+200D
    const std::string thumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD";  // a thumb and its skin tone, one character
    struct Case {
        std::string text, shown;
    };
    const Case cases[] = {
        {"已\xE2\x80\x8D满", "已满"},  // a joiner between two ideographs
        {family, family},              // one between pictographs holds them together
        {"\xE2\x9D\xA4\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x94\xA5",
         "\xE2\x9D\xA4\xEF\xB8\x8F\xE2\x80\x8D\xF0\x9F\x94\xA5"},  // and after a selector
        {"a\x1B[1;31mb\xC2\x9B"
         "2Jc\x1BMd",
         "abcd"},                        // control sequences, the one-character CSI, an escape
        {"a\x1B]2;title\x1B\\b", "ab"},  // an operating-system command to its terminator
        {"\xE2\x81\xA6x\xE2\x81\xA9\xEF\xBB\xBF\xE2\x80\x8Fy\x7F", "xy"},  // isolates, the BOM, a mark, DEL
        {"a\rb\r\nc\td", "a\nb\nc d"},
        {"\xE3\x80\x80 \n 空白 \n", "空白"},
        // Blanks of every width and what draws as nothing go at either end, not within; a
        // selector that belongs to the pictograph before it stays.
        {"\xC2\xA0\xE2\x80\x83名额\xC2\xA0已满\xE2\x80\x89\xC2\xAD", "名额\xC2\xA0已满"},
        {"\xEF\xB8\x8F\xE3\x85\xA4好\xE2\x9C\x88\xEF\xB8\x8F", "好\xE2\x9C\x88\xEF\xB8\x8F"},
        {"好 \xEF\xB8\x8F", "好"},
        {"\xC2\xAD", ""},
        {std::string(1000, 'x'), std::string(299, 'x') + "…"},
    };
    for (const Case& c : cases) EXPECT_EQ(screenkit::schoolText(c.text), c.shown) << c.text;

    // The cut falls between characters as the student sees them, and a cut text stays as it is.
    std::string thumbs;
    for (int i = 0; i < 400; ++i) thumbs += thumb;
    const std::string cut = screenkit::schoolText(thumbs);
    std::string expected;
    for (int i = 0; i < 299; ++i) expected += thumb;
    EXPECT_EQ(cut, expected + "…");
    EXPECT_EQ(screenkit::schoolText(cut), cut);
    // A character of endless marks is cut all the same.
    std::string marks = "a";
    for (int i = 0; i < 5000; ++i) marks += "\xCC\x81";
    EXPECT_LE(screenkit::schoolText(marks).size(), 4 * screenkit::kMaxSchoolTextLength * 2 + 3);
}

// A text of characters that draw nothing is no text: the screen says its own words.
TEST(ScreenKit, TheSchoolsTextOfWhatDrawsNothingIsNoText) {
    const char* blanks[] = {
        "\u2800",                          // the blank braille pattern
        "\u3164\u2800\u3164",              // Hangul fillers around it
        "\u115F\u1160\uFFA0",              // the other Hangul fillers
        "\u180E\u200B\u2060\uFEFF",        // the Mongolian vowel separator, zero-width ones
        "\u00AD\u034F\u061C\u17B4",        // a soft hyphen, the grapheme joiner, bidi and Khmer marks
        "\u2000\u200A\u202F\u205F\u3000",  // spaces of every width
        "\u2028\u2029",                    // the line and paragraph separators
        "\U000E0001\U000E0041\U0001BCA0",  // tags and a shorthand format control
        "\U0001D173\U0001D17A",            // musical format controls
        "\uFE0F\u200D\u2800",              // a selector and a joiner with nothing to join
        "\u0301",                          // marks with no letter to sit on: an accent alone,
        "\u0308\u0301",                    // two piled on nothing,
        " \u0301 ",                        // on a space,
        "\u3164\u0301",                    // on a filler,
        "\u20DD\u093E",                    // an enclosing circle and a vowel sign
    };
    for (const char* text : blanks) {
        EXPECT_EQ(screenkit::schoolText(text), "") << text;
        EXPECT_EQ(screenkit::schoolTextOr(text, "提交失败~"), "提交失败~") << text;
    }
    // What draws something stays: braille with dots, a sign over the digits after it, a
    // pictograph with its selector, a family joined, a letter with its accent.
    const char* shown[] = {"\u2801", "\u0600\u0661", "\u2800\u2764\uFE0F\u2800",
                           "\U0001F468\u200D\U0001F469\u200D\U0001F467", "e\u0301"};
    for (const char* text : shown) EXPECT_NE(screenkit::schoolText(text), "") << text;
    EXPECT_EQ(screenkit::schoolText("\u2800\u2764\uFE0F\u2800"), "\u2764\uFE0F");
    // Marks at either end with nothing to sit on go; one on a letter stays with it.
    EXPECT_EQ(screenkit::schoolText("\u0301 已满\u0301 \u0308"), "已满\u0301");
}

TEST(ScreenKit, AnAlertWithAButtonOfItsOwnRunsWhatClosesItOnce) {
    ui::test::UiEnvironment env;
    int closed = 0;
    const auto alert = screenkit::showAlert("提示", "学分已满", "知道了", [&] { ++closed; });
    EXPECT_EQ(ui::test::frontAlert(), alert);
    EXPECT_FALSE(ui::test::pressAlertButton("确定"));
    EXPECT_TRUE(ui::test::pressAlertButton("知道了"));
    ui::test::runUntilIdle();
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(alert->isVisible());
    // Without a callback the button only closes it.
    screenkit::showAlert("提示", "学分已满", "知道了");
    EXPECT_TRUE(ui::test::pressAlertButton("知道了"));
    EXPECT_EQ(closed, 1);
}

// The kit shows its alert itself: no facade or presenter in between.
TEST(ScreenKit, TheOneButtonAlertIsTheKitsOwn) {
    ui::test::UiEnvironment env;
    PELXWebServiceHelper::setAlertPresenter(nullptr);
    screenkit::showAlert("提示\u200B", " 学分已满\x1b[31m ");
    const auto alert = ui::test::frontAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "提示");
    EXPECT_EQ(alert->message(), "学分已满");
    EXPECT_TRUE(ui::test::pressAlertButton("确定"));
    AppAlerts::install();
}

// A scene registered the one way: a new screen at every opening, titled, its tab bar hidden
// and set up as registered; a list opened the one way is titled as the list is.
TEST(ScreenKit, ScenesAndListsAreOpenedAsRegistered) {
    struct Probe : ui::ViewController, CommonTableOpening {
        void awakeFromNib() override { awoke = true; }
        void setIdentifier(const std::string& identifier) override { list = identifier; }
        bool awoke = false;
        int mode = 0;
        std::string list;
    };
    ui::test::UiEnvironment env;
    ui::Storyboard::resetRegistry();
    scenes::add<Probe>("probe", "标题", scenes::TabBar::Hidden, [](Probe& p) { p.mode = 7; });
    scenes::add<Probe>("plain", "", scenes::TabBar::OpenerDecides);
    const auto board = ui::Storyboard::storyboardWithName(scenes::kStoryboard);
    const auto first = std::dynamic_pointer_cast<Probe>(board->instantiateViewControllerWithIdentifier("probe"));
    const auto second = std::dynamic_pointer_cast<Probe>(board->instantiateViewControllerWithIdentifier("probe"));
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->title(), "标题");
    EXPECT_TRUE(first->hidesBottomBarWhenPushed());
    EXPECT_EQ(first->mode, 7);
    EXPECT_TRUE(first->awoke);
    const auto plain = std::dynamic_pointer_cast<Probe>(board->instantiateViewControllerWithIdentifier("plain"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->title(), "");
    EXPECT_FALSE(plain->hidesBottomBarWhenPushed());
    EXPECT_EQ(plain->mode, 0);

    EXPECT_TRUE(CommonTableOpening::open(*plain, lists::kDirectory.name));
    EXPECT_EQ(plain->list, "schoolTelphone");
    EXPECT_EQ(plain->title(), "学校电话");
    // A list without a title of its own keeps the screen's.
    EXPECT_TRUE(CommonTableOpening::open(*first, "classRoom_next"));
    EXPECT_EQ(first->list, "classRoom_next");
    EXPECT_EQ(first->title(), "标题");
    ui::ViewController notAList;
    EXPECT_FALSE(CommonTableOpening::open(notAList, lists::kDirectory.name));
    ui::Storyboard::resetRegistry();
}

TEST(ScreenKit, AControlSendsOnceAndOnlyARefusalLetsItSendAgain) {
    ui::test::UiEnvironment env;
    for (const bool accepted : {true, false}) {
        auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 40, 20});
        bool disabledWhileSending = false;
        const bool sent = screenkit::sendOnce(*button, [&] {
            disabledWhileSending = !button->isEnabled();
            return accepted;
        });
        EXPECT_EQ(sent, accepted);
        EXPECT_TRUE(disabledWhileSending);
        EXPECT_EQ(button->isEnabled(), !accepted) << accepted;
    }
}

TEST(ScreenKit, APullOfflineEitherSaysSoAndClosesOrLoadsFromTheStore) {
    fnd::ScopedManualClock clock;
    for (const auto offline : {screenkit::PullToRefresh::Offline::Banner, screenkit::PullToRefresh::Offline::Load}) {
        ui::test::UiEnvironment env;
        auto screen = std::make_shared<ui::ViewController>();
        env.show(screen);
        auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 400});
        screen->view()->addSubview(table);
        int loads = 0;
        screenkit::PullToRefresh pull(
            *screen, [&] { ++loads; }, screenkit::PullToRefresh::Trigger::OnRelease, offline);
        pull.attachTo(table);
        pull.zebRefreshTableHeaderDidTriggerRefresh(*pull.header());
        EXPECT_TRUE(pull.isRefreshing());
        ui::test::advance(screenkit::PullToRefresh::kLoadDelay);
        const bool loadsAnyway = offline == screenkit::PullToRefresh::Offline::Load;
        EXPECT_EQ(loads, loadsAnyway ? 1 : 0);
        ui::test::advance(screenkit::PullToRefresh::kOfflineEnd);
        // A load ends the refresh itself; offline without one the header closes by itself.
        EXPECT_EQ(pull.isRefreshing(), loadsAnyway);
        EXPECT_EQ(loads, loadsAnyway ? 1 : 0);
    }
}

TEST(ScreenKit, LaterCallsRunWhileTheScreenLivesAndNeverAfter) {
    fnd::ScopedManualClock clock;
    ui::test::UiEnvironment env;
    for (const bool screenStays : {true, false}) {
        auto screen = std::make_shared<ui::ViewController>();
        std::vector<std::string> ran;
        auto timer = screenkit::afterDelay(*screen, 0.5, [&](ui::ViewController&) { ran.push_back("timer"); });
        screenkit::later(*screen, [&](ui::ViewController&) { ran.push_back("post"); });
        auto observer = screenkit::bound(*screen,
                                         [&](ui::ViewController&, int n) { ran.push_back(std::to_string(n)); });
        if (!screenStays) screen.reset();
        observer(3);
        ui::test::advance(1.0);
        std::sort(ran.begin(), ran.end());
        const std::vector<std::string> expected = screenStays ? std::vector<std::string>{"3", "post", "timer"}
                                                              : std::vector<std::string>{};
        EXPECT_EQ(ran, expected) << screenStays;
    }
}

// A list under which pages come: the footer's button and what it asked for.
struct PagedList {
    PagedList() {
        env.show(screen);
        footer.make(*screen, 320, [this](ui::ViewController&) { ++asked; });
    }
    ui::test::UiEnvironment env;
    std::shared_ptr<ui::ViewController> screen = std::make_shared<ui::ViewController>();
    screenkit::LoadMoreFooter footer{{"更多", "无更多数据...", "加载中..."}, screenkit::LoadMoreFooter::grey(25)};
    int asked = 0;
};

TEST(ScreenKit, TheFooterSaysWhatBecameOfEachPageAndATapAsksAgain) {
    fnd::ScopedManualClock clock;
    PagedList list;
    const auto& button = list.footer.button();
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->currentTitle(), "更多");
    EXPECT_TRUE(ui::test::tap(button));
    EXPECT_EQ(list.asked, 1);

    struct Case {
        screenkit::PageOutcome outcome;
        const char* title;
        bool ended;
    };
    for (const Case& c : {Case{screenkit::PageOutcome::Failed, screenkit::kPageFailedTitle, false},
                          Case{screenkit::PageOutcome::Added, "更多", false},
                          Case{screenkit::PageOutcome::Ended, "无更多数据...", true}}) {
        list.footer.showLoading();
        EXPECT_EQ(button->currentTitle(), "加载中...");
        EXPECT_TRUE(list.footer.spinner()->isAnimating());
        list.footer.say(c.outcome);
        EXPECT_EQ(button->currentTitle(), c.title);
        EXPECT_FALSE(list.footer.spinner()->isAnimating());
        EXPECT_EQ(list.footer.ended(), c.ended) << c.title;
    }
}

// A list whose pages the pager asks for: the school's answers are handed out as they are
// asked for, and what the screen was shown is kept.
struct PagerList : PagedList {
    using Answer = Reply<Page<int>>;
    PagerList() {
        pager.make(*screen, [this](ui::ViewController&, screenkit::PageAsk ask, const Answer& page) {
            shown.push_back({ask, page});
        });
    }
    // What the next ask gets; the page it asked for is kept.
    auto fetch(Answer answer) {
        return [this, answer](int page) {
            asks.push_back(page);
            return answer;
        };
    }
    // An ask that gets what the school holds when it runs (set before the ask: one ask at
    // a time), as an ask made again asks the school again.
    auto fetchFrom(std::shared_ptr<const Answer> school) {
        return [this, school = std::move(school)](int page) {
            asks.push_back(page);
            return *school;
        };
    }
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            fnd::drainQueuesForTesting();
            ui::test::runUntilIdle();
        }
    }
    static Answer rows(int count, bool more = true) { return Page<int>{std::vector<int>(count, 1), more, {}}; }
    std::string title() const { return footer.button()->currentTitle(); }

    screenkit::Pager<int> pager{footer};
    std::vector<int> asks;  // only read once the queues are drained
    std::vector<std::pair<screenkit::PageAsk, Answer>> shown;
};

TEST(ScreenKit, APagerMovesOnWithRowsAndAsksForAFailedPageAgain) {
    PagerList list;
    list.pager.refresh(list.fetch(PagerList::rows(10)));
    EXPECT_TRUE(list.pager.refreshing());
    list.settle();
    EXPECT_EQ(list.pager.page(), 2);
    EXPECT_EQ(list.title(), "更多");
    // A failed page: the footer says so, the page stays and the next ask asks for it again.
    EXPECT_TRUE(list.pager.next(list.fetch(NoAnswer::TimedOut)));
    EXPECT_EQ(list.title(), "加载中...");
    list.settle();
    EXPECT_EQ(list.title(), screenkit::kPageFailedTitle);
    EXPECT_EQ(list.pager.page(), 2);
    EXPECT_FALSE(list.pager.ended());
    // A refused one alike.
    EXPECT_TRUE(list.pager.next(list.fetch(Refusal{"忙"})));
    list.settle();
    EXPECT_EQ(list.pager.page(), 2);
    // A page without rows that says more can come keeps its number too.
    EXPECT_TRUE(list.pager.next(list.fetch(PagerList::rows(0))));
    list.settle();
    EXPECT_EQ(list.pager.page(), 2);
    EXPECT_EQ(list.title(), "更多");
    EXPECT_TRUE(list.pager.next(list.fetch(PagerList::rows(3, false))));
    list.settle();
    EXPECT_EQ(list.asks, (std::vector<int>{1, 2, 2, 2, 2}));
    EXPECT_EQ(list.pager.page(), 3);
    EXPECT_TRUE(list.pager.ended());
    EXPECT_EQ(list.title(), "无更多数据...");
    // The end: nothing more is asked. A failed refresh says so all the same, and the
    // footer's ask is that refresh again.
    EXPECT_FALSE(list.pager.next(list.fetch(PagerList::rows(1))));
    auto school = std::make_shared<PagerList::Answer>(NoAnswer::NotReached);
    list.pager.refresh(list.fetchFrom(school));
    list.settle();
    EXPECT_EQ(list.title(), screenkit::kPageFailedTitle);
    EXPECT_EQ(list.pager.page(), 3);
    *school = PagerList::rows(2, false);
    EXPECT_TRUE(list.pager.next(list.fetch(PagerList::rows(1))));
    list.settle();
    EXPECT_EQ(list.asks, (std::vector<int>{1, 2, 2, 2, 2, 1, 1}));
    EXPECT_EQ(list.pager.page(), 2);
    EXPECT_EQ(list.title(), "无更多数据...");
    ASSERT_EQ(list.shown.size(), 7u);
    EXPECT_EQ(list.shown.front().first, screenkit::PageAsk::First);
    EXPECT_EQ(list.shown[1].first, screenkit::PageAsk::Next);
    EXPECT_FALSE(list.shown[1].second);
    EXPECT_EQ(list.shown.back().first, screenkit::PageAsk::First);
    EXPECT_EQ(list.shown.back().second->rows.size(), 2u);
}

TEST(ScreenKit, AFailedFirstPageIsAskedForAgainAsItsRefreshAskedForIt) {
    PagerList list;
    auto school = std::make_shared<PagerList::Answer>(NoAnswer::Unreadable);
    list.pager.refresh(list.fetchFrom(school));
    list.settle();
    EXPECT_EQ(list.title(), screenkit::kPageFailedTitle);
    EXPECT_EQ(list.pager.page(), 1);
    // The footer's ask repeats the refresh (the next page's ask would time out), and its
    // page is shown as a first page.
    *school = PagerList::rows(4);
    EXPECT_TRUE(list.pager.next(list.fetch(NoAnswer::TimedOut)));
    EXPECT_TRUE(list.pager.refreshing());
    EXPECT_EQ(list.title(), "加载中...");
    EXPECT_FALSE(list.pager.next(list.fetch(NoAnswer::TimedOut)));  // one at a time
    list.settle();
    EXPECT_EQ(list.asks, (std::vector<int>{1, 1}));
    ASSERT_EQ(list.shown.size(), 2u);
    EXPECT_EQ(list.shown.back().first, screenkit::PageAsk::First);
    EXPECT_EQ(list.pager.page(), 2);
    EXPECT_EQ(list.title(), "更多");
    // Once a first page came, the footer asks for the next one.
    EXPECT_TRUE(list.pager.next(list.fetch(PagerList::rows(3))));
    list.settle();
    EXPECT_EQ(list.asks.back(), 2);
    EXPECT_EQ(list.shown.back().first, screenkit::PageAsk::Next);
    EXPECT_EQ(list.pager.page(), 3);

    // A repeat dropped (a first page coming another way) leaves the footer saying the
    // failure.
    *school = NoAnswer::Unreadable;
    list.pager.refresh(list.fetchFrom(school));
    list.settle();
    EXPECT_TRUE(list.pager.next(list.fetch(NoAnswer::TimedOut)));
    list.pager.drop();
    EXPECT_EQ(list.title(), screenkit::kPageFailedTitle);
    list.settle();
    EXPECT_EQ(list.shown.size(), 4u);
    // A failed first page that a blocking call brought cannot be asked again: the footer
    // asks for the page after the rows shown.
    list.pager.tookFirst(NoAnswer::TimedOut);
    EXPECT_EQ(list.title(), screenkit::kPageFailedTitle);
    EXPECT_TRUE(list.pager.next(list.fetch(PagerList::rows(1))));
    list.settle();
    EXPECT_EQ(list.asks, (std::vector<int>{1, 1, 2, 1, 1, 3}));
    EXPECT_EQ(list.shown.back().first, screenkit::PageAsk::Next);
    // An answered first page without rows starts again from page 1.
    list.pager.refresh(list.fetch(PagerList::rows(0)));
    list.settle();
    EXPECT_EQ(list.pager.page(), 1);
}

// A list that shows rows of its own while its refresh fails leaves that refresh to its
// pull: the footer keeps saying what became of the last next page, and asks for the next.
TEST(ScreenKit, AFailedFirstPageThatOnlyAPullAsksAgainLeavesTheFooterToTheNextPage) {
    PagedList paged;
    screenkit::Pager<int> pager{paged.footer, screenkit::FirstRetry::ByPull};
    std::vector<screenkit::PageAsk> shown;
    pager.make(*paged.screen,
               [&](ui::ViewController&, screenkit::PageAsk ask, const PagerList::Answer&) { shown.push_back(ask); });
    std::vector<int> asks;
    const auto fetch = [&asks](PagerList::Answer answer) {
        return [&asks, answer](int page) {
            asks.push_back(page);
            return answer;
        };
    };
    const auto title = [&] { return paged.footer.button()->currentTitle(); };
    struct Case {
        const char* what;
        PagerList::Answer next;  // the next page before the refresh that fails
        const char* footer;
        std::vector<int> asked;  // by the footer's next ask
    };
    const Case cases[] = {
        {"more to come", PagerList::rows(10), "更多", {3}},
        {"a failed next page", NoAnswer::TimedOut, screenkit::kPageFailedTitle, {2}},
        {"the end", PagerList::rows(0, false), "无更多数据...", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pager.refresh(fetch(PagerList::rows(10)));  // the list starts again
        PagerList::settle();
        ASSERT_TRUE(pager.next(fetch(c.next)));
        PagerList::settle();
        pager.refresh(fetch(NoAnswer::NotReached));
        PagerList::settle();
        EXPECT_EQ(title(), c.footer);
        EXPECT_EQ(shown.back(), screenkit::PageAsk::First);
        asks.clear();
        EXPECT_EQ(pager.next(fetch(PagerList::rows(1))), !c.asked.empty());
        PagerList::settle();
        EXPECT_EQ(asks, c.asked);
        if (!c.asked.empty()) {
            EXPECT_EQ(shown.back(), screenkit::PageAsk::Next);
        }
    }
}

TEST(ScreenKit, APagerAsksOnePageAtATimeAndARefreshDropsWhatWasOnItsWay) {
    PagerList list;
    EXPECT_TRUE(list.pager.next(list.fetch(PagerList::rows(10))));
    EXPECT_FALSE(list.pager.next(list.fetch(PagerList::rows(10))));  // one is on its way
    list.pager.refresh(list.fetch(PagerList::rows(2, false)));
    EXPECT_FALSE(list.pager.loading());
    EXPECT_FALSE(list.pager.next(list.fetch(PagerList::rows(10))));  // nor during a refresh
    list.settle();
    // Both were asked; only the refresh's page was shown.
    EXPECT_EQ(list.asks.size(), 2u);
    ASSERT_EQ(list.shown.size(), 1u);
    EXPECT_EQ(list.shown[0].first, screenkit::PageAsk::First);
    EXPECT_EQ(list.pager.page(), 2);
    EXPECT_TRUE(list.pager.ended());
    // Rows from elsewhere go on with the page given; a first page taken on the main thread
    // drops what is on its way too.
    list.pager.restart(2);
    EXPECT_FALSE(list.pager.ended());
    EXPECT_EQ(list.title(), "更多");
    EXPECT_TRUE(list.pager.next(list.fetch(PagerList::rows(10))));
    list.pager.tookFirst(PagerList::rows(20));
    list.settle();
    ASSERT_EQ(list.shown.size(), 2u);
    EXPECT_EQ(list.shown[1].first, screenkit::PageAsk::First);
    EXPECT_EQ(list.pager.page(), 2);
    EXPECT_EQ(list.title(), "更多");
}

TEST(ScreenKit, APagerShowsNothingOnceItsScreenHasGone) {
    auto list = std::make_unique<PagerList>();
    std::promise<void> release;
    auto released = release.get_future().share();
    list->pager.refresh([released](int) -> PagerList::Answer {
        released.wait();
        return PagerList::rows(3);
    });
    list->env.show(std::make_shared<ui::ViewController>());
    std::weak_ptr<ui::ViewController> screen = list->screen;
    list->screen.reset();
    ASSERT_TRUE(screen.expired());
    list.reset();  // the pager goes with its screen
    release.set_value();
    PagerList::settle();  // nothing is touched: the sanitizers would say so
}

TEST(ScreenKit, ADragPastTheLastRowAsksForAPageOnlyWhileTheScreenLives) {
    fnd::ScopedManualClock clock;
    for (const bool screenStays : {true, false}) {
        PagedList list;
        auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, 320, 400});
        table->setContentSize({320, 1000});
        table->setContentOffset({0, 500});  // 100 points short of the end: no page
        list.footer.endedDragging(*table, -30);
        ui::test::advance(1.0);
        EXPECT_EQ(list.asked, 0);
        table->setContentOffset({0, 620});
        list.footer.endedDragging(*table, -30);
        if (!screenStays) {  // the window lets go of it too
            list.env.show(std::make_shared<ui::ViewController>());
            list.screen.reset();
        }
        ui::test::advance(screenkit::LoadMoreFooter::kLoadDelay);
        EXPECT_EQ(list.asked, screenStays ? 1 : 0) << screenStays;
    }
}

}  // namespace

/*
 * Checks the base screens from which others derive: the tab root with its teaching week title,
 * settings button and avatar, and the plain and list bases with their shared handles. The title
 * cases set a manual clock and the delegate's term calendar, then read the title directly or after
 * a notification. The avatar case goes through a local server and the image cache in real time, so
 * it polls with settle() instead of advancing the clock.
 */
#include <chrono>
#include <thread>

#include "app/BaseViewController.h"
#include "app/NormalBaseViewController.h"
#include "app/TableViewBaseViewController.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/image/ImageCache.h"
#include "platform/image/ImageCodec.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "support/app/ShellTestSupport.h"

using shelltest::ShellTest;

namespace {

// The text must match the pattern, because the parsed result is dereferenced without a test.
fnd::WallTime at(const std::string& text) { return *fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").parse(text); }

// Lets the worker pool and the main queue finish what a real-time transfer started.
template <class Pred>
bool settle(Pred done) {
    // Gives up after 400 rounds, each of which sleeps 5 ms while the condition is false, so a
    // condition that never holds costs at least two seconds. The result is evaluated once more at
    // the end, so success in the last round still counts.
    for (int i = 0; i < 400 && !done(); ++i) {
        fnd::drainQueuesForTesting(0.05);
        ui::test::runUntilIdle();
        if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

class BaseScreensTest : public ShellTest {
protected:
    // A tab root in its stack, shown.
    std::shared_ptr<BaseViewController> showRoot() {
        auto root = std::make_shared<BaseViewController>();
        // Kept in the fixture so that tests can reach the stack; a second showRoot() replaces it
        // with a new one.
        nav = std::make_shared<ui::NavigationController>(root);
        ui.show(nav);
        ui::test::runUntilIdle();
        return root;
    }
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace

TEST_F(BaseScreensTest, TeachingWeekTitle) {
    struct Case {
        const char* termStart;  // nullptr: no term calendar loaded
        const char* now;
        const char* title;
    };
    // Weeks run from Monday to Sunday and not in blocks of seven days from the start. With a start
    // on Wednesday 4 March, Monday 9 March is only five days later but already belongs to week 2.
    // At exactly midnight on a Monday the old week number still stands: 16 March 00:00:00 gives
    // week 2 for a start on 2 March, and later that morning gives week 3.
    const Case cases[] = {
        {nullptr, "2026-03-02 08:00:00", "2026-03-02"},
        {"2026-03-09 00:00:00", "2026-03-02 08:00:00", "第0周 星期一"},  // the term lies ahead
        {"2026-03-02 00:00:00", "2026-03-02 00:00:00", "第0周 星期一"},  // its very second
        {"2026-03-02 00:00:00", "2026-03-02 00:00:01", "第1周 星期一"},
        {"2026-03-02 00:00:00", "2026-03-08 23:59:59", "第1周 星期日"},
        {"2026-03-02 00:00:00", "2026-03-15 23:00:00", "第2周 星期日"},
        {"2026-03-02 00:00:00", "2026-03-16 00:00:00", "第2周 星期一"},  // midnight still counts back
        {"2026-03-02 00:00:00", "2026-03-16 10:00:00", "第3周 星期一"},
        {"2026-03-04 00:00:00", "2026-03-05 09:00:00", "第1周 星期四"},  // a Wednesday start
        {"2026-03-04 00:00:00", "2026-03-09 10:00:00", "第2周 星期一"},  // ... its next Monday
    };
    auto root = showRoot();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.termStart ? c.termStart : "none") + " / " + c.now);
        clock->setNow(at(c.now));
        // WEEK is "3" in every case with a calendar, yet the expected titles range from week 0 to
        // week 3: the number comes from the term start and the clock, not from this text.
        app->setWEEK(c.termStart ? std::optional<std::string>("3") : std::nullopt);
        app->setTERMSTART(c.termStart ? std::optional<std::string>(c.termStart) : std::nullopt);
        EXPECT_EQ(root->navTitle(), c.title);
    }
}

TEST_F(BaseScreensTest, TitleFollowsTheTermCalendarAndMidnight) {
    // Needed for the midnight step below, where the title has to change without a posted
    // notification.
    ui::Application::sharedApplication().watchSignificantTimeChanges();
    auto root = showRoot();
    EXPECT_EQ(root->title(), "2026-03-02");
    app->setWEEK(std::string("1"));
    app->setTERMSTART(std::string("2026-03-02 00:00:00"));
    // Setting the calendar values is followed by this notification, which is the signal for the
    // screen to work out its title again.
    fnd::NotificationCenter::defaultCenter().post("JiaoXueZhou");
    ui::test::runUntilIdle();
    EXPECT_EQ(root->title(), "第1周 星期一");

    // Midnight renews the title without a new calendar: Sunday becomes Monday. At that
    // very second a whole week has passed, which still counts as the old week.
    ui::test::advance(fnd::secondsSince1970(at("2026-03-08 23:00:00")) - fnd::secondsSince1970(clock->now()));
    fnd::NotificationCenter::defaultCenter().post("JiaoXueZhou");
    EXPECT_EQ(root->title(), "第1周 星期日");
    // From 23:00 this lands exactly on midnight. Nothing is posted here, so the new weekday comes
    // from the watched time change alone, while the week number stays at 1.
    ui::test::advance(3600);
    EXPECT_EQ(root->title(), "第1周 星期一");
    ui::test::advance(1);
    // One second past midnight the week number moves on to 2; the notification makes the screen
    // compute the title again.
    fnd::NotificationCenter::defaultCenter().post("JiaoXueZhou");
    EXPECT_EQ(root->title(), "第2周 星期一");
}

TEST_F(BaseScreensTest, BarsSettingsButtonAndRoundAvatar) {
    auto root = showRoot();
    const auto& item = root->navigationItem();
    ASSERT_TRUE(item->rightBarButtonItem() && item->leftBarButtonItem());
    EXPECT_EQ(item->leftBarButtonItem()->customView(), root->headImage());
    EXPECT_EQ(root->headImage()->image()->name, "default_icon.png");
    EXPECT_EQ(root->headImage()->frame(), (ui::Rect{6, 2, 40, 40}));
    // Half of the 40 point side, which turns the square into a circle; the clipping checked next
    // is what cuts the picture to that shape.
    EXPECT_EQ(root->headImage()->layer().cornerRadius, 20);
    EXPECT_TRUE(root->headImage()->clipsToBounds());
    EXPECT_EQ(item->backBarButtonItem()->title(), "");
    EXPECT_FALSE(nav->navigationBar()->isTranslucent());

    std::shared_ptr<ui::ViewController> pushed;
    // The factory also stores the screen it makes, so the test can check that this very object
    // ended up on top of the stack.
    BaseViewController::setSettingScreenFactory([&] { return pushed = std::make_shared<NormalBaseViewController>(); });
    ASSERT_TRUE(ui::test::tapRightBarButton(root));
    ui::test::runUntilIdle();
    // The factory is static and refers to a local variable, so it must be cleared before the test
    // returns.
    BaseViewController::setSettingScreenFactory(nullptr);
    EXPECT_EQ(nav->topViewController(), pushed);
    EXPECT_TRUE(pushed->hidesBottomBarWhenPushed());
    EXPECT_EQ(clickColumn("s_set").size(), 14u);  // one stamp
}

TEST_F(BaseScreensTest, AvatarFromTheSchoolReplacesTheDefaultAndAMissingOneKeepsIt) {
    logIn();
    ui::Image picture(4, 4, 1.0);
    const std::string png = net::encodePNG(picture);
    const std::string url = server.url("/head/345.jpg");
    // A picture cached under this address earlier would make the test pass without a transfer.
    net::ImageCache::shared().removeImageForKey(url);
    server.setDefault(testsupport::Answer::ok(png, "image/png"));
    auto root = showRoot();
    // The bundled default picture has a name while the decoded one has none, so an empty name
    // shows that the replacement has happened.
    ASSERT_TRUE(settle([&] { return root->headImage()->image()->name.empty(); }));
    EXPECT_EQ(root->headImage()->image()->width, 4);
    // The picture may be on screen before it is on disk, so the file is waited for separately.
    EXPECT_TRUE(settle([&] { return net::ImageCache::shared().diskImageExistsWithKey(url); }));

    // No picture on the server: the default stays.
    facade->setUmcid(999);
    server.setDefault(testsupport::Answer::withStatus(404));
    auto other = showRoot();
    settle([&] { return server.requestCount() >= 3; });
    // The condition never holds, so this uses up all rounds on purpose: a picture that wrongly
    // arrived late would have time to show before the default is checked.
    settle([] { return false; });
    EXPECT_EQ(other->headImage()->image()->name, "default_icon.png");
}

TEST_F(BaseScreensTest, PlainAndListBasesHandOverFacadeAndStore) {
    struct Plain : NormalBaseViewController {
        void viewDidLoad() override {
            NormalBaseViewController::viewDidLoad();
            // Read after the base class has run its own viewDidLoad, so that the handles count as
            // present only if they are ready for a derived screen at this point.
            ok = serviceHelper && m_dbSingleton;
        }
        bool ok = false;
    };
    struct List : TableViewBaseViewController {
        void viewDidLoad() override {
            TableViewBaseViewController::viewDidLoad();
            ok = serviceHelper && m_dbSingleton;
        }
        bool ok = false;
    };
    auto plain = std::make_shared<Plain>();
    auto list = std::make_shared<List>();
    auto stack = std::make_shared<ui::NavigationController>(plain);
    ui.show(stack);
    stack->pushViewControllerAnimated(list, false);
    ui::test::runUntilIdle();
    EXPECT_TRUE(plain->ok);
    EXPECT_TRUE(list->ok);
    EXPECT_EQ(plain->navigationItem()->backBarButtonItem()->title(), "");
    // Takes the list off the stack again, which leaves the root on top.
    list->backUp();
    ui::test::runUntilIdle();
    EXPECT_EQ(stack->topViewController(), plain);
}

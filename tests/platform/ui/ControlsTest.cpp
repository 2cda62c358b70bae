// Small controls and the web view stand-in.
#include <gtest/gtest.h>

#include <set>

#include "platform/ui/Button.h"
#include "platform/ui/ImageSwitch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/WebView.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

TEST(ControlsTest, SwitchesAndSegmentsChangeOnlyByTheUserWithValueChanged) {
    test::UiEnvironment env;
    auto sw = std::make_shared<ImageSwitch>(Rect(0, 0, 48, 20));
    sw->setTrackImageOn(Image::named("switchGreen"));
    sw->setTrackImageOff(Image::named("switchRed"));
    env.window()->addSubview(sw);
    int changes = 0;
    sw->addAction([&](Control&) { ++changes; }, ControlEventValueChanged);
    sw->setOn(true);
    // Setting the switch in code sends no event, but the track image follows the state either way,
    // as the next check shows.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(sw->currentTrackImage()->name, "switchGreen");
    EXPECT_TRUE(test::tap(sw));
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(sw->currentTrackImage()->name, "switchRed");

    // New segmented controls take the registered look; a user's pick sends ValueChanged.
    TextAttributes white;
    white.textColor = Color::white();
    SegmentedControl::appearance().titleTextAttributes[ControlStateNormal] = white;
    SegmentedControl seg({"本周", "下周"});
    EXPECT_EQ(seg.titleTextAttributesForState(ControlStateNormal), white);
    int picks = 0;
    seg.addAction([&](Control&) { ++picks; }, ControlEventValueChanged);
    seg.setSelectedSegmentIndex(0);
    seg.userSelectSegment(1);
    // Picking the segment that is already selected is no change: two picks of segment 1 and one
    // selection in code leave the count at 1.
    seg.userSelectSegment(1);
    EXPECT_EQ(seg.selectedSegmentIndex(), 1);
    EXPECT_EQ(picks, 1);
}

// A window makes a decoded picture ready to draw from what it is told when a view is given it.
TEST(ControlsTest, AViewGivenADecodedPictureTellsIt) {
    // Holds addresses, so a picture told of twice counts once. The shared pointers below keep the
    // pictures alive, so no address can be reused by another one.
    std::set<const Image*> told;
    // The handler is static and writes to a local of this test, so it has to be cleared before the
    // test returns.
    Image::setPixelsGivenHandler([&told](const ImagePtr& image) { told.insert(image.get()); });
    const auto decoded = std::make_shared<const Image>(2, 2);
    const auto pressed = std::make_shared<const Image>(3, 1);
    const auto background = std::make_shared<const Image>(1, 1);
    const auto late = std::make_shared<const Image>(1, 2);
    // Has a name but no pixels, so giving it to a view must not be reported; neither must the null
    // image that clears the view.
    const auto named = std::make_shared<Image>();
    named->name = "set.png";
    ImageView view;
    view.setImage(named);
    view.setImage(decoded);
    view.setImage(nullptr);
    Button button;
    button.setImageForState(pressed, ControlStateHighlighted);  // not on show yet
    button.setBackgroundImageForState(background, ControlStateNormal);
    Image::setPixelsGivenHandler(nullptr);
    // Given after the handler was removed, so it must be missing from the set.
    view.setImage(late);
    EXPECT_EQ(told, (std::set<const Image*>{decoded.get(), pressed.get(), background.get()}));
}

// A 200 × 40 button with a 20-point image and a four-character title: edge insets move the
// image or title from where the two stand side by side, within what the insets leave of the
// content, and make it smaller only where it is larger than that.
TEST(ControlsTest, ButtonEdgeInsetsMoveTheImageAndTitle) {
    // The expected frames are worked out from the measured title, so the cases hold whatever the
    // font's exact metrics are, as long as the title stays under 80 wide.
    const auto font = Font::systemFont(15);
    const Size title = TextMetrics::measure("一二三四", font);
    ASSERT_LT(title.width, 80);
    // Centred, side by side: the image at x0, the title after it.
    const double x0 = (200 - 20 - title.width) / 2, ty = (40 - title.height) / 2;
    struct Case {
        const char* what;
        ContentHorizontalAlignment align;
        // Insets are in the order top, left, bottom, right. When centred, a part moves by half of
        // left minus right, and by half of top minus bottom: {4, 20, 0, 0} moves the title 10 to
        // the right and 2 down.
        EdgeInsets imageInsets, titleInsets;
        Rect image, title;
    };
    const auto Left = ContentHorizontalAlignment::Left, Centre = ContentHorizontalAlignment::Center,
               Right = ContentHorizontalAlignment::Right;
    // Take a title 60 wide, so x0 is 60. Image insets of left 150 and right 5 would shift the
    // image by 72.5 to 132.5, but the insets leave only 150 to 195, so it stops at 150. A right
    // title inset of 160 leaves 0 to 40, so the title starts at 0 and is cut to 40. Opposite
    // insets, such as left 60 and right -60, move a part by the full 60 without changing the room
    // it has, which is how image and title swap places.
    const Case cases[] = {
        {"no insets", Centre, {}, {}, Rect(x0, 10, 20, 20), Rect(x0 + 20, ty, title.width, title.height)},
        {"centred: half the difference",
         Centre,
         {},
         {4, 20, 0, 0},
         Rect(x0, 10, 20, 20),
         Rect(x0 + 30, ty + 2, title.width, title.height)},
        {"the image after the title",
         Centre,
         {0, title.width, 0, -title.width},
         {0, -20, 0, 20},
         Rect(x0 + title.width, 10, 20, 20),
         Rect(x0, ty, title.width, title.height)},
        {"left: the whole left inset",
         Left,
         {},
         {0, 8, 0, -8},
         Rect(0, 10, 20, 20),
         Rect(28, ty, title.width, title.height)},
        {"right: the whole right inset",
         Right,
         {0, 0, 0, 6},
         {},
         Rect(200 - title.width - 26, 10, 20, 20),
         Rect(200 - title.width, ty, title.width, title.height)},
        {"kept inside what the insets leave",
         Centre,
         {0, 150, 0, 5},
         {},
         Rect(150, 10, 20, 20),
         Rect(x0 + 20, ty, title.width, title.height)},
        {"narrowed where it does not fit",
         Centre,
         {},
         {0, 0, 0, 160},
         Rect(x0, 10, 20, 20),
         Rect(0, ty, 40, title.height)},
        {"raised by a negative top",
         Centre,
         {},
         {-10, 0, 0, 0},
         Rect(x0, 10, 20, 20),
         Rect(x0 + 20, ty - 5, title.width, title.height)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new button for each case, so no insets or alignment carry over from the one before.
        Button button(Rect(0, 0, 200, 40));
        button.titleLabel()->setFont(font);
        button.setTitleForState(std::string("一二三四"), ControlStateNormal);
        button.setImageForState(std::make_shared<const Image>(20, 20), ControlStateNormal);
        button.setContentHorizontalAlignment(c.align);
        button.setImageEdgeInsets(c.imageInsets);
        button.setTitleEdgeInsets(c.titleInsets);
        // The button is in no window here, so layout is asked for directly; the frames are read
        // only after it.
        button.layoutIfNeeded();
        EXPECT_EQ(button.imageView()->frame(), c.image);
        EXPECT_EQ(button.titleLabel()->frame(), c.title);
    }
}

TEST(ControlsTest, SearchBarPassesTypingAndTheSearchKeyToItsDelegate) {
    test::UiEnvironment env;
    struct Watcher : SearchBarDelegate {
        std::vector<std::string> texts;
        int searches = 0;
        void searchBarTextDidChange(SearchBar&, const std::string& t) override { texts.push_back(t); }
        void searchBarSearchButtonClicked(SearchBar&) override { ++searches; }
    };
    auto watcher = std::make_shared<Watcher>();
    auto bar = std::make_shared<SearchBar>();
    // The bar gets a plain pointer, so watcher must stay in scope for as long as the bar may
    // report to it.
    bar->setDelegate(watcher.get());
    env.window()->addSubview(bar);
    // Three characters are typed but two are counted: the line break acts as the search key and
    // does not enter the text. The delegate gets the whole text after each character, not just the
    // new one.
    EXPECT_EQ(test::type(bar->searchField(), "餐厅\n"), 2);
    EXPECT_EQ(watcher->texts, (std::vector<std::string>{"餐", "餐厅"}));
    EXPECT_EQ(watcher->searches, 1);
    EXPECT_EQ(bar->text(), "餐厅");
}

TEST(WebViewTest, RecordsLoadsAndReportsThemAsScripted) {
    test::UiEnvironment env;
    struct Watcher : WebViewDelegate {
        std::vector<std::string> events;
        bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest& r,
                                                             WebViewNavigationType) override {
            // True unless the URL begins with "blocked:". Searching backwards from position 0 can
            // match only at the very start, so the word further along in a URL does not stop the
            // load.
            return r.url.rfind("blocked:", 0) != 0;
        }
        void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
        void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
        void webViewDidFailLoadWithError(WebView&, const Error& e) override {
            events.push_back("fail " + std::to_string(e.code));
        }
    };
    auto watcher = std::make_shared<Watcher>();
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 400));
    web->setDelegate(watcher.get());
    // Decides how each load ends: an error makes it fail with that code, and nullopt lets it
    // finish. It is set on the class, not on this view, so it is cleared at the end to keep it out
    // of other tests.
    WebView::setLoadOutcome([](const URLRequest& r) -> std::optional<Error> {
        if (r.url.find("down") != std::string::npos) return Error{"NSURLErrorDomain", -1009, "offline"};
        return std::nullopt;
    });
    web->loadRequest(URLRequest{"http://news.example/1"});
    test::runUntilIdle();
    // Refused by the delegate, so it brings no start event and no entry in the load log; the next
    // request goes ahead as if this one had not been made.
    web->loadRequest(URLRequest{"blocked:x"});
    web->loadRequest(URLRequest{"http://down.example/"});
    test::runUntilIdle();
    EXPECT_EQ(watcher->events, (std::vector<std::string>{"start", "finish", "start", "fail -1009"}));
    EXPECT_EQ(web->loadLog().size(), 2u);
    // The failed load still takes its place in the history, so going back leads from it to the
    // first page. The request already names that page when goBack returns, before pending work
    // runs.
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    EXPECT_EQ(web->request()->url, "http://news.example/1");
    WebView::setLoadOutcome(nullptr);
}

}  // namespace

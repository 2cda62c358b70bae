// The news reader shows the local school's articles: drawn at the top and scrolled, and a
// link inside the article followed through the screen's delegate calls.
#include <gtest/gtest.h>

#include "local-school/LocalSchool.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/image/ImageCache.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/web/Engine.h"
#include "screens/notices/VQNewsWebViewController.h"
#include "support/render/ImageCompare.h"
#include "support/ui/UiDriver.h"

namespace {

// Runs the reader with the page engine against a school served on this machine. open() returns
// while the page is still loading, so a test can see the spinner, and settle() waits for the rest.
// Members are destroyed in reverse order, so the screens go before the school they load from.
class NewsReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The engine is installed before a test creates its reader, and TearDown takes the factory
        // away so that later tests do not inherit it.
        web::install();
        // Both caches are emptied, so the pictures are loaded anew in every test and not left over
        // from an earlier one.
        net::ImageCache::shared().clearMemory();
        net::ImageCache::shared().clearDisk();
    }
    void TearDown() override { ui::WebView::setEngineFactory(nullptr); }

    std::shared_ptr<VQNewsWebViewController> open(const std::string& url) {
        auto reader = std::make_shared<VQNewsWebViewController>();
        reader->setVqUrl(url);
        reader->navigationItem()->setTitle("新闻详情");
        nav = std::make_shared<ui::NavigationController>(reader);
        ui.show(nav);
        return reader;
    }
    // Until the page and its pictures are in.
    void settle(VQNewsWebViewController& reader) {
        // The cast reaches the counters that the general engine type does not offer. ASSERT can be
        // used here because the function returns void.
        auto* engine = dynamic_cast<web::PageEngine*>(reader.newsWebView()->engine());
        ASSERT_TRUE(engine);
        // A loaded page is not enough for comparing images: pictures may still be coming in and
        // the layout may still be running. The wait gives up after 20 seconds and fails the test.
        ASSERT_TRUE(fnd::RunLoop::current().runUntil(
            [&] {
                return !reader.newsWebView()->isLoading() && engine->picturesLoading() == 0 && !engine->isLayingOut();
            },
            20.0));
        ui::test::runUntilIdle();
    }
    // Null when no page was loaded, which the unreachable school below relies on.
    const web::Page* page(VQNewsWebViewController& reader) {
        return dynamic_cast<web::PageEngine*>(reader.newsWebView()->engine())->page();
    }
    ui::Image screen() {
        render::Options options;
        options.size = ui::Size{320, 568};
        return render::renderView(ui.window(), options);
    }

    fnd::ScopedManualClock clock;  // the article's date stays the same
    localschool::LocalSchool school;
    ui::test::UiEnvironment ui;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(NewsReaderTest, TheArticleIsDrawnAtItsTopAndScrolled) {
    auto reader = open(school.baseURL() + "news/125.html");
    // Nothing has run the loop since open(), so the load cannot have finished yet.
    EXPECT_TRUE(reader->activity()->isAnimating());
    settle(*reader);
    EXPECT_FALSE(reader->activity()->isAnimating());
    ASSERT_TRUE(page(*reader));
    EXPECT_EQ(page(*reader)->title(), "关于做好本学期期中教学检查工作的通知");
    EXPECT_TRUE(campus_test::matchesReference(screen(), CAMPUS_TEST_DATA_DIR "/article.png", "news-reader-article"));
    ui::test::drag(reader->newsWebView()->scrollView(), {0, 560}, 4, true);
    EXPECT_TRUE(campus_test::matchesReference(screen(), CAMPUS_TEST_DATA_DIR "/article-scrolled.png",
                                              "news-reader-article-scrolled"));
}

TEST_F(NewsReaderTest, ALinkInTheArticleGoesThroughTheScreen) {
    auto reader = open(school.baseURL() + "news/125.html");
    settle(*reader);
    ui::test::drag(reader->newsWebView()->scrollView(), {0, 560}, 4, true);
    // The next article, which the school serves in GBK: the spinner turns while it loads.
    ASSERT_TRUE(ui::test::tapText(ui.window(), "计算机学院举办人工智能前沿学术报告会"));
    EXPECT_TRUE(reader->activity()->isAnimating());
    settle(*reader);
    EXPECT_FALSE(reader->activity()->isAnimating());
    EXPECT_EQ(reader->newsWebView()->request()->url, school.baseURL() + "news/124.html");
    EXPECT_EQ(page(*reader)->title(), "计算机学院举办人工智能前沿学术报告会");
    // The reader was scrolled before the tap, so an offset of 0 shows that the new article starts
    // at its top.
    EXPECT_EQ(reader->newsWebView()->scrollView()->contentOffset().y, 0);
    EXPECT_TRUE(reader->newsWebView()->canGoBack());
}

TEST_F(NewsReaderTest, AMissingArticleOrAnUnreachableSchoolStopsTheSpinner) {
    auto reader = open(school.baseURL() + "news/999.html");  // the school's 404 page
    settle(*reader);
    // The school's error page counts as a loaded page, so the spinner stops as it does for an
    // article.
    EXPECT_FALSE(reader->activity()->isAnimating());
    auto closed = open("http://127.0.0.1:1/news/1.html");  // nothing listens there
    settle(*closed);
    EXPECT_FALSE(closed->activity()->isAnimating());
    // A refused connection leaves the engine without a page, yet loading has ended and settle()
    // returns.
    EXPECT_FALSE(page(*closed));
}

}  // namespace

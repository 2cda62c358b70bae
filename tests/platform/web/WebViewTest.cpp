// The kit's web view with the engine, against a scripted server on loopback: the delegate's
// calls, the character sets, the addresses it loads, the hostile pages, scaling, links with
// their history, and pictures.
#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>

#include "platform/foundation/Allocator.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/image/ImageCodec.h"
#include "platform/net/Cookie.h"
#include "platform/net/Http.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Display.h"
#include "platform/ui/WebView.h"
#include "platform/web/Engine.h"
#include "platform/web/Limits.h"
#include "support/http/FakeHttpServer.h"
#include "support/main/Sanitized.h"
#include "support/ui/UiDriver.h"

namespace {

using testsupport::Answer;

struct Recorder : ui::WebViewDelegate {
    std::vector<std::string> events;
    bool refuse = false;
    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::URLRequest& r,
                                                         ui::WebViewNavigationType type) override {
        events.push_back("should " + std::to_string(static_cast<int>(type)) + " " + r.url);
        return !refuse;
    }
    void webViewDidStartLoad(ui::WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(ui::WebView&) override { events.push_back("finish"); }
    void webViewDidFailLoadWithError(ui::WebView&, const ui::Error& e) override {
        events.push_back("fail " + e.domain + " " + std::to_string(e.code));
    }
};

constexpr int kOther = static_cast<int>(ui::WebViewNavigationType::Other);
constexpr int kLink = static_cast<int>(ui::WebViewNavigationType::LinkClicked);
constexpr int kBackForward = static_cast<int>(ui::WebViewNavigationType::BackForward);

std::string page(const std::string& body, const std::string& head = "") {
    return "<!DOCTYPE html><html><head><meta name=\"viewport\" content=\"width=device-width\">" + head +
           "</head><body>" + body + "</body></html>";
}

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        web::install();
        net::ImageCache::shared().clearMemory();
        net::ImageCache::shared().clearDisk();
        server.setDefault(Answer::withStatus(404, "<p>none</p>", "text/html"));
        web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 400));
        web->setDelegate(recorder.get());
        web->setScalesPageToFit(true);
        env.window()->addSubview(web);
    }
    void TearDown() override { ui::WebView::setEngineFactory(nullptr); }

    // Loads and waits for the load to end; the delegate's calls of this load.
    std::vector<std::string> load(const std::string& url) {
        recorder->events.clear();
        web->loadRequest(ui::URLRequest{url});
        settle();
        return recorder->events;
    }
    void settle() {
        EXPECT_TRUE(fnd::RunLoop::current().runUntil(
            [&] { return !web->isLoading() && engine().picturesLoading() == 0 && !engine().isLayingOut(); }, 20.0));
        ui::test::runUntilIdle();
    }
    web::PageEngine& engine() { return *dynamic_cast<web::PageEngine*>(web->engine()); }
    const web::Page& shown() {
        EXPECT_TRUE(engine().page());
        return *engine().page();
    }
    std::vector<std::string> finished(const std::string& url) {
        return {"should " + std::to_string(kOther) + " " + url, "start", "finish"};
    }
    std::vector<std::string> failed(const std::string& url, const std::string& domain, long code) {
        return {"should " + std::to_string(kOther) + " " + url, "start", "fail " + domain + " " + std::to_string(code)};
    }

    ui::test::UiEnvironment env;
    testsupport::FakeHttpServer server;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<ui::WebView> web;
};

TEST_F(WebViewTest, APageLoadsOnceWithTheDelegateToldInOrderAndKeepsItsCookiesToItself) {
    server.enqueueFor("/a.html", Answer::ok(page("<h1>标题</h1><p>正文</p>", "<title>第一页</title>"), "text/html")
                                     .header("Set-Cookie", "visit=1; Path=/"));
    const std::string url = server.url("/a.html");
    EXPECT_EQ(load(url), finished(url));
    EXPECT_EQ(shown().title(), "第一页");
    EXPECT_GT(web->scrollView()->contentSize().height, 40);
    EXPECT_EQ(web->scrollView()->contentSize().width, 320);
    // The page's cookie stays with the web view's pages: the school's session never sees it.
    EXPECT_TRUE(net::CookieStorage::shared().cookiesForURL(url).empty());
    // An error page of the server is a page like any other.
    EXPECT_EQ(load(server.url("/missing.html")), finished(server.url("/missing.html")));
}

TEST_F(WebViewTest, TheCharacterSetComesFromTheHeaderOrTheMeta) {
    struct Case {
        std::string contentType;
        std::string meta;
        std::string body;
        std::string title;
    };
    const std::string gbk = "\xD0\xC2\xCE\xC5";  // 新闻 in GBK (and GB2312, GB18030)
    for (const Case& c : {
             Case{"text/html; charset=utf-8", "", "新闻", "新闻"}, Case{"text/html; charset=GBK", "", gbk, "新闻"},
             Case{"text/html", "<meta charset=\"gb2312\">", gbk, "新闻"},
             Case{"text/html", "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb18030\">", gbk,
                  "新闻"},
             Case{"text/html; charset=gbk", "<meta charset=\"utf-8\">", gbk, "新闻"},             // the header wins
             Case{"text/html", "", "新闻", "新闻"},                                               // UTF-8 unless told
             Case{"text/html; charset=utf-8", "", "a\xFF\xC3(b", "a\xEF\xBF\xBD\xEF\xBF\xBD(b"},  // broken UTF-8
         }) {
        SCOPED_TRACE(c.contentType + " " + c.meta);
        server.enqueueFor("/c.html", Answer::ok("<html><head>" + c.meta + "<title>" + c.body + "</title></head></html>",
                                                c.contentType));
        EXPECT_EQ(load(server.url("/c.html")), finished(server.url("/c.html")));
        EXPECT_EQ(shown().title(), c.title);
    }
}

TEST_F(WebViewTest, OnlyWebAddressesAreLoaded) {
    struct Case {
        std::string url;
        long code;
    };
    const std::string u = net::kURLErrorDomain;
    for (const Case& c : {Case{"file:///etc/passwd", net::kURLErrorUnsupportedURL},
                          Case{"javascript:alert(1)", net::kURLErrorUnsupportedURL},
                          Case{"ftp://127.0.0.1/x", net::kURLErrorUnsupportedURL},
                          Case{"data:text/html,<p>x</p>", net::kURLErrorUnsupportedURL}, Case{"", net::kURLErrorBadURL},
                          Case{"no address", net::kURLErrorBadURL}, Case{"http:///a.html", net::kURLErrorBadURL}}) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(load(c.url), failed(c.url, u, c.code));
    }
    EXPECT_EQ(server.requestCount(), 0u);
    // A few redirects are followed, on the web only.
    server.enqueueFor("/r1", Answer::withStatus(302).header("Location", "/r2"));
    server.enqueueFor("/r2", Answer::withStatus(301).header("Location", server.url("/end.html")));
    server.enqueueFor("/end.html", Answer::ok(page("", "<title>终点</title>"), "text/html"));
    EXPECT_EQ(load(server.url("/r1")), finished(server.url("/r1")));
    EXPECT_EQ(shown().title(), "终点");
    for (int i = 0; i < 5; ++i) server.enqueueFor("/loop", Answer::withStatus(302).header("Location", "/loop"));
    EXPECT_EQ(load(server.url("/loop")), failed(server.url("/loop"), u, net::kURLErrorTooManyRedirects));
    server.enqueueFor("/local", Answer::withStatus(302).header("Location", "file:///etc/passwd"));
    const auto events = load(server.url("/local"));
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].rfind("fail ", 0), 0u);
}

// A PNG head that claims a picture of w x h pixels, with no pixels after it.
std::string pngClaiming(std::uint32_t w, std::uint32_t h) {
    ui::Image small(1, 1);
    std::string png = net::encodePNG(small);
    for (int i = 0; i < 4; ++i) {
        png[16 + i] = static_cast<char>(w >> (24 - 8 * i));
        png[20 + i] = static_cast<char>(h >> (24 - 8 * i));
    }
    return png;
}

TEST_F(WebViewTest, HostilePagesFailWithAClearErrorOrDrawWithinTheirCaps) {
    auto repeat = [](const std::string& s, std::size_t n) {
        std::string out;
        out.reserve(s.size() * n);
        for (std::size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    struct Case {
        std::string name;
        std::string body;
        std::optional<int> error;  // none: the page shows
    };
    const std::string d = web::kPageErrorDomain;
    // These pages end on a cap of their own build or draw; the processor-time budget, told
    // apart below, must not decide them where the sanitizer's runtime slows the layout.
    if (testsupport::kSanitized) engine().setBudget(web::PageBudget{4 * web::PageBudget{}.cpuSeconds});
    for (const Case& c : {
             Case{"larger than the cap", std::string(web::kMaxDocumentBytes + 1, 'a'), web::kPageTooLarge},
             Case{"nested 100000 deep", repeat("<div>", 100000), web::kPageTooDeep},
             Case{"lists nested 100000 deep", repeat("<li><ul>", 100000), web::kPageTooDeep},
             Case{"end tags an object keeps out", repeat("<div><object></div>", 30000), web::kPageTooDeep},
             Case{"end tags a table keeps out", repeat("<div><table><tr><td></div>", 30000), web::kPageTablesTooDeep},
             Case{"a million style rules", "<style>" + repeat("p{}", 1000000) + "</style>",
                  web::kPageTooManyStyleRules},
             Case{"too many words", repeat("字", web::kMaxNodes + 1), web::kPageTooManyNodes},
             Case{"unclosed paragraphs and cells",
                  repeat("<p>段落", 3000) + "<table>" + repeat("<tr><td>格<td>格", 2000), std::nullopt},
             Case{"broken UTF-8 and NULs", std::string("<p>a\xF0\x80\xFE b\0c</p>", 14), std::nullopt},
             Case{"media queries a browser reads",
                  "<style>@media screen and (max-width: 600px), print {p{color:red}}"
                  "@media (min-width:1px) and (orientation:portrait){p{font-size:40px}}@media all{b{color:blue}}"
                  "</style><p>段落</p>",
                  std::nullopt},
             Case{"a media query the engine cannot read",
                  "<style>@media (,ax-width:300px){p{font-size:40px}}</style><p>x", web::kPageContentNotShown},
         }) {
        SCOPED_TRACE(c.name);
        server.enqueueFor("/h.html", Answer::ok(c.body, "text/html"));
        const std::string url = server.url("/h.html");
        if (c.error) EXPECT_EQ(load(url), failed(url, d, *c.error));
        else EXPECT_EQ(load(url), finished(url));
    }
    // A picture that claims 100000 x 100000 pixels fails alone and keeps its box.
    server.enqueueFor("/huge.png", Answer::ok(pngClaiming(100000, 100000), "image/png"));
    server.enqueueFor(
        "/p.html",
        Answer::ok(page("<img src=\"huge.png\" width=\"120\" height=\"300\"><p id=\"after\">后</p>"), "text/html"));
    EXPECT_EQ(load(server.url("/p.html")), finished(server.url("/p.html")));
    EXPECT_EQ(server.requests().back().target, "/huge.png");
    EXPECT_GE(shown().anchorPosition("after")->y, 300);
    // A link to a script or to this device's files is never followed.
    server.enqueueFor(
        "/l.html", Answer::ok(page("<a href=\"javascript:steal()\">脚本</a><p><a href=\"file:///etc/passwd\">文件</a>"),
                              "text/html"));
    load(server.url("/l.html"));
    const std::size_t loads = web->loadLog().size();
    recorder->events.clear();
    EXPECT_TRUE(ui::test::tapText(env.window(), "脚本"));
    EXPECT_TRUE(ui::test::tapText(env.window(), "文件"));
    ui::test::runUntilIdle();
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_EQ(web->loadLog().size(), loads);
}

// Holds the pages built on the serial worker until the test lets them go.
class Latch {
public:
    Latch() {
        web::PageEngine::setBuildHookForTesting([this] {
            std::unique_lock lock(mutex_);
            ++entered_;
            cv_.notify_all();
            cv_.wait(lock, [&] { return open_; });
        });
    }
    ~Latch() {
        open();
        web::PageEngine::setBuildHookForTesting(nullptr);
    }
    int entered() {
        std::lock_guard lock(mutex_);
        return entered_;
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        cv_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    int entered_ = 0;
    bool open_ = false;
};

// The page is built and laid out off the main thread: while it is, the run loop turns (a
// timer on the manual clock fires, the view takes a new load), and a page built for a load
// that was replaced or a view that has gone is dropped when it comes.
TEST_F(WebViewTest, TheMainThreadTurnsWhileAPageIsLaidOut) {
    fnd::ScopedManualClock clock;
    server.enqueueFor("/a.html", Answer::ok(page("<p>甲</p>", "<title>甲</title>"), "text/html"));
    server.enqueueFor("/b.html", Answer::ok(page("<p>乙</p>", "<title>乙</title>"), "text/html"));
    {
        Latch latch;
        recorder->events.clear();
        web->loadRequest(ui::URLRequest{server.url("/a.html")});
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return latch.entered() == 1; }, 20.0));
        bool fired = false;
        auto timer = fnd::RunLoop::main().performAfterDelay(0.5, [&] { fired = true; });
        ui::test::advance(0.5);
        EXPECT_TRUE(fired);
        EXPECT_TRUE(web->isLoading());
        EXPECT_TRUE(engine().isLayingOut());
        EXPECT_FALSE(engine().page());
        // Another page is asked for while the first is held: the first never shows. Pages are
        // built one after another: the second once the first has ended.
        web->loadRequest(ui::URLRequest{server.url("/b.html")});
        latch.open();
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return latch.entered() == 2; }, 20.0));
        settle();
    }
    EXPECT_EQ(shown().title(), "乙");
    EXPECT_EQ(recorder->events.back(), "finish");
    EXPECT_EQ(std::count(recorder->events.begin(), recorder->events.end(), "finish"), 1);
    // A narrower view lays the page out again the same way; its layout shows till then.
    {
        Latch latch;
        web->setFrame(ui::Rect(0, 0, 200, 400));
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return latch.entered() == 1; }, 20.0));
        ui::test::advance(0.5);
        EXPECT_EQ(shown().layoutWidth(), 320);
        latch.open();
        settle();
        EXPECT_EQ(shown().layoutWidth(), 200);
    }
    // A view that has gone while its page was built: the page is dropped, no one is told.
    server.enqueueFor("/a.html", Answer::ok(page("<p>甲</p>", "<title>甲</title>"), "text/html"));
    {
        Latch latch;
        auto gone = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 400));
        auto told = std::make_shared<Recorder>();
        gone->setDelegate(told.get());
        gone->loadRequest(ui::URLRequest{server.url("/a.html")});
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return latch.entered() == 1; }, 20.0));
        told->events.clear();
        gone.reset();
        latch.open();
        fnd::drainQueuesForTesting();
        ui::test::runUntilIdle();
        EXPECT_TRUE(told->events.empty());
    }
}

// Articles read one after another: what their pages left free in the heaps is given back
// once the program has been idle a while, not as each reader closes, when the next
// article's layout would touch it anew.
TEST_F(WebViewTest, WhatPagesLeaveFreeIsGivenBackOnceTheProgramIsIdle) {
    fnd::ScopedManualClock clock;
    // Whatever earlier pages asked for is given back first.
    ui::test::advance(3 * fnd::kIdleBeforeGivingBackSeconds);
    fnd::drainQueuesForTesting();
    const int before = fnd::freeMemoryGivenBackForTesting();
    for (int i = 0; i < 4; ++i) {
        web->loadHTMLStringBaseURL(page("<p>第" + std::to_string(i) + "篇</p>"), "http://school.example/a.html");
        settle();
        ASSERT_TRUE(engine().page());
        web->removeFromSuperview();
        web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 400));
        fnd::drainQueuesForTesting();
        ui::test::advance(fnd::kIdleBeforeGivingBackSeconds / 2);  // the student picks the next one
    }
    fnd::drainQueuesForTesting();
    EXPECT_EQ(fnd::freeMemoryGivenBackForTesting(), before);
    ui::test::advance(2 * fnd::kIdleBeforeGivingBackSeconds);
    fnd::drainQueuesForTesting();
    EXPECT_EQ(fnd::freeMemoryGivenBackForTesting(), before + 1);
    ui::test::advance(10 * fnd::kIdleBeforeGivingBackSeconds);
    fnd::drainQueuesForTesting();
    EXPECT_EQ(fnd::freeMemoryGivenBackForTesting(), before + 1);
}

// Pages of a few kilobytes that held the whole program: each ends drawn or given up (those
// over their budget with one line in the log naming why), and the view stays blank then.
TEST_F(WebViewTest, HostileArticlesEndDrawnOrGivenUp) {
    auto repeat = [](const std::string& s, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    std::string rules;
    for (int i = 0; i < 2000; ++i) rules += ".c" + std::to_string(i) + " div span{color:red}";
    struct Case {
        std::string name, body;
        web::PageBudget budget;
        std::optional<int> error;  // none: the page shows
        std::string logged;        // what the log line names
    };
    const web::PageBudget normal;
    for (const Case& c : {
             Case{"tables nested 20 deep", repeat("<table><tr><td>", 20) + "字" + repeat("</td></tr></table>", 20),
                  normal, web::kPageTablesTooDeep, "nests its tables"},
             Case{"a span of 2^31 - 1 columns", "<table><tr><td colspan=\"2147483647\">字</td><td>字</td></tr></table>",
                  normal, std::nullopt, ""},
             Case{"style rules matched against every element",
                  "<style>" + rules + "</style>" + repeat("<div><span>字</span></div>", 6000),
                  web::PageBudget{0.2, normal.memoryBytes}, web::kPageTooSlow, "processor time"},
             Case{"a paragraph of spans", "<p>" + repeat("<span>词 </span>", 20000) + "</p>",
                  web::PageBudget{0.2, normal.memoryBytes}, web::kPageTooSlow, "processor time"},
             Case{"spans over a memory budget", "<p>" + repeat("<span>词 </span>", 20000) + "</p>",
                  web::PageBudget{100, 4u * 1024u * 1024u}, web::kPageTooMuchMemory, "MB to lay out"},
         }) {
        SCOPED_TRACE(c.name);
        // Memory the allocator kept from earlier pages goes back, so this page's growth shows.
        malloc_trim(0);
        auto fresh = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, 400));
        fresh->setDelegate(recorder.get());
        fresh->setScalesPageToFit(true);
        env.window()->addSubview(fresh);
        web->removeFromSuperview();
        web = fresh;
        engine().setBudget(c.budget);
        server.enqueueFor("/h.html", Answer::ok(page(c.body), "text/html"));
        const std::string url = server.url("/h.html");
        fnd::LogCapture log;
        if (c.error) {
            EXPECT_EQ(load(url), failed(url, web::kPageErrorDomain, *c.error));
            EXPECT_FALSE(engine().page());
            const auto lines = log.lines();
            ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                                    [](const std::string& l) { return l.rfind("web: ", 0) == 0; }),
                      1);
            EXPECT_TRUE(log.contains("given up")) << log.joined();
            EXPECT_TRUE(log.contains(c.logged)) << log.joined();
        } else {
            EXPECT_EQ(load(url), finished(url));
            EXPECT_TRUE(engine().page());
        }
    }
}

TEST_F(WebViewTest, PagesScaleToFitAsThePhoneDoes) {
    struct Case {
        bool scales;
        std::string viewport;  // the meta's content, none when empty
        int layoutWidth;
        double zoom;
    };
    for (const Case& c : {Case{true, "width=device-width, initial-scale=1", 320, 1.0}, Case{true, "", 980, 320.0 / 980},
                          Case{true, "width=640", 640, 0.5}, Case{true, "initial-scale=2", 200, 1.6},
                          Case{false, "", 320, 1.0}, Case{false, "width=980", 320, 1.0}}) {
        SCOPED_TRACE(c.viewport + (c.scales ? " scaled" : ""));
        web->setScalesPageToFit(c.scales);
        const std::string meta = c.viewport.empty() ? "" : "<meta name=\"viewport\" content=\"" + c.viewport + "\">";
        server.enqueueFor("/s.html",
                          Answer::ok("<html><head>" + meta + "</head><body><p>文字</p></body></html>", "text/html"));
        load(server.url("/s.html"));
        EXPECT_EQ(shown().layoutWidth(), c.layoutWidth);
        EXPECT_NEAR(shown().zoom(), c.zoom, 1e-9);
        EXPECT_NEAR(web->scrollView()->contentSize().width, 320, 1);
    }
    // A wider page than its layout shows whole; a narrower view lays it out again.
    server.enqueueFor("/w.html", Answer::ok(page("<table width=\"640\"><tr><td>宽</td></tr></table>"), "text/html"));
    web->setScalesPageToFit(true);
    load(server.url("/w.html"));
    EXPECT_LT(shown().zoom(), 0.55);
    EXPECT_NEAR(web->scrollView()->contentSize().width, 320, 1);
}

TEST_F(WebViewTest, LinkTapsAskTheDelegateAndKeepAHistory) {
    server.setDefault(Answer::ok(page("<p><a href=\"b.html\">下一页</a></p><p><a href=\"#end\">到底</a></p>"
                                      "<div style=\"height:2000px\"></div><p id=\"end\">底</p>"),
                                 "text/html"));
    const std::string a = server.url("/a.html"), b = server.url("/b.html");
    load(a);
    recorder->events.clear();
    ASSERT_TRUE(ui::test::tapText(env.window(), "下一页"));
    settle();
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"should " + std::to_string(kLink) + " " + b, "start", "finish"}));
    EXPECT_EQ(web->request()->url, b);
    ASSERT_TRUE(web->canGoBack());
    recorder->events.clear();
    web->goBack();
    settle();
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"should " + std::to_string(kBackForward) + " " + a, "start", "finish"}));
    EXPECT_TRUE(web->canGoForward());
    // A refused link loads nothing; the history stays.
    recorder->refuse = true;
    recorder->events.clear();
    ASSERT_TRUE(ui::test::tapText(env.window(), "下一页"));
    ui::test::runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"should " + std::to_string(kLink) + " " + b}));
    EXPECT_EQ(web->request()->url, a);
    EXPECT_TRUE(web->canGoForward());
    // So does a refused step forward: the view stays where it is in its history.
    recorder->events.clear();
    web->goForward();
    ui::test::runUntilIdle();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"should " + std::to_string(kBackForward) + " " + b}));
    EXPECT_EQ(web->request()->url, a);
    EXPECT_TRUE(web->canGoForward());
    EXPECT_FALSE(web->canGoBack());
    // A link to a place in the page shows that place.
    recorder->refuse = false;
    ASSERT_TRUE(ui::test::tapText(env.window(), "到底"));
    settle();
    EXPECT_GT(web->scrollView()->contentOffset().y, 1000);
}

// The page's white ground covers what is under the web view, before a page shows and with
// one: a frame that leaves out what it covers is the frame drawn whole (over a stale frame,
// a pixel nobody drew would show).
TEST_F(WebViewTest, WhatThePagesGroundCoversIsLeftOutWithoutAHole) {
    env.window()->setBackgroundColor(ui::Color::rgb(200, 30, 30));
    web->setFrame(ui::Rect(10.5, 30.5, 280, 300));
    const auto same = [&] {
        render::Options o;
        o.size = ui::Size{320, 400};
        o.scale = 1.35;
        const ui::Size px = render::pixelSize(o);
        const int w = static_cast<int>(px.width), h = static_cast<int>(px.height);
        auto frame = [&](bool skipCovered) {
            std::vector<unsigned char> memory(static_cast<std::size_t>(w) * h * 4, 0x5A);
            o.skipCovered = skipCovered;
            EXPECT_TRUE(render::renderInto(env.window(), o, render::Pixels{memory.data(), w, h, w * 4}));
            return memory;
        };
        // What the first frame's layout set going is done before the two are drawn.
        (void)frame(true);
        ui::test::runUntilIdle();
        const auto whole = frame(false), lessCovered = frame(true);
        // The web view's pixels (what else the window shows may move between two frames).
        const ui::Rect area = web->frame();
        for (int y = static_cast<int>(std::ceil(area.minY() * o.scale)); y < std::floor(area.maxY() * o.scale); ++y)
            for (int x = static_cast<int>(std::ceil(area.minX() * o.scale)); x < std::floor(area.maxX() * o.scale);
                 ++x) {
                const auto i = (static_cast<std::size_t>(y) * w + x) * 4;
                if (!std::equal(&whole[i], &whole[i] + 4, &lessCovered[i])) {
                    ADD_FAILURE() << "pixel " << x << ", " << y;
                    return false;
                }
            }
        return true;
    };
    EXPECT_TRUE(same());
    // A page on the ground under it, one on its own opaque ground, and one whose ground
    // leaves a margin round it.
    for (const std::string head :
         {"", "<style>body{background:#ffe}</style>", "<style>html{margin:30px}body{background:#ffe}</style>",
          "<style>html{background:#ffe;border-radius:40px}</style>",
          "<style>body{background:#ffe;border-radius:40px;margin:0}</style>"}) {
        SCOPED_TRACE(head);
        server.enqueueFor("/p.html",
                          Answer::ok(page("<p>第一段</p><p style='background:#eef'>第二段</p>", head), "text/html"));
        EXPECT_EQ(load(server.url("/p.html")), finished(server.url("/p.html")));
        EXPECT_TRUE(same());
    }
}

TEST_F(WebViewTest, PicturesAreDrawnWhenTheyArriveAndAFailedOneKeepsItsBox) {
    ui::Image picture(200, 100);
    std::fill(picture.rgba.begin(), picture.rgba.end(), std::uint8_t{200});
    server.enqueueFor("/late.png", Answer::ok(net::encodePNG(picture), "image/png").delay(0.3));
    server.enqueueFor("/p.html",
                      Answer::ok(page("<img src=\"late.png\"><img src=\"gone.png\" width=\"50\" height=\"80\">"
                                      "<p id=\"after\">后</p>"),
                                 "text/html"));
    recorder->events.clear();
    web->loadRequest(ui::URLRequest{server.url("/p.html")});
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return !web->isLoading(); }, 10.0));
    // The page shows before its pictures; the missing one's box is there from the start.
    EXPECT_EQ(engine().picturesLoading(), 2u);
    const double before = shown().anchorPosition("after")->y;
    EXPECT_GE(before, 80);
    // A picture is drawn from the moment it arrives, so the screen is marked then, not only
    // by the layout that follows it.
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return engine().picturesLoading() < 2; }, 10.0));
    ui::display::drawn();
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return engine().picturesLoading() == 0; }, 10.0));
    EXPECT_TRUE(ui::display::isMarked());
    settle();
    EXPECT_GE(shown().anchorPosition("after")->y, 100);
    EXPECT_EQ(recorder->events.back(), "finish");
    // The picture is in the image cache, under its address.
    EXPECT_TRUE(net::ImageCache::shared().imageFromMemoryCacheForKey(server.url("/late.png")));
}

}  // namespace

// The news tab: the news record, the news cell and its picture policy, the list's refresh,
// paging and opening, and the reader.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "NoticesTestSupport.h"
#include "app/AppAlerts.h"
#include "platform/image/ImageCache.h"
#include "platform/image/ImageCodec.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "screens/notices/PelxSchoolNewsCell.h"
#include "screens/notices/SchoolNewsViewController.h"
#include "screens/notices/VQNewsWebViewController.h"
#include "store/SettingHelper.h"
#include "support/render/ImageCompare.h"
#include "support/render/ListEnd.h"

namespace {

const std::string kNewsPath = "/KEY/PELXNewsService.asmx";

struct Item {
    long id;
    bool picture = true;
    std::string title = {};
};

// A news row as the service writes it.
std::string newsRow(const Item& item, const std::string& base) {
    const std::string id = std::to_string(item.id);
    const std::string title = item.title.empty() ? "新闻" + id : item.title;
    return "<PublicStruct><Id>" + id + "</Id><Kcid>校园</Kcid><Bname>" + title + "</Bname><Lesson>摘要" + id +
           "</Lesson><Begintime>2026-03-02 08:00</Begintime><Week>2026-03-02</Week><Extend1>" +
           (item.picture ? base + "pictures/" + id + ".png" : "") + "</Extend1><Teacher>" +
           (item.picture ? base + "pictures/" + id + "s.png" : "") + "</Teacher><Extend2>" +
           (item.picture ? "1" : "0") + "</Extend2><Weeknum>" + base + "news/" + id + ".html</Weeknum></PublicStruct>";
}

class NewsTest : public noticestest::NoticesTest {
protected:
    void SetUp() override {
        NoticesTest::SetUp();
        facade->setPELXNewsServiceUrl_Key(server.url(kNewsPath));
        net::ImageCache::shared().clearDisk();
        net::ImageCache::shared().clearMemory();
        server.setDefault(testsupport::Answer::withStatus(404));
    }
    // The school's next answer to a news request; late: after that many seconds; asked: the
    // fields of the request it is meant for, where another is on its way.
    void answerNews(const std::vector<Item>& items, double late = 0, std::vector<std::string> asked = {}) {
        server.enqueueFor(kNewsPath, newsAnswer(items).delay(late).forOperation("GetNewsList", std::move(asked)));
    }
    testsupport::Answer newsAnswer(const std::vector<Item>& items) const {
        std::string rows;
        for (const auto& i : items) rows += newsRow(i, server.url("/"));
        return testsupport::Answer::ok(
            testsupport::soap11Answer("GetNewsList", "<GetNewsListResult>" + rows + "</GetNewsListResult>"),
            shelltest::kSoap11Type);
    }
    static std::vector<Item> ids(long from, long to) {
        std::vector<Item> items;
        for (long id = from; id >= to; --id) items.push_back({id, id % 2 == 0});
        return items;
    }
    void storeNews(const std::vector<Item>& items) {
        for (const auto& i : items) {
            PelxSchoolNewsModel m;
            m.newsId = i.id;
            m.newsTitle = "新闻" + std::to_string(i.id);
            m.hasImage = i.picture ? "1" : "0";
            store().insertSchoolNews(m);
        }
    }
    // The (news_id, topnum) of every news request, in order.
    std::vector<std::pair<std::string, std::string>> newsAsks() const {
        std::vector<std::pair<std::string, std::string>> asks;
        const auto field = [](const std::string& body, const std::string& name) {
            const auto at = body.find(":" + name + ">");
            if (at == std::string::npos) return std::string("?");
            const auto start = at + name.size() + 2;
            return body.substr(start, body.find('<', start) - start);
        };
        for (const auto& b : bodiesOf("GetNewsList")) asks.emplace_back(field(b, "news_id"), field(b, "topnum"));
        return asks;
    }
    void show() {
        news = std::make_shared<SchoolNewsViewController>();
        news->awakeFromNib();
        nav = std::make_shared<ui::NavigationController>(news);
        ui.show(nav);
        settle();
        news->tableView()->layoutIfNeeded();
    }
    // Stores each run of news and shows the list without its first appearance's refresh.
    void showStored(std::initializer_list<std::vector<Item>> runs) {
        for (const auto& run : runs) storeNews(run);
        app->setIsNetConnected(false);
        show();
        app->setIsNetConnected(true);
    }
    std::vector<long> shownIds() const {
        std::vector<long> out;
        for (const auto& m : news->dataArray()) out.push_back(static_cast<long>(m.newsId.value_or(-1)));
        return out;
    }
    std::shared_ptr<PelxSchoolNewsCell> cell(int row) {
        news->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<PelxSchoolNewsCell>(news->tableView()->cellForRowAtIndexPath({0, row}));
    }
    void scrollToBottom() {
        scrollToBottomWithoutWaiting();
        settle();
        news->tableView()->layoutIfNeeded();
    }
    // Scrolls to the foot of the list without a drag and taps the footer; its page comes.
    void tapFooter() {
        auto table = news->tableView();
        table->setContentOffset({0, std::max(0.0, table->contentSize().height - table->bounds().height())});
        table->layoutIfNeeded();
        news->loadMoreButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        settle();
        table->layoutIfNeeded();
    }
    std::string footer() const { return news->loadMoreButton()->currentTitle(); }
    bool bannerShown() const { return news->view()->viewWithTag(AppAlerts::kNoNetworkBannerTag) != nullptr; }
    // What the pull's header says while it is open; "" when it is closed.
    std::string headerSays() const {
        const auto& header = news->refreshHeaderView();
        return header->state() == ZEBPullRefreshLoading ? header->statusLabel()->text() : "";
    }
    // A pull from the top of the list; its refresh comes.
    void pull() {
        news->tableView()->setContentOffset({0, 0});
        ui::test::pullDown(news->tableView(), 80);
        ui::test::advance(0.1);
        settle();
    }
    using Asks = std::vector<std::pair<std::string, std::string>>;

    // The pull-up's load starts; its answer is not waited for.
    void scrollToBottomWithoutWaiting() {
        auto table = news->tableView();
        ui::test::drag(table, {0, table->contentSize().height - table->bounds().height() + 40});
        ui::test::advance(0.1);
    }

    std::shared_ptr<SchoolNewsViewController> news;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(NewsTest, StoredRowsBecomeRecords) {
    // Only the set columns are written; an empty column reads as 0, false or "".
    PelxSchoolNewsModel partial;
    partial.newsId = 9;
    partial.newsTitle = "只有标题";
    store().insertSchoolNews(partial);
    const auto rows = store().selectFromTable("T_SCHOOL_NEWS");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_TRUE(rows[0].at("newsUrl").isNull());
    EXPECT_TRUE(rows[0].at("hasRead").isNull());
    const auto back = store().querySchoolNewsByNewsId(9);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].newsUrl, "");
    EXPECT_FALSE(back[0].hasRead.value_or(false));
    EXPECT_EQ(back[0].newsTitle, "只有标题");
}

TEST_F(NewsTest, TheCellLaysOutTheTopNewsAndListRows) {
    const auto laidOut = [](PelxSchoolNewsModel m, bool top) {
        auto c = std::make_shared<PelxSchoolNewsCell>();
        c->setFrame({0, 0, 320, top ? 190.0 : 110.0});
        c->setSchoolNewsModel(std::move(m));
        c->setIsTopNews(top);
        c->layoutSubviews();
        return c;
    };
    PelxSchoolNewsModel m;
    m.newsTitle = "我校举办第十二届校园科技文化节";
    m.newsDescription = "摘要";
    m.newsPublishDate = "2026-03-02 08:00";
    m.kcid = "校园";
    m.newsImage = "";
    m.newsBigImage = "";
    // The top news: the picture, and the title band grows upward from its lower edge.
    for (const std::string& title : {std::string("短标题"), std::string(40, 'W')}) {
        m.newsTitle = title;
        auto top = laidOut(m, true);
        const double h = ui::TextMetrics::sizeWithFontConstrainedToSize(title, ui::Font::boldSystemFont(17),
                                                                        {308, 1000}, ui::LineBreakMode::CharWrap)
                             .height;
        EXPECT_EQ(top->newsImage()->frame(), ui::Rect(6, 10, 308, 170));
        EXPECT_EQ(top->newsTitleLabel()->frame(), ui::Rect(6, 175 - h, 308, h + 5));
        EXPECT_DOUBLE_EQ(top->newsTitleLabel()->frame().maxY(), 180);
        EXPECT_TRUE(top->newsContentLabel()->isHidden());
        EXPECT_TRUE(top->newsTimeImage()->isHidden());
        ASSERT_TRUE(top->newsImage()->image());
        EXPECT_EQ(top->newsImage()->image()->name, "defaultnews.png");
    }
    // List rows: with and without a picture, read or not.
    struct Case {
        std::optional<std::string> hasImage;
        bool read;
        ui::Rect title, content, time;
        bool picture;
    };
    const Case cases[] = {
        {"0", false, {7, 5, 308, 21}, {7, 31, 308, 54}, {22, 88, 80, 21}, false},
        {"1", true, {106, 5, 208, 21}, {106, 31, 208, 54}, {121, 88, 80, 21}, true},
        {std::nullopt, false, {106, 5, 208, 21}, {106, 31, 208, 54}, {121, 88, 80, 21}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hasImage.value_or("<none>"));
        m.hasImage = c.hasImage;
        m.hasRead = c.read;
        m.newsImage = "http://127.0.0.1:1/never.png";
        auto row = laidOut(m, false);
        EXPECT_EQ(row->newsTitleLabel()->frame(), c.title);
        EXPECT_EQ(row->newsContentLabel()->frame(), c.content);
        EXPECT_EQ(row->newsTimeLabel()->frame(), c.time);
        EXPECT_EQ(!row->newsImage()->isHidden(), c.picture);
        EXPECT_EQ(row->newsKindLabel()->text(), "校园");
        const ui::Color grey = ui::Color::white(2.0 / 3);
        EXPECT_EQ(row->newsTitleLabel()->textColor(), c.read ? grey : ui::Color::black());
        for (const auto& l : {row->newsContentLabel(), row->newsTimeLabel(), row->newsKindLabel()})
            EXPECT_EQ(l->textColor(), c.read ? grey : ui::Color::white(1.0 / 3));
        if (c.picture) {
            EXPECT_EQ(row->newsImage()->frame(), ui::Rect(6, 5, 96, 96));
            EXPECT_EQ(row->newsImage()->image()->name, "defaultnewssmall.png");
        }
    }
}

TEST_F(NewsTest, TheTimeShowsWhatFitsItsLabelWhole) {
    const ui::Font font = ui::Font::systemFont(13);
    const std::pair<const char*, const char*> cases[] = {
        {"2026-03-02 08:00", "2026-03-02"},   {"2026-03-02 08:30:00", "2026-03-02"},
        {"2026-03-02", "2026-03-02"},         {"08:30", "08:30"},
        {"2026年03月02日 08:30", "03月02日"},
    };
    for (const auto& [published, shown] : cases) {
        SCOPED_TRACE(published);
        EXPECT_EQ(PelxSchoolNewsCell::timeText(published, font, 80), shown);
        // As a list row draws it: whole, without an ellipsis.
        PelxSchoolNewsModel m;
        m.newsPublishDate = published;
        m.hasImage = "0";
        auto row = std::make_shared<PelxSchoolNewsCell>();
        row->setFrame({0, 0, 320, 110});
        row->setSchoolNewsModel(m);
        row->layoutSubviews();
        EXPECT_EQ(row->newsTimeLabel()->displayedLines(), (std::vector<std::string>{shown}));
    }
    // A text that holds no date is left for the label to cut.
    EXPECT_EQ(PelxSchoolNewsCell::timeText("昨天下午三点半发布的消息", font, 80), "昨天下午三点半发布的消息");
}

TEST_F(NewsTest, PicturesFollowTheSettingAndTheConnection) {
    ui::Image pixels(4, 4);
    for (auto& b : pixels.rgba) b = 200;
    const std::string png = net::encodePNG(pixels);
    struct Case {
        const char* name;
        bool loadImage;
        net::NetworkStatus route;
        bool cachedBefore;
        std::string body;
        bool downloads, shows;
    };
    const Case cases[] = {
        {"on, Wi-Fi", true, net::NetworkStatus::ReachableViaWiFi, false, png, true, true},
        {"on, cellular", true, net::NetworkStatus::ReachableViaWWAN, false, png, true, true},
        {"off, Wi-Fi", false, net::NetworkStatus::ReachableViaWiFi, false, png, true, true},
        {"off, cellular, never loaded", false, net::NetworkStatus::ReachableViaWWAN, false, png, false, false},
        {"off, cellular, loaded before", false, net::NetworkStatus::ReachableViaWWAN, true, png, false, true},
        {"not a picture", true, net::NetworkStatus::ReachableViaWiFi, false, "<html>", true, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.clearRequests();
        const std::string path = "/pictures/" + std::to_string(++n) + ".png";
        const std::string address = server.url(path);
        if (c.cachedBefore) net::ImageCache::shared().storeImage(std::make_shared<ui::Image>(pixels), address);
        SettingHelper::sharedInstance()->setLoadImage(c.loadImage);
        route->setStatus(c.route);
        server.enqueueFor(path, testsupport::Answer::ok(c.body, "image/png"));
        ui::ImageView view;
        bool done = false;
        PelxSchoolNewsCell::loadPicture(view, address, PelxSchoolNewsCell::kRowPlaceholder,
                                        [&](net::ImagePtr, const std::string&, const std::string&) { done = true; });
        ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return done; }, 5));
        EXPECT_EQ(server.requests().size(), c.downloads ? 1u : 0u);
        ASSERT_TRUE(view.image());
        EXPECT_EQ(view.image()->name.empty(), c.shows) << view.image()->name;  // the placeholder has a name
        if (c.downloads && c.shows) {
            EXPECT_TRUE(net::ImageCache::shared().diskImageExistsWithKey(address));
        }
    }
    // An address that is not a web address leaves the placeholder and fetches nothing.
    for (const std::string address : {"", "file:///etc/passwd", "javascript:alert(1)"}) {
        ui::ImageView view;
        PelxSchoolNewsCell::loadPicture(view, address, PelxSchoolNewsCell::kTopPlaceholder);
        settle();
        ASSERT_TRUE(view.image());
        EXPECT_EQ(view.image()->name, "defaultnews.png") << address;
    }
}

TEST_F(NewsTest, ARefreshStoresOnlyNewItemsAndPutsAPictureOnTop) {
    storeNews({{105, false}, {104, false}});
    store().updateSchoolNewsWithNewsId(105);
    answerNews({{106, false}, {105, false}, {104, true}, {103, false}});
    show();
    EXPECT_EQ(newsAsks(), (std::vector<std::pair<std::string, std::string>>{{"0", "10"}}));
    // 104 keeps the picture it was first stored without; 103 comes with none: 106 leads.
    EXPECT_EQ(shownIds(), (std::vector<long>{106, 105, 104, 103}));
    EXPECT_EQ(store().selectFromTable("T_SCHOOL_NEWS").size(), 4u);
    EXPECT_TRUE(store().querySchoolNewsByNewsId(105)[0].hasRead.value_or(false));
    EXPECT_FALSE(news->isRefreshing());

    // A picture further down comes to the top, the others keep their order.
    SchoolNewsViewController::News list(4);
    for (int i = 0; i < 4; ++i) {
        list[static_cast<std::size_t>(i)].newsId = i;
        list[static_cast<std::size_t>(i)].hasImage = i == 2 ? "1" : "0";
    }
    SchoolNewsViewController::getHeaderNews(list);
    std::vector<std::int64_t> order;
    for (const auto& m : list) order.push_back(*m.newsId);
    EXPECT_EQ(order, (std::vector<std::int64_t>{2, 0, 1, 3}));
}

TEST_F(NewsTest, PullingUpPagesFromTheStoreOrAsksTheSchool) {
    // 100 to 91 and 89 to 80 stored, 90 missing: the school is asked although older items
    // are stored, and the next page is read from the store.
    showStored({ids(100, 91), ids(89, 80)});
    EXPECT_EQ(shownIds().size(), 10u);
    EXPECT_TRUE(newsAsks().empty());
    answerNews({});
    scrollToBottom();
    EXPECT_EQ(newsAsks(), (std::vector<std::pair<std::string, std::string>>{{"91", "-10"}}));
    // The school gave nothing: the stored page below comes all the same.
    ASSERT_EQ(shownIds().size(), 20u);
    EXPECT_EQ(shownIds()[10], 89);
    EXPECT_EQ(news->loadMoreButton()->currentTitle(), "上拉查看更多...");

    // The store holds 79 now: the next page comes from the store alone.
    storeNews(ids(79, 75));
    scrollToBottom();
    EXPECT_EQ(shownIds().size(), 25u);
    EXPECT_EQ(shownIds()[20], 79);
    EXPECT_EQ(newsAsks().size(), 1u);
    EXPECT_EQ(news->loadMoreButton()->currentTitle(), "上拉查看更多...");
    EXPECT_FALSE(news->isLoadingMore());
}

// The school's short page is no end while older news is stored below it; the list ends
// where the school has nothing older and the store nothing below the rows, and the footer
// says so. A refresh that fails then leaves the end as it was.
TEST_F(NewsTest, AShortPageFromTheSchoolGoesOnWithTheStoredNewsBelowIt) {
    showStored({ids(100, 91), ids(85, 76)});
    answerNews(ids(90, 86));  // five: fewer than a page
    scrollToBottom();
    EXPECT_EQ(newsAsks(), (Asks{{"91", "-10"}}));
    ASSERT_EQ(shownIds().size(), 20u);
    EXPECT_EQ(shownIds().back(), 81);
    EXPECT_EQ(footer(), "上拉查看更多...");
    // The store holds 80: the five below come from it alone.
    scrollToBottom();
    ASSERT_EQ(shownIds().size(), 25u);
    EXPECT_EQ(shownIds().back(), 76);
    EXPECT_EQ(newsAsks().size(), 1u);
    EXPECT_EQ(footer(), "上拉查看更多...");
    // Nothing older at the school, nothing below in the store: the end.
    answerNews({});
    scrollToBottom();
    EXPECT_EQ(newsAsks(), (Asks{{"91", "-10"}, {"76", "-10"}}));
    EXPECT_EQ(shownIds().size(), 25u);
    EXPECT_EQ(footer(), "无更多数据...");
    scrollToBottom();
    tapFooter();
    EXPECT_EQ(newsAsks().size(), 2u);
    EXPECT_EQ(footer(), "无更多数据...");

    server.enqueueFor(kNewsPath, testsupport::Answer::withStatus(500));
    pull();
    EXPECT_EQ(headerSays(), "获取数据失败～");
    EXPECT_EQ(shownIds().size(), 25u);
    EXPECT_EQ(footer(), "无更多数据...");
    // A refresh that came starts the list again: the next page comes from the store.
    answerNews(ids(110, 101));
    pull();
    ASSERT_EQ(shownIds().front(), 110);
    EXPECT_EQ(footer(), "上拉查看更多...");
    scrollToBottom();
    EXPECT_EQ(shownIds().size(), 20u);
    EXPECT_EQ(shownIds().back(), 91);
    EXPECT_EQ(newsAsks().size(), 4u);
}

TEST_F(NewsTest, TheFooterShowsLoadingAndStartsOneLoadAtATime) {
    storeNews({{100, true}});
    app->setIsNetConnected(false);
    show();
    app->setIsNetConnected(true);
    server.enqueueFor(
        kNewsPath,
        testsupport::Answer::ok(testsupport::soap11Answer("GetNewsList", ""), shelltest::kSoap11Type).delay(0.3));
    const auto tapFooter = [&] { news->loadMoreButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside); };
    tapFooter();
    EXPECT_EQ(news->loadMoreButton()->currentTitle(), "加载中...");
    EXPECT_TRUE(news->isLoadingMore());
    tapFooter();  // ignored while the first runs
    settle();
    EXPECT_EQ(newsAsks().size(), 1u);
    // The answer held no list: the footer says so, and a tap asks again.
    EXPECT_EQ(news->loadMoreButton()->currentTitle(), screenkit::kPageFailedTitle);
    EXPECT_FALSE(news->loadMoreIndicator()->isAnimating());

    // Offline: the banner, the footer back at once, and the stored page still read, once
    // however often the footer is tapped meanwhile.
    storeNews(ids(99, 90));
    app->setIsNetConnected(false);
    tapFooter();
    EXPECT_EQ(news->loadMoreButton()->currentTitle(), "上拉查看更多...");
    EXPECT_TRUE(news->view()->viewWithTag(AppAlerts::kNoNetworkBannerTag));
    tapFooter();
    settle();
    const auto shown = shownIds();
    EXPECT_EQ(shown.size(), 11u);
    EXPECT_EQ(std::set<long>(shown.begin(), shown.end()).size(), shown.size());
    EXPECT_EQ(newsAsks().size(), 1u);
    EXPECT_FALSE(news->isLoadingMore());
}

// The list at its end while its next page comes, in the tab container as the student sees
// it, drawn at 1366 × 768 and at 3840 × 2160: the last row and the footer, its spinner and
// its words, whole above the tab bar.
TEST_F(NewsTest, AtItsEndTheLastRowAndTheFooterShowAboveTheTabBar) {
    storeNews(ids(120, 101));
    app->setIsNetConnected(false);
    news = std::make_shared<SchoolNewsViewController>();
    news->awakeFromNib();
    const auto tabs = campus_test::inTabContainer(news);
    ui.show(tabs);
    settle();
    app->setIsNetConnected(true);
    answerNews(ids(100, 91), 0.3);
    news->loadMoreButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    ASSERT_EQ(footer(), "加载中...");
    ASSERT_TRUE(news->loadMoreIndicator()->isAnimating());
    for (const double scale : {1.35, 3.80})
        EXPECT_TRUE(campus_test::endShowsAboveBar(ui.window(), *news->tableView(), *tabs->tabBar(), scale, "news-end"))
            << scale;
    settle();
}

// A refresh that failed says so in its header and leaves the stored rows; while the school
// fails, the footer's tap and a pull-up page through the stored news, a failed older page is
// asked for again by the tap, and a pull asks for the newest again.
TEST_F(NewsTest, AFailedRefreshLeavesTheStoredNewsToPageThrough) {
    storeNews(ids(100, 71));
    server.enqueueFor(kNewsPath, testsupport::Answer::withStatus(500));
    show();
    EXPECT_EQ(newsAsks(), (Asks{{"0", "10"}}));
    EXPECT_EQ(shownIds().size(), 10u);
    EXPECT_EQ(headerSays(), "获取数据失败～");
    EXPECT_FALSE(news->isRefreshing());
    EXPECT_EQ(footer(), "上拉查看更多...");
    tapFooter();
    ASSERT_EQ(shownIds().size(), 20u);
    EXPECT_EQ(shownIds().back(), 81);
    scrollToBottom();
    ASSERT_EQ(shownIds().size(), 30u);
    EXPECT_EQ(shownIds().back(), 71);
    EXPECT_EQ(newsAsks().size(), 1u);
    EXPECT_EQ(footer(), "上拉查看更多...");

    // Below the stored news the school is asked, and fails: the footer says so and its tap
    // asks for that page again.
    server.enqueueFor(kNewsPath, testsupport::Answer::withStatus(500));
    scrollToBottom();
    EXPECT_EQ(newsAsks().back(), (std::pair<std::string, std::string>{"71", "-10"}));
    EXPECT_EQ(shownIds().size(), 30u);
    EXPECT_EQ(footer(), screenkit::kPageFailedTitle);
    answerNews(ids(70, 61));
    tapFooter();
    EXPECT_EQ(newsAsks(), (Asks{{"0", "10"}, {"71", "-10"}, {"71", "-10"}}));
    ASSERT_EQ(shownIds().size(), 40u);
    EXPECT_EQ(shownIds().back(), 61);
    EXPECT_EQ(footer(), "上拉查看更多...");

    // The pull asks for the newest again.
    answerNews(ids(110, 101));
    pull();
    EXPECT_EQ(newsAsks().back(), (std::pair<std::string, std::string>{"0", "10"}));
    EXPECT_EQ(shownIds().front(), 110);
    EXPECT_EQ(shownIds().size(), 10u);
}

// With nothing shown there is nothing older to page: the footer asks for the newest, says
// so when that failed, and never says the list has ended before a page was read.
TEST_F(NewsTest, WithNothingShownTheFooterAsksForTheNewest) {
    server.enqueueFor(kNewsPath, testsupport::Answer::withStatus(500));
    show();
    EXPECT_TRUE(shownIds().empty());
    EXPECT_EQ(footer(), screenkit::kPageFailedTitle);
    scrollToBottom();
    EXPECT_EQ(newsAsks(), (Asks{{"0", "10"}, {"0", "10"}}));
    EXPECT_EQ(footer(), screenkit::kPageFailedTitle);
    // The school answers nothing new: the footer still offers the newest.
    answerNews({});
    tapFooter();
    EXPECT_EQ(newsAsks().back(), (std::pair<std::string, std::string>{"0", "10"}));
    EXPECT_EQ(footer(), "上拉查看更多...");
    answerNews(ids(26, 17));
    tapFooter();
    EXPECT_EQ(newsAsks(), (Asks{{"0", "10"}, {"0", "10"}, {"0", "10"}, {"0", "10"}}));
    ASSERT_EQ(shownIds().size(), 10u);
    EXPECT_EQ(footer(), "上拉查看更多...");
    // From the rows shown the footer pages on as ever.
    answerNews(ids(16, 7));
    scrollToBottom();
    EXPECT_EQ(newsAsks().back(), (std::pair<std::string, std::string>{"17", "-10"}));
    EXPECT_EQ(shownIds().size(), 20u);
}

// Stored news below a gap in the ids is shown when the school gives nothing older, whether
// it answers an empty page or fails; the list ends only where neither holds more.
TEST_F(NewsTest, StoredNewsBelowAGapComesWhenTheSchoolGivesNothingOlder) {
    struct Case {
        const char* name;
        bool fails;
        const char* last;  // the footer once neither holds more
    };
    for (const Case& c :
         {Case{"an empty page", false, "无更多数据..."}, Case{"a failure", true, "加载失败，点击重试"}}) {
        SCOPED_TRACE(c.name);
        store().deleteTable("T_SCHOOL_NEWS");
        server.clearRequests();
        showStored({ids(126, 117), ids(109, 101)});
        const auto nothingOlder = [&] {
            if (c.fails) server.enqueueFor(kNewsPath, testsupport::Answer::withStatus(500));
            else answerNews({});
        };
        nothingOlder();
        scrollToBottom();
        EXPECT_EQ(newsAsks(), (Asks{{"117", "-10"}}));
        ASSERT_EQ(shownIds().size(), 19u);
        EXPECT_EQ(shownIds()[10], 109);
        EXPECT_EQ(shownIds().back(), 101);
        EXPECT_EQ(footer(), "上拉查看更多...");
        nothingOlder();
        scrollToBottom();
        EXPECT_EQ(newsAsks(), (Asks{{"117", "-10"}, {"101", "-10"}}));
        EXPECT_EQ(shownIds().size(), 19u);
        EXPECT_EQ(footer(), c.last);
    }
}

// A school that fails a refresh is no network that is down: the header the student pulled
// says the refresh failed, and the banner stays for a network that is down.
TEST_F(NewsTest, AFailedRefreshSaysSoInItsHeaderAndTheBannerIsForTheNetwork) {
    storeNews(ids(100, 91));
    server.enqueueFor(kNewsPath, testsupport::Answer::withStatus(500));
    show();  // the first appearance's refresh
    EXPECT_FALSE(bannerShown());
    EXPECT_EQ(headerSays(), "获取数据失败～");
    EXPECT_EQ(footer(), "上拉查看更多...");
    ui::test::advance(1.2);
    EXPECT_EQ(headerSays(), "");
    EXPECT_EQ(news->refreshHeaderView()->statusLabel()->text(), "下拉刷新...");

    server.enqueueFor(kNewsPath, testsupport::Answer::withStatus(500));
    pull();
    EXPECT_FALSE(bannerShown());
    EXPECT_FALSE(news->isRefreshing());
    EXPECT_EQ(headerSays(), "获取数据失败～");
    // A pull while the header says so asks again.
    answerNews(ids(102, 93));
    pull();
    EXPECT_EQ(shownIds().front(), 102);
    EXPECT_EQ(headerSays(), "");
    ui::test::advance(1.2);
    EXPECT_EQ(shownIds().front(), 102);

    // The network went down while the school was asked: the banner says so.
    server.enqueueFor(kNewsPath, testsupport::Answer::closeWithoutAnswer().delay(0.3));
    news->tableView()->setContentOffset({0, 0});
    ui::test::pullDown(news->tableView(), 80);
    ui::test::advance(0.1);
    ASSERT_TRUE(server.waitForRequests(4));
    app->setIsNetConnected(false);
    settle();
    EXPECT_TRUE(bannerShown());
    EXPECT_EQ(headerSays(), "");
    EXPECT_FALSE(news->isRefreshing());
}

TEST_F(NewsTest, ARefreshThatReplacesTheListDropsAPageStillOnItsWay) {
    const auto range = [](long from, long to) {
        std::vector<long> out;
        for (long id = from; id >= to; --id) out.push_back(id);
        return out;
    };
    storeNews(ids(100, 81));
    app->setIsNetConnected(false);  // no refresh on the first appearance
    show();
    scrollToBottom();  // the second page, from the store
    ASSERT_EQ(shownIds(), range(100, 81));
    app->setIsNetConnected(true);

    // The third page: the store lacks 80, so the school is asked, and answers late.
    answerNews(ids(80, 71), 0.3, {"news_id=81"});
    scrollToBottomWithoutWaiting();
    // Meanwhile a pull brings ten newer items and replaces the list with them.
    answerNews(ids(110, 101), 0, {"news_id=0"});
    news->tableView()->setContentOffset({0, 0});
    ui::test::pullDown(news->tableView(), 80);
    ui::test::advance(0.1);
    settle();
    // Both asked; the server may record the late one after the pull's.
    auto asks = newsAsks();
    std::sort(asks.begin(), asks.end());
    EXPECT_EQ(asks, (std::vector<std::pair<std::string, std::string>>{{"0", "10"}, {"81", "-10"}}));
    EXPECT_EQ(shownIds(), range(110, 101));
    EXPECT_FALSE(news->isLoadingMore());

    // Pulling up goes on from the refreshed list: nothing is skipped.
    scrollToBottom();
    EXPECT_EQ(shownIds(), range(110, 91));
}

// The store a refresh was started with is replaced while the school answers (tests and
// benchmarks replace it; the program closes it at its end): the items are stored nowhere.
TEST_F(NewsTest, ARefreshWhoseStoreWasReplacedMeanwhileStoresNothing) {
    answerNews(ids(10, 1), 0.3);
    news = std::make_shared<SchoolNewsViewController>();
    news->awakeFromNib();
    nav = std::make_shared<ui::NavigationController>(news);
    ui.show(nav);
    ASSERT_TRUE(server.waitForRequests(1));
    DBManager::resetSharedInstanceForTesting();
    (void)store();  // the next store, on the same file
    settle();
    EXPECT_TRUE(store().selectFromTable("T_SCHOOL_NEWS").empty());
    EXPECT_TRUE(shownIds().empty());
}

TEST_F(NewsTest, OfflineTheListNeverRefreshesByItselfAndAPullEndsWithTheBanner) {
    app->setIsNetConnected(false);
    show();
    EXPECT_TRUE(news->tableView()->viewWithTag(SchoolNewsViewController::kEmptyTag));
    ui::test::pullDown(news->tableView(), 80);
    EXPECT_TRUE(news->isRefreshing());
    EXPECT_TRUE(news->view()->viewWithTag(AppAlerts::kNoNetworkBannerTag));
    ui::test::advance(1.1);
    EXPECT_TRUE(news->isRefreshing());
    ui::test::advance(0.1);
    EXPECT_FALSE(news->isRefreshing());
    // Back online, the next appearance does not refresh either; a pull does.
    app->setIsNetConnected(true);
    nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    ui::test::tapBackButton(nav);
    settle();
    const auto refreshes = [&] {
        std::size_t n = 0;
        for (const auto& ask : newsAsks()) n += ask == std::pair<std::string, std::string>{"0", "10"};
        return n;
    };
    EXPECT_EQ(refreshes(), 0u);
    answerNews({{7, true}});
    ui::test::pullDown(news->tableView(), 80);
    ui::test::advance(0.1);
    settle();
    EXPECT_EQ(refreshes(), 1u);
    EXPECT_EQ(shownIds(), (std::vector<long>{7}));
    EXPECT_FALSE(news->tableView()->viewWithTag(SchoolNewsViewController::kEmptyTag));
    EXPECT_EQ(clicks("s_school_news"), 2u);
}

// The first visit after a login finds nothing stored and asks the school: until it answers,
// the list is loading ("正在载入..." in its header), not empty. An answered empty list shows
// the picture; an answered list its rows, the picture never on the way.
TEST_F(NewsTest, TheEmptyPictureWaitsForTheListsAnswer) {
    const auto emptyPicture = [&] { return news->tableView()->viewWithTag(SchoolNewsViewController::kEmptyTag); };
    for (const bool empty : {true, false}) {
        SCOPED_TRACE(empty ? "an empty answer" : "news");
        // A gate of its own each time: a gate once released lets every later answer through.
        const std::string gate = empty ? "empty answer" : "news";
        server.enqueueFor(kNewsPath, newsAnswer(empty ? std::vector<Item>{} : ids(30, 21)).heldUntil(gate));
        const std::size_t before = server.requests().size();
        news = std::make_shared<SchoolNewsViewController>();
        news->awakeFromNib();
        nav = std::make_shared<ui::NavigationController>(news);
        ui.show(nav);
        ui::test::runUntilIdle();
        EXPECT_TRUE(server.waitForRequests(before + 1));
        ui::test::advance(0.12);
        EXPECT_TRUE(news->isLoadingNewest());
        EXPECT_EQ(headerSays(), ZEBRefreshTableHeaderView::kLoadingText);
        EXPECT_FALSE(emptyPicture());
        server.release(gate);
        settle();
        EXPECT_EQ(headerSays(), "");
        EXPECT_EQ(shownIds().size(), empty ? 0u : 10u);
        EXPECT_EQ(emptyPicture() != nullptr, empty);
    }
}

TEST_F(NewsTest, OpeningAnItemMarksItReadAndShowsTheArticle) {
    answerNews({{12, true}, {11, false}});
    show();
    ASSERT_TRUE(ui::test::tapRow(news->tableView(), {0, 1}));
    ui::test::runUntilIdle();
    EXPECT_TRUE(store().querySchoolNewsByNewsId(11)[0].hasRead.value_or(false));
    EXPECT_EQ(clicks("s_school_news_click"), 1u);
    auto reader = std::dynamic_pointer_cast<VQNewsWebViewController>(nav->topViewController());
    ASSERT_TRUE(reader);
    EXPECT_EQ(reader->navigationItem()->title(), "新闻详情");
    EXPECT_TRUE(reader->hidesBottomBarWhenPushed());
    const auto& log = reader->newsWebView()->loadLog();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].url, server.url("/news/11.html"));
    EXPECT_EQ(log[0].cachePolicy, ui::URLRequestCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(log[0].timeoutInterval, 86400);
    ASSERT_TRUE(ui::test::tapBackButton(nav));
    settle();
    EXPECT_EQ(cell(1)->newsTitleLabel()->textColor(), ui::Color::white(2.0 / 3));
}

TEST_F(NewsTest, TheReaderLoadsOnlyWebAddressesWithItsSpinner) {
    ui::WebView::setLoadOutcome([](const ui::URLRequest& r) -> std::optional<ui::Error> {
        if (r.url.find("offline") != std::string::npos) return ui::Error{"NSURLErrorDomain", -1009, "offline"};
        return std::nullopt;
    });
    struct Case {
        std::string url;
        bool loads;
    };
    for (const Case& c : {Case{"http://school.example/news/1.html", true}, Case{"HTTPS://school.example/a", true},
                          Case{"http://offline.example/", true}, Case{"javascript:alert(1)", false},
                          Case{"file:///etc/passwd", false}, Case{"data:text/html,x", false}, Case{"", false}}) {
        SCOPED_TRACE(c.url);
        auto reader = std::make_shared<VQNewsWebViewController>();
        reader->setVqUrl(c.url);
        (void)reader->view();
        EXPECT_EQ(reader->activity()->isAnimating(), c.loads);
        EXPECT_EQ(reader->newsWebView()->loadLog().size(), c.loads ? 1u : 0u);
        ui::test::runUntilIdle();
        EXPECT_FALSE(reader->activity()->isAnimating());
        EXPECT_TRUE(reader->activity()->isHidden());
        EXPECT_EQ(reader->activity()->center(), (ui::Point{160, 150}));
        EXPECT_TRUE(reader->newsWebView()->scalesPageToFit());
    }
    // Links inside the page: web addresses spin again; anything else is refused.
    auto reader = std::make_shared<VQNewsWebViewController>();
    EXPECT_FALSE(reader->webViewShouldStartLoadWithRequestNavigationType(
        *std::make_shared<ui::WebView>(), {"javascript:void(0)"}, ui::WebViewNavigationType::LinkClicked));
    ui::WebView::setLoadOutcome(nullptr);
}

TEST_F(NewsTest, TheListLooksAsDrawn) {
    ui::Image photo(160, 120);
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 160; ++x) {
            auto* p = photo.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(60 + x);
            p[1] = static_cast<std::uint8_t>(120 + y);
            p[2] = 200;
            p[3] = 255;
        }
    const std::string png = net::encodePNG(photo);
    for (const char* path : {"/pictures/126.png", "/pictures/124s.png"})
        server.enqueueFor(path, testsupport::Answer::ok(png, "image/png"));
    answerNews({{126, true, "我校举办第十二届校园科技文化节"},
                {125, false, "关于做好本学期期中教学检查工作的通知"},
                {124, true, "计算机学院举办人工智能前沿学术报告会"},
                {123, false, "图书馆考试周延长开放时间的通知"}});
    show();
    // Both pictures are in (a downloaded image has no resource name).
    const auto downloaded = [&](int row) {
        auto c = cell(row);
        return c && c->newsImage()->image() && c->newsImage()->image()->name.empty();
    };
    ASSERT_TRUE(fnd::RunLoop::main().runUntil([&] { return downloaded(0) && downloaded(2); }, 5));
    settle();
    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image picture = render::renderView(ui.window(), options);
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    EXPECT_TRUE(campus_test::matchesReference(picture, CAMPUS_TEST_DATA_DIR "/news-list.png", "news-list"));
}

}  // namespace

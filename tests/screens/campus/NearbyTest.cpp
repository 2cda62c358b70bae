/*
 * Drives the list of places near the user and the map that leads to one of them. The list waits
 * for a position, sends one search for its category and fills its rows and tool bar from the
 * answer; tapping a row passes the page of places, the row's index and its name to the map, which
 * waits for a position of its own and then asks for a walking route. Tests follow the same order:
 * push the screen, deliver a position, then answer the request it caused. The provider's request
 * lists grow through a test, so many checks compare counts before and after a step.
 */
#include "screens/campus/NearbyMapViewController.h"
#include "screens/campus/NearbySearchViewController.h"

#include "MapScreensTestSupport.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"

namespace {

using maptest::kHome;
using maptest::page;
using maptest::place;

// Ten places a few hundred metres north of home, named 店1 .. 店10 after a prefix.
std::vector<mapkit::PoiInfo> tenPlaces(const std::string& prefix) {
    // One thousandth of a degree of latitude is about 111 m, so the places lie from about 111 m to
    // 1.1 km away. The remainder keeps the phone numbers equally long: the ninth ends in 9 and the
    // tenth in 0.
    std::vector<mapkit::PoiInfo> out;
    for (int i = 1; i <= 10; ++i)
        out.push_back(place(prefix + std::to_string(i), {kHome.latitude + 0.001 * i, kHome.longitude},
                            "学府路 " + std::to_string(i) + " 号", "010-6201180" + std::to_string(i % 10)));
    return out;
}

class NearbyTest : public maptest::MapScreensTest {
protected:
    // The category is set before the push, because the push already loads the screen and runs the
    // loop until idle.
    std::shared_ptr<NearbySearchViewController> openSearch(const std::string& category) {
        auto screen = std::make_shared<NearbySearchViewController>();
        screen->setSearchTitle(category);
        screen->setHidesBottomBarWhenPushed(true);
        return push(screen);
    }
    void answer(const mapkit::PoiResult& result, int code = mapkit::kSearchNoError) {
        map->answerNearby(result, code);
        ui::test::runUntilIdle();
    }
    // Needs at least one request to have been sent. It returns a reference into the provider's
    // list, so read what you need before causing another request.
    const mapkit::NearbySearchOption& lastSearch() const { return map->nearbyRequests().back().option; }
    std::string counter(NearbySearchViewController& s) const { return s.currentPageBarButtonItem()->title(); }
    // What the arrows allow: "<>" both, "<" back only, ">" forward only, "" none.
    std::string arrows(NearbySearchViewController& s) const {
        return std::string(s.backBarButtonItem()->isEnabled() ? "<" : "") +
               (s.forwardBarButtonItem()->isEnabled() ? ">" : "");
    }
    // The table is laid out first so that its cells exist, and the cell afterwards so that its
    // frames can be read. The result is null when the row has no cell of this type.
    std::shared_ptr<NearbyCell> cell(NearbySearchViewController& s, int row) {
        s.searchTableView()->layoutIfNeeded();
        auto c = std::dynamic_pointer_cast<NearbyCell>(s.searchTableView()->cellForRowAtIndexPath({0, row}));
        if (c) c->layoutIfNeeded();
        return c;
    }
    // An item's place in the menu's list is also its cell index in the grid, which is looked up
    // only after the menu has been opened. A failed ASSERT here leaves just this helper; the
    // calling test carries on.
    void pickMenuItem(NearbySearchViewController& s, const std::string& item) {
        const auto& items = s.menu()->menuItems();
        const auto at = std::find(items.begin(), items.end(), item);
        ASSERT_NE(at, items.end()) << item;
        ASSERT_TRUE(ui::test::tap(s.menu()->menuButton()));
        ui::test::runUntilIdle();
        auto cell = s.menu()->gridView()->gridView()->cellForItemAtIndex(static_cast<int>(at - items.begin()));
        ASSERT_TRUE(ui::test::tap(cell)) << item;
        ui::test::runUntilIdle();
    }
};

TEST_F(NearbyTest, EachCategoryOffersItsOwnKeywords) {
    // Each category's menu, and one of its items with the keyword at the same place.
    struct Case {
        const char* category;
        std::size_t items, keywords;
        const char* item;
        const char* keyword;
    };
    const Case cases[] = {
        {"美食", 6, 6, "西 餐", "西餐"},
        {"购物", 9, 9, "ATM", "ATM"},
        {"休闲", 8, 8, "网 吧", "网吧"},
        {"别的", 7, 8, "医 院", "医院"},  // an eighth keyword no item searches
    };
    for (const auto& c : cases) {
        auto screen = openSearch(c.category);
        const auto& items = screen->menu()->menuItems();
        const auto& keywords = screen->titleArray();
        EXPECT_EQ(items.size(), c.items) << c.category;
        ASSERT_EQ(keywords.size(), c.keywords) << c.category;
        // Item and keyword are tied together by position alone: 西 餐, written with a space for
        // display, needs 西餐 at the same index of the other list. An entry added to one list but
        // not at the same place in the other would make a pick search the wrong word.
        const auto at = std::find(items.begin(), items.end(), c.item);
        ASSERT_NE(at, items.end()) << c.category;
        EXPECT_EQ(keywords[static_cast<std::size_t>(at - items.begin())], c.keyword) << c.category;
        nav->popViewControllerAnimated(false);
        ui::test::runUntilIdle();
    }
}

TEST_F(NearbyTest, SearchesTheCategoryAroundTheFirstPositionThenTheKeywordPicked) {
    auto screen = openSearch("休闲");
    EXPECT_EQ(screen->menu()->menuButton()->titleLabel()->text(), "休闲");
    EXPECT_TRUE(overlayShown(*screen));
    // Opening the screen sends nothing, since a search needs a position. The tool bar is already
    // visible but has no items until an answer arrives.
    EXPECT_TRUE(map->nearbyRequests().empty());
    EXPECT_TRUE(screen->toolbarItems().empty());
    EXPECT_FALSE(nav->isToolbarHidden());

    // One position, one search; the service is stopped and later positions change nothing.
    fix();
    ASSERT_EQ(map->nearbyRequests().size(), 1u);
    const auto& first = lastSearch();
    EXPECT_EQ(first.keyword, "休闲");
    EXPECT_EQ(first.pageIndex, 0);
    EXPECT_EQ(first.pageCapacity, 10);
    EXPECT_EQ(first.radius, 5000);
    EXPECT_EQ(first.location, kHome);
    EXPECT_TRUE(console.contains("城市内检索发送成功"));
    EXPECT_TRUE(overlayShown(*screen));  // until the answer
    fix({kHome.latitude + 0.05, kHome.longitude});
    EXPECT_EQ(map->nearbyRequests().size(), 1u);
    // No client is left locating, so neither the list nor anything else it opened keeps the
    // position service running after the first fix.
    EXPECT_EQ(map->locatingClients(), 0u);

    answer(page(tenPlaces("网吧"), 0, 3));
    EXPECT_FALSE(overlayShown(*screen));
    EXPECT_EQ(counter(*screen), "1/3");
    ASSERT_TRUE(ui::test::tapBarButtonItem(screen->forwardBarButtonItem()));
    // Pages are numbered from 0 in requests and from 1 in the counter, so going on from 1/3 asks
    // for page 1.
    EXPECT_EQ(lastSearch().pageIndex, 1);

    // A pick searches its keyword from the first page, around the same position.
    pickMenuItem(*screen, "网 吧");
    EXPECT_EQ(screen->menu()->menuButton()->titleLabel()->text(), "网 吧");
    EXPECT_EQ(lastSearch().keyword, "网吧");
    EXPECT_EQ(lastSearch().pageIndex, 0);
    EXPECT_EQ(lastSearch().location, kHome);
    // The three are the category, the second page and the picked keyword. The second page was
    // never answered, which does not hold back the pick, and the pick goes back to page 0 although
    // page 1 was the last one asked for.
    EXPECT_EQ(map->nearbyRequests().size(), 3u);
}

TEST_F(NearbyTest, TheToolBarCountsPagesAndFollowsTheRequestedPage) {
    auto screen = openSearch("美食");
    fix();
    // Nothing found: the list stays empty, 1/0, no way on.
    answer({}, mapkit::kSearchResultNotFound);
    EXPECT_EQ(screen->searchTableView()->numberOfRowsInSection(0), 0);
    // The counter is the current page plus one over the number of pages known. With page 0 and no
    // pages that reads 1/0, and neither arrow has anywhere to go.
    EXPECT_EQ(counter(*screen), "1/0");
    EXPECT_EQ(arrows(*screen), "");
    EXPECT_EQ(screen->toolbarItems().size(), 7u);
    EXPECT_EQ(nav->toolbar()->items().size(), 7u);

    struct Step {
        const char* press;  // a menu item (a new search from the first page), "<" or ">"
        int requested;      // the page asked for, from 0
        int pages;          // the answer's number of pages; 0: the answer fails
        const char* counter;
        const char* arrows;
    };
    // The steps build on one another, so their order matters. When page 2 fails, the counter moves
    // to 3/3 with the page count kept from the earlier answer; the back arrow then asks for page
    // 1, not page 0, because it counts from the page requested and not from the rows still on
    // show.
    const Step steps[] = {
        {"中 餐", 0, 1, "1/1", ""},                            // one page only
        {"西 餐", 0, 3, "1/3", ">"},                           // three pages: on the first
        {">", 1, 3, "2/3", "<>"},    {">", 2, 0, "3/3", "<"},  // the third fails: the counter shows it all the same
        {"<", 1, 3, "2/3", "<>"},                              // back asks the second again
        {">", 2, 3, "3/3", "<"},
    };
    for (const auto& s : steps) {
        const std::string press = s.press;
        // Taken before the press, so the check below proves that one press sends exactly one
        // request.
        const auto before = map->nearbyRequests().size();
        if (press == ">") ASSERT_TRUE(ui::test::tapBarButtonItem(screen->forwardBarButtonItem()));
        else if (press == "<") ASSERT_TRUE(ui::test::tapBarButtonItem(screen->backBarButtonItem()));
        else pickMenuItem(*screen, press);
        ASSERT_EQ(map->nearbyRequests().size(), before + 1) << press;
        EXPECT_EQ(lastSearch().pageIndex, s.requested) << press;
        if (s.pages == 0) answer({}, mapkit::kSearchResultNotFound);
        else answer(page(tenPlaces("第" + std::to_string(s.requested + 1) + "页店"), s.requested, s.pages));
        EXPECT_EQ(counter(*screen), s.counter) << press;
        EXPECT_EQ(arrows(*screen), s.arrows) << s.counter;
    }
    // After the failed third page the second page's rows stayed; every page numbers from 1.
    EXPECT_TRUE(ui::test::showsText(*cell(*screen, 0)->nameLabel(), "1.第3页店1"));
}

TEST_F(NearbyTest, ThePageCounterReadsWhiteOnTheGreenBar) {
    auto screen = openSearch("美食");
    fix();
    answer(page(tenPlaces("店"), 0, 3));
    ASSERT_EQ(counter(*screen), "1/3");
    ASSERT_FALSE(screen->currentPageBarButtonItem()->isEnabled());  // it only counts
    // The picture is of the whole window, so the bar's bounds are converted to window coordinates
    // before they are used to pick pixels.
    const ui::Rect bar = nav->toolbar()->convertRectToView(nav->toolbar()->bounds(), ui.window().get());
    ASSERT_FALSE(nav->toolbar()->isHidden());
    const ui::Image picture = render::renderView(ui.window());
    // The counter stands alone in the middle fifth of the green bar: its strokes are white.
    int white = 0;
    // Turns points into pixels. For a bar 320 points wide the scan covers x from 128 to 192
    // points, which at a scale of 2 is pixels 256 to 383.
    const double s = picture.scale;
    for (int y = static_cast<int>(bar.minY() * s); y < static_cast<int>(bar.maxY() * s); ++y)
        for (int x = static_cast<int>((bar.minX() + bar.width() * 2 / 5) * s);
             x < static_cast<int>((bar.minX() + bar.width() * 3 / 5) * s); ++x) {
            const std::uint8_t* p = picture.pixel(x, y);
            // Adds one for a pixel that is fully white. Blended edge pixels and the green bar do
            // not count, so the limit below can be low and still show that the text was drawn in
            // white.
            white += p[0] == 255 && p[1] == 255 && p[2] == 255;
        }
    EXPECT_GT(white, 20);
}

TEST_F(NearbyTest, AFailedPageKeepsTheRowsItShowed) {
    auto screen = openSearch("美食");
    fix();
    // The answer says page 1 although page 0 was requested, and the screen goes by the answer:
    // forward then asks for page 2, whose failure gives 3/3, and back asks for page 1 again.
    answer(page(tenPlaces("甲"), 1, 3));
    ASSERT_TRUE(ui::test::tapBarButtonItem(screen->forwardBarButtonItem()));
    answer({}, mapkit::kSearchResultNotFound);
    EXPECT_EQ(screen->searchTableView()->numberOfRowsInSection(0), 10);
    EXPECT_EQ(screen->dataSources().front().name, "甲1");
    EXPECT_EQ(counter(*screen), "3/3");
    EXPECT_EQ(arrows(*screen), "<");
    ASSERT_TRUE(ui::test::tapBarButtonItem(screen->backBarButtonItem()));
    EXPECT_EQ(lastSearch().pageIndex, 1);
}

// The unit is chosen before rounding, and exactly 1000 still counts as metres. So 999.6 rounds up
// to 1000 m, while 1000.04 is already past the limit and becomes 1.0 km.
TEST_F(NearbyTest, DistancesReadInMetresUpToOneKilometre) {
    const std::pair<double, const char*> cases[] = {
        {1000, "1000 m"}, {1000.04, "1.0 km"}, {999.6, "1000 m"}, {1500, "1.5 km"}, {12.4, "12 m"}, {0, "0 m"},
    };
    // The function returns the text together with its size and colour markup, so the whole string
    // is compared; the cells' displayed text, checked in the next test, is free of it.
    for (const auto& [meters, shown] : cases)
        EXPECT_EQ(NearbySearchViewController::stringFromCLLocationDistance(meters),
                  std::string("<font size=13 color='#9f9f9f'>") + shown + "</font>")
            << meters;
}

TEST_F(NearbyTest, RowsShowThePlaceAsTypedAndCallItsNumber) {
    auto screen = openSearch("美食");
    fix();
    // About 1.1 km north, about 110 m north, and a place given only its address.
    answer(page(
        {place("<b>川味</b> & 小厨</font>", {kHome.latitude + 0.01, kHome.longitude}, "学府路 <15> 号", "010-12345678"),
         place("黄焖鸡米饭", {kHome.latitude + 0.001, kHome.longitude}, "", ""),
         place("", kHome, "青枫巷 3 号", "010-62011801,010-62011802")}));
    ASSERT_EQ(screen->searchTableView()->numberOfRowsInSection(0), 3);

    auto first = cell(*screen, 0);
    ASSERT_TRUE(first);
    // The labels understand markup, so tags and ampersands that belong to a place's name must come
    // out literally, the unmatched closing tag included. The number in front is the row's index
    // plus one.
    EXPECT_EQ(first->nameLabel()->displayedText(), "1.<b>川味</b> & 小厨</font>");
    EXPECT_EQ(first->addressLabel()->displayedText(), "学府路 <15> 号");
    EXPECT_EQ(first->distanceLabel()->displayedText(), "1.1 km");
    EXPECT_TRUE(first->phoneButton()->isEnabled());
    EXPECT_EQ(first->phoneButton()->currentTitle(), "电话：010-12345678");
    // The application object is shared, so the test compares with the count before the tap and
    // does not assume an empty list.
    const auto dialled = ui::Application::sharedApplication().openedURLs().size();
    ASSERT_TRUE(ui::test::tap(first->phoneButton()));
    const auto& opened = ui::Application::sharedApplication().openedURLs();
    ASSERT_EQ(opened.size(), dialled + 1);
    EXPECT_EQ(opened.back(), "telprompt://010-12345678");
    // The row is as tall as its texts, and its parts stand under one another.
    const double nameBottom = first->nameLabel()->frame().maxY();
    // The address may overlap the bottom of the name's frame by less than 5 points.
    EXPECT_GT(first->addressLabel()->frame().y(), nameBottom - 5);
    EXPECT_GT(first->phoneButton()->frame().y(), first->addressLabel()->frame().y());

    auto second = cell(*screen, 1);
    EXPECT_EQ(second->nameLabel()->displayedText(), "2.黄焖鸡米饭");
    EXPECT_EQ(second->distanceLabel()->displayedText(), "111 m");
    // Without a number the button is disabled and its title is the bare word, with no colon after
    // it.
    EXPECT_FALSE(second->phoneButton()->isEnabled());
    EXPECT_EQ(second->phoneButton()->currentTitle(), "电话");

    // Without a name the first line is empty; the rest stays.
    auto third = cell(*screen, 2);
    // The row number goes together with the name: a place without one shows an empty line, not a
    // lone "3.".
    EXPECT_EQ(third->nameLabel()->displayedText(), "");
    EXPECT_EQ(third->addressLabel()->displayedText(), "青枫巷 3 号");
    EXPECT_EQ(third->distanceLabel()->displayedText(), "0 m");
    EXPECT_EQ(third->phoneButton()->currentTitle(), "电话：010-62011801,010-62011802");
}

TEST_F(NearbyTest, ARowOpensTheWalkToItsPlaceAndTheListWaitsAsItWas) {
    auto screen = openSearch("美食");
    fix();
    auto places = tenPlaces("店");
    // The name itself starts with a number and contains a bracketed word. The map has to receive
    // it unchanged, not in the list's numbered form, which for this third row would be 3.1.老店<分店>.
    places[2].name = "1.老店<分店>";
    answer(page(places, 1, 2));
    const auto searches = map->nearbyRequests().size();

    ASSERT_TRUE(ui::test::tapRow(screen->searchTableView(), {0, 2}));
    ui::test::runUntilIdle();
    auto opened = std::dynamic_pointer_cast<NearbyMapViewController>(nav->topViewController());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->selectTitles(), "1.老店<分店>");
    EXPECT_EQ(opened->title(), "1.老店<分店>");
    EXPECT_EQ(opened->selected(), 2);
    EXPECT_EQ(opened->datasource().size(), 10u);
    EXPECT_TRUE(nav->isToolbarHidden());
    // Read while the map is on top, so the map's own start of the position service is already
    // included and the comparison at the end sees only what going back adds.
    const auto starts = map->locatingStarts();

    // A result that comes while the map is on top is lost: the list is not its delegate.
    answer(page(tenPlaces("迟到"), 0, 1));
    EXPECT_EQ(screen->dataSources().front().name, "店1");

    ASSERT_TRUE(ui::test::tapBackButton(nav));
    ui::test::runUntilIdle();
    EXPECT_EQ(nav->topViewController(), screen);
    EXPECT_FALSE(nav->isToolbarHidden());
    // The page came as index 1 of 2, hence 2/2; the late answer for page 0 of 1 has not touched
    // it.
    EXPECT_EQ(counter(*screen), "2/2");
    EXPECT_EQ(screen->dataSources().front().name, "店1");
    EXPECT_EQ(map->nearbyRequests().size(), searches);
    // The list does not ask for the position again.
    EXPECT_EQ(map->locatingStarts(), starts);
}

TEST_F(NearbyTest, NoPositionOrNoSearchLeavesNothingWaiting) {
    auto screen = openSearch("购物");
    // The position is refused before any search was made, so the overlay has to go on the failure
    // itself; no answer will come to remove it.
    map->failLocating(mapkit::kLocationErrorDenied);
    ui::test::runUntilIdle();
    EXPECT_FALSE(overlayShown(*screen));
    EXPECT_EQ(alertText(), "提示/定位服务未开启");
    EXPECT_TRUE(ui::test::pressAlertButton("确定"));
    // Without a position a pick sends nothing.
    pickMenuItem(*screen, "书 店");
    EXPECT_TRUE(map->nearbyRequests().empty());
    EXPECT_EQ(screen->searchTableView()->numberOfRowsInSection(0), 0);
    nav->popViewControllerAnimated(false);
    ui::test::runUntilIdle();

    // A search the facility does not take: only the console says so, and the overlay goes.
    map->setSendsRequests(false);
    screen = openSearch("购物");
    fix();
    EXPECT_TRUE(console.contains("城市内检索发送失败"));
    EXPECT_FALSE(overlayShown(*screen));
    // The single alert is the one about the position from the first half; the refused search adds
    // none.
    EXPECT_TRUE(alerts().size() == 1u);
}

// ---- the nearby map

class NearbyMapTest : public maptest::MapScreensTest {
protected:
    const std::vector<mapkit::PoiInfo> places = {place("川味小厨", {39.9503, 116.3452}),
                                                 place("麦香西餐厅", {39.9512, 116.3470})};

    // The index may lie outside the two places on purpose. The title is then taken from the last
    // place, so 7 reads the name at index 1, while the screen itself still gets 7. A negative
    // index is not allowed here.
    std::shared_ptr<NearbyMapViewController> openMap(std::int64_t selected = 1) {
        auto screen = std::make_shared<NearbyMapViewController>();
        screen->setDatasource(places);
        screen->setSelected(selected);
        screen->setSelectTitles(places[static_cast<std::size_t>(std::min<std::int64_t>(selected, 1))].name);
        return push(screen);
    }
    // Keeps the order of the annotations and any repeated titles, both of which the route test
    // relies on.
    std::vector<std::string> titlesOnMap(const NearbyMapViewController& s) const {
        std::vector<std::string> out;
        for (const auto& a : s.vqMapView()->annotations()) out.push_back(a->title());
        return out;
    }
    std::shared_ptr<ui::Button> key(NearbyMapViewController& s, long tag) const {
        return std::dynamic_pointer_cast<ui::Button>(s.view()->viewWithTag(tag));
    }
};

TEST_F(NearbyMapTest, WalksFromThePositionToThePlaceAndStepsThroughTheRoute) {
    auto screen = openMap();
    EXPECT_EQ(screen->title(), "麦香西餐厅");
    EXPECT_EQ(screen->vqMapView()->zoomLevel(), 17.0f);
    EXPECT_FALSE(nav->canDragBack());
    EXPECT_TRUE(overlayShown(*screen));
    EXPECT_TRUE(nav->navigationBar()->showsBackButton());

    // The arrows before any route do nothing.
    EXPECT_TRUE(ui::test::tapText(ui.window(), "下一步"));
    EXPECT_EQ(screen->route().viewsIndex(), 0);

    fix();
    // The overlay here covers only the wait for the position: it is gone although the route has
    // not been answered yet. The list, in contrast, keeps it until its answer arrives.
    EXPECT_FALSE(overlayShown(*screen));
    ASSERT_EQ(map->walkingRequests().size(), 1u);
    EXPECT_EQ(map->walkingRequests()[0].option.from.pt, kHome);
    EXPECT_EQ(map->walkingRequests()[0].option.to.pt, places[1].pt);
    EXPECT_TRUE(console.contains("bus检索发送成功"));
    fix({kHome.latitude + 0.01, kHome.longitude});
    EXPECT_EQ(map->walkingRequests().size(), 1u);  // asked once per appearance

    const auto line = maptest::route({"从<b>起点</b>向北出发", "沿<b>学府路</b>步行120米", "到达<b>终点</b>"}, kHome,
                                     places[1].pt);
    map->answerWalking(maptest::routes({line}));
    ui::test::runUntilIdle();
    // Three steps give five marks: the start, one for each step, and the end. The start repeats
    // the first step's text and the end the last one's, and the bold tags of the instructions are
    // removed.
    EXPECT_EQ(titlesOnMap(*screen), (std::vector<std::string>{"从起点向北出发", "从起点向北出发", "沿学府路步行120米",
                                                              "到达终点", "到达终点"}));
    for (const auto& a : screen->vqMapView()->annotations())
        EXPECT_NE(std::dynamic_pointer_cast<RouteAnnotation4>(a), nullptr);
    ASSERT_EQ(screen->vqMapView()->overlays().size(), 1u);
    EXPECT_EQ(std::dynamic_pointer_cast<mapkit::Polyline>(screen->vqMapView()->overlays()[0])->points(),
              mapkit::routePoints(line));

    // Forward to the first step: its callout tells the step; back to the start; not before it.
    ASSERT_TRUE(ui::test::tapText(ui.window(), "下一步"));
    // Index 0 is the start and index 1 the first step. Both marks carry the same title.
    EXPECT_EQ(screen->route().viewsIndex(), 1);
    ASSERT_EQ(screen->vqMapView()->selectedAnnotations().size(), 1u);
    EXPECT_EQ(screen->vqMapView()->selectedAnnotations()[0]->title(), "从起点向北出发");
    EXPECT_NEAR(screen->vqMapView()->centerCoordinate().latitude, line.steps[0].entrance.latitude, 1e-9);
    // The first press goes from 1 to 0 and the second has to stay there.
    ASSERT_TRUE(ui::test::tapText(ui.window(), "上一步"));
    ASSERT_TRUE(ui::test::tapText(ui.window(), "上一步"));
    EXPECT_EQ(screen->route().viewsIndex(), 0);

    // The keys zoom between the levels, off at each end.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(ui::test::tapText(ui.window(), "放大"));
    // Two presses take the map from 17 to 19, the highest level, where the key with tag 11
    // switches off; one press of the other key brings it to 18 and enables it again.
    EXPECT_EQ(screen->vqMapView()->zoomLevel(), 19.0f);
    EXPECT_FALSE(key(*screen, 11)->isEnabled());
    ASSERT_TRUE(ui::test::tapText(ui.window(), "缩小"));
    EXPECT_TRUE(key(*screen, 11)->isEnabled());
    EXPECT_EQ(screen->vqMapView()->zoomLevel(), 18.0f);

    // A failed answer leaves the map bare, without a word.
    ASSERT_TRUE(ui::test::tapBackButton(nav));
    ui::test::runUntilIdle();
    EXPECT_TRUE(nav->canDragBack());
    // A new screen is opened because a route is requested once per appearance, and the first one
    // has already had its answer.
    screen = openMap(0);
    fix();
    map->answerWalking({}, mapkit::kSearchResultNotFound);
    ui::test::runUntilIdle();
    EXPECT_TRUE(screen->vqMapView()->annotations().empty());
    EXPECT_TRUE(screen->vqMapView()->overlays().empty());
    EXPECT_TRUE(alerts().empty());
}

TEST_F(NearbyMapTest, SaysWhyThePositionCannotBeFoundAndLetsTheStudentGoBack) {
    const std::pair<int, const char*> cases[] = {
        {mapkit::kLocationErrorNetwork, "网络错误，请检查网络"},
        {mapkit::kLocationErrorDenied, "您已禁止定位服务，可在设置中开启"},
        {mapkit::kLocationErrorUnknown, "发生错误，请稍后重试"},
    };
    for (const auto& [code, message] : cases) {
        auto screen = openMap();
        map->failLocating(code);
        ui::test::runUntilIdle();
        EXPECT_FALSE(overlayShown(*screen)) << code;
        auto alert = ui::test::frontAlert();
        ASSERT_TRUE(alert) << code;
        // The map's alerts have no title, unlike the list's, which say 提示.
        EXPECT_EQ(alert->title(), "");
        EXPECT_EQ(alert->message(), message);
        EXPECT_TRUE(ui::test::pressAlertButton("确定"));
        EXPECT_TRUE(map->walkingRequests().empty());
        ASSERT_TRUE(ui::test::tapBackButton(nav)) << code;
        ui::test::runUntilIdle();
        // Each case goes back to the root, so the next one starts with a new screen and a new wait
        // for the position.
        EXPECT_EQ(nav->topViewController(), root);
    }
}

TEST_F(NearbyMapTest, ARouteThatCannotComeLeavesNothingWaiting) {
    // The facility refuses the request: the overlay goes all the same.
    map->setSendsRequests(false);
    auto screen = openMap();
    fix();
    EXPECT_FALSE(overlayShown(*screen));
    EXPECT_TRUE(console.contains("bus检索发送失败"));
    nav->popViewControllerAnimated(false);
    ui::test::runUntilIdle();

    // An index outside the page walks nowhere.
    map->setSendsRequests(true);
    // Read after the refused attempt, so the checks below hold whether or not the provider
    // recorded that request.
    const auto asked = map->walkingRequests().size();
    screen = openMap(7);
    fix();
    EXPECT_EQ(map->walkingRequests().size(), asked);
    EXPECT_FALSE(overlayShown(*screen));

    // A screen that has gone gets no answer (and nothing breaks).
    nav->popViewControllerAnimated(false);
    ui::test::runUntilIdle();
    screen = openMap();
    fix();
    ASSERT_EQ(map->walkingRequests().size(), asked + 1);
    const std::weak_ptr<NearbyMapViewController> gone = screen;
    // The test gives up its own pointer before the pop, which leaves the stack as the last known
    // owner. If the waiting route request or the map held a strong reference, the screen would
    // outlive the pop and the check would fail. The answer is then delivered with nobody left to
    // receive it, and the test passes if that does no harm.
    screen.reset();
    nav->popViewControllerAnimated(false);
    ui::test::runUntilIdle();
    EXPECT_TRUE(gone.expired());
    map->answerWalking(maptest::routes({maptest::route({"一", "二"})}));
    ui::test::runUntilIdle();
}

}  // namespace

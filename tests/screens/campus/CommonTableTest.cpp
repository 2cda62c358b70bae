// The cached list screen: which mode an identifier selects, the caches' age limits online
// and offline, failed and empty answers, the directory's pages, the rows of each mode, the
// empty-list pictures, the pull, the number sheet of a directory row, and the totals line of
// the selected courses and projects.
#include "CollegeListsTestSupport.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/ui/Application.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/TextMetrics.h"
#include "screens/campus/CommonTableCell.h"
#include "screens/campus/CommonTableViewController.h"
#include "screens/campus/VQShoolPhoneCell.h"

using collegetest::Fields;
using collegetest::newsList;
using collegetest::projectList;
using testsupport::Answer;

namespace {

// This is also the time that cache() stamps on rows by default. A test that leaves the clock alone
// therefore sees age zero, and one that moves it gets the age by subtraction, for example 12:00:00
// is four hours old.
constexpr const char* kStamp = "2026-03-02 08:00:00";  // the clock's start

// The parse result is dereferenced without a check, so the text must match the pattern exactly,
// seconds included.
fnd::WallTime at(const std::string& text) { return *fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").parse(text); }

// Field values are plain strings, so the text "null" stands for a JSON null here. The rows that
// check how a missing detail or phone number is shown depend on this.
std::string json(const Fields& fields) {
    fnd::ValueMap map;
    for (const auto& [k, v] : fields) map[k] = v == "null" ? fnd::Value::null() : fnd::Value(v);
    return fnd::toJson(fnd::Value(map));
}

// The directory's departments n to m - 1 (numbers "010-620000n").
std::vector<Fields> departments(int n, int m) {
    std::vector<Fields> rows;
    // The index is both the name's number and, when pages follow one another from 0, the row's
    // position. That is why the tests can expect row 23 to be "部门23". An empty range, n equal to
    // m, gives no rows.
    for (int i = n; i < m; ++i)
        rows.push_back({{"bname", "部门" + std::to_string(i)},
                        {"bid", std::to_string(i)},
                        {"intr", "010-620000" + std::to_string(i)}});
    return rows;
}

// The tests queue the server's answers and fill the cache before calling open(), because open()
// returns only after the load has run its course. The exceptions are tests that look at a call
// under way, which use whileTheCallWaits() or push the screen themselves.
class CommonTableTest : public collegetest::CollegeListsTest {
protected:
    // Each call builds a new controller, and push() pops the previous one first, so opening twice
    // in a test is like leaving the screen and coming back. The identifier is set before the push
    // because the load started by the push depends on it. The final layout makes row rectangles
    // and cells available to the helpers below.
    std::shared_ptr<CommonTableViewController> open(const std::string& identifier) {
        list = std::make_shared<CommonTableViewController>();
        list->setIdentifier(identifier);
        push(list);
        settle();  // the directory's first page comes in the background
        list->tableView()->layoutIfNeeded();
        return list;
    }
    // This adds to whatever the table already holds. Tests that loop over cases delete the table
    // first, or rows would pile up from one case to the next.
    void cache(const char* table, const std::vector<Fields>& rows, const std::string& time = kStamp) {
        for (const auto& row : rows) store().insertContentTableContentTime(table, json(row), time);
    }
    // There is one entry per stored row, so the size is the row count whatever the column. Passing
    // "time" reads the stamps instead, which shows whether rows were written again or left alone.
    std::vector<std::string> stored(const char* table, const char* column = "content") {
        std::vector<std::string> out;
        for (const auto& row : store().selectFromTable(table)) out.push_back(row.at(column).textOr());
        return out;
    }
    int rowCount() { return list->tableView()->numberOfRowsInSection(0); }
    // The row is scrolled into view first because a table view has cells for visible rows and may
    // return null for one far down the list, such as row 23 of the directory.
    ui::TableViewCellPtr cell(int row) {
        list->tableView()->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::None, false);
        return list->tableView()->cellForRowAtIndexPath({0, row});
    }
    // Title and detail of a standard row.
    std::pair<std::string, std::string> texts(int row) {
        // A missing cell gives the title "?", so it can't be mistaken for a cell whose title is
        // empty. A missing detail label and an empty one both read as "".
        auto c = cell(row);
        auto detail = c ? c->detailTextLabel() : nullptr;
        return {c ? c->textLabel()->text() : "?", detail ? detail->text() : ""};
    }
    // This asks the table for the row's rectangle and not for a cell, so the row need not be on
    // screen.
    double height(int row) { return list->tableView()->rectForRowAtIndexPath({0, row}).height(); }
    // The picture is recognised by its tag, 121, inside the table. Null means that no such view is
    // there, which the tests take as "no picture shown".
    std::shared_ptr<ui::ImageView> emptyPicture() {
        return std::dynamic_pointer_cast<ui::ImageView>(list->tableView()->viewWithTag(121));
    }
    // Scrolls to the end of the list, as a student would, and taps the view there.
    // Taps the view under the rows; the page it asks for comes.
    bool tapAtTheEnd(const ui::ViewPtr& view) {
        // The result tells whether the tap landed, not whether a page came. Settling afterwards
        // lets the background request finish, so callers can check rows and button title at once.
        const bool tapped = tapAtTheEndWithoutWaiting(view);
        settle();
        return tapped;
    }
    // Use this when the test must act while the page is still on its way. The first layout puts
    // the view below the current rows before its frame is read, and the second one follows the
    // scroll so that the tap meets the view where it now lies.
    bool tapAtTheEndWithoutWaiting(const ui::ViewPtr& view) {
        list->tableView()->layoutIfNeeded();
        list->tableView()->scrollRectToVisible(view->frame(), false);
        list->tableView()->layoutIfNeeded();
        return ui::test::tap(view);
    }
    // Lets background calls finish and their results reach the main thread.
    static void settle() {
        // One pass is not enough: a background result is handed to the main thread, and handling
        // it there can start further work. Each round drains the queues and then runs the main
        // loop, and three rounds cover such a chain.
        for (int i = 0; i < 3; ++i) {
            fnd::drainQueuesForTesting();
            ui::test::runUntilIdle();
        }
    }
    // Only the app's own flag changes. The fake server goes on answering, so a test can be
    // "offline" and still count the requests the screen makes.
    void setOnline(bool online) { app->setIsNetConnected(online); }

    // This is a strong reference, so the screen outlives its pop from the navigation stack until
    // the next open() or an explicit reset.
    std::shared_ptr<CommonTableViewController> list;
};

}  // namespace

TEST_F(CommonTableTest, TheIdentifierSelectsAModeWholeOrByItsBeginning) {
    // The pairs show two kinds of match. "courseSelect2" and "schoolTelphone1" find nothing
    // because those modes need the whole identifier, while "mySecret" finds "mySec" because that
    // mode needs only the beginning. The beginning works one way: "stuty" is shorter than
    // "stutyState" and finds nothing.
    const std::pair<const char*, const char*> cases[] = {
        {"courseSelect", "courseSelect"},
        {"courseSelect2", nullptr},  // equals
        {"classRoom_day", "classRoom_day"},
        {"classRoom_tommrow", "classRoom_tommrow"},
        {"schoolTelphone", "schoolTelphone"},
        {"schoolTelphone1", nullptr},
        {"nextTeamLesson", "nextTeamLesson"},
        {"nextTeamLessonSpring", "nextTeamLesson"},  // begins with
        {"stutyState", "stutyState"},
        {"mySecret", "mySec"},
        {"myScore", "myScore"},
        {"stuty", nullptr},
        {"", nullptr},
        {"HK", nullptr},
    };
    for (const auto& [identifier, mode] : cases) {
        const auto* found = CommonTableViewController::modeOf(identifier);
        EXPECT_EQ(found ? std::string(found->name) : "<none>", mode ? mode : "<none>") << identifier;
    }
}

// Loading and drawing choose differently. The load accepts the identifier by its beginning, so the
// request is made and the row stored, but the cell for the longer identifier is the placeholder at
// 50 points and not "操作系统".
TEST_F(CommonTableTest, AnIdentifierThatOnlyBeginsWithAModeLoadsLikeItButShowsThePlaceholder) {
    server.enqueueFor(collegetest::kNewsPath,
                      newsList("NexttermyLesson", {{{"Extend1", "必修 · 4学分"}, {"Extend2", "操作系统"}}}));
    open("nextTeamLessonSpring");
    EXPECT_EQ(requestsTo("NexttermyLesson"), 1u);
    EXPECT_EQ(stored("T_NEXTTERMLESSON").size(), 1u);
    ASSERT_EQ(rowCount(), 1);
    EXPECT_EQ(texts(0).first, "更多功能敬请期待...");
    EXPECT_EQ(height(0), 50);

    // One that matches nothing asks nothing and says so, online.
    open("HK");
    // The count is still the one request of the first half, so opening "HK" added none.
    EXPECT_EQ(server.requestCount(), 1u);
    EXPECT_EQ(rowCount(), 0);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->title(), "提示");
    EXPECT_EQ(alerts()[0]->message(), "暂无相关数据,请稍后再试");
}

// The limit is inclusive. A row stamped 08:00:00 is 14400 seconds old at 12:00:00 and is still
// used, and at 12:00:01 it is asked for again. Offline the stored row is shown in both stale cases
// and no request is made.
TEST_F(CommonTableTest, ACacheIsYoungUntilItsAgeLimitAndAskedAgainAfterOnline) {
    const std::vector<Fields> old = {{{"Extend1", "平均学分绩点"}, {"Extend2", "3.41"}}};
    const std::vector<Fields> fresh = {{{"Extend1", "平均学分绩点"}, {"Extend2", "3.52"}},
                                       {{"Extend1", "专业排名"}, {"Extend2", "20 / 118"}}};
    struct Case {
        const char* name;
        const char* now;
        bool online;
        bool asked;
        std::size_t rows;
    };
    const Case cases[] = {
        {"exactly four hours", "2026-03-02 12:00:00", true, false, 1},
        {"a second more", "2026-03-02 12:00:01", true, true, 2},
        {"a second more, offline", "2026-03-02 12:00:01", false, false, 1},
        {"a month more, offline", "2026-04-02 12:00:01", false, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before may have left one old or two fresh rows, so the table starts empty each
        // time and the counts below belong to this case alone.
        store().deleteTable("T_MARK");
        cache("T_MARK", old);
        server.clearRequests();
        clock->setNow(at(c.now));
        setOnline(c.online);
        server.enqueueFor(collegetest::kNewsPath, newsList("Mark", fresh));
        open("myScore");
        EXPECT_EQ(requestsTo("Mark"), c.asked ? 1u : 0u);
        EXPECT_EQ(rowCount(), static_cast<int>(c.rows));
        // The stamps tell a rewritten table from an untouched one. In the asked case the old row
        // is gone and two rows carry 12:00:01; in the others the single row keeps 08:00:00.
        EXPECT_EQ(stored("T_MARK", "time"), std::vector<std::string>(c.rows, c.asked ? c.now : kStamp));
        EXPECT_TRUE(alerts().empty());
        if (!c.asked)
            server.enqueueFor(collegetest::kNewsPath, Answer::closeWithoutAnswer());  // drop the unused answer
    }
}

// An answer that fails and an answer that holds no rows are treated differently. The first says
// nothing about the data, so stale rows stay in store and on screen; the second is the school's
// word and removes them.
TEST_F(CommonTableTest, NoAnswerKeepsTheCacheAndAnEmptyAnswerEmptiesIt) {
    struct Case {
        const char* name;
        bool cached;
        bool online;
        Answer answer;
        std::size_t rows;
        bool alert;
        const char* picture;  // the empty-list picture, or none
    };
    // A dropped connection and a status 500 have the same outcome. With no rows left, the picture
    // depends on the network flag: "night_search_empty" online and "night_tb_error_bg" offline,
    // where the alert is left out too.
    const Case cases[] = {
        {"stale, no answer", true, true, Answer::closeWithoutAnswer(), 1, false, nullptr},
        {"stale, a fault", true, true, Answer::withStatus(500, "<html/>", "text/html"), 1, false, nullptr},
        {"stale, an empty list", true, true, newsList("StudyState", {}), 0, true, "night_search_empty"},
        {"empty, no answer", false, true, Answer::closeWithoutAnswer(), 0, true, "night_search_empty"},
        {"empty, offline", false, false, Answer::closeWithoutAnswer(), 0, false, "night_tb_error_bg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteTable("T_STUDYSTATE");
        ui::AlertView::clearShownAlerts();
        clock->setNow(at(kStamp));
        if (c.cached) {
            cache("T_STUDYSTATE", {{{"Extend1", "学籍状态"}, {"Extend2", "在校注册"}}});
            // A month has passed since the stamp, so the cached row is stale and the screen asks
            // for it again when online.
            clock->setNow(at("2026-04-02 08:00:00"));
        }
        setOnline(c.online);
        server.clearRequests();
        server.enqueueFor(collegetest::kNewsPath, c.answer);
        open("stutyState");
        EXPECT_EQ(requestsTo("StudyState"), 1u);  // offline without rows, it still asks
        EXPECT_EQ(rowCount(), static_cast<int>(c.rows));
        // Store and screen must agree: whatever was kept is what is shown.
        EXPECT_EQ(stored("T_STUDYSTATE").size(), c.rows);
        EXPECT_EQ(alerts().size(), c.alert ? 1u : 0u);
        auto picture = emptyPicture();
        EXPECT_EQ(picture ? picture->image()->name : "<none>", c.picture ? c.picture : "<none>");
    }
}

// The picture is chosen when the empty list first shows. Later reloads reuse it, and the first
// rows remove it.
TEST_F(CommonTableTest, TheEmptyListPictureIsChosenOnceAndGoesWithTheFirstRows) {
    setOnline(false);
    server.enqueueFor(collegetest::kNewsPath, Answer::closeWithoutAnswer());
    open("examSchedule");
    auto picture = emptyPicture();
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->image()->name, "night_tb_error_bg");
    EXPECT_EQ(picture->alpha(), 0.5);
    const ui::Size size = picture->image()->size();
    const ui::Rect table = list->tableView()->bounds();
    // The picture is centred across the table, but only a quarter of the free height lies above
    // it. In a table 400 high, for instance, a picture 200 high would start at 50.
    EXPECT_EQ(picture->frame(), (ui::Rect{(table.width() - size.width) / 2, (table.height() - size.height) / 4,
                                          size.width, size.height}));

    // The network comes back while the list stays empty: the picture stays as it was.
    setOnline(true);
    list->tableView()->reloadData();
    // The pointers are compared, not the image names, so this also fails if the reload replaced
    // the picture with an identical one.
    EXPECT_EQ(emptyPicture(), picture);

    // A pull brings rows: the picture goes.
    server.enqueueFor(collegetest::kNewsPath,
                      newsList("Exam", {{{"Extend1", "数据结构（期末）"}, {"Extend2", "教二201"}}}));
    // The pull does its work a moment after the gesture, so the clock is moved on 0.1 seconds
    // before the result is checked. The other pull tests do the same.
    ui::test::pullDown(list->tableView(), 80);
    ui::test::advance(0.1);
    EXPECT_EQ(rowCount(), 1);
    EXPECT_EQ(emptyPicture(), nullptr);
}

// A pull ignores the age of the cache. The stored row here is stamped at the clock's start and is
// still young, which is why opening makes no request while the online pulls do.
TEST_F(CommonTableTest, ThePullAsksAtOnceOnlineUnderItsOverlayAndEndsSilentlyOffline) {
    cache("T_SEC", {{{"Extend1", "青年志愿者协会 · 社区支教"}}});
    open("mySec");
    EXPECT_EQ(server.requestCount(), 0u);

    // Offline: the pull ends at once, asking nothing and saying nothing.
    setOnline(false);
    ui::test::pullDown(list->tableView(), 80);
    // Right after the gesture the list still counts as loading, even offline. The flag falls when
    // the short delay has run, so checking only the end would miss a pull that never started.
    EXPECT_TRUE(list->isLoading());
    ui::test::advance(0.1);
    EXPECT_FALSE(list->isLoading());
    EXPECT_EQ(list->refreshTable()->state(), ZEBPullRefreshNormal);
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(rowCount(), 1);

    // Online: the young cache is asked again at once, under "更新中..."; an empty answer
    // empties it, without the alert a load would show.
    setOnline(true);
    std::string during;
    // This must be set up before the pull, since it queues the silent answer and notes the request
    // count from which it waits for a rise. It fills `during` by reference while the call hangs,
    // then moves the clock on 60 seconds so that the call times out.
    whileTheCallWaits([&] {
        auto hud = ui::ProgressHUD::HUDForView(list->view());
        during = hud ? hud->labelText() : "<none>";
    });
    ui::test::pullDown(list->tableView(), 80);
    ui::test::advance(0.1);
    ui::test::runUntilIdle();
    EXPECT_EQ(during, "更新中...");
    EXPECT_EQ(rowCount(), 1);  // no answer: kept
    // This pull is answered, with a list of no rows. Unlike the time-out before it, it empties the
    // table.
    server.enqueueFor(collegetest::kNewsPath, newsList("Sec", {}));
    ui::test::pullDown(list->tableView(), 80);
    ui::test::advance(0.1);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(alerts().empty());
    EXPECT_EQ(ui::ProgressHUD::HUDForView(list->view()), nullptr);
}

TEST_F(CommonTableTest, TheLoadShowsItsOverlayWhileTheSchoolIsAsked) {
    std::string during;
    bool indicator = false;
    // open() returns after the call has ended, so the overlay and the network indicator can be
    // seen only from inside the waiting call. Both are read here and checked afterwards.
    whileTheCallWaits([&] {
        auto hud = ui::ProgressHUD::HUDForView(list->view());
        during = hud ? hud->labelText() : "<none>";
        indicator = ui::Application::sharedApplication().isNetworkActivityIndicatorVisible();
    });
    open("stutyState");
    EXPECT_EQ(during, "加载中...");
    EXPECT_TRUE(indicator);
    // After the time-out the indicator and the overlay must both be gone, so a failed call cleans
    // up as well.
    EXPECT_FALSE(ui::Application::sharedApplication().isNetworkActivityIndicatorVisible());
    EXPECT_EQ(ui::ProgressHUD::HUDForView(list->view()), nullptr);
}

// phoneIndex() is the number of the page to ask for next, not of the last one shown. It moves on
// when a page with rows arrives and stays put on a failure, which is what lets the same button
// serve as a retry.
TEST_F(CommonTableTest, TheDirectoryGrowsPageByPageAndAPullStartsItAgain) {
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", departments(0, 10), "GroupName"));
    open("schoolTelphone");
    EXPECT_EQ(fieldsSent(0), (std::vector<std::string>{"umcid=345", "page=1"}));
    // Page 1 has come, so the next one is 2. After pages 2 and 3 below it is 4.
    EXPECT_EQ(list->phoneIndex(), 2);
    EXPECT_EQ(rowCount(), 10);
    auto more = list->loadMoreButton();
    ASSERT_TRUE(more);
    EXPECT_EQ(list->tableView()->tableFooterView(), more);
    EXPECT_EQ(more->currentTitle(), "点击加载更多");
    EXPECT_EQ(more->frame().size, (ui::Size{320, 40}));

    // Each page goes on after the ones shown; only the first is kept.
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", departments(10, 20), "GroupName"));
    // Answers queued for one path are used in order, so the first tap gets rows 10 to 19 and the
    // second rows 20 to 23.
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", departments(20, 24), "GroupName"));
    ASSERT_TRUE(tapAtTheEnd(more));
    ASSERT_TRUE(tapAtTheEnd(more));
    EXPECT_EQ(fieldsSent(1), (std::vector<std::string>{"umcid=345", "page=2"}));
    EXPECT_EQ(fieldsSent(2), (std::vector<std::string>{"umcid=345", "page=3"}));
    EXPECT_EQ(rowCount(), 24);
    EXPECT_EQ(list->phoneIndex(), 4);
    auto last = std::dynamic_pointer_cast<VQShoolPhoneCell>(cell(23));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->vqPhoneName, "部门23");
    // The store holds page 1 alone, although 24 rows are on screen. A later visit can then start
    // from a known place and ask for page 2.
    EXPECT_EQ(stored("T_DEPTPHONE").size(), 10u);

    // A page that did not come is no end: the button says the load failed, and the next
    // tap asks for that page again.
    server.enqueueFor(collegetest::kNewsPath, Answer::closeWithoutAnswer());
    ASSERT_TRUE(tapAtTheEnd(more));
    EXPECT_EQ(fieldsSent(3), (std::vector<std::string>{"umcid=345", "page=4"}));
    EXPECT_EQ(more->currentTitle(), "加载失败，点击重试");
    // The index has not moved, so the next tap sends page=4 a second time. Had it moved on, the
    // rows of page 4 would be skipped without notice.
    EXPECT_EQ(list->phoneIndex(), 4);
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", departments(24, 26), "GroupName"));
    ASSERT_TRUE(tapAtTheEnd(more));
    EXPECT_EQ(fieldsSent(4), (std::vector<std::string>{"umcid=345", "page=4"}));
    EXPECT_EQ(more->currentTitle(), "点击加载更多");
    EXPECT_EQ(rowCount(), 26);
    EXPECT_EQ(list->phoneIndex(), 5);
    // The end: an empty page; the button says so and asks for nothing more.
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", {}, "GroupName"));
    ASSERT_TRUE(tapAtTheEnd(more));
    EXPECT_EQ(more->currentTitle(), "无更多数据..");
    EXPECT_EQ(rowCount(), 26);
    ASSERT_TRUE(tapAtTheEnd(more));
    // The six requests are pages 1, 2, 3, 4 (failed), 4 and 5 (empty). The tap after the end makes
    // no seventh.
    EXPECT_EQ(server.requestCount(), 6u);

    // A pull starts at the first page again.
    list->tableView()->setContentOffset({0, 0});
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", departments(0, 10), "GroupName"));
    // The table was put back to its top first, since the taps had left it scrolled to its end and
    // a pull starts from the top.
    ui::test::pullDown(list->tableView(), 80);
    ui::test::advance(0.1);
    settle();
    EXPECT_EQ(fieldsSent(6), (std::vector<std::string>{"umcid=345", "page=1"}));
    // The 26 rows are replaced by the 10 of the first page, not added to.
    EXPECT_EQ(rowCount(), 10);
    EXPECT_EQ(list->phoneIndex(), 2);

    // Next time the young cache is shown with a new button, and the next tap asks for page 2.
    open("schoolTelphone");
    // No eighth request is made: the pull has just stored page 1, so the cache is young. The index
    // still starts at 2, because cached rows count as the first page.
    EXPECT_EQ(server.requestCount(), 7u);
    EXPECT_EQ(list->loadMoreButton()->currentTitle(), "点击加载更多");
    EXPECT_EQ(list->phoneIndex(), 2);
}

// The amount of logging must not grow with the answer. A thousand rows would show at once if each
// row, or each field of each row, wrote a line of its own.
TEST_F(CommonTableTest, AStoredAnswerWritesItsFieldsOnceAndHowManyRowsItHad) {
    fnd::LogCapture log;
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", departments(0, 1000), "GroupName"));
    open("schoolTelphone");
    ASSERT_EQ(stored("T_DEPTPHONE").size(), 1000u);
    std::vector<std::string> fields, counts;
    for (const auto& line : log.lines()) {
        // Two kinds of line are picked out: field descriptions, which contain T@" somewhere, and
        // row totals, which start with the serializer's name. rfind with position 0 tests the
        // beginning of the line only.
        if (line.find("T@\"") != std::string::npos) fields.push_back(line);
        if (line.rfind("JSONAutoSerializer:", 0) == 0) counts.push_back(line);
    }
    // There is one line for each of the three fields, in the order the elements have in the
    // answer, and not 3000 lines.
    EXPECT_EQ(fields, (std::vector<std::string>{"bname T@\"NSString\",&,N,V_bname\n", "bid T@\"NSNumber\",&,N,V_bid\n",
                                                "intr T@\"NSString\",&,N,V_intr\n"}));
    EXPECT_EQ(counts, std::vector<std::string>{"JSONAutoSerializer: 1000 rows of PELXNewsService_GroupName"});
    // This bounds the log as a whole, so lines of a kind not picked out above cannot multiply with
    // the rows either.
    EXPECT_LT(log.lines().size(), 20u);
}

// A failed first page is asked for again by the first tap; it says nothing of what the
// school holds.
TEST_F(CommonTableTest, AFailedFirstDirectoryPageIsAskedForByTheFirstTap) {
    struct Case {
        const char* name;
        bool cached;        // a stale first page in the store, kept when the school does not answer
        const char* asked;  // the page the first tap asks for
        int rows;           // shown after it
    };
    // What the first tap asks for depends on what is on screen. With nothing stored page 1 is
    // still missing, so page=1 is sent and 10 rows show. With stale rows kept they stand for page
    // 1, so page=2 is sent and 20 rows show.
    const Case cases[] = {
        {"nothing stored", false, "page=1", 10},
        {"a stale first page kept", true, "page=2", 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().deleteTable("T_DEPTPHONE");
        server.clearRequests();
        clock->setNow(at(kStamp));
        if (c.cached) {
            cache("T_DEPTPHONE", departments(0, 10));
            clock->setNow(at("2026-03-10 08:00:00"));
        }
        server.enqueueFor(collegetest::kNewsPath, Answer::closeWithoutAnswer());
        open("schoolTelphone");
        EXPECT_EQ(fieldsSent(0), (std::vector<std::string>{"umcid=345", "page=1"}));
        // Nothing says the directory is empty: the footer says the page failed.
        EXPECT_TRUE(alerts().empty());
        // With rows kept the footer offers the next page as usual. The failure text appears only
        // when there was nothing to fall back on.
        EXPECT_EQ(list->loadMoreButton()->currentTitle(), c.cached ? "点击加载更多" : "加载失败，点击重试");
        const int before = rowCount();

        server.enqueueFor(
            collegetest::kNewsPath,
            newsList("GetDeptPhoneByPage_S", c.cached ? departments(10, 20) : departments(0, 10), "GroupName"));
        ASSERT_TRUE(tapAtTheEnd(list->loadMoreButton()));
        EXPECT_EQ(fieldsSent(1), (std::vector<std::string>{"umcid=345", c.asked}));
        EXPECT_EQ(rowCount(), c.rows);
        // The tap adds ten rows in both cases, from 0 to 10 or from 10 to 20. A repeated first
        // page would give the right growth but the wrong last name, which the check below catches.
        EXPECT_EQ(rowCount() - before, 10);
        auto last = std::dynamic_pointer_cast<VQShoolPhoneCell>(cell(c.rows - 1));
        ASSERT_TRUE(last);
        EXPECT_EQ(last->vqPhoneName, "部门" + std::to_string(c.rows - 1));
    }
    // Only the school's empty directory says there is nothing.
    store().deleteTable("T_DEPTPHONE");
    ui::AlertView::clearShownAlerts();
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", {}, "GroupName"));
    open("schoolTelphone");
    EXPECT_EQ(rowCount(), 0);
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "暂无相关数据,请稍后再试");
}

// A failed first page shows no "nothing found" picture: nothing is known of the directory.
// The empty directory that answers the footer's retry says so as the load would have; a
// pull's says so with the picture alone.
TEST_F(CommonTableTest, AnEmptyDirectoryIsToldHoweverItWasAskedAndAFailureShowsNoEmptyPicture) {
    // Both the view and its image may be missing, so both are checked before the name is read.
    const auto pictureName = [&] {
        auto picture = emptyPicture();
        return picture && picture->image() ? picture->image()->name : std::string("<none>");
    };
    server.enqueueFor(collegetest::kNewsPath, Answer::withStatus(500, "<html/>", "text/html"));
    open("schoolTelphone");
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(list->loadMoreButton()->currentTitle(), "加载失败，点击重试");
    EXPECT_EQ(pictureName(), "<none>");
    EXPECT_TRUE(alerts().empty());

    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", {}, "GroupName"));
    ASSERT_TRUE(tapAtTheEnd(list->loadMoreButton()));
    EXPECT_EQ(fieldsSent(1), (std::vector<std::string>{"umcid=345", "page=1"}));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "暂无相关数据,请稍后再试");
    EXPECT_EQ(pictureName(), "night_search_empty");
    // An empty first page leaves the button at its usual text, unlike the empty page after shown
    // rows, which turns it into "无更多数据..".
    EXPECT_EQ(list->loadMoreButton()->currentTitle(), "点击加载更多");

    // A pull that fails takes "nothing found" back; one that answers empty shows it again,
    // without the alert.
    ui::AlertView::clearShownAlerts();
    // The alert from the retry is cleared first, so that the check at the end can show that the
    // pulls raised none.
    server.enqueueFor(collegetest::kNewsPath, Answer::closeWithoutAnswer());
    ui::test::pullDown(list->tableView(), 80);
    ui::test::advance(0.1);
    settle();
    EXPECT_EQ(list->loadMoreButton()->currentTitle(), "加载失败，点击重试");
    EXPECT_EQ(pictureName(), "<none>");
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", {}, "GroupName"));
    ui::test::pullDown(list->tableView(), 80);
    ui::test::advance(0.1);
    settle();
    // The four requests are the failed load, the retry, the failed pull and the empty pull.
    EXPECT_EQ(server.requestCount(), 4u);
    EXPECT_EQ(pictureName(), "night_search_empty");
    EXPECT_TRUE(alerts().empty());

    // Offline the failed page shows the no-network picture, as it always has.
    store().deleteTable("T_DEPTPHONE");
    setOnline(false);
    server.enqueueFor(collegetest::kNewsPath, Answer::closeWithoutAnswer());
    open("schoolTelphone");
    // Being offline does not hold the request back when no rows are stored, so a fifth one is
    // made.
    EXPECT_EQ(server.requestCount(), 5u);
    EXPECT_EQ(pictureName(), "night_tb_error_bg");
}

// Two rules protect the order of pages: one page request at a time from the button, and a pull
// makes any page still under way worthless. Without them rows could appear twice or after the
// wrong page.
TEST_F(CommonTableTest, ADirectoryPageOnItsWayTakesNoSecondTapAndAPullDropsIt) {
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", departments(0, 10), "GroupName"));
    open("schoolTelphone");
    auto more = list->loadMoreButton();
    ASSERT_TRUE(more);

    // A second tap while page 2 comes: ignored, and page 2 goes on once.
    server.enqueueFor(collegetest::kNewsPath,
                      newsList("GetDeptPhoneByPage_S", departments(10, 20), "GroupName").delay(0.3));
    ASSERT_TRUE(tapAtTheEndWithoutWaiting(more));
    // The answer is held back 0.3 seconds, so this tap meets a page that is still on its way. Two
    // requests in total, 20 rows and index 3 show that it counted for nothing.
    ASSERT_TRUE(ui::test::tap(more));
    settle();
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(rowCount(), 20);
    EXPECT_EQ(list->phoneIndex(), 3);

    // A pull while page 3 comes: the list starts again at page 1, and page 3 no longer
    // follows it.
    server.enqueueFor(collegetest::kNewsPath,
                      newsList("GetDeptPhoneByPage_S", departments(20, 30), "GroupName").delay(0.3));
    // The order of these two answers matters: the delayed page 3 is taken by the tap, and this one
    // by the pull.
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", departments(0, 10), "GroupName"));
    ASSERT_TRUE(tapAtTheEndWithoutWaiting(more));
    // Waiting until the server has the third request makes sure that page 3 is really under way
    // before the pull starts. Otherwise the pull could overtake it and the two would swap answers.
    ASSERT_TRUE(server.waitForRequests(3));
    list->tableView()->setContentOffset({0, 0});
    ui::test::pullDown(list->tableView(), 80);
    ui::test::advance(0.1);
    settle();
    EXPECT_EQ(fieldsSent(2), (std::vector<std::string>{"umcid=345", "page=3"}));
    EXPECT_EQ(fieldsSent(3), (std::vector<std::string>{"umcid=345", "page=1"}));
    // Ten rows means that the late page 3 was thrown away; had it been added there would be 20.
    // The index is back at 2 for the same reason.
    EXPECT_EQ(rowCount(), 10);
    EXPECT_EQ(list->phoneIndex(), 2);
    EXPECT_EQ(more->currentTitle(), "点击加载更多");

    // The next tap asks for page 2 again.
    server.enqueueFor(collegetest::kNewsPath, newsList("GetDeptPhoneByPage_S", departments(10, 20), "GroupName"));
    ASSERT_TRUE(tapAtTheEnd(more));
    EXPECT_EQ(fieldsSent(4), (std::vector<std::string>{"umcid=345", "page=2"}));
    EXPECT_EQ(rowCount(), 20);
}

// The directory asks for its first page in the background, not under the busy cover: the
// rows it keeps show meanwhile, and stay when no page comes.
TEST_F(CommonTableTest, TheDirectoryShowsItsStoredRowsUncoveredWhileItsFirstPageComes) {
    cache("T_DEPTPHONE", departments(0, 3));
    clock->setNow(at("2026-03-10 08:00:00"));  // a week and a day later: stale
    // The value -1 can't be a row count, so if the look inside the call never ran the check below
    // fails instead of passing by chance.
    int rowsMeanwhile = -1;
    std::string cover;
    whileTheCallWaits([&] {
        rowsMeanwhile = rowCount();
        auto hud = ui::ProgressHUD::HUDForView(list->view());
        cover = hud ? hud->labelText() : "<none>";
    });
    // The waiting call, the look and the time-out all happen within this open(), so everything
    // below checks what was recorded or what remained.
    open("schoolTelphone");
    EXPECT_EQ(fieldsSent(0), (std::vector<std::string>{"umcid=345", "page=1"}));
    EXPECT_EQ(rowsMeanwhile, 3);
    EXPECT_EQ(cover, "<none>");
    // The time-out leaves the three stale rows on screen and in the store, and raises no alert.
    EXPECT_EQ(rowCount(), 3);
    EXPECT_EQ(stored("T_DEPTPHONE").size(), 3u);
    EXPECT_TRUE(alerts().empty());
}

// A first page still on its way when the screen goes is kept for its student; once the
// session has ended it is kept nowhere.
TEST_F(CommonTableTest, ADirectoryPageOnItsWayIsKeptOnlyWhileItsSessionLasts) {
    for (const bool logout : {false, true}) {
        SCOPED_TRACE(logout ? "after a logout" : "after the screen went");
        store().deleteTable("T_DEPTPHONE");
        server.clearRequests();
        server.enqueueFor(collegetest::kNewsPath,
                          newsList("GetDeptPhoneByPage_S", departments(0, 10), "GroupName").delay(0.3));
        // The screen is pushed by hand because open() settles, which would let the page arrive
        // before the test could leave or log out.
        list = std::make_shared<CommonTableViewController>();
        list->setIdentifier("schoolTelphone");
        push(list);
        ASSERT_TRUE(server.waitForRequests(1));
        // The request has reached the server but its answer has not come. The two ways of leaving
        // differ in the session: a pop keeps the student logged in, while a logout ends the
        // session the rows belong to.
        if (logout) facade->Logout();
        else nav->popViewControllerAnimated(false);
        std::weak_ptr<CommonTableViewController> gone = list;
        // The fixture's own reference must go as well, or the weak pointer could not expire
        // whatever the screen's callbacks did.
        if (!logout) list.reset();
        settle();
        EXPECT_EQ(stored("T_DEPTPHONE").size(), logout ? 0u : 10u);
        if (!logout) {
            // Once the call is over, nothing may still own the popped screen. The ten rows were
            // stored all the same, so storing them does not depend on the screen being alive.
            EXPECT_TRUE(gone.expired());
        }
    }
}

TEST_F(CommonTableTest, EachModeShowsItsRowsAtItsHeights) {
    // This measures a text wrapped by character at a given width, so the expected heights follow
    // the text measuring in use and are not fixed figures.
    const auto h = [](const std::string& text, double size, double width) {
        return ui::TextMetrics::measure(text, ui::Font::systemFont(size), width, 0, ui::LineBreakMode::CharWrap).height;
    };
    // The text is long enough to need several lines at the widths used below, which sets the
    // measured heights apart from the fixed ones.
    const std::string longText = "计算机科学与技术专业二〇二四级二班，辅导员黄丽，学业预警无，已修学分六十八";
    struct Case {
        const char* identifier;
        const char* table;
        Fields row;
        ui::TableViewCellStyle style;
        std::string title, detail;
        double height;
    };
    // The modes differ in which field is the title and in how the height is found.
    // "nextTeamLesson" puts Extend2 on top and Extend1 below; "mySec" shows no detail and is
    // always 50 here. "stutyState" measures title and detail as one text, "examSchedule" adds two
    // separate measurements, and "myScore" measures the title alone over 280 points.
    const Case cases[] = {
        {"stutyState",
         "T_STUDYSTATE",
         {{"Extend1", "班级"}, {"Extend2", longText}},
         ui::TableViewCellStyle::Value1,
         "班级",
         longText,
         h(longText + "班级", 17, 320) + 20},
        {"stutyState",
         "T_STUDYSTATE",
         {{"Extend1", "年级"}, {"Extend2", "null"}},
         ui::TableViewCellStyle::Value1,
         "年级",
         "",
         h("年级", 17, 320) + 20},
        {"examSchedule",
         "T_EXAM",
         {{"Extend1", "数据结构（期末）"}, {"Extend2", "2026-05-11 09:00 教二201"}},
         ui::TableViewCellStyle::Subtitle,
         "数据结构（期末）",
         "2026-05-11 09:00 教二201",
         h("数据结构（期末）", 13, 320) + h("2026-05-11 09:00 教二201", 15, 320) + 20},
        {"nextTeamLesson",
         "T_NEXTTERMLESSON",
         {{"Extend1", "必修 · 4学分"}, {"Extend2", "操作系统"}},
         ui::TableViewCellStyle::Subtitle,
         "操作系统",
         "必修 · 4学分",
         46},
        {"nextTeamLesson",
         "T_NEXTTERMLESSON",
         {{"Extend1", "选修"}, {"Extend2", longText}},
         ui::TableViewCellStyle::Subtitle,
         longText,
         "选修",
         h(longText, 17, 320) + 20},
        {"myScore",
         "T_MARK",
         {{"Extend1", longText}, {"Extend2", "3.41"}},
         ui::TableViewCellStyle::Value1,
         longText,
         "3.41",
         h(longText, 15, 280) + 20},
        {"mySec",
         "T_SEC",
         {{"Extend1", "心理健康教育讲座"}, {"Extend2", "2 学时"}},
         ui::TableViewCellStyle::Subtitle,
         "心理健康教育讲座",
         "",
         50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.identifier) + " " + c.title);
        store().deleteTable(c.table);
        // The rows are stamped with the clock's start and the clock is not moved, so they are
        // young and each mode shows them without an answer being queued.
        cache(c.table, {c.row});
        open(c.identifier);
        ASSERT_EQ(rowCount(), 1);
        auto row = std::dynamic_pointer_cast<CommonTableCell>(cell(0));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->style(), c.style);
        EXPECT_EQ(row->reuseIdentifier(), "Cell");
        EXPECT_EQ(texts(0), std::make_pair(c.title, c.detail));
        EXPECT_EQ(height(0), c.height);
        // The title is drawn at 17 points in every case, also where the height above is measured
        // with 13 or 15. A change of font therefore does not change those heights by itself.
        EXPECT_EQ(row->textLabel()->font(), ui::Font::systemFont(17));
        EXPECT_EQ(list->tableView()->backgroundColor(), pelxBackgroundColor());
    }

    // The free rooms of a period: asked every time, nothing kept.
    server.enqueueFor(collegetest::kNewsPath,
                      newsList("ClassroomDay", {{{"Extend1", "教一301"}, {"Extend2", "全天空闲（第1-12节）  60座"}}}));
    open("classRoom_day");
    EXPECT_EQ(fieldsSent(0), (std::vector<std::string>{"umcid=345", "jsmc="}));
    ASSERT_EQ(rowCount(), 1);
    EXPECT_EQ(texts(0), std::make_pair(std::string("教一301"), std::string("全天空闲（第1-12节）  60座")));
    EXPECT_EQ(height(0), 50);
    EXPECT_EQ(cell(0)->detailTextLabel()->font(), ui::Font::systemFont(15));
}

TEST_F(CommonTableTest, DirectoryRowsAreCardsAsTallAsTheirNames) {
    const std::string longName = "计算机科学与技术学院研究生教学与培养管理办公室（含专业学位研究生招生咨询）";
    cache("T_DEPTPHONE", {{{"bname", "教务处"}, {"bid", "3"}, {"intr", "010-62000021,010-62000022"}},
                          {{"bname", longName}, {"bid", "4"}, {"intr", "null"}}});
    open("schoolTelphone");
    EXPECT_EQ(height(0), 75);
    const double n = VQShoolPhoneCell::nameHeight(longName, 320);
    // This makes sure that the long name really needs more room than 25 points. The short card's
    // 75 fits the same sum, 25 for the name and 50 for the rest.
    ASSERT_GT(n, 25);
    EXPECT_EQ(height(1), n + 50);
    auto row = std::dynamic_pointer_cast<VQShoolPhoneCell>(cell(0));
    ASSERT_TRUE(row);
    // The label shows the numbers as stored, comma included. They are split only when a call is
    // made.
    EXPECT_EQ(row->phoneNumberLabel()->text(), "010-62000021,010-62000022");
    EXPECT_EQ(row->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    EXPECT_EQ(list->tableView()->separatorStyle(), ui::TableViewCellSeparatorStyle::None);
    EXPECT_EQ(list->tableView()->backgroundColor(), ui::Color::white(245.0 / 255));
    auto second = std::dynamic_pointer_cast<VQShoolPhoneCell>(cell(1));
    ASSERT_TRUE(second);
    EXPECT_TRUE(second->phoneNumberLabel()->isHidden());  // a null number is no number
}

// The numbers arrive as one text separated by commas. One number is dialled straight away, and
// several open a sheet with a button for each.
TEST_F(CommonTableTest, ARowWithSeveralNumbersLetsTheStudentChooseOne) {
    cache("T_DEPTPHONE", {{{"bname", "校医院"}, {"bid", "12"}, {"intr", "010-62000120,010-62000121,120"}},
                          {{"bname", "图书馆"}, {"bid", "11"}, {"intr", "010-62000091"}}});
    open("schoolTelphone");
    auto& app = ui::Application::sharedApplication();

    // One number is dialled at once.
    ASSERT_TRUE(ui::test::tap(ui::test::findReachable(list->view(), "拨打图书馆")));
    EXPECT_EQ(app.openedURLs(), std::vector<std::string>{"telprompt://010-62000091"});
    EXPECT_EQ(ui::test::frontActionSheet(), nullptr);

    ASSERT_TRUE(ui::test::tap(ui::test::findReachable(list->view(), "拨打校医院")));
    auto sheet = ui::test::frontActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->title(), "选择拨打的号码");
    std::vector<std::string> buttons;
    for (int i = 0; i < sheet->numberOfButtons(); ++i) buttons.push_back(sheet->buttonTitleAtIndex(i));
    // Three numbers give buttons 0 to 2, so the cancel button lands at index 3. It is the
    // destructive button too.
    EXPECT_EQ(buttons, (std::vector<std::string>{"010-62000120", "010-62000121", "120", "取消"}));
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    EXPECT_EQ(sheet->destructiveButtonIndex(), 3);
    // Until a button is pressed phoneNum() holds the whole text of the row; the choice then
    // replaces it with the single number that is dialled.
    EXPECT_EQ(list->phoneNum(), "010-62000120,010-62000121,120");
    ASSERT_TRUE(ui::test::pressActionSheetButton("010-62000121"));
    EXPECT_EQ(list->phoneNum(), "010-62000121");
    EXPECT_EQ(app.openedURLs().back(), "telprompt://010-62000121");

    ASSERT_TRUE(ui::test::tap(ui::test::findReachable(list->view(), "拨打校医院")));
    ASSERT_TRUE(ui::test::pressActionSheetButton("取消"));
    // The two calls are the library's and the chosen number of the hospital. Cancelling the sheet
    // adds no third.
    EXPECT_EQ(app.openedURLs().size(), 2u);
}

// A computer cannot dial: the number dialled shows in an alert whose button copies it, and
// the screen stays as it was.
TEST_F(CommonTableTest, ACallShowsTheNumberToCopyAndLeavesTheScreen) {
    cache("T_DEPTPHONE", {{{"bname", "校医院"}, {"bid", "12"}, {"intr", "010-62000120,120"}},
                          {{"bname", "图书馆"}, {"bid", "11"}, {"intr", "010-62000091"}}});
    open("schoolTelphone");
    const auto screens = nav->viewControllers().size();
    auto& board = ui::Pasteboard::generalPasteboard();
    // A known text is put on the pasteboard first, so "nothing copied" can be told from "emptied".
    board.setString("earlier");

    // Cancelled, nothing is copied.
    ASSERT_TRUE(ui::test::tap(ui::test::findReachable(list->view(), "拨打图书馆")));
    auto alert = ui::test::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "010-62000091");
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    EXPECT_EQ(board.string(), std::optional<std::string>("earlier"));

    // A number chosen from the sheet, copied.
    ASSERT_TRUE(ui::test::tap(ui::test::findReachable(list->view(), "拨打校医院")));
    ASSERT_TRUE(ui::test::pressActionSheetButton("120"));
    alert = ui::test::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "120");
    ASSERT_TRUE(ui::test::pressAlertButton("复制号码"));
    EXPECT_EQ(board.string(), std::optional<std::string>("120"));
    // Copying closes the alert. The stack is as deep as before and the list is still on top, so
    // dialling pushed or popped nothing.
    EXPECT_EQ(ui::test::frontAlert(), nullptr);
    EXPECT_EQ(nav->viewControllers().size(), screens);
    EXPECT_EQ(nav->topViewController(), list);
}

TEST_F(CommonTableTest, CreditsAreAddedAsNumbersFromTheStartOfTheirText) {
    const auto rows = [](std::initializer_list<const char*> credits) {
        std::vector<CommonTableRow> out;
        // A null credit is turned into an empty string here, because a std::string must not be
        // built from a null pointer.
        for (const char* c : credits) out.emplace_back().credit = c == nullptr ? "" : c;
        return out;
    };
    // Only the number at the start of each text counts, and a text without one adds 0. In the
    // fourth list " 3学分" gives 3, ".5" gives 0.5, "1e1" gives 10 and "-1" takes 1 away, which
    // makes 12.5. The last two lists check the rounding: 0.1 and 0.2 show as 0.3 without trailing
    // digits, and 1234567.5 shows as 1234568 and not in exponent form.
    const std::pair<std::vector<CommonTableRow>, const char*> cases[] = {
        {rows({"2", "3.5", "abc"}), "5.5"}, {rows({}), "0"},
        {rows({"4", "4", "4"}), "12"},      {rows({" 3学分", ".5", "1e1", "-1"}), "12.5"},
        {rows({nullptr, "", "x2"}), "0"},   {rows({"0.1", "0.2"}), "0.3"},
        {rows({"1234567.5"}), "1234568"},
    };
    for (const auto& [r, total] : cases)
        EXPECT_EQ(CommonTableViewController::totalText(CommonTableViewController::calculateTotalCredit(r)), total);
    // Courses are counted by rows and credits by their numbers, so "abc" makes the third course
    // but adds nothing to the 5.5.
    EXPECT_EQ(CommonTableViewController::totalsLineOf("courseSelect", rows({"2", "3.5", "abc"})),
              "     已选3门课程，共计5.5学分");
    // A mode without a totals line gives an empty text, whatever credits its rows carry.
    EXPECT_EQ(CommonTableViewController::totalsLineOf("stutyState", rows({"2"})), "");
}

// These two modes keep no cache, so their rows come from the answer of the moment. That is also
// why a failed call ends in an empty list here, where a cached mode would keep its old rows.
TEST_F(CommonTableTest, SelectedCoursesAndProjectsAreAskedEveryTimeWithTheirTotalsUnderThem) {
    // The school has no list of selected courses: the list is empty, without an alert.
    open("courseSelect");
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(alerts().empty());
    // The text is checked twice, once as the data source gives it and once in the label the table
    // builds from it, because either step could lose the line or its leading spaces.
    EXPECT_EQ(list->tableView()->dataSource()->tableViewTitleForFooterInSection(*list->tableView(), 0),
              "     已选0门课程，共计0学分");
    auto footer = std::dynamic_pointer_cast<ui::Label>(list->tableView()->footerViewForSection(0));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->text(), "     已选0门课程，共计0学分");

    server.enqueueFor(
        collegetest::kProjectPath,
        projectList(
            {{{"lname", "全国大学生数学建模竞赛"}, {"lid", "L01"}, {"describe", "三人一队，九月比赛"}, {"ch", "30"}},
             {{"lname", "ACM程序设计竞赛校队选拔"}, {"lid", "L03"}, {"describe", "校内选拔赛"}}}));
    open("progectSelect");
    // This is request 0, since the course list before it sent none. The project service has its
    // own prefix, which must be passed for the request to be read.
    EXPECT_EQ(fieldsSent(0, "PELXBmService"), std::vector<std::string>{"mcid=345"});
    ASSERT_EQ(rowCount(), 2);
    EXPECT_EQ(texts(0), std::make_pair(std::string("全国大学生数学建模竞赛"), std::string("三人一队，九月比赛")));
    EXPECT_GE(height(0), 40);
    footer = std::dynamic_pointer_cast<ui::Label>(list->tableView()->footerViewForSection(0));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->text(), "       已选2个项目，共计0元");

    // Not kept: the next appearance asks again, and no answer is an empty list.
    server.enqueueFor(collegetest::kProjectPath, Answer::closeWithoutAnswer());
    open("progectSelect");
    EXPECT_EQ(server.requestCount(), 2u);
    EXPECT_EQ(rowCount(), 0);
    EXPECT_TRUE(alerts().empty());
}

TEST(CommonTableLengthTest, LatinLettersCountOnceAndMostChineseCharactersTwice) {
    // The results fit a count of the non-zero bytes of the UTF-16 form. "A" is 0041 and counts 1,
    // "教" is 6559 and counts 2, so "A教" is 3. U+0100 has one non-zero byte, and the emoji's D8,
    // 3D, DE and 00 give 3.
    const std::pair<const char*, int> cases[] = {
        {"", 0},       {"abc", 3},        {"教务处", 6}, {"A教", 3}, {"\u4e00", 1},  // 0x4E00: one of its bytes is zero
        {"\u0100", 1}, {"\U0001F600", 3},                                            // the surrogates D83D DE00
    };
    for (const auto& [text, length] : cases)
        EXPECT_EQ(CommonTableViewController::getStringRealLength(text), length) << text;
}

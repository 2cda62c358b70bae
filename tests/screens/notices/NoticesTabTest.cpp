// The notices tab and its pages: what each page lists and marks, reloading, opening a
// notification, the button row kept in step with the pages, and the event screens.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <set>

#include "NoticesTestSupport.h"
#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextMetrics.h"
#include "screens/notices/EventNotifyViewController.h"
#include "screens/notices/NoticeCell.h"
#include "screens/notices/NoticeTableViewController.h"
#include "screens/notices/NoticesScreens.h"
#include "screens/notices/PelxNotifyDetailViewController.h"
#include "support/render/ImageCompare.h"
#include "support/render/ListEnd.h"
#include "support/store/StatementRecorder.h"

using noticestest::kOrclPath;
using noticestest::smsAnswer;

namespace {

// Inside, so that it is found before the global namespace of notification names.
using noticestest::notification;

class NoticesTabTest : public noticestest::NoticesTest {
protected:
    void show() {
        tab = std::make_shared<NoticeTableViewController>();
        tab->awakeFromNib();
        nav = std::make_shared<ui::NavigationController>(tab);
        ui.show(nav);
        ui::test::runUntilIdle();
    }
    const std::shared_ptr<NoticeItemViewController>& page(int n) const {
        return tab->viewControllers()[static_cast<std::size_t>(n)];
    }
    // Titles (or texts) of a page's rows, top first, as its cells show them.
    std::vector<std::string> rows(int n) {
        auto table = page(n)->tableView();
        table->layoutIfNeeded();
        std::vector<std::string> out;
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            auto cell = std::dynamic_pointer_cast<NoticeCell>(table->cellForRowAtIndexPath({0, row}));
            out.push_back(cell ? cell->n_contentLabel()->text() : "<no cell>");
        }
        return out;
    }
    std::shared_ptr<NoticeCell> cell(int n, int row) {
        page(n)->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<NoticeCell>(page(n)->tableView()->cellForRowAtIndexPath({0, row}));
    }
    int selectedButton() const {
        int selected = -1;
        for (const auto& b : tab->buttonArray())
            if (b->isSelected()) {
                if (selected >= 0) return -2;  // more than one
                selected = static_cast<int>(b->tag());
            }
        return selected;
    }
    void arrive(const SchoolNotifyXMPP& n) {
        store().insertSchoolNotifyTable(n);
        fnd::NotificationCenter::defaultCenter().post("ReceiveSchoolNotify");
        ui::test::runUntilIdle();
    }

    std::shared_ptr<NoticeTableViewController> tab;
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(NoticesTabTest, PagesListTheirKindMostRecentlyStoredFirst) {
    auto older = notification("1", "通知");
    older.sendtime = "2026-03-02 09:00:00";
    auto newer = notification("2", "通知");
    newer.sendtime = "2026-03-01 09:00:00";  // stored later, sent earlier: still first
    auto other = notification("3", "会议及活动");
    auto someoneElse = notification("4", "通知");
    someoneElse.umcid = 999;
    auto unknown = notification("5", "公告");
    for (const auto& n : {older, newer, other, someoneElse, unknown}) store().insertSchoolNotifyTable(n);
    show();
    EXPECT_EQ(rows(0), (std::vector<std::string>{"", "标题3", "内容2", "内容1"}));  // unknown kind: no text
    EXPECT_EQ(rows(1), (std::vector<std::string>{"内容2", "内容1"}));
    for (int empty : {2, 3, 4}) EXPECT_TRUE(rows(empty).empty()) << empty;
    EXPECT_EQ(rows(5), (std::vector<std::string>{"标题3"}));  // "活动" keeps meetings and activities
    EXPECT_EQ(tab->buttonArray()[5]->currentTitle(), "活动");
    EXPECT_EQ(facade->newSchoolMsg(), 0u);
    EXPECT_FALSE(cell(0, 0)->n_headImage()->image());
    EXPECT_EQ(cell(0, 1)->n_headImage()->image()->name, "xinxizhongxin5.png");
}

// Years of notifications: every row of a page shows its own notification's text and time,
// far down the list as at its top.
TEST_F(NoticesTabTest, EveryRowShowsItsOwnTextsHoweverLongTheList) {
    constexpr int kStored = 700;
    const auto timeOf = [](int i) {
        char text[32];
        std::snprintf(text, sizeof text, "2026-03-02 08:%02d:%02d", i / 60 % 60, i % 60);
        return std::string(text);
    };
    store().inTransaction([&](SqliteConnection&) {
        for (int i = 1; i <= kStored; ++i) {
            auto n = notification(std::to_string(i), NoticeItemViewController::kinds()[(i - 1) % 5]);
            n.begintime = timeOf(i);
            store().insertSchoolNotifyTable(n);
        }
        return true;
    });
    show();
    // Page 0 lists every one, page 4 the lectures, the latest first.
    std::vector<std::string> every, lectures;
    for (int i = kStored; i >= 1; --i) {
        const std::string row = (i % 5 == 4 || i % 5 == 0 ? "标题" : "内容") + std::to_string(i) + " " + timeOf(i);
        every.push_back(row);
        if (i % 5 == 4) lectures.push_back(row);
    }
    const auto scrolledThrough = [&](int n) {
        auto table = page(n)->tableView();
        std::vector<std::string> out;
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
            table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::None, false);
            table->layoutIfNeeded();
            auto c = std::dynamic_pointer_cast<NoticeCell>(table->cellForRowAtIndexPath({0, row}));
            out.push_back(c ? c->n_contentLabel()->text() + " " + c->n_timeLabel()->text() : "<no cell>");
        }
        return out;
    };
    EXPECT_EQ(scrolledThrough(4), lectures);
    EXPECT_EQ(scrolledThrough(0), every);
}

TEST_F(NoticesTabTest, RowsMarkUnreadAndAskedReceipts) {
    struct Case {
        std::int64_t state, multif;
        bool newMark, replyMark;
    };
    const Case cases[] = {
        {0, 0, true, false}, {1, 0, false, false}, {0, 3, true, true}, {1, 4, false, false}, {7, 2, true, false}};
    int id = 0;
    for (const Case& c : cases) {
        auto n = notification(std::to_string(++id), "讲座", c.multif);
        n.state = c.state;
        store().insertSchoolNotifyTable(n);
    }
    show();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        auto row = cell(4, static_cast<int>(std::size(cases) - 1 - i));
        EXPECT_EQ(!row->msgNewImage()->isHidden(), cases[i].newMark);
        EXPECT_EQ(!row->responseImage()->isHidden(), cases[i].replyMark);
    }
}

TEST_F(NoticesTabTest, TheEmptyPictureGoesWhenANotificationArrives) {
    show();
    const auto emptyPicture = [&](int n) {
        int count = 0;
        for (const auto& v : page(n)->tableView()->subviews())
            if (v->tag() == NoticeItemViewController::kEmptyTag) ++count;
        return count;
    };
    for (int n = 0; n < 6; ++n) EXPECT_EQ(emptyPicture(n), 1) << n;
    nav->topViewController()->viewWillAppear(false);  // reloads add no second picture
    for (int n = 0; n < 6; ++n) EXPECT_EQ(emptyPicture(n), 1) << n;
    auto picture = page(0)->tableView()->viewWithTag(NoticeItemViewController::kEmptyTag);
    auto image = std::dynamic_pointer_cast<ui::ImageView>(picture);
    ASSERT_TRUE(image && image->image());
    EXPECT_EQ(image->image()->name, "night_none_notification");
    EXPECT_DOUBLE_EQ(image->alpha(), 0.5);

    facade->setNewSchoolMsg(1);
    arrive(notification("1", "投票"));
    EXPECT_EQ(emptyPicture(0), 0);
    EXPECT_EQ(emptyPicture(3), 0);
    EXPECT_EQ(emptyPicture(1), 1);
    EXPECT_EQ(rows(3), (std::vector<std::string>{"内容1"}));
    EXPECT_EQ(facade->newSchoolMsg(), 0u);
}

// A row's text stands in its white card, off the card's edges (a label draws flush on its
// frame, so the card is a view of its own around it).
TEST_F(NoticesTabTest, ARowsTextStandsInsideItsCard) {
    store().insertSchoolNotifyTable(notification("1", "通知"));
    show();
    auto row = cell(0, 0);
    ASSERT_TRUE(row);
    row->layoutIfNeeded();
    const auto label = row->n_contentLabel();
    const auto card = label->superview();
    ASSERT_TRUE(card);
    ASSERT_NE(card, row->contentView());
    EXPECT_EQ(card->backgroundColor(), ui::Color::white());
    EXPECT_GE(label->frame().minX(), 8);
    EXPECT_LE(label->frame().maxX(), card->bounds().width() - 8);
    // The reply mark sits in the card's corner.
    EXPECT_EQ(row->responseImage()->frame().maxX(), card->frame().maxX());
}

TEST_F(NoticesTabTest, ARowsTextWrapsWithoutAClosingMarkStartingALine) {
    // Rows whose text comes to a mark just at the end of a line: a closing one that would
    // start the next, an opening one that would end this one.
    store().insertSchoolNotifyTable(notification("1", "通知"));
    show();
    const auto text = [&] {
        auto row = cell(1, 0);
        row->layoutIfNeeded();
        return row->n_contentLabel();
    };
    const auto label = text();
    const auto perLine = static_cast<std::size_t>(label->bounds().width() / label->font().pointSize);
    const std::u32string words = U"各学院各专业学生于本周五前到教务处领取期末考试安排表并核对";
    ASSERT_GT(words.size(), perLine);
    const std::string line = ui::encodeUtf8(words.substr(0, perLine));
    const std::string shorter = ui::encodeUtf8(words.substr(0, perLine - 1));
    const std::string texts[] = {line + "。请按时参加。", shorter + "“期末考试”安排见附件。",
                                 shorter + "（补考）安排见附件。"};
    int id = 1;
    for (const std::string& content : texts) {
        auto n = notification(std::to_string(++id), "通知");
        n.content = content;
        arrive(n);
        SCOPED_TRACE(content);
        const auto lines = text()->displayedLines();
        ASSERT_GE(lines.size(), 2u);
        std::string joined;
        for (const std::string& line : lines) {
            joined += line;
            for (const char* closing : {"。", "，", "”", "）"}) EXPECT_NE(line.rfind(closing, 0), 0u) << line;
            for (const char* opening : {"“", "（"})
                EXPECT_FALSE(line.size() >= 3 && line.compare(line.size() - 3, 3, opening) == 0) << line;
        }
        EXPECT_EQ(joined, content);
    }
}

TEST_F(NoticesTabTest, OpeningARowMarksItReadAndShowsTheDetail) {
    struct Case {
        const char* kind;
        int page;
        std::optional<int> type;
    };
    const Case cases[] = {{"通知", 1, 0}, {"调研", 2, 1},       {"投票", 3, 2},
                          {"讲座", 4, 3}, {"会议及活动", 5, 4}, {"公告", 0, std::nullopt}};
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string conid = std::to_string(++id);
        store().insertSchoolNotifyTable(notification(conid, c.kind));
        show();
        ASSERT_TRUE(ui::test::tap(tab->buttonArray()[static_cast<std::size_t>(c.page)]));
        ASSERT_TRUE(ui::test::tapRow(page(c.page)->tableView(), {0, 0}));
        ui::test::runUntilIdle();
        EXPECT_EQ(stored(conid).state, 1);
        EXPECT_GE(clicks(NoticeItemViewController::clickKeys()[static_cast<std::size_t>(c.page)]), 1u);
        auto detail = std::dynamic_pointer_cast<PelxNotifyDetailViewController>(nav->topViewController());
        EXPECT_EQ(static_cast<bool>(detail), c.type.has_value());
        if (!detail) continue;
        EXPECT_EQ(detail->notifyType(), *c.type);
        EXPECT_EQ(detail->notify(), stored(conid));  // whole, marked read
        EXPECT_TRUE(detail->hidesBottomBarWhenPushed());
        // Back on the tab the row has lost its new mark.
        ASSERT_TRUE(ui::test::tapBackButton(nav));
        ui::test::runUntilIdle();
        EXPECT_TRUE(cell(c.page, 0)->msgNewImage()->isHidden());
    }
    EXPECT_EQ(clicks("s_school_notice_reply_all"), 1u);  // only the notice adds it
}

TEST_F(NoticesTabTest, PullingReloadsAMomentLater) {
    show();
    store().insertSchoolNotifyTable(notification("1", "通知"));  // stored without a word
    ui::test::pullDown(page(1)->tableView(), 80);
    EXPECT_TRUE(page(1)->isLoading());
    EXPECT_TRUE(rows(1).empty());
    ui::test::advance(0.1);
    EXPECT_FALSE(page(1)->isLoading());
    EXPECT_EQ(rows(1), (std::vector<std::string>{"内容1"}));
}

// A second client on the same documents writes through a connection of its own: what it
// stores or deletes shows on a pull and on a return to the tab.
TEST_F(NoticesTabTest, WhatAnotherClientWritesShowsOnAPullAndOnReturning) {
    store().insertSchoolNotifyTable(notification("1", "通知"));
    show();
    ASSERT_TRUE(ui::test::tap(tab->buttonArray()[1]));
    EXPECT_EQ(rows(1), (std::vector<std::string>{"内容1"}));
    auto other = SqliteConnection::open(store().dbPath());
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->execute(
        "INSERT INTO T_SCHOOL_NOTIFY (conid, umcid, spname, content, state) VALUES ('2', 345, '通知', '内容2', 0)"));
    ui::test::pullDown(page(1)->tableView(), 80);
    ui::test::advance(0.1);
    EXPECT_EQ(rows(1), (std::vector<std::string>{"内容2", "内容1"}));

    ASSERT_TRUE(other->execute("DELETE FROM T_SCHOOL_NOTIFY"));
    nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    ui::test::runUntilIdle();
    ASSERT_TRUE(ui::test::tapBackButton(nav));
    ui::test::runUntilIdle();
    EXPECT_TRUE(rows(1).empty());
    EXPECT_TRUE(rows(0).empty());
}

// A row opened is read whole from where the store keeps it. One that went after the list
// was read (deleted, or its place taken by a later notification) opens nothing and writes
// nothing: the same notification's other copies keep what they hold, the later one stays
// unread, and the page shows what is stored.
TEST_F(NoticesTabTest, ARowGoneSinceTheListWasReadOpensAndWritesNothing) {
    const struct {
        const char* what;
        std::function<void()> change;
        std::vector<std::string> after;
    } cases[] = {
        {"deleted", [&] { store().sqliteExecute("DELETE FROM T_SCHOOL_NOTIFY WHERE rowid = 2"); }, {"内容1"}},
        {"its place taken",
         [&] {
             store().sqliteExecute("DELETE FROM T_SCHOOL_NOTIFY WHERE rowid = 2");
             auto later = notification("3", "投票");
             later.content = "内容3";
             store().insertSchoolNotifyTable(later);  // SQLite gives it the place of the last row
         },
         {"内容3", "内容1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        store().deleteTable("T_SCHOOL_NOTIFY");
        // The same vote received twice and answered: both copies closed.
        for (int copy = 0; copy < 2; ++copy) {
            auto vote = notification("1", "投票", 2, 1);
            vote.replycontent = "1|3#2|1";
            store().insertSchoolNotifyTable(vote);
        }
        show();
        ASSERT_TRUE(ui::test::tap(tab->buttonArray()[3]));
        ASSERT_EQ(rows(3).size(), 2u);
        c.change();  // without a word to the page
        const std::size_t clicksBefore = clicks("s_school_notice_notice_vote");
        ASSERT_TRUE(ui::test::tapRow(page(3)->tableView(), {0, 0}));  // the newest: the second copy
        ui::test::runUntilIdle();
        EXPECT_EQ(nav->topViewController(), tab);
        EXPECT_EQ(clicks("s_school_notice_notice_vote"), clicksBefore + 1);
        EXPECT_EQ(rows(3), c.after);
        for (const auto& n : store().querySchoolNotify(345)) {
            SCOPED_TRACE(n.conid.value_or(0));
            EXPECT_EQ(n.state, 0);
            EXPECT_EQ(n.expire, n.conid == 1 ? 1 : 0);
            EXPECT_EQ(n.multif, n.conid == 1 ? 2 : 0);
        }
    }
}

TEST_F(NoticesTabTest, ButtonsAndSwipesKeepPagesAndButtonsInStep) {
    show();
    const double W = tab->scrollView()->bounds().width();
    EXPECT_EQ(selectedButton(), 0);
    EXPECT_EQ(tab->buttonArray().size(), 6u);
    EXPECT_EQ(tab->scrollView()->contentSize(), (ui::Size{6 * W, tab->scrollView()->bounds().height()}));

    // A button: its page shows and reloads, its key is recorded once per tap.
    store().insertSchoolNotifyTable(notification("1", "调研"));
    ASSERT_TRUE(ui::test::tap(tab->buttonArray()[2]));
    EXPECT_EQ(selectedButton(), 2);
    EXPECT_DOUBLE_EQ(tab->scrollView()->contentOffset().x, 2 * W);
    EXPECT_EQ(tab->ntDelegate().get(), page(2).get());
    EXPECT_EQ(page(2)->dataArray().size(), 1u);
    ASSERT_TRUE(ui::test::tap(tab->buttonArray()[2]));
    EXPECT_EQ(clicks("s_school_notice_notice_survey"), 2u);

    // Dragging: the nearer page's button lights while the finger is down.
    auto sv = tab->scrollView();
    sv->beginDragging();
    sv->dragTo({2.4 * W, 0});
    EXPECT_EQ(selectedButton(), 2);
    sv->dragTo({2.5 * W, 0});  // halfway goes to the next page
    EXPECT_EQ(selectedButton(), 3);
    // Released there the view pages on; at rest the page is told once and its key recorded.
    sv->endDragging(true, ui::Point{3 * W, 0});
    ui::test::runUntilIdle();
    EXPECT_EQ(selectedButton(), 3);
    EXPECT_EQ(tab->ntDelegate().get(), page(3).get());
    EXPECT_EQ(clicks("s_school_notice_notice_vote"), 1u);

    // A swipe that settles back on its page still tells it and records its key.
    ui::test::fling(sv, {3 * W, 0});
    ui::test::runUntilIdle();
    EXPECT_EQ(selectedButton(), 3);
    EXPECT_EQ(clicks("s_school_notice_notice_vote"), 2u);
    EXPECT_EQ(clicks("s_school_notice_notice_survey"), 2u);
}

TEST_F(NoticesTabTest, EveryAppearanceRecordsTheTabsKeyAndReloadsThePages) {
    show();
    EXPECT_EQ(clicks("s_school_notice"), 1u);
    EXPECT_EQ(tab->tabBarItem()->title(), "信息中心");
    store().insertSchoolNotifyTable(notification("1", "通知"));
    auto other = std::make_shared<ui::ViewController>();
    nav->pushViewControllerAnimated(other, false);
    ui::test::runUntilIdle();
    ASSERT_TRUE(ui::test::tapBackButton(nav));
    ui::test::runUntilIdle();
    EXPECT_EQ(clicks("s_school_notice"), 2u);
    for (int n : {0, 1}) EXPECT_EQ(page(n)->dataArray().size(), 1u) << n;
}

// How many times the tab's pages read the list of the student's notifications from the store
// (not the texts of the rows they show).
std::size_t notificationReads(campus_test::StatementRecorder& recorder) {
    std::size_t reads = 0;
    for (const std::string& sql : recorder.statements())
        if (sql.rfind("SELECT rowid,", 0) == 0 && sql.find("FROM T_SCHOOL_NOTIFY WHERE umcid") != std::string::npos &&
            sql.find("content") == std::string::npos)
            ++reads;
    recorder.clear();
    return reads;
}

TEST_F(NoticesTabTest, ThePagesShareOneReadUntilTheNotificationsChange) {
    int id = 0;
    for (const char* kind : {"通知", "调研", "投票", "讲座", "会议及活动"})
        store().insertSchoolNotifyTable(notification(std::to_string(++id), kind));
    campus_test::StatementRecorder recorder(store());
    const auto sizes = [&] {
        std::vector<std::size_t> out;
        for (int n = 0; n < 6; ++n) out.push_back(page(n)->dataArray().size());
        return out;
    };

    // Opening the tab and showing a page: one read for the six pages.
    show();
    ASSERT_TRUE(ui::test::tap(tab->buttonArray()[1]));
    EXPECT_EQ(notificationReads(recorder), 1u);
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{5, 1, 1, 1, 1, 1}));
    // A page of a kind shows the rows of the page of every kind, not copies of them.
    EXPECT_EQ(page(1)->dataArray().front(), page(0)->dataArray().back());

    // What reloads the pages reads again only when the notifications changed.
    const struct {
        const char* what;
        std::function<void()> reload;
        std::size_t reads;
    } cases[] = {
        {"the tab shown again",
         [&] {
             nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
             ui::test::runUntilIdle();
             ASSERT_TRUE(ui::test::tapBackButton(nav));
             ui::test::runUntilIdle();
         },
         0},
        {"a page's button", [&] { ASSERT_TRUE(ui::test::tap(tab->buttonArray()[2])); }, 0},
        {"a pull",
         [&] {
             ui::test::pullDown(page(2)->tableView(), 80);
             ui::test::advance(0.1);
         },
         0},
        {"a notification arriving", [&] { arrive(notification(std::to_string(++id), "投票")); }, 1},
        {"one stored without a word, then a pull",
         [&] {
             store().insertSchoolNotifyTable(notification(std::to_string(++id), "调研"));
             ui::test::pullDown(page(2)->tableView(), 80);
             ui::test::advance(0.1);
         },
         1},
        {"a row marked read, then the tab shown again",
         [&] {
             ASSERT_TRUE(ui::test::tapRow(page(2)->tableView(), {0, 0}));
             ui::test::runUntilIdle();
             ASSERT_TRUE(ui::test::tapBackButton(nav));
             ui::test::runUntilIdle();
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.reload();
        EXPECT_EQ(notificationReads(recorder), c.reads);
    }
    EXPECT_EQ(sizes(), (std::vector<std::size_t>{7, 1, 2, 2, 1, 1}));
    EXPECT_TRUE(cell(2, 0)->msgNewImage()->isHidden());
    EXPECT_FALSE(cell(2, 1)->msgNewImage()->isHidden());

    // A logout's delete empties every table, each in one go: the pages read again and show
    // nothing.
    store().deleteAllTable();
    nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    ui::test::runUntilIdle();
    ASSERT_TRUE(ui::test::tapBackButton(nav));
    ui::test::runUntilIdle();
    EXPECT_EQ(notificationReads(recorder), 1u);
    EXPECT_EQ(sizes(), std::vector<std::size_t>(6, 0));
}

// In the tab container, drawn at 1366 × 768 and at 3840 × 2160: the page of every
// notification, scrolled to its end, shows its last row whole above the tab bar.
TEST_F(NoticesTabTest, AtItsEndAPageShowsItsLastRowAboveTheTabBar) {
    for (int i = 1; i <= 12; ++i) store().insertSchoolNotifyTable(notification(std::to_string(i), "通知"));
    tab = std::make_shared<NoticeTableViewController>();
    tab->awakeFromNib();
    const auto tabs = campus_test::inTabContainer(tab);
    ui.show(tabs);
    ui::test::runUntilIdle();
    ASSERT_EQ(rows(0).size(), 12u);
    for (const double scale : {1.35, 3.80})
        EXPECT_TRUE(
            campus_test::endShowsAboveBar(ui.window(), *page(0)->tableView(), *tabs->tabBar(), scale, "notices-end"))
            << scale;
}

TEST_F(NoticesTabTest, TheTabLooksAsDrawn) {
    auto lecture = notification("5", "讲座", 3);
    lecture.title = "考研经验分享会";
    auto vote = notification("3", "投票");
    vote.content = "第十二届校园十佳歌手决赛网络投票开始啦，最多可选三位你喜欢的选手。";
    vote.state = 1;
    auto notice = notification("1", "通知");
    notice.content = "各位同学：本学期期末考试安排已发布，请按时参加考试。";
    notice.begintime = "";
    for (const auto& n : {notice, vote, lecture}) store().insertSchoolNotifyTable(n);
    show();
    std::set<std::string> missing;
    render::Options options;
    options.missingImages = &missing;
    const ui::Image picture = render::renderView(ui.window(), options);
    EXPECT_TRUE(missing.empty()) << *missing.begin();
    EXPECT_TRUE(campus_test::matchesReference(picture, CAMPUS_TEST_DATA_DIR "/notices-tab.png", "notices-tab"));
}

class EventScreenTest : public noticestest::NoticesTest {
protected:
    template <class Screen>
    std::shared_ptr<Screen> open(const SchoolNotifyXMPP& n) {
        store().insertSchoolNotifyTable(n);
        auto screen = std::dynamic_pointer_cast<Screen>(
            ui::Storyboard::storyboardWithName(scenes::kStoryboard)
                ->instantiateViewControllerWithIdentifier(Screen::kTwin.identifier));
        screen->setNotify(n);
        nav = std::make_shared<ui::NavigationController>(screen);
        ui.show(nav);
        ui::test::runUntilIdle();
        return screen;
    }
    void SetUp() override {
        NoticesTest::SetUp();
        notices::registerScreens();
    }
    std::shared_ptr<ui::NavigationController> nav;
};

TEST_F(EventScreenTest, TheTwinsShowTheEventWithTheirOwnMeasures) {
    auto n = notification("4", "会议及活动", 0);
    n.title = "校园科技文化节";
    n.content = std::string(60, 'x');
    auto huodong = open<HuoDongViewController>(n);
    EXPECT_EQ(huodong->title(), "会议及活动");
    EXPECT_EQ(huodong->titleLabel()->text(), "校园科技文化节");
    EXPECT_EQ(huodong->timeLabel()->text(), "2026-03-02 08:00:00到\n2026-03-02 10:00:00");
    EXPECT_EQ(huodong->timeLabel()->frame().width(), 157);
    const auto measured = [&](double size) {
        return ui::TextMetrics::sizeWithFontConstrainedToSize(n.content.value(), ui::Font::systemFont(size),
                                                              {206, 1000}, ui::LineBreakMode::CharWrap)
            .height;
    };
    EXPECT_EQ(huodong->contentLabel()->frame().size, (ui::Size{206, measured(15)}));
    EXPECT_EQ(huodong->hostLabel()->text(), "校团委");
    EXPECT_EQ(huodong->placeLabel()->text(), "教二101");
    EXPECT_FALSE(huodong->readButton());

    n.spname = "讲座";
    n.endtime = "";
    auto jiangzuo = open<JiangZuoViewController>(n);
    EXPECT_EQ(jiangzuo->timeLabel()->text(), "2026-03-02 08:00:00");
    EXPECT_EQ(jiangzuo->timeLabel()->numberOfLines(), 1);
    EXPECT_EQ(jiangzuo->infoLabel()->frame().size, (ui::Size{206, measured(16)}));
    EXPECT_NE(measured(15), measured(16));
}

TEST_F(EventScreenTest, TheReceiptButtonFollowsTheRecord) {
    struct Case {
        std::int64_t multif, expire;
        bool shown, enabled;
    };
    const Case cases[] = {{0, 0, false, false}, {1, 0, false, false}, {2, 1, false, false},
                          {3, 0, true, true},   {3, 1, true, false},  {4, 1, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.multif) + "/" + std::to_string(c.expire));
        auto screen = open<JiangZuoViewController>(notification("5", "讲座", c.multif, c.expire));
        ASSERT_EQ(static_cast<bool>(screen->readButton()), c.shown);
        if (!c.shown) continue;
        EXPECT_EQ(screen->readButton()->frame(), ui::Rect(85, 340, 150, 35));
        EXPECT_EQ(screen->readButton()->isEnabled(), c.enabled);
    }
}

TEST_F(EventScreenTest, ALongTextPushesTheReceiptButtonDownAndTheScreenScrollsToIt) {
    auto n = notification("6", "讲座", 3);
    n.content = std::string(400, 'x');  // about nine lines and more
    auto screen = open<JiangZuoViewController>(n);
    const ui::Rect button = screen->readButton()->frame();
    for (const auto& label : {screen->infoLabel(), screen->hostLabel(), screen->placeLabel()})
        EXPECT_FALSE(button.intersects(label->frame())) << label->text().substr(0, 20);
    EXPECT_GT(button.minY(), screen->placeLabel()->frame().maxY());
    EXPECT_EQ(button.size, (ui::Size{150, 35}));
    // Out of sight at first; the student scrolls down to it and taps it.
    EXPECT_GT(screen->scrollView()->contentSize().height, button.maxY());
    screen->scrollView()->scrollRectToVisible(button, false);
    screen->view()->layoutIfNeeded();
    EXPECT_TRUE(ui::test::isReachable(screen->readButton()));
    server.enqueueFor(kOrclPath, smsAnswer("savePelxSmsRecv", ""));
    ASSERT_TRUE(ui::test::tapText(screen->view(), "已读"));
    EXPECT_EQ(stored("6").multif, 4);
}

TEST_F(EventScreenTest, AReceiptIsStoredOnlyWhenTheSchoolAnswered) {
    struct Case {
        const char* name;
        bool online;
        std::optional<testsupport::Answer> answer;
        bool stored;
        std::size_t clicksAfter;
    };
    const Case cases[] = {
        {"answered", true, smsAnswer("savePelxSmsRecv", ""), true, 1},
        {"refused", true, noticestest::noRecord("savePelxSmsRecv"), false, 2},
        {"offline", false, std::nullopt, false, 2},
    };
    int id = 40;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui::AlertView::clearShownAlerts();
        server.clearRequests();
        app->setIsNetConnected(c.online);
        const std::string conid = std::to_string(++id);
        auto screen = open<HuoDongViewController>(notification(conid, "会议及活动", 3));
        if (c.answer) server.enqueueFor(kOrclPath, *c.answer);
        ASSERT_TRUE(ui::test::tapText(screen->view(), "已读"));
        EXPECT_EQ(bodiesOf("savePelxSmsRecv").size(), c.answer ? 1u : 0u);
        EXPECT_EQ(stored(conid).multif, c.stored ? 4 : 3);
        EXPECT_EQ(stored(conid).expire, c.stored ? 1 : 0);
        EXPECT_EQ(screen->readButton()->isEnabled(), !c.stored);
        EXPECT_EQ(alerts().size(), c.answer && !c.stored ? 1u : 0u);
        EXPECT_EQ(clicks("s_school_notice_notice_exercise_to_reply"), c.clicksAfter);
    }
}

}  // namespace

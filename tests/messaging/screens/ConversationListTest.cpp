// The conversation list: rows rebuilt off the main thread in their order, the sender rule,
// previews, relative times and badges, opening a chat or the public account's members,
// the long-press sheets and what they remove, the pull for the group list, and the group
// message table's one re-creation.
#include <gtest/gtest.h>

#include <map>

#include "ChatScreensTestSupport.h"
#include "app/AppAlerts.h"
#include "messaging/screens/ContactTableViewController.h"
#include "messaging/screens/IMMainTableViewController.h"
#include "messaging/screens/MessageTableViewController.h"
#include "messaging/screens/RecentListCell.h"
#include "platform/foundation/DateFormatter.h"
#include "support/render/ListEnd.h"

namespace {

using chatscreenstest::kMe;

// The year comes last with a default, so the table of times below can leave it out and name it
// only where it matters. Seconds are fixed at zero.
fnd::WallTime day(int month, int dayOfMonth, int hour, int minute, int year = 2026) {
    return fnd::fromDateParts(fnd::DateParts{year, month, dayOfMonth, hour, minute, 0});
}

// Tests fill the store through recent() first and call open() last, so the first build of the list
// already finds the rows. Rows added after open() show up only when a notification asks for a
// rebuild.
class ConversationListTest : public chatscreenstest::ChatScreensTest {
protected:
    // No nib loads the controller here, so awakeFromNib is called by hand before the view appears.
    // The closing settle() lets the rebuild on the worker reach the main thread; without it the
    // assertions would read a list that is not filled yet.
    void open() {
        list = std::make_shared<IMMainTableViewController>();
        list->awakeFromNib();
        // The list is the root of a navigation controller because tapped rows push their screens;
        // tests read the result from topViewController().
        nav = std::make_shared<ui::NavigationController>(list);
        ui.show(nav);
        settle();
    }
    // In these tests type 112 marks group rows and 113 one-to-one rows, which carry btype -2. The
    // row is inserted first and its unread count is then raised one step at a time, since the
    // insert takes no count: unread = 2 makes two updates, and the row later reports newmsgflag 2.
    void recent(std::int64_t toumcid, const std::string& name, const std::string& content, const std::string& sendtime,
                std::int64_t type, std::int64_t btype = 0, std::int64_t unread = 0) {
        // The nickname is the same for each row. It comes back as myNickName of an opened group
        // and as the last part of the address when a room is joined.
        store().insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(toumcid, content, name, sendtime, kMe,
                                                                             type, btype, "张三");
        for (std::int64_t i = 0; i < unread; ++i) {
            store().updateRecentContactTypeIsNewMessage({.toumcid = toumcid, .umcid = kMe}, type, true);
        }
    }
    // A row without a name is given as an empty string, so a comparison shows it instead of
    // skipping it.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& r : list->contents()) out.push_back(r.name.value_or(""));
        return out;
    }
    // The table is laid out before the cell is fetched, so that a reload made since the last pass
    // is taken into account. The result is null when the row's cell is of another class.
    std::shared_ptr<RecentListCell> cellAt(int row) {
        list->tableView()->layoutIfNeeded();
        return std::dynamic_pointer_cast<RecentListCell>(list->tableView()->cellForRowAtIndexPath({0, row}));
    }

    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<IMMainTableViewController> list;
};

TEST_F(ConversationListTest, RowsAreRebuiltOffTheMainThreadNewestFirstWithThePublicAccountInFront) {
    online();
    recent(12, "高等数学(2)班", "李四_2012 : 明天交作业", "2026-03-02 07:50:00", 112, 0);
    recent(0, "校园公告", "", "", 112, 3);
    recent(13, "线性代数", "", "", 112, 1);
    recent(1002, "李老师", "好的f003", "2026-03-02 07:55:00", 113, -2);
    recent(1003, "", "没有名字", "2026-03-02 07:59:00", 113, -2);  // not listed
    open();
    // Rows with a time come first, 07:55 before 07:50. The two without a time follow, btype 3
    // ahead of btype 1. The nameless row would lead with its 07:59 if it were listed.
    EXPECT_EQ(names(), (std::vector<std::string>{"李老师", "高等数学(2)班", "校园公告", "线性代数"}));
    // The stored preview starts with "李四_2012 : "; the row holds it after the sender rule has cut
    // the part from the underscore up to the colon.
    EXPECT_EQ(list->contents()[1].detail, "李四: 明天交作业");

    // A new message: the list is rebuilt on a worker and shown on the main thread.
    recent(1004, "王芳", "在吗", "2026-03-02 08:00:00", 113, -2);
    fnd::NotificationCenter::defaultCenter().post("ReceiveHeadlineMsg");
    // Still four rows right after the post: the rebuild must not run inside the notification call.
    // The fifth row may appear only after settle().
    EXPECT_EQ(list->contents().size(), 4u);
    settle();
    EXPECT_EQ(names().front(), "王芳");
}

// In the tab container, drawn at 1366 × 768 and at 3840 × 2160: a list longer than the
// screen, scrolled to its end, shows its last row whole above the tab bar.
TEST_F(ConversationListTest, AtItsEndTheLastRowShowsAboveTheTabBar) {
    online();
    // Nine rows keep the minute to one digit, 07:50 to 07:58, so the joined string stays a
    // well-formed time.
    for (int i = 0; i < 9; ++i)
        recent(1100 + i, "同学" + std::to_string(i), "你好", "2026-03-02 07:5" + std::to_string(i) + ":00", 113, -2);
    // open() is not used here, because the list has to sit inside a tab container for the bar to
    // take its place below the rows.
    list = std::make_shared<IMMainTableViewController>();
    list->awakeFromNib();
    const auto tabs = campus_test::inTabContainer(list);
    ui.show(tabs);
    settle();
    ASSERT_EQ(list->contents().size(), 9u);
    // A precondition of the test: if all rows fitted on the screen there would be nothing to
    // scroll, and the check at the end of the list would prove nothing.
    ASSERT_GT(list->tableView()->contentSize().height, list->tableView()->bounds().height());
    for (const double scale : {1.35, 3.80})
        EXPECT_TRUE(
            campus_test::endShowsAboveBar(ui.window(), *list->tableView(), *tabs->tabBar(), scale, "conversations-end"))
            << scale;
}

// The part from the underscore up to the colon is dropped, or up to the end when there is no
// colon, so "a_b" gives "a". In the first case the space before the colon goes too, as it lies
// inside the cut. Without an underscore the text stays as it is, and "李四 : 好" keeps that space.
TEST_F(ConversationListTest, TheSenderRuleShortensAGroupMembersName) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"张三_2012 : 你好", "张三: 你好"},
        {"我:你好", "我:你好"},
        {"李四 : 好", "李四 : 好"},
        {"a_b", "a"},
        {"x_y:z", "x:z"},
        {"", ""},
    };
    for (const auto& [stored, shown] : cases) EXPECT_EQ(IMMainTableViewController::senderRule(stored), shown) << stored;
}

// All three tables run without opening the list: previews and times come from static functions,
// and badges from a cell that belongs to no table.
TEST_F(ConversationListTest, PreviewsTimesAndBadgesAsTheRowShowsThem) {
    const std::vector<std::pair<std::string, std::string>> previews = {
        {"好的f003", "好的[流泪]"},
        {"feel fine", "feel fine"},
        {"wifi ok", "wifi ok"},
        {"差一点f0", "差一点f0"},
        {"", ""},
    };
    // Only a complete, known code turns into a name. The "f" in "feel fine" or "wifi ok" starts
    // none, and "差一点f0" ends before its code is complete.
    for (const auto& [detail, shown] : previews) EXPECT_EQ(RecentListCell::preview(detail), shown) << detail;

    struct Time {
        fnd::WallTime now;
        std::string stored, shown;
    };
    // The first field that differs decides the form. 08:59 seen at 10:30 is 10 - 8 = 2 hours,
    // though 91 minutes passed. Another month gives the date even for the day before, so 28
    // February seen on 1 March is "2-28" and not yesterday. Hours and months lose a leading zero,
    // minutes and days keep it.
    const std::vector<Time> times = {
        {day(3, 10, 10, 30), "2026-03-10 10:30:59", "刚刚"},
        {day(3, 10, 10, 30), "2026-03-10 10:05:00", "25分钟前"},
        {day(3, 10, 10, 30), "2026-03-10 08:59:00", "2小时前"},
        {day(3, 10, 10, 1), "2026-03-10 09:59:00", "1小时前"},  // fields are subtracted, not durations
        {day(3, 10, 10, 30), "2026-03-09 09:05:00", "昨天9:05"},
        {day(3, 10, 10, 30), "2026-03-09 23:40:00", "昨天23:40"},
        {day(3, 10, 10, 30), "2026-03-07 12:00:00", "3天前"},
        {day(3, 10, 10, 30), "2026-02-28 12:00:00", "2-28"},
        {day(3, 10, 10, 30), "2026-02-03 12:00:00", "2-03"},
        {day(3, 10, 10, 30), "2025-03-10 10:29:00", "1分钟前"},  // the year is ignored
        {day(3, 1, 0, 10), "2026-02-28 23:50:00", "2-28"},
    };
    for (const auto& t : times) {
        // convertTime takes only the stored text and compares it with the current time, so the
        // clock must be set before each call.
        clock->setNow(t.now);
        EXPECT_EQ(RecentListCell::convertTime(t.stored), t.shown) << t.stored;
    }

    struct Badge {
        std::int64_t unread;
        bool shown;
        std::string text, picture;
    };
    // The rows stand on both sides of each limit: the picture changes between 9 and 10, and the
    // text stops counting between 99 and 100.
    const std::vector<Badge> badges = {
        {0, false, "", ""},
        {9, true, "9", "sendbox_num_bg1"},
        {10, true, "10", "sendbox_num_bg2"},
        {99, true, "99", "sendbox_num_bg2"},
        {100, true, "99+", "sendbox_num_bg2"},
        {250, true, "99+", "sendbox_num_bg2"},
    };
    for (const auto& b : badges) {
        RecentListCell cell;
        RecentCommon r;
        r.name = "王芳";
        r.type = 113;
        r.newmsgflag = b.unread;
        cell.setRecentCommonObject(r);
        EXPECT_EQ(!cell.bageView()->isHidden(), b.shown) << b.unread;
        // For a hidden badge neither text nor picture is checked, as nobody sees them.
        if (!b.shown) continue;
        EXPECT_EQ(cell.bageNumber()->text(), b.text);
        EXPECT_EQ(cell.bageView()->image()->name, b.picture);
    }
}

// Neither sender has a row beforehand, so each message has to create its conversation and count
// itself as unread in the same step.
TEST_F(ConversationListTest, AConversationMadeByItsFirstMessageShowsItUnread) {
    online();
    open();
    deliver(
        "<message type='chat' from='1005@campus.test/r' to='345@campus.test' id='p1'><subject>王芳/p1</subject>"
        "<body>在吗</body><createDate>2026-03-02 07:58:00</createDate></message>");
    deliver(
        "<message type='groupchat' id='g1' from='77@group.campus.test/赵六_2013/348/1'><subject>赵六_2013/g1</subject>"
        "<body>新群</body><delay xmlns='urn:xmpp:delay' stamp='2026-03-01T23:59:00Z'/></message>");
    // The group's stamp is in UTC: 23:59 on 1 March is 07:59 on 2 March at UTC+8, one minute after
    // the other message, which puts the group first. The message carries no group name, so a
    // placeholder stands in until the group list arrives.
    ASSERT_EQ(names(), (std::vector<std::string>{"新群组,请刷新群组", "王芳"}));
    for (int row : {0, 1}) {
        auto cell = cellAt(row);
        EXPECT_FALSE(cell->bageView()->isHidden()) << row;
        EXPECT_EQ(cell->bageNumber()->text(), "1") << row;
    }
}

// The group list that a new group's first message asks for, and every later one (a pull,
// a login), names the groups; it leaves their unread counts alone. A group new in the list
// starts without one.
TEST_F(ConversationListTest, TheGroupListKeepsTheGroupsBadges) {
    online();
    recent(12, "高等数学(2)班", "李四 : 好", "2026-03-02 07:00:00", 112, 0, 2);
    open();
    deliver(
        "<message type='groupchat' id='g1' from='77@group.campus.test/赵六_2013/348/1'><subject>赵六_2013/g1</subject>"
        "<body>新群</body><delay xmlns='urn:xmpp:delay' stamp='2026-03-02T00:30:00Z'/></message>");
    // The message from the unknown group 77 must itself have sent this request; the test only
    // plays the server's answer to it.
    ASSERT_EQ(stream().sentMessages().back().attributeValue("type"), "expansion6");
    deliver(
        "<message type='expansion6' from='campus.test' to='345@campus.test'><body>["
        "{\"roomId\":12,\"roomName\":\"高等数学(2)班\",\"username\":\"张三\",\"btype\":0},"
        "{\"roomId\":77,\"roomName\":\"软件工程\",\"username\":\"张三\",\"btype\":1},"
        "{\"roomId\":78,\"roomName\":\"体育\",\"username\":\"张三\",\"btype\":1}]</body></message>");
    // Badges are collected by group name, so the check does not depend on the order of the rows.
    // An empty string stands for a hidden badge.
    std::map<std::string, std::string> badges;
    for (int row = 0; row < static_cast<int>(list->contents().size()); ++row) {
        auto cell = cellAt(row);
        badges[cell->userNickname()->text()] = cell->bageView()->isHidden() ? "" : cell->bageNumber()->text();
    }
    // Group 77 is found under its real name and no longer under the placeholder, with the count
    // from its first message kept.
    EXPECT_EQ(badges, (std::map<std::string, std::string>{{"软件工程", "1"}, {"高等数学(2)班", "2"}, {"体育", ""}}));
}

TEST_F(ConversationListTest, RowsOpenTheirChatAndThePublicAccountItsMembers) {
    online();
    recent(0, "校园公告", "", "", 112, 3);
    recent(12, "高等数学(2)班", "", "2026-03-02 07:00:00", 112, 0);
    recent(1002, "李老师", "好的", "2026-03-02 07:30:00", 113, -2);
    // One unread marker for the group and one for the person. Opening each chat has to remove its
    // own, which is checked after each tap.
    store().insertGroupMsgNewGroupid(kMe, 12);
    store().insertHeadLineNewToumcid(kMe, 1002);
    open();
    ASSERT_EQ(names(), (std::vector<std::string>{"李老师", "高等数学(2)班", "校园公告"}));

    ui::test::tapRow(list->tableView(), {0, 1});
    settle();
    auto group = std::dynamic_pointer_cast<MessageTableViewController>(nav->topViewController());
    ASSERT_TRUE(group);
    EXPECT_EQ(group->groupType(), ChatOpening::kGroup);
    EXPECT_EQ(group->m_group()->groupid, 12);
    EXPECT_EQ(group->m_group()->myNickName, "张三");
    EXPECT_EQ(group->title(), "高等数学(2)班");
    EXPECT_TRUE(store().queryGroupMsgNewByUmcidGroupid(kMe, 12).empty());
    // Back to the list without animation, so that the next tap meets the list again and not a
    // screen still on its way out.
    nav->popViewControllerAnimated(false);
    settle();

    ui::test::tapRow(list->tableView(), {0, 0});
    settle();
    auto person = std::dynamic_pointer_cast<MessageTableViewController>(nav->topViewController());
    ASSERT_TRUE(person);
    EXPECT_EQ(person->groupType(), ChatOpening::kOneToOne);
    EXPECT_EQ(person->m_groupMember()->umcid, 1002);
    // The chat gets the last message from the tapped row's content, as no message of this person
    // is stored here.
    EXPECT_EQ(person->m_groupMember()->lastmsg, "好的");
    EXPECT_TRUE(store().queryHeadLineNewToumcid(kMe, 1002).empty());
    nav->popViewControllerAnimated(false);
    settle();

    // Stanzas sent so far are dropped, so the presence looked for below can only come from the
    // third tap.
    stream().clearSent();
    ui::test::tapRow(list->tableView(), {0, 2});
    settle();
    auto members = std::dynamic_pointer_cast<ContactTableViewController>(nav->topViewController());
    ASSERT_TRUE(members);
    EXPECT_EQ(members->navigationItem()->title(), "公共账号");
    EXPECT_EQ(members->group()->groupid, 0);
    ASSERT_TRUE(members->xmppRoom());
    EXPECT_EQ(members->xmppRoom()->roomJid(), "0@group.campus.test");
    // Joining a room means sending presence to the room address followed by the nickname. Other
    // stanzas may go out as well, so the whole list is searched instead of its last entry.
    bool joined = false;
    for (const auto& e : stream().sent())
        joined |= e.name() == "presence" && e.attributeValue("to") == "0@group.campus.test/张三";
    EXPECT_TRUE(joined);
}

TEST_F(ConversationListTest, LongPressSheetsClearOrDeleteThePressedConversation) {
    online();
    recent(12, "高等数学(2)班", "李四 : 好", "2026-03-02 07:00:00", 112, 0, 2);
    recent(1002, "李老师", "好的", "2026-03-02 07:30:00", 113, -2);
    recent(1003, "王芳", "在吗", "2026-03-02 07:40:00", 113, -2);
    // Messages are stored behind the rows because the sheets must remove the history itself, which
    // a look at the list alone would not show.
    store().insertGroupMsgTable(groupMessage(12, "1", "好", "2026-03-02 07:00:00"));
    store().insertHeadLineMsgTable(headline(1002, "h1", "好的", "2026-03-02 07:30:00", false));
    store().insertHeadLineMsgTable(headline(1003, "h2", "在吗", "2026-03-02 07:40:00", false));
    open();
    ASSERT_EQ(names(), (std::vector<std::string>{"王芳", "李老师", "高等数学(2)班"}));

    // A group offers clearing only; the row stays with its preview and count.
    ASSERT_TRUE(ui::test::longPress(cellAt(2), IMMainTableViewController::kLongPressSeconds));
    auto sheet = ui::test::frontActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->tag(), IMMainTableViewController::kGroupSheetTag);
    EXPECT_EQ(sheet->numberOfButtons(), 2);
    ASSERT_TRUE(ui::test::pressActionSheetButton("清空记录"));
    settle();
    EXPECT_TRUE(store().queryGroupMessage(12).empty());
    // Clearing empties the history but must leave the row's unread count of 2 untouched.
    EXPECT_EQ(list->contents()[2].newmsgflag, 2);

    // A person: the pressed conversation goes, though a newer one moved the rows meanwhile.
    ASSERT_TRUE(ui::test::longPress(cellAt(1), IMMainTableViewController::kLongPressSeconds));
    ASSERT_EQ(ui::test::frontActionSheet()->tag(), IMMainTableViewController::kPersonSheetTag);
    // The sheet was opened on row 1, 李老师. This newer message pushes 王芳 into row 1 while the sheet
    // is still up, so a deletion that went by row number would hit the wrong person.
    recent(1004, "赵六", "新消息", "2026-03-02 07:59:00", 113, -2);
    fnd::NotificationCenter::defaultCenter().post("RecentChanged");
    settle();
    // Makes sure the rows really moved; otherwise the deletion below would pass even if it went by
    // row number.
    ASSERT_EQ(names().at(1), "王芳");
    ASSERT_TRUE(ui::test::pressActionSheetButton("删除对话"));
    settle();
    EXPECT_EQ(names(), (std::vector<std::string>{"赵六", "王芳", "高等数学(2)班"}));
    EXPECT_TRUE(store().queryHeadLineOtherLimitOffset(1002, 1002, 20, 0).empty());
    // The neighbour that slid into the pressed position keeps its message.
    EXPECT_EQ(store().queryHeadLineOtherLimitOffset(1003, 1003, 20, 0).size(), 1u);
}

TEST_F(ConversationListTest, APullAsksForTheGroupListOnlyWithTheNetworkAndTheChatUp) {
    open();
    // The table is put back to its top first, since a pull only counts from there. The action
    // waits for kPullDelay, so the test clock is moved on before settling.
    auto pull = [&] {
        list->tableView()->setContentOffset({0, 0});
        ui::test::pullDown(list->tableView(), 80);
        clock->advance(IMMainTableViewController::kPullDelay);
        settle();
    };
    app->setIsNetConnected(false);
    pull();
    // Without a network the pull shows only the banner. The question about reconnecting belongs to
    // the next case, where the network is there but the chat is down.
    EXPECT_TRUE(list->view()->viewWithTag(AppAlerts::kNoNetworkBannerTag));
    EXPECT_FALSE(ui::test::frontAlert());

    app->setIsNetConnected(true);
    pull();
    auto alert = ui::test::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->message(), "与服务器断开连接，是否重新连接？");
    // The alert is dismissed with cancel, so no reconnection starts and the last pull begins with
    // a clear screen.
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));

    online();
    // A stored group gives the pull something to remove: the table must be empty once the request
    // has gone out, before any answer comes.
    store().insertGroupTableUmcid(GroupXMPP{12, std::string("高等数学(2)班"), 0, std::nullopt, 0, std::string("张三")},
                                  kMe);
    pull();
    EXPECT_TRUE(store().queryGroup(kMe).empty());
    ASSERT_FALSE(stream().sentMessages().empty());
    EXPECT_EQ(stream().sentMessages().back().attributeValue("type"), "expansion6");
    // The refresh header returns to rest after the delay even though no answer to the request was
    // delivered.
    EXPECT_FALSE(list->refreshTable()->state() == ZEBPullRefreshLoading);
}

TEST_F(ConversationListTest, TheGroupMessagesReceivedBeforeTheFirstVisitStay) {
    // A new install: the messages of the login came before the tab was first opened.
    store().insertGroupMsgTable(groupMessage(12, "1", "登录后收到", "2026-03-02 07:00:00"));
    // The table already has the current columns, so the first visit must keep it and only note the
    // version in the user defaults.
    open();
    EXPECT_EQ(store().queryGroupMessage(12).size(), 1u);
    EXPECT_EQ(fnd::UserDefaults::standard().object("DBVersion"), fnd::Value("1"));
}

TEST_F(ConversationListTest, AGroupMessageTableOfAnOlderLayoutIsMadeAnewOnce) {
    // The table is replaced by one with just four columns and one row, which the first visit has
    // to recognise by its columns.
    store().dropTable("T_GROUP_MSG");
    store().sqliteExecute("CREATE TABLE T_GROUP_MSG(groupid integer,dataid integer,msgid text,content text)");
    store().sqliteExecute("INSERT INTO T_GROUP_MSG VALUES (12, 1, 'm1', '旧消息')");
    open();
    EXPECT_TRUE(store().tableHasCurrentColumns("T_GROUP_MSG"));
    // The old row is not carried over: making the table anew loses what was in it.
    EXPECT_TRUE(store().queryGroupMessage(12).empty());
    EXPECT_EQ(fnd::UserDefaults::standard().object("DBVersion"), fnd::Value("1"));

    store().insertGroupMsgTable(groupMessage(12, "2", "新消息", "2026-03-02 07:10:00"));
    // A second controller stands for a later visit. Loading its view runs the check again, and the
    // message stored in between survives only if the table is left alone this time.
    auto again = std::make_shared<IMMainTableViewController>();
    (void)again->view();
    EXPECT_EQ(store().queryGroupMessage(12).size(), 1u);
}

}  // namespace

// The chat screen: its pages and paging, the time labels, sending (stored first, state by
// the connection, the conversation row), names to codes, resending, the group's room and
// history requests, copy and delete on the pressed message, and the input bar's keyboards.
#include <gtest/gtest.h>

#include <cstdio>
#include <tuple>

#include "ChatScreensTestSupport.h"
#include "messaging/screens/ContactTableViewController.h"
#include "messaging/screens/MessageTableViewController.h"
#include "messaging/screens/MessageView.h"
#include "platform/foundation/Json.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Toolbar.h"

namespace {

using chatscreenstest::kMe;
using chatscreenstest::kRoom;
constexpr std::int64_t kPartner = 1002;
constexpr std::int32_t kGroup = 12;

std::string at(int minute, int second = 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "2026-03-02 %02d:%02d:%02d", 9 + minute / 60, minute % 60, second);
    return buf;
}

class ChatScreenTest : public chatscreenstest::ChatScreensTest {
protected:
    // The chat screen pushed on a stack whose root is a plain screen.
    std::shared_ptr<MessageTableViewController> open(unsigned kind) {
        chat = std::make_shared<MessageTableViewController>();
        chat->setGroupType(kind);
        if (kind == ChatOpening::kGroup) {
            GroupXMPP g;
            g.groupid = kGroup;
            g.groupname = "高等数学(2)班";
            g.myNickName = "张三";
            chat->setM_group(g);
            chat->setTitle(*g.groupname);
        } else {
            GroupMemberXMPP m;
            m.umcid = kPartner;
            m.cname = "李老师";
            chat->setM_groupMember(m);
            chat->setTitle("李老师");
        }
        if (!nav) {
            nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
            ui.show(nav);
            settle();
        }
        nav->pushViewControllerAnimated(chat, false);
        settle();
        return chat;
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& m : chat->contents()) out.push_back(m.content.value_or("<none>"));
        return out;
    }
    std::shared_ptr<MessageCell> cellAt(int row) {
        auto table = chat->tableView();
        table->scrollToRowAtIndexPath({0, row}, ui::TableViewScrollPosition::Middle, false);
        table->layoutIfNeeded();
        return std::dynamic_pointer_cast<MessageCell>(table->cellForRowAtIndexPath({0, row}));
    }
    void pull() {
        auto table = chat->tableView();
        table->setContentOffset({0, 0});
        ui::test::pullDown(table, 80);
        clock->advance(MessageTableViewController::kPullDelay);
        settle();
    }
    void send(const std::string& text) {
        chat->textField()->setText(text);
        ASSERT_TRUE(ui::test::tap(chat->sendButton()));
        settle();
    }
    void storeHeadlines(int count) {
        for (int i = 1; i <= count; ++i)
            store().insertHeadLineMsgTable(
                headline(kPartner, "h" + std::to_string(i), "第" + std::to_string(i) + "条", at(i), i % 2 == 0));
    }
    void storeGroup(int from, int to) {
        for (int id = from; id <= to; ++id)
            store().insertGroupMsgTable(groupMessage(kGroup, std::to_string(id), "消息" + std::to_string(id), at(id)));
    }
    std::vector<std::string> recentRows() {
        std::vector<std::string> out;
        for (const auto& r : store().queryRecentContactByUmcid(kMe))
            out.push_back(std::to_string(r.toumcid) + " " + r.content.value_or("") + " " + std::to_string(r.btype));
        return out;
    }
    // Whether the newest message shows whole: inside the list as it shows and above the
    // input bar.
    ::testing::AssertionResult newestShowsWhole() {
        auto table = chat->tableView();
        const int last = static_cast<int>(chat->contents().size()) - 1;
        const ui::Rect row = table->convertRectToView(table->rectForRowAtIndexPath({0, last}), nullptr);
        const ui::Rect shown = table->convertRectToView(table->bounds(), nullptr);
        const auto bar = nav->toolbar();
        const double barTop = bar->isHidden() ? shown.maxY() : bar->convertRectToView(bar->bounds(), nullptr).y();
        if (row.y() >= shown.y() && row.maxY() <= std::min(shown.maxY(), barTop)) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the newest row at " << row.y() << "-" << row.maxY() << " in a list at "
                                             << shown.y() << "-" << shown.maxY() << ", the input bar at " << barTop;
    }
    // A classmate's message n in the group's room, as the server passes it on.
    static std::string roomMessage(int n, const std::string& body) {
        const std::string id = std::to_string(n);
        return "<message type='groupchat' id='s" + id + "' from='12@group.campus.test/李四_2012/346/" + id +
               "'><subject>李四_2012/s" + id + "</subject><body>" + body + "</body></message>";
    }
    std::vector<xmpp::Element> sentOfType(const std::string& name) {
        std::vector<xmpp::Element> out;
        for (const auto& e : stream().sent())
            if (e.name() == name) out.push_back(e);
        return out;
    }

    std::shared_ptr<ui::NavigationController> nav;
    std::shared_ptr<MessageTableViewController> chat;
};

// ---------------------------------------------------------------- pages

TEST_F(ChatScreenTest, AOneToOneChatShowsTheNewestTwentyAndPagesBackByTwenty) {
    storeHeadlines(45);
    open(ChatOpening::kOneToOne);
    ASSERT_EQ(chat->contents().size(), 20u);
    EXPECT_EQ(shown().front(), "第26条");
    EXPECT_EQ(shown().back(), "第45条");
    EXPECT_EQ(chat->contents().front().sender, "1002");  // the partner's id on every row
    pull();
    EXPECT_EQ(chat->contents().size(), 40u);
    EXPECT_EQ(shown().front(), "第6条");
    EXPECT_FALSE(chat->isLoading());
    pull();
    EXPECT_EQ(chat->contents().size(), 45u);
    pull();
    EXPECT_EQ(chat->contents().size(), 45u);
    EXPECT_EQ(shown().back(), "第45条");
}

TEST_F(ChatScreenTest, TheTimeLabelShowsForTheFirstRowAndAfterASixHundredStep) {
    const std::vector<std::pair<std::string, bool>> rows = {
        {"2026-03-02 10:04:00", true},                                  // the first row
        {"2026-03-02 10:09:59", false},                                 // 559 after the previous row
        {"2026-03-02 10:15:59", true},                                  // 600 after
        {"2026-03-02 10:59:30", true},  {"2026-03-02 11:00:10", true},  // 4080 in the number, though 40 seconds
        {"2026-03-02 11:05:00", false},                                 // 490
    };
    for (std::size_t i = 0; i < rows.size(); ++i)
        store().insertHeadLineMsgTable(headline(kPartner, "t" + std::to_string(i), "x", rows[i].first, false));
    open(ChatOpening::kOneToOne);
    ASSERT_EQ(chat->contents().size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(chat->showsTime(static_cast<int>(i)), rows[i].second) << rows[i].first;
        EXPECT_EQ(cellAt(static_cast<int>(i))->isShowTime(), rows[i].second);
    }
}

// Every bubble is as tall as the lines drawn in it (their last line's top, and 32 for the
// margins and the line): an emoticon near the end of a line is measured on the line it is
// drawn on, and a row never ends in an empty line.
TEST_F(ChatScreenTest, EveryBubbleIsAsTallAsTheLinesDrawnInIt) {
    const std::vector<std::string> texts = {
        "陈静:太好了，谢谢f001",                       // the emoticon starts after x 146
        "一二三四五六七八af003",                       // the same, by a letter
        "好的，下节课我带f000f012",                    // the first before x 146, the second after it
        "周六上午九点，图书馆门口见，记得带f000f012",  // the same on a second line
        "f000f001f002f003f004f005f006f007",            // eight emoticons fill one line
        "收到，谢谢",
    };
    for (std::size_t i = 0; i < texts.size(); ++i)
        store().insertHeadLineMsgTable(
            headline(kPartner, "e" + std::to_string(i), texts[i], at(static_cast<int>(i)), i % 2 == 1));
    open(ChatOpening::kOneToOne);
    ASSERT_EQ(chat->contents().size(), texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        auto cell = cellAt(static_cast<int>(i));
        ASSERT_TRUE(cell);
        double lastLineTop = MessageView::kStartY;
        for (const auto& piece : cell->messageView()->subviews())
            lastLineTop = std::max(lastLineTop, piece->frame().y());
        EXPECT_EQ(cell->messageBackground()->frame().height(), lastLineTop + 32) << texts[i];
        EXPECT_EQ(chat->tableView()->rectForRowAtIndexPath({0, static_cast<int>(i)}).height(),
                  MessageCell::rowHeight(lastLineTop + 32, cell->isShowTime()))
            << texts[i];
    }
}

TEST_F(ChatScreenTest, AGroupPageShowsTheTwentyLatestRowsTheUserHasNotRemoved) {
    storeGroup(1, 25);
    for (const char* id : {"24", "25"}) {
        auto removed = groupMessage(kGroup, id, "x", at(100));
        store().updategroupMsg({.groupid = kGroup, .msgid = "m" + std::string(id), .msgState = 0});
    }
    open(ChatOpening::kGroup);
    EXPECT_EQ(chat->contents().size(), 20u);
    EXPECT_EQ(shown().front(), "李四:消息4");  // other members' rows: the name before "_", ":" and the text
    EXPECT_EQ(shown().back(), "李四:消息23");
}

// Room messages without delay stamps are stored with the time they came: a burst of them
// shares one second, and the page shows the newest of them by the group's own numbers.
TEST_F(ChatScreenTest, TheLatestPageOfMessagesOfOneSecondEndsWithTheNewest) {
    online();
    for (int n = 1; n <= 25; ++n) {
        const std::string id = std::to_string(n);
        deliver("<message type='groupchat' id='s" + id + "' from='12@group.campus.test/李四_2012/346/" + id +
                "'><subject>李四_2012/s" + id + "</subject><body>第" + id + "条</body></message>");
    }
    open(ChatOpening::kGroup);
    ASSERT_EQ(chat->contents().size(), 20u);
    EXPECT_EQ(shown().front(), "李四:第6条");
    EXPECT_EQ(shown().back(), "李四:第25条");
}

// A chat opens on its newest message shown whole, above the input bar, and stays on it as
// messages arrive and are sent.
TEST_F(ChatScreenTest, AChatOpensAndStaysOnItsNewestMessageShownWhole) {
    online();
    for (int n = 1; n <= 25; ++n) deliver(roomMessage(n, "第" + std::to_string(n) + "条"));
    open(ChatOpening::kGroup);
    EXPECT_TRUE(newestShowsWhole());
    clock->advance(1);
    deliver(roomMessage(26, "刚到的一条"));
    EXPECT_EQ(shown().back(), "李四:刚到的一条");
    EXPECT_TRUE(newestShowsWhole());
    clock->advance(1);
    send("收到");
    EXPECT_EQ(shown().back(), "收到");
    EXPECT_TRUE(newestShowsWhole());

    nav->popViewControllerAnimated(false);
    settle();
    for (int i = 1; i <= 25; ++i)
        store().insertHeadLineMsgTable(headline(kPartner, "h" + std::to_string(i), "第" + std::to_string(i) + "条",
                                                "2026-03-01 09:" + std::to_string(10 + i) + ":00", i % 2 == 0));
    open(ChatOpening::kOneToOne);
    EXPECT_TRUE(newestShowsWhole());
    send("好的");
    EXPECT_EQ(shown().back(), "好的");
    EXPECT_TRUE(newestShowsWhole());
}

// ---------------------------------------------------------------- sending

TEST_F(ChatScreenTest, ASentMessageIsStoredFirstWithItsStateAndMakesOrUpdatesTheConversation) {
    online();
    open(ChatOpening::kOneToOne);
    stream().clearSent();
    send("ab[流泪]c");
    ASSERT_EQ(chat->contents().size(), 1u);
    const MsgContent& mine = chat->contents().back();
    EXPECT_EQ(mine.content, "abf003c");
    EXPECT_EQ(mine.type, 1);
    EXPECT_EQ(mine.state, 0);  // sending while connected
    EXPECT_FALSE(cellAt(0)->messageSendingIndicatorView()->isHidden());
    const auto sent = stream().sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].attributeValue("type"), "chat");
    EXPECT_EQ(sent[0].attributeValue("to"), "1002@campus.test");
    EXPECT_EQ(sent[0].childText("body"), "abf003c");
    EXPECT_EQ(sent[0].attributeValue("id"), mine.deleteId);
    EXPECT_EQ(recentRows(), (std::vector<std::string>{"1002 abf003c -2"}));
    EXPECT_TRUE(fnd::UserDefaults::standard().boolean("check"));
    EXPECT_EQ(clickColumn("s_interflow_personal_send").empty(), false);

    clock->advance(1);
    send("看第[3章");  // a bracket left open is text like any other
    EXPECT_EQ(chat->contents().back().content, "看第[3章");
    EXPECT_EQ(stream().sentMessages().back().childText("body"), "看第[3章");
    EXPECT_EQ(recentRows(), (std::vector<std::string>{"1002 看第[3章 -2"}));
}

TEST_F(ChatScreenTest, SendingWhileDisconnectedShowsTheMessageFailedAtOnce) {
    open(ChatOpening::kOneToOne);
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));  // the offline question on appearing
    send("在吗");
    ASSERT_EQ(chat->contents().size(), 1u);
    EXPECT_EQ(chat->contents().back().state, 2);
    EXPECT_FALSE(cellAt(0)->messageSendFaildButton()->isHidden());
}

TEST_F(ChatScreenTest, AnEmptyTextSendsNothingButStillAsksForTheCheck) {
    online();
    open(ChatOpening::kOneToOne);
    stream().clearSent();
    send("");
    EXPECT_TRUE(chat->contents().empty());
    EXPECT_TRUE(stream().sentMessages().empty());
    EXPECT_TRUE(fnd::UserDefaults::standard().boolean("check"));
}

TEST_F(ChatScreenTest, AFailedMessageIsResentAsANewOne) {
    open(ChatOpening::kOneToOne);
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    send("重要通知");
    const std::string failedId = *chat->contents().back().deleteId;
    online();
    clock->advance(60);
    settle();
    ASSERT_TRUE(ui::test::tap(cellAt(0)->messageSendFaildButton()));
    ASSERT_TRUE(ui::test::pressActionSheetButton("重发"));
    settle();
    ASSERT_EQ(chat->contents().size(), 1u);
    EXPECT_NE(chat->contents().back().deleteId, failedId);
    EXPECT_EQ(chat->contents().back().state, 0);
    EXPECT_EQ(chat->contents().back().sendtime, "2026-03-02 08:01:00");
    EXPECT_TRUE(store().queryHeadLineByMsgID(failedId).empty());
}

TEST_F(ChatScreenTest, AGroupMessageUpdatesAnExistingConversationRowOnlyAndGoesToTheRoom) {
    online();
    open(ChatOpening::kGroup);
    stream().confirmRoomJoin(kRoom);
    settle();
    stream().clearSent();
    send("大家好");
    EXPECT_TRUE(recentRows().empty());  // no row made for a group
    const auto sent = stream().sentMessages();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].attributeValue("type"), "groupchat");
    EXPECT_EQ(sent[0].attributeValue("to"), kRoom);
    EXPECT_EQ(sent[0].childText("subject"), "张三/" + sent[0].attributeValue("id"));
    const auto stored = store().queryGroupMessageBydataId(sent[0].attributeValue("id"));
    ASSERT_EQ(stored.size(), 1u);                          // the provisional data id is the message id
    EXPECT_EQ(chat->contents().back().content, "大家好");  // the text alone: no blank, no count

    store().insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(kGroup, "", "高等数学(2)班", "", kMe, 112, 0,
                                                                         "张三");
    send("第二条");
    EXPECT_EQ(recentRows(), (std::vector<std::string>{"12 我:第二条 0"}));
}

TEST_F(ChatScreenTest, AnOwnGroupMessageKeepsItsTextApartFromItsReadCount) {
    open(ChatOpening::kGroup);
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    send("在吗");  // disconnected: failed
    ASSERT_EQ(chat->contents().size(), 1u);
    const MsgContent failed = chat->contents().back();
    EXPECT_EQ(failed.content, "在吗");
    EXPECT_EQ(chat->getContentSize({0, 0}).height, 40);  // one line
    // A read count is shown beside the text, not made part of it.
    store().inDatabase([&](SqliteConnection& db) {
        db.execute("UPDATE T_GROUP_MSG SET receivecount = '[2/30]' WHERE msgid = ?", {fnd::Value(*failed.msgID)});
    });
    chat->updateView();
    EXPECT_EQ(chat->contents().back().content, "在吗");
    EXPECT_EQ(cellAt(0)->messageView()->displayedText(), "在吗 [2/30]");
    ASSERT_TRUE(ui::test::longPress(cellAt(0), MessageTableViewController::kLongPressSeconds));
    ASSERT_TRUE(ui::test::pressActionSheetButton("复制"));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "在吗");

    // Resent twice, it stays the same text.
    online();
    for (int i = 0; i < 2; ++i) {
        stream().clearSent();
        chat->messageCellResendFaildMessage(chat->contents().back());
        settle();
        ASSERT_EQ(chat->contents().size(), 1u);
        EXPECT_EQ(chat->contents().back().content, "在吗");
        ASSERT_EQ(stream().sentMessages().size(), 1u);
        EXPECT_EQ(stream().sentMessages()[0].childText("body"), "在吗");
    }
}

// ---------------------------------------------------------------- the room and group history

TEST_F(ChatScreenTest, TheRoomIsJoinedOnAppearingAskedForTheLatestHistoryAndLeftOnDisappearing) {
    online();
    open(ChatOpening::kGroup);
    auto presences = sentOfType("presence");
    ASSERT_EQ(presences.size(), 1u);
    EXPECT_EQ(presences[0].attributeValue("to"), kRoom + "/张三");
    EXPECT_TRUE(sentSubjects().empty());
    stream().confirmRoomJoin(kRoom);
    settle();
    EXPECT_EQ(sentSubjects(), (std::vector<std::string>{"12/0/10/expansion7"}));
    EXPECT_EQ(sentMessages().back().attributeValue("to"), kRoom);

    stream().clearSent();
    nav->popViewControllerAnimated(false);
    settle();
    presences = sentOfType("presence");
    ASSERT_EQ(presences.size(), 1u);
    EXPECT_EQ(presences[0].attributeValue("type"), "unavailable");
    EXPECT_FALSE(chat->room());
}

TEST_F(ChatScreenTest, AfterAReconnectTheRoomIsJoinedAgainAndNothingIsDestroyed) {
    online();
    open(ChatOpening::kGroup);
    stream().confirmRoomJoin(kRoom);
    settle();
    auto noDestroy = [](xmpp::FakeStream& s) {
        for (const auto& e : s.sent()) EXPECT_EQ(e.xml().find("destroy"), std::string::npos) << e.xml();
    };
    noDestroy(stream());
    stream().dropConnection();  // a new stream starts at once
    settle();
    ASSERT_GE(created->size(), 2u);
    stream().acceptConnection();
    settle();
    stream().acceptAuthentication();  // posts "XMPPIsOnline"
    settle();
    auto presences = sentOfType("presence");
    const bool rejoined = std::any_of(presences.begin(), presences.end(),
                                      [](const xmpp::Element& p) { return p.attributeValue("to") == kRoom + "/张三"; });
    EXPECT_TRUE(rejoined);
    noDestroy(stream());
    stream().confirmRoomJoin(kRoom);
    settle();
    ASSERT_FALSE(sentSubjects().empty());
    EXPECT_EQ(sentSubjects().back(), "12/0/10/expansion7");
}

TEST_F(ChatScreenTest, XMPPIsOnlineInAOneToOneChatChangesNothing) {
    online();
    storeHeadlines(3);
    open(ChatOpening::kOneToOne);
    stream().clearSent();
    fnd::NotificationCenter::defaultCenter().post("XMPPIsOnline");
    settle();
    EXPECT_TRUE(stream().sent().empty());
    EXPECT_EQ(chat->contents().size(), 3u);
}

TEST_F(ChatScreenTest, APullOnAnEmptyGroupAsksTheServerFromOne) {
    online();
    open(ChatOpening::kGroup);
    stream().clearSent();
    pull();
    EXPECT_EQ(sentSubjects(), (std::vector<std::string>{"12/1/10/expansion7"}));
    EXPECT_EQ(chat->currentMessageId(), "1");
}

TEST_F(ChatScreenTest, APullTakesTenOlderRowsFromTheStoreOrAsksTheServerForThem) {
    online();
    storeGroup(25, 40);
    open(ChatOpening::kGroup);
    ASSERT_EQ(chat->contents().size(), 16u);
    storeGroup(16, 24);  // nine rows below the cursor: too few
    stream().clearSent();
    pull();
    EXPECT_EQ(chat->currentMessageId(), "25");
    EXPECT_EQ(sentSubjects(), (std::vector<std::string>{"12/25/-10/expansion7"}));
    EXPECT_EQ(chat->contents().size(), 16u);  // nothing merged before the answer

    // The answer stores the tenth; its announcement merges the page, once.
    store().insertGroupMsgTable(groupMessage(kGroup, "15", "消息15", at(15)));
    fnd::NotificationCenter::defaultCenter().post("expansion7Message");
    settle();
    EXPECT_EQ(chat->contents().size(), 26u);
    EXPECT_EQ(shown().front(), "李四:消息15");
    fnd::NotificationCenter::defaultCenter().post("expansion7Message");
    settle();
    EXPECT_EQ(chat->contents().size(), 26u);

    // Ten rows in the store (5 to 14): merged at once, nothing asked.
    storeGroup(5, 14);
    stream().clearSent();
    pull();
    EXPECT_EQ(chat->currentMessageId(), "15");
    EXPECT_TRUE(sentSubjects().empty());
    EXPECT_EQ(chat->contents().size(), 36u);
    EXPECT_EQ(shown().front(), "李四:消息5");
}

TEST_F(ChatScreenTest, ACursorOfFiveLooksDownToOneNotBelow) {
    online();
    storeGroup(5, 8);
    store().insertGroupMsgTable(groupMessage(kGroup, "0", "消息0", at(0)));
    open(ChatOpening::kGroup);
    ASSERT_EQ(chat->contents().size(), 5u);
    stream().clearSent();
    pull();
    EXPECT_EQ(chat->currentMessageId(), "5");
    EXPECT_EQ(sentSubjects(), (std::vector<std::string>{"12/5/-10/expansion7"}));
}

TEST_F(ChatScreenTest, AMessageTheServerNeverNumberedIsNoPlaceInTheHistory) {
    online();
    // An own message that failed keeps its provisional id, whether or not it starts with digits.
    for (const std::string provisional :
         {"3A9F0C1E-5B2D-4C6A-9E1F-0A1B2C3D4E5F", "C0FFEE00-5B2D-4C6A-9E1F-0A1B2C3D4E5F"}) {
        SCOPED_TRACE(provisional);
        store().deleteGroupMsgByGroupid(kGroup);
        storeGroup(25, 40);
        auto failed = groupMessage(kGroup, provisional, "没发出去", at(41), "张三", kMe);
        failed.groupMsgState = 2;
        store().insertGroupMsgTable(failed);
        open(ChatOpening::kGroup);
        ASSERT_EQ(chat->contents().back().deleteId, provisional);
        stream().clearSent();
        pull();
        EXPECT_EQ(chat->currentMessageId(), "25");
        EXPECT_EQ(sentSubjects(), (std::vector<std::string>{"12/25/-10/expansion7"}));
        nav->popViewControllerAnimated(false);
        settle();
    }
    // Only such messages shown (a new group): no place to page back from, nothing asked.
    store().deleteGroupMsgByGroupid(kGroup);
    auto failed = groupMessage(kGroup, "3A9F0C1E-5B2D-4C6A-9E1F-0A1B2C3D4E5F", "没发出去", at(41), "张三", kMe);
    failed.groupMsgState = 2;
    store().insertGroupMsgTable(failed);
    open(ChatOpening::kGroup);
    ASSERT_EQ(chat->contents().size(), 1u);
    stream().clearSent();
    pull();
    EXPECT_TRUE(sentSubjects().empty());
    EXPECT_FALSE(chat->currentMessageId());
    EXPECT_FALSE(chat->isLoading());
    EXPECT_EQ(chat->contents().size(), 1u);
}

TEST_F(ChatScreenTest, AHistoryAnswerAfterAReloadLeavesNoGap) {
    online();
    storeGroup(21, 40);
    open(ChatOpening::kGroup);
    stream().clearSent();
    pull();
    ASSERT_EQ(sentSubjects(), (std::vector<std::string>{"12/21/-10/expansion7"}));
    storeGroup(11, 20);  // the answer
    fnd::NotificationCenter::defaultCenter().post("expansion7Message");
    settle();
    ASSERT_EQ(shown().front(), "李四:消息11");
    ASSERT_EQ(chat->contents().size(), 30u);

    // A new message reloads the latest page (22 to 41); another history answer follows.
    store().insertGroupMsgTable(groupMessage(kGroup, "41", "消息41", at(41)));
    fnd::NotificationCenter::defaultCenter().post("ReceiveGroupMsg");
    settle();
    fnd::NotificationCenter::defaultCenter().post("expansion7Message");
    settle();
    std::vector<std::int64_t> ids;
    for (const auto& m : chat->contents()) ids.push_back(std::stoll(m.deleteId.value_or("0")));
    ASSERT_FALSE(ids.empty());
    for (std::size_t i = 1; i < ids.size(); ++i) EXPECT_EQ(ids[i], ids[i - 1] + 1) << "a gap before " << ids[i];
    EXPECT_EQ(ids.back(), 41);

    // The next pull carries on from the lowest shown.
    stream().clearSent();
    pull();
    EXPECT_EQ(chat->currentMessageId(), "22");
    EXPECT_EQ(shown().front(), "李四:消息12");
}

// After a new login the student's own earlier messages come back in the room's history:
// they show as the student's own. A member whose name holds "/" and the student's id
// after it does not pass as the student: that message is refused.
TEST_F(ChatScreenTest, TheStudentsOwnMessagesBackInAHistoryShowAsTheirOwn) {
    online();
    open(ChatOpening::kGroup);
    fnd::ValueList items;
    // The sender's name, id and number in the room's address.
    for (const auto& [sender, id, body] :
         std::vector<std::tuple<std::string, std::string, std::string>>{{"张三/345/7", "own7", "我交了"},
                                                                        {"李四_2012/346/8", "other8", "我也交了"},
                                                                        {"王五/345/349/9", "forged9", "冒充"}}) {
        xmpp::Element m("message");
        m.setAttribute("type", "groupchat");
        m.setAttribute("id", id);
        m.setAttribute("from", kRoom + "/" + sender);
        m.addChild(xmpp::Element("subject", sender.substr(0, sender.find('/')) + "/" + id));
        m.addChild(xmpp::Element("body", body));
        items.push_back(fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(m.xml())}}));
    }
    xmpp::Element history("message");
    history.setAttribute("type", "expansion7");
    history.setAttribute("from", "group.campus.test");
    history.addChild(xmpp::Element("body", fnd::toJson(fnd::Value(items))));
    stream().receive(history);
    settle();

    ASSERT_EQ(shown(), (std::vector<std::string>{"我交了", "李四:我也交了"}));
    EXPECT_TRUE(store().queryGroupMessageByGroupidDataid(kGroup, "9").empty());
    auto own = cellAt(0), other = cellAt(1);
    EXPECT_TRUE(own->isSender());
    EXPECT_EQ(own->messageBackground()->image()->name, MessageCell::kOwnBubble);
    EXPECT_GT(own->headImage()->frame().x(), other->headImage()->frame().x());
    EXPECT_FALSE(other->isSender());
}

TEST_F(ChatScreenTest, AHistoryAnswerWithThreeRowsOrFewerShownReloadsTheLatestPage) {
    storeGroup(1, 2);
    open(ChatOpening::kGroup);
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    storeGroup(3, 6);
    fnd::NotificationCenter::defaultCenter().post("expansion7Message");
    settle();
    EXPECT_EQ(chat->contents().size(), 6u);
}

// ---------------------------------------------------------------- copy and delete

// The deleted message goes from this conversation only: another partner's client may have
// chosen the same id.
TEST_F(ChatScreenTest, CopyAndDeleteActOnThePressedMessageEvenWhenAnotherArrivesMeanwhile) {
    online();
    store().insertHeadLineMsgTable(headline(kPartner, "a", "早上好", at(10), false));
    store().insertHeadLineMsgTable(headline(kPartner, "b", "明天交作业", at(20), false));
    store().insertHeadLineMsgTable(headline(kPartner, "c", "收到", at(30), true));
    store().insertHeadLineMsgTable(headline(kPartner + 1, "b", "另一位的", at(25), false));
    open(ChatOpening::kOneToOne);

    // The input that had the focus keeps it through the press and the sheet (a long press is
    // no tap on the background): what is typed afterwards goes there.
    ASSERT_TRUE(ui::test::tap(chat->textField()));
    ASSERT_TRUE(ui::test::longPress(cellAt(1), MessageTableViewController::kLongPressSeconds));
    ASSERT_TRUE(ui::test::frontActionSheet());
    ASSERT_TRUE(ui::test::pressActionSheetButton("复制"));
    EXPECT_EQ(ui::Pasteboard::generalPasteboard().string(), "明天交作业");
    EXPECT_EQ(chat->contents().size(), 3u);
    EXPECT_TRUE(chat->textField()->isFirstResponder());
    EXPECT_TRUE(ui::Keyboard::isVisible());

    ASSERT_TRUE(ui::test::longPress(cellAt(1), MessageTableViewController::kLongPressSeconds));
    // An older message arrives while the sheet is open: the rows move down by one.
    deliver(
        "<message type='chat' from='1002@campus.test/res' to='345@campus.test' id='z'>"
        "<subject>李老师/z</subject><body>补一条</body><createDate>2026-03-02 09:01:00</createDate></message>");
    ASSERT_EQ(shown().at(1), "早上好");
    ASSERT_TRUE(ui::test::pressActionSheetButton("删除"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"补一条", "早上好", "收到"}));
    const auto left = store().queryHeadLineByMsgID("b");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].content, "另一位的");
}

// A partner's client chooses its own ids: one may be the id of one of the student's own
// messages. Deleting either deletes that message alone.
TEST_F(ChatScreenTest, APartnersMessageWithTheIdOfTheStudentsOwnIsDeletedAlone) {
    online();
    store().insertHeadLineMsgTable(headline(kPartner, "1", "我的一", at(10), true));
    store().insertHeadLineMsgTable(headline(kPartner, "1", "他的一", at(20), false));
    store().insertHeadLineMsgTable(headline(kPartner, "2", "我的二", at(30), true));
    store().insertHeadLineMsgTable(headline(kPartner, "2", "他的二", at(40), false));
    open(ChatOpening::kOneToOne);
    for (const char* pressed : {"他的一", "我的二"}) {
        SCOPED_TRACE(pressed);
        ASSERT_EQ(shown().at(1), pressed);
        ASSERT_TRUE(ui::test::longPress(cellAt(1), MessageTableViewController::kLongPressSeconds));
        ASSERT_TRUE(ui::test::pressActionSheetButton("删除"));
    }
    EXPECT_EQ(shown(), (std::vector<std::string>{"我的一", "他的二"}));
    for (const char* id : {"1", "2"}) {
        const auto left = store().queryHeadLineByMsgID(id);
        ASSERT_EQ(left.size(), 1u) << id;
        EXPECT_EQ(left[0].content, std::string(id) == "1" ? "我的一" : "他的二");
    }
}

TEST_F(ChatScreenTest, ADeletedGroupMessageStaysStoredButIsNoLongerShown) {
    storeGroup(1, 3);
    open(ChatOpening::kGroup);
    ASSERT_TRUE(ui::test::pressAlertButton("取消"));
    ASSERT_TRUE(ui::test::longPress(cellAt(1), MessageTableViewController::kLongPressSeconds));
    ASSERT_TRUE(ui::test::pressActionSheetButton("删除"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"李四:消息1", "李四:消息3"}));
    const auto row = store().queryGroupMessageBydataId("2");
    ASSERT_EQ(row.size(), 1u);
    EXPECT_EQ(row[0].msgState, 0);
}

TEST_F(ChatScreenTest, ADeletedRowOfAnOlderPageIsRemovedInItsGroupAndDoesNotComeBack) {
    online();
    storeGroup(11, 40);
    store().insertGroupMsgTable(groupMessage(13, "11", "别的群", at(11)));  // another group numbers its own 11
    open(ChatOpening::kGroup);
    pull();  // ten rows below 21 in the store: merged at once
    ASSERT_EQ(chat->contents().size(), 30u);
    ASSERT_EQ(shown().front(), "李四:消息11");
    ASSERT_FALSE(chat->contents().front().msgID);  // an older page's row

    ASSERT_TRUE(ui::test::longPress(cellAt(0), MessageTableViewController::kLongPressSeconds));
    ASSERT_TRUE(ui::test::pressActionSheetButton("删除"));
    EXPECT_EQ(store().queryGroupMessageByGroupidDataid(kGroup, "11").at(0).msgState, 0);
    EXPECT_EQ(store().queryGroupMessageByGroupidDataid(13, "11").at(0).msgState, 1);

    pull();
    ASSERT_EQ(chat->contents().size(), 29u);
    EXPECT_EQ(shown().front(), "李四:消息12");
}

// Ten messages deleted in a row from the latest page: the page still shows twenty, each
// removed message keeps its time, and the pulls reach every message not removed.
TEST_F(ChatScreenTest, TenDeletionsInARowLeaveEveryOtherMessageReachable) {
    online();
    storeGroup(1, 40);
    open(ChatOpening::kGroup);
    for (int id = 21; id <= 30; ++id) {
        const std::string text = "李四:消息" + std::to_string(id);
        const auto rows = shown();
        const auto row = std::find(rows.begin(), rows.end(), text) - rows.begin();
        ASSERT_LT(row, static_cast<long>(rows.size())) << text;
        ASSERT_TRUE(ui::test::longPress(cellAt(static_cast<int>(row)), MessageTableViewController::kLongPressSeconds));
        ASSERT_TRUE(ui::test::pressActionSheetButton("删除"));
        settle();
    }
    const auto removed = store().queryGroupMessageByGroupidDataid(kGroup, "25").at(0);
    EXPECT_EQ(removed.msgState, 0);
    EXPECT_EQ(removed.timeOrder, XMPPXmlManager::timeOrderOf(at(25)));
    ASSERT_EQ(chat->contents().size(), 20u);
    EXPECT_EQ(shown().front(), "李四:消息11");
    pull();
    std::vector<std::string> expected;
    for (int id = 1; id <= 40; ++id)
        if (id < 21 || id > 30) expected.push_back("李四:消息" + std::to_string(id));
    EXPECT_EQ(shown(), expected);
}

// Removed messages below the page: a pull passes them and shows, or asks the room for,
// the messages below them.
TEST_F(ChatScreenTest, APullPassesAPageOfRemovedMessages) {
    online();
    storeGroup(21, 50);
    for (int id = 21; id <= 30; ++id) store().removeGroupMsgByGroupidDataid(kGroup, std::to_string(id));
    open(ChatOpening::kGroup);
    ASSERT_EQ(shown().front(), "李四:消息31");
    stream().clearSent();
    pull();
    EXPECT_EQ(sentSubjects(), (std::vector<std::string>{"12/21/-10/expansion7"}));
    EXPECT_TRUE(chat->isLoading());
    storeGroup(11, 20);  // the answer
    fnd::NotificationCenter::defaultCenter().post("expansion7Message");
    settle();
    EXPECT_FALSE(chat->isLoading());
    ASSERT_EQ(chat->contents().size(), 30u);
    EXPECT_EQ(shown().front(), "李四:消息11");
    EXPECT_EQ(shown().at(10), "李四:消息31");
}

TEST_F(ChatScreenTest, AMessageGoneWhileTheSheetIsOpenIsLeftAlone) {
    online();
    store().insertHeadLineMsgTable(headline(kPartner, "a", "一", at(10), false));
    store().insertHeadLineMsgTable(headline(kPartner, "b", "二", at(20), false));
    open(ChatOpening::kOneToOne);
    ASSERT_TRUE(ui::test::longPress(cellAt(1), MessageTableViewController::kLongPressSeconds));
    store().deleteHeadLineMsgByMsgid("b", kPartner, 345);
    fnd::NotificationCenter::defaultCenter().post("ReceiveHeadlineMsg");
    settle();
    ASSERT_TRUE(ui::test::pressActionSheetButton("删除"));
    EXPECT_EQ(shown(), (std::vector<std::string>{"一"}));
    EXPECT_EQ(store().queryHeadLineByMsgID("a").size(), 1u);
}

// ---------------------------------------------------------------- the input bar

TEST_F(ChatScreenTest, TheKeyboardLiftsTheInputBarByItsHeight) {
    online();
    open(ChatOpening::kOneToOne);
    auto bar = nav->toolbar();
    ASSERT_FALSE(bar->isHidden());
    const double rest = bar->frame().y();
    ASSERT_TRUE(ui::test::tap(chat->textField()));
    EXPECT_EQ(bar->frame().y(), rest - ui::Keyboard::frame().height());
    EXPECT_EQ(ui::Keyboard::frame().height(), 216);
    ASSERT_TRUE(chat->textField()->resignFirstResponder());
    settle();
    EXPECT_EQ(bar->frame().y(), rest);
}

// Return sends the field's text and empties the field. On the phone editing ends with it
// (the keyboard goes down); at a desktop's keyboard the field keeps the focus and its
// keyboard, so the next message is typed straight after, as the send button leaves it too.
TEST_F(ChatScreenTest, ReturnSendsAndAtADesktopsKeyboardTheFieldKeepsTheFocus) {
    online();
    for (const bool desktop : {false, true}) {
        SCOPED_TRACE(desktop ? "a desktop" : "the phone");
        ui::Keyboard::setHardwareKeyboard(desktop);
        struct Detach {
            ~Detach() { ui::Keyboard::setHardwareKeyboard(false); }
        } detach;
        open(ChatOpening::kOneToOne);
        auto field = chat->textField();
        const std::string first = desktop ? "第一条" : "在吗";
        ASSERT_TRUE(ui::test::type(field, first + "\n"));
        settle();
        EXPECT_EQ(shown().back(), first);
        EXPECT_EQ(field->text(), "");
        EXPECT_EQ(field->isFirstResponder(), desktop);
        EXPECT_EQ(ui::Keyboard::isVisible(), desktop);
        if (!desktop) {
            nav->popViewControllerAnimated(false);
            settle();
            continue;
        }
        ASSERT_TRUE(field->insertText("第二条"));
        field->pressReturn();
        settle();
        EXPECT_EQ(shown().back(), "第二条");
        field->insertText("第三条");
        ASSERT_TRUE(ui::test::tap(chat->sendButton()));
        settle();
        EXPECT_EQ(shown().back(), "第三条");
        EXPECT_TRUE(field->isFirstResponder());
    }
}

TEST_F(ChatScreenTest, TheEmoticonKeySwapsKeyboardsAndABackgroundTapPutsThemAway) {
    online();
    open(ChatOpening::kOneToOne);
    auto field = chat->textField();
    ASSERT_TRUE(ui::test::tapText(nav->view(), "表情"));
    settle();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_EQ(ui::Keyboard::inputView(), chat->faceBoard());
    EXPECT_EQ(chat->faceButton()->currentImage()->name, "shishengjiaoliu2.png");

    // An emoticon, then the system keyboard for text.
    ASSERT_TRUE(ui::test::tapText(ui.window(), "[微笑]"));
    EXPECT_EQ(field->text(), "[微笑]");
    ASSERT_TRUE(ui::test::tapText(nav->view(), "表情"));
    settle();
    EXPECT_TRUE(field->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::inputView());
    EXPECT_EQ(chat->faceButton()->currentImage()->name, "shishengjiaoliuemoj.png");
    ASSERT_TRUE(ui::test::tapText(nav->view(), "表情"));
    settle();
    EXPECT_EQ(ui::Keyboard::inputView(), chat->faceBoard());

    chat->clickBackGround();
    settle();
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::isVisible());
}

// The emoticon panel lifts the input bar by its height, and the list ends above it: the
// newest message stays shown whole as the panel opens, as a message comes while it is up,
// as it gives way to the keyboard and back, and as it closes.
TEST_F(ChatScreenTest, TheNewestMessageStaysShownAboveTheEmoticonPanel) {
    online();
    const auto numbered = [](int n) { return "第" + std::to_string(n) + "条，这一条长一些，占两行的地方"; };
    for (int n = 1; n <= 25; ++n) deliver(roomMessage(n, numbered(n)));
    open(ChatOpening::kGroup);
    auto bar = nav->toolbar();
    const double rest = bar->frame().y();
    ASSERT_TRUE(newestShowsWhole());

    ASSERT_TRUE(ui::test::tapText(nav->view(), "表情"));
    settle();
    ASSERT_EQ(ui::Keyboard::inputView(), chat->faceBoard());
    EXPECT_EQ(bar->frame().y(), rest - FaceBoard::kHeight);
    EXPECT_TRUE(newestShowsWhole());
    clock->advance(1);
    deliver(roomMessage(26, numbered(26)));
    EXPECT_TRUE(newestShowsWhole());

    for (const char* shows : {"the keyboard", "the panel again"}) {
        SCOPED_TRACE(shows);
        ASSERT_TRUE(ui::test::tapText(nav->view(), "表情"));
        settle();
        EXPECT_TRUE(newestShowsWhole());
    }
    chat->clickBackGround();
    settle();
    EXPECT_EQ(bar->frame().y(), rest);
    EXPECT_TRUE(newestShowsWhole());
}

// The emoticon key offers the panel whenever it is not up: after a send from the panel
// (which puts it away) and after a tap on the list; while the panel is up, however it
// came (the key, or a click into the field whose input it still is), it offers the keyboard.
TEST_F(ChatScreenTest, TheEmoticonKeyShowsWhatItBringsAfterASendFromThePanel) {
    online();
    open(ChatOpening::kOneToOne);
    const auto keyShows = [&] { return chat->faceButton()->currentImage()->name; };
    ASSERT_TRUE(ui::test::tapText(nav->view(), "表情"));
    settle();
    ASSERT_TRUE(ui::test::tapText(ui.window(), "[微笑]"));
    ASSERT_TRUE(ui::test::tap(chat->sendButton()));
    settle();
    EXPECT_EQ(shown().back(), "f000");
    EXPECT_FALSE(ui::Keyboard::isVisible());
    EXPECT_EQ(keyShows(), MessageTableViewController::kFaceKeyImage);

    ASSERT_TRUE(ui::test::tapText(nav->view(), "表情"));
    settle();
    EXPECT_EQ(ui::Keyboard::inputView(), chat->faceBoard());
    EXPECT_EQ(keyShows(), MessageTableViewController::kKeyboardKeyImage);
    chat->clickBackGround();
    settle();
    EXPECT_EQ(keyShows(), MessageTableViewController::kFaceKeyImage);
    ASSERT_TRUE(ui::test::tap(chat->textField()));
    settle();
    EXPECT_EQ(ui::Keyboard::inputView(), chat->faceBoard());
    EXPECT_EQ(keyShows(), MessageTableViewController::kKeyboardKeyImage);
    // The key still swaps to the keyboard from there.
    ASSERT_TRUE(ui::test::tapText(nav->view(), "表情"));
    settle();
    EXPECT_TRUE(chat->textField()->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::inputView());
    EXPECT_EQ(keyShows(), MessageTableViewController::kFaceKeyImage);
}

TEST_F(ChatScreenTest, TheMemberButtonOpensTheGroupsMembersWithTheRoom) {
    online();
    open(ChatOpening::kGroup);
    auto room = chat->room();
    ASSERT_TRUE(ui::test::tapText(nav->view(), "群成员"));
    settle();
    auto members = std::dynamic_pointer_cast<ContactTableViewController>(nav->topViewController());
    ASSERT_TRUE(members);
    EXPECT_EQ(members->navigationItem()->title(), "群成员");
    EXPECT_TRUE(members->hidesBottomBarWhenPushed());
    EXPECT_EQ(members->group()->groupid, kGroup);
    EXPECT_EQ(members->xmppRoom(), room);
    EXPECT_TRUE(nav->isToolbarHidden());

    // Back in the chat the emoticon key still swaps the keyboards.
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_FALSE(nav->isToolbarHidden());
    ASSERT_TRUE(ui::test::tapText(nav->view(), "表情"));
    settle();
    ASSERT_TRUE(ui::test::tapText(nav->view(), "表情"));
    settle();
    EXPECT_TRUE(chat->textField()->isFirstResponder());
    EXPECT_FALSE(ui::Keyboard::inputView());
}

}  // namespace

/*
 * Runs DBManager's chat tables on a real SQLite file: group and one-to-one messages, groups,
 * members, the conversation list and unread markers. Tests write through the insert and update
 * methods and read back through the typed queries, or through selectFromTable where the stored
 * value or its type matters. Much of it is about scope: a message id counts within its group or
 * its pair of people, and a conversation is found by peer, user and type, with 112 for groups and
 * 113 for one-to-one. One test needs no store and compares the send-time reader with ICU's date
 * parser.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Log.h"
#include "store/DBManager.h"
#include "store/SqliteConnection.h"
#include "store/StoreStatement.h"
#include "support/store/TempDir.h"

namespace {

using fnd::Value;

// The store opens a file inside dir, so dir is declared first: it is built before the store and
// destroyed after it. Each test gets a new fixture and so starts with an empty database.
class ChatTablesTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;
    DBManager store{dir.file("teacherCache.sqlite")};

    // Stores one message, with "m" plus the dataid as msgid unless one is given, so dataid "100"
    // becomes "m100". Tests that later update by msgid pass their own.
    void groupMessage(std::int64_t group, const std::string& dataid, double timeOrder, std::int64_t state = 1,
                      const std::string& msgid = "") {
        GroupMsgXMPP m;
        m.groupid = group;
        m.dataid = dataid;
        m.msgid = msgid.empty() ? "m" + dataid : msgid;
        m.timeOrder = timeOrder;
        m.groupMsgState = state;
        // State 1 goes with sendOrReceive 0, and any other state with 1, so callers choose both
        // through the one argument.
        m.sendOrReceive = state == 1 ? 0 : 1;
        store.insertGroupMsgTable(m);
    }
    // A missing dataid shows up as "(none)" in a failed comparison instead of shortening the list.
    static std::vector<std::string> dataids(const std::vector<GroupMsgXMPP>& rows) {
        std::vector<std::string> ids;
        for (const GroupMsgXMPP& r : rows) ids.push_back(r.dataid.value_or("(none)"));
        return ids;
    }
};

TEST_F(ChatTablesTest, LatestTwentyGroupMessagesOldestFirstWithTheHigherDataidKeptOnATie) {
    for (int i = 1; i <= 25; ++i) {
        // Messages 5 and 6 share a time, right at the edge of the page.
        const double t = 20260302080000.0 + (i == 6 ? 5 : i);
        groupMessage(7, std::to_string(i), t);
    }
    // This is newer than anything in group 7, so it would push a message off the page if the query
    // did not keep to one group.
    groupMessage(8, "100", 20260302090000.0);
    std::vector<std::string> expected;
    // Twenty of 25 messages leaves 6 to 25. Messages 5 and 6 both have second 05 and compete for
    // the last place, which goes to the higher dataid, 6.
    for (int i = 6; i <= 25; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(dataids(store.queryGroupMessage(7)), expected);
    // Of one second, the group's own numbers order them, also past 9.
    for (int i = 1; i <= 12; ++i) groupMessage(9, std::to_string(i), 20260302100000.0);
    // Compared as texts, "10" to "12" would sort before "2" and "9" would come last. Ending on
    // "12" shows the ids are compared as numbers.
    EXPECT_EQ(dataids(store.queryGroupMessage(9)).front(), "1");
    EXPECT_EQ(dataids(store.queryGroupMessage(9)).back(), "12");
    // The upper id is left out and the lower one included: 9 and 6 give 6, 7 and 8.
    EXPECT_EQ(dataids(store.queryGroupMsgFromGroupByCurrentIdAndNextId(7, 9, 6)),
              (std::vector<std::string>{"6", "7", "8"}));
}

TEST_F(ChatTablesTest, OneToOnePagesCountFromTheNewestAndReadOldestFirst) {
    for (int i = 1; i <= 50; ++i) {
        HeadLineXMPP m;
        // Even numbers are sent by user 1 to partner 2 and odd ones come back, so a page has to
        // gather both directions.
        const bool own = i % 2 == 0;
        m.umcid = own ? 2 : 1;
        m.umcidsender = own ? 1 : 2;
        m.msgid = "h" + std::to_string(i);
        m.timeOrder = 20260302080000.0 + i;
        store.insertHeadLineMsgTable(m);
    }
    // A message to someone else, newer than the rest. Counted in by mistake, it would shift the
    // page below by one.
    HeadLineXMPP other;
    other.umcid = 3;
    other.umcidsender = 1;
    other.msgid = "other";
    other.timeOrder = 20260302090000.0;
    store.insertHeadLineMsgTable(other);

    // Offset 20 skips the newest twenty, h31 to h50. The next twenty are h11 to h30, and they are
    // handed over oldest first.
    const auto page = store.queryHeadLineOtherLimitOffset(2, 2, 20, 20);
    ASSERT_EQ(page.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(page[i].msgid, "h" + std::to_string(11 + i));
    // Skipping 40 of 50 leaves h1 to h10, so the last page is simply shorter.
    EXPECT_EQ(store.queryHeadLineOtherLimitOffset(2, 2, 20, 40).size(), 10u);

    // Both directions between 1 and 2 go; the one row left is the message to partner 3.
    store.deleteHeadLineMsgWithSomeOne(1, 2);
    EXPECT_EQ(store.selectFromTable("T_HEADLINE_MSG").size(), 1u);
}

// Ids chosen by other clients repeat across partners ("1", "2", ... from a standard
// client), and a partner's may be one of the student's own: a deleted message goes alone,
// its own side of its own conversation, and from no other student's.
TEST_F(ChatTablesTest, ADeletedOneToOneMessageGoesAlone) {
    struct Row {
        std::int64_t from, to;
    };
    // All five rows share msgid "1". They cover both directions with partners 2 and 3, and a
    // message from 2 to 4 in which user 1 has no part.
    const Row rows[] = {{2, 1}, {1, 2}, {3, 1}, {1, 3}, {2, 4}};
    for (const Row& r : rows) {
        HeadLineXMPP m;
        m.umcidsender = r.from;
        m.umcid = r.to;
        m.msgid = "1";
        store.insertHeadLineMsgTable(m);
    }
    using Rows = std::vector<std::pair<std::int64_t, std::int64_t>>;
    // Lists the sender and receiver of each row still carrying the shared id, so a deletion that
    // took too much shows at once.
    const auto left = [&] {
        Rows out;
        for (const HeadLineXMPP& m : store.queryHeadLineByMsgID("1")) out.emplace_back(m.umcidsender, m.umcid);
        return out;
    };
    // The arguments after the id are sender and receiver. 2 and 1 remove {2, 1} but neither its
    // mirror {1, 2} nor {2, 4}, which has the same sender.
    store.deleteHeadLineMsgByMsgid("1", 2, 1);  // the partner's
    EXPECT_EQ(left(), (Rows{{1, 2}, {3, 1}, {1, 3}, {2, 4}}));
    store.deleteHeadLineMsgByMsgid("1", 1, 2);  // the student's own
    EXPECT_EQ(left(), (Rows{{3, 1}, {1, 3}, {2, 4}}));
}

TEST_F(ChatTablesTest, OneToOneMessagesOfOneSecondKeepTheOrderTheyCameInAcrossPages) {
    // Thirty messages, three in each second: pages of twenty split the seconds.
    for (int i = 1; i <= 30; ++i) {
        HeadLineXMPP m;
        m.umcid = i % 2 ? 1 : 2;
        m.umcidsender = i % 2 ? 2 : 1;
        m.msgid = "h" + std::to_string(i);
        // Integer division puts h1 to h3 in second 0, h4 to h6 in second 1, and so on. h10 to h12
        // share second 3, and the page boundary falls between h10 and h11.
        m.timeOrder = 20260302080000.0 + (i - 1) / 3;
        store.insertHeadLineMsgTable(m);
    }
    std::vector<std::string> read;
    // The older page is read first, h1 to h10, then h11 to h30, so the joined list should equal
    // the stored order. If ties were ordered differently in the two queries, a message around the
    // boundary would appear twice or be lost.
    for (int offset : {20, 0})
        for (const HeadLineXMPP& row : store.queryHeadLineOtherLimitOffset(2, 2, 20, offset))
            read.push_back(row.msgid.value_or(""));
    std::vector<std::string> stored;
    for (int i = 1; i <= 30; ++i) stored.push_back("h" + std::to_string(i));
    EXPECT_EQ(read, stored);
}

TEST_F(ChatTablesTest, ADataIdNamesAMessageOnlyWithinItsGroup) {
    // The school numbers each group on its own.
    groupMessage(7, "1", 1);
    groupMessage(8, "1", 2);
    ASSERT_EQ(store.queryGroupMessageByGroupidDataid(7, "1").size(), 1u);
    EXPECT_EQ(store.queryGroupMessageByGroupidDataid(8, "1").at(0).groupid, 8);
    EXPECT_TRUE(store.queryGroupMessageByGroupidDataid(9, "1").empty());

    // Removing and deleting differ: remove keeps the row and sets its msgState to 0, while delete
    // further down takes the row away. Both leave the message with the same dataid in the other
    // group alone.
    store.removeGroupMsgByGroupidDataid(8, "1");
    EXPECT_EQ(store.queryGroupMessageByGroupidDataid(8, "1").at(0).msgState, 0);
    EXPECT_EQ(store.queryGroupMessageByGroupidDataid(7, "1").at(0).msgState, 1);
    store.deleteGroupMsgByGroupidDataid(7, "1");
    EXPECT_TRUE(store.queryGroupMessageByGroupidDataid(7, "1").empty());
    EXPECT_EQ(store.queryGroupMessageByGroupidDataid(8, "1").size(), 1u);
}

TEST_F(ChatTablesTest, ATableOfAnOlderLayoutIsToldFromTheCurrentOne) {
    EXPECT_TRUE(store.tableHasCurrentColumns("T_GROUP_MSG"));
    EXPECT_TRUE(store.tableHasCurrentColumns("T_RECENT_CONTACT"));
    store.dropTable("T_GROUP_MSG");
    EXPECT_FALSE(store.tableHasCurrentColumns("T_GROUP_MSG"));  // missing
    // The table exists again but lacks columns such as timeorder and sendstate, so finding the
    // name is not enough to call it current.
    store.sqliteExecute("CREATE TABLE T_GROUP_MSG(groupid integer,dataid integer,msgid text,content text)");
    EXPECT_FALSE(store.tableHasCurrentColumns("T_GROUP_MSG"));
    EXPECT_FALSE(store.tableHasCurrentColumns("T_NO_SUCH_TABLE"));
}

TEST_F(ChatTablesTest, RecordsAreStoredWithTheirDefaultsAndTheColumnsAffinity) {
    GroupXMPP group;
    group.groupid = 42;
    group.groupname = "软件1班";
    store.insertGroupTableUmcid(group, 9);
    // An untouched record shows what is written for fields nobody set: states 0, msgState 1, empty
    // texts for the name and receive count, and NULL for the ids checked below.
    store.insertGroupMsgTable(GroupMsgXMPP{});
    groupMessage(42, "123", 1);

    const DBRows groups = store.selectFromTable("T_GROUP");
    ASSERT_EQ(groups.size(), 1u);
    // The group table keeps groupid as text, so 42 comes back as "42". The message table below
    // gives the number 42 for its own groupid column.
    EXPECT_EQ(groups[0].at("groupid"), Value("42"));
    EXPECT_EQ(groups[0].at("umcid"), Value(9));
    EXPECT_TRUE(groups[0].at("intr").isNull());
    EXPECT_TRUE(groups[0].at("mynickname").isNull());

    const DBRows msgs = store.selectFromTable("T_GROUP_MSG");
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].at("groupmsgState"), Value(0));
    EXPECT_EQ(msgs[0].at("sendstate"), Value(0));
    EXPECT_EQ(msgs[0].at("receivecount"), Value(""));
    EXPECT_EQ(msgs[0].at("sendername"), Value(""));
    EXPECT_EQ(msgs[0].at("msgState"), Value(1));
    EXPECT_TRUE(msgs[0].at("senderid").isNull());
    EXPECT_TRUE(msgs[0].at("dataid").isNull());
    EXPECT_EQ(msgs[1].at("groupid"), Value(42));
    // The text "123" is turned into a number by the column's integer affinity, yet the lookup by
    // the text "123" on the next line still finds the row.
    EXPECT_EQ(msgs[1].at("dataid"), Value(123));
    EXPECT_EQ(store.queryGroupMessageBydataId("123").size(), 1u);
}

TEST_F(ChatTablesTest, GroupMessageUpdatesNeedAStoredGroupAndTakeOnlyTheirColumns) {
    // Used twice below, first with no row to match and then with one, so the same update shows
    // both outcomes.
    const GroupMsgUpdate echo{.groupid = 7,
                              .msgid = "own",
                              .dataid = "555",
                              .sendtime = "2026-03-02 08:00:05",
                              .timeOrder = 20260302080005.0,
                              .groupMsgState = 1,
                              .msgState = 1};
    // An update without a matching message adds no row.
    store.updategroupMsg(echo);  // no message of group 7 yet
    EXPECT_TRUE(store.selectFromTable("T_GROUP_MSG").empty());

    // The row starts with state 0 and the text "own" as dataid, which is not numeric and so stays
    // text even in an integer column. The echo then replaces it with 555.
    groupMessage(7, "own", 20260302080000.0, 0, "own");
    store.updategroupMsg({.groupid = 8, .msgid = "own", .dataid = "9"});  // another group's
    store.updategroupMsg(echo);
    const DBRows rows = store.selectFromTable("T_GROUP_MSG");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("dataid"), Value(555));  // the column's affinity keeps the number
    EXPECT_EQ(rows[0].at("groupmsgState"), Value(1));
    EXPECT_EQ(rows[0].at("msgState"), Value(1));
    EXPECT_EQ(rows[0].at("timeorder"), Value(20260302080005.0));
    EXPECT_EQ(rows[0].at("sendtime"), Value("2026-03-02 08:00:05"));
    // The update does not name sendername, so the value written by the insert stays.
    EXPECT_EQ(rows[0].at("sendername"), Value(""));

    // This update finds its message by dataid, so it works only once the echo has stored 555.
    store.updategroupMsgReciveCount("555", "[3/40]");
    EXPECT_EQ(store.queryGroupMessageBydataId("555").at(0).receivecount, "[3/40]");
}

TEST_F(ChatTablesTest, ChatRowsReadBackWithNullTextsUnset) {
    // What an older version or another writer may leave: NULL where the records write "".
    store.sqliteExecute(
        "INSERT INTO T_GROUP_MSG (groupid, dataid, msgid, timeorder, sendstate, msgState) "
        "VALUES (7, 12, 'm12', 20260302080000, 1, 1)");
    store.sqliteExecute("INSERT INTO T_PERSON (umcid, groupid) VALUES (31, 7)");
    store.sqliteExecute("INSERT INTO T_RECENT_CONTACT (toumcid, umcid, type) VALUES (7, 1, 112)");
    // The id is stored as text here and still reads back as the number 7 in the group record.
    store.sqliteExecute("INSERT INTO T_GROUP (groupid, umcid) VALUES ('7', 1)");

    const auto messages = store.queryGroupMessage(7);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].dataid, "12");
    EXPECT_EQ(messages[0].timeOrder, 20260302080000.0);
    // The sendstate column feeds sendOrReceive, and it was written as 1 above.
    EXPECT_EQ(messages[0].sendOrReceive, 1);
    EXPECT_EQ(messages[0].senderName, std::nullopt);  // a bubble without a sender's prefix
    EXPECT_EQ(messages[0].receivecount, std::nullopt);
    EXPECT_EQ(messages[0].senderid, std::nullopt);

    const auto members = store.queryGroupMember(7);
    ASSERT_EQ(members.size(), 1u);
    EXPECT_EQ(members[0].cname, "");  // a member's name and last message read as empty texts
    EXPECT_EQ(members[0].lastmsg, "");
    EXPECT_EQ(members[0].information, std::nullopt);

    const auto conversations = store.queryRecentContactByUmcid(1);
    ASSERT_EQ(conversations.size(), 1u);
    EXPECT_EQ(conversations[0].toumcid, 7);
    EXPECT_EQ(conversations[0].type, RecentContact::kGroupConversation);
    EXPECT_EQ(conversations[0].name, std::nullopt);
    // The count was left out of the insert and reads as 0, so callers need no case for a missing
    // number.
    EXPECT_EQ(conversations[0].newmsgcount, 0);

    const auto groups = store.queryGroup(1);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].groupid, 7);
    EXPECT_EQ(groups[0].myNickName, std::nullopt);
}

TEST_F(ChatTablesTest, AFailureMarkNeverOverwritesAConfirmation) {
    // Both messages start at state 0. The first moves to 1 and then both are given 2: the
    // confirmed one has to stay at 1, and the other takes the mark.
    groupMessage(7, "a", 1, 0, "confirmed");
    groupMessage(7, "b", 2, 0, "unsent");
    store.updategroupMsg({.groupid = 7, .msgid = "confirmed", .groupMsgState = 1});
    for (const char* id : {"confirmed", "unsent"})
        store.updategroupMsg({.groupid = 7, .msgid = id, .groupMsgState = 2});
    const DBRows rows = store.selectFromTable("T_GROUP_MSG");
    EXPECT_EQ(rows[0].at("groupmsgState"), Value(1));
    EXPECT_EQ(rows[1].at("groupmsgState"), Value(2));
    // With one message at state 1 and the other at 2, this query returns neither, although both
    // rows are stored.
    EXPECT_EQ(store.queryALLGroupMessage().size(), 0u);

    for (const char* id : {"receipted", "pending"}) {
        HeadLineXMPP m;
        m.msgid = id;
        // These rows set umcidsender, while the updates below name the same user through umcid.
        m.umcidsender = 1;
        m.sendOrReceive = 1;
        m.sendtime = "2026-03-02 08:00:00";
        store.insertHeadLineMsgTable(m);
    }
    store.updateHeadLineMsg({.msgid = "receipted", .umcid = 1, .headLineState = 1});
    for (const char* id : {"receipted", "pending"})
        store.updateHeadLineMsg({.msgid = id, .umcid = 1, .sendtime = "2026-03-02 08:00:09", .headLineState = 2});
    EXPECT_EQ(store.queryHeadLineByMsgID("receipted").at(0).headLineState, 1);
    // The refused mark is dropped as a whole: the later send time it carried is not written
    // either. The pending message takes both values.
    EXPECT_EQ(store.queryHeadLineByMsgID("receipted").at(0).sendtime, "2026-03-02 08:00:00");
    EXPECT_EQ(store.queryHeadLineByMsgID("pending").at(0).headLineState, 2);
    EXPECT_EQ(store.queryHeadLineByMsgID("pending").at(0).sendtime, "2026-03-02 08:00:09");
}

TEST_F(ChatTablesTest, ConversationRowTakesOnlyNewerMessages) {
    struct Case {
        const char* stored;
        const char* given;
        bool contentChanges;
    };
    // An equal time does not count as newer. An empty stored time gives way to a given one, and a
    // given text that is no time is taken as new rather than dropped.
    const Case cases[] = {
        {"2026-03-02 10:00:00", "2026-03-02 09:59:59", false}, {"2026-03-02 10:00:00", "2026-03-02 10:00:00", false},
        {"2026-03-02 10:00:00", "2026-03-02 10:00:01", true},  {"", "2026-03-01 00:00:00", true},
        {"2026-03-02 10:00:00", "not a time", true},
    };
    for (const Case& c : cases) {
        // Emptying the table for each case leaves one row, so at(0) below is this case's
        // conversation.
        store.deleteTable("T_RECENT_CONTACT");
        store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(5, "old", "Old name", c.stored, 1, 113, -2,
                                                                           std::nullopt);
        store.updateRecentContactTypeIsNewMessage({.toumcid = 5,
                                                   .umcid = 1,
                                                   .content = "it's new",
                                                   .sendtime = c.given,
                                                   .name = "New name",
                                                   .newmsgcount = 4},
                                                  113, true);
        const RecentContact row = store.queryRecentContactIsExistUmcidType(5, 1, 113).at(0);
        // The unread count is written even when the message is too old to replace the content.
        // Content, name and send time change together or not at all.
        EXPECT_EQ(row.newmsgcount, 4) << c.given;
        EXPECT_EQ(row.content, c.contentChanges ? "it's new" : "old") << c.given;
        EXPECT_EQ(row.name, c.contentChanges ? "New name" : "Old name") << c.given;
        EXPECT_EQ(row.sendtime, c.contentChanges ? c.given : c.stored) << c.given;
    }
}

TEST(SendTimes, ReadTheWayTheFullDateParserReadsThem) {
    // The usual shape is read without ICU; the answer must be ICU's all the same.
    const fnd::DateFormatter icu("yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "UTC");
    // The list mixes ordinary times with those where a quick reader could differ: 29 February in
    // 2000, a leap year, and in 2100, which is not one; month, day, hour, minute and second just
    // out of range; single digits, a trailing blank and a "T" separator.
    for (const char* text : {"2026-03-02 08:00:00", "1970-01-01 00:00:00", "2024-02-29 23:59:59", "2000-02-29 12:00:00",
                             "2100-02-29 00:00:00", "2026-04-31 00:00:00", "2026-13-01 00:00:00", "2026-00-10 00:00:00",
                             "2026-03-00 00:00:00", "2026-03-02 24:00:00", "2026-03-02 08:60:00", "2026-03-02 08:00:60",
                             "2199-12-31 23:59:59", "1899-12-31 23:59:59", "2026-3-2 8:00:00", "2026-03-02 08:00:00 ",
                             "2026-03-02T08:00:00", "", "not a time"}) {
        const auto parsed = icu.parse(text);
        // The expected value comes from ICU and is not written by hand, so the test fixes
        // agreement rather than an opinion on each text. Times before 1970 give negative seconds,
        // and a text ICU rejects gives no value.
        const std::optional<std::int64_t> expected =
            parsed ? std::optional(std::chrono::floor<std::chrono::seconds>(parsed->time_since_epoch()).count())
                   : std::nullopt;
        EXPECT_EQ(sendTimeSeconds(text), expected) << text;
    }
}

TEST_F(ChatTablesTest, UnreadCountRisesByOneOrResets) {
    // A new conversation starts with no unread messages.
    store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(7, "intro", "Group", "", 1, 112, 3, "me");
    EXPECT_EQ(store.queryRecentContactNewMessageCountUmcidType(7, 1, 112), 0);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(store.updateRecentContactTypeIsNewMessage({.toumcid = 7, .umcid = 1}, 112, true), i + 1);
    EXPECT_EQ(store.queryRecentContactNewMessageCountUmcidType(7, 1, 112), 2);
    // Without a count of its own, an update marked as no new message sets the counter to 0; marked
    // as new, it adds one to the stored value and returns the result, 1 and then 2 above.
    EXPECT_EQ(store.updateRecentContactTypeIsNewMessage({.toumcid = 7, .umcid = 1}, 112, false), 0);
    EXPECT_EQ(store.queryRecentContactNewMessageCountUmcidType(7, 1, 112), 0);

    // Another user's conversation with the same group is not this one.
    store.updateRecentContactTypeIsNewMessage({.toumcid = 7, .umcid = 2}, 112, true);
    EXPECT_EQ(store.queryRecentContactNewMessageCountUmcidType(7, 1, 112), 0);
}

TEST_F(ChatTablesTest, AConversationUpdateLogsTheRowsTheRowAndTheMapWithoutTheWords) {
    for (std::int64_t user : {1, 2})
        store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(5, "old \"text\"", "Name", "", user, 113, -2,
                                                                           std::nullopt);
    // Read before the update, because the log shows the rows as they were before the change.
    const DBRows rows = store.selectFromTable("T_RECENT_CONTACT");
    fnd::LogCapture log;
    store.updateRecentContactTypeIsNewMessage(
        {.toumcid = 5, .umcid = 1, .content = "see you", .name = "New", .newmsgcount = 3}, 113, true);
    // The last message's words show only by their length.
    DBRows shownRows = rows;
    // old "text" has ten characters, quotes and blank included, which gives the placeholder.
    for (DBRow& row : shownRows) row["content"] = Value("[10 characters]");
    // Three lines are expected: the rows found, here those of both users, then the row being
    // changed, then the SET list with its values. Just the columns the update gave are listed, and
    // the new content appears as its length, 7.
    EXPECT_EQ(
        log.lines(),
        (std::vector<std::string>{
            Value(fnd::ValueList(shownRows.begin(), shownRows.end())).debugString(),
            "===" + Value(shownRows[0]).debugString(),
            "=== SET newmsgcount = ?,content = ?,name = ? " +
                Value(fnd::ValueList{Value(std::int64_t{3}), Value("[7 characters]"), Value("New")}).debugString()}));
    EXPECT_FALSE(log.contains("old")) << log.joined();
}

TEST_F(ChatTablesTest, RemovedGroupsLoseTheirConversationsButPeopleStay) {
    auto add = [&](std::int64_t to, std::int64_t user, std::int64_t type) {
        store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(to, std::nullopt, std::nullopt, "", user,
                                                                           type, std::nullopt, std::nullopt);
    };
    // Peer 7 appears as a group and as a person, so a deletion that ignored the type would remove
    // the wrong conversation too. The last row belongs to another user.
    add(7, 1, 112);
    add(8, 1, 112);
    add(7, 1, 113);
    add(9, 2, 112);
    GroupXMPP kept;
    kept.groupid = 8;
    store.insertGroupTableUmcid(kept, 1);

    // The list passed in holds the groups to keep. Group 8 is in it, so just the conversation with
    // group 7 goes.
    store.deleteRemovedRecentGroupTypeGroup(1, 112, store.queryGroup(1));
    auto left = store.queryRecentContactByUmcid(1);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].toumcid, 8);
    EXPECT_EQ(left[1].type, 113);

    // An empty list keeps no group, so user 1's remaining group conversation is removed. The
    // person's row and user 2's group stay.
    store.deleteRemovedRecentGroupTypeGroup(1, 112, {});
    left = store.queryRecentContactByUmcid(1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].type, 113);
    EXPECT_EQ(store.queryRecentContactByUmcid(2).size(), 1u);
    EXPECT_EQ(left[0].newmsgcount, 0);
}

// A new group list replaces the user's groups and brings the conversation list in line
// with it, whatever the number of groups, in a few statements: no row of another user or
// of a one-to-one conversation is touched.
TEST_F(ChatTablesTest, AGroupListReplacesTheGroupsAndTheirConversations) {
    // The unread number is set by a second call. An explicit newmsgcount is stored as given even
    // with the flag false, which without a count would reset it to 0.
    auto add = [&](std::int64_t to, std::int64_t user, std::int64_t type, const char* name, std::int64_t unread) {
        store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(to, std::string("last words"),
                                                                           std::string(name), "2026-03-01 08:00:00",
                                                                           user, type, 5, std::string("old nick"));
        store.updateRecentContactTypeIsNewMessage({.toumcid = to, .umcid = user, .newmsgcount = unread}, type, false);
    };
    add(7, 1, 112, "gone", 2);
    add(8, 1, 112, "kept", 3);
    add(8, 1, 113, "a person", 4);
    add(7, 2, 112, "another user's", 5);
    auto group = [](std::int32_t id, std::optional<std::string> name, std::optional<std::string> nick) {
        GroupXMPP g;
        g.groupid = id;
        g.groupname = std::move(name);
        g.myNickName = std::move(nick);
        g.btype = 1;
        return g;
    };
    store.replaceGroupListUmcid(
        {group(8, std::string("first name"), std::nullopt), group(9, std::string("new"), std::string("me")),
         group(8, std::string("kept, renamed"), std::nullopt)},
        1);

    // The group table keeps both entries for group 8, but the conversation list below has one row
    // for it.
    EXPECT_EQ(store.queryGroup(1).size(), 3u);  // as listed
    EXPECT_TRUE(store.queryRecentContactIsExistUmcidType(7, 1, 112).empty());
    const auto kept = store.queryRecentContactIsExistUmcidType(8, 1, 112);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "kept, renamed");  // the last of a group listed twice
    EXPECT_EQ(kept[0].content, "last words");  // the group has no description
    EXPECT_EQ(kept[0].mynickname, "old nick");
    EXPECT_EQ(kept[0].sendtime, "2026-03-01 08:00:00");
    EXPECT_EQ(kept[0].newmsgcount, 3);  // what it has not read stays unread
    const auto added = store.queryRecentContactIsExistUmcidType(9, 1, 112);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].name, "new");
    EXPECT_EQ(added[0].mynickname, "me");
    // With an empty send time, the first dated message counts as newer and fills the row.
    EXPECT_EQ(added[0].sendtime, "");
    EXPECT_EQ(added[0].btype, 1);
    EXPECT_EQ(added[0].newmsgcount, 0);
    // Person 8 shares a number with a listed group and group 7 of user 2 shares one with a dropped
    // group; both keep their counts of 4 and 5.
    EXPECT_EQ(store.queryRecentContactIsExistUmcidType(8, 1, 113).at(0).newmsgcount, 4);
    EXPECT_EQ(store.queryRecentContactIsExistUmcidType(7, 2, 112).at(0).newmsgcount, 5);

    // An empty list is a valid answer meaning no groups, so it clears the user's groups and their
    // conversations and leaves just the one with a person.
    store.replaceGroupListUmcid({}, 1);
    EXPECT_TRUE(store.queryGroup(1).empty());
    EXPECT_TRUE(store.queryRecentContactIsExistUmcidType(8, 1, 112).empty());
    EXPECT_EQ(store.queryRecentContactByUmcid(1).size(), 1u);
}

// Every incoming message looks its conversation up by peer, and the group list its groups
// by user: both by an index, not by reading the whole table.
TEST_F(ChatTablesTest, ConversationsAndGroupsAreLookedUpByIndex) {
    // EXPLAIN QUERY PLAN makes SQLite describe how it would run the statement without running it.
    // If the query fails, the text stays empty and the search for "USING INDEX" below fails too.
    auto plan = [&](const std::string& sql) {
        std::string detail;
        store.inDatabase([&](SqliteConnection& db) {
            if (const auto rows = db.query("EXPLAIN QUERY PLAN " + sql))
                for (const DBRow& row : *rows) detail += row.at("detail").textOr() + "; ";
        });
        return detail;
    };
    // The second statement leaves umcid out, so an index has to be usable from peer and type
    // alone, not just with the full key.
    for (const char* sql :
         {"SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = 8 AND umcid = 1 AND type = 112",
          "SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = 8 AND type = 112", "SELECT * FROM T_GROUP WHERE umcid = 1"})
        EXPECT_NE(plan(sql).find("USING INDEX"), std::string::npos) << sql << ": " << plan(sql);
}

TEST_F(ChatTablesTest, MembersCarryTheirSearchText) {
    GroupMemberXMPP member;
    member.umcid = 31;
    member.groupid = 7;
    member.cname = "张三";
    store.insertGroupMemberTable(member);
    const auto rows = store.queryGroupMember(7);
    ASSERT_EQ(rows.size(), 1u);
    // The record set no search text. It is built on insert from the name: the initials, the
    // spelling in capitals and the name itself.
    EXPECT_EQ(rows[0].information, "zs ZHANGSAN 张三");
    EXPECT_EQ(rows[0].lastmsg, "");

    // The last message is set by the member's umcid, without naming a group.
    store.setGroupMemberLastMsgUmcid("see you", 31);
    EXPECT_EQ(store.queryGroupMemberByUmcid(31).at(0).lastmsg, "see you");
}

TEST_F(ChatTablesTest, UnreadMarkersAreAddedAndRemovedPerConversation) {
    // The same marker is stored twice on purpose: markers are not merged, so the number of rows is
    // the number of unread messages.
    store.insertGroupMsgNewGroupid(1, 7);
    store.insertGroupMsgNewGroupid(1, 7);
    // A marker without a user is not matched by user 1's query or deletion, and it is the one row
    // left at the end.
    store.insertGroupMsgNewGroupid(std::nullopt, 7);
    store.insertHeadLineNewToumcid(1, 5);
    EXPECT_EQ(store.queryGroupMsgNewByUmcidGroupid(1, 7).size(), 2u);
    store.deleteGroupMsgNewByUmcidGroupid(1, 7);
    EXPECT_TRUE(store.queryGroupMsgNewByUmcidGroupid(1, 7).empty());
    EXPECT_EQ(store.selectFromTable("T_GROUPMSG_NEW").size(), 1u);
    store.deleteHeadLineNewByUmcidToumcid(1, 5);
    EXPECT_TRUE(store.queryHeadLineNewToumcid(1, 5).empty());
}

}  // namespace

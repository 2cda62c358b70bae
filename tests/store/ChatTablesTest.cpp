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

class ChatTablesTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;
    DBManager store{dir.file("teacherCache.sqlite")};

    void groupMessage(std::int64_t group, const std::string& dataid, double timeOrder, std::int64_t state = 1,
                      const std::string& msgid = "") {
        GroupMsgXMPP m;
        m.groupid = group;
        m.dataid = dataid;
        m.msgid = msgid.empty() ? "m" + dataid : msgid;
        m.timeOrder = timeOrder;
        m.groupMsgState = state;
        m.sendOrReceive = state == 1 ? 0 : 1;
        store.insertGroupMsgTable(m);
    }
    std::vector<std::string> dataids(const DBRows& rows) {
        std::vector<std::string> ids;
        for (const DBRow& r : rows) ids.push_back(r.at("dataid").isText() ? *r.at("dataid").text()
                                                                          : std::to_string(*r.at("dataid").integer()));
        return ids;
    }
};

TEST_F(ChatTablesTest, LatestTwentyGroupMessagesOldestFirstWithTheLowerDataidKeptOnATie) {
    for (int i = 1; i <= 25; ++i) {
        // Messages 5 and 6 share a time, right at the edge of the page.
        const double t = 20260302080000.0 + (i == 6 ? 5 : i);
        groupMessage(7, std::to_string(i), t);
    }
    groupMessage(8, "100", 20260302090000.0);
    std::vector<std::string> expected = {"5"};
    for (int i = 7; i <= 25; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(dataids(store.queryGroupMessage(7)), expected);
    EXPECT_EQ(dataids(store.queryGroupMsgFromGroupByCurrentIdAndNextId(7, 9, 6)),
              (std::vector<std::string>{"6", "7", "8"}));
}

TEST_F(ChatTablesTest, OneToOnePagesCountFromTheNewestAndReadOldestFirst) {
    for (int i = 1; i <= 50; ++i) {
        HeadLineXMPP m;
        const bool own = i % 2 == 0;
        m.umcid = own ? 2 : 1;
        m.umcidsender = own ? 1 : 2;
        m.msgid = "h" + std::to_string(i);
        m.timeOrder = 20260302080000.0 + i;
        store.insertHeadLineMsgTable(m);
    }
    HeadLineXMPP other;
    other.umcid = 3;
    other.umcidsender = 1;
    other.msgid = "other";
    other.timeOrder = 20260302090000.0;
    store.insertHeadLineMsgTable(other);

    const DBRows page = store.queryHeadLineOtherLimitOffset(2, 2, 20, 20);
    ASSERT_EQ(page.size(), 20u);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(page[i].at("msgid"), Value("h" + std::to_string(11 + i)));
    EXPECT_EQ(store.queryHeadLineOtherLimitOffset(2, 2, 20, 40).size(), 10u);

    store.deleteHeadLineMsgWithSomeOne(2);
    EXPECT_EQ(store.selectFromTable("T_HEADLINE_MSG").size(), 1u);
}

TEST_F(ChatTablesTest, OneToOneMessagesOfOneSecondKeepTheOrderTheyCameInAcrossPages) {
    // Thirty messages, three in each second: pages of twenty split the seconds.
    for (int i = 1; i <= 30; ++i) {
        HeadLineXMPP m;
        m.umcid = i % 2 ? 1 : 2;
        m.umcidsender = i % 2 ? 2 : 1;
        m.msgid = "h" + std::to_string(i);
        m.timeOrder = 20260302080000.0 + (i - 1) / 3;
        store.insertHeadLineMsgTable(m);
    }
    std::vector<std::string> read;
    for (int offset : {20, 0})
        for (const DBRow& row : store.queryHeadLineOtherLimitOffset(2, 2, 20, offset)) read.push_back(row.at("msgid").textOr());
    std::vector<std::string> stored;
    for (int i = 1; i <= 30; ++i) stored.push_back("h" + std::to_string(i));
    EXPECT_EQ(read, stored);
}

TEST_F(ChatTablesTest, ADataIdNamesAMessageOnlyWithinItsGroup) {
    // The school numbers each group on its own.
    groupMessage(7, "1", 1);
    groupMessage(8, "1", 2);
    ASSERT_EQ(store.queryGroupMessageByGroupidDataid(7, "1").size(), 1u);
    EXPECT_EQ(store.queryGroupMessageByGroupidDataid(8, "1").at(0).at("groupid"), Value(8));
    EXPECT_TRUE(store.queryGroupMessageByGroupidDataid(9, "1").empty());

    store.removeGroupMsgByGroupidDataid(8, "1");
    EXPECT_EQ(store.queryGroupMessageByGroupidDataid(8, "1").at(0).at("msgState"), Value(0));
    EXPECT_EQ(store.queryGroupMessageByGroupidDataid(7, "1").at(0).at("msgState"), Value(1));
    store.deleteGroupMsgByGroupidDataid(7, "1");
    EXPECT_TRUE(store.queryGroupMessageByGroupidDataid(7, "1").empty());
    EXPECT_EQ(store.queryGroupMessageByGroupidDataid(8, "1").size(), 1u);
}

TEST_F(ChatTablesTest, ATableOfAnOlderLayoutIsToldFromTheCurrentOne) {
    EXPECT_TRUE(store.tableHasCurrentColumns("T_GROUP_MSG"));
    EXPECT_TRUE(store.tableHasCurrentColumns("T_RECENT_CONTACT"));
    store.dropTable("T_GROUP_MSG");
    EXPECT_FALSE(store.tableHasCurrentColumns("T_GROUP_MSG"));  // missing
    store.sqliteExecute("CREATE TABLE T_GROUP_MSG(groupid integer,dataid integer,msgid text,content text)");
    EXPECT_FALSE(store.tableHasCurrentColumns("T_GROUP_MSG"));
    EXPECT_FALSE(store.tableHasCurrentColumns("T_NO_SUCH_TABLE"));
}

TEST_F(ChatTablesTest, RecordsAreStoredWithTheirDefaultsAndTheColumnsAffinity) {
    GroupXMPP group;
    group.groupid = 42;
    group.groupname = "软件1班";
    store.insertGroupTableUmcid(group, 9);
    store.insertGroupMsgTable(GroupMsgXMPP{});
    groupMessage(42, "123", 1);

    const DBRows groups = store.queryGroup(9);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].at("groupid"), Value("42"));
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
    EXPECT_EQ(msgs[1].at("dataid"), Value(123));
    EXPECT_EQ(store.queryGroupMessageBydataId("123").size(), 1u);
}

TEST_F(ChatTablesTest, GroupMessageUpdatesNeedAStoredGroupAndTakeOnlyTheirColumns) {
    const fnd::ValueMap echo = {{"msgid", Value("own")},         {"groupid", Value("7")},
                                {"dataid", Value("555")},        {"sendtime", Value("2026-03-02 08:00:05")},
                                {"groupmsgState", Value("1")},   {"msgState", Value("1")},
                                {"timeorder", Value("20260302080005")}, {"sendername", Value("ignored")}};
    store.updategroupMsg(echo);  // no message of group 7 yet
    EXPECT_TRUE(store.selectFromTable("T_GROUP_MSG").empty());

    groupMessage(7, "own", 20260302080000.0, 0, "own");
    store.updategroupMsg(fnd::ValueMap{{"msgid", Value("own")}, {"dataid", Value("9")}});  // no groupid
    store.updategroupMsg(echo);
    const DBRows rows = store.queryGroupMessageBydataId("555");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("groupmsgState"), Value(1));
    EXPECT_EQ(rows[0].at("timeorder"), Value(20260302080005.0));
    EXPECT_EQ(rows[0].at("sendtime"), Value("2026-03-02 08:00:05"));
    EXPECT_EQ(rows[0].at("sendername"), Value(""));

    store.updategroupMsgReciveCount(fnd::ValueMap{{"dataid", Value(555)}, {"receivecount", Value("[3/40]")}});
    EXPECT_EQ(store.queryGroupMessageBydataId("555")[0].at("receivecount"), Value("[3/40]"));
}

TEST_F(ChatTablesTest, AFailureMarkNeverOverwritesAConfirmation) {
    groupMessage(7, "a", 1, 0, "confirmed");
    groupMessage(7, "b", 2, 0, "unsent");
    store.updategroupMsg(fnd::ValueMap{{"msgid", Value("confirmed")}, {"groupid", Value(7)}, {"groupmsgState", Value(1)}});
    for (const char* id : {"confirmed", "unsent"})
        store.updategroupMsg(fnd::ValueMap{{"msgid", Value(id)}, {"groupid", Value(7)}, {"groupmsgState", Value(2)}});
    const DBRows rows = store.selectFromTable("T_GROUP_MSG");
    EXPECT_EQ(rows[0].at("groupmsgState"), Value(1));
    EXPECT_EQ(rows[1].at("groupmsgState"), Value(2));
    EXPECT_EQ(store.queryALLGroupMessage().size(), 0u);

    for (const char* id : {"receipted", "pending"}) {
        HeadLineXMPP m;
        m.msgid = id;
        m.sendOrReceive = 1;
        m.sendtime = "2026-03-02 08:00:00";
        store.insertHeadLineMsgTable(m);
    }
    store.updateHeadLineMsg(fnd::ValueMap{{"msgid", Value("receipted")}, {"headlinestate", Value(1)}});
    for (const char* id : {"receipted", "pending"})
        store.updateHeadLineMsg(fnd::ValueMap{{"msgid", Value(id)},
                                              {"headlinestate", Value(2)},
                                              {"sendtime", Value("2026-03-02 08:00:09")}});
    EXPECT_EQ(store.queryHeadLineByMsgID("receipted")[0].at("headlinestate"), Value(1));
    EXPECT_EQ(store.queryHeadLineByMsgID("receipted")[0].at("sendtime"), Value("2026-03-02 08:00:00"));
    EXPECT_EQ(store.queryHeadLineByMsgID("pending")[0].at("headlinestate"), Value(2));
    EXPECT_EQ(store.queryHeadLineByMsgID("pending")[0].at("sendtime"), Value("2026-03-02 08:00:09"));
}

TEST_F(ChatTablesTest, ConversationRowTakesOnlyNewerMessages) {
    struct Case {
        const char* stored;
        const char* given;
        bool contentChanges;
    };
    const Case cases[] = {
        {"2026-03-02 10:00:00", "2026-03-02 09:59:59", false},
        {"2026-03-02 10:00:00", "2026-03-02 10:00:00", false},
        {"2026-03-02 10:00:00", "2026-03-02 10:00:01", true},
        {"", "2026-03-01 00:00:00", true},
        {"2026-03-02 10:00:00", "not a time", true},
    };
    for (const Case& c : cases) {
        store.deleteTable("T_RECENT_CONTACT");
        store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(5, "old", "Old name", c.stored, 1, 113,
                                                                         -2, std::nullopt);
        fnd::ValueMap update = {{"toumcid", Value(5)}, {"umcid", Value(1)},       {"content", Value("it's new")},
                                {"sendtime", Value(c.given)}, {"name", Value("New name")}, {"newmsgcount", Value(4)}};
        store.updateRecentContactTypeIsNewMessage(update, 113, true);
        const DBRow row = store.queryRecentContactIsExistUmcidType(5, 1, 113).at(0);
        EXPECT_EQ(row.at("newmsgcount"), Value(4)) << c.given;
        EXPECT_EQ(row.at("content"), Value(c.contentChanges ? "it's new" : "old")) << c.given;
        EXPECT_EQ(row.at("name"), Value(c.contentChanges ? "New name" : "Old name")) << c.given;
        EXPECT_EQ(row.at("sendtime"), Value(c.contentChanges ? c.given : c.stored)) << c.given;
    }
}

TEST(SendTimes, ReadTheWayTheFullDateParserReadsThem) {
    // The usual shape is read without ICU; the answer must be ICU's all the same.
    const fnd::DateFormatter icu("yyyy-MM-dd HH:mm:ss", "en_US_POSIX", "UTC");
    for (const char* text : {"2026-03-02 08:00:00", "1970-01-01 00:00:00", "2024-02-29 23:59:59",
                             "2000-02-29 12:00:00", "2100-02-29 00:00:00", "2026-04-31 00:00:00",
                             "2026-13-01 00:00:00", "2026-00-10 00:00:00", "2026-03-00 00:00:00",
                             "2026-03-02 24:00:00", "2026-03-02 08:60:00", "2026-03-02 08:00:60",
                             "2199-12-31 23:59:59", "1899-12-31 23:59:59", "2026-3-2 8:00:00",
                             "2026-03-02 08:00:00 ", "2026-03-02T08:00:00", "", "not a time"}) {
        const auto parsed = icu.parse(text);
        const std::optional<std::int64_t> expected =
            parsed ? std::optional(std::chrono::floor<std::chrono::seconds>(parsed->time_since_epoch()).count())
                   : std::nullopt;
        EXPECT_EQ(sendTimeSeconds(text), expected) << text;
    }
}

TEST_F(ChatTablesTest, UnreadCountRisesByOneOrResets) {
    store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(7, "intro", "Group", "", 1, 112, 3, "me");
    EXPECT_EQ(store.queryRecentContactNewMessageCountUmcidType(7, 1, 112), 0);
    for (int i = 0; i < 2; ++i) {
        fnd::ValueMap update = {{"toumcid", Value(7)}, {"umcid", Value(1)}};
        store.updateRecentContactTypeIsNewMessage(update, 112, true);
        EXPECT_EQ(update.at("newmsgcount"), Value(i + 1));  // the caller's map gains the count
    }
    EXPECT_EQ(store.queryRecentContactNewMessageCountUmcidType(7, 1, 112), 2);
    fnd::ValueMap read = {{"toumcid", Value(7)}, {"umcid", Value(1)}};
    store.updateRecentContactTypeIsNewMessage(read, 112, false);
    EXPECT_EQ(store.queryRecentContactNewMessageCountUmcidType(7, 1, 112), 0);

    fnd::ValueMap incomplete = {{"toumcid", Value(7)}};
    store.updateRecentContactTypeIsNewMessage(incomplete, 112, true);
    EXPECT_EQ(incomplete.count("newmsgcount"), 0u);
}

TEST_F(ChatTablesTest, AConversationUpdateLogsTheRowsTheRowAndTheMap) {
    for (std::int64_t user : {1, 2})
        store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(5, "old \"text\"", "Name", "", user, 113,
                                                                         -2, std::nullopt);
    const DBRows rows = store.queryRecentContactItemByIdType(5, 113);
    fnd::ValueMap update = {{"toumcid", Value(5)}, {"umcid", Value(1)}, {"newmsgcount", Value(3)}};
    fnd::LogCapture log;
    store.updateRecentContactTypeIsNewMessage(update, 113, true);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{Value(fnd::ValueList(rows.begin(), rows.end())).debugString(),
                                                     "===" + Value(rows[0]).debugString(),
                                                     "===" + Value(update).debugString()}));
}

TEST_F(ChatTablesTest, RemovedGroupsLoseTheirConversationsButPeopleStay) {
    auto add = [&](std::int64_t to, std::int64_t user, std::int64_t type) {
        store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(to, std::nullopt, std::nullopt, "", user,
                                                                         type, std::nullopt, std::nullopt);
    };
    add(7, 1, 112);
    add(8, 1, 112);
    add(7, 1, 113);
    add(9, 2, 112);
    GroupXMPP kept;
    kept.groupid = 8;
    store.insertGroupTableUmcid(kept, 1);

    store.deleteRemovedRecentGroupTypeGroup(1, 112, store.queryGroup(1));
    DBRows left = store.queryRecentContactByUmcid(1);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].at("toumcid"), Value(8));
    EXPECT_EQ(left[1].at("type"), Value(113));

    store.deleteRemovedRecentGroupTypeGroup(1, 112, {});
    left = store.queryRecentContactByUmcid(1);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].at("type"), Value(113));
    EXPECT_EQ(store.queryRecentContactByUmcid(2).size(), 1u);
    EXPECT_EQ(left[0].at("newmsgcount"), Value(0));
}

// A new group list replaces the user's groups and brings the conversation list in line
// with it, whatever the number of groups, in a few statements: no row of another user or
// of a one-to-one conversation is touched.
TEST_F(ChatTablesTest, AGroupListReplacesTheGroupsAndTheirConversations) {
    auto add = [&](std::int64_t to, std::int64_t user, std::int64_t type, const char* name, std::int64_t unread) {
        store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(to, std::string("last words"),
                                                                         std::string(name), "2026-03-01 08:00:00",
                                                                         user, type, 5, std::string("old nick"));
        fnd::ValueMap count = {{"toumcid", Value(to)}, {"umcid", Value(user)}, {"newmsgcount", Value(unread)}};
        store.updateRecentContactTypeIsNewMessage(count, type, false);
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
    store.replaceGroupListUmcid({group(8, std::string("first name"), std::nullopt), group(9, std::string("new"), std::string("me")),
                                 group(8, std::string("kept, renamed"), std::nullopt)},
                                1);

    EXPECT_EQ(store.queryGroup(1).size(), 3u);  // as listed
    EXPECT_TRUE(store.queryRecentContactIsExistUmcidType(7, 1, 112).empty());
    const DBRows kept = store.queryRecentContactIsExistUmcidType(8, 1, 112);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].at("name"), Value("kept, renamed"));  // the last of a group listed twice
    EXPECT_EQ(kept[0].at("content"), Value("last words"));  // the group has no description
    EXPECT_EQ(kept[0].at("mynickname"), Value("old nick"));
    EXPECT_EQ(kept[0].at("sendtime"), Value("2026-03-01 08:00:00"));
    EXPECT_EQ(kept[0].at("newmsgcount"), Value(0));
    const DBRows added = store.queryRecentContactIsExistUmcidType(9, 1, 112);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].at("name"), Value("new"));
    EXPECT_EQ(added[0].at("mynickname"), Value("me"));
    EXPECT_EQ(added[0].at("sendtime"), Value(""));
    EXPECT_EQ(added[0].at("btype"), Value(1));
    EXPECT_EQ(added[0].at("newmsgcount"), Value(0));
    EXPECT_EQ(store.queryRecentContactIsExistUmcidType(8, 1, 113)[0].at("newmsgcount"), Value(4));
    EXPECT_EQ(store.queryRecentContactIsExistUmcidType(7, 2, 112)[0].at("newmsgcount"), Value(5));

    store.replaceGroupListUmcid({}, 1);
    EXPECT_TRUE(store.queryGroup(1).empty());
    EXPECT_TRUE(store.queryRecentContactIsExistUmcidType(8, 1, 112).empty());
    EXPECT_EQ(store.queryRecentContactByUmcid(1).size(), 1u);
}

// Every incoming message looks its conversation up by peer, and the group list its groups
// by user: both by an index, not by reading the whole table.
TEST_F(ChatTablesTest, ConversationsAndGroupsAreLookedUpByIndex) {
    auto plan = [&](const std::string& sql) {
        std::string detail;
        store.inDatabase([&](SqliteConnection& db) {
            if (const auto rows = db.query("EXPLAIN QUERY PLAN " + sql))
                for (const DBRow& row : *rows) detail += row.at("detail").textOr() + "; ";
        });
        return detail;
    };
    for (const char* sql : {"SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = 8 AND umcid = 1 AND type = 112",
                            "SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = 8 AND type = 112",
                            "SELECT * FROM T_GROUP WHERE umcid = 1"})
        EXPECT_NE(plan(sql).find("USING INDEX"), std::string::npos) << sql << ": " << plan(sql);
}

TEST_F(ChatTablesTest, MembersCarryTheirSearchText) {
    GroupMemberXMPP member;
    member.umcid = 31;
    member.groupid = 7;
    member.cname = "张三";
    store.insertGroupMemberTable(member);
    const DBRows rows = store.queryGroupMember(7);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("information"), Value("zs ZHANGSAN 张三"));
    EXPECT_EQ(rows[0].at("lastmsg"), Value(""));

    store.setGroupMemberLastMsgUmcid("see you", 31);
    EXPECT_EQ(store.queryGroupMemberByUmcid(31)[0].at("lastmsg"), Value("see you"));
}

TEST_F(ChatTablesTest, UnreadMarkersAreAddedAndRemovedPerConversation) {
    store.insertGroupMsgNewGroupid(1, 7);
    store.insertGroupMsgNewGroupid(1, 7);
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

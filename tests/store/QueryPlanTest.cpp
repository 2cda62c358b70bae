// The lookups the chat and notice screens (and arriving messages) make on the message and
// notification tables use an index: each statement the store runs for them is caught as
// it runs, with its values, and its query plan must not read the whole table (nor, for a
// message looked up by its id, a whole conversation).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "store/DBManager.h"
#include "support/store/StatementRecorder.h"
#include "support/store/TempDir.h"

namespace {

using campus_test::StatementRecorder;
using fnd::Value;

class QueryPlanTest : public ::testing::Test {
protected:
    QueryPlanTest() {
        fnd::Log::setSink([](const std::string&) {});
    }
    ~QueryPlanTest() override { fnd::Log::setSink(nullptr); }

    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;
    DBManager store{dir.file("teacherCache.sqlite")};

    // The plan's lines ("SEARCH T_GROUP_MSG USING INDEX ...").
    std::vector<std::string> plan(const std::string& sql) {
        std::vector<std::string> lines;
        store.inDatabase([&](SqliteConnection& db) {
            const auto rows = db.query("EXPLAIN QUERY PLAN " + sql);
            if (!rows) return;
            for (const DBRow& r : *rows) lines.push_back(r.at("detail").textOr());
        });
        return lines;
    }
};

TEST_F(QueryPlanTest, MessageAndNotificationLookupsNeverScanTheirTable) {
    // A little of everything, so the planner sees the tables as they are used.
    for (int i = 1; i <= 30; ++i) {
        GroupMsgXMPP g;
        g.groupid = 1 + i % 3;
        g.dataid = std::to_string(i);
        g.msgid = "g" + std::to_string(i);
        g.timeOrder = 20260302080000.0 + i;
        store.insertGroupMsgTable(g);
        HeadLineXMPP h;
        h.umcid = i % 2 ? 345 : 1000 + i % 4;
        h.umcidsender = i % 2 ? 1000 + i % 4 : 345;
        h.msgid = "h" + std::to_string(i);
        h.timeOrder = 20260302080000.0 + i;
        store.insertHeadLineMsgTable(h);
        SchoolNotifyXMPP n;
        n.conid = i;
        n.spno = "2026" + std::to_string(i);
        n.umcid = 345;
        store.insertSchoolNotifyTable(n);
    }
    SchoolNotifyXMPP withSpno, withoutSpno;
    withSpno.conid = withoutSpno.conid = 7;
    withSpno.spno = "20267";
    withSpno.state = withoutSpno.state = 1;

    std::vector<std::string> statements;
    {
        StatementRecorder recorder(store);
        // The chat screen: the latest page, a pull for the page before, the own messages of a group.
        store.queryGroupMessage(2);
        store.queryGroupMsgFromGroupByCurrentIdAndNextId(2, 20, 10);
        store.querySendGroupMessageDataId(2);
        // The keep-alive's look for own messages still sending.
        store.queryALLGroupMessage();
        store.queryHeadLineOtherLimitOffset(1001, 1001, 20, 0);
        store.queryHeadLineOtherLimitOffset(1001, 1001, 20, 20);
        // Arriving messages and receipts: the duplicate checks and the updates by id.
        store.queryGroupMessageByGroupidDataid(1, "12");
        store.queryGroupMessageBydataId("12");
        store.queryHeadLineByMsgID("h12");
        store.hasHeadLineMsgFromTo("h11", 1003, 345);
        store.hasSchoolNotify(withSpno);
        store.hasSchoolNotify(withoutSpno);
        store.updategroupMsg({.groupid = 1, .msgid = "g12", .groupMsgState = 1});
        store.updategroupMsgReciveCount("12", "3");
        store.updateHeadLineMsg({.msgid = "h12", .umcid = 345, .headLineState = 1});
        // Deleting a message, a conversation and a group's history.
        store.removeGroupMsgByGroupidDataid(1, "15");
        store.deleteGroupMsgByGroupidDataid(1, "12");
        store.deleteHeadLineMsgByMsgid("h12", 345, 1003);
        store.deleteHeadLineMsgWithSomeOne(345, 1001);
        store.deleteGroupMsgByGroupid(3);
        // The notices: a student's list, the list a page shows, marking one read or answered, deleting one.
        store.querySchoolNotify(345);
        for (const auto listing : {DBManager::NotifyListing::Marks, DBManager::NotifyListing::Times})
            store.readSchoolNotifyListed(
                345, [](std::size_t) {}, [](const DBManager::ListedSchoolNotify&) {}, listing);
        // The texts of the rows a page shows.
        store.readSchoolNotifyListed(
            345, [](std::size_t) {}, [](const DBManager::ListedSchoolNotify&) {}, DBManager::NotifyListing::Texts,
            {3, 12});
        store.querySchoolNotifyAtRow(345, 3);
        store.updateSchoolNotifyTable(withSpno);
        store.updateSchoolNotifyTable(withoutSpno);
        store.deleteSchoolNotifyUmcid(8, 345);
        statements = recorder.statements();
    }

    const std::regex hotTable("\\b(T_GROUP_MSG|T_HEADLINE_MSG|T_SCHOOL_NOTIFY)\\b");
    // A message looked up by its id is found by its id, not among a whole conversation's.
    const std::regex byMessageId("\\bWHERE msgid = ");
    const std::regex searchByMessageId("USING (COVERING )?INDEX \\w+ \\(msgid=\\?");
    // A notification looked up by its id (an arriving one's duplicate check) is found by its
    // id, not among all of the student's.
    const std::regex byNoticeId("\\bWHERE conid = ");
    const std::regex searchByNoticeId("USING (COVERING )?INDEX idx_school_notify_conid \\(conid=\\?");
    // "SCAN T_GROUP_MSG", also through an index ("SCAN T_GROUP_MSG USING INDEX ..."), in any SQLite's wording.
    const std::regex fullScan("^SCAN (TABLE )?(T_GROUP_MSG|T_HEADLINE_MSG|T_SCHOOL_NOTIFY)\\b");
    int checked = 0;
    for (const auto& sql : statements) {
        if (!std::regex_search(sql, hotTable) || sql.rfind("INSERT", 0) == 0) continue;
        ++checked;
        const auto lines = plan(sql);
        ASSERT_FALSE(lines.empty()) << sql;
        for (const auto& line : lines) EXPECT_FALSE(std::regex_search(line, fullScan)) << line << "\n  in: " << sql;
        if (std::regex_search(sql, byMessageId)) {
            EXPECT_TRUE(std::regex_search(lines.front(), searchByMessageId)) << lines.front() << "\n  in: " << sql;
        }
        if (std::regex_search(sql, byNoticeId)) {
            EXPECT_TRUE(std::regex_search(lines.front(), searchByNoticeId)) << lines.front() << "\n  in: " << sql;
        }
    }
    EXPECT_GE(checked, 20);  // every call above reached the table
}

}  // namespace

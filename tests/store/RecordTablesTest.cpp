// Every stored record comes back from its row as it went in, through the reader its
// declaration makes, whatever the columns' affinity did to the values on the way.
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"

namespace {

// The two forms of only() insist on a single result and turn it into a record, whether the store
// returned records or raw rows. As in any GoogleTest fixture, each test has its own object, here
// with its own database file; dir is declared before store, which needs its path.
class RecordTablesTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;
    DBManager store{dir.file("teacherCache.sqlite")};

    // Returns a default record when there is none, so a failed lookup is reported and the
    // comparison that follows fails too, instead of reading past the end of an empty vector.
    template <class R>
    R only(const std::vector<R>& records) {
        EXPECT_EQ(records.size(), 1u);
        return records.empty() ? R{} : records[0];
    }
    // The record type cannot be deduced from raw rows, so callers name it, as in
    // only<PelxStudentMarkModel>(rows).
    template <class R>
    R only(const DBRows& rows) {
        EXPECT_EQ(rows.size(), 1u);
        return rows.empty() ? R{} : storetable::readRow<R>(rows[0]);
    }
};

// Compares whole records with ==, so a column that is dropped, swapped or changed in type fails
// without a check of its own. A field added to a record should get a value here, or its round trip
// is tested with its initial value alone.
TEST_F(RecordTablesTest, RecordsReadBackAsTheyWereWritten) {
    // The group id is held as a number and stored as text; the user id is no member.
    const GroupXMPP group{
        .groupid = 42, .groupname = "软件1班", .btype = 3, .intr = "it's", .newmsgflag = 1, .myNickName = "me"};
    // The user id 9 is passed beside the record and is what queryGroup looks for.
    store.insertGroupTableUmcid(group, 9);
    EXPECT_EQ(only<GroupXMPP>(store.queryGroup(9)), group);

    // Numeric text in the integer column dataid comes back as a number, read as its digits.
    const GroupMsgXMPP message{.groupid = 7,
                               .dataid = "123",
                               .msgid = "m-1",
                               .sendtime = "2026-03-02 08:00:00",
                               .type = 0,
                               .content = "见\"你\"",
                               .groupMsgState = 2,
                               .sendOrReceive = 1,
                               .receivecount = "[3/40]",
                               .timeOrder = 20260302080000.0,
                               .senderid = 31,
                               .senderName = "张三",
                               .msgState = 0};
    // The time order 20260302080000.0 is a whole number far below 2^53, so a double holds it
    // exactly and comparing it with == is sound.
    store.insertGroupMsgTable(message);
    EXPECT_EQ(only<GroupMsgXMPP>(store.queryGroupMessageBydataId("123")), message);

    const HeadLineXMPP headline{.umcid = 1,
                                .umcidsender = 2,
                                .msgid = "h-1",
                                .sendtime = "2026-03-02 08:00:00",
                                .username = "李四",
                                .content = "hi",
                                .headLineState = 1,
                                .sendOrReceive = 0,
                                .timeOrder = 20260302080000.0};
    store.insertHeadLineMsgTable(headline);
    EXPECT_EQ(only<HeadLineXMPP>(store.queryHeadLineByMsgID("h-1")), headline);

    GroupMemberXMPP member{.umcid = 31, .groupid = 7, .cname = "张三", .newmsgflag = 1, .lastmsg = "bye"};
    store.insertGroupMemberTable(member);
    // Filled in after the insert, so the expected text is not what was handed to the store: for 张三
    // it holds the initials, the spelling in Latin letters and the name itself.
    member.information = "zs ZHANGSAN 张三";  // made by the store
    EXPECT_EQ(only<GroupMemberXMPP>(store.queryGroupMember(7)), member);

    SchoolNotifyXMPP notify;
    int i = 0;
    // Visits the record's declared columns and gives each text its column's name and each integer
    // the next number, 1, 2 and so on. As the values differ, two swapped columns would show, and a
    // newly declared column of either type is covered without a change here.
    SchoolNotifyXMPP::forEachColumn(notify, [&](const storetable::Column& column, auto& field) {
        if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, std::optional<std::string>>)
            field = std::string(column.name) + " 的值";
        else if constexpr (std::is_same_v<std::remove_cvref_t<decltype(field)>, std::int64_t>) field = ++i;
    });
    // Must follow the visit, which would overwrite it if umcid is among the integers it numbers.
    // The query below looks for student 5.
    notify.umcid = 5;
    store.insertSchoolNotifyTable(notify);
    EXPECT_EQ(only<SchoolNotifyXMPP>(store.querySchoolNotify(5)), notify);

    const PelxSchoolNewsModel news{.newsId = 12,
                                   .kcid = "k",
                                   .newsBigImage = "b",
                                   .newsDate = "d",
                                   .newsDescription = "s",
                                   .newsImage = "i",
                                   .newsPublishDate = "p",
                                   .newsTitle = "t",
                                   .newsUrl = "u",
                                   .hasImage = "0",
                                   .hasRead = true};
    // The texts are all given a value because the reader used for news and marks turns a stored
    // NULL into an empty text. An unset one would come back as "" and not compare equal.
    store.insertSchoolNews(news);
    EXPECT_EQ(store.querySchoolNewsByNewsId(12).at(0), news);

    const PelxStudentMarkModel mark{.courseName = "高等数学",
                                    .courseType = "一",
                                    .courseMark = "85",
                                    .courseTermCode = "1",
                                    .courseYear = "2025",
                                    .courseTerm = "秋",
                                    .dateString = "2026-03-02 08:00:00",
                                    .courseEnName = "Calculus",
                                    .courseXingZhi = "必修",
                                    .courseXuefen = "4",
                                    .coureBeiZhu = "",
                                    .coureID = "C-1"};
    store.insertStudentMark(mark);
    // The key is the mark's courseType. This query returns raw rows, so only() does the
    // conversion.
    EXPECT_EQ(only<PelxStudentMarkModel>(store.selectMarksFromTableForKEY("STUDENT_MARKS_SELECT", "一")), mark);
}

TEST_F(RecordTablesTest, AStoredNullTextReadsAsUnsetAndAMissingColumnKeepsTheInitialValue) {
    // Only the group and the message id are set, so the other optional fields are stored as NULL.
    store.insertGroupMsgTable(GroupMsgXMPP{.groupid = 7, .msgid = "m"});
    const GroupMsgXMPP back = only<GroupMsgXMPP>(store.queryGroupMessage(7));
    EXPECT_EQ(back.dataid, std::nullopt);  // NULL in the row
    EXPECT_EQ(back.senderid, std::nullopt);
    // Not set above, yet 1: the field starts with that value and the insert writes it, unlike the
    // unset optional fields.
    EXPECT_EQ(back.msgState, 1);
    // The plain row reader, which the news and marks use, reads it as the empty text.
    EXPECT_EQ(storetable::readRow<GroupMsgXMPP>({{"dataid", fnd::Value::null()}}).dataid, "");

    // The row has one column. Fields without a column keep their initial value, so the result
    // equals a record in which only msgid was set.
    const GroupMsgXMPP partial = storetable::readRow<GroupMsgXMPP>({{"msgid", fnd::Value("x")}});
    EXPECT_EQ(partial, (GroupMsgXMPP{.msgid = "x"}));
}

// The inserts name their columns in their own orders (the group message's differs from
// its table's), only those with a value, and as logged; each still lands in its column.
TEST_F(RecordTablesTest, InsertsNameTheirSetColumnsInTheirOwnOrder) {
    // Every column has a value, so the first case below names all 13. The second sets just groupid
    // and senderid and loses dataid, msgid, sendtime and content, which leaves 9. The number of
    // placeholders has to shrink with the names.
    const GroupMsgXMPP message{.groupid = 7,
                               .dataid = "8",
                               .msgid = "m",
                               .sendtime = "t",
                               .type = 1,
                               .content = "c",
                               .groupMsgState = 2,
                               .sendOrReceive = 1,
                               .receivecount = "[1/2]",
                               .timeOrder = 3.5,
                               .senderid = 31,
                               .senderName = "s",
                               .msgState = 0};
    struct Case {
        std::function<void()> insert;
        std::string statement;
    };
    const Case cases[] = {
        {[&] { store.insertGroupMsgTable(message); },
         "INSERT INTO T_GROUP_MSG (groupid,dataid,msgid,sendtime,type,content,sendername,senderid,groupmsgState,"
         "msgState,sendstate,receivecount,timeorder) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?)"},
        {[&] { store.insertGroupMsgTable(GroupMsgXMPP{.groupid = 7, .senderid = 5}); },
         "INSERT INTO T_GROUP_MSG (groupid,type,sendername,senderid,groupmsgState,msgState,sendstate,receivecount,"
         "timeorder) VALUES (?,?,?,?,?,?,?,?,?)"},
        {[&] { store.insertHeadLineMsgTable(HeadLineXMPP{.umcid = 1, .msgid = "h"}); },
         "INSERT INTO T_HEADLINE_MSG (umcid,umcidsender,msgid,headlinestate,sendstate,timeorder) VALUES "
         "(?,?,?,?,?,?)"},
        {[&] { store.insertGroupTableUmcid(GroupXMPP{.groupid = 4}, 9); },
         "INSERT INTO T_GROUP (groupid,btype,newmsgflag,umcid) VALUES (?,?,?,?)"},
    };
    for (const Case& c : cases) {
        // Made anew for each case and before the insert, so the first captured line is the
        // statement of this insert and not of an earlier one.
        fnd::LogCapture log;
        c.insert();
        ASSERT_FALSE(log.lines().empty());
        EXPECT_EQ(log.lines().front(), c.statement);
    }
    // The statement text alone would not show values bound in another order than the names.
    // Reading the full record back does. The second message has no dataid, so "8" finds one row.
    EXPECT_EQ(only<GroupMsgXMPP>(store.queryGroupMessageBydataId("8")), message);
}

// The text of an insert is made once per table and set of columns.
TEST_F(RecordTablesTest, TheSameRecordInsertedIntoAnotherTableNamesThatTable) {
    // The same record means the same set of columns. If the made text were looked up by the
    // columns alone, the second insert would get the statement for T_ONE. rfind with position 0
    // tests for a prefix, and the " (" after the name makes sure the table name ends there.
    const GroupMsgXMPP message{.groupid = 7};
    EXPECT_EQ(storetable::RecordInsert<GroupMsgXMPP>("T_ONE", message).statement().rfind("INSERT INTO T_ONE (", 0), 0u);
    EXPECT_EQ(storetable::RecordInsert<GroupMsgXMPP>("T_TWO", message).statement().rfind("INSERT INTO T_TWO (", 0), 0u);
}

}  // namespace

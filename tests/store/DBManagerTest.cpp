/*
 * Drives DBManager against real SQLite files in temporary folders: the schema it creates, its
 * reads and writes, transactions, the emptying at logout, the write-ahead journal and the handling
 * of damaged files. Results are read back through the store, or through rawQuery, a second
 * connection that shows what another program would find on disk. Tests of a sudden end let a child
 * process die and then open its file again. Tests of a stalled disk hold the file's flushes, run
 * the store on another thread or in a child, and release or kill it before they judge the outcome,
 * so that a store that waits fails the test rather than hanging it.
 */
#include "store/DBManager.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "DieDuring.h"
#include "HeldFlushes.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/ThreadCheck.h"
#include "store/StoreIndexes.h"
#include "store/StoreSchema.h"
#include "support/store/TempDir.h"

namespace {

using fnd::Value;

// The schema as it must appear on disk (SQLite keeps the statement without
// "IF NOT EXISTS"). Written out here, not taken from the code, to catch a drifted letter.
std::string clickTableSql() {
    // The order counts as much as the spelling: the finished statement is compared as one string
    // with the text in sqlite_master, so two swapped keys fail the schema test just as a wrong
    // letter does.
    const char* keys[] = {"s_school_loginverifystudent_B",
                          "s_school_schedule",
                          "s_school_news",
                          "s_school_notice",
                          "s_interflow",
                          "s_school_mycollege",
                          "s_school_schedule_today",
                          "s_school_schedule_timetable",
                          "s_school_schedule_today_to_information",
                          "s_school_schedule_timetable_to_information",
                          "s_school_course_information_to_group",
                          "s_school_course_information_to_personal",
                          "s_school_news_click",
                          "s_school_notice_notice_all",
                          "s_school_notice_notice_notify",
                          "s_school_notice_notice_survey",
                          "s_school_notice_notice_vote",
                          "s_school_notice_notice_lecture",
                          "s_school_notice_notice_exercise",
                          "s_school_notice_notice_all_to_reply",
                          "s_school_notice_notice_notify_to_reply",
                          "s_school_notice_notice_survey_to_reply",
                          "s_school_notice_notice_vote_to_reply",
                          "s_school_notice_notice_lecture_to_reply",
                          "s_school_notice_notice_exercise_to_reply",
                          "s_school_notice_reply_choice",
                          "s_school_notice_reply_choice_send",
                          "s_school_notice_reply_all",
                          "s_school_notice_reply_all_send",
                          "s_interflow_to_group",
                          "s_interflow_to_personal",
                          "s_interflow_group_member",
                          "s_interflow_group_send",
                          "s_interflow_group_mic",
                          "s_interflow_group_member_to_personal",
                          "s_interflow_personal_send",
                          "s_interflow_personal_refresh",
                          "s_interflow_personal_mic",
                          "s_school_sec",
                          "s_school_studystate",
                          "s_school_nexttermylesson",
                          "s_school_mark",
                          "s_school_exam",
                          "s_school_classroomnextlesoon",
                          "s_school_classroomday",
                          "s_school_classroommorning",
                          "s_school_classroomafternoon",
                          "s_school_classroomnight",
                          "s_school_classroomnextday",
                          "s_school_bm",
                          "s_school_xk",
                          "s_school_getdeptphonebypage_s",
                          "s_school_where",
                          "s_school_goschool",
                          "s_school_bus",
                          "s_school_food",
                          "s_school_shopping",
                          "s_school_peripheralleisure",
                          "s_set",
                          "s_set_avatar",
                          "s_set_modifyphone",
                          "s_set_feedback",
                          "s_set_notice",
                          "s_set_cancellation",
                          "s_set_exit",
                          "s_set_modifypassword",
                          "s_set_modifymail",
                          "s_set_about",
                          "s_set_clearcache",
                          "s_set_sound",
                          "s_set_download"};
    // 71 click columns and the closing time column make the 72 that the first test counts in a
    // row. A key added to the store needs its place in this list and a new number here.
    static_assert(sizeof(keys) / sizeof(keys[0]) == 71);
    std::string sql = "CREATE TABLE T_CLICK_ONE(";
    // Each key brings its own comma, as in "s_set text,", so the time column can follow without a
    // separator and close the list.
    for (const char* k : keys) sql += std::string(k) + " text,";
    return sql + "time text)";
}

// Pairs of a table's name and its CREATE statement, 22 in all: ten caches, the click record and
// eleven others. They stand in the order of creation, because the schema test matches them by
// position with sqlite_master sorted by rowid.
std::vector<std::pair<std::string, std::string>> expectedSchema() {
    std::vector<std::pair<std::string, std::string>> s;
    // The ten caches share one layout, a content and its time, so only the name varies. The small
    // l in SCHEDUlE belongs to the name: SQLite would find the table under either case, but it
    // stores the spelling it was given, and that is what gets compared.
    for (const char* cache : {"T_TEACHER_SCHEDUlE", "T_TEACHER_SCHEDUlE_NEXT", "T_NEXTTERMLESSON", "T_EXAM", "T_MARK",
                              "T_STUDYSTATE", "T_STUDENTJCXX", "T_SEC", "T_TODAYLIST", "T_DEPTPHONE"})
        s.emplace_back(cache, std::string("CREATE TABLE ") + cache + "(content text,time text)");
    s.emplace_back("T_CLICK_ONE", clickTableSql());
    s.emplace_back("T_GROUP",
                   "CREATE TABLE T_GROUP(groupid text,groupname text,btype integer,intr text,newmsgflag integer, "
                   "umcid integer,mynickname text)");
    s.emplace_back("T_GROUP_MSG",
                   "CREATE TABLE T_GROUP_MSG(groupid integer,dataid integer,msgid text,sendtime text,type integer,"
                   "content text,groupmsgState integer, sendstate integer, receivecount text, timeorder double,"
                   "senderid integer,sendername text,msgState integer)");
    s.emplace_back("T_PERSON",
                   "CREATE TABLE T_PERSON(umcid integer,groupid integer,cname text,newmsgflag integer,lastmsg "
                   "text,information text)");
    s.emplace_back("T_HEADLINE_MSG",
                   "CREATE TABLE T_HEADLINE_MSG(umcid integer,umcidsender integer,msgid text,sendtime text,"
                   "username text,content text,headlinestate integer,sendstate integer, timeorder double)");
    // SQLite accepts any word as a column type and gives integer affinity to one that contains
    // INT, so the columns declared intger convert numeric text just as integer ones do. The
    // spelling is part of the stored text and has to match.
    s.emplace_back("T_SCHOOL_NOTIFY",
                   "CREATE TABLE T_SCHOOL_NOTIFY(conid text,content text,umcid intger,msgtype intger,phoneno text,"
                   "sendtime text,spname text,spno text,answerif text,begintime text,answerinfo text,endtime "
                   "text,expire intger,host text,media text,multif intger,path text,replycontent text,source "
                   "text,state intger,title text,classroom text,type intger)");
    s.emplace_back("T_SCHOOL_REPLY",
                   "CREATE TABLE T_SCHOOL_REPLY(umcid integer,content text,sendtime text,conid text)");
    s.emplace_back("T_GROUPMSG_NEW", "CREATE TABLE T_GROUPMSG_NEW(umcid integer, groupid integer)");
    s.emplace_back("T_HEADLINE_NEW", "CREATE TABLE T_HEADLINE_NEW(umcid integer, toumcid integer)");
    s.emplace_back("T_RECENT_CONTACT",
                   "CREATE TABLE T_RECENT_CONTACT(toumcid integer, content text,name text,sendtime text,umcid "
                   "integer,type integer,btype integer,newmsgcount integer,mynickname text)");
    // The blank before the parenthesis is stored by SQLite along with the rest, so it has to stay
    // in the expected text.
    s.emplace_back("T_SCHOOL_NEWS",
                   "CREATE TABLE T_SCHOOL_NEWS (newsId integer,kcid text,newsBigImage text,newsDate text,"
                   "newsDescription text,newsImage text,newsPublishDate text,newsTitle text,newsUrl text,"
                   "hasImage text,hasRead integer)");
    s.emplace_back("STUDENT_MARKS_SELECT",
                   "CREATE TABLE STUDENT_MARKS_SELECT(courseName text,courseType text,courseMark text,"
                   "courseTermCode text,courseYear text,courseTerm text,courseTime text,courseEnName text,"
                   "courseXingZhi text,courseXuefen text,coureBeiZhu text,coureID text)");
    return s;
}

// Reads the file directly, past the store, as another program would.
DBRows rawQuery(const std::string& path, const std::string& sql) {
    // A query that fails gives no rows, the same as one that finds none. Callers that expect a
    // value therefore go on with at(0), which throws on an empty result, or assert the number of
    // rows first.
    auto db = SqliteConnection::open(path);
    EXPECT_TRUE(db);
    return db ? db->query(sql).value_or(DBRows{}) : DBRows{};
}

// path is built from dir, so it has to stay declared after it. The fixture opens no store itself:
// a test can first put a file of its own at path, and can open and close stores as often as it
// needs.
class DBManagerTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;
    std::string path = dir.file("teacherCache.sqlite");
};

TEST_F(DBManagerTest, FirstUseCreatesTheExactSchemaAndOnePlaceholderClickRow) {
    DBManager store(path);
    ASSERT_TRUE(store.isOpen());

    // Journal mode lets this second connection read while the store still has the file open.
    // Sorting by rowid gives the order in which the tables were made.
    const DBRows master = rawQuery(path, "SELECT name, sql FROM sqlite_master WHERE type='table' ORDER BY rowid");
    const auto expected = expectedSchema();
    // Must stop the test on a difference, since the loop below indexes both lists with one
    // counter.
    ASSERT_EQ(master.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(master[i].at("name"), Value(expected[i].first)) << i;
        EXPECT_EQ(master[i].at("sql"), Value(expected[i].second)) << expected[i].first;
    }
    // Besides the tables only the lookup indexes, no trigger.
    DBRows others = rawQuery(path,
                             "SELECT type, name, tbl_name FROM sqlite_master WHERE type != 'table' ORDER BY name");
    // An index that SQLite or the store made beyond the wanted ones, or a trigger, turns up in
    // seen as an extra entry and breaks the equality.
    std::vector<std::string> seen, wanted;
    for (const DBRow& r : others)
        seen.push_back(r.at("type").textOr() + " " + r.at("name").textOr() + " on " + r.at("tbl_name").textOr());
    for (const auto& index : StoreSchema::indexes())
        wanted.push_back(std::string("index ") + index.name + " on " + index.table);
    // The query sorts by name alone and this sorts whole entries. Both orders agree because the
    // wanted entries all begin with "index ", and the blank after a name sorts before any letter,
    // digit or underscore that would continue a longer name.
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(seen, wanted);

    const DBRows clicks = store.selectFromTable("T_CLICK_ONE");
    ASSERT_EQ(clicks.size(), 1u);
    // The placeholder carries 71 click columns and time, each an empty text and not NULL, so that
    // a first stamp can be appended to it.
    EXPECT_EQ(clicks[0].size(), 72u);
    for (const auto& [column, value] : clicks[0]) EXPECT_EQ(value, Value("")) << column;
}

TEST_F(DBManagerTest, EachLaunchAddsOnePlaceholderRowAndTouchesNothingElse) {
    {
        DBManager store(path);
        store.insertToTableWithArray("INSERT INTO T_GROUP (groupid,groupname) VALUES (?,?)", {Value(7), Value("g")});
    }
    {
        DBManager store(path);
        // One row from the first opening and one from this one, while the group row written in
        // between is neither lost nor doubled.
        EXPECT_EQ(store.selectFromTable("T_CLICK_ONE").size(), 2u);
        EXPECT_EQ(store.selectFromTable("T_GROUP").size(), 1u);
    }
    DBManager third(path);
    EXPECT_EQ(third.selectFromTable("T_CLICK_ONE").size(), 3u);
}

TEST_F(DBManagerTest, RowsCarryEveryColumnWithNullAndStorageClassesKept) {
    DBManager store(path);
    // groupid is declared text: a number comes back as its digits.
    store.insertToTableWithArray("INSERT INTO T_GROUP (groupid,btype,newmsgflag) VALUES (?,?,?)",
                                 {Value(42), Value(true), Value::null()});
    // dataid is declared integer: numeric text comes back as a number, other text stays text.
    store.insertToTableWithArray(
        "INSERT INTO T_GROUP_MSG (groupid,dataid,content,timeorder) VALUES (?,?,?,?)",
        {Value(5), Value("123"), Value("it's \"quoted\"; DROP TABLE T_EXAM; --"), Value(20260302080000.0)});
    // The declared integer type only converts text that looks like a number, so this identifier is
    // stored as it is.
    store.insertToTableWithArray("INSERT INTO T_GROUP_MSG (groupid,dataid) VALUES (?,?)",
                                 {Value(5), Value("msg-uuid")});

    const DBRows groups = store.selectFromTable("T_GROUP");
    ASSERT_EQ(groups.size(), 1u);
    // Only three of the seven columns were given in the insert; the other four must still be
    // present as keys, so that at() finds them.
    EXPECT_EQ(groups[0].size(), 7u);
    EXPECT_EQ(groups[0].at("groupid"), Value("42"));
    // A bool has no storage class of its own in SQLite and comes back as the integer 1.
    EXPECT_EQ(groups[0].at("btype"), Value(1));
    EXPECT_TRUE(groups[0].at("newmsgflag").isNull());
    EXPECT_TRUE(groups[0].at("groupname").isNull());  // a left-out column is NULL, its key present

    const DBRows msgs = store.selectFromTable("T_GROUP_MSG");
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(msgs[0].at("groupid"), Value(5));
    EXPECT_EQ(msgs[0].at("dataid"), Value(123));
    EXPECT_EQ(msgs[0].at("content"), Value("it's \"quoted\"; DROP TABLE T_EXAM; --"));
    // The double column keeps the number as floating point. A value of this size, about 2 times 10
    // to the 13th, is still a whole number that a double holds exactly, so plain equality is sound
    // here.
    EXPECT_EQ(msgs[0].at("timeorder"), Value(20260302080000.0));
    EXPECT_EQ(msgs[1].at("dataid"), Value("msg-uuid"));
    EXPECT_EQ(store.selectFromTable("T_EXAM").size(), 0u);
    // An empty read alone would not tell an empty table from a dropped one, so the schema is asked
    // whether T_EXAM still exists after the quoted DROP was stored as plain text.
    EXPECT_EQ(rawQuery(path, "SELECT count(*) AS n FROM sqlite_master WHERE name='T_EXAM'").at(0).at("n"), Value(1));
}

TEST_F(DBManagerTest, FailedStatementsAreLoggedAndLeaveNoRows) {
    DBManager store(path);
    // Begun after the store is open, so that only messages of the statements below are captured.
    fnd::LogCapture log;
    store.insertToTableWithArray("INSERT INTO T_GROUP (nosuchcolumn) VALUES (?)", {Value(1)});
    // One placeholder and two values: the statement is refused for the mismatch instead of running
    // with the surplus dropped.
    store.insertToTableWithArray("INSERT INTO T_GROUP (groupid) VALUES (?)", {Value(1), Value(2)});  // count
    store.updateTableWithArray("UPDATE T_GROUP SET groupname = ? WHERE nosuch = 1", fnd::ValueList{Value("x")});
    // Two statements in one text: the second must not run behind the first's back.
    store.updateTableWithArray("DELETE FROM T_CLICK_ONE; DROP TABLE T_EXAM", std::nullopt);
    EXPECT_TRUE(log.contains("insertToTable error"));
    EXPECT_TRUE(log.contains("updateTable error"));
    EXPECT_EQ(store.selectFromTable("T_GROUP").size(), 0u);
    // The placeholder row is still there, so the first half of the two-statement text did not run
    // either: such a text is refused as a whole.
    EXPECT_EQ(store.selectFromTable("T_CLICK_ONE").size(), 1u);
}

TEST_F(DBManagerTest, TableNamesOutsideTheSchemaRunNothing) {
    DBManager store(path);
    // A witness row: if one of the names below reached a delete or a drop of T_EXAM, it would be
    // gone at the end.
    store.insertToTableWithArray("INSERT INTO T_EXAM (content,time) VALUES (?,?)", {Value("c"), Value("t")});
    // SQLite itself would take t_exam for T_EXAM, so this name only stays without effect because
    // the store compares names exactly. The others try a second statement, SQLite's own catalogue
    // and no name at all.
    for (const char* name : {"T_EXAM; DROP TABLE T_EXAM", "sqlite_master", "t_exam", ""}) {
        EXPECT_TRUE(store.selectFromTable(name).empty()) << name;
        store.deleteTable(name);
        store.dropTable(name);
        store.createTable(name);
        store.createOtherTableTable("CREATE TABLE IF NOT EXISTS %@(x text)", name);
    }
    // A known name with a statement other than its own is refused too.
    store.createOtherTableTable("CREATE TABLE IF NOT EXISTS %@(x text)", "T_GROUP_MSG");
    EXPECT_EQ(store.selectFromTable("T_EXAM").size(), 1u);
    // 22 is the size of the full schema, so no call above has added a table or removed one.
    EXPECT_EQ(rawQuery(path, "SELECT count(*) AS n FROM sqlite_master WHERE type='table'").at(0).at("n"), Value(22));
}

TEST_F(DBManagerTest, DroppedTableReadsEmptyAndIsRecreatedWithTheSameColumns) {
    DBManager store(path);
    store.insertToTableWithArray("INSERT INTO T_GROUP_MSG (groupid) VALUES (?)", {Value(1)});
    // Taken before the drop, to compare the recreated table with the text that the first opening
    // stored rather than with a copy kept in the test.
    const auto before = rawQuery(path, "SELECT sql FROM sqlite_master WHERE name='T_GROUP_MSG'");
    store.dropTable("T_GROUP_MSG");
    // Reading a table that does not exist gives no rows, so callers need no case of their own
    // between the drop and the new creation.
    EXPECT_TRUE(store.selectFromTable("T_GROUP_MSG").empty());
    // The table's own format is accepted here, unlike the made-up one that the test before this
    // one passes with the same name.
    store.createOtherTableTable(StoreSchema::kGroupMsgFormat, "T_GROUP_MSG");
    EXPECT_TRUE(store.selectFromTable("T_GROUP_MSG").empty());
    EXPECT_EQ(rawQuery(path, "SELECT sql FROM sqlite_master WHERE name='T_GROUP_MSG'"), before);
    // Its indexes come back with it.
    EXPECT_EQ(rawQuery(path, "SELECT count(*) AS n FROM sqlite_master WHERE type='index' AND tbl_name='T_GROUP_MSG'")
                  .at(0)
                  .at("n"),
              Value(5));
    // Shows that the recreated table takes writes; the count of 1 also proves that the row from
    // before the drop did not come back.
    store.insertToTableWithArray("INSERT INTO T_GROUP_MSG (groupid) VALUES (?)", {Value(2)});
    EXPECT_EQ(store.selectFromTable("T_GROUP_MSG").size(), 1u);
}

// An index of an older version that no lookup uses any more (every write still keeps it)
// goes when the file is opened; the others stay.
TEST_F(DBManagerTest, AnOlderFileLosesTheIndexNoLookupUses) {
    {
        DBManager store(path);
        // Put into the file while the first store is open, so that it is already there when the
        // second one opens and tidies up.
        store.sqliteExecute(
            "CREATE INDEX IF NOT EXISTS idx_school_notify_umcid_kind ON T_SCHOOL_NOTIFY(umcid, spname)");
    }
    // Reads the file anew at every call, so the same lambda serves for the state before and after
    // the second opening.
    const auto indexes = [&] {
        std::vector<std::string> names;
        for (const DBRow& r :
             rawQuery(path,
                      "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='T_SCHOOL_NOTIFY' "
                      "ORDER BY name"))
            names.push_back(r.at("name").textOr());
        return names;
    };
    // The two current indexes and the old one. Without this check the test would also pass if the
    // old index had never been created.
    ASSERT_EQ(indexes().size(), 3u);
    DBManager store(path);
    EXPECT_EQ(indexes(), (std::vector<std::string>{"idx_school_notify_conid", "idx_school_notify_umcid"}));
}

TEST_F(DBManagerTest, DeleteAllTableEmptiesAllButTheClickRecord) {
    DBManager store(path);
    store.saveClickNumByKey("s_set");
    // Every table but the click record gets one row, so that a table forgotten by the emptying
    // shows up below under its name.
    for (const auto& table : StoreSchema::tables()) {
        if (std::string(table.name) == "T_CLICK_ONE") continue;
        store.inDatabase([&](SqliteConnection& db) {
            // A failed ASSERT leaves only this lambda, not the test, so the loop still goes on to
            // the next table.
            ASSERT_TRUE(db.execute(std::string("INSERT INTO ") + table.name + " DEFAULT VALUES"));
        });
    }
    store.deleteAllTable();
    for (const auto& table : StoreSchema::tables()) {
        const std::size_t expected = std::string(table.name) == "T_CLICK_ONE" ? 1u : 0u;
        EXPECT_EQ(store.selectFromTable(table.name).size(), expected) << table.name;
    }
    // The row count alone would also fit a cleared and refilled record; the stamp shows that the
    // row was not touched.
    EXPECT_EQ(store.selectFromTable("T_CLICK_ONE")[0].at("s_set"), Value("20260302080000"));
}

TEST_F(DBManagerTest, DeleteAllTableIsAtomicWhenTheProcessDiesHalfway) {
    {
        // In the schema's order the first two tables come before T_GROUP_MSG, where the child
        // dies, and the third is the last of all. A row missing from any of them would mean that
        // part of the emptying was kept without the rest.
        DBManager store(path);
        for (const char* table : {"T_TEACHER_SCHEDUlE", "T_GROUP", "STUDENT_MARKS_SELECT"})
            store.inDatabase(
                [&](SqliteConnection& db) { db.execute(std::string("INSERT INTO ") + table + " DEFAULT VALUES"); });
    }
    store_test::dieDuring(path, "DELETE FROM T_GROUP_MSG", [](DBManager& store) { store.deleteAllTable(); });
    for (const char* table : {"T_TEACHER_SCHEDUlE", "T_GROUP", "STUDENT_MARKS_SELECT"})
        EXPECT_EQ(rawQuery(path, std::string("SELECT * FROM ") + table).size(), 1u) << table;
}

TEST_F(DBManagerTest, ACommittedWriteSurvivesAKillBeforeTheFileIsClosed) {
    { DBManager store(path); }
    // The child commits a row, then dies in its next statement without closing the file:
    // the commit lives only in the write-ahead journal, which the next opening reads.
    store_test::dieDuring(path, "DELETE FROM T_MARK", [](DBManager& store) {
        store.insertToTableWithArray("INSERT INTO T_EXAM (content) VALUES (?)", {Value("committed")});
        store.deleteTable("T_MARK");
    });
    // The journal mode is written in the database file itself, so this separate connection reports
    // what the store has set.
    EXPECT_EQ(rawQuery(path, "PRAGMA journal_mode").at(0).at("journal_mode"), Value("wal"));
    const DBRows rows = rawQuery(path, "SELECT content FROM T_EXAM");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("content"), Value("committed"));
}

// The program's end: the file is closed (its journal folded back in), what was written is
// in the file, and a late caller neither writes nor opens the store again.
TEST_F(DBManagerTest, ACloseFoldsTheJournalIntoTheFileAndLeavesAStoreThatDoesNothing) {
    DBManager store(path);
    store.insertToTableWithArray("INSERT INTO T_EXAM (content) VALUES (?)", {Value("kept")});
    // The commit still lives in the journal at this point. Without this check the missing journal
    // after the close would prove nothing.
    ASSERT_TRUE(std::ifstream(path + "-wal").good());
    // Closing the last connection makes SQLite copy the journal into the file and delete it. The
    // store object stays usable afterwards: its calls return with nothing done, as the late insert
    // and the empty read show.
    store.close();
    EXPECT_FALSE(store.isOpen());
    EXPECT_FALSE(std::ifstream(path + "-wal").good());
    store.insertToTableWithArray("INSERT INTO T_EXAM (content) VALUES (?)", {Value("late")});
    EXPECT_TRUE(store.selectFromTable("T_EXAM").empty());
    // Read only now, past the closed store, so the single row must come from the file itself and
    // the late insert must have gone nowhere.
    const DBRows rows = rawQuery(path, "SELECT content FROM T_EXAM");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].at("content"), Value("kept"));
}

using campus_test::anyFileHolds;

// A logout's emptying on a disk that holds every flush of the store's file (a hung network
// home folder): it returns, and the store answers the callers after it, without waiting for
// one. What the student left stays only in the journal until the disk answers; then the
// journal is folded into the file and emptied, and no file holds a byte of it.
TEST_F(DBManagerTest, EmptyingEveryTableWaitsForNoFlushAndTheJournalGoesOnceTheDiskAnswers) {
    // An ordinary text that occurs nowhere else in the folder, so any find of these bytes later is
    // a leftover of the deleted messages.
    const std::string secret = "周五下午三点到办公室来一趟";
    DBManager store(path);
    // 200 messages spread the text over many pages of the journal, so a clean-up that reached only
    // a part of them would be noticed.
    for (int i = 0; i < 200; ++i) {
        HeadLineXMPP message;
        message.umcid = 345;
        message.umcidsender = 77;
        message.msgid = "m" + std::to_string(i);
        message.content = secret;
        ASSERT_TRUE(store.insertHeadLineMsgTable(message));
    }
    // Started after the inserts, so the flushes held are those asked for from here on. It sits in
    // a unique_ptr because it has to be let go in the middle of the test, before the results are
    // judged.
    auto held = std::make_unique<store_test::HeldFlushes>(path);
    // On a thread of its own: a wait for the disk holds it, not the test.
    auto emptied = std::async(std::launch::async, [&] {
        store.deleteAllTable();
        store.saveClickNumByKey("s_set");
        return store.selectFromTable("T_HEADLINE_MSG").size();
    });
    // The bound of 30 seconds turns a call that waits for the disk into a failed expectation
    // instead of a test that never ends.
    const bool returned = emptied.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Shows that a flush really was asked for and held. Without it the test would pass just as
    // well if the store had never turned to the disk at all.
    const bool flushAsked = held->heldOne(30);
    // Asked without waiting and while the flush is still held: the journal cannot have been
    // emptied before the disk answers.
    const bool journalLeft = !store.journalEmptied(0);
    // Must come before the first ASSERT. A failed one leaves the test, and the future of
    // std::async waits for its thread when destroyed; with the flushes still held, a thread stuck
    // on the disk would never finish.
    held.reset();
    ASSERT_TRUE(returned) << "the emptying waited for the disk";
    EXPECT_EQ(emptied.get(), 0u);
    EXPECT_TRUE(flushAsked);
    EXPECT_TRUE(journalLeft);
    // Waits up to 30 seconds for the journal to be emptied. The search below covers the folder's
    // files, the journal among them, so it would be too early without this.
    EXPECT_TRUE(store.journalEmptied(30));
    EXPECT_FALSE(anyFileHolds(dir.path(), secret));
    // The click was saved while the disk was held, so a write made during the stall has to survive
    // the emptying of the journal too.
    EXPECT_EQ(store.selectFromTable("T_CLICK_ONE").at(0).at("s_set"), Value("20260302080000"));
}

// Commits that grow the journal to where it is folded back into the file go on while that
// folding waits for the disk: no caller of the store waits for a flush.
TEST_F(DBManagerTest, ALongJournalIsFoldedIntoTheFileWithoutHoldingTheCommitsThatGrewIt) {
    DBManager store(path);
    auto held = std::make_unique<store_test::HeldFlushes>(path);
    auto wrote = std::async(std::launch::async, [&] {
        // Two rows of 3000 bytes do not fit in one page of 4096, so each insert needs a new page.
        // 1500 commits thus write at least 1500 frames, well past the 1000 frames at which the
        // journal is folded in.
        const std::string page(3000, 'x');  // a frame of the journal each
        for (int i = 0; i < 1500; ++i)
            store.inDatabase(
                [&](SqliteConnection& db) { db.execute("INSERT INTO T_EXAM (content) VALUES (?)", {Value(page)}); });
        // The read runs on the same thread and within the same time limit, so readers too are
        // shown not to wait for the held flush.
        return store.selectFromTable("T_EXAM").size();
    });
    const bool returned = wrote.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // Confirms that the folding had begun and was waiting while the commits went on; otherwise
    // their speed would prove nothing.
    const bool flushAsked = held->heldOne(30);
    held.reset();
    ASSERT_TRUE(returned) << "a commit waited for the disk";
    EXPECT_EQ(wrote.get(), 1500u);
    EXPECT_TRUE(flushAsked);
}

// Whether the journal's file is cut to nothing (it began again from its start), once it is
// or `seconds` (real time) pass.
bool journalCutToNothing(const std::string& path, double seconds) {
    // Uses the steady clock because the folding goes on in real time, while the test's manual
    // clock stands still.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    std::error_code ec;
    // A journal that cannot be measured does not count as cut: file_size then sets ec and returns
    // the largest value, so the loop keeps waiting. A later successful call clears ec again.
    while (std::filesystem::file_size(path + "-wal", ec) != 0 || ec) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// After a backlog the checkpoints catch up and the journal begins again from its start, so
// that it never grows over a session; the first commit into it writes its header without
// waiting for the disk, like every other commit of the store.
TEST_F(DBManagerTest, AfterABacklogTheJournalBeginsAgainAndItsFirstCommitWaitsForNoFlush) {
    DBManager store(path);
    // Shared by the backlog and the single commit at the end, so both write the same kind of row
    // and differ only in the state of the journal they meet.
    const auto insert = [&] {
        const std::string page(3000, 'x');  // a frame of the journal each
        store.inDatabase(
            [&](SqliteConnection& db) { db.execute("INSERT INTO T_EXAM (content) VALUES (?)", {Value(page)}); });
    };
    for (int i = 0; i < 1500; ++i) insert();
    // A backlog that paused may leave the journal cut back, or shorter than the length that
    // folds it in (as SQLite's own checkpoints would): commits go on until it is that long
    // again, and once they stop, the fold their last began cuts it back.
    constexpr std::uintmax_t kFoldedLength = 1000 * (4096 + 24);
    std::error_code ec;
    // The limit is 4,120,000 bytes: 1000 frames, each a page of 4096 bytes and a frame header of
    // 24. The cap of 5000 inserts ends the loop even if the journal is cut back again and again
    // and never reaches that length.
    for (int more = 0; more < 5000 && std::filesystem::file_size(path + "-wal", ec) < kFoldedLength; ++more) insert();
    ASSERT_TRUE(journalCutToNothing(path, 60)) << "the journal is never cut back after a backlog";

    // Only now, with the journal cut and no folding left to wait for, so that a held flush could
    // come only from the one commit that follows.
    auto held = std::make_unique<store_test::HeldFlushes>(path);
    auto wrote = std::async(std::launch::async, insert);
    const bool returned = wrote.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    // Here the answer must be no, unlike in the two tests above: this commit writes the journal's
    // header, yet may not ask for a flush.
    const bool flushAsked = held->heldOne();
    held.reset();
    EXPECT_TRUE(returned) << "the first commit into the emptied journal waited for the disk";
    EXPECT_FALSE(flushAsked);
    // 1500 rows and the last one; the loop in between may have added more, so only a lower bound
    // is certain.
    EXPECT_GE(store.selectFromTable("T_EXAM").size(), 1501u);
}

// A process killed while the emptied store's journal waits for the disk: the next opening
// finds the tables emptied (a new student never sees the rows of the one who left) and the
// file sound.
TEST_F(DBManagerTest, AKillWhileTheJournalWaitsForTheDiskLeavesTheStoreEmptiedAndSound) {
    {
        DBManager store(path);
        for (const char* table : {"T_TEACHER_SCHEDUlE", "T_GROUP", "T_HEADLINE_MSG", "STUDENT_MARKS_SELECT"})
            store.inDatabase(
                [&](SqliteConnection& db) { db.execute(std::string("INSERT INTO ") + table + " DEFAULT VALUES"); });
    }
    // The pipe carries one byte from the child to tell that the emptying has returned, since the
    // child never ends by itself and has no exit status to give.
    int emptied[2];
    ASSERT_EQ(::pipe(emptied), 0);
    // The store above is closed by now. An SQLite connection must not be carried across a fork, so
    // parent and child each open their own.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        DBManager store(path);
        // Held from before the emptying, and in the child, as the flushes to stop are those of the
        // child's own process.
        store_test::HeldFlushes held(path);
        store.deleteAllTable();
        const char done = 1;
        (void)::write(emptied[1], &done, 1);
        // The child must not go on into the test framework or run destructors, which would close
        // the store. pause() returns after a handled signal, hence the loop; only the kill ends
        // it.
        for (;;) ::pause();
    }
    ::close(emptied[1]);
    pollfd answer{emptied[0], POLLIN, 0};
    // Up to 30,000 milliseconds. If the emptying waited for the held disk, the child would not get
    // to its write and the poll would run out.
    const bool returned = ::poll(&answer, 1, 30'000) == 1;
    ::kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is gone, and with it its locks on the file, before the file is opened
    // again below.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(emptied[0]);
    EXPECT_TRUE(returned) << "the emptying waited for the disk";
    // This opening is the first since the kill, so it has to recover the tables from the journal
    // that the child left behind.
    EXPECT_EQ(rawQuery(path, "PRAGMA integrity_check").at(0).at("integrity_check"), Value("ok"));
    for (const char* table : {"T_TEACHER_SCHEDUlE", "T_GROUP", "T_HEADLINE_MSG", "STUDENT_MARKS_SELECT"})
        EXPECT_TRUE(rawQuery(path, std::string("SELECT * FROM ") + table).empty()) << table;
}

TEST_F(DBManagerTest, DeleteAllTableGoesOnPastAMissingTable) {
    DBManager store(path);
    // The two filled tables stand before and after T_GROUP_MSG in the schema's order, so the
    // emptying must both keep what it did before the gap and go on behind it.
    store.insertToTableWithArray("INSERT INTO T_MARK (content) VALUES (?)", {Value("x")});
    store.insertToTableWithArray("INSERT INTO STUDENT_MARKS_SELECT (courseName) VALUES (?)", {Value("x")});
    store.dropTable("T_GROUP_MSG");
    store.deleteAllTable();
    EXPECT_TRUE(store.selectFromTable("T_MARK").empty());
    EXPECT_TRUE(store.selectFromTable("STUDENT_MARKS_SELECT").empty());
}

TEST_F(DBManagerTest, CacheQueriesByTimeAndNewestFirst) {
    DBManager store(path);
    // Inserted out of order, so that the order of insertion and the order by time give different
    // results below.
    for (const char* t : {"2026-03-01 10:00:00", "2026-03-03 10:00:00", "2026-03-02 10:00:00"})
        store.insertToTableWithArray("INSERT INTO T_SEC (content,time) VALUES (?,?)",
                                     {Value(std::string("c ") + t), Value(t)});
    const DBRows hit = store.selectFromTableForKEY("T_SEC", "2026-03-02 10:00:00");
    ASSERT_EQ(hit.size(), 1u);
    EXPECT_EQ(hit[0].at("content"), Value("c 2026-03-02 10:00:00"));
    // The text is compared as a value. Pasted into the statement it would make the condition true
    // for every row.
    EXPECT_TRUE(store.selectFromTableForKEY("T_SEC", "' OR '1'='1").empty());
    // A limit of 2 after skipping 1: newest first the days are 3, 2, 1, so the third is skipped
    // and the second and first remain. By order of insertion the result would have been the third
    // and the first.
    EXPECT_EQ(store.selectFromTableLimitOffset("T_SEC", 2, 1),
              (fnd::ValueList{Value("c 2026-03-02 10:00:00"), Value("c 2026-03-01 10:00:00")}));
}

TEST_F(DBManagerTest, ConcurrentCallersAreSerialisedAndLoseNothing) {
    DBManager store(path);
    constexpr int kThreads = 8, kRows = 30;
    // Counted in an atomic because all the threads share it; the main thread checks it once they
    // have ended.
    std::atomic<int> badReads{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, as the loop changes it while earlier threads are still running.
        threads.emplace_back([&, t] {
            // Each thread touches only rows with its own tag, so its updates and deletes cannot
            // meet those of another thread, while its reads see the rows of all.
            const std::string tag = "thread " + std::to_string(t);
            for (int i = 0; i < kRows; ++i) {
                store.insertToTableWithArray(
                    "INSERT INTO T_SCHOOL_REPLY (umcid,content,sendtime,conid) VALUES (?,?,?,?)",
                    {Value(i), Value("new"), Value("t"), Value(tag)});
                store.updateTableWithArray("UPDATE T_SCHOOL_REPLY SET content = ? WHERE conid = ? AND umcid = ?",
                                           fnd::ValueList{Value("seen"), Value(tag), Value(i)});
                // The table has four columns; a row with any other number would be one read while
                // another thread was at work on the connection.
                for (const DBRow& row : store.selectFromTable("T_SCHOOL_REPLY"))
                    if (row.size() != 4) ++badReads;
                // Rows with an odd number are deleted again, which leaves each thread its 15 even
                // ones.
                if (i % 2 == 1)
                    store.updateTableWithArray("DELETE FROM T_SCHOOL_REPLY WHERE conid = ? AND umcid = ?",
                                               fnd::ValueList{Value(tag), Value(i)});
            }
        });
    }
    for (auto& th : threads) th.join();
    EXPECT_EQ(badReads.load(), 0);
    const DBRows rows = store.selectFromTable("T_SCHOOL_REPLY");
    // 8 threads with 30 rows each make 240, of which half were deleted: 120 remain if no insert
    // and no delete was lost.
    EXPECT_EQ(rows.size(), static_cast<std::size_t>(kThreads * kRows / 2));
    for (const DBRow& row : rows) {
        EXPECT_EQ(row.at("content"), Value("seen"));
        EXPECT_EQ(*row.at("umcid").integer() % 2, 0);
    }
}

// The connection belongs to the store's queue: a statement run on it from outside a
// step (here: a reference kept past its step) fails at once in builds with thread checks.
TEST_F(DBManagerTest, ConnectionUsedOutsideTheQueueAborts) {
    if (!fnd::kThreadChecks) GTEST_SKIP() << "thread checks are compiled out";
    // This style starts the test program anew for the child instead of only forking it, which is
    // the reliable way when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    DBManager store(path);
    SqliteConnection* kept = nullptr;
    store.inDatabase([&](SqliteConnection& db) { kept = &db; });
    // The statement runs only in the child process, so the parent survives the abort and compares
    // the message. The pointer itself is still valid, as the store is open: it is the place of the
    // call that is refused.
    EXPECT_DEATH(kept->query("SELECT * FROM T_EXAM"),
                 "thread check failed: SqliteConnection used off its own sequence");
}

TEST_F(DBManagerTest, OperationsInsideATransactionJoinItAndRollBackWithIt) {
    DBManager store(path);
    // The result of the body decides: true commits, false rolls back. The same three operations
    // run both times, so only that answer can make the difference.
    auto batch = [&](bool keep) {
        return store.inTransaction([&](SqliteConnection&) {
            store.insertToTableWithArray("INSERT INTO T_EXAM (content) VALUES (?)", {Value("a")});
            store.saveClickNumByKey("s_set");  // itself a transaction: nested
            store.deleteTable("T_MARK");
            return keep;
        });
    };
    // Committed outside the batch, so the first run has a row whose deletion must be undone.
    store.insertToTableWithArray("INSERT INTO T_MARK (content) VALUES (?)", {Value("m")});
    EXPECT_FALSE(batch(false));
    EXPECT_TRUE(store.selectFromTable("T_EXAM").empty());
    EXPECT_EQ(store.selectFromTable("T_MARK").size(), 1u);
    // The stamp is gone although saving a click is a transaction of its own: nested in another
    // one, it is not committed until the outer one is.
    EXPECT_EQ(store.selectFromTable("T_CLICK_ONE")[0].at("s_set"), Value(""));
    EXPECT_TRUE(batch(true));
    EXPECT_EQ(store.selectFromTable("T_EXAM").size(), 1u);
    EXPECT_TRUE(store.selectFromTable("T_MARK").empty());
    EXPECT_EQ(store.selectFromTable("T_CLICK_ONE")[0].at("s_set"), Value("20260302080000"));
}

TEST_F(DBManagerTest, AFileThatCannotBeOpenedGivesAnInertStore) {
    // SQLite creates a missing file but not missing folders, so this opening must fail.
    DBManager store(dir.file("missing/folder/teacherCache.sqlite"));
    EXPECT_FALSE(store.isOpen());
    // Callers need not ask isOpen() first: on a store without a file, writes do nothing and reads
    // give no rows, not even the placeholder of the click record.
    store.saveClickNumByKey("s_set");
    store.deleteAllTable();
    store.insertToTableWithArray("INSERT INTO T_EXAM (content) VALUES (?)", {Value("x")});
    EXPECT_TRUE(store.selectFromTable("T_EXAM").empty());
    EXPECT_TRUE(store.selectFromTable("T_CLICK_ONE").empty());
}

// Reads in binary, so the bytes can be compared one by one; a file that does not exist reads as an
// empty string.
std::string fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

TEST_F(DBManagerTest, ADamagedFileIsMovedAsideAndAFreshStoreTakesItsPlace) {
    // Each case turns the bytes of a sound file into damaged ones, so the damage always starts
    // from what a real store has written.
    struct Case {
        const char* what;
        std::function<std::string(const std::string& sound)> damage;
        // A journal left beside it: the last run did not close the store.
        bool leftOpen;
    };
    const auto randomBytes = [](const std::string&) {
        // The fixed seed yields the same bytes on every run, so a failure can be repeated.
        std::mt19937 random(7);
        std::string bytes(8192, '\0');
        for (char& c : bytes) c = static_cast<char>(random());
        return bytes;
    };
    const auto cutShort = [](const std::string& sound) { return sound.substr(0, sound.size() / 2); };
    const Case cases[] = {
        {"random bytes", randomBytes, true},
        {"cut short", cutShort, true},
        {"random bytes, closed", randomBytes, false},
        {"cut short, closed", cutShort, false},
        // Only reading every page finds this one.
        {"a page of rows overwritten",
         [](const std::string& sound) {
             std::string bytes = sound;
             // Only the last 4096 bytes, one page, are replaced. The start of the file with its
             // header stays whole, so the file still looks like a database at first.
             for (std::size_t i = bytes.size() - 4096; i < bytes.size(); ++i) bytes[i] = static_cast<char>(0xa5);
             return bytes;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A folder for each case: the clock stands still, so in a shared one the files moved aside
        // would all ask for the same name.
        campus_test::TempDir folder;
        const std::string file = folder.file("teacherCache.sqlite");
        {
            DBManager store(file);
            // 50 rows of 200 characters come to about 10,000 bytes, so the table takes up several
            // pages.
            for (int i = 0; i < 50; ++i)
                store.insertToTableWithArray("INSERT INTO T_EXAM (content) VALUES (?)", {Value(std::string(200, 'x'))});
        }
        ASSERT_FALSE(std::filesystem::exists(file + "-wal"));  // a closed store leaves no journal
        const std::string damaged = c.damage(fileBytes(file));
        writeBytes(file, damaged);
        if (c.leftOpen) writeBytes(file + "-wal", "a journal left by a killed process");
        for (const char* suffix : {"", "-wal"})
            ::chmod((file + suffix).c_str(), 0644);  // as an older version left them

        fnd::LogCapture log;
        DBManager store(file);
        // The suffix is the manual clock's time of the opening, which is why the name can be
        // written out here.
        const std::string aside = file + ".corrupt-20260302080000";
        // The damaged file is moved as it is, not repaired or shortened, so what it still holds
        // can be looked at later.
        EXPECT_EQ(fileBytes(aside), damaged);
        if (c.leftOpen) {
            EXPECT_EQ(fileBytes(aside + "-wal"), "a journal left by a killed process");
        }
        for (const char* suffix : {"", "-wal"}) {  // it still holds the student's messages and grades
            // Where no journal was left beside the file there is none to check, and stat would
            // fail.
            if (!c.leftOpen && *suffix) continue;
            struct stat st {};
            ASSERT_EQ(::stat((aside + suffix).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
        }
        const auto lines = log.lines();
        // One damage gives one message, however many checks of the file have failed along the way.
        ASSERT_EQ(std::count_if(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.find("damaged") != std::string::npos; }),
                  1);
        EXPECT_TRUE(log.contains("teacherCache.sqlite is damaged (")) << log.joined();
        EXPECT_TRUE(log.contains("moved it to teacherCache.sqlite.corrupt-20260302080000 and started a fresh store"));

        ASSERT_TRUE(store.isOpen());
        EXPECT_TRUE(store.selectFromTable("T_EXAM").empty());
        // The fresh file has gone through the same first opening as any new one: a single
        // placeholder here and all 22 tables below.
        EXPECT_EQ(store.selectFromTable("T_CLICK_ONE").size(), 1u);
        store.insertToTableWithArray("INSERT INTO T_EXAM (content) VALUES (?)", {Value("new")});
        EXPECT_EQ(store.selectFromTable("T_EXAM").size(), 1u);
        EXPECT_EQ(rawQuery(file, "SELECT count(*) AS n FROM sqlite_master WHERE type='table'").at(0).at("n"),
                  Value(22));
    }
}

TEST_F(DBManagerTest, ASoundFileIsKeptAndASecondDamageTheSameSecondGetsItsOwnName) {
    {
        DBManager store(path);
        store.insertToTableWithArray("INSERT INTO T_EXAM (content) VALUES (?)", {Value("kept")});
    }
    {
        fnd::LogCapture log;
        DBManager store(path);
        // The row from before shows that a sound file is opened in place and not replaced by a
        // fresh one.
        EXPECT_EQ(store.selectFromTable("T_EXAM").size(), 1u);
        EXPECT_FALSE(log.contains("damaged"));
    }
    // Written after the store has closed, so no open connection can write its own pages over these
    // bytes.
    writeBytes(path, "not a database, twice");
    { DBManager store(path); }
    writeBytes(path, "not a database, twice");
    { DBManager store(path); }
    EXPECT_EQ(fileBytes(path + ".corrupt-20260302080000"), "not a database, twice");
    // The clock has not moved between the two openings, so both ask for the same name. The second
    // gets "-2" added and leaves the file moved first in place.
    EXPECT_EQ(fileBytes(path + ".corrupt-20260302080000-2"), "not a database, twice");
}

TEST_F(DBManagerTest, TheFileAndItsJournalsAreTheUsersOnly) {
    // Under this mask a new file would normally get 0644, so a mode of 0600 can only come from the
    // store. The mask belongs to the whole process, hence the old one is kept and put back at the
    // end.
    const mode_t previous = ::umask(022);
    // SQLite takes an empty file for a new database, so this one is opened in place and its mode
    // has to be tightened rather than set at creation.
    writeBytes(path, "");
    ::chmod(path.c_str(), 0644);  // as an older version left it
    {
        DBManager store(path);
        store.insertToTableWithArray("INSERT INTO T_EXAM (content) VALUES (?)", {Value("x")});
        // Checked while the store is open, because the -wal and -shm files are gone once the last
        // connection closes.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            struct stat st {};
            ASSERT_EQ(::stat((path + suffix).c_str(), &st), 0) << suffix;
            EXPECT_EQ(st.st_mode & 0777, 0600u) << suffix;
        }
    }
    // The other way to the same rule: here no file exists beforehand and the store creates it.
    const std::string fresh = dir.file("fresh.sqlite");
    { DBManager store(fresh); }
    struct stat st {};
    ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ::umask(previous);
}

TEST_F(DBManagerTest, TransactionRollsBackWhenTheBodyFails) {
    DBManager store(path);
    const bool committed = store.inTransaction([](SqliteConnection& db) {
        // The insert itself succeeds; only the false returned after it makes the store roll back.
        db.execute("INSERT INTO T_EXAM (content) VALUES (?)", {Value("a")});
        return false;
    });
    EXPECT_FALSE(committed);
    EXPECT_TRUE(store.selectFromTable("T_EXAM").empty());
    // The body passes on the result of its statement, so a failed insert would roll back and a
    // good one commits. The count of 1 below is this row alone.
    EXPECT_TRUE(store.inTransaction(
        [](SqliteConnection& db) { return db.execute("INSERT INTO T_EXAM (content) VALUES (?)", {Value("b")}); }));
    EXPECT_EQ(store.selectFromTable("T_EXAM").size(), 1u);
}

}  // namespace

/*
 * Runs DBManager against a real SQLite file and checks how it keeps a student's notifications,
 * school news and course marks. The tests write through the store's own calls, and for
 * notifications also through raw SQL or a second connection, then read back either raw rows, which
 * show how a value was stored, or typed records, which show how it is interpreted. Most attention
 * goes to which rows an update, lookup or delete reaches, since the same notification may be
 * stored twice, under another kind or for another student. The later notification tests cover the
 * revision number that lets a reader keep what it read, and how the table is emptied.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <set>

#include "platform/foundation/Clock.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"

namespace {

using fnd::Value;

// GoogleTest builds a new fixture for each test, so every test starts with its own directory and
// database. The member order matters: store takes its path from dir, so dir must be built first,
// and it is also destroyed after the store.
class NotifyNewsMarksTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;
    DBManager store{dir.file("teacherCache.sqlite")};

    // conid goes through std::stoll, so it must start with digits or the call throws. An empty
    // spno argument still makes the optional hold an empty text, so tests that need no spno at all
    // reset it to nullopt themselves.
    static SchoolNotifyXMPP notify(const std::string& conid, const std::string& spno, std::int64_t umcid) {
        SchoolNotifyXMPP n;
        n.conid = std::stoll(conid);
        n.spno = spno;
        n.umcid = umcid;
        n.spname = "投票";
        // Quotes, a semicolon and an SQL comment mark would break or alter the statement if the
        // text were pasted into it, so an intact copy in the row shows that it was passed as a
        // value.
        n.content = "It's the \"class\" vote; DROP TABLE T_SCHOOL_NOTIFY; --";
        n.answerinfo = "1|Yes#2|No";
        n.multif = 0;
        return n;
    }

    // What a list of a student's notifications reads of each, kept.
    struct Listed {
        std::int64_t rowid;
        std::string spname, content, title, begintime, endtime;
        std::int64_t multif, state;
    };
    // Collects what the callback reader hands over: the first callback receives the number of
    // rows, the second one row at a time. The check on the result is an EXPECT because an ASSERT
    // cannot be used in a function that returns a value, so on failure the caller still gets the
    // rows collected so far.
    std::vector<Listed> listed(std::int64_t umcid, DBManager::NotifyListing listing, std::size_t* counted = nullptr,
                               DBManager::RowSpan rows = {}) {
        std::vector<Listed> out;
        EXPECT_TRUE(store.readSchoolNotifyListed(
            umcid,
            [&](std::size_t n) {
                if (counted) *counted = n;
            },
            [&](const DBManager::ListedSchoolNotify& n) {
                // The texts are copied into strings of their own, so the result does not depend on
                // what the callback's argument refers to once the callback has returned.
                out.push_back({n.rowid, std::string(n.spname), std::string(n.content), std::string(n.title),
                               std::string(n.begintime), std::string(n.endtime), n.multif, n.state});
            },
            listing, rows));
        return out;
    }
};

// Looks at the raw row. Texts the record leaves unset, such as title, are stored as NULL, while
// integers are stored even where notify() sets none, such as msgtype and type. The id is a number
// in the record but text in the row: 15 becomes "15".
TEST_F(NotifyNewsMarksTest, NotificationsStoreSetTextsAndEveryInteger) {
    store.insertSchoolNotifyTable(notify("15", "3", 1));
    const DBRows rows = store.selectFromTable("T_SCHOOL_NOTIFY");
    ASSERT_EQ(rows.size(), 1u);
    const DBRow& row = rows[0];
    EXPECT_EQ(row.size(), 23u);
    EXPECT_EQ(row.at("conid"), Value("15"));
    EXPECT_EQ(row.at("content"), Value("It's the \"class\" vote; DROP TABLE T_SCHOOL_NOTIFY; --"));
    EXPECT_TRUE(row.at("title").isNull());
    EXPECT_TRUE(row.at("replycontent").isNull());
    // Streaming the column name tells which of the six failed, since they all share one
    // expectation.
    for (const char* integer : {"umcid", "msgtype", "expire", "multif", "state", "type"})
        EXPECT_TRUE(row.at(integer).isInteger()) << integer;
    EXPECT_EQ(row.at("state"), Value(0));
}

// Guards against reading by position. If the reader relied on the usual column order, state,
// spname and umcid would land in the wrong fields here.
TEST_F(NotifyNewsMarksTest, NotificationsAreReadByColumnNameWhateverOrderTheStoredTableHas) {
    // As another version may have left the table: its columns in another order, one more,
    // most of them missing.
    store.sqliteExecute("DROP TABLE T_SCHOOL_NOTIFY");
    // SQLite gives a column integer affinity when its declared type contains "int", so the
    // spelling "intger" still stores numbers as integers.
    store.sqliteExecute(
        "CREATE TABLE T_SCHOOL_NOTIFY(state intger, extra text, spname text, umcid intger, "
        "title text, conid text, content text)");
    // The values follow the order of the table just made: state 1, extra 'x', spname, umcid 7,
    // title, conid '15' and a NULL content. As the first row of a new table it gets rowid 1, which
    // the lookup by row below relies on.
    store.sqliteExecute("INSERT INTO T_SCHOOL_NOTIFY VALUES (1, 'x', '讲座', 7, '标题', '15', NULL)");
    // The whole record and its row, and the list a page shows.
    const auto atRow = store.querySchoolNotifyAtRow(7, 1);
    ASSERT_TRUE(atRow);
    // The same expectations run over the student's full list and the single row read by its place,
    // so the two ways of reading cannot drift apart.
    for (const auto& read : {store.querySchoolNotify(7), std::vector{*atRow}}) {
        ASSERT_EQ(read.size(), 1u);
        const SchoolNotifyXMPP& n = read[0];
        // The column holds the text '15', which the reader turns into the number.
        EXPECT_EQ(n.conid, 15);
        EXPECT_EQ(n.state, 1);
        EXPECT_EQ(n.umcid, 7);
        EXPECT_EQ(n.spname, "讲座");
        EXPECT_EQ(n.title, "标题");
        EXPECT_EQ(n.content, "");    // NULL
        EXPECT_EQ(n.begintime, "");  // no such column
        EXPECT_EQ(n.multif, 0);
    }
    std::size_t counted = 0;
    // Each listing is checked only for the fields it is asked for: state, spname and multif with
    // Marks, the title, content and begin time with Texts. Columns the table lacks give 0 or an
    // empty text and do not fail the read.
    const auto marks = listed(7, DBManager::NotifyListing::Marks, &counted);
    ASSERT_EQ(marks.size(), 1u);
    EXPECT_EQ(counted, 1u);
    EXPECT_EQ(marks[0].rowid, 1);
    EXPECT_EQ(marks[0].state, 1);
    EXPECT_EQ(marks[0].spname, "讲座");
    EXPECT_EQ(marks[0].multif, 0);
    const auto texts = listed(7, DBManager::NotifyListing::Texts);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].title, "标题");
    EXPECT_EQ(texts[0].content, "");
    EXPECT_EQ(texts[0].begintime, "");
}

// An update must match on id, kind and student together. Of the four rows only the first two match
// 15, "3" and 1, and both must change, because a notification received twice would otherwise still
// show one unread copy.
TEST_F(NotifyNewsMarksTest, UpdatesGoToTheStudentsRowsWithTheSameKindAndId) {
    store.insertSchoolNotifyTable(notify("15", "3", 1));
    store.insertSchoolNotifyTable(notify("15", "3", 1));  // received twice
    store.insertSchoolNotifyTable(notify("15", "4", 1));  // same id, other kind
    store.insertSchoolNotifyTable(notify("15", "3", 2));  // the same class notice, another student
    SchoolNotifyXMPP answered = notify("15", "3", 1);
    answered.expire = 1;
    answered.multif = 2;
    answered.state = 1;
    answered.replycontent = "1|3#2|O'Brien's";
    store.updateSchoolNotifyTable(answered);

    answered.replycontent = "";  // an empty count keeps what is stored
    answered.state = 1;
    store.updateSchoolNotifyTable(answered);

    const DBRows rows = store.selectFromTable("T_SCHOOL_NOTIFY");
    ASSERT_EQ(rows.size(), 4u);
    // The rows come back in the order they were inserted, so 0 and 1 are the two copies. Their
    // replycontent must still be the answer of the first update, since the second one carried an
    // empty text.
    for (int i : {0, 1}) {
        EXPECT_EQ(rows[i].at("expire"), Value(1));
        EXPECT_EQ(rows[i].at("multif"), Value(2));
        EXPECT_EQ(rows[i].at("state"), Value(1));
        EXPECT_EQ(rows[i].at("replycontent"), Value("1|3#2|O'Brien's"));
    }
    // Row 2 differs only in its kind and row 3 only in its student, so each shows that one part of
    // the match is really applied.
    for (int i : {2, 3}) {
        EXPECT_EQ(rows[i].at("state"), Value(0)) << i;
        EXPECT_EQ(rows[i].at("multif"), Value(0)) << i;
        EXPECT_TRUE(rows[i].at("replycontent").isNull()) << i;
    }

    // Deleting takes the id and the student but no kind, so it removes three rows of student 1,
    // the one of kind "4" included, and leaves the row of student 2.
    store.deleteSchoolNotifyUmcid(15, 1);
    EXPECT_EQ(store.querySchoolNotify(1).size(), 0u);
    EXPECT_EQ(store.querySchoolNotify(2).size(), 1u);
}

// In SQL a comparison with NULL is never true, so a plain match on spno would miss rows stored
// without one. Each pair must find its row, whether the stored and the carried side are NULL or
// empty.
TEST_F(NotifyNewsMarksTest, ANotificationWithoutSpnoIsUpdatedByItsId) {
    using Spno = std::optional<std::string>;
    // The spno stored (NULL or empty) and the one the record carries back.
    const std::pair<Spno, Spno> cases[] = {{std::nullopt, ""}, {std::nullopt, std::nullopt}, {"", ""}};
    for (const auto& [kept, carried] : cases) {
        SCOPED_TRACE(kept ? "stored empty" : "stored NULL");
        // The cases share one database, so the table is emptied first. Otherwise the row count and
        // the positions checked below would include the rows of the case before.
        store.deleteTable("T_SCHOOL_NOTIFY");
        auto n = notify("16", "", 1);
        n.spno = kept;
        store.insertSchoolNotifyTable(n);
        store.insertSchoolNotifyTable(notify("16", "5", 1));  // another kind with the same id
        auto others = n;
        others.umcid = 2;
        store.insertSchoolNotifyTable(others);  // another student's
        SchoolNotifyXMPP read = notify("16", "", 1);
        read.spno = carried;
        read.state = 1;
        read.multif = 4;
        read.expire = 1;
        store.updateSchoolNotifyTable(read);
        const DBRows rows = store.selectFromTable("T_SCHOOL_NOTIFY");
        ASSERT_EQ(rows.size(), 3u);
        // Row 0 is the one meant. Row 1 has the same id but kind "5", and row 2 has the same id
        // and no kind but belongs to student 2, so a match that treated a missing kind as any kind
        // would fail on row 1.
        EXPECT_EQ(rows[0].at("state"), Value(1));
        EXPECT_EQ(rows[0].at("multif"), Value(4));
        EXPECT_EQ(rows[0].at("expire"), Value(1));
        EXPECT_EQ(rows[1].at("state"), Value(0));
        EXPECT_EQ(rows[2].at("state"), Value(0));
    }
}

// A notification is the student's already when one of his rows has its id and kind (spno;
// none and an empty one are the same): the same id of another kind, another id, or another
// student's row is not it. Rows an earlier version stored twice, or with the id's digits as
// text, count as well.
TEST_F(NotifyNewsMarksTest, ANotificationIsKnownByTheStudentsRowWithItsIdAndKind) {
    using Spno = std::optional<std::string>;
    store.insertSchoolNotifyTable(notify("15", "3", 1));
    store.insertSchoolNotifyTable(notify("15", "3", 1));  // an earlier version's second copy
    // notify() would store an empty spno; resetting it makes the column NULL. Id 16 thus stands
    // for a stored NULL and id 17 for a stored empty text.
    auto withoutSpno = notify("16", "", 1);
    withoutSpno.spno = std::nullopt;
    store.insertSchoolNotifyTable(withoutSpno);
    store.insertSchoolNotifyTable(notify("17", "", 1));
    store.insertSchoolNotifyTable(notify("18", "3", 2));
    store.sqliteExecute("INSERT INTO T_SCHOOL_NOTIFY (conid, umcid, spno) VALUES ('19', 1, '3')");
    // One lookup and its expected answer; name labels the failure trace.
    struct Case {
        const char* name;
        std::int64_t conid;
        Spno spno;
        std::int64_t umcid;
        bool known;
    };
    const Case cases[] = {
        {"same id and kind", 15, "3", 1, true},
        {"same id, another kind", 15, "4", 1, false},
        {"same id, no kind where the row has one", 15, std::nullopt, 1, false},
        {"another id, same kind", 14, "3", 1, false},
        {"another student's", 18, "3", 1, false},
        {"the other student's own", 18, "3", 2, true},
        {"no kind, stored as none", 16, std::nullopt, 1, true},
        {"an empty kind, stored as none", 16, "", 1, true},
        {"no kind, stored empty", 17, std::nullopt, 1, true},
        {"a kind where the row has none", 16, "3", 1, false},
        {"the id stored as text", 19, "3", 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Just the id, kind and student are filled in, so the answer cannot come from comparing
        // the texts of the record.
        SchoolNotifyXMPP n;
        n.conid = c.conid;
        n.spno = c.spno;
        n.umcid = c.umcid;
        EXPECT_EQ(store.hasSchoolNotify(n), c.known);
    }
    // Two rows of id 15 and one each of 16, 17, 18 and 19 make six.
    EXPECT_EQ(store.selectFromTable("T_SCHOOL_NOTIFY").size(), 6u);  // looking changes nothing
}

// A list reads what its rows show and each row's place; an opened row is read whole from
// that place, also when the same notification was stored twice with other texts.
TEST_F(NotifyNewsMarksTest, AListedNotificationIsReadWholeFromItsRow) {
    auto first = notify("15", "3", 1);
    first.title = "第一版";
    first.endtime = "2026-03-02 10:00:00";
    // Same id, kind and student as the first, so title and state are all that tell the two copies
    // apart. A lookup by id could not say which one was opened; the rowid can.
    auto again = first;
    again.title = "第二版";
    again.state = 1;
    store.insertSchoolNotifyTable(first);
    // Stored between the two copies, so the student's rows are not next to each other and a
    // position in the list cannot stand in for a rowid.
    store.insertSchoolNotifyTable(notify("16", "3", 2));  // another student's
    store.insertSchoolNotifyTable(again);
    const auto rows = listed(1, DBManager::NotifyListing::Texts);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].title, "第一版");
    EXPECT_EQ(rows[1].title, "第二版");
    EXPECT_EQ(rows[0].content, first.content);
    EXPECT_EQ(listed(1, DBManager::NotifyListing::Marks)[1].state, 1);
    EXPECT_EQ(listed(1, DBManager::NotifyListing::Times)[0].endtime, "2026-03-02 10:00:00");
    // The texts of some rows: those the span holds, counted alike.
    std::size_t counted = 0;
    // The span starts at the second copy, which leaves out the first, and reaches past the last
    // row, where there is nothing more to read. The count must be 1 as well, not the student's
    // total of 2.
    const auto second = listed(1, DBManager::NotifyListing::Texts, &counted, {rows[1].rowid, rows[1].rowid + 5});
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(counted, 1u);
    EXPECT_EQ(second[0].title, "第二版");
    EXPECT_EQ(store.querySchoolNotifyAtRow(1, rows[0].rowid), store.querySchoolNotify(1)[0]);
    EXPECT_EQ(store.querySchoolNotifyAtRow(1, rows[1].rowid), store.querySchoolNotify(1)[1]);
    EXPECT_EQ(store.querySchoolNotifyAtRow(1, rows[0].rowid)->endtime, "2026-03-02 10:00:00");
    // The row exists but is student 1's. The student is checked along with the rowid, so a place
    // taken from one list gives nothing for somebody else.
    EXPECT_EQ(store.querySchoolNotifyAtRow(2, rows[0].rowid), std::nullopt);  // not that student's
    store.deleteSchoolNotifyUmcid(15, 1);
    EXPECT_EQ(store.querySchoolNotifyAtRow(1, rows[0].rowid), std::nullopt);
}

// A reader that read the notifications at one revision may keep them while it stands: every
// change to the table moves it on, whatever statement or connection made it, and nothing
// this store does elsewhere does.
TEST_F(NotifyNewsMarksTest, TheNotificationsRevisionMovesOnWithEveryChangeToThem) {
    store.insertSchoolNotifyTable(notify("15", "3", 1));
    SchoolNotifyXMPP read = notify("15", "3", 1);
    read.state = 1;
    // A second client on the same documents: its own connection to the file.
    const auto other = SqliteConnection::open(store.dbPath());
    ASSERT_TRUE(other);
    // The ASSERT leaves just this lambda when the statement fails, not the test. The loop then
    // goes on to compare the revisions.
    const auto elsewhere = [&](const char* sql) { ASSERT_TRUE(other->execute(sql)) << sql; };
    const auto raw = [&](const char* sql) { store.sqliteExecute(sql); };
    // The cases run in order on one database and build on each other: the title update and the
    // delete of id 16 need the row that "stored" made, and the insert of three values fits the
    // three-column table made just before it. Closing the store has to stay last. Add or move
    // cases with this in mind.
    const struct {
        const char* what;
        std::function<void()> change;
        bool moves;
    } cases[] = {
        {"stored", [&] { store.insertSchoolNotifyTable(notify("16", "3", 1)); }, true},
        {"marked read", [&] { store.updateSchoolNotifyTable(read); }, true},
        {"an update matching no row", [&] { store.updateSchoolNotifyTable(notify("99", "9", 1)); }, false},
        {"a statement of its own",
         [&] { store.updateTableWithArray("UPDATE T_SCHOOL_NOTIFY SET title = 'x' WHERE conid = '16'", {}); }, true},
        {"deleted", [&] { store.deleteSchoolNotifyUmcid(16, 1); }, true},
        {"read", [&] { (void)store.querySchoolNotify(1); }, false},
        {"a click recorded", [&] { store.saveClickNumByKey("s_school_notice"); }, false},
        {"another table emptied", [&] { store.deleteTable("T_SCHOOL_NEWS"); }, false},
        {"emptied", [&] { store.deleteTable("T_SCHOOL_NOTIFY"); }, true},
        {"emptied with every table", [&] { store.deleteAllTable(); }, true},
        // Each kind of statement, as any caller may run it.
        {"inserted", [&] { raw("INSERT INTO T_SCHOOL_NOTIFY (conid, umcid) VALUES ('17', 1)"); }, true},
        {"inserted from a select", [&] { raw("INSERT INTO T_SCHOOL_NOTIFY SELECT * FROM T_SCHOOL_NOTIFY"); }, true},
        {"replaced", [&] { raw("REPLACE INTO T_SCHOOL_NOTIFY (conid, umcid) VALUES ('18', 1)"); }, true},
        {"updated", [&] { raw("UPDATE T_SCHOOL_NOTIFY SET state = 1"); }, true},
        {"deleted by a condition", [&] { raw("DELETE FROM T_SCHOOL_NOTIFY WHERE conid = '15'"); }, true},
        {"emptied by a delete without a condition", [&] { raw("DELETE FROM T_SCHOOL_NOTIFY"); }, true},
        {"emptied in a transaction",
         [&] {
             // The second delete runs only if the first succeeded, and the lambda's result reports
             // both. Just the second one touches the notifications, so it must move the revision
             // from inside a transaction.
             store.inTransaction([](SqliteConnection& db) {
                 return db.execute("DELETE FROM T_SCHOOL_NEWS") && db.execute("DELETE FROM T_SCHOOL_NOTIFY");
             });
         },
         true},
        {"dropped and made again",
         [&] {
             raw("DROP TABLE T_SCHOOL_NOTIFY");
             raw("CREATE TABLE T_SCHOOL_NOTIFY(conid text, umcid intger, spname text)");
         },
         true},
        {"stored into the table made again", [&] { raw("INSERT INTO T_SCHOOL_NOTIFY VALUES ('19', 1, '通知')"); },
         true},
        // What another connection commits.
        {"stored by another client", [&] { elsewhere("INSERT INTO T_SCHOOL_NOTIFY (conid, umcid) VALUES ('20', 1)"); },
         true},
        {"updated by another client", [&] { elsewhere("UPDATE T_SCHOOL_NOTIFY SET spname = '讲座'"); }, true},
        {"emptied by another client", [&] { elsewhere("DELETE FROM T_SCHOOL_NOTIFY"); }, true},
        {"dropped by another client", [&] { elsewhere("DROP TABLE T_SCHOOL_NOTIFY"); }, true},
        {"the store's own table made again", [&] { store.createSomeTables(); }, true},
        {"closed", [&] { store.close(); }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives cases such as "marked read" a row with id 15 to act on. It comes before the
        // revision is taken, so this insert is not mistaken for the effect of the case.
        store.insertSchoolNotifyTable(notify("15", "3", 1));
        const std::uint64_t before = store.schoolNotifyRevision();
        EXPECT_EQ(store.schoolNotifyRevision(), before);  // standing still while nothing changes
        c.change();
        // Compares for difference and not for a greater number, so the test does not fix by how
        // much a change moves the revision. With moves false the same line demands that it stayed
        // equal.
        EXPECT_EQ(store.schoolNotifyRevision() != before, c.moves);
    }
}

// Years of notifications go at a logout: SQLite clears the table in one go, visiting no row,
// unless something of the connection (a trigger, a hook before each change, an authorizer
// that ignores) makes it delete them one by one. The revision above still moves.
TEST_F(NotifyNewsMarksTest, EmptyingTheNotificationsClearsTheTableInOneGo) {
    // EXPLAIN returns the program SQLite would run, one instruction a row, without running it.
    // Clear empties a whole table at once, while Delete removes the single row a cursor stands on.
    // If the query fails the set stays empty, and the expectation of Clear catches that.
    std::set<std::string> opcodes;
    store.inDatabase([&](SqliteConnection& db) {
        for (const DBRow& op : db.query("EXPLAIN DELETE FROM T_SCHOOL_NOTIFY").value_or(DBRows{}))
            opcodes.insert(op.at("opcode").textOr());
    });
    EXPECT_TRUE(opcodes.count("Clear"));
    EXPECT_FALSE(opcodes.count("Delete"));
}

TEST_F(NotifyNewsMarksTest, NewsPagesByDescendingIdAndKeepsTheReadFlag) {
    std::vector<int> ids(25);
    for (int i = 0; i < 25; ++i) ids[i] = i + 1;
    // Stores the ids out of order, so a descending page can only come from sorting. The fixed seed
    // makes the order repeatable.
    std::shuffle(ids.begin(), ids.end(), std::mt19937(7));
    for (int id : ids) {
        PelxSchoolNewsModel news;
        news.newsId = id;
        news.newsTitle = "News " + std::to_string(id);
        news.hasImage = "0";
        // News 3 is left without a read flag, to tell an unset flag from one stored as false.
        if (id != 3) news.hasRead = false;
        store.insertSchoolNews(news);
    }
    const auto page = store.querySchoolNewsOrderByIdLimitOffset(10, 10);
    ASSERT_EQ(page.size(), 10u);
    // Descending from 25, an offset of 10 skips 25 to 16, so the page of ten runs from 15 down to
    // 6.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(page[i].newsId, 15 - i);
    EXPECT_EQ(page[0].newsTitle, "News 15");
    EXPECT_EQ(page[0].newsUrl, "");  // a NULL text column reads as the empty text...
    EXPECT_EQ(page[0].hasRead, false);

    const auto unsetRead = store.querySchoolNewsByNewsId(3);
    ASSERT_EQ(unsetRead.size(), 1u);
    EXPECT_EQ(unsetRead[0].hasRead, std::nullopt);  // ...and no number: unread

    // Marking the same item twice must leave it read and still a single row, so the update may not
    // toggle the flag or add a row.
    store.updateSchoolNewsWithNewsId(15);
    store.updateSchoolNewsWithNewsId(15);
    const auto opened = store.querySchoolNewsByNewsId(15);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].hasRead, true);
    EXPECT_EQ(store.querySchoolNewsByNewsId(15)[0].newsId, 15);
    EXPECT_TRUE(store.querySchoolNewsByNewsId(99).empty());
}

// Separates a null from a missing key. The null kcid becomes an empty text and the absent newsUrl
// stays unset, but a null hasRead is unset too, as there is no empty value for a flag.
TEST_F(NotifyNewsMarksTest, NewsRowsBecomeRecords) {
    const PelxSchoolNewsModel m = PelxSchoolNewsModel::schoolNewsModelFromDic(
        {{"newsId", Value(7)}, {"kcid", Value::null()}, {"newsTitle", Value("t")}, {"hasRead", Value::null()}});
    EXPECT_EQ(m.newsId, 7);
    EXPECT_EQ(m.kcid, "");
    EXPECT_EQ(m.newsTitle, "t");
    EXPECT_EQ(m.newsUrl, std::nullopt);
    EXPECT_EQ(m.hasRead, std::nullopt);
}

// courseType is the group that marks are looked up by, and dateString is stored in the column
// courseTime. An unset date is kept as NULL.
TEST_F(NotifyNewsMarksTest, MarksAreReadByTermGroup) {
    auto mark = [](const char* name, const char* type, std::optional<std::string> fetched) {
        PelxStudentMarkModel m;
        m.courseName = name;
        m.courseType = type;
        m.courseMark = "85";
        m.dateString = std::move(fetched);
        m.coureID = "C-1";
        return m;
    };
    store.insertStudentMark(mark("高等数学", "一", "2026-03-02 08:00:00"));
    store.insertStudentMark(mark("线性代数", "二", std::nullopt));
    store.insertStudentMark(mark("Rock 'n' roll", "it's", "2026-03-02 08:00:00"));

    const DBRows first = store.selectMarksFromTableForKEY("STUDENT_MARKS_SELECT", "一");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].at("courseName"), Value("高等数学"));
    EXPECT_EQ(first[0].at("courseTime"), Value("2026-03-02 08:00:00"));
    EXPECT_EQ(first[0].at("coureID"), Value("C-1"));
    EXPECT_TRUE(first[0].at("courseEnName").isNull());
    EXPECT_TRUE(store.selectMarksFromTableForKEY("STUDENT_MARKS_SELECT", "二")[0].at("courseTime").isNull());
    EXPECT_EQ(store.selectMarksFromTableForKEY("STUDENT_MARKS_SELECT", "it's").size(), 1u);
    // The key is compared as a plain value. Pasted into the statement, this text would make the
    // condition true for every row and return all three marks.
    EXPECT_TRUE(store.selectMarksFromTableForKEY("STUDENT_MARKS_SELECT", "' OR '1'='1").empty());
}

}  // namespace

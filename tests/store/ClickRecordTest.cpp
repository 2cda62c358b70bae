/*
 * Checks the click record that DBManager keeps in T_CLICK_ONE: a saved click appends a stamp such
 * as 20260302080000 to the column of its key, with '|' between stamps. Each test opens a store on
 * a file in its own temporary folder, under a clock that moves only when the test moves it, so the
 * expected stamps are exact. Opening a store adds an empty placeholder row, so row counts depend
 * on how often the path was opened before. Saving, clearing and clearing after an upload are then
 * judged by reading the rows back.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "DieDuring.h"
#include "platform/foundation/Clock.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"

namespace {

using fnd::Value;

class ClickRecordTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;  // 2026-03-02 08:00:00 in Asia/Shanghai
    std::string path = dir.file("teacherCache.sqlite");

    static Value column(DBManager& store, const char* key, std::size_t row = 0) {
        const DBRows rows = store.selectFromTable("T_CLICK_ONE");
        return row < rows.size() ? rows[row].at(key) : Value();
    }
};

// Counts the statements the connection runs while alive.
class StatementCounter {
public:
    // The trace is set inside a step of the store because the connection belongs to the store's
    // queue. SQLite keeps a raw pointer to this object, and the store must outlive the counter.
    explicit StatementCounter(DBManager& store) : store_(store) {
        store_.inDatabase([this](SqliteConnection& db) {
            sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &StatementCounter::onStatement, this);
        });
    }
    // An empty mask with no callback ends the trace; left on, the next statement would call back
    // into a destroyed counter.
    ~StatementCounter() {
        store_.inDatabase([](SqliteConnection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    }
    int count() const { return count_; }

private:
    static int onStatement(unsigned, void* self, void*, void*) {
        ++static_cast<StatementCounter*>(self)->count_;
        return 0;
    }
    DBManager& store_;
    int count_ = 0;
};

TEST_F(ClickRecordTest, StampsAreAppendedInOrderOfUse) {
    DBManager store(path);
    store.saveClickNumByKey("s_school_news");
    store.saveClickNumByKey("s_school_news");  // same second: two equal stamps
    // 61 seconds carry 08:00:00 over to 08:01:01, so both the minute and the second of the stamp
    // must change.
    clock->advance(61);
    store.saveClickNumByKey("s_school_news");
    store.saveClickNumByKey("s_set_download");
    EXPECT_EQ(column(store, "s_school_news"), Value("20260302080000|20260302080000|20260302080101"));
    EXPECT_EQ(column(store, "s_set_download"), Value("20260302080101"));
    EXPECT_EQ(column(store, "s_school_schedule"), Value(""));
    EXPECT_EQ(column(store, "time"), Value(""));
}

TEST_F(ClickRecordTest, StampsFollowTheDeviceZone) {
    DBManager store(path);
    // 08:00 in Shanghai is midnight UTC of the same day.
    clock->setTimeZone("UTC");
    store.saveClickNumByKey("s_set");
    EXPECT_EQ(column(store, "s_set"), Value("20260302000000"));
}

TEST_F(ClickRecordTest, UnknownKeysChangeNothingAndRunNoStatement) {
    DBManager store(path);
    store.saveClickNumByKey("s_set");
    // Read before the counter exists, so this select is not counted.
    const DBRows before = store.selectFromTable("T_CLICK_ONE");
    StatementCounter counter(store);
    // SQLite ignores case in column names, so S_SET would reach s_set if the store passed it on.
    for (const char* key : {"s_school_classroom", "", "time", "S_SET", "s_set = 'x', time", "s_set;--"})
        store.saveClickNumByKey(key);
    EXPECT_EQ(counter.count(), 0);
    EXPECT_EQ(store.selectFromTable("T_CLICK_ONE"), before);
}

TEST_F(ClickRecordTest, AnEmptyTableRecordsNothingUntilTheNextLaunch) {
    {
        DBManager store(path);
        store.deleteTable("T_CLICK_ONE");
        store.saveClickNumByKey("s_set");
        EXPECT_TRUE(store.selectFromTable("T_CLICK_ONE").empty());
    }
    DBManager relaunched(path);
    // A click only updates rows that exist; this opening has put a placeholder back.
    relaunched.saveClickNumByKey("s_set");
    EXPECT_EQ(column(relaunched, "s_set"), Value("20260302080000"));
}

TEST_F(ClickRecordTest, PlaceholderRowsOfLaterLaunchesGetTheSameValues) {
    { DBManager first(path); }
    DBManager store(path);
    store.saveClickNumByKey("s_interflow");
    EXPECT_EQ(column(store, "s_interflow", 0), Value("20260302080000"));
    EXPECT_EQ(column(store, "s_interflow", 1), Value("20260302080000"));
}

TEST_F(ClickRecordTest, ClearLeavesOneRowStampedWithTheCurrentTime) {
    { DBManager first(path); }
    DBManager store(path);
    store.saveClickNumByKey("s_set");
    clock->advance(3600);
    store.ClearClickTable();
    const DBRows rows = store.selectFromTable("T_CLICK_ONE");
    ASSERT_EQ(rows.size(), 1u);
    // All 72 columns are checked: the click columns are empty again and only time is filled, one
    // hour after 08:00:00.
    for (const auto& [name, value] : rows[0])
        EXPECT_EQ(value, Value(name == "time" ? "2026-03-02 09:00:00" : "")) << name;
}

TEST_F(ClickRecordTest, ColumnUpdatesTakeOnlyClickColumns) {
    DBManager store(path);
    store.updateClickTableValue("s_school_bm", "20260101000000");
    store.updateClickTableTime("2026-01-01 00:00:00");
    store.updateClickTableValue("s_school_bm = 'x', time", "y");
    EXPECT_EQ(column(store, "s_school_bm"), Value("20260101000000"));
    EXPECT_EQ(column(store, "time"), Value("2026-01-01 00:00:00"));
}

TEST_F(ClickRecordTest, ClearIsAtomicWhenTheProcessDiesHalfway) {
    {
        DBManager store(path);
        store.saveClickNumByKey("s_set");
        store.updateClickTableTime("2026-03-01 07:00:00");
    }
    // The delete has run inside the transaction when the new row's insert starts.
    store_test::dieDuring(path, "insert into T_CLICK_ONE", [](DBManager& store) { store.ClearClickTable(); });

    // Opened without DBManager, whose opening would add a third row and spoil the count.
    auto check = SqliteConnection::open(path);
    const DBRows rows = check->query("SELECT s_set, time FROM T_CLICK_ONE").value_or(DBRows{});
    ASSERT_EQ(rows.size(), 2u);  // the record and the child's placeholder, both intact
    EXPECT_EQ(rows[0].at("s_set"), Value("20260302080000"));
    EXPECT_EQ(rows[0].at("time"), Value("2026-03-01 07:00:00"));
    EXPECT_EQ(rows[1].at("time"), Value(""));

    DBManager store(path);
    store.ClearClickTable();
    EXPECT_EQ(store.selectFromTable("T_CLICK_ONE").size(), 1u);
}

}  // namespace

TEST_F(ClickRecordTest, ClearingAfterAnUploadKeepsTheStampsRecordedSince) {
    DBManager store(path);
    store.ClearClickTable();
    store.saveClickNumByKey("s_set");
    store.saveClickNumByKey("s_school_news");
    // The row as an upload would have read it, kept as a copy from before the later clicks.
    const DBRow sent = store.selectFromTable("T_CLICK_ONE").front();
    clock->advance(7);
    store.saveClickNumByKey("s_set");  // after the upload read the row
    store.saveClickNumByKey("s_interflow");
    store.insertClickTable("");  // a later launch's placeholder

    // s_set now holds 20260302080000|20260302080007 and the copy only the first stamp, so the
    // second stays. s_school_news equals its copy and is emptied; s_interflow was empty in the
    // copy and is kept whole.
    store.ClearUploadedClicks(sent);
    const DBRows rows = store.selectFromTable("T_CLICK_ONE");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(column(store, "s_set"), Value(std::string("20260302080007")));
    EXPECT_EQ(column(store, "s_interflow"), Value(std::string("20260302080007")));
    EXPECT_EQ(column(store, "s_school_news"), Value(std::string()));
    EXPECT_EQ(column(store, "time"), Value(std::string("2026-03-02 08:00:07")));

    // Nothing new since the read: the same as a plain clear.
    store.ClearUploadedClicks(store.selectFromTable("T_CLICK_ONE").front());
    EXPECT_EQ(column(store, "s_set"), Value(std::string()));
    EXPECT_EQ(store.selectFromTable("T_CLICK_ONE").size(), 1u);
}

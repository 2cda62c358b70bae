/*
 * Checks how news records turn into the JSON texts kept in the cache tables, and how DBManager
 * stores and replaces those texts. A record passes through cachedTexts to become a text laid out
 * as a full service row, and newsRecordFromStored reads that text back into an equal record. The
 * later tests hand ready-made texts to replaceCacheRows or insertContentTableContentTime and read
 * the rows back with selectFromTable. The two halves share no state, as the record tests need no
 * database.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "store/CachedRows.h"
#include "store/DBManager.h"
#include "store/JSONAutoSerializer.h"
#include "support/store/TempDir.h"

namespace {

using fnd::Value;

// ---- the news records' stored form

template <class Record>
std::string stored(const Record& record) {
    // Relies on one text coming back for one record; at(0) throws if the list is empty.
    return cachedTexts(std::vector<Record>{record}).at(0);
}

TEST(NewsRecordsStored, EveryFieldOfTheServiceRowWithTheRecordsMembersInTheirColumns) {
    TodayItem item;
    item.courseId = "CS201";
    item.name = "数据结构";
    item.teacherId = "5101";
    item.day = "3";
    const std::string text = stored(item);
    auto parsed = fnd::parseJson(text);
    ASSERT_TRUE(parsed && parsed->isMap()) << text;
    EXPECT_EQ(parsed->size(), 34u);  // the nested list and 33 texts, as older files hold them
    EXPECT_EQ((*parsed)["Lesson"], Value("数据结构"));
    EXPECT_EQ((*parsed)["Kcid"], Value("CS201"));
    EXPECT_EQ((*parsed)["Id_"], Value("3"));
    EXPECT_EQ((*parsed)["Extend3"], Value("5101"));
    // Service columns without a value are written as null and not left out, so the row keeps its
    // full width.
    for (const char* key : {"myPs", "Teacher", "XiaoLi_TermStart", "Qdztid", "Extend13"})
        EXPECT_TRUE((*parsed)[key].isNull()) << key;
    // "Id" is no column of this row, so it is absent rather than null; the row's own column is
    // "Id_".
    EXPECT_TRUE((*parsed)["Id"].isAbsent());
    // rfind with position 0 is a prefix test. It looks at the raw text because the lookups by key
    // above say nothing about the order of the columns.
    EXPECT_EQ(text.rfind("{\"myPs\":null,\"Id_\":\"3\",", 0), 0u) << text;  // in the row's order
}

TEST(NewsRecordsStored, ExactBytesForNumbersTextsAndEscapes) {
    DirectoryGroup group;
    group.name = "教务处 a/b \"q\" \\ \n\t";
    group.id = 12;
    // The slash is written as \/ and Chinese text stays as it is. The number 12 has no decimal
    // part, while 2.5 below keeps its own.
    EXPECT_EQ(stored(group), "{\"bname\":\"教务处 a\\/b \\\"q\\\" \\\\ \\n\\t\",\"bid\":12,\"intr\":null}");
    group.id = 2.5;
    group.name.reset();
    EXPECT_EQ(stored(group), "{\"bname\":null,\"bid\":2.5,\"intr\":null}");
}

TEST(NewsRecordsStored, RecordsComeBackAsTheyWentAndOlderRowsReadByTheirColumns) {
    CourseTableRow lesson;
    // The empty periods text takes part in the comparison below, so it too has to survive the
    // round trip.
    lesson.week = "2", lesson.periods = "", lesson.schoolYear = "2025-2026-2";
    for (const std::string name :
         {"say \"hi\"", "C:\\dir\\x", "line1\nline2\r\n", "a/b</script>", "\b\f\x01", "星期一"}) {
        lesson.name = name;
        EXPECT_EQ(newsRecordFromStored<CourseTableRow>(stored(lesson)), lesson) << name;
    }
    DirectoryGroup group{.name = "校医院", .id = 12, .numbers = "010-62000120,120"};
    EXPECT_EQ(newsRecordFromStored<DirectoryGroup>(stored(group)), group);

    // A number where a text is kept reads as its digits; null, other kinds and missing
    // columns as absent; the columns of other operations are not the record's.
    const auto item = newsRecordFromStored<TodayItem>(
        R"({"Lesson":"高等数学","Id_":3,"Teacher":null,"Classroom":true,"Week":"5","Extend1":"原第7周"})");
    EXPECT_EQ(item.name, NewsText("高等数学"));
    EXPECT_EQ(item.day, NewsText("3"));
    EXPECT_TRUE(item.tomorrow());
    EXPECT_EQ(item.teacher, std::nullopt);
    EXPECT_EQ(item.classroom, std::nullopt);
    EXPECT_EQ(item.rescheduledFrom, NewsText("原第7周"));
    EXPECT_FALSE(item.rescheduled());
    // The conversion goes one way: a number can fill a text field, but the text "3" does not fill
    // the numeric id.
    EXPECT_EQ(newsRecordFromStored<DirectoryGroup>(R"({"bname":"教务处","bid":"3"})").id, std::nullopt);

    // An array, a bare number, a cut-off object and an empty text give a record with nothing set
    // instead of an error.
    for (const char* text : {"[1,2]", "3", "{\"Kcid\":", ""})
        EXPECT_EQ(newsRecordFromStored<TodayItem>(text), TodayItem{}) << text;
}

TEST(NewsRecordsStored, AnAnswerLogsItsFieldsOnceAndHowManyRowsItHad) {
    fnd::LogCapture log;
    DirectoryGroup group;
    group.name = "教务处";
    const std::vector<DirectoryGroup> groups(500, group);
    // The 500 rows give four log lines: one for each of the three fields and one with the count.
    // Logging per row would make the list below far longer.
    EXPECT_EQ(cachedTexts(groups).size(), 500u);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"bname T@\"NSString\",&,N,V_bname\n", "bid T@\"NSNumber\",&,N,V_bid\n",
                                        "intr T@\"NSString\",&,N,V_intr\n",
                                        "JSONAutoSerializer: 500 rows of PELXNewsService_GroupName"}));
    fnd::LogCapture none;
    EXPECT_TRUE(cachedTexts(std::vector<SummaryItem>{}).empty());
    // With no rows there is neither a field line nor a record name, just the count.
    EXPECT_EQ(none.lines(), std::vector<std::string>{"JSONAutoSerializer: 0 rows"});
}

TEST(NewsRecordsStored, EveryColumnIsAFieldOfItsStoredRowAndNoFieldIsHeldTwice) {
    // The argument serves just to name the record type; its values are not looked at.
    const auto check = [](auto record) {
        using Record = decltype(record);
        std::set<std::string_view> keys;
        for (const auto& column : Record::columns()) {
            // insert reports false for a key already in the set, so a column named twice fails
            // here.
            EXPECT_TRUE(keys.insert(column.key).second) << column.key;
            const auto& fields = Record::layout().fields;
            EXPECT_TRUE(std::any_of(fields.begin(), fields.end(), [&](const auto& f) { return f.name == column.key; }))
                << column.key;
            // The two sides are booleans, so this is an exclusive or: a column has a text member
            // or a number member, not both and not neither.
            EXPECT_NE(column.text == nullptr, column.number == nullptr) << column.key;
        }
    };
    check(TodayItem{}), check(CourseTableRow{}), check(CourseChapter{}), check(SummaryItem{});
    check(NextTermCourse{}), check(ExamArrangement{}), check(SecondClassroomEntry{}), check(FreeRoom{});
    check(DirectoryGroup{}), check(ClassLesson{}), check(Lecture{}), check(QuizPaper{}), check(QuizQuestion{});
}

// Members are built in the order written and destroyed in reverse, so the directory is there
// before the store opens its file and goes after the store has closed. The manual clock is
// likewise in place before the store is built.
class CacheRowsTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;
    DBManager store{dir.file("teacherCache.sqlite")};
};

TEST_F(CacheRowsTest, ARefreshReplacesTheRowsInAnswerOrder) {
    store.replaceCacheRows("T_DEPTPHONE", {"{\"a\":1}", "{\"a\":2}"}, "2026-03-01 10:00:00");
    // The second list is longer than the first, so rows left over from the first would show as
    // five instead of three.
    store.replaceCacheRows("T_DEPTPHONE", {"{\"b\":1}", "{\"b\":2}", "{\"b\":3}"}, "2026-03-02 10:00:00");
    auto rows = store.selectFromTable("T_DEPTPHONE");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["content"], Value("{\"b\":1}"));
    EXPECT_EQ(rows[2]["content"], Value("{\"b\":3}"));
    EXPECT_EQ(rows[1]["time"], Value("2026-03-02 10:00:00"));
}

TEST_F(CacheRowsTest, AFetchWithoutRowsKeepsTheOldRowsAndTime) {
    store.replaceCacheRows("T_TODAYLIST", {"{}"}, "2026-03-01 00:00:00");
    // An empty list is no refresh: the old row stays, and so does its time, which keeps telling
    // when the rows were really fetched.
    store.replaceCacheRows("T_TODAYLIST", {}, "2026-03-02 00:00:00");
    auto rows = store.selectFromTable("T_TODAYLIST");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["time"], Value("2026-03-01 00:00:00"));
}

TEST_F(CacheRowsTest, OnlyCacheTablesTakeRows) {
    fnd::LogCapture log;
    store.insertContentTableContentTime("T_GROUP", "{}", "t");
    store.replaceCacheRows("T_SCHOOL_NEWS", {"{}"}, "t");
    // The name has to match a cache table as a whole; beginning with T_SEC is not enough. The
    // insert into T_SEC below also shows that the table still exists.
    store.insertContentTableContentTime("T_SEC; DROP TABLE T_SEC", "{}", "t");
    EXPECT_TRUE(store.selectFromTable("T_GROUP").empty());
    EXPECT_TRUE(log.contains("refused"));
    store.insertContentTableContentTime("T_SEC", "{\"x\":\"it's\"}", "2026-03-01 08:00:00");
    auto rows = store.selectFromTable("T_SEC");
    ASSERT_EQ(rows.size(), 1u);
    // The apostrophe comes back unchanged, so the content did not end a quoted SQL text early.
    EXPECT_EQ(rows[0]["content"], Value("{\"x\":\"it's\"}"));
}

}  // namespace

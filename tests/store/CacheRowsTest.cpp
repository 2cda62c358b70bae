#include <gtest/gtest.h>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "soap/news/PELXNewsServiceRecords.h"
#include "store/DBManager.h"
#include "store/JSONAutoSerializer.h"
#include "support/store/TempDir.h"

namespace {

using fnd::Value;

std::string serialize(const SoapRecord& r) { return JSONAutoSerializer::sharedSerializer().serializeObject(r); }

TEST(JSONAutoSerializer, WritesEveryDeclaredFieldUnderItsOwnNameWithAbsentAsNull) {
    PELXNewsService_PublicStruct row;
    const std::string text = serialize(row);
    auto parsed = fnd::parseJson(text);
    ASSERT_TRUE(parsed && parsed->isMap()) << text;
    EXPECT_EQ(parsed->size(), 34u);  // the nested list and 33 texts
    for (const char* key : {"myPs", "Id_", "XiaoLi_TermStart", "Qdztid", "Extend13"}) {
        EXPECT_TRUE((*parsed)[key].isNull()) << key;
    }
    EXPECT_TRUE((*parsed)["Id"].isAbsent());
    EXPECT_EQ(text.find(' '), std::string::npos);
}

TEST(JSONAutoSerializer, ExactBytesForNumbersTextsAndEscapes) {
    PELXNewsService_GroupName phone;
    phone.bname = "教务处 a/b \"q\" \\ \n\t";
    phone.bid = 12;
    EXPECT_EQ(serialize(phone),
              "{\"bname\":\"教务处 a\\/b \\\"q\\\" \\\\ \\n\\t\",\"bid\":12,\"intr\":null}");
    phone.bid = 2.5;
    phone.bname.reset();
    EXPECT_EQ(serialize(phone), "{\"bname\":null,\"bid\":2.5,\"intr\":null}");
}

TEST(JSONAutoSerializer, TextsComeBackUnchangedThroughAJsonReader) {
    for (const std::string s : {"say \"hi\"", "C:\\dir\\x", "line1\nline2\r\n", "a/b</script>", "\b\f\x01", "星期一"}) {
        PELXNewsService_PublicStruct row;
        row.Lesson = s;
        auto parsed = fnd::parseJson(serialize(row));
        ASSERT_TRUE(parsed);
        EXPECT_EQ((*parsed)["Lesson"], Value(s));
    }
}

TEST(JSONAutoSerializer, LogsOneLinePerField) {
    fnd::LogCapture log;
    PELXNewsService_GroupName phone;
    serialize(phone);
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[1], "bid T@\"NSNumber\",&,N,V_bid\n");
}

class CacheRowsTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;
    DBManager store{dir.file("teacherCache.sqlite")};
};

TEST_F(CacheRowsTest, ARefreshReplacesTheRowsInAnswerOrder) {
    store.replaceCacheRows("T_DEPTPHONE", {"{\"a\":1}", "{\"a\":2}"}, "2026-03-01 10:00:00");
    store.replaceCacheRows("T_DEPTPHONE", {"{\"b\":1}", "{\"b\":2}", "{\"b\":3}"}, "2026-03-02 10:00:00");
    auto rows = store.selectFromTable("T_DEPTPHONE");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["content"], Value("{\"b\":1}"));
    EXPECT_EQ(rows[2]["content"], Value("{\"b\":3}"));
    EXPECT_EQ(rows[1]["time"], Value("2026-03-02 10:00:00"));
}

TEST_F(CacheRowsTest, AFetchWithoutRowsKeepsTheOldRowsAndTime) {
    store.replaceCacheRows("T_TODAYLIST", {"{}"}, "2026-03-01 00:00:00");
    store.replaceCacheRows("T_TODAYLIST", {}, "2026-03-02 00:00:00");
    auto rows = store.selectFromTable("T_TODAYLIST");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["time"], Value("2026-03-01 00:00:00"));
}

TEST_F(CacheRowsTest, OnlyCacheTablesTakeRows) {
    fnd::LogCapture log;
    store.insertContentTableContentTime("T_GROUP", "{}", "t");
    store.replaceCacheRows("T_SCHOOL_NEWS", {"{}"}, "t");
    store.insertContentTableContentTime("T_SEC; DROP TABLE T_SEC", "{}", "t");
    EXPECT_TRUE(store.selectFromTable("T_GROUP").empty());
    EXPECT_TRUE(log.contains("refused"));
    store.insertContentTableContentTime("T_SEC", "{\"x\":\"it's\"}", "2026-03-01 08:00:00");
    auto rows = store.selectFromTable("T_SEC");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["content"], Value("{\"x\":\"it's\"}"));
}

}  // namespace

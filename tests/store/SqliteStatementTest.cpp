// Statements lent by a connection's cache: one held by a caller is never handed to a
// second caller nor finalized under it, whatever the cache does meanwhile.
#include <gtest/gtest.h>

#include <string>

#include "store/SqliteConnection.h"
#include "support/store/TempDir.h"

namespace {

class SqliteStatementTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    std::unique_ptr<SqliteConnection> db = SqliteConnection::open(dir.file("s.sqlite"));
};

TEST_F(SqliteStatementTest, TheSameTextHeldTwiceGivesTwoStatements) {
    ASSERT_TRUE(db);
    SqliteStatement first = db->prepare("SELECT ?");
    SqliteStatement second = db->prepare("SELECT ?");
    ASSERT_TRUE(first && second);
    ASSERT_TRUE(first.bindInteger(1, 1));
    ASSERT_TRUE(second.bindInteger(1, 2));
    ASSERT_TRUE(first.step());
    EXPECT_EQ(first.integerColumn(0), 1);
    ASSERT_TRUE(second.step());
    EXPECT_EQ(second.integerColumn(0), 2);
}

TEST_F(SqliteStatementTest, AHeldStatementOutlivesTheCacheBeingCleared) {
    ASSERT_TRUE(db);
    SqliteStatement held = db->prepare("SELECT 42");
    ASSERT_TRUE(held);
    // Enough other texts to fill the cache, which then clears what it may.
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(db->execute("SELECT " + std::to_string(i)));
    ASSERT_TRUE(held.step());
    EXPECT_EQ(held.integerColumn(0), 42);
    // Run to its end, it is still held until it goes.
    EXPECT_FALSE(held.step());
    for (int i = 300; i < 600; ++i) ASSERT_TRUE(db->execute("SELECT " + std::to_string(i)));
    EXPECT_FALSE(held.failed());
}

}  // namespace

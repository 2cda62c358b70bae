/*
 * Checks the text made from a row of clicks: keys follow a fixed column order rather than the
 * order of use, every part is joined by a bar, and a NULL column gives no text at all instead of
 * an empty one.
 */
#include <gtest/gtest.h>

#include "facade/MainCalls.h"

TEST(ClickRecordText, KeysInColumnOrderEachStampOnceWithoutTrailingBar) {
    using fnd::Value;
    auto text = [](DBRow row) { return MainCalls::clickRecordText(row); };
    // An empty stamp list and a key that is no column, such as time, add nothing, so the result is
    // an empty text and not a missing one.
    EXPECT_EQ(text({}), std::string());
    EXPECT_EQ(text({{"s_set", Value(std::string())}, {"time", Value(std::string("x"))}}), std::string());
    // A column with several stamps repeats its key before each of them, so a|b further down
    // becomes two pairs.
    EXPECT_EQ(text({{"s_set", Value(std::string("c"))}}), std::string("s_set|c"));
    // s_set was used first but its column comes after the timetable's.
    EXPECT_EQ(text({{"s_set", Value(std::string("c"))},
                    {"s_school_schedule", Value(std::string("a|b"))},
                    {"unknown", Value(std::string("z"))}}),
              std::string("s_school_schedule|a|s_school_schedule|b|s_set|c"));
    EXPECT_EQ(text({{"s_set_clearcache", Value(std::string("1"))},
                    {"s_set_sound", Value(std::string("2"))},
                    {"s_set_download", Value(std::string("3"))}}),
              std::string("s_set_clearcache|1|s_set_sound|2|s_set_download|3"));
    // A NULL column stops the upload before anything is sent.
    EXPECT_EQ(text({{"s_set", Value(std::string("c"))}, {"s_school_news", Value::null()}}), std::nullopt);
}

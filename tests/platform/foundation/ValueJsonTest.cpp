#include <gtest/gtest.h>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"

#include <vector>

using namespace fnd;

TEST(Json, NullAndAbsentStayApart) {
    auto v = parseJson(R"({"a":null,"b":1,"c":[1.5,"x",true,null],"d":{}})");
    ASSERT_TRUE(v);
    EXPECT_TRUE((*v)["a"].isNull());
    EXPECT_TRUE((*v)["missing"].isAbsent());
    EXPECT_TRUE((*v)["b"].isInteger());
    EXPECT_TRUE((*v)["c"][0].isReal());
    EXPECT_TRUE((*v)["c"][3].isNull());
    EXPECT_TRUE((*v)["c"][9].isAbsent());

    ValueMap m{{"n", Value::null()}, {"gone", Value()}, {"t", "文"}};
    EXPECT_EQ(toJson(Value(m)), R"({"n":null,"t":"文"})");
    EXPECT_EQ(toJson(Value()), "null");
    EXPECT_EQ(*parseJson(toJson(*v)), *v);
}

TEST(Json, MalformedAndHostileInputIsAnErrorNotACrash) {
    for (const std::string& bad : std::vector<std::string>{"", "{", "[1,]", "{\"a\" 1}", "nul", std::string(100000, '[')}) {
        std::string error;
        EXPECT_FALSE(parseJson(bad, &error)) << bad.substr(0, 20);
        EXPECT_FALSE(error.empty());
    }
}

TEST(Base64, RoundTripsAndRejectsGarbage) {
    for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        auto d = base64Decode(base64Encode(s));
        ASSERT_TRUE(d);
        EXPECT_EQ(std::string(d->begin(), d->end()), s);
    }
    EXPECT_EQ(base64Encode(std::string("foobar")), "Zm9vYmFy");
    EXPECT_TRUE(base64Decode("Zm9v\nYmFy"));
    EXPECT_FALSE(base64Decode("Zm9v*mFy"));
    EXPECT_FALSE(base64Decode("Zg==Zg=="));
}

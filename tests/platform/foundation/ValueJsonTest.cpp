#include <gtest/gtest.h>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"

#include <stdexcept>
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

TEST(Value, CopiesAreIndependentAndKindsConvertOnlyAsDocumented) {
    Value a(ValueMap{{"list", ValueList{1, 2}}});
    Value b = a;
    b.mutableMap()["list"].mutableList().push_back(3);
    b.mutableMap()["new"] = "x";
    EXPECT_EQ(a["list"].size(), 2u);  // the copy's change did not reach the original
    EXPECT_TRUE(a["new"].isAbsent());
    EXPECT_EQ(b["list"].size(), 3u);

    Value absent;
    absent.mutableList().push_back(Value::null());
    EXPECT_TRUE(absent.isList());
    Value text("t");
    EXPECT_THROW(text.mutableMap(), std::logic_error);

    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value::null(), Value());
    EXPECT_EQ(Value(2.9).integer(), 2);
    EXPECT_FALSE(Value(1e300).integer());
    EXPECT_EQ(Value(true).integer(), 1);
    EXPECT_FALSE(Value("1").integer());
    EXPECT_EQ(Value(0.0).boolean(), false);
}

/*
 * Pins down how JSON text becomes a Value tree and back, and how Values, Base64 text and split
 * strings behave at their edges. The parser cases check both outcomes: a result that tests true
 * and is then walked with keys and indexes, or a false result with a message in the caller's error
 * string. The later cases build Values directly and check copying, comparison and conversion,
 * which the parser cases rely on when they compare trees. The tests share no state, so they can
 * run in any order.
 */
#include <gtest/gtest.h>

#include "platform/foundation/Base64.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Value.h"

#include <optional>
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
    // The list has four elements, so index 9 is past its end; that reads as absent, like a missing
    // key, and is distinct from the stored null at index 3.
    EXPECT_TRUE((*v)["c"][9].isAbsent());

    // An absent member is left out of the written object while a null one is kept. With no
    // enclosing object to be left out of, an absent Value is written as null, so absence does not
    // survive a round trip there.
    ValueMap m{{"n", Value::null()}, {"gone", Value()}, {"t", "文"}};
    EXPECT_EQ(toJson(Value(m)), R"({"n":null,"t":"文"})");
    EXPECT_EQ(toJson(Value()), "null");
    EXPECT_EQ(*parseJson(toJson(*v)), *v);
}

TEST(Json, MalformedAndHostileInputIsAnErrorNotACrash) {
    for (const std::string& bad :
         std::vector<std::string>{"", "{", "[1,]", "{\"a\" 1}", "nul", std::string(100000, '[')}) {
        // Declared inside the loop so that a message left by an earlier input cannot satisfy the
        // check for this one.
        std::string error;
        EXPECT_FALSE(parseJson(bad, &error)) << bad.substr(0, 20);
        EXPECT_FALSE(error.empty());
    }
}

// Nesting is bounded at 512 containers, objects and arrays alike, with an error that says
// so; up to the bound the document reads whole.
TEST(Json, NestingUpToTheBoundReadsAndDeeperIsRefusedByName) {
    // The innermost 1 is not a container, so depth counts only brackets: depth 2 gives [[1]] or
    // {"a":{"a":1}}.
    const auto nested = [](std::size_t depth, bool objects) {
        std::string s;
        for (std::size_t i = 0; i < depth; ++i) s += objects ? "{\"a\":" : "[";
        s += "1";
        for (std::size_t i = 0; i < depth; ++i) s += objects ? "}" : "]";
        return s;
    };
    for (bool objects : {false, true}) {
        SCOPED_TRACE(objects ? "objects" : "arrays");
        const auto deepest = parseJson(nested(512, objects));
        ASSERT_TRUE(deepest);
        const Value* v = &*deepest;
        // Goes down one container per step, so 512 steps must land exactly on the 1. The pointer
        // refers into the parsed tree, which has to outlive the walk.
        for (int i = 0; i < 512; ++i) v = objects ? &(*v)["a"] : &(*v)[std::size_t{0}];
        EXPECT_EQ(*v, Value(1));
        // 513 is the first depth refused; 100000 must end with the same message instead of
        // exhausting the stack.
        for (std::size_t depth : {513u, 100000u}) {
            std::string error;
            EXPECT_FALSE(parseJson(nested(depth, objects), &error));
            EXPECT_EQ(error, "JSON nested deeper than 512 levels");
        }
    }
}

TEST(Json, ValuesKeepTheirKindsAndARepeatedKeyKeepsItsLastValue) {
    const auto v = parseJson(R"({"k":1,"big":18446744073709551615,"neg":-9223372036854775808,)"
                             R"("r":2.5,"s":"a\u00e9\n","k":[true,false,{}],"e":[]})");
    ASSERT_TRUE(v);
    // Seven members are written but "k" occurs twice, leaving six entries.
    EXPECT_EQ(v->size(), 6u);
    EXPECT_EQ((*v)["k"], Value(ValueList{true, false, ValueMap{}}));
    EXPECT_TRUE((*v)["big"].isReal());
    EXPECT_EQ((*v)["neg"].integer(), INT64_MIN);
    EXPECT_EQ((*v)["r"], Value(2.5));
    EXPECT_EQ((*v)["s"], Value("a\u00e9\n"));
    EXPECT_TRUE((*v)["e"].isList());
    EXPECT_EQ(parseJson("  \"top\"  "), Value("top"));
    for (const char* bad : {"{} {}", "[1] x", "\"\xff\"", "{\"a\":1,}"}) {
        std::string error;
        EXPECT_FALSE(parseJson(bad, &error)) << bad;
        EXPECT_FALSE(error.empty()) << bad;
    }
}

// A server may cut a UTF-16 pair in half: read for the network, each lone surrogate's
// escape is U+FFFD and the rest of the document stays; by default (our own files) it is
// refused, as before. Pairs, and escapes that only look like one, read as they are.
TEST(Json, ALoneSurrogateReadsAsAReplacementOnlyWhenAsked) {
    const std::string r = "\xEF\xBF\xBD";  // U+FFFD
    struct Case {
        const char* json;
        // An empty optional means refused even in lenient mode, which is different from an empty
        // string being read.
        std::optional<std::string> read;  // the text read in the lenient mode; none: refused
        bool strictReads = false;         // also read by default
    };
    const Case cases[] = {
        {R"("\ud800")", r},
        {R"("\udc00")", r},
        {R"("\uDBFF")", r},
        {R"("a\ud800b")", "a" + r + "b"},
        {R"("x\ud800")", "x" + r},
        {R"("\ud800\u0041")", r + "A"},
        {R"("\ud800\n")", r + "\n"},
        {R"("\ud800\ud800")", r + r},
        {R"("\udc00\ud83d\ude00")", r + "😀"},
        {R"("\ud83d\ude00")", "😀", true},
        {R"("\uD83D\uDE00\uD83D")", "😀" + r},
        {R"("\\ud800")", "\\ud800", true},
        {R"("\\\ud800")", "\\" + r},
        {R"("\u00e9")", "é", true},
        {R"("\ud800)", std::nullopt},         // still unterminated
        {R"("\ud800\uzzzz")", std::nullopt},  // still a bad escape
        {R"(\ud800)", std::nullopt},          // outside a string
        {R"(["\ud800",)", std::nullopt},      // cut short
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        std::string error;
        const auto lenient = parseJson(c.json, &error, LoneSurrogates::Replace);
        if (!c.read) {
            EXPECT_FALSE(lenient);
            EXPECT_FALSE(error.empty());
            continue;
        }
        ASSERT_TRUE(lenient) << error;
        EXPECT_EQ(*lenient, Value(*c.read));
        // Parsed again without the mode argument, so a text with a lone half has to fail here
        // although it was just read.
        EXPECT_EQ(parseJson(c.json).has_value(), c.strictReads);
    }
    // In keys and deep inside, with the rest of the document kept.
    const auto v = parseJson(R"({"\udc00":[{"stanza":"\ud800"},{"stanza":"ok"}]})", nullptr, LoneSurrogates::Replace);
    ASSERT_TRUE(v);
    // The replacement applies to keys too, so the member is found under U+FFFD.
    EXPECT_EQ((*v)[r][0]["stanza"], Value(r));
    EXPECT_EQ((*v)[r][1]["stanza"], Value("ok"));
}

TEST(Base64, RoundTripsAndRejectsGarbage) {
    // Lengths 0 to 6 cover each remainder modulo 3, and so each amount of padding. Empty input
    // must decode to an empty result, not to a failure.
    for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
        auto d = base64Decode(base64Encode(s));
        ASSERT_TRUE(d);
        EXPECT_EQ(std::string(d->begin(), d->end()), s);
    }
    EXPECT_EQ(base64Encode(std::string("foobar")), "Zm9vYmFy");
    // A line break between groups is skipped, whereas a character outside the alphabet, or more
    // data after the padding, fails the whole decode.
    EXPECT_TRUE(base64Decode("Zm9v\nYmFy"));
    EXPECT_FALSE(base64Decode("Zm9v*mFy"));
    EXPECT_FALSE(base64Decode("Zg==Zg=="));
}

TEST(Value, CopiesAreIndependentAndKindsConvertOnlyAsDocumented) {
    Value a(ValueMap{{"list", ValueList{1, 2}}});
    Value b = a;
    // Changes a list nested inside the copied map, so a copy that shared its inner containers
    // would show up in the original.
    b.mutableMap()["list"].mutableList().push_back(3);
    b.mutableMap()["new"] = "x";
    EXPECT_EQ(a["list"].size(), 2u);  // the copy's change did not reach the original
    EXPECT_TRUE(a["new"].isAbsent());
    EXPECT_EQ(b["list"].size(), 3u);

    Value absent;
    // Asking an absent Value for a mutable list turns it into one; a Value already holding text
    // throws instead of being overwritten.
    absent.mutableList().push_back(Value::null());
    EXPECT_TRUE(absent.isList());
    Value text("t");
    EXPECT_THROW(text.mutableMap(), std::logic_error);

    // Integers and reals compare by number, but a boolean never equals 1 even though integer()
    // converts true to 1.
    EXPECT_EQ(Value(1), Value(1.0));
    EXPECT_NE(Value(1), Value(true));
    EXPECT_NE(Value::null(), Value());
    EXPECT_EQ(Value(2.9).integer(), 2);
    // 1e300 does not fit in 64 bits, so there is no result rather than a clamped one; 2.9 fits and
    // is truncated to 2.
    EXPECT_FALSE(Value(1e300).integer());
    EXPECT_EQ(Value(true).integer(), 1);
    EXPECT_FALSE(Value("1").integer());
    EXPECT_EQ(Value(0.0).boolean(), false);
}

TEST(Value, SplitKeepsEveryPieceBetweenSeparators) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // N separators give N+1 pieces, so "a||b|" with three yields four, two of them empty. Empty
    // text is one empty piece, and an empty separator leaves the text whole.
    const Case cases[] = {
        {"", "|", {""}},
        {"a", "|", {"a"}},
        {"1|2#3|4", "#", {"1|2", "3|4"}},
        {"a||b|", "|", {"a", "", "b", ""}},
        {"x|*y|*", "|*", {"x", "y", ""}},
        {"a|b", "", {"a|b"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text, c.separator), c.pieces) << c.text << " at " << c.separator;
}

TEST(Value, LeadingIntegerReadsNumbersAsNumbersOrAsTexts) {
    EXPECT_EQ(leadingInteger(Value(std::int64_t{42})), 42);
    EXPECT_EQ(leadingInteger(Value(12.9)), 12);
    EXPECT_EQ(leadingInteger(Value(true)), 1);
    // Leading spaces are skipped and reading stops at the first character that is no digit. This
    // is looser than integer(), which gives nothing for text; here null, a list or an empty
    // optional yields 0.
    EXPECT_EQ(leadingInteger(Value("  77abc")), 77);
    EXPECT_EQ(leadingInteger(Value::null()), 0);
    EXPECT_EQ(leadingInteger(Value(ValueList{Value(3)})), 0);
    EXPECT_EQ(leadingInteger(std::optional<std::string>()), 0);
    EXPECT_EQ(leadingInteger(std::optional<std::string>("-3|4")), -3);
}

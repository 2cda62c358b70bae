// The result envelope every JSON-answering service shares, and its lenient leaves.
#include <gtest/gtest.h>

#include "soap/evaluation/documents/ResultDocument.h"

namespace {

// text is optional because the first case has no text at all. succeeded is compared only when
// document is true, so its value in the other rows has no effect.
struct EnvelopeCase {
    const char* name;
    std::optional<std::string> text;
    bool document;   // read as a document at all
    bool succeeded;  // and a success
};

}  // namespace

// Two steps decide. resHea must be an object with content, or there is no document, even with rows
// beside it; then ErrorCode must be the text SUCCESS, case included. A code of 1 therefore reads
// as a document that failed.
TEST(ResultDocument, OnlyAFilledHeaderWithExactlySuccessIsASuccess) {
    const EnvelopeCase cases[] = {
        {"missing", std::nullopt, false, false},
        {"empty text", "", false, false},
        {"not JSON", "<html>", false, false},
        {"a list", R"([{"resHea":{"ErrorCode":"SUCCESS"}}])", false, false},
        {"a text", R"("SUCCESS")", false, false},
        {"empty object", "{}", false, false},
        {"no header", R"({"jplbs":[{"kcmc":"x"}]})", false, false},
        {"empty header", R"({"resHea":{},"jplbs":[{"kcmc":"x"}]})", false, false},
        {"header not an object", R"({"resHea":"SUCCESS"})", false, false},
        {"lower case", R"({"resHea":{"ErrorCode":"success"}})", true, false},
        {"another code", R"({"resHea":{"ErrorCode":"NOROW","ErrorMsg":"没有数据"}})", true, false},
        {"code as a number", R"({"resHea":{"ErrorCode":1}})", true, false},
        {"success", R"({"resHea":{"ErrorCode":"SUCCESS"}})", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = ResultDocument::read(c.text);
        ASSERT_EQ(document.has_value(), c.document);
        if (document) {
            EXPECT_EQ(document->succeeded(), c.succeeded);
        }
    }
}

TEST(ResultDocument, PayloadIsReadOnlyOnSuccess) {
    // Both documents in this test carry an ErrorMsg and a str, so the source of actionMessage
    // shows: ErrorMsg after a failure, str after a success. The rows are in this text too, yet
    // payload reports them absent because the code is not SUCCESS.
    auto failed = ResultDocument::read(R"({"resHea":{"ErrorCode":"FAILED","ErrorMsg":"不在评教时间"},
        "jplbs":[{"kcmc":"x"}],"str":"说明"})");
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->payload("jplbs").isAbsent());
    EXPECT_TRUE(failed->payloadRows("jplbs").empty());
    EXPECT_EQ(failed->errorCode(), "FAILED");
    EXPECT_EQ(failed->actionMessage(), "不在评教时间");

    auto done = ResultDocument::read(R"({"resHea":{"ErrorCode":"SUCCESS","ErrorMsg":"ok"},
        "rows":[{"a":"1"},null,"text",[],{"a":"2"}],"str":"已提交"})");
    ASSERT_TRUE(done);
    EXPECT_EQ(done->actionMessage(), "已提交");
    ASSERT_EQ(done->payloadRows("rows").size(), 2u);  // only objects are rows
    // Skipped entries do not count: null, the text and the inner list are passed over, so index 1
    // is the fifth entry of the array.
    EXPECT_EQ(resultdoc::leafText(*done->payloadRows("rows")[1], "a"), "2");
    for (const char* key : {"missing", "str"}) EXPECT_TRUE(done->payloadRows(key).empty()) << key;
}

TEST(ResultDocument, LeavesAreTextsOrNumbersAndAnythingElseIsMissing) {
    auto document = ResultDocument::read(R"({"resHea":{"ErrorCode":"SUCCESS"},"row":{
        "text":"12.5x","int":7,"real":12.5,"whole":3.0,"negative":"  -42 apples","null":null,
        "list":["1"],"object":{"a":"1"},"bool":true,"empty":"","huge":1e300}})");
    ASSERT_TRUE(document);
    const fnd::Value& row = document->payload("row");
    struct Case {
        const char* key;
        std::optional<std::string> text;
        std::int64_t integer;
        double decimal;
    };
    // Numbers come from the start of the text, so 12.5x gives 12.5, and the integer form drops the
    // fraction and gives 12. A number too large for 64 bits stops at INT64_MAX, since converting
    // 1e300 directly is undefined behaviour in C++.
    const Case cases[] = {
        {"text", "12.5x", 12, 12.5},
        {"int", "7", 7, 7},
        {"real", "12.5", 12, 12.5},
        {"whole", "3", 3, 3},
        {"negative", "  -42 apples", -42, -42},
        {"null", std::nullopt, 0, 0},
        {"list", std::nullopt, 0, 0},
        {"object", std::nullopt, 0, 0},
        {"bool", std::nullopt, 0, 0},
        {"empty", "", 0, 0},
        {"absent", std::nullopt, 0, 0},
        {"huge", "1e+300", INT64_MAX, 1e300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(resultdoc::leaf(row, c.key), c.text);
        // leaf keeps a missing value apart from an empty text; leafText gives "" for both.
        EXPECT_EQ(resultdoc::leafText(row, c.key), c.text.value_or(""));
        EXPECT_EQ(resultdoc::leafInteger(row, c.key), c.integer);
        EXPECT_DOUBLE_EQ(resultdoc::leafDecimal(row, c.key), c.decimal);
    }
}

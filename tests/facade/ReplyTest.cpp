// The typed reply on its own: what it holds, and how a reply built from another keeps a
// failure as it was.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "facade/AcademicRecords.h"
#include "facade/Page.h"
#include "facade/Reply.h"
#include "facade/ServiceCall.h"

TEST(Reply, HoldsOneOfAValueARefusalOrWhyNoAnswerCame) {
    const Reply<std::string> answered("1|2");
    EXPECT_TRUE(answered);
    EXPECT_EQ(*answered, "1|2");
    // The arrow reaches the members of the held value, here the three characters of "1|2".
    EXPECT_EQ(answered->size(), 3u);
    EXPECT_FALSE(answered.refused());
    EXPECT_EQ(answered.noAnswer(), std::nullopt);

    const Reply<std::string> refused(Refusal{"密码错误", -1});
    EXPECT_FALSE(refused);
    EXPECT_TRUE(refused.refusedWith(-1));
    // Being refused is not enough for refusedWith; the code must match as well, and -1 is not 0.
    EXPECT_FALSE(refused.refusedWith(0));
    EXPECT_EQ(refused.refusal().reason, "密码错误");
    // A refusal is an answer, so it gives no reason for a missing one. The two kinds of failure
    // exclude each other.
    EXPECT_EQ(refused.noAnswer(), std::nullopt);
    EXPECT_EQ(refused.valueOr("none"), "none");
    // Turning a reply into an optional drops the reason and the code, so a caller who needs them
    // must read the refusal first.
    EXPECT_EQ(refused.asOptional(), std::nullopt);

    const Reply<void> timedOut(NoAnswer::TimedOut);
    EXPECT_FALSE(timedOut);
    EXPECT_FALSE(timedOut.refused());
    EXPECT_EQ(timedOut.noAnswer(), NoAnswer::TimedOut);
    // With no value to hold, a default-made Reply<void> stands for success. That is why a step can
    // return empty braces when it went well.
    EXPECT_TRUE(Reply<void>());
}

TEST(Reply, ThenReadsTheValueAndCarriesAFailureOn) {
    auto size = [](const std::string& text) { return text.size(); };
    // The step changes the type of the reply from text to size: "abc" becomes 3.
    EXPECT_EQ(Reply<std::string>("abc").then(size), Reply<std::size_t>(3));
    // There is no text to measure here, so the failure moves to the new type unchanged, with both
    // its reason "no" and its code 7.
    EXPECT_EQ(Reply<std::string>(Refusal{"no", 7}).then(size), Reply<std::size_t>(Refusal{"no", 7}));
    EXPECT_EQ(Reply<std::string>(NoAnswer::NotReached).then(size), Reply<std::size_t>(NoAnswer::NotReached));

    // A step that may fail itself gives its own reply, not a reply in a reply.
    auto yes = [](const std::string& text) -> Reply<void> {
        // The empty braces make a default Reply<void>, which counts as success.
        if (text == "true") return {};
        return Refusal{text};
    };
    EXPECT_TRUE(Reply<std::string>("true").then(yes));
    EXPECT_EQ(Reply<std::string>("false").then(yes), Reply<void>(Refusal{"false"}));
    EXPECT_EQ(Reply<std::string>(NoAnswer::Unreadable).then(yes), Reply<void>(NoAnswer::Unreadable));

    // failureOf moves a failure to another value type without a step to run, for code that has
    // already seen that the reply failed.
    EXPECT_EQ(Reply<int>::failureOf(Reply<std::string>(NoAnswer::TimedOut)), Reply<int>(NoAnswer::TimedOut));
}

// The evaluation, registration and deferral services answer JSON texts; what each kind of
// text becomes, and a failure before any text stays what it was.
TEST(Reply, AJsonResultDocumentIsReadAsTheSchoolsVerdict) {
    using facade_detail::documentOf;
    struct Case {
        const char* text;
        Reply<std::string> expected;  // the document's "str" when answered
    };
    // An empty text is Unreadable, while a single space is already a text and so NotADocument, as
    // are an array and an empty object. An object without an ErrorCode is refused with
    // kNoResultHeader. The code is compared with its case: "success" is a refusal, "SUCCESS" an
    // answer.
    const Case cases[] = {
        {"", NoAnswer::Unreadable},
        {"not json", NoAnswer::NotADocument},
        {"[1,2]", NoAnswer::NotADocument},
        {"{}", NoAnswer::NotADocument},
        {" ", NoAnswer::NotADocument},
        {R"({"str":"x"})", Refusal{"", kNoResultHeader}},
        {R"({"resHea":{}})", Refusal{"", kNoResultHeader}},
        {R"({"resHea":{"ErrorCode":"FAIL","ErrorMsg":"已过期"}})", Refusal{"已过期"}},
        {R"({"resHea":{"ErrorCode":"success"}})", Refusal{""}},
        {R"({"resHea":{"ErrorCode":"SUCCESS"},"str":"好"})", std::string("好")},
    };
    for (const auto& c : cases) {
        // A successful document may lack "str"; it then shows as an empty text here instead of
        // failing.
        const auto read = documentOf(std::string(c.text)).then([](const ResultDocument& d) {
            return d.str().value_or("");
        });
        EXPECT_EQ(read, c.expected) << c.text;
    }
    // A failure that came before any text passes through documentOf as it was and is not turned
    // into a complaint about the document.
    EXPECT_EQ(documentOf(NoAnswer::TimedOut).noAnswer(), NoAnswer::TimedOut);
    EXPECT_EQ(documentOf(Refusal{"no"}).refusal().reason, "no");
}

TEST(Page, AListEndsOnAShortPageOrOnAnEmptyOneAsItsRuleSays) {
    // The lengths 20, 19 and 0 lie on both sides of the page size of 20 and at the empty edge,
    // where the two rules differ.
    const std::vector<int> full(20, 1), shortPage(19, 1), none;
    struct Case {
        const char* what;
        Page<int> page;
        bool more;
    };
    // The rules disagree twice. Nineteen rows end the list under pageOfSize but not under
    // pageUntilEmpty, and no rows end it under pageUntilEmpty but not under pageOfSize.
    const Case cases[] = {
        {"a full page of twenty", pageOfSize(full, 20), true},
        {"a page of nineteen is the last", pageOfSize(shortPage, 20), false},
        {"an empty page says nothing of the end", pageOfSize(none, 20), true},
        {"a page with rows", pageUntilEmpty(shortPage), true},
        {"the first empty page ends the list", pageUntilEmpty(none), false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.page.more, c.more) << c.what;
    EXPECT_EQ(pageOfSize(none, 20, "没有课程").note, "没有课程");
}

// The course-registration and exam-deferral documents the screens read.
#include <gtest/gtest.h>

#include "facade/ResultReaders.h"

namespace {

// The payload follows the header after a comma, so it must be one or more JSON members without
// outer braces. A gtest ASSERT cannot be used in a function that returns a value, so the
// dereference relies on a well-formed payload.
ResultDocument success(const std::string& payload) {
    auto document = ResultDocument::read(R"({"resHea":{"ErrorCode":"SUCCESS","ErrorMsg":""},)" + payload + "}");
    EXPECT_TRUE(document);
    return *document;
}

// The commas go between the rows only: rows(2) gives {"kcmc":"c0"},{"kcmc":"c1"} and rows(0) an
// empty text.
std::string rows(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += std::string(i ? "," : "") + R"({"kcmc":"c)" + std::to_string(i) + R"("})";
    return out;
}

}  // namespace

TEST(RegistrationDocuments, StagesInOrderAndOnlyTheFirstCreditObject) {
    // The ids and credits come partly as texts and partly as bare numbers, such as 302 and 2, and
    // must be read as the same kind of text. The 99 in the second credit object must not show up.
    auto overview = readSelectionOverview(success(R"("xkjd":[{"xkjdmc":"第一轮选课","xkjdid":"301"},
        {"xkjdmc":"补退选","xkjdid":302}],"xfyqs":[{"yxgxxf":"8","gxxf":"4","yxzxxf":"6","zxxf":2},
        {"yxgxxf":"99"}])"));
    ASSERT_TRUE(overview);
    ASSERT_EQ(overview->stages.size(), 2u);
    EXPECT_EQ(overview->stages[0].xkjdmc, "第一轮选课");
    EXPECT_EQ(overview->stages[1].xkjdid, "302");
    ASSERT_TRUE(overview->credits);
    EXPECT_EQ(overview->credits->yxgxxf, "8");
    EXPECT_EQ(overview->credits->zxxf, "2");

    // A null list and an empty one both mean that there is nothing; neither makes the document
    // unreadable.
    auto none = readSelectionOverview(success(R"("xkjd":null,"xfyqs":[])"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->stages.empty());
    EXPECT_FALSE(none->credits);
}

TEST(RegistrationDocuments, ArrearsCheck) {
    // A row is blocked when jfkz is 1 and qfje is above zero. So 1 with 12.5 blocks, while 0 with
    // 12.5, 1 with 0, 1 with -3 and 1 without an amount do not. Bare numbers and texts with spaces
    // around them count alike.
    const struct {
        // Both values are raw JSON with their own quotes, so that a case can give "1" as a text or
        // 1 as a number.
        const char* jfkz;
        const char* qfje;  // nullptr: none
        bool blocked;
    } cases[] = {
        {R"("1")", R"("0")", false},     {R"("1")", R"("12.5")", true}, {R"("0")", R"("12.5")", false},
        {R"("1")", nullptr, false},      {"1", "12.5", true},           {R"("1")", R"("-3")", false},
        {R"(" 1 ")", R"("0.01")", true},
    };
    for (const auto& c : cases) {
        std::string row = R"({"kcmc":"x","jfkz":)" + std::string(c.jfkz) +
                          (c.qfje ? std::string(R"(,"qfje":)") + c.qfje : "") + "}";
        SCOPED_TRACE(row);
        auto page = readRegistrationPage(success(R"("kcs":[)" + row + "]"));
        // The row count is part of the assertion because rows[0] is read next.
        ASSERT_TRUE(page && page->rows.size() == 1);
        EXPECT_EQ(page->rows[0].blockedByArrears(), c.blocked);
    }
}

TEST(RegistrationDocuments, DropRuleAndTheValuesSentBack) {
    // Of the four rows only the one with sfkt "0" may not be dropped. The value "1", an empty text
    // and a missing field all allow it.
    auto page = readRegistrationPage(success(R"("kcs":[
        {"kcmc":"数据结构","sfkt":"0","kcid":"K1","xzrs":"35","xxrs":"40","clfs":"1","id":"88","xsid":"x1"},
        {"kcmc":"网球","sfkt":"1"},{"kcmc":"诗词","sfkt":""},{"kcmc":"围棋","kcid":null,"xzrs":"很多"}])"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->rows.size(), 4u);
    EXPECT_FALSE(page->rows[0].mayDrop());
    for (int i : {1, 2, 3}) EXPECT_TRUE(page->rows[i].mayDrop()) << i;
    EXPECT_EQ(page->rows[1].sfktValue(), 1);
    EXPECT_EQ(page->rows[0].xzrs, 35);
    EXPECT_EQ(page->rows[0].xxrs, 40);
    EXPECT_EQ(page->rows[0].clfs, 1);
    EXPECT_EQ(page->rows[0].id, "88");
    // A count that is not a number, here 很多, reads as 0 and does not cost the row.
    EXPECT_EQ(page->rows[3].xzrs, 0);
    EXPECT_FALSE(page->rows[3].kcid);  // null is left out of a request, never "(null)"
}

TEST(RegistrationDocuments, APageHoldsItsRowsOrTheSchoolsWordsForNone) {
    auto full = readRegistrationPage(success(R"("kcs":[)" + rows(20) + "]"));
    ASSERT_TRUE(full);
    EXPECT_EQ(full->rows.size(), 20u);
    // An empty list is still a page that was read; the words to show in its place come from "str".
    auto empty = readRegistrationPage(success(R"("kcs":[],"str":"当前没有可选课程")"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->rows.empty());
    EXPECT_EQ(empty->message, "当前没有可选课程");
}

TEST(RegistrationDocuments, SixListsAndTheirActions) {
    using K = RegistrationList::Kind;
    // A nullptr means that the list has no such value, and the comparison below takes that as a
    // value of its own.
    const struct {
        K kind;
        const char *operation, *type, *xklb, *action, *actionType;
    } expected[] = {
        {K::SelectedCourses, "Yxkc", "9", "20", "Xkbm_tx", "9"},
        {K::StageCourses, "Kxkc", "9", nullptr, "Xk_xktj", nullptr},
        {K::RestudyRegistrations, "Yxkc", "10", "1", "Xkbm_tx", "10"},
        {K::OpenRestudyCourses, "Kxkc", "10", "1", "Cxbm_tjxq", nullptr},
        {K::GradeExamRegistrations, "Yxkc", "11", "1", "Xkbm_tx", "11"},
        {K::OpenGradeExams, "Kxkc", "11", "1", "kjbm_tjxq", nullptr},
    };
    // Comparing the pointers of two literals would not compare their texts, so strings are built
    // when both are present. Otherwise the pointers are compared, which makes two nulls equal and
    // a null different from any text.
    auto same = [](const char* a, const char* b) { return a && b ? std::string(a) == b : a == b; };
    for (const auto& e : expected) {
        const RegistrationList& list = RegistrationList::of(e.kind);
        SCOPED_TRACE(std::string(e.operation) + " " + e.type);
        EXPECT_EQ(list.kind, e.kind);
        EXPECT_TRUE(same(list.operation, e.operation));
        EXPECT_TRUE(same(list.type, e.type));
        EXPECT_TRUE(same(list.xklb, e.xklb));
        EXPECT_TRUE(same(list.action, e.action));
        EXPECT_TRUE(same(list.actionType, e.actionType));
    }
}

TEST(RegistrationDocuments, ActionAnswersSpeakWithStrOnSuccessAndErrorMsgOnFailure) {
    EXPECT_EQ(success(R"("str":"选课成功")").actionMessage(), "选课成功");
    // The "str" of a failed document is there to be ignored; if it were used, the message would be
    // "x" instead of 人数已满.
    auto failed = ResultDocument::read(R"({"resHea":{"ErrorCode":"FAILED","ErrorMsg":"人数已满"},"str":"x"})");
    ASSERT_TRUE(failed);
    EXPECT_EQ(failed->actionMessage(), "人数已满");
}

TEST(DeferralDocuments, TheQueryFormsChoices) {
    auto query = readDeferralQuery(success(R"("xnxqs":["2026-2027-1","2025-2026-2"],
        "hkhd":[{"hdmc":"期末考试缓考","cjid":"C7"}],
        "hkzt":[{"dmmc":"可申请","dm":"0"},{"dmmc":"待审核","dm":"3"},{"dmmc":"已通过","dm":"5"}])"));
    ASSERT_TRUE(query);
    // The first term in the list becomes the chosen one, so the order in which the school sends
    // the terms matters.
    EXPECT_EQ(query->term, "2026-2027-1");
    ASSERT_EQ(query->activities.size(), 1u);
    EXPECT_EQ(query->activities[0].cjid, "C7");
    ASSERT_EQ(query->states.size(), 3u);
    EXPECT_EQ(query->states[1].dmmc, "待审核");  // the name is what goes back
    // The action follows from the code in dm: 0 allows applying, 3 sending on or deleting, and 5
    // only display.
    EXPECT_EQ(query->states[0].action(), DeferralAction::Apply);
    EXPECT_EQ(query->states[1].action(), DeferralAction::SendOnOrDelete);
    EXPECT_EQ(query->states[2].action(), DeferralAction::DisplayOnly);

    auto bare = readDeferralQuery(success(R"("xnxqs":[])"));
    ASSERT_TRUE(bare);
    // With no terms there is no first one to choose, so the term stays unset and the form is still
    // read.
    EXPECT_FALSE(bare->term);
}

TEST(DeferralDocuments, CourseRowsAndPages) {
    auto page = readDeferralPage(success(R"("hkkc":[{"kcmc":"大学物理","ksfs":"闭卷","cjbs":"正常",
        "hkyy":"病假","ksqid":"Q1","xnxq":"2026-2027-1"},{"kcmc":"体育","ksqid":5,"hkyy":null}])"));
    ASSERT_TRUE(page);
    ASSERT_EQ(page->rows.size(), 2u);
    EXPECT_EQ(page->rows[0].hkyy, "病假");
    EXPECT_EQ(page->rows[0].xnxq, "2026-2027-1");
    // The id arrives as the bare number 5 and is kept as text, like the ids that come quoted.
    EXPECT_EQ(page->rows[1].ksqid, "5");
    EXPECT_FALSE(page->rows[1].hkyy);

    auto none = readDeferralPage(success(R"("hkkc":null)"));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->rows.empty());
    auto failed = ResultDocument::read(R"({"resHea":{"ErrorCode":"NOROW"},"hkkc":[{"kcmc":"x"}]})");
    ASSERT_TRUE(failed);
    // The document can be read and even has a row, but its ErrorCode is not SUCCESS, so the reader
    // gives no page.
    EXPECT_FALSE(readDeferralPage(*failed));
}

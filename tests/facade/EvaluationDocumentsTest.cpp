// The four evaluation documents the screens read, and the two texts a filled-in form is
// sent back as.
#include <gtest/gtest.h>

#include "facade/ResultReaders.h"

namespace {

// Wraps the payload, which is a run of JSON members without outer braces, in a document whose
// header reports success. The comma is added only for a payload that has something in it, as a
// trailing comma would not be valid JSON. The check is an EXPECT because a fatal assertion cannot
// be used in a function that returns a value.
ResultDocument documentOf(const std::string& payload) {
    auto document = ResultDocument::read(R"({"resHea":{"ErrorCode":"SUCCESS","ErrorMsg":"提交成功"})" +
                                         (payload.empty() ? std::string() : "," + payload) + "}");
    EXPECT_TRUE(document);
    return *document;
}

std::vector<std::string> labelsOf(const EvaluationCriterion& c) {
    std::vector<std::string> labels;
    for (const auto& o : c.options) labels.push_back(o.mc);
    return labels;
}

// Score criteria (备课充分, 讲解清楚) and choice criteria (总体评价, English) alternate here, with an empty
// and a null option list between them, so a reader that merely kept the document's order would
// fail. The identifiers vary too: texts, the number 7, an empty one, and none at all for 一般.
const char* const kForm = R"("pjzbs":[
    {"pjzbmc":"备课充分","mxlist":[{"mc":"10分","pj0601id":"1"},{"mc":"8分","pj0601id":"2"},
        {"mc":"6分","pj0601id":"3"},{"mc":"4分","pj0601id":"4"},{"mc":"2分","pj0601id":"5"}]},
    {"pjzbmc":"总体评价","mxlist":[{"mc":"满意","pj0601id":"11"},{"mc":"","pj0601id":""},{"mc":"一般"}]},
    {"pjzbmc":"没有选项","mxlist":[]},
    {"pjzbmc":"选项为空","mxlist":null},
    {"pjzbmc":"讲解清楚","mxlist":[{"mc":"5 points","pj0601id":7},{"mc":"3","pj0601id":"8"}]},
    {"pjzbmc":"English","mxlist":[{"mc":"Agree","pj0601id":"12"}]}],
  "pjjys":[{"jymc":"优点","pj03id":"3"},{"jymc":"建议","pj03id":"4"}])";

}  // namespace

TEST(EvaluationDocuments, CourseListMarksEvaluatedRowsAndKeepsTheExplanation) {
    auto list = readJxpcCourseList(documentOf(R"("str":"请在期末前完成评教","jplbs":[
        {"kcmc":"高等数学","kch":"MA101","skjs":"李老师","zpf":"95","pjpcmc":"期末评教","kssj":"2026-12-01",
         "jssj":"2026-12-20","yp":"是","pj01id":"5","pj0502id":"31","pj09id":"900"},
        {"kcmc":"大学英语","yp":"否","pj01id":6,"pj0502id":null},
        {"kcmc":"体育"}])"));
    ASSERT_TRUE(list);
    EXPECT_EQ(list->explanation, "请在期末前完成评教");
    ASSERT_EQ(list->rows.size(), 3u);
    const auto& first = list->rows[0];
    EXPECT_TRUE(first.evaluated());
    EXPECT_EQ(first.kcmc, "高等数学");
    EXPECT_EQ(first.skjs, "李老师");
    EXPECT_EQ(first.jssj, "2026-12-20");
    EXPECT_EQ(first.pj09id, "900");
    // A yp of 否 and a missing yp, as in the third row, both count as not evaluated.
    EXPECT_FALSE(list->rows[1].evaluated());
    EXPECT_EQ(list->rows[1].pj01id, "6");  // a number is its decimal text
    EXPECT_FALSE(list->rows[1].pj0502id);  // null stays missing, never "(null)"
    EXPECT_FALSE(list->rows[2].evaluated());

    // A null list reads as no rows, and the explanation is still taken.
    auto noRows = readJxpcCourseList(documentOf(R"("jplbs":null,"str":"说明")"));
    ASSERT_TRUE(noRows);
    EXPECT_TRUE(noRows->rows.empty());
    EXPECT_EQ(noRows->explanation, "说明");

    // The failure header decides: the document itself can be read, but its row is not handed on.
    auto failed = ResultDocument::read(R"({"resHea":{"ErrorCode":"NOROW"},"jplbs":[{"kcmc":"x"}]})");
    ASSERT_TRUE(failed);
    EXPECT_FALSE(readJxpcCourseList(*failed));
}

TEST(EvaluationDocuments, FormPutsScoresFirstAndSkipsCriteriaWithoutOptions) {
    auto form = readEvaluationForm(documentOf(kForm));
    ASSERT_TRUE(form);
    ASSERT_EQ(form->scoreCriteria.size(), 2u);
    EXPECT_EQ(form->scoreCriteria[0].pjzbmc, "备课充分");
    // Five options give index 5 - 4 = 1, which is 8分 with identifier 2.
    EXPECT_EQ(form->scoreCriteria[0].chosen, 1u);  // the fourth option from the end
    EXPECT_EQ(form->scoreCriteria[1].pjzbmc, "讲解清楚");
    EXPECT_EQ(form->scoreCriteria[1].chosen, 0u);  // fewer than four: the first
    ASSERT_EQ(form->choiceCriteria.size(), 2u);
    EXPECT_EQ(form->choiceCriteria[0].pjzbmc, "总体评价");
    // The option with the empty label keeps its place, so the indexes given to choose match the
    // positions in the document.
    EXPECT_EQ(labelsOf(form->choiceCriteria[0]), (std::vector<std::string>{"满意", "", "一般"}));
    EXPECT_FALSE(form->choiceCriteria[0].chosen);
    EXPECT_EQ(form->choiceCriteria[1].pjzbmc, "English");
    ASSERT_EQ(form->prompts.size(), 2u);
    EXPECT_EQ(form->prompts[1].jymc, "建议");
    EXPECT_EQ(form->prompts[1].pj03id, "4");
    EXPECT_EQ(form->prompts[1].answer, "");
}

TEST(EvaluationDocuments, SubmissionTexts) {
    auto form = readEvaluationForm(documentOf(kForm));
    // Only chosen options are sent, scores before choices: index 1 of the first score gives 2 and
    // index 0 of the second gives 7.
    ASSERT_TRUE(form);
    // Presets only: the two scores; no single choice made yet.
    EXPECT_EQ(form->str_pj0601(), "2,7");
    // Each prompt gives its identifier, a # and the answer, so an unanswered prompt still sends
    // its identifier and the #.
    EXPECT_EQ(form->str_pj03(), "3#,4#");

    ASSERT_TRUE(EvaluationForm::choose(form->scoreCriteria[0], 3));
    // Index 2 is 一般, which has no pj0601id, and index 9 lies past the three options; choose
    // reports both with false.
    EXPECT_FALSE(EvaluationForm::choose(form->choiceCriteria[0], 2));  // no identifier to send
    EXPECT_FALSE(EvaluationForm::choose(form->choiceCriteria[0], 9));
    ASSERT_TRUE(EvaluationForm::choose(form->choiceCriteria[0], 1));  // an empty identifier
    ASSERT_TRUE(EvaluationForm::choose(form->choiceCriteria[1], 0));
    // Index 3 of the first score is identifier 4. The empty identifier chosen for 总体评价 keeps its
    // place, hence the two commas in a row before 12.
    EXPECT_EQ(form->str_pj0601(), "4,7,,12");

    form->prompts[0].answer = "ok";
    EXPECT_EQ(form->str_pj03(), "3#ok,4#");
    // The comma and the # separate prompts and answers in the text sent, so those typed into an
    // answer are replaced by their full-width forms.
    form->prompts[1].answer = "多练习,少讲#课";
    EXPECT_EQ(form->str_pj03(), "3#ok,4#多练习，少讲＃课");
}

TEST(EvaluationDocuments, ScoreIdsThatAreEmptyAreLeftOutAndAFormWithoutPromptsSendsNothing) {
    auto form = readEvaluationForm(documentOf(R"("pjzbs":[
        {"pjzbmc":"a","mxlist":[{"mc":"9","pj0601id":"7"}]},
        {"pjzbmc":"b","mxlist":[{"mc":"9","pj0601id":""}]},
        {"pjzbmc":"c","mxlist":[{"mc":"9","pj0601id":"9"}]},
        {"pjzbmc":"d","mxlist":[{"mc":"好","pj0601id":"12"}]}])"));
    ASSERT_TRUE(form);
    ASSERT_TRUE(EvaluationForm::choose(form->choiceCriteria[0], 0));
    // The only option of b is preset but has an empty identifier, so the text is 7,9 and not 7,,9;
    // for scores, unlike choices, the empty one leaves no gap.
    EXPECT_EQ(form->str_pj0601(), "7,9,12");
    EXPECT_EQ(form->str_pj03(), "");
}

TEST(EvaluationDocuments, SubmittedEvaluationWithAndWithoutSuggestion) {
    auto result = readEvaluationResult(documentOf(R"("pjzbs":[{"pjzbbh":"备课充分","pjzbmc":"10分"},
        {"pjzbbh":"总分","pjzbmc":95}],"xsjy":{"jylb":"学生建议","xsjy":""})"));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->rows.size(), 2u);
    EXPECT_EQ(result->rows[0].pjzbbh, "备课充分");
    EXPECT_EQ(result->rows[1].pjzbmc, "95");
    // A suggestion whose text is empty is still a suggestion. The loop below shows what counts as
    // none: an empty object, null, and no xsjy member.
    ASSERT_TRUE(result->suggestion);
    EXPECT_EQ(result->suggestion->jylb, "学生建议");
    EXPECT_EQ(result->suggestion->xsjy, "");

    // These documents have no pjzbs either, and the result must still be read.
    for (const char* none : {R"("xsjy":{})", R"("xsjy":null)", ""}) {
        auto plain = readEvaluationResult(documentOf(none));
        ASSERT_TRUE(plain) << none;
        EXPECT_FALSE(plain->suggestion) << none;
    }
}

TEST(EvaluationDocuments, SubmissionAnswerConfirmsWithErrorMsg) {
    auto document = documentOf(R"("str":"not used")");
    EXPECT_TRUE(document.succeeded());
    EXPECT_EQ(document.errorMsg(), "提交成功");
}

// The second evaluation service's rows as the school sends them: twenty fields, "id" read
// as a number, and a nested list of criteria in every row.
#include <gtest/gtest.h>

#include "soap/evaluation/JXPC.h"
#include "support/http/FakeHttpServer.h"
#include "support/soap/OperationTable.h"

using testsupport::Answer;

namespace {

const std::string kPath = "/PELXJxpcWebServiceNew/PelxJxpcWebService.asmx";

// Sends a real call through the binding to a local server that answers with the given result
// element, so the rows pass through the whole reading path. Gives null when the response record is
// missing or holds no result.
std::shared_ptr<JXPC_ArrayOfEvaluation_result> rowsOf(const std::string& result) {
    testsupport::FakeHttpServer server;
    server.enqueueFor(
        kPath, Answer::ok(testsupport::soapAnswer(soap::SoapVersion::Soap12, "App_EvaluationLessonsList", result),
                          "application/soap+xml; charset=utf-8"));
    JXPC::initialize();  // the facade's factory call enters "JXPC" for the service namespace
    JXPCSoapBinding binding(server.url(kPath));
    auto request = std::make_shared<JXPC_App_EvaluationLessonsList>();
    request->xh = "20260001";
    auto response = binding.App_EvaluationLessonsListUsingParameters(request);
    auto part = response->firstBodyPart<JXPC_App_EvaluationLessonsListResponse>();
    // EXPECT and not ASSERT: an ASSERT macro returns without a value, which does not compile in a
    // function that returns one. The next line therefore has to handle a missing part itself.
    EXPECT_TRUE(part);
    return part ? part->App_EvaluationLessonsListResult : nullptr;
}

}  // namespace

TEST(EvaluationRows, RowsWithTheirCriteriaInDocumentOrder) {
    // Four rows are sent: a full one, one whose xsi:type names an unknown record, one with an
    // empty id, a repeated lesson_code and an empty criteria list, and one with a single field.
    auto rows = rowsOf(
        "<App_EvaluationLessonsListResult xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
        "xmlns:t=\"http://www.pelx.example/pelxwebservice/\">"
        "<Evaluation_result><id>12</id><plan_id>3</plan_id><term>2026-2027-1</term><jxb_name>数学一班</jxb_name>"
        "<jxb_code>JXB01</jxb_code><lesson_name>高等数学</lesson_name><lesson_code>MA101</lesson_code>"
        "<teacher_name>李老师</teacher_name><teacher_gh>T01</teacher_gh><mark>95</mark><remark>好</remark>"
        "<student_name>张三</student_name><student_xh>20260001</student_xh><intime>2026-12-01</intime>"
        "<chapter>3</chapter><progress>50%</progress><zc>15</zc><tx>1</tx><bjname>一班</bjname>"
        "<evaluation_index><Evaluation_index><id>1</id><weight>0.2</weight><dimension>教学</dimension>"
        "<content>备课</content><option1>A</option1><option2>B</option2><option3>C</option3><option4>D</option4>"
        "<option5>E</option5></Evaluation_index><Evaluation_index><Id>9</Id><content>second</content>"
        "</Evaluation_index></evaluation_index></Evaluation_result>"
        "<Evaluation_result xsi:type=\"t:NoSuchRow\"><id>13</id></Evaluation_result>"
        "<Evaluation_result><id/><lesson_code>EN1</lesson_code><lesson_code>EN2</lesson_code>"
        "<evaluation_index/></Evaluation_result>"
        "<Evaluation_result><lesson_code>PH1</lesson_code></Evaluation_result>"
        "</App_EvaluationLessonsListResult>");
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->Evaluation_result.size(), 3u);  // the row of an unknown type is dropped

    const auto& first = *rows->Evaluation_result[0];
    EXPECT_EQ(first.id_, 12.0);
    EXPECT_EQ(first.plan_id, 3.0);
    EXPECT_EQ(first.jxb_code, "JXB01");
    EXPECT_EQ(first.lesson_code, "MA101");
    EXPECT_EQ(first.teacher_name, "李老师");
    EXPECT_EQ(first.bjname, "一班");
    // evaluation_index, in lower case, is the field of the row; Evaluation_index inside it is the
    // list of criteria. It is null when the element was absent, hence the check before its size is
    // read.
    ASSERT_TRUE(first.evaluation_index);
    ASSERT_EQ(first.evaluation_index->Evaluation_index.size(), 2u);
    const auto& criterion = *first.evaluation_index->Evaluation_index[0];
    EXPECT_EQ(criterion.id_, 1.0);
    // The weight stays text although it looks like a number; a criterion's id is read as a number.
    EXPECT_EQ(criterion.weight, "0.2");
    EXPECT_EQ(criterion.dimension, "教学");
    EXPECT_EQ(criterion.option1, "A");
    EXPECT_EQ(criterion.option5, "E");
    // "Id" is not "id".
    EXPECT_FALSE(first.evaluation_index->Evaluation_index[1]->id_);
    EXPECT_EQ(first.evaluation_index->Evaluation_index[1]->content, "second");

    // The dropped row leaves no gap: index 1 is the third row sent and index 2 the fourth.
    const auto& second = *rows->Evaluation_result[1];
    EXPECT_EQ(second.id_, 0.0);  // an empty number reads as 0
    // A repeated element overwrites the value before it: EN1 is read first, then EN2 replaces it.
    EXPECT_EQ(second.lesson_code, "EN2");
    ASSERT_TRUE(second.evaluation_index);
    EXPECT_TRUE(second.evaluation_index->Evaluation_index.empty());

    const auto& third = *rows->Evaluation_result[2];
    // An absent id has no value, whereas the empty id of the row before gave 0. The criteria list
    // behaves alike: absent is null, empty is a list without entries.
    EXPECT_FALSE(third.id_);
    EXPECT_FALSE(third.evaluation_index);
    EXPECT_EQ(third.lesson_code, "PH1");
}

TEST(EvaluationRows, AResultWithoutRowsIsAnEmptyListNotNothing) {
    // An empty result element still makes a record, so a caller can tell "no rows" from "no
    // result".
    auto rows = rowsOf("<App_EvaluationLessonsListResult/>");
    ASSERT_TRUE(rows);
    EXPECT_TRUE(rows->Evaluation_result.empty());
}

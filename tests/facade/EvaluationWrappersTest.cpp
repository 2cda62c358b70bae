// The teaching-evaluation wrappers against the scripted server: the address made from the
// school's base address at each call, what each wrapper sends, and what it hands back for
// a document, a failure document and no answer.
#include <functional>

#include "TextWrapperCases.h"
#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/evaluation/JXPCRecords.h"

using facadetest::FacadeTest;
using facadetest::kSoap12Type;
using facadetest::sentOperation;
using facadetest::textAnswer;
using facadetest::TextWrapperCase;
using testsupport::Answer;

namespace {

const std::string kJxpcPath = "/KEY/PELXJxpcService.asmx";
const std::string kSecondPath = "/PELXJxpcWebServiceNew/PelxJxpcWebService.asmx";
Answer rowsAnswer(const std::string& op, const std::string& rows) {
    return Answer::ok(testsupport::soapAnswer(soap::SoapVersion::Soap12, op, "<" + op + "Result>" + rows + "</" + op +
                                                                             "Result>"),
                      kSoap12Type);
}

class EvaluationWrappersTest : public FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        facade->setUmcid(345);
        facade->setXhsid(std::string("20260001"));
        facade->setBname(server.url("/"));
        facade->setPELXEvaluationUrl(server.url(kSecondPath));
    }
};

using H = PELXWebServiceHelper;

const std::vector<TextWrapperCase>& firstServiceCases() {
    static const std::vector<TextWrapperCase> cases = {
        {"JxpcXskplb", [](H& h) { return h.JxpcXskplbOfPagenow(3); }, {"umcid=345"}},  // the page is not sent
        {"JxpcPjzblb", [](H& h) { return h.JxpcPjzblbOfpj01idPj0502id(std::string("5"), std::string("31")); },
         {"umcid=345", "pj01id=5", "pj0502id=31"}},
        {"JxpcSubmit",
         [](H& h) {
             return h.JxpcSubmitOfpj09idStr_pj0601Str_pj03(std::string("900"), std::string("7,9,12"),
                                                          std::string("3#ok,4#"));
         },
         {"umcid=345", "pj09id=900", "str_pj0601=7,9,12", "str_pj03=3#ok,4#"}},
        {"JxpcXsck", [](H& h) { return h.JxpcXsckOfpj09id(std::string("900")); }, {"umcid=345", "pj09id=900"}},
        {"JxpcKplb", [](H& h) { return h.unreached().JxpcKplb(); }, {"umcid=345"}},
        {"JxpcPjkclb", [](H& h) { return h.unreached().JxpcPjkclb(); }, {"umcid=345"}},
        {"JxpcPjjg", [](H& h) { return h.unreached().JxpcPjjgOfxnxq(std::string("2026-1")); }, {"umcid=345", "xnxq=2026-1"}},
        {"JxpcPjjgjskc", [](H& h) { return h.unreached().JxpcPjjgjskcOfxnxq(std::string("2026-1")); },
         {"umcid=345", "xnxq=2026-1"}},
        {"JxpcPjzbmxlb", [](H& h) { return h.unreached().JxpcPjzbmxlbOfpj06id(std::string("6")); }, {"umcid=345", "pj06id=6"}},
        {"JxpcPjmx", [](H& h) { return h.unreached().JxpcPjmxOfpj11id(std::string("11")); }, {"umcid=345", "pj11id=11"}},
        {"Jxpcxnjy", [](H& h) { return h.unreached().Jxpcxnjy(); }, {}},
    };
    return cases;
}

}  // namespace

TEST_F(EvaluationWrappersTest, FirstServiceSendsEachCallToBnameAndHandsTheTextOnUnchanged) {
    facadetest::expectTextWrappers(server, *facade, kJxpcPath, "PELXJxpcService", firstServiceCases());
}

TEST_F(EvaluationWrappersTest, FirstServiceAddressIsMadeAtEachCallAndNeedsALogin) {
    facade->setUmcid(std::nullopt);
    facade->setBname(server.url("/") + "school/");
    server.enqueueFor("/school/KEY/PELXJxpcService.asmx", textAnswer("JxpcXskplb", facadetest::kDocument));
    EXPECT_EQ(facade->JxpcXskplbOfPagenow(1), facadetest::kDocument);
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(sentOperation(server.requests()[0].body, "PELXJxpcService").fields.empty());  // no user id, no umcid

    facade->setBname(std::nullopt);
    EXPECT_FALSE(facade->JxpcXsckOfpj09id(std::string("900")));
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(EvaluationWrappersTest, SecondServiceNamesTheStudentAndReturnsRows) {
    const std::string rows = "<Evaluation_result><id>1</id><jxb_code>J1</jxb_code><lesson_code>MA101</lesson_code>"
                             "</Evaluation_result><Evaluation_result><id>2</id></Evaluation_result>";
    auto lesson = std::make_shared<JXPC_Evaluation_result>();
    lesson->jxb_code = "J1";
    lesson->lesson_code = "MA101";
    struct Case {
        const char* operation;
        std::function<H::Unreached::EvaluationRows(H&)> call;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"App_EvaluationLessonsList", [](H& h) { return h.unreached().getNotEvaluationLessons(); }, {"xh=20260001"}},
        {"App_EvaluationTeachersList", [&](H& h) { return h.unreached().getNotEvaluationTeacherOfLesson(lesson); },
         {"jxb_code=J1", "lesson_code=MA101", "student_xh=20260001"}},
        {"App_AlreadyEvaluationLessonsList", [](H& h) { return h.unreached().getAlreadyEvaluationLessons(); }, {"xh=20260001"}},
        {"App_AlreadyEvaluationTeacherList", [&](H& h) { return h.unreached().getAlreadyEvaluationTeacherOfLesson(lesson); },
         {"xh=20260001", "lesson_code=MA101"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        server.clearRequests();
        server.enqueueFor(kSecondPath, rowsAnswer(c.operation, rows));
        server.enqueueFor(kSecondPath, rowsAnswer(c.operation, ""));
        server.enqueueFor(kSecondPath, Answer::ok(testsupport::soapFault(soap::SoapVersion::Soap12, "x"), kSoap12Type));
        auto got = c.call(*facade);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->size(), 2u);
        EXPECT_EQ((*got)[0]->lesson_code, "MA101");
        EXPECT_EQ((*got)[1]->id_, 2.0);
        auto empty = c.call(*facade);
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->empty());
        EXPECT_FALSE(c.call(*facade));

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 3u);
        EXPECT_EQ(requests[0].requestLine, "POST " + kSecondPath + " HTTP/1.1");
        EXPECT_EQ(requests[0].header("Content-Type"), kSoap12Type);
        EXPECT_EQ(sentOperation(requests[0].body, "JXPC").fields, c.fields);
    }
    // The wrappers take their binding from the service class, which registered its prefix.
    EXPECT_EQ(SoapNamespaceRegistry::sharedInstance().prefixForNamespace(soap::kServiceNamespaceURI), "JXPC");
}

TEST_F(EvaluationWrappersTest, SecondServiceSubmissionFillsFromTheDictionaryAndReportsFailure) {
    const std::string op = "App_Submit_Evaluation_Result";
    server.enqueueFor(kSecondPath, rowsAnswer(op, "评价成功"));
    server.enqueueFor(kSecondPath, Answer::ok(testsupport::soapFault(soap::SoapVersion::Soap12, "x"), kSoap12Type));
    server.enqueueFor(kSecondPath, Answer::withStatus(404, "<html/>", "text/html"));
    EXPECT_EQ(facade->unreached().uploadEvaluationDataOfInfoDic({{"lessonCode", "MA101"},
                                                     {"teacherGh", "T01"},
                                                     {"index1Option", "A"},
                                                     {"index5Option", "E"},
                                                     {"remark", "好"},
                                                     {"unknown", "x"}}),
              "评价成功");
    EXPECT_EQ(facade->unreached().uploadEvaluationDataOfInfoDic({}), H::Unreached::kSubmitFailedText);
    facade->setXhsid(std::nullopt);
    EXPECT_EQ(facade->unreached().uploadEvaluationDataOfInfoDic({}), H::Unreached::kSubmitFailedText);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(sentOperation(requests[0].body, "JXPC").fields,
              (std::vector<std::string>{"lesson_code=MA101", "teacher_gh=T01", "student_xh=20260001",
                                        "index1_option=A", "index5_option=E", "remark=&#x597D;"}));
    EXPECT_EQ(sentOperation(requests[1].body, "JXPC").fields, std::vector<std::string>{"student_xh=20260001"});
    EXPECT_TRUE(sentOperation(requests[2].body, "JXPC").fields.empty());

    facade->setPELXEvaluationUrl(std::nullopt);
    EXPECT_FALSE(facade->unreached().getNotEvaluationLessons());
    EXPECT_EQ(server.requestCount(), 3u);
}

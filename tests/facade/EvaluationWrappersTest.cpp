// The teaching-evaluation wrappers against the scripted server: the address made from the
// school's base address at each call, what each wrapper sends, and what it hands back for
// a document, a failure document and no answer: the screens' calls as the records read
// from the document, the others as the school's text or rows.
#include <functional>

#include "TextWrapperCases.h"
#include "facade/AcademicRecords.h"
#include "facade/EvaluationCalls.h"
#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/evaluation/JXPCRecords.h"

using facadetest::FacadeTest;
using facadetest::kSoap12Type;
using facadetest::sentOperation;
using facadetest::textAnswer;
using facadetest::TextWrapperCase;
using testsupport::Answer;

namespace {

// The first service's path is joined to bname at each call, while the second service's whole
// address is set on the facade and does not depend on bname.
const std::string kJxpcPath = "/KEY/PELXJxpcService.asmx";
const std::string kSecondPath = "/PELXJxpcWebServiceNew/PelxJxpcWebService.asmx";
// Puts the rows inside the operation's Result element of a SOAP 1.2 answer. With empty rows the
// Result element is still there, which the wrappers must read as an empty list and not as a
// failure.
Answer rowsAnswer(const std::string& op, const std::string& rows) {
    return Answer::ok(
        testsupport::soapAnswer(soap::SoapVersion::Soap12, op, "<" + op + "Result>" + rows + "</" + op + "Result>"),
        kSoap12Type);
}

class EvaluationWrappersTest : public FacadeTest {
protected:
    // The values set here come back in the expected fields: 345 as umcid, 20260001 as xh or
    // student_xh. They are set after the base class's SetUp so that they are the ones in force.
    // The base address ends in a slash, which makes the first service's address exactly kJxpcPath.
    void SetUp() override {
        FacadeTest::SetUp();
        facade->setUmcid(345);
        facade->setXhsid(std::string("20260001"));
        facade->setBname(server.url("/"));
        facade->setPELXEvaluationUrl(server.url(kSecondPath));
    }
};

using H = PELXWebServiceHelper;

// The calls no screen makes hand on the school's text as it came.
const std::vector<TextWrapperCase>& unreachedTextCases() {
    // Each entry has the operation name, the call, and the fields expected in the request. The
    // operation can be shorter than the method's name: JxpcPjjgOfxnxq sends JxpcPjjg. Jxpcxnjy
    // sends no fields, although a umcid is set.
    static const std::vector<TextWrapperCase> cases = {
        {"JxpcKplb", [](H& h) { return h.unreached().JxpcKplb().asOptional(); }, {"umcid=345"}},
        {"JxpcPjkclb", [](H& h) { return h.unreached().JxpcPjkclb().asOptional(); }, {"umcid=345"}},
        {"JxpcPjjg",
         [](H& h) { return h.unreached().JxpcPjjgOfxnxq(std::string("2026-1")).asOptional(); },
         {"umcid=345", "xnxq=2026-1"}},
        {"JxpcPjjgjskc",
         [](H& h) { return h.unreached().JxpcPjjgjskcOfxnxq(std::string("2026-1")).asOptional(); },
         {"umcid=345", "xnxq=2026-1"}},
        {"JxpcPjzbmxlb",
         [](H& h) { return h.unreached().JxpcPjzbmxlbOfpj06id(std::string("6")).asOptional(); },
         {"umcid=345", "pj06id=6"}},
        {"JxpcPjmx",
         [](H& h) { return h.unreached().JxpcPjmxOfpj11id(std::string("11")).asOptional(); },
         {"umcid=345", "pj11id=11"}},
        {"Jxpcxnjy", [](H& h) { return h.unreached().Jxpcxnjy().asOptional(); }, {}},
    };
    return cases;
}

// What a reply came to, in a word: the school's no with its reason, or why nothing came.
template <class T>
std::string replyWord(const Reply<T>& reply) {
    // The order of the checks matters. A reply without a result header is picked out before the
    // general refusal, which would otherwise word it by its reason, and noAnswer() is read only
    // once answered and refused replies have returned.
    if (reply) return "answered";
    if (reply.refusedWith(kNoResultHeader)) return "no header";
    if (reply.refused()) return "refused: " + reply.refusal().reason;
    switch (*reply.noAnswer()) {
    case NoAnswer::NotReached: return "not reached";
    case NoAnswer::TimedOut: return "timed out";
    case NoAnswer::Unreadable: return "unreadable";
    case NoAnswer::NotADocument: return "not a document";
    }
    // Reached only for a NoAnswer value that has no case above. The empty word equals none of the
    // expected replies, so such a value fails the test that meets it.
    return {};
}

}  // namespace

TEST_F(EvaluationWrappersTest, CallsNoScreenMakesSendToBnameAndHandTheTextOnUnchanged) {
    facadetest::expectTextWrappers(server, *facade, kJxpcPath, "PELXJxpcService", unreachedTextCases());
}

// Each screen's call sends its fields and reads the school's document into the screen's
// record; a failure document is the school's no, with its reason.
TEST_F(EvaluationWrappersTest, ScreenCallsReadTheDocumentIntoTheirRecord) {
    // The call turns either outcome into one string, so the same case can be run against a good
    // document and then against a failure.
    struct Case {
        const char* operation;
        std::string document;
        std::function<std::string(H&)> call;  // a failure's word, or what the record holds
        std::string read;
        std::vector<std::string> fields;
    };
    // The second criterion has no options and is dropped, so one score criterion is left. The
    // document has no pjjys member, which is why the prompts are expected to be unlisted while the
    // criteria are listed.
    const std::string criteria =
        R"("pjzbs":[{"pjzbmc":"态度","mxlist":[{"mc":"10分","pj0601id":"7"}]},{"pjzbmc":"空","mxlist":[]}])";
    const Case cases[] = {
        {"JxpcXskplb",
         R"({"resHea":{"ErrorCode":"SUCCESS"},"jplbs":[{"kcmc":"数据结构","pj09id":"901"}],"str":"请客观评价"})",
         [](H& h) {
             const auto r = h.evaluation().JxpcXskplbOfPagenow(3);  // the page is not sent
             return r ? r->rows.at(0).kcmc + " " + r->rows.at(0).pj09id.value_or("?") + " " + r->explanation
                      : replyWord(r);
         },
         "数据结构 901 请客观评价",
         {"umcid=345"}},
        {"JxpcPjzblb",
         R"({"resHea":{"ErrorCode":"SUCCESS"},)" + criteria + "}",
         [](H& h) {
             const auto r = h.evaluation().JxpcPjzblbOfpj01idPj0502id(std::string("5"), std::string("31"));
             return r ? std::to_string(r->form.scoreCriteria.size()) + " criteria " +
                            (r->criteriaListed ? "listed" : "unlisted") + ", prompts " +
                            (r->promptsListed ? "listed" : "unlisted")
                      : replyWord(r);
         },
         "1 criteria listed, prompts unlisted",
         {"umcid=345", "pj01id=5", "pj0502id=31"}},
        {"JxpcSubmit",
         R"({"resHea":{"ErrorCode":"SUCCESS","ErrorMsg":"评教提交成功"},"str":"x"})",
         [](H& h) {
             // The value handed back is the header's ErrorMsg; the str member is there to show
             // that it is not used.
             const auto r = h.evaluation().JxpcSubmitOfpj09idStr_pj0601Str_pj03(
                 std::string("900"), std::string("7,9,12"), std::string("3#ok,4#"));
             return r ? *r : replyWord(r);
         },
         "评教提交成功",
         {"umcid=345", "pj09id=900", "str_pj0601=7,9,12", "str_pj03=3#ok,4#"}},
        {"JxpcXsck",
         R"({"resHea":{"ErrorCode":"SUCCESS"},"pjzbs":[{"pjzbbh":"总体","pjzbmc":"满意"}],"xsjy":{"jylb":"建议","xsjy":"多讲例题"}})",
         [](H& h) {
             const auto r = h.evaluation().JxpcXsckOfpj09id(std::string("900"));
             return r ? r->rows.at(0).pjzbmc + " " + (r->suggestion ? r->suggestion->xsjy : "-") : replyWord(r);
         },
         "满意 多讲例题",
         {"umcid=345", "pj09id=900"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        // Earlier requests are dropped so that the first two recorded below belong to this case.
        // The two answers are queued in the order of the two calls: the document, then the
        // failure.
        server.clearRequests();
        server.enqueueFor(kJxpcPath, textAnswer(c.operation, c.document));
        server.enqueueFor(kJxpcPath, textAnswer(c.operation, facadetest::kFailureDocument));
        EXPECT_EQ(c.call(*facade), c.read);
        EXPECT_EQ(c.call(*facade), "refused: 不在规定时间内");

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].requestLine, "POST " + kJxpcPath + " HTTP/1.1");
        // The action is the service namespace followed directly by the operation name.
        EXPECT_EQ(requests[0].header("SOAPAction"), std::string(soap::kServiceNamespaceURI) + c.operation);
        const auto sent = sentOperation(requests[0].body, "PELXJxpcService");
        EXPECT_EQ(sent.name, c.operation);
        // The fields are compared as a list, so their order counts as well as their values, with
        // umcid in front.
        EXPECT_EQ(sent.fields, c.fields);
    }
}

// What the submission screen tells apart: taken, the school's no, an answer that is no
// document, and nothing at all.
TEST_F(EvaluationWrappersTest, TheSubmissionsReplySaysWhatCameBack) {
    // The failures differ in how far the answer got. A closed connection is not reached; a fault
    // or an empty text is unreadable; [1] is valid JSON but no object, so it is not a document; an
    // object with a missing or empty resHea has no header.
    const struct Case {
        const char* name;
        Answer answer;
        std::string reply;
    } cases[] = {
        {"taken", textAnswer("JxpcSubmit", facadetest::kDocument), "answered"},
        {"refused", textAnswer("JxpcSubmit", facadetest::kFailureDocument), "refused: 不在规定时间内"},
        {"no header", textAnswer("JxpcSubmit", R"({"str":"x"})"), "no header"},
        {"an empty header", textAnswer("JxpcSubmit", R"({"resHea":{}})"), "no header"},
        {"not an object", textAnswer("JxpcSubmit", "[1]"), "not a document"},
        {"no text", textAnswer("JxpcSubmit", ""), "unreadable"},
        {"a fault", Answer::withStatus(500, testsupport::soapFault(soap::SoapVersion::Soap11, "x"), "text/xml"),
         "unreadable"},
        {"closed without an answer", Answer::closeWithoutAnswer(), "not reached"},
    };
    for (const auto& c : cases) {
        // One answer is queued for each call, so every case meets its own answer.
        server.enqueueFor(kJxpcPath, c.answer);
        const auto reply = facade->evaluation().JxpcSubmitOfpj09idStr_pj0601Str_pj03(
            std::string("900"), std::string("7"), std::string("3#"));
        EXPECT_EQ(replyWord(reply), c.reply) << c.name;
        // Only a taken submission has a value; a refusal falls back to the default just as a
        // missing answer does.
        EXPECT_EQ(reply.valueOr("-"), c.reply == "answered" ? "提交成功" : "-") << c.name;
    }
}

TEST_F(EvaluationWrappersTest, FirstServiceAddressIsMadeAtEachCallAndNeedsALogin) {
    // With no user id the request is still sent, and the umcid field is left out rather than sent
    // empty.
    facade->setUmcid(std::nullopt);
    // The base changes after SetUp, and the next call already goes to the new path, so the address
    // is not kept from earlier.
    facade->setBname(server.url("/") + "school/");
    server.enqueueFor("/school/KEY/PELXJxpcService.asmx", textAnswer("JxpcXskplb", facadetest::kDocument));
    const auto list = facade->evaluation().JxpcXskplbOfPagenow(1);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->explanation, "ok");
    ASSERT_EQ(server.requestCount(), 1u);
    EXPECT_TRUE(sentOperation(server.requests()[0].body, "PELXJxpcService").fields.empty());  // no user id, no umcid

    // Without a base address there is nowhere to send to: the call reports not reached and the
    // request count stays at 1.
    facade->setBname(std::nullopt);
    EXPECT_EQ(facade->evaluation().JxpcXsckOfpj09id(std::string("900")).noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(server.requestCount(), 1u);
}

TEST_F(EvaluationWrappersTest, SecondServiceNamesTheStudentAndReturnsRows) {
    // The second row has only an id, which shows that a row with missing elements is still
    // returned as a row.
    const std::string rows =
        "<Evaluation_result><id>1</id><jxb_code>J1</jxb_code><lesson_code>MA101</lesson_code>"
        "</Evaluation_result><Evaluation_result><id>2</id></Evaluation_result>";
    // Two of the calls below capture this lesson by reference, so it has to live as long as the
    // cases do.
    auto lesson = std::make_shared<JXPC_Evaluation_result>();
    lesson->jxb_code = "J1";
    lesson->lesson_code = "MA101";
    struct Case {
        const char* operation;
        std::function<Reply<H::Unreached::EvaluationRowList>(H&)> call;
        std::vector<std::string> fields;
    };
    // The operations do not name the student alike: the list of teachers still to evaluate takes
    // student_xh, the other three take xh. The last one sends lesson_code alone, although the
    // lesson also has a jxb_code.
    const Case cases[] = {
        {"App_EvaluationLessonsList", [](H& h) { return h.unreached().getNotEvaluationLessons(); }, {"xh=20260001"}},
        {"App_EvaluationTeachersList",
         [&](H& h) { return h.unreached().getNotEvaluationTeacherOfLesson(lesson); },
         {"jxb_code=J1", "lesson_code=MA101", "student_xh=20260001"}},
        {"App_AlreadyEvaluationLessonsList",
         [](H& h) { return h.unreached().getAlreadyEvaluationLessons(); },
         {"xh=20260001"}},
        {"App_AlreadyEvaluationTeacherList",
         [&](H& h) { return h.unreached().getAlreadyEvaluationTeacherOfLesson(lesson); },
         {"xh=20260001", "lesson_code=MA101"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        server.clearRequests();
        // Three answers for the three calls below, in order: two rows, an empty result, and a
        // fault.
        server.enqueueFor(kSecondPath, rowsAnswer(c.operation, rows));
        server.enqueueFor(kSecondPath, rowsAnswer(c.operation, ""));
        server.enqueueFor(kSecondPath, Answer::ok(testsupport::soapFault(soap::SoapVersion::Soap12, "x"), kSoap12Type));
        auto got = c.call(*facade);
        ASSERT_TRUE(got);
        ASSERT_EQ(got->size(), 2u);
        EXPECT_EQ((*got)[0]->lesson_code, "MA101");
        // The id element is read as a number, so the text 2 compares equal to 2.0.
        EXPECT_EQ((*got)[1]->id_, 2.0);
        // An empty result is an answer with no rows, so the reply is true and the list is empty. A
        // caller can tell it from the fault that follows.
        auto empty = c.call(*facade);
        ASSERT_TRUE(empty);
        EXPECT_TRUE(empty->empty());
        // The fault comes with HTTP status 200, so it has to be recognised from the body.
        EXPECT_EQ(c.call(*facade).noAnswer(), NoAnswer::Unreadable);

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
    // The answers are used in the order of the three calls: a success, a fault, and an HTTP 404.
    server.enqueueFor(kSecondPath, rowsAnswer(op, "评价成功"));
    server.enqueueFor(kSecondPath, Answer::ok(testsupport::soapFault(soap::SoapVersion::Soap12, "x"), kSoap12Type));
    server.enqueueFor(kSecondPath, Answer::withStatus(404, "<html/>", "text/html"));
    // The dictionary's keys are matched to the record's fields, for example lessonCode to
    // lesson_code and index1Option to index1_option. A key without a field, such as unknown, is
    // dropped, and fields without a key, such as the options between 1 and 5, are not sent.
    EXPECT_EQ(facade->unreached().uploadEvaluationDataOfInfoDic({{"lessonCode", "MA101"},
                                                                 {"teacherGh", "T01"},
                                                                 {"index1Option", "A"},
                                                                 {"index5Option", "E"},
                                                                 {"remark", "好"},
                                                                 {"unknown", "x"}}),
              Reply<std::string>("评价成功"));
    EXPECT_EQ(facade->unreached().uploadEvaluationDataOfInfoDic({}).noAnswer(), NoAnswer::Unreadable);  // a fault
    facade->setXhsid(std::nullopt);
    EXPECT_EQ(facade->unreached().uploadEvaluationDataOfInfoDic({}).noAnswer(), NoAnswer::Unreadable);  // HTTP 404

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3u);
    // The student's number comes from the session's xhsid and not from the dictionary. The remark
    // is sent as a numeric character reference: 好 is U+597D.
    EXPECT_EQ(sentOperation(requests[0].body, "JXPC").fields,
              (std::vector<std::string>{"lesson_code=MA101", "teacher_gh=T01", "student_xh=20260001", "index1_option=A",
                                        "index5_option=E", "remark=&#x597D;"}));
    // An empty dictionary still sends the student's number; once xhsid is cleared, the third
    // request has no fields at all.
    EXPECT_EQ(sentOperation(requests[1].body, "JXPC").fields, std::vector<std::string>{"student_xh=20260001"});
    EXPECT_TRUE(sentOperation(requests[2].body, "JXPC").fields.empty());

    // Without an address no request is made, so the count stays at the three sent above.
    facade->setPELXEvaluationUrl(std::nullopt);
    EXPECT_EQ(facade->unreached().getNotEvaluationLessons().noAnswer(), NoAnswer::NotReached);
    EXPECT_EQ(server.requestCount(), 3u);
}

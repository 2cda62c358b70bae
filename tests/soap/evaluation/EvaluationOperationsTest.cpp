// Both teaching-evaluation services against their operation lists typed out by hand: every
// operation goes out and comes back, and every failure carries the binding's own domain.
#include <gtest/gtest.h>

#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/evaluation/JXPC.h"
#include "soap/evaluation/PELXJxpcService.h"
#include "support/soap/OperationTable.h"

using testsupport::ListedOperation;
using testsupport::ServiceUnderTest;

namespace {

// First parameter of every operation in the first service's list except Jxpcxnjy, which takes
// none.
const testsupport::ListedField kUmcid{"umcid", "text"};
// Result record shared by the six reading operations of the second service; its two submit
// operations answer a plain text instead.
const char* const kRows = "JXPC_ArrayOfEvaluation_result";

const ServiceUnderTest kJxpc{"PELXJxpcService", "PELXJxpcServiceSoapBinding", soap::SoapVersion::Soap11,
                             "/KEY/PELXJxpcService.asmx", 40.0};
// kJxpc and kJXPC differ only in the case of their letters, so check which one a call takes: the
// first speaks SOAP 1.1 and waits 40 seconds, this one speaks SOAP 1.2 and waits 10.
const ServiceUnderTest kJXPC{"JXPC", "JXPCSoapBinding", soap::SoapVersion::Soap12,
                             "/PELXJxpcWebServiceNew/PelxJxpcWebService.asmx", 10.0};

// An entry holds the operation's name, its parameters in order and the kind of its result. The
// list stays separate from the service's own table, because a list derived from that table would
// agree with any mistake in it. pagenow is the one parameter here that is a number.
const std::vector<ListedOperation>& jxpcOperations() {
    // Built on the first call and kept for the whole run, so the returned reference stays good.
    static const std::vector<ListedOperation> ops = {
        {"JxpcKplb", {kUmcid}, "text"},
        {"JxpcPjkclb", {kUmcid}, "text"},
        {"JxpcXskplb", {kUmcid}, "text"},
        {"JxpcPjzblb", {kUmcid, {"pj01id", "text"}, {"pj0502id", "text"}}, "text"},
        {"JxpcPjzbmxlb", {kUmcid, {"pj06id", "text"}}, "text"},
        {"JxpcPjjg", {kUmcid, {"xnxq", "text"}}, "text"},
        {"JxpcPjjgjskc", {kUmcid, {"xnxq", "text"}}, "text"},
        {"JxpcPjmx", {kUmcid, {"pj11id", "text"}, {"pj09id", "text"}, {"kch", "text"}}, "text"},
        {"Jxpcxnjy", {}, "text"},
        {"JxpcXsjy", {kUmcid, {"xnxq", "text"}, {"lesson_code", "text"}, {"pagenow", "number"}}, "text"},
        {"JxpcPjjy", {kUmcid, {"pj0502id", "text"}}, "text"},
        {"JxpcSubmit", {kUmcid, {"pj09id", "text"}, {"str_pj0601", "text"}, {"str_pj03", "text"}}, "text"},
        {"JxpcXsck", {kUmcid, {"pj09id", "text"}}, "text"},
    };
    return ops;
}

// The two submit operations differ in their options: App_Submit_Evaluation_Result sends
// index1_option to index5_option as separate fields, App_Submit_Evaluation_Result1 sends a single
// index_option.
const std::vector<ListedOperation>& jxpcNewOperations() {
    static const std::vector<ListedOperation> ops = {
        {"App_EvaluationLessonsList", {{"xh", "text"}}, kRows},
        {"App_EvaluationTeachersList", {{"jxb_code", "text"}, {"lesson_code", "text"}, {"student_xh", "text"}}, kRows},
        {"App_Submit_Evaluation_Result",
         {{"lesson_code", "text"},
          {"teacher_gh", "text"},
          {"student_xh", "text"},
          {"index1_option", "text"},
          {"index2_option", "text"},
          {"index3_option", "text"},
          {"index4_option", "text"},
          {"index5_option", "text"},
          {"remark", "text"}},
         "text"},
        {"App_Submit_Evaluation_Result1",
         {{"lesson_code", "text"},
          {"teacher_gh", "text"},
          {"student_xh", "text"},
          {"index_option", "text"},
          {"remark", "text"}},
         "text"},
        {"App_AlreadyEvaluationLessonsList", {{"xh", "text"}}, kRows},
        {"App_AlreadyEvaluationTeacherList", {{"xh", "text"}, {"lesson_code", "text"}}, kRows},
        {"App_Evaluation_ResultByTeacher", {{"gh", "text"}}, kRows},
        {"App_View_Evaluation_Remark", {{"gh", "text"}, {"lesson_code", "text"}}, kRows},
    };
    return ops;
}

// Binding appears in the return type alone and cannot be deduced, so a caller names it:
// jxpcOffered<PELXJxpcServiceSoapBinding>().
template <class Binding>
std::vector<testsupport::OfferedOperation<Binding>> jxpcOffered() {
    SOAP_TEST_OFFERED(PELXJxpcService, offered)
    return offered;
}

template <class Binding>
std::vector<testsupport::OfferedOperation<Binding>> jxpcNewOffered() {
    SOAP_TEST_OFFERED(JXPC, offered)
    return offered;
}

}  // namespace

TEST(EvaluationServiceOperations, FirstServiceRecordsFollowItsList) {
    testsupport::expectTableMatchesList(jxpcOffered<PELXJxpcServiceSoapBinding>(), jxpcOperations(), "PELXJxpcService");
}

TEST(EvaluationServiceOperations, SecondServiceRecordsFollowItsList) {
    testsupport::expectTableMatchesList(jxpcNewOffered<JXPCSoapBinding>(), jxpcNewOperations(), "JXPC");
}

TEST(EvaluationServiceOperations, FirstServiceEveryOperationGoesOutAndComesBack) {
    testsupport::expectEveryOperationGoesOutAndComesBack(jxpcOffered<PELXJxpcServiceSoapBinding>(), jxpcOperations(),
                                                         kJxpc);
}

TEST(EvaluationServiceOperations, SecondServiceEveryOperationGoesOutAndComesBack) {
    testsupport::expectEveryOperationGoesOutAndComesBack(jxpcNewOffered<JXPCSoapBinding>(), jxpcNewOperations(), kJXPC);
}

// The helper supplies the address and the lambda makes one call on a fresh binding. The request
// record is left unfilled, since the failure comes from the answer and not from what was sent.
TEST(EvaluationServiceOperations, FailuresCarryEachBindingsDomains) {
    testsupport::expectFailuresInOwnDomains(kJxpc, [](const std::string& url) {
        PELXJxpcServiceSoapBinding binding(url);
        return binding.JxpcXskplbUsingParameters(std::make_shared<PELXJxpcService_JxpcXskplb>());
    });
    testsupport::expectFailuresInOwnDomains(kJXPC, [](const std::string& url) {
        JXPCSoapBinding binding(url);
        return binding.App_EvaluationLessonsListUsingParameters(std::make_shared<JXPC_App_EvaluationLessonsList>());
    });
}

// The lambda sets no timeout of its own, so the wait that is measured is the binding's default,
// given to the helper as the 40.0 in kJxpc.
TEST(EvaluationServiceOperations, FirstServiceWaitsFortySeconds) {
    testsupport::expectSilenceEndsAfterTheTimeout(kJxpc, [](const std::string& url) {
        PELXJxpcServiceSoapBinding binding(url);
        return binding.JxpcSubmitUsingParameters(std::make_shared<PELXJxpcService_JxpcSubmit>());
    });
}

TEST(EvaluationServiceOperations, SecondServiceWaitsTenSeconds) {
    testsupport::expectSilenceEndsAfterTheTimeout(kJXPC, [](const std::string& url) {
        JXPCSoapBinding binding(url);
        return binding.App_EvaluationLessonsListUsingParameters(std::make_shared<JXPC_App_EvaluationLessonsList>());
    });
}

TEST(EvaluationServiceOperations, ServiceClassesMakeBindingsOnTheirDefaultAddresses) {
    // The factory function has the same name as the binding class; the qualified call gives a
    // pointer to a new binding, not a binding object.
    auto first = PELXJxpcService::PELXJxpcServiceSoapBinding();
    ASSERT_TRUE(first && first->address());
    // Comparing the end of the address leaves the host out of the test.
    EXPECT_TRUE(first->address()->ends_with("/KEY/PELXJxpcService.asmx"));
    EXPECT_EQ(first->defaultTimeout(), 40.0);
    // Both services register a prefix for the same namespace in one process-wide registry, and the
    // later registration wins. This check therefore has to come before the JXPC factory runs;
    // after it the same lookup answers "JXPC".
    EXPECT_EQ(SoapNamespaceRegistry::sharedInstance().prefixForNamespace(soap::kServiceNamespaceURI),
              "PELXJxpcService");

    auto second = JXPC::JXPCSoapBinding();
    ASSERT_TRUE(second && second->address());
    EXPECT_TRUE(second->address()->ends_with("/PELXJxpcWebServiceNew/PelxJxpcWebService.asmx"));
    EXPECT_EQ(second->defaultTimeout(), 10.0);
    EXPECT_FALSE(second->logXMLInOut());
    EXPECT_EQ(SoapNamespaceRegistry::sharedInstance().prefixForNamespace(soap::kServiceNamespaceURI), "JXPC");
}

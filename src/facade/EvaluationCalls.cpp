// The teaching evaluation's calls (EvaluationCalls): the first service's JSON documents read
// into the evaluation list, form and result; with them the second service's rows, which no
// screen asks for (facade/UnreachedCalls.h).
#include "facade/EvaluationCalls.h"
#include "facade/ResultReaders.h"
#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "soap/evaluation/JXPC.h"
#include "soap/evaluation/PELXJxpcService.h"

using facade_detail::documentOf;
using facade_detail::forUser;
using facade_detail::recordOf;
using facade_detail::userText;

namespace {

// The keys of the submission dictionary and the request fields they fill.
struct SubmitKey {
    // Compared as a whole text with the caller's keys, case included.
    const char* key;
    // A pointer to member, so that one loop can fill whichever field belongs to the key.
    std::optional<std::string> JXPC_App_Submit_Evaluation_Result::*field;
};
// The student's own number is left out on purpose of this table: the upload takes it from the
// session, so a dictionary entry cannot set it. A new entry here is enough to send another text
// field of the request.
const SubmitKey kSubmitKeys[] = {
    {"lessonCode", &JXPC_App_Submit_Evaluation_Result::lesson_code},
    {"teacherGh", &JXPC_App_Submit_Evaluation_Result::teacher_gh},
    {"index1Option", &JXPC_App_Submit_Evaluation_Result::index1_option},
    {"index2Option", &JXPC_App_Submit_Evaluation_Result::index2_option},
    {"index3Option", &JXPC_App_Submit_Evaluation_Result::index3_option},
    {"index4Option", &JXPC_App_Submit_Evaluation_Result::index4_option},
    {"index5Option", &JXPC_App_Submit_Evaluation_Result::index5_option},
    {"remark", &JXPC_App_Submit_Evaluation_Result::remark},
};

Reply<PELXWebServiceHelper::Unreached::EvaluationRowList> rowsOf(
    const Reply<std::shared_ptr<JXPC_ArrayOfEvaluation_result>>& list) {
    return facade_detail::listOf(list, &JXPC_ArrayOfEvaluation_result::Evaluation_result);
}

// Keeps the form together with whether its lists had rows, which the form alone cannot tell. For
// example, two "pjzbs" rows without options leave the form without criteria, yet criteriaListed is
// true.
std::optional<ListedEvaluationForm> listedFormOf(const ResultDocument& document) {
    auto form = readEvaluationForm(document);
    if (!form) return std::nullopt;
    // Both flags are read from the document, not from the form, so moving the form out first does
    // not affect them.
    return ListedEvaluationForm{std::move(*form), !document.payloadRows("pjzbs").empty(),
                                !document.payloadRows("pjjys").empty()};
}

// A null row gives a missing field instead of being dereferenced, so the calls below can be made
// with no lesson at hand.
PELXWebServiceHelper::Text fieldOf(const PELXWebServiceHelper::Unreached::EvaluationRow& row,
                                   std::optional<std::string> JXPC_Evaluation_result::*field) {
    return row ? (*row).*field : std::nullopt;
}

}  // namespace

// ---------------------------------------------------------------- first service

// Each request names the user by the id as text; the address is made from bname each time.
#define JXPC_TEXT(op, request)                                                                                   \
    PELX_REPLY(PELXJxpcService, op, facade_detail::perCallURL(bname(), EvaluationCalls::kEvaluationServicePath), \
               request)
// Uses umcid() of the object it is expanded in, so it works only inside members of a class that
// has one. JXPC_FOR_USER(JxpcXsck), for instance, makes a new PELXJxpcService_JxpcXsck request.
#define JXPC_FOR_USER(op) forUser<PELXJxpcService_##op>(userText(umcid()))

// Since the page number is dropped, asking for page 2 brings the same list as page 1; a caller
// that appends pages would show the courses twice.
Reply<JxpcCourseList> EvaluationCalls::JxpcXskplbOfPagenow(int) {
    return recordOf(JXPC_TEXT(JxpcXskplb, JXPC_FOR_USER(JxpcXskplb)), readJxpcCourseList);
}

// Both identifiers go out as the course row held them; a missing one is not replaced or checked
// here.
Reply<ListedEvaluationForm> EvaluationCalls::JxpcPjzblbOfpj01idPj0502id(const Text& pj01id, const Text& pj0502id) {
    auto request = JXPC_FOR_USER(JxpcPjzblb);
    request->pj01id = pj01id;
    request->pj0502id = pj0502id;
    return recordOf(JXPC_TEXT(JxpcPjzblb, request), listedFormOf);
}

// Expects the two texts already joined, as EvaluationForm builds them: chosen options "a" and "b"
// arrive as "a,b". Nothing is split or escaped here, so the separators must be right before the
// call.
Reply<std::string> EvaluationCalls::JxpcSubmitOfpj09idStr_pj0601Str_pj03(const Text& pj09id, const Text& str_pj0601,
                                                                         const Text& str_pj03) {
    auto request = JXPC_FOR_USER(JxpcSubmit);
    request->pj09id = pj09id;
    request->str_pj0601 = str_pj0601;
    request->str_pj03 = str_pj03;
    // No record is read from this answer, only its message. An answer without one yields "", which
    // callers must take as a submission without a message and not as a refusal.
    return documentOf(JXPC_TEXT(JxpcSubmit, request)).then([](const ResultDocument& document) {
        return document.errorMsg().value_or("");
    });
}

// Takes the same pj09id that the submission is sent with, and reads the answer into title and
// value rows plus an optional suggestion.
Reply<EvaluationResult> EvaluationCalls::JxpcXsckOfpj09id(const Text& pj09id) {
    auto request = JXPC_FOR_USER(JxpcXsck);
    request->pj09id = pj09id;
    return recordOf(JXPC_TEXT(JxpcXsck, request), readEvaluationResult);
}

// This call and the ones after it on the first service hand on the JSON text itself; no reader
// turns it into a record, so the caller has to parse it.
Reply<std::string> PELXWebServiceHelper::Unreached::JxpcKplb() { return JXPC_TEXT(JxpcKplb, JXPC_FOR_USER(JxpcKplb)); }

Reply<std::string> PELXWebServiceHelper::Unreached::JxpcPjkclb() {
    return JXPC_TEXT(JxpcPjkclb, JXPC_FOR_USER(JxpcPjkclb));
}

Reply<std::string> PELXWebServiceHelper::Unreached::JxpcPjjgOfxnxq(const Text& xnxq) {
    auto request = JXPC_FOR_USER(JxpcPjjg);
    request->xnxq = xnxq;
    return JXPC_TEXT(JxpcPjjg, request);
}

Reply<std::string> PELXWebServiceHelper::Unreached::JxpcPjjgjskcOfxnxq(const Text& xnxq) {
    auto request = JXPC_FOR_USER(JxpcPjjgjskc);
    request->xnxq = xnxq;
    return JXPC_TEXT(JxpcPjjgjskc, request);
}

Reply<std::string> PELXWebServiceHelper::Unreached::JxpcPjzbmxlbOfpj06id(const Text& pj06id) {
    auto request = JXPC_FOR_USER(JxpcPjzbmxlb);
    request->pj06id = pj06id;
    return JXPC_TEXT(JxpcPjzbmxlb, request);
}

Reply<std::string> PELXWebServiceHelper::Unreached::JxpcPjmxOfpj11id(const Text& pj11id) {
    auto request = JXPC_FOR_USER(JxpcPjmx);
    request->pj11id = pj11id;
    return JXPC_TEXT(JxpcPjmx, request);
}

Reply<std::string> PELXWebServiceHelper::Unreached::Jxpcxnjy() {
    // Unlike the service's other requests here, this one does not name the user.
    return JXPC_TEXT(Jxpcxnjy, std::make_shared<PELXJxpcService_Jxpcxnjy>());  // an empty element
}

// ---------------------------------------------------------------- second service

namespace {

// The binding comes from the service class's factory (which registers the service's
// prefix) and is pointed at the session's evaluation address.
template <class Response, class Request>
Reply<std::shared_ptr<Response>> callSecondService(
    const std::optional<std::string>& url,
    std::shared_ptr<SoapBindingResponse> (JXPCSoapBinding::*send)(std::shared_ptr<Request>),
    std::shared_ptr<Request> request) {
    // Checked before the binding is made, because the address is dereferenced below.
    if (!url) return NoAnswer::NotReached;
    auto binding = JXPC::JXPCSoapBinding();
    binding->initWithAddress(*url);
    // The local handle keeps the binding alive for the whole call, which receives it by reference.
    return facade_detail::callOn<Response>(*binding, send, std::move(request));
}

}  // namespace

// Builds every name from the operation's. With App_EvaluationLessonsList it sends through
// App_EvaluationLessonsListUsingParameters, expects a JXPC_App_EvaluationLessonsListResponse and
// takes its App_EvaluationLessonsListResult. The response type is spelled out because it cannot be
// deduced from the arguments; the request type can.
#define JXPC_NEW_RESULT(op, request)                                                                                 \
    facade_detail::resultOf(                                                                                         \
        callSecondService<JXPC_##op##Response>(PELXEvaluationUrl(), &JXPCSoapBinding::op##UsingParameters, request), \
        &JXPC_##op##Response::op##Result)

// The second service knows the student by xhsid(), not by the id text the first service is given.
Reply<PELXWebServiceHelper::Unreached::EvaluationRowList> PELXWebServiceHelper::Unreached::getNotEvaluationLessons() {
    auto request = std::make_shared<JXPC_App_EvaluationLessonsList>();
    request->xh = xhsid();
    return rowsOf(JXPC_NEW_RESULT(App_EvaluationLessonsList, request));
}

Reply<PELXWebServiceHelper::Unreached::EvaluationRowList>
PELXWebServiceHelper::Unreached::getNotEvaluationTeacherOfLesson(const EvaluationRow& lesson) {
    auto request = std::make_shared<JXPC_App_EvaluationTeachersList>();
    // The class code goes along with the lesson code here, whereas the request for teachers
    // already evaluated carries the lesson code alone.
    request->jxb_code = fieldOf(lesson, &JXPC_Evaluation_result::jxb_code);
    request->lesson_code = fieldOf(lesson, &JXPC_Evaluation_result::lesson_code);
    request->student_xh = xhsid();
    return rowsOf(JXPC_NEW_RESULT(App_EvaluationTeachersList, request));
}

Reply<std::string> PELXWebServiceHelper::Unreached::uploadEvaluationDataOfInfoDic(
    const std::map<std::string, std::string>& info) {
    auto request = std::make_shared<JXPC_App_Submit_Evaluation_Result>();
    // Keys outside the table are ignored, and a key the dictionary lacks leaves its field missing.
    // So {"remark": "good", "other": "1"} fills only remark, and the request is still sent.
    for (const auto& [key, field] : kSubmitKeys)
        if (auto it = info.find(key); it != info.end()) (*request).*field = it->second;
    request->student_xh = xhsid();
    return JXPC_NEW_RESULT(App_Submit_Evaluation_Result, request);
}

Reply<PELXWebServiceHelper::Unreached::EvaluationRowList>
PELXWebServiceHelper::Unreached::getAlreadyEvaluationLessons() {
    auto request = std::make_shared<JXPC_App_AlreadyEvaluationLessonsList>();
    request->xh = xhsid();
    return rowsOf(JXPC_NEW_RESULT(App_AlreadyEvaluationLessonsList, request));
}

// The student goes in xh here, while the request for teachers not yet evaluated has student_xh;
// the two are not interchangeable.
Reply<PELXWebServiceHelper::Unreached::EvaluationRowList>
PELXWebServiceHelper::Unreached::getAlreadyEvaluationTeacherOfLesson(const EvaluationRow& lesson) {
    auto request = std::make_shared<JXPC_App_AlreadyEvaluationTeacherList>();
    request->xh = xhsid();
    request->lesson_code = fieldOf(lesson, &JXPC_Evaluation_result::lesson_code);
    return rowsOf(JXPC_NEW_RESULT(App_AlreadyEvaluationTeacherList, request));
}

#undef JXPC_TEXT
#undef JXPC_FOR_USER
#undef JXPC_NEW_RESULT

// Every operation of the main service: its records, its calls, what goes out and what is
// read back, checked against the service's operation list typed out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "soap/main/PELXMainService.h"
#include "support/http/FakeHttpServer.h"
#include "support/soap/ServiceClientTesting.h"

namespace {

struct ListedOperation {
    const char* name;
    const char* result;  // "text", "number", "boolean", "bytes", a record type, or "" for none
    // Checked twice: against the names in the binding traits and against what a real call prints
    // to the console.
    bool logsResponseBody;
};

// The service's operation list, in binding order.
const ListedOperation kListed[] = {
    {"ververify_B", "PELXMainService_ArrayOfString", true},
    {"ververifynew_B", "PELXMainService_ArrayOfString", false},
    {"verupdateaddr_B", "PELXMainService_HttpAndSize", false},
    {"loginloginsert_B", "", false},
    {"getLong_B", "text", false},
    {"viewMsgNew_B", "PELXMainService_ArrayOfContent", false},
    {"getDisAll_B", "PELXMainService_DisGroupName", false},
    {"pelxverifymod_B", "PELXMainService_LoginData", false},
    {"disviewgroupall_B", "PELXMainService_DisContent", false},
    {"searchGroupCustomNotme_B", "PELXMainService_ArrayOfGroupName", false},
    {"insertFunctionrecords_B", "boolean", false},
    {"ModifyPhoneByMcid_B", "boolean", false},
    {"ModifyIntrByMcid_B", "boolean", false},
    {"AddOpinion_B", "boolean", false},
    {"modifyApns_iphoneid_B", "boolean", false},
    {"contentinsert_B", "PELXMainService_SendContent", false},
    {"InformationPhoneUpdate_B", "boolean", false},
    {"loginverifystudent_B", "PELXMainService_LoginDataNew", false},
    {"loginverifyteacherfd_B", "PELXMainService_LoginDataNew", false},
    {"InformationInsert_B", "text", false},
    {"InformationMailUpdate_B", "text", false},
    {"UpdatePassByumcid", "number", false},
    {"viewContent", "text", false},
    {"ClassNameJ2ME", "text", false},
    {"ClassNameAndroid", "text", false},
    {"Test_SearchStudent", "text", false},
    {"SearchStudent", "PELXMainService_ArrayOfProg", false},
    {"SearchStudentByPage", "PELXMainService_ArrayOfProg", false},
    {"GetAllData_Old", "PELXMainService_ObjBox", false},
    {"GetBjByXy", "PELXMainService_ArrayOfObj", false},
    {"GetAllData", "PELXMainService_ArrayOfObj", false},
    {"Insert", "boolean", false},
    {"Delete", "boolean", false},
    {"GetHas", "PELXMainService_ArrayOfObj", false},
    {"GetStudyState", "text", false},
    {"viewWeather", "PELXMainService_ArrayOfString", false},
    {"getDeptPhone_S", "PELXMainService_ArrayOfGroupName", false},
    {"getDeptPhoneByPage_S", "PELXMainService_ArrayOfGroupName", false},
    {"UpdatePass", "text", false},
    {"getCustomName_S", "text", false},
    {"contentinsert_school", "boolean", false},
    {"saveFileOfPic", "boolean", true},
    {"downLoadFileOfPic", "bytes", true},
    {"savePelxSmsRecv", "PELXMainService_pelxSmsRecv", true},
    {"getPelxSmsRecv", "PELXMainService_pelxSmsRecv", true},
};

using Response = std::shared_ptr<SoapBindingResponse>;

// What the binding offers for one operation, gathered from its generated classes.
struct Offered {
    // The macros below fill this struct by position, so the order of its members has to match the
    // order of the initializers they expand to.
    std::string name;
    const soap::RecordDescriptor* request;  // nullptr: the operation takes no request
    const soap::RecordDescriptor* response;
    std::function<Response(PELXMainServiceSoapBinding&)> call;  // blocking, empty request
    std::function<void(PELXMainServiceSoapBinding&, PELXMainServiceSoapBindingResponseDelegate*)> callAsync;
};

// Expands to the four initializers after the name. For Insert these are the descriptors of
// PELXMainService_Insert and PELXMainService_InsertResponse, then one lambda calling
// InsertUsingParameters and one calling InsertAsyncUsingParametersDelegate, both with a new empty
// request. The addresses are stored, so descriptor() has to return a lasting object.
#define OFFER_REQ(S, op)                                                                       \
    &S##_##op::descriptor(), &S##_##op##Response::descriptor(),                                \
        [](S##SoapBinding& b) { return b.op##UsingParameters(std::make_shared<S##_##op>()); }, \
        [](S##SoapBinding& b, S##SoapBindingResponseDelegate* d) {                             \
            b.op##AsyncUsingParametersDelegate(std::make_shared<S##_##op>(), d);               \
        }
// For an operation without a request the descriptor is null and both calls drop the parameter
// object.
#define OFFER_NOREQ(S, op)                                                                                 \
    nullptr, &S##_##op##Response::descriptor(), [](S##SoapBinding& b) { return b.op##UsingParameters(); }, \
        [](S##SoapBinding& b, S##SoapBindingResponseDelegate* d) { b.op##AsyncUsingParametersDelegate(d); }
// The req column of the list is pasted onto OFFER_ to choose one of the two macros above, and any
// further columns are swallowed by the ellipsis. The macro appends to a variable called offered,
// so it works just where one is in scope.
#define OFFER(S, req, op, ...) offered.push_back(Offered{#op, OFFER_##req(S, op)});

std::vector<Offered> offeredOperations() {
    std::vector<Offered> offered;
    // The operation list expands to one push_back statement per entry, in list order. The tests
    // compare by index with kListed, so both lists must keep the same order.
    PELXMainService_OPERATIONS(OFFER, PELXMainService) return offered;
}

// A sample wire text of the result element for each kind.
std::string sampleResult(const std::string& kind) {
    // The samples are chosen so that each one reads as a present value; an empty text or empty
    // bytes would read as absent and make the presence check fail.
    if (kind == "text") return "t";
    if (kind == "number") return "7";
    if (kind == "boolean") return "true";
    if (kind == "bytes") return "QQ==";
    return "";  // an empty record element is still a present record
}

// Works through the field visitor because the value type differs per kind: a record counts by its
// pointer, a list always counts, and the remaining kinds count by their optional. With several
// fields the last one would decide, which suits responses because they have one field at most.
bool resultPresent(const SoapRecord& response) {
    bool present = false;
    soap::visitFields(response, [&](const soap::FieldDescriptor&, const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, soap::RecordRef>) present = v.record != nullptr;
        else if constexpr (std::is_same_v<V, soap::RecordListRef>) present = true;
        else if constexpr (requires { v.has_value(); }) present = v.has_value();
    });
    return present;
}

std::string answerFor(const std::string& op, const std::string& result) {
    // An operation without a result gets a bare response element. For others the sample is
    // wrapped, so Insert answers with <InsertResult>true</InsertResult> and a record type with an
    // empty result element.
    if (result.empty()) return testsupport::soap11Answer(op, "");
    return testsupport::soap11Answer(op, "<" + op + "Result>" + sampleResult(result) + "</" + op + "Result>");
}

}  // namespace

TEST(MainServiceOperations, RecordsAndResultKindsFollowTheOperationList) {
    auto offered = offeredOperations();
    // The sizes are asserted first because the loop uses one index for both lists.
    ASSERT_EQ(offered.size(), std::size(kListed));
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const ListedOperation& listed = kListed[i];
        const Offered& o = offered[i];
        SCOPED_TRACE(listed.name);
        EXPECT_EQ(o.name, listed.name);
        // UpdatePass is the one operation that takes no request, so its descriptor must be null,
        // while a null anywhere else is an error.
        if (o.name == "UpdatePass") {
            EXPECT_EQ(o.request, nullptr);
        } else {
            ASSERT_NE(o.request, nullptr);
            EXPECT_EQ(o.request->name, "PELXMainService_" + o.name);
            EXPECT_EQ(o.request->prefix, "PELXMainService");
        }
        EXPECT_EQ(o.response->name, "PELXMainService_" + o.name + "Response");
        if (std::string(listed.result).empty()) {
            EXPECT_TRUE(o.response->fields.empty());
        } else {
            // This has to be fatal, since the following checks read the first field.
            ASSERT_EQ(o.response->fields.size(), 1u);
            EXPECT_EQ(o.response->fields[0].name, o.name + "Result");
            EXPECT_EQ(o.response->fields[0].element, o.name + "Result");
            EXPECT_EQ(testsupport::kindName(o.response->fields[0]), listed.result);
        }
        auto& traits = PELXMainServiceSoapBindingTraits::loggedResponseBodies;
        // The comparison works both ways: a listed operation missing from the traits fails, and so
        // does one that is logged there without being marked in the table.
        EXPECT_EQ(std::find(traits.begin(), traits.end(), o.name) != traits.end(), listed.logsResponseBody);
    }
}

// Each operation, blocking and then non-blocking, against a server: the action and the Body
// that go out, the response element that is read back, and the one console line kept.
TEST(MainServiceOperations, EveryOperationGoesOutAndComesBack) {
    testsupport::FakeHttpServer server;
    const std::string path = "/ORCL/PELXMainService.asmx";
    auto offered = offeredOperations();
    ASSERT_EQ(offered.size(), std::size(kListed));
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const Offered& o = offered[i];
        const ListedOperation& listed = kListed[i];
        SCOPED_TRACE(o.name);
        // The server is shared by all rounds, so earlier requests are cleared to let the count of
        // two at the end refer to this operation alone.
        server.clearRequests();
        // One answer is queued for the blocking call and one for the non-blocking call.
        for (int n = 0; n < 2; ++n)
            server.enqueueFor(path,
                              testsupport::Answer::ok(answerFor(o.name, listed.result), "text/xml; charset=utf-8"));

        PELXMainServiceSoapBinding binding(server.url(path));
        // Logging is switched on for every operation, which shows that the switch alone prints
        // nothing: a line appears just for the operations marked in the table.
        binding.setLogXMLInOut(true);
        fnd::LogCapture log;
        Response r = o.call(binding);
        // The response is asserted before its members are read. The error text on the next line is
        // evaluated only if that check fails, so a null error is never dereferenced.
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->error) << r->error->description;
        ASSERT_TRUE(r->bodyParts);
        ASSERT_EQ(r->bodyParts->size(), 1u);
        EXPECT_EQ(r->bodyParts->at(0)->typeName(), "PELXMainService_" + o.name + "Response");
        if (!std::string(listed.result).empty()) {
            EXPECT_TRUE(resultPresent(*r->bodyParts->at(0)));
        }

        // The lines are taken before the second call starts, so the expected single line belongs
        // to the blocking call.
        std::vector<std::string> lines = log.lines();
        if (listed.logsResponseBody) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0], "ResponseBody:\n" + answerFor(o.name, listed.result));
        } else {
            EXPECT_TRUE(lines.empty()) << log.joined();
        }

        // The delegate lives on the stack of this round and is passed as a plain pointer, so it
        // has to outlast the call. Running the loop on this thread lets the answer arrive, and the
        // time limit keeps a lost answer from hanging the test.
        testsupport::RecordingDelegate<PELXMainServiceSoapBindingTraits> done;
        o.callAsync(binding, &done);
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return done.calls > 0; }, 10.0));
        EXPECT_EQ(done.name, o.name);
        ASSERT_TRUE(done.response && done.response->bodyParts);
        EXPECT_EQ(done.response->bodyParts->size(), 1u);

        ASSERT_EQ(server.requestCount(), 2u);
        // Both calls must send the same request, so the blocking and the non-blocking one go
        // through identical checks.
        for (const auto& req : server.requests()) {
            EXPECT_EQ(req.requestLine, "POST " + path + " HTTP/1.1");
            // The action is the namespace URI followed directly by the operation name, with no
            // separator added between them.
            EXPECT_EQ(req.header("SOAPAction"), std::string(soap::kServiceNamespaceURI) + o.name);
            EXPECT_EQ(req.header("Content-Type"), "text/xml; charset=utf-8");
            if (o.request) {
                // An empty request record still names its operation, as a self-closed element
                // inside the Body.
                EXPECT_NE(req.body.find("  <soap:Body>\n    <PELXMainService:" + o.name + "/>\n  </soap:Body>\n"),
                          std::string::npos)
                    << req.body;
            } else {
                // Without a request there is no Body either: the envelope is a single self-closed
                // element, so the whole text is compared and not just a part of it.
                EXPECT_EQ(req.body,
                          "<?xml version=\"1.0\"?>\n<soap:Envelope "
                          "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\" "
                          "xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
                          "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                          "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:PELXMainService=\"" +
                              std::string(soap::kServiceNamespaceURI) + "\" xsl:version=\"1.0\"/>\n");
            }
        }
    }
}

#undef OFFER
#undef OFFER_NOREQ
#undef OFFER_REQ

// Every operation of the news and teaching service: its records, its calls, what goes out
// and what is read back, checked against the service's operation list typed out by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/news/PELXNewsService.h"
#include "support/http/FakeHttpServer.h"
#include "support/soap/ServiceClientTesting.h"

namespace {

// One request field: its member name, its element on the wire and its kind.
struct ListedField {
    const char* name;
    const char* kind;  // "text" or "number"
    const char* element = nullptr;  // when it differs from the name
    std::string wireName() const { return element ? element : name; }
};

struct ListedOperation {
    const char* name;
    std::vector<ListedField> fields;  // in wire order
    const char* result;               // "text", or the list record
};

const char* const kRows = "PELXNewsService_ArrayOfPublicStruct";
const ListedField kUmcidText{"umcid", "text"};
const ListedField kUmcidNumber{"umcid", "number"};

// The service's operation list, in binding order.
const std::vector<ListedOperation>& listedOperations() {
    static const std::vector<ListedOperation> ops = {
        {"GetDmScheduList", {kUmcidText}, kRows},
        {"GetqdAuthCode",
         {{"lesson_id", "text"}, {"lesson_name", "text"}, {"jxb_id", "text"}, {"jxb_name", "text"},
          {"teacher_id", "text"}, {"teacher_name", "text"}, {"jc", "text"}, {"dd", "text"}},
         kRows},
        {"DmStuGetState",
         {kUmcidText, {"kcid", "text"}, {"bid", "text"}, {"weeknum", "text"}, {"week", "text"},
          {"jieci", "text"}, {"xnxq", "text"}},
         "text"},
        {"DmTeaGetState",
         {kUmcidText, {"kcid", "text"}, {"bid", "text"}, {"weeknum", "text"}, {"week", "text"},
          {"jieci", "text"}, {"xnxq", "text"}},
         kRows},
        {"Checkin_stu", {{"authcode", "text"}, {"qdztid", "text"}, kUmcidText}, "text"},
        {"CloseDmqd", {kUmcidText, {"qdid", "text"}}, "text"},
        {"DmStatistics", {kUmcidText, {"qdid", "text"}}, "text"},
        {"Checkin_dm_plqd", {kUmcidText, {"studentlist", "text"}, {"qd_tid", "text"}}, "text"},
        {"DmResign", {{"qdztid", "text"}}, kRows},
        {"GetUnsignedStu", {kUmcidText, {"qdztid", "text"}, {"bjbh", "text"}}, kRows},
        {"GetJzlb", {kUmcidText}, kRows},
        {"GetjzAuthCode", {kUmcidText, {"jzbh", "text"}}, kRows},
        {"JzStuGetState", {kUmcidText, {"jzbh", "text"}}, "text"},
        {"JzTeaGetState", {kUmcidText, {"jzbh", "text"}}, kRows},
        {"jz_checkin", {{"authcode", "text"}, {"qdztid", "text"}, kUmcidText}, "text"},
        {"CloseJzqd", {kUmcidText, {"qdztid", "text"}}, "text"},
        {"JzStatistics", {kUmcidText, {"qdztid", "text"}}, "text"},
        {"JzResign", {{"qdztid", "text"}}, kRows},
        {"GetKsScheduList", {kUmcidText}, kRows},
        {"KsStuPaperlist", {kUmcidText, {"jxbcode", "text"}}, kRows},
        {"KsStuSubjectlist", {kUmcidText, {"paperid", "text"}}, kRows},
        {"KsStuAnswerCommit",
         {{"ps", "text"}, kUmcidText, {"verifycode", "text"}, {"id_", "text", "id"}},
         "text"},
        {"KsTeaPaperList", {kUmcidText}, kRows},
        {"KsTeaPaperGetState", {kUmcidText, {"bid", "text"}, {"jxbcode", "text"}}, kRows},
        {"KsTeaCreateauthcode", {kUmcidText, {"Bid", "text"}, {"jxbid", "text"}, {"tpid", "text"}}, kRows},
        {"KsEnd", {kUmcidText, {"Bid", "text"}}, "text"},
        {"KsTeaUncommittedList", {{"tpid", "text"}}, kRows},
        {"KsTeaStudentBk",
         {{"studentlist", "text"}, {"Bid", "text"}, {"expiretime", "text"}, {"jxb_code", "text"}, kUmcidText},
         "text"},
        {"GetSchoolCalendar", {}, kRows},
        {"GetWorkGuid", {{"page", "number"}, {"role", "text"}}, kRows},
        {"GetNewsDetail", {{"newsid", "number"}}, "text"},
        {"GetNewsList", {{"news_id", "number"}, {"topnum", "number"}}, kRows},
        {"GetScheduleList", {kUmcidNumber, {"type", "text"}}, kRows},
        {"Exam", {kUmcidNumber}, kRows},
        {"Mark", {kUmcidNumber}, kRows},
        {"GetMyGrades", {kUmcidNumber}, kRows},
        {"GetCampus", {kUmcidNumber}, kRows},
        {"ClassroomMorning", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"ClassroomAfternoon", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"ClassroomNight", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"ClassroomDay", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"ClassroomNextday", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"ClassroomNextlesoon", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"StudyState", {kUmcidNumber}, kRows},
        {"NexttermyLesson", {kUmcidNumber}, kRows},
        {"GetDeptPhoneByPage_S", {kUmcidNumber, {"page", "number"}}, "PELXNewsService_ArrayOfGroupName"},
        {"Sec", {kUmcidNumber}, kRows},
        {"GetTodayList", {kUmcidNumber}, kRows},
        {"TeacherSec", {kUmcidNumber}, kRows},
        {"GetTeacherNextLesson", {kUmcidNumber}, kRows},
        {"GetTeacherinvigilate", {kUmcidNumber}, kRows},
        {"GetTeacherNextTermLesson", {kUmcidNumber}, kRows},
        {"GetTeacherWorkHour", {kUmcidNumber}, kRows},
        {"Getjiaopingxinxi", {kUmcidNumber}, kRows},
        {"GetTeacherTermLesson", {kUmcidNumber}, kRows},
        {"GetTeachExamPlan", {kUmcidNumber}, kRows},
        {"SearchStudent", {{"mcid", "number"}, {"type", "text"}, {"xh_or_xm", "text"}}, "PELXNewsService_ArrayOfProg"},
        {"GetLessonProgressList", {{"kcid", "text"}}, kRows},
        {"Ceshi", {}, kRows},
    };
    return ops;
}

using Response = std::shared_ptr<SoapBindingResponse>;
using Request = std::shared_ptr<SoapRecord>;

// What the binding offers for one operation, gathered from its generated classes.
struct Offered {
    std::string name;
    const soap::RecordDescriptor* request;
    const soap::RecordDescriptor* response;
    std::function<Request()> makeRequest;
    std::function<Response(PELXNewsServiceSoapBinding&, const Request&)> call;
    std::function<void(PELXNewsServiceSoapBinding&, const Request&, PELXNewsServiceSoapBindingResponseDelegate*)>
        callAsync;
};

#define OFFER(S, req, op, ...)                                                                        \
    offered.push_back(Offered{                                                                        \
        #op, &S##_##op::descriptor(), &S##_##op##Response::descriptor(),                             \
        [] { return std::make_shared<S##_##op>(); },                                                 \
        [](S##SoapBinding& b, const Request& r) {                                                    \
            return b.op##UsingParameters(std::static_pointer_cast<S##_##op>(r));                     \
        },                                                                                            \
        [](S##SoapBinding& b, const Request& r, S##SoapBindingResponseDelegate* d) {                  \
            b.op##AsyncUsingParametersDelegate(std::static_pointer_cast<S##_##op>(r), d);             \
        }});

std::vector<Offered> offeredOperations() {
    std::vector<Offered> offered;
    PELXNewsService_OPERATIONS(OFFER, PELXNewsService)
    return offered;
}

// Sets every field of a request to a value of its own: text "v<i>", number 10+i.
void fillRequest(SoapRecord& request) {
    int i = 0;
    for (const auto& f : request.recordDescriptor().fields) {
        if (f.kind == soap::FieldKind::Text) f.ref<std::optional<std::string>>(request) = "v" + std::to_string(i);
        else if (f.kind == soap::FieldKind::Number) f.ref<std::optional<double>>(request) = 10 + i;
        ++i;
    }
}

// The operation element as the envelope lays it out, from the listed fields.
std::string expectedOperationElement(const ListedOperation& op) {
    const std::string p = "PELXNewsService:";
    if (op.fields.empty()) return "    <" + p + op.name + "/>\n";
    std::string out = "    <" + p + op.name + ">\n";
    for (std::size_t i = 0; i < op.fields.size(); ++i) {
        const ListedField& f = op.fields[i];
        std::string value = std::string(f.kind) == "text" ? "v" + std::to_string(i) : std::to_string(10 + i);
        out += "      <" + p + f.wireName() + ">" + value + "</" + p + f.wireName() + ">\n";
    }
    return out + "    </" + p + op.name + ">\n";
}

// A result element with one sample of its kind.
std::string sampleResult(const ListedOperation& op) {
    std::string result = op.result;
    std::string inner;
    if (result == "text") inner = "t";
    else if (result == kRows) inner = "<PublicStruct><Id>1</Id></PublicStruct>";
    else if (result == "PELXNewsService_ArrayOfGroupName") inner = "<GroupName><bname>b</bname></GroupName>";
    else inner = "<Prog><mc>m</mc></Prog>";
    return "<" + std::string(op.name) + "Result>" + inner + "</" + op.name + "Result>";
}

std::string answerFor(const ListedOperation& op) {
    return testsupport::soap11Answer(op.name, sampleResult(op));
}

// The result as read: "t" for a text, "<n> items" for a list.
std::string resultRead(const SoapRecord& response) {
    std::string out = "absent";
    soap::visitFields(response, [&](const soap::FieldDescriptor&, const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::optional<std::string>>) {
            if (v) out = *v;
        } else if constexpr (std::is_same_v<V, soap::RecordRef>) {
            if (v.record)
                soap::visitFields(*v.record, [&](const soap::FieldDescriptor&, const auto& items) {
                    if constexpr (std::is_same_v<std::decay_t<decltype(items)>, soap::RecordListRef>)
                        out = std::to_string(items.size()) + " items";
                });
        }
    });
    return out;
}

}  // namespace

TEST(NewsServiceOperations, RecordsAndResultKindsFollowTheOperationList) {
    auto offered = offeredOperations();
    const auto& listed = listedOperations();
    ASSERT_EQ(listed.size(), 59u);
    ASSERT_EQ(offered.size(), listed.size());
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const ListedOperation& l = listed[i];
        const Offered& o = offered[i];
        SCOPED_TRACE(l.name);
        EXPECT_EQ(o.name, l.name);
        EXPECT_EQ(o.request->name, "PELXNewsService_" + o.name);
        EXPECT_EQ(o.request->prefix, "PELXNewsService");
        ASSERT_EQ(o.request->fields.size(), l.fields.size());
        for (std::size_t k = 0; k < l.fields.size(); ++k) {
            EXPECT_EQ(o.request->fields[k].name, l.fields[k].name);
            EXPECT_EQ(o.request->fields[k].element, l.fields[k].wireName());
            EXPECT_EQ(testsupport::kindName(o.request->fields[k]), l.fields[k].kind);
        }
        EXPECT_EQ(o.response->name, "PELXNewsService_" + o.name + "Response");
        ASSERT_EQ(o.response->fields.size(), 1u);
        EXPECT_EQ(o.response->fields[0].name, o.name + "Result");
        EXPECT_EQ(o.response->fields[0].element, o.name + "Result");
        EXPECT_EQ(testsupport::kindName(o.response->fields[0]), l.result);
    }
}

// Each operation, blocking and then non-blocking, against a server: the action and the
// Body that go out, and the response element that is read back.
TEST(NewsServiceOperations, EveryOperationGoesOutAndComesBack) {
    testsupport::FakeHttpServer server;
    const std::string path = "/key/PELXNewsService.asmx";
    auto offered = offeredOperations();
    const auto& listed = listedOperations();
    ASSERT_EQ(offered.size(), listed.size());
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const Offered& o = offered[i];
        const ListedOperation& l = listed[i];
        SCOPED_TRACE(o.name);
        server.clearRequests();
        for (int n = 0; n < 2; ++n)
            server.enqueueFor(path, testsupport::Answer::ok(answerFor(l), "text/xml; charset=utf-8"));

        PELXNewsServiceSoapBinding binding(server.url(path));
        EXPECT_EQ(binding.defaultTimeout(), 10.0);
        Request request = o.makeRequest();
        fillRequest(*request);
        Response r = o.call(binding, request);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->error) << r->error->description;
        ASSERT_TRUE(r->bodyParts);
        ASSERT_EQ(r->bodyParts->size(), 1u);
        EXPECT_EQ(r->bodyParts->at(0)->typeName(), "PELXNewsService_" + o.name + "Response");
        EXPECT_EQ(resultRead(*r->bodyParts->at(0)), std::string(l.result) == "text" ? "t" : "1 items");

        testsupport::RecordingDelegate<PELXNewsServiceSoapBindingTraits> done;
        o.callAsync(binding, request, &done);
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return done.calls > 0; }, 10.0));
        EXPECT_EQ(done.name, o.name);
        ASSERT_TRUE(done.response && done.response->bodyParts);
        EXPECT_EQ(done.response->bodyParts->size(), 1u);

        ASSERT_EQ(server.requestCount(), 2u);
        for (const auto& req : server.requests()) {
            EXPECT_EQ(req.requestLine, "POST " + path + " HTTP/1.1");
            EXPECT_EQ(req.header("SOAPAction"), "http://www.pelx.example/pelxwebservice/" + o.name);
            EXPECT_EQ(req.header("Content-Type"), "text/xml; charset=utf-8");
            EXPECT_NE(req.body.find("  <soap:Body>\n" + expectedOperationElement(l) + "  </soap:Body>\n"),
                      std::string::npos)
                << req.body;
        }
    }
}

TEST(NewsServiceOperations, ServiceClassMakesBindingsOnTheDefaultAddress) {
    auto binding = PELXNewsService::PELXNewsServiceSoapBinding();
    ASSERT_TRUE(binding && binding->address());
    EXPECT_EQ(binding->address()->substr(0, 7), "http://");
    EXPECT_TRUE(binding->address()->ends_with("/KEY/PELXNewsService.asmx"));
    EXPECT_EQ(binding->defaultTimeout(), 10.0);
    EXPECT_FALSE(binding->logXMLInOut());
    EXPECT_FALSE(binding->cookies());
    EXPECT_EQ(SoapNamespaceRegistry::sharedInstance().prefixForNamespace(soap::kServiceNamespaceURI),
              "PELXNewsService");
    EXPECT_EQ(SoapNamespaceRegistry::sharedInstance().prefixForNamespace("http://www.w3.org/2001/XMLSchema"), "xsd");
}

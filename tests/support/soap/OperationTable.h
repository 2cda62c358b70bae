#pragma once
// A service client checked against its operation list typed out by hand: every operation
// of a binding (blocking and non-blocking), what goes out on the wire and what is read back,
// the failures every binding reports in its own error domains, and its idle time-out.
//
//   template <class Binding> auto offered() {
//       SOAP_TEST_OFFERED(PELXJxpcService, offered)   // one entry per table row
//       return offered;
//   }
//   testsupport::ServiceUnderTest service{"PELXJxpcService", "PELXJxpcServiceSoapBinding",
//                                         soap::SoapVersion::Soap11, "/KEY/PELXJxpcService.asmx", 40};
//   testsupport::expectTableMatchesList(offered<PELXJxpcServiceSoapBinding>(), listed, service);
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "soap/core/ServiceTraits.h"
#include "soap/core/SoapBinding.h"
#include "soap/core/SoapRecord.h"
#include "support/http/FakeHttpServer.h"
#include "support/soap/ServiceClientTesting.h"

namespace testsupport {

using Request = std::shared_ptr<SoapRecord>;
using Response = std::shared_ptr<SoapBindingResponse>;

// One request field: its member name, its kind ("text", "number") and its element on the
// wire when that differs from the name.
struct ListedField {
    const char* name;
    const char* kind;
    const char* element = nullptr;
    std::string wireName() const { return element ? element : name; }
};

// One operation: its request fields in wire order and its result ("text", the list
// record's name, or "" for a response without a field).
struct ListedOperation {
    const char* name;
    std::vector<ListedField> fields;
    std::string result;
};

// What a binding offers for one operation, gathered from the generated classes.
template <class Binding>
struct OfferedOperation {
    std::string name;
    const soap::RecordDescriptor* request;
    const soap::RecordDescriptor* response;
    std::function<Request()> makeRequest;
    std::function<Response(Binding&, const Request&)> call;
    std::function<void(Binding&, const Request&, typename Binding::Delegate*)> callAsync;
};

// Inside a function template over Binding: declares `std::vector<OfferedOperation<Binding>>
// var` holding every operation of table S (all of whose operations take a request record).
#define SOAP_TEST_OFFER_OP(S, req, op, ...)                                               \
    soapTestOffered.push_back(::testsupport::OfferedOperation<Binding>{                   \
        #op, &S##_##op::descriptor(), &S##_##op##Response::descriptor(),                  \
        [] { return ::testsupport::Request(std::make_shared<S##_##op>()); },              \
        [](Binding& b, const ::testsupport::Request& r) {                                 \
            return b.op##UsingParameters(std::static_pointer_cast<S##_##op>(r));          \
        },                                                                                \
        [](Binding& b, const ::testsupport::Request& r, typename Binding::Delegate* d) {  \
            b.op##AsyncUsingParametersDelegate(std::static_pointer_cast<S##_##op>(r), d); \
        }});
#define SOAP_TEST_OFFERED(S, var)                                          \
    std::vector<::testsupport::OfferedOperation<Binding>> soapTestOffered; \
    S##_OPERATIONS(SOAP_TEST_OFFER_OP, S) auto var = std::move(soapTestOffered);

// The service as its Parts fix it.
struct ServiceUnderTest {
    std::string prefix;       // "PELXJxpcService"
    std::string bindingName;  // "PELXJxpcServiceSoapBinding": the error domains' stem
    soap::SoapVersion version;
    std::string path;  // where the test server answers
    double timeout;    // the binding's default time-out
};

// An answer of the service's SOAP version whose Body holds "<op>Response" with inner.
std::string soapAnswer(soap::SoapVersion version, std::string_view operation, std::string_view inner);
// A Fault of the version in its own Body.
std::string soapFault(soap::SoapVersion version, std::string_view reason);
std::string contentTypeOf(soap::SoapVersion version);
// The wrong answer type for the version (the other version's).
std::string otherContentTypeOf(soap::SoapVersion version);

// Sets every field of a request (or, with evenOnly, the fields at even positions): text
// fields "v<i>", number fields 10+i.
void fillRequest(SoapRecord& request, bool evenOnly = false);
// The request element as the envelope lays it out for such a request.
std::string expectedOperationElement(const std::string& prefix, const ListedOperation& op, bool evenOnly = false);
// A result of the operation's kind, twice (the first to be replaced) with a stray child
// between: "t" for a text, two items for a list; a stray child alone for no result.
std::string doubledResult(const ListedOperation& op, std::string_view itemElement);
// The item element of a response whose result is a list record ("" otherwise).
std::string itemElementOf(const soap::RecordDescriptor& response);
// What was read: the text, "<n> items", "absent", or "no field".
std::string resultRead(const SoapRecord& response);

// Names, fields, kinds and result kinds of the generated records against the list.
template <class Binding>
void expectTableMatchesList(const std::vector<OfferedOperation<Binding>>& offered,
                            const std::vector<ListedOperation>& listed, const std::string& prefix) {
    ASSERT_EQ(offered.size(), listed.size());
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const ListedOperation& l = listed[i];
        const auto& o = offered[i];
        SCOPED_TRACE(l.name);
        EXPECT_EQ(o.name, l.name);
        EXPECT_EQ(o.request->name, prefix + "_" + o.name);
        EXPECT_EQ(o.request->prefix, prefix);
        ASSERT_EQ(o.request->fields.size(), l.fields.size());
        for (std::size_t k = 0; k < l.fields.size(); ++k) {
            EXPECT_EQ(o.request->fields[k].name, l.fields[k].name);
            EXPECT_EQ(o.request->fields[k].element, l.fields[k].wireName());
            EXPECT_EQ(o.request->fields[k].kind == soap::FieldKind::Number ? "number" : "text",
                      std::string(l.fields[k].kind));
        }
        EXPECT_EQ(o.response->name, prefix + "_" + o.name + "Response");
        if (l.result.empty()) {
            EXPECT_TRUE(o.response->fields.empty());
            continue;
        }
        ASSERT_EQ(o.response->fields.size(), 1u);
        EXPECT_EQ(o.response->fields[0].element, o.name + "Result");
        const auto& f = o.response->fields[0];
        EXPECT_EQ(f.kind == soap::FieldKind::Record ? std::string(f.recordType().name) : "text", l.result);
    }
}

// Each operation against the server, blocking with every field set and non-blocking with
// every other field: the request head (path, SOAPAction, Content-Type, header order), the
// Body element and its fields in order, and the result read back from an answer with a repeated result and a stray
// child.
template <class Binding>
void expectEveryOperationGoesOutAndComesBack(const std::vector<OfferedOperation<Binding>>& offered,
                                             const std::vector<ListedOperation>& listed,
                                             const ServiceUnderTest& service) {
    FakeHttpServer server;
    ASSERT_EQ(offered.size(), listed.size());
    for (std::size_t i = 0; i < offered.size(); ++i) {
        const auto& o = offered[i];
        const ListedOperation& l = listed[i];
        SCOPED_TRACE(o.name);
        server.clearRequests();
        const std::string answer = soapAnswer(service.version, o.name, doubledResult(l, itemElementOf(*o.response)));
        for (int n = 0; n < 2; ++n) server.enqueueFor(service.path, Answer::ok(answer, contentTypeOf(service.version)));
        Binding binding(server.url(service.path));
        EXPECT_EQ(binding.defaultTimeout(), service.timeout);
        Request full = o.makeRequest();
        fillRequest(*full);
        Response r = o.call(binding, full);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->error) << r->error->description;
        ASSERT_TRUE(r->bodyParts);
        ASSERT_EQ(r->bodyParts->size(), 1u);
        EXPECT_EQ(r->bodyParts->at(0)->typeName(), service.prefix + "_" + o.name + "Response");
        const std::string expected = l.result.empty() ? "no field" : l.result == "text" ? "t" : "2 items";
        EXPECT_EQ(resultRead(*r->bodyParts->at(0)), expected);

        struct Recorder : Binding::Delegate {
            void operationCompletedWithResponse(typename Binding::Operation&, const Response& done) override {
                response = done;
                ++calls;
            }
            Response response;
            int calls = 0;
        } recorder;
        Request half = o.makeRequest();
        fillRequest(*half, true);
        o.callAsync(binding, half, &recorder);
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return recorder.calls > 0; }, 10.0));
        ASSERT_TRUE(recorder.response && recorder.response->bodyParts);
        EXPECT_EQ(recorder.response->bodyParts->size(), 1u);

        const auto requests = server.requests();
        ASSERT_EQ(requests.size(), 2u);
        for (std::size_t k = 0; k < 2; ++k) {
            const auto& req = requests[k];
            EXPECT_EQ(req.raw, soapRequestHead(service.path, std::string(soap::kServiceNamespaceURI) + o.name,
                                               contentTypeOf(service.version), req.body.size(), server.hostAndPort()) +
                                   req.body);
            EXPECT_NE(req.body.find("  <soap:Body>\n" + expectedOperationElement(service.prefix, l, k == 1) +
                                    "  </soap:Body>\n"),
                      std::string::npos)
                << req.body;
        }
    }
}

// The failures of one call, each in the binding's own domains: a fault with 500 (a body
// part, no error), an HTML page with 200 and with 404, the other SOAP version's type, and
// garbage of the right type.
void expectFailuresInOwnDomains(const ServiceUnderTest& service,
                                const std::function<Response(const std::string& url)>& call);

// A server that says nothing ends the call with the time-out error after the binding's
// time-out, not before (on the manual clock).
void expectSilenceEndsAfterTheTimeout(const ServiceUnderTest& service,
                                      const std::function<Response(const std::string& url)>& call);

}  // namespace testsupport

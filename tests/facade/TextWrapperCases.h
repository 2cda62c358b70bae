#pragma once
// The wrappers of the services that answer one JSON text: each is asked three times, for a
// document, a failure document and a fault. The first two come back unchanged (the screens
// read the failure), the fault as nothing; the request goes to its address with its
// operation and its fields in order.
#include <functional>
#include <string>
#include <vector>

#include "facade/UnreachedCalls.h"
#include "support/facade/FacadeTestSupport.h"
#include "support/soap/OperationTable.h"

namespace facadetest {

struct TextWrapperCase {
    const char* operation;
    std::function<PELXWebServiceHelper::Text(PELXWebServiceHelper&)> call;
    std::vector<std::string> fields;  // "name=value" in wire order
};

inline const std::string kDocument = R"({"resHea":{"ErrorCode":"SUCCESS","ErrorMsg":"提交成功"},"str":"ok"})";
inline const std::string kFailureDocument = R"({"resHea":{"ErrorCode":"FAILED","ErrorMsg":"不在规定时间内"}})";

inline testsupport::Answer textAnswer(const std::string& op, const std::string& text) {
    return testsupport::Answer::ok(
        testsupport::soapAnswer(soap::SoapVersion::Soap11, op, "<" + op + "Result>" + text + "</" + op + "Result>"),
        "text/xml; charset=utf-8");
}

// The first of the requests the server holds went to the path with the operation and its
// fields in order.
inline void expectAsked(testsupport::FakeHttpServer& server, const std::string& path, const std::string& prefix,
                        const std::string& operation, const std::vector<std::string>& fields, std::size_t count) {
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), count);
    EXPECT_EQ(requests[0].requestLine, "POST " + path + " HTTP/1.1");
    EXPECT_EQ(requests[0].header("SOAPAction"), std::string(soap::kServiceNamespaceURI) + operation);
    const auto sent = sentOperation(requests[0].body, prefix);
    EXPECT_EQ(sent.name, operation);
    EXPECT_EQ(sent.fields, fields);
}

inline void expectTextWrappers(testsupport::FakeHttpServer& server, PELXWebServiceHelper& facade,
                               const std::string& path, const std::string& prefix,
                               const std::vector<TextWrapperCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        server.clearRequests();
        server.enqueueFor(path, textAnswer(c.operation, kDocument));
        server.enqueueFor(path, textAnswer(c.operation, kFailureDocument));
        server.enqueueFor(path, testsupport::Answer::withStatus(
                                    500, testsupport::soapFault(soap::SoapVersion::Soap11, "x"), "text/xml"));
        EXPECT_EQ(c.call(facade), kDocument);
        EXPECT_EQ(c.call(facade), kFailureDocument);
        EXPECT_EQ(c.call(facade), std::nullopt);
        expectAsked(server, path, prefix, c.operation, c.fields, 3);
    }
}

}  // namespace facadetest

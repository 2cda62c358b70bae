#pragma once
// Helpers for the tests of the generated service clients: field kinds by name, the answer
// a SOAP 1.1 service writes, and a delegate that records the completion of a
// non-blocking call.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapRecord.h"

namespace testsupport {

// "text", "number", "boolean", "bytes", or the record type's name.
std::string kindName(const soap::FieldDescriptor& field);

// A SOAP 1.1 answer whose Body holds the element "<op>Response" in the service namespace,
// with inner as its content.
std::string soap11Answer(std::string_view operation, std::string_view inner);

// The exact head of an engine's POST as the server receives it: the request line, then
// User-Agent, SOAPAction, Content-Type, Content-Length and Host, in this order (a "Cookie"
// field, when given, before them all).
std::string soapRequestHead(std::string_view path, std::string_view action, std::string_view contentType,
                            std::size_t bodyLength, std::string_view host, std::string_view cookie = {});

template <class Traits>
class RecordingDelegate : public SoapBindingResponseDelegate<Traits> {
public:
    void operationCompletedWithResponse(SoapBindingOperation<Traits>& op,
                                        const std::shared_ptr<SoapBindingResponse>& r) override {
        name = std::string(op.operationName());
        response = r;
        ++calls;
    }
    std::string name;
    std::shared_ptr<SoapBindingResponse> response;
    int calls = 0;
};

}  // namespace testsupport

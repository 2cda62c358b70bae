#pragma once
// Helpers for the tests of the generated service clients: field kinds by name, the answer
// a SOAP 1.1 service writes, and a delegate that records the completion of a
// non-blocking call.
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

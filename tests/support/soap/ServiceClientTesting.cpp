#include "support/soap/ServiceClientTesting.h"

#include "soap/core/ServiceTraits.h"

namespace testsupport {

std::string kindName(const soap::FieldDescriptor& field) {
    switch (field.kind) {
        case soap::FieldKind::Text: return "text";
        case soap::FieldKind::Number: return "number";
        case soap::FieldKind::Boolean: return "boolean";
        case soap::FieldKind::Bytes: return "bytes";
        case soap::FieldKind::Record: return std::string(field.recordType().name);
    }
    return "?";
}

std::string soap11Answer(std::string_view operation, std::string_view inner) {
    const std::string op(operation);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
           op + "Response xmlns=\"" + std::string(soap::kServiceNamespaceURI) + "\">" + std::string(inner) +
           "</" + op + "Response></soap:Body></soap:Envelope>";
}

}  // namespace testsupport

/*
 * Builds the strings that tests of the SOAP clients compare with or feed in: a label for a field's
 * kind, a whole answer envelope and the head of a POST. The string arguments are pasted in
 * unchanged, so the caller passes inner content already escaped as XML.
 */
#include "support/soap/ServiceClientTesting.h"

#include "soap/core/ServiceTraits.h"

namespace testsupport {

std::string kindName(const soap::FieldDescriptor& field) {
    switch (field.kind) {
    case soap::FieldKind::Text: return "text";
    case soap::FieldKind::Number: return "number";
    case soap::FieldKind::Boolean: return "boolean";
    case soap::FieldKind::Bytes: return "bytes";
    // The label is the record type's own name, so recordType() is called for this kind alone.
    case soap::FieldKind::Record: return std::string(field.recordType().name);
    }
    return "?";
}

// An operation "GetNews" with inner "<a/>" gives a Body holding <GetNewsResponse
// xmlns="..."><a/></GetNewsResponse>.
std::string soap11Answer(std::string_view operation, std::string_view inner) {
    const std::string op(operation);
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
           "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><" +
           op + "Response xmlns=\"" + std::string(soap::kServiceNamespaceURI) + "\">" + std::string(inner) + "</" + op +
           "Response></soap:Body></soap:Envelope>";
}

std::string soapRequestHead(std::string_view path, std::string_view action, std::string_view contentType,
                            std::size_t bodyLength, std::string_view host, std::string_view cookie) {
    std::string head = "POST " + std::string(path) + " HTTP/1.1\r\n";
    if (!cookie.empty()) head += "Cookie: " + std::string(cookie) + "\r\n";
    head += "User-Agent: CampusSoap\r\n";
    head += "SOAPAction: " + std::string(action) + "\r\n";
    head += "Content-Type: " + std::string(contentType) + "\r\n";
    head += "Content-Length: " + std::to_string(bodyLength) + "\r\n";
    // The second CRLF is the empty line that ends the head; the body's bytes follow it directly.
    head += "Host: " + std::string(host) + "\r\n\r\n";
    return head;
}

}  // namespace testsupport

/*
 * Turns the bytes of a SOAP answer into records, passing response elements to the caller's decoder
 * and decoding faults itself; unreadable input returns early with wellFormed still false.
 */
#include "soap/core/SoapAnswer.h"

#include <cstring>

#include "soap/core/SoapFaultRecord.h"
#include "soap/core/SoapValue.h"
#include "soap/core/SoapXml.h"

namespace soap {
namespace {

// A null prefix means the default namespace: two nulls match, one does not, and strcmp never
// receives null.
bool samePrefix(const xmlNs* a, const xmlNs* b) {
    const char* pa = reinterpret_cast<const char*>(a->prefix);
    const char* pb = reinterpret_cast<const char*>(b->prefix);
    if (!pa || !pb) return pa == pb;
    return std::strcmp(pa, pb) == 0;
}

}  // namespace

ParsedAnswer parseAnswer(std::string_view bytes, std::string_view responseElement, const ResponseDecoder& decode) {
    ParsedAnswer result;
    DocumentFault fault = DocumentFault::None;
    XmlDocPtr doc = parseDocument(bytes, &fault);
    result.tooDeep = fault == DocumentFault::TooDeep;
    if (!doc) return result;
    result.wellFormed = true;
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    for (const xmlNode* body = root->children; body; body = body->next) {
        if (body->type != XML_ELEMENT_NODE || !hasLocalName(body, "Body")) continue;
        // Each Body starts a fresh list, so a last Body without usable children yields an empty
        // list, not an absent one.
        BodyParts parts;
        for (const xmlNode* c = body->children; c; c = c->next) {
            if (c->type != XML_ELEMENT_NODE) continue;
            if (hasLocalName(c, responseElement) && decode) {
                // A null record from the decoder is dropped, so it leaves no gap in the list.
                if (auto record = decode(c)) parts.push_back(std::move(record));
            }
            if (hasLocalName(c, "Fault") && c->ns && body->ns && samePrefix(c->ns, body->ns))
                parts.push_back(SoapFaultRecord::deserializeNode(c));
        }
        result.bodyParts = std::move(parts);
    }
    return result;
}

}  // namespace soap

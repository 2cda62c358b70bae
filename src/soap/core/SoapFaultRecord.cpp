/*
 * Reads a SOAP fault element into one record shape, whichever envelope version sent it. The
 * namespace of the fault element picks the version, and the 1.2 children are stored in the fields
 * named after their 1.1 counterparts, so callers need not tell them apart. A separate step reduces
 * the fault string to the part worth showing.
 */
#include "soap/core/SoapFaultRecord.h"

#include "soap/core/SoapValue.h"
#include "soap/core/SoapXml.h"

const soap::RecordDescriptor& SoapFaultRecord::descriptor() {
    using Self = SoapFaultRecord;
    using soap::TextKind;
    static const soap::RecordDescriptor d{soapTypeName,
                                          soapPrefix,
                                          false,
                                          {soap::makeField<Self, &Self::faultcode, TextKind, false>("faultcode"),
                                           soap::makeField<Self, &Self::faultstring, TextKind, false>("faultstring"),
                                           soap::makeField<Self, &Self::faultactor, TextKind, false>("faultactor"),
                                           soap::makeField<Self, &Self::detail, TextKind, false>("detail")},
                                          &soap::createRecord<Self>};
    return d;
}

const soap::RecordDescriptor& SoapFaultRecord::recordDescriptor() const { return descriptor(); }

// Drops every occurrence of the exception prefix, then cuts at the first stack trace line.
// "System.Web.Services.Protocols.SoapException: Bad date\n   at A.B()" becomes "Bad date". An
// absent fault string stays absent, which differs from an empty result.
std::optional<std::string> SoapFaultRecord::simpleFaultString() const {
    if (!faultstring) return std::nullopt;
    static constexpr std::string_view kException = "System.Web.Services.Protocols.SoapException: ";
    std::string s;
    std::string_view in = *faultstring;
    for (;;) {
        auto hit = in.find(kException);
        if (hit == std::string_view::npos) break;
        s.append(in.substr(0, hit));
        in.remove_prefix(hit + kException.size());
    }
    s.append(in);
    auto trace = s.find("\n   at ");
    if (trace != std::string::npos) s.erase(trace);
    return s;
}

// The node must not be null. The result never is: an element in neither envelope namespace gives a
// record with no field set. When a child is repeated, the last one wins.
std::shared_ptr<SoapFaultRecord> SoapFaultRecord::deserializeNode(const xmlNode* node) {
    auto fault = std::make_shared<SoapFaultRecord>();
    if (!node->ns || !node->ns->href) return fault;
    std::string_view ns(reinterpret_cast<const char*>(node->ns->href));
    const bool soap11 = ns == soap::kSoap11EnvelopeNamespace;
    const bool soap12 = ns == soap::kSoap12EnvelopeNamespace;
    if (!soap11 && !soap12) return fault;
    for (const xmlNode* c = node->children; c; c = c->next) {
        if (c->type != XML_ELEMENT_NODE) continue;
        if (soap11) {
            if (soap::hasLocalName(c, "faultcode")) fault->faultcode = soap::readText(c);
            else if (soap::hasLocalName(c, "faultstring")) fault->faultstring = soap::readText(c);
            else if (soap::hasLocalName(c, "faultactor")) fault->faultactor = soap::readText(c);
            else if (soap::hasLocalName(c, "detail")) fault->detail = soap::readText(c);
        } else if (soap::hasLocalName(c, "Code")) {
            // Only direct children are searched, so a Value nested in a Subcode is not taken for
            // the main code. Without a direct Value the fault code is left unset.
            std::optional<std::string> value;
            for (const xmlNode* v = c->children; v; v = v->next)
                if (v->type == XML_ELEMENT_NODE && soap::hasLocalName(v, "Value")) {
                    value = soap::readText(v);
                    break;
                }
            fault->faultcode = value;
        } else if (soap::hasLocalName(c, "Reason")) {
            // The text of a 1.2 Reason sits in nested Text elements, so the content of all
            // descendants is joined; several translations would run together. The buffer belongs
            // to the caller and is released with xmlFree once copied.
            xmlChar* all = xmlNodeGetContent(c);
            fault->faultstring = all ? std::string(reinterpret_cast<const char*>(all)) : std::string();
            xmlFree(all);
        } else if (soap::hasLocalName(c, "Node")) {
            fault->faultactor = soap::readText(c);
        } else if (soap::hasLocalName(c, "Detail")) {
            fault->detail = soap::readText(c);
        }
    }
    return fault;
}

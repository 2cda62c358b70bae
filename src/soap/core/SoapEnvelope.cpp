/*
 * Builds a SOAP request as a libxml2 tree and returns it as indented text. The namespaces are
 * declared on the root first, because the Header, the Body and the records beneath them refer to
 * those declarations. Each record makes its own node, which is then hung into the tree.
 */
#include "soap/core/SoapEnvelope.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include "platform/foundation/Log.h"
#include "soap/core/SoapXml.h"

namespace soap {
namespace {

// libxml2 reads up to a terminating zero, so pass only views that end at one, such as literals or
// a whole std::string.
const xmlChar* x(std::string_view s) { return reinterpret_cast<const xmlChar*>(s.data()); }

// Null records, and records that yield no node, are skipped without an error.
void appendElements(xmlDocPtr doc, xmlNodePtr parent, const ElementList& elements) {
    for (const auto& [name, record] : elements) {
        if (!record) continue;
        if (xmlNodePtr node = record->xmlNodeForDoc(doc, name)) xmlAddChild(parent, node);
    }
}

}  // namespace

std::string serializeEnvelope(SoapVersion version, std::string_view servicePrefix, const ElementList& headerElements,
                              const ElementList& bodyElements, bool logFailure) {
    ensureXmlInitialised();
    XmlDocPtr doc(xmlNewDoc(x("1.0")));
    if (!doc) {
        if (logFailure) fnd::Log::line("Error creating the xml document tree");
        return {};
    }
    // Copied because a view need not be zero-terminated, which x() relies on.
    std::string prefix(servicePrefix);
    xmlNodePtr root = xmlNewDocNode(doc.get(), nullptr, x("Envelope"), nullptr);
    xmlDocSetRootElement(doc.get(), root);
    xmlNsPtr soapNs = xmlNewNs(
        root, x(version == SoapVersion::Soap11 ? kSoap11EnvelopeNamespace : kSoap12EnvelopeNamespace), x("soap"));
    xmlNsPtr xslNs = xmlNewNs(root, x(kXslNamespace), x("xsl"));
    xmlNewNs(root, x(kXsiNamespace), x("xsi"));
    xmlNewNs(root, x(kXsdNamespace), x("xsd"));
    xmlNewNs(root, x(kServiceNamespaceURI), x(prefix));
    xmlSetNs(root, soapNs);
    xmlNewNsProp(root, xslNs, x("version"), x("1.0"));
    // An empty list writes no element at all, while a list holding only null records still leaves
    // an empty one.
    if (!headerElements.empty())
        appendElements(doc.get(), xmlNewChild(root, soapNs, x("Header"), nullptr), headerElements);
    if (!bodyElements.empty()) appendElements(doc.get(), xmlNewChild(root, soapNs, x("Body"), nullptr), bodyElements);

    xmlChar* mem = nullptr;
    int size = 0;
    xmlDocDumpFormatMemory(doc.get(), &mem, &size, 1);
    std::string text(mem ? reinterpret_cast<const char*>(mem) : "", mem ? static_cast<std::size_t>(size) : 0);
    xmlFree(mem);
    return text;
}

}  // namespace soap

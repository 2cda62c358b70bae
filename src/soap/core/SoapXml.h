#pragma once
// Namespaces of the envelope and the safe parse of answers.
#include <libxml/tree.h>

#include <cstddef>
#include <memory>
#include <string_view>

namespace soap {

inline constexpr std::string_view kSoap11EnvelopeNamespace = "http://schemas.xmlsoap.org/soap/envelope/";
inline constexpr std::string_view kSoap12EnvelopeNamespace = "http://www.w3.org/2003/05/soap-envelope";
inline constexpr std::string_view kXslNamespace = "http://www.w3.org/1999/XSL/Transform";
inline constexpr std::string_view kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";
inline constexpr std::string_view kXsdNamespace = "http://www.w3.org/2001/XMLSchema";

struct XmlDocDeleter {
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using XmlDocPtr = std::unique_ptr<xmlDoc, XmlDocDeleter>;

// No answer of the school nests near this deep; a deeper document is refused.
inline constexpr std::size_t kMaxDocumentDepth = 128;

enum class DocumentFault { None, Malformed, TooDeep };

// Parses bytes as one well-formed document: no network, no DTD loading, no entity
// substitution, a document type declaration is refused, and so are elements nested
// deeper than kMaxDocumentDepth and documents larger than the transport takes
// (net::kMaxAnswerBytes). nullptr for anything else (*fault says which).
// The document's declaration decides the encoding (UTF-8 without one).
XmlDocPtr parseDocument(std::string_view bytes, DocumentFault* fault = nullptr);

// Initialises libxml2 once per process (before threads use it); never torn down, since
// other subsystems parse with it too.
void ensureXmlInitialised();

}  // namespace soap

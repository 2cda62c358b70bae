#include "soap/core/SoapXml.h"

#include <libxml/parser.h>

#include <climits>
#include <mutex>

namespace soap {
namespace {

struct CtxtDeleter {
    void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};

// Called when the parser meets <!DOCTYPE ...>: stop before any declaration is read.
void refuseDoctype(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    ctxt->wellFormed = 0;
    xmlStopParser(ctxt);
}

// Parse errors belong in the answer's error value, not on the console.
void quiet(void*, const char*, ...) {}
void quietStructured(void*, xmlErrorPtr) {}

}  // namespace

void ensureXmlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

XmlDocPtr parseDocument(std::string_view bytes) {
    ensureXmlInitialised();
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return nullptr;
    std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax) return nullptr;
    ctxt->sax->internalSubset = refuseDoctype;
    ctxt->sax->externalSubset = refuseDoctype;
    ctxt->sax->error = quiet;
    ctxt->sax->warning = quiet;
    ctxt->sax->serror = quietStructured;
    ctxt->vctxt.error = quiet;
    ctxt->vctxt.warning = quiet;
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()),
                                      nullptr, nullptr, options);
    XmlDocPtr owned(doc);
    if (!owned || !ctxt->wellFormed || owned->intSubset || owned->extSubset) return nullptr;
    if (!xmlDocGetRootElement(owned.get())) return nullptr;
    return owned;
}

}  // namespace soap

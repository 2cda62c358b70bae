#include "soap/core/SoapXml.h"

#include <libxml/parser.h>

#include <climits>
#include <mutex>
#include <utility>

#include "platform/net/Http.h"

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

// Counts the open elements as the tree is built and stops the parse past the bound, so
// nothing that walks the tree later (the record readers recurse) meets a deeper one. The
// texts are the tree builder's own: it keeps them as they are read, without a copy.
struct DepthGuard {
    startElementNsSAX2Func start = nullptr;
    endElementNsSAX2Func end = nullptr;
    std::size_t depth = 0;
    bool tooDeep = false;
};
// The guard of the parse in progress on this thread.
thread_local DepthGuard* tGuard = nullptr;

void startElementCounted(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                         int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                         const xmlChar** attributes) {
    auto* ctxt = static_cast<xmlParserCtxtPtr>(ctx);
    DepthGuard* guard = tGuard;
    if (++guard->depth > kMaxDocumentDepth) {
        guard->tooDeep = true;
        ctxt->wellFormed = 0;
        xmlStopParser(ctxt);
        return;
    }
    guard->start(ctx, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes, nbDefaulted, attributes);
}

void endElementCounted(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
    DepthGuard* guard = tGuard;
    --guard->depth;
    guard->end(ctx, localname, prefix, uri);
}

}  // namespace

void ensureXmlInitialised() {
    static std::once_flag once;
    std::call_once(once, [] { xmlInitParser(); });
}

static_assert(net::kMaxAnswerBytes <= static_cast<std::size_t>(INT_MAX), "libxml2 takes an int length");

XmlDocPtr parseDocument(std::string_view bytes, DocumentFault* fault) {
    ensureXmlInitialised();
    if (fault) *fault = DocumentFault::Malformed;
    if (bytes.empty() || bytes.size() > net::kMaxAnswerBytes) return nullptr;
    std::unique_ptr<xmlParserCtxt, CtxtDeleter> ctxt(xmlNewParserCtxt());
    if (!ctxt || !ctxt->sax || !ctxt->sax->startElementNs || !ctxt->sax->endElementNs) return nullptr;
    DepthGuard guard{ctxt->sax->startElementNs, ctxt->sax->endElementNs};
    struct Install {
        DepthGuard* previous;
        explicit Install(DepthGuard* g) : previous(std::exchange(tGuard, g)) {}
        ~Install() { tGuard = previous; }
    } install(&guard);
    ctxt->sax->startElementNs = startElementCounted;
    ctxt->sax->endElementNs = endElementCounted;
    ctxt->sax->internalSubset = refuseDoctype;
    ctxt->sax->externalSubset = refuseDoctype;
    ctxt->sax->error = quiet;
    ctxt->sax->warning = quiet;
    ctxt->sax->serror = quietStructured;
    ctxt->vctxt.error = quiet;
    ctxt->vctxt.warning = quiet;
    // A JSON service answers a long list as one text, plain or as one CDATA section; without
    // XML_PARSE_HUGE the parser refuses either past 10 MB. What that limit guards against is
    // bounded here instead: the document by the transport's bound, the nesting by the guard,
    // and with the DTD refused no entity is declared that could expand.
    const int options = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_HUGE;
    xmlDocPtr doc = xmlCtxtReadMemory(ctxt.get(), bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr,
                                      options);
    XmlDocPtr owned(doc);
    if (guard.tooDeep) {
        if (fault) *fault = DocumentFault::TooDeep;
        return nullptr;
    }
    if (!owned || !ctxt->wellFormed || owned->intSubset || owned->extSubset) return nullptr;
    if (!xmlDocGetRootElement(owned.get())) return nullptr;
    if (fault) *fault = DocumentFault::None;
    return owned;
}

}  // namespace soap

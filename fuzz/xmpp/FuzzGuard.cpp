// The stanza guard against libxml2 on the same bytes: a stream's start, the input, the
// stream's end. Both must find the same stanza ends, and the same answer on whether the
// bytes are a well-formed stream; where one finds a fault, the other ends no stanza past it.
// libxml2 reads with a push parser and SAX, without network, DTD loading or entity
// substitution; what a stream may not hold (a comment, a processing instruction, a document
// type declaration, text between stanzas) counts as a fault there too.
//
// A stanza the guard refuses for a byte that is no XML character must be one libxml2
// refuses; such bytes are then read as 'x' on both sides, as the guard reads them, so that
// the rest of the stream is held to the same.
//
// The bytes the guard hands on, with the stream's end, are a well-formed stream of the
// stanzas it passed, and they do not depend on how the bytes were cut into reads.
//
// Input: the first byte sets how many bytes each read brings (1 to 256) and whether the
// bounds are small ones, the rest is what the server sends inside its stream.
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xmpp/StanzaGuard.h"

namespace {

constexpr std::string_view kHead =
    "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";
constexpr std::string_view kEnd = "</stream:stream>";

[[noreturn]] void disagree(const char* what, std::string_view bytes) {
    std::fprintf(stderr, "guard and libxml2 disagree: %s\n%.*s\n", what, static_cast<int>(bytes.size()), bytes.data());
    std::abort();
}

// What libxml2 makes of a whole stream.
struct Reference {
    xmlParserCtxtPtr ctxt = nullptr;
    int depth = 0;
    std::vector<long> ends;     // after each stanza's last byte
    std::optional<long> fault;  // where the first fatal error, or what a stream may not hold, showed
    long lastError = 0;
    bool resourceLimit = false;  // libxml2's own bound on depth: nothing to compare
    bool complete = false;

    long here() const { return xmlByteConsumed(ctxt); }
    void at(long where) {
        if (!fault) fault = where;
    }
    // A fatal error sets wellFormed once it is told: it shows at the next call.
    void settle() {
        if (ctxt->wellFormed == 0) at(lastError);
    }
};

Reference& ref(void* user) { return *static_cast<Reference*>(user); }

bool onlySpace(const xmlChar* s, int n) {
    return std::all_of(s, s + n, [](xmlChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

void startElement(void* user, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
                  const xmlChar**) {
    Reference& r = ref(user);
    r.settle();
    ++r.depth;
}

void endElement(void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
    Reference& r = ref(user);
    r.settle();
    if (r.depth == 2 && !r.fault) r.ends.push_back(r.here());
    if (r.depth == 1) r.complete = true;
    --r.depth;
}

void characters(void* user, const xmlChar* s, int n) {
    Reference& r = ref(user);
    r.settle();
    if (r.depth == 1 && !onlySpace(s, n)) r.at(r.here());
}

void forbidden(void* user) {
    Reference& r = ref(user);
    r.settle();
    r.at(r.here());
}

void onError(void* user, xmlErrorPtr error) {
    Reference& r = ref(user);
    r.settle();
    if (error && error->message && std::strstr(error->message, "Excessive depth")) r.resourceLimit = true;
    r.lastError = r.here();
}

Reference readWithLibxml2(std::string_view bytes) {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = startElement;
    sax.endElementNs = endElement;
    sax.characters = characters;
    sax.ignorableWhitespace = characters;
    sax.cdataBlock = characters;
    sax.comment = [](void* user, const xmlChar*) { forbidden(user); };
    sax.processingInstruction = [](void* user, const xmlChar*, const xmlChar*) { forbidden(user); };
    sax.internalSubset = [](void* user, const xmlChar*, const xmlChar*, const xmlChar*) { forbidden(user); };
    sax.serror = onError;
    Reference r;
    r.ctxt = xmlCreatePushParserCtxt(&sax, &r, nullptr, 0, nullptr);
    if (!r.ctxt) std::abort();
    // The depth a stanza past the guard's bound may have is the guard's to follow.
    xmlCtxtUseOptions(r.ctxt, XML_PARSE_NONET | XML_PARSE_HUGE);
    xmlParseChunk(r.ctxt, bytes.data(), static_cast<int>(bytes.size()), 1);
    r.settle();
    if (!r.complete) r.at(static_cast<long>(bytes.size()));
    xmlFreeParserCtxt(r.ctxt);
    r.ctxt = nullptr;
    return r;
}

// Each byte that is no part of an XML character in UTF-8 read as 'x', as the guard reads it.
std::string asTheGuardReads(std::string_view bytes) {
    std::string out(bytes);
    std::size_t i = 0;
    while (i < out.size()) {
        const auto b = static_cast<unsigned char>(out[i]);
        std::size_t n = b < 0x80                 ? 1
                        : b >= 0xC2 && b <= 0xDF ? 2
                        : b >= 0xE0 && b <= 0xEF ? 3
                        : b >= 0xF0 && b <= 0xF4 ? 4
                                                 : 0;
        std::uint32_t c = n == 1 ? b : n == 2 ? b & 0x1F : n == 3 ? b & 0x0F : b & 0x07;
        std::size_t k = 1;
        for (; n > 1 && k < n && i + k < out.size() && (static_cast<unsigned char>(out[i + k]) & 0xC0) == 0x80; ++k)
            c = (c << 6) | (static_cast<unsigned char>(out[i + k]) & 0x3F);
        const std::uint32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : n == 4 ? 0x10000 : 0;
        const bool isChar = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                            (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
        if (n == 0 || k < n || c < least || !isChar) {
            // A sequence cut short: each of its bytes; a lead byte alone: itself.
            const std::size_t bad = n == 0 ? 1 : k;
            for (std::size_t j = 0; j < bad; ++j) out[i + j] = 'x';
            i += bad;
        } else {
            i += n;
        }
    }
    return out;
}

// What the guard makes of the stream read byte by byte.
struct Guarded {
    std::vector<long> ends;
    std::optional<long> fault;
    struct Refused {
        long after = 0;  // the end of the stanza before it
        std::optional<long> end;
        xmpp::StanzaGuard::Verdict why;
    };
    std::vector<Refused> refused;
    std::string passed;
    std::vector<xmpp::StanzaGuard::Verdict> verdicts;
    bool ended = false;
    bool faulted = false;
    std::uint64_t passedStanzas = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t read = 1 + (data[0] & 0x7F);
    xmpp::StanzaLimits limits;
    if (data[0] & 0x80) limits = {4, 3, 2, 300, 600};
    std::string stream(kHead);
    stream.append(reinterpret_cast<const char*>(data + 1), size - 1);
    stream += kEnd;

    Guarded g;
    {
        xmpp::StanzaGuard guard(limits);
        long lastEnd = static_cast<long>(kHead.size());
        for (std::size_t i = 0; i < stream.size() && !guard.fault(); ++i) {
            const std::uint64_t before = guard.stanzasEnded();
            for (auto& piece : guard.feed(std::string_view(stream).substr(i, 1))) {
                if (piece.refused) {
                    g.refused.push_back({lastEnd, std::nullopt, piece.refused->why});
                    g.verdicts.push_back(piece.refused->why);
                } else {
                    g.passed += piece.bytes;
                }
            }
            if (guard.fault()) g.fault = static_cast<long>(i);
            if (guard.stanzasEnded() != before) {
                lastEnd = static_cast<long>(i + 1);
                g.ends.push_back(lastEnd);
                if (!g.refused.empty() && !g.refused.back().end && g.refused.back().after < lastEnd)
                    g.refused.back().end = lastEnd;
            }
            if (guard.held() > limits.maxBatchBytes) disagree("the guard holds more than its bound", stream);
        }
        // Past what it keeps to follow a refused stanza the guard gives up: its own bound.
        if (guard.fault() && guard.fault()->what == "an element beyond what can be followed") return 0;
        g.ended = guard.streamEnded();
        g.faulted = guard.fault().has_value();
        // Still waiting when the stream's end came: what it read was never complete.
        if (!g.fault && !g.ended) g.fault = static_cast<long>(stream.size());
    }
    g.passedStanzas = g.ends.size() - static_cast<std::size_t>(
                                          std::count_if(g.refused.begin(), g.refused.end(),
                                                        [](const Guarded::Refused& r) { return r.end.has_value(); }));

    // The same bytes in reads of another size.
    {
        xmpp::StanzaGuard guard(limits);
        std::string passed;
        std::vector<xmpp::StanzaGuard::Verdict> verdicts;
        for (std::size_t at = 0; at < stream.size() && !guard.fault(); at += read) {
            for (auto& piece : guard.feed(std::string_view(stream).substr(at, read))) {
                if (piece.refused) verdicts.push_back(piece.refused->why);
                else passed += piece.bytes;
            }
        }
        if (passed != g.passed || verdicts != g.verdicts || guard.fault().has_value() != g.faulted)
            disagree("the guard reads otherwise in reads of another size", stream);
    }

    // A stanza refused for its bytes: libxml2 refuses it too.
    for (const auto& r : g.refused) {
        if (r.why != xmpp::StanzaGuard::Verdict::NotText || !r.end) continue;
        std::string alone(kHead);
        alone.append(stream, static_cast<std::size_t>(r.after), static_cast<std::size_t>(*r.end - r.after));
        alone += kEnd;
        const Reference one = readWithLibxml2(alone);
        if (one.resourceLimit) return 0;
        if (!one.fault) disagree("a stanza refused for its bytes that libxml2 reads", alone);
    }

    std::string asRead(stream);
    for (const auto& r : g.refused) {
        const std::size_t end = r.end ? static_cast<std::size_t>(*r.end) : stream.size();
        const std::size_t from = static_cast<std::size_t>(r.after);
        asRead.replace(from, end - from, asTheGuardReads(std::string_view(stream).substr(from, end - from)));
    }
    const Reference x = readWithLibxml2(asRead);
    if (x.resourceLimit) return 0;
    if (!g.fault != !x.fault)
        disagree(g.fault ? "the guard finds a fault libxml2 does not" : "libxml2 finds a fault the guard does not",
                 asRead);
    for (long e : x.ends)
        if (g.fault && e > *g.fault) disagree("libxml2 ends a stanza past the guard's fault", asRead);
    for (long e : g.ends)
        if (x.fault && e > *x.fault) disagree("the guard ends a stanza past libxml2's fault", asRead);
    if (x.ends != g.ends) disagree("the stanzas end elsewhere", asRead);

    // What it hands on is the stream of the stanzas it passed.
    std::string handed = g.passed;
    if (!g.ended) handed += kEnd;
    if (handed.compare(0, kHead.size(), kHead) != 0) disagree("the stream's start is not handed on whole", handed);
    const Reference h = readWithLibxml2(handed);
    if (h.fault) disagree("what the guard hands on is no well-formed stream", handed);
    if (h.ends.size() != g.passedStanzas) disagree("what the guard hands on holds other stanzas", handed);
    return 0;
}

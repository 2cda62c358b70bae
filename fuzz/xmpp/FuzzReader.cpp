// The chat stream's receive path against libxml2 on the same bytes: a stream's start, the
// input, the stream's end. The path is the stanza reader (expat, and the elements built
// from its events: what the session's handlers get); the oracle is libxml2's push parser
// (SAX2, namespaces checked, no network, DTD loading or entity substitution), whose events
// build the same elements and to which the reader's bounds are applied by their rules.
//
// Both must give the same stanzas in order (each element equal, or refused for the same
// bound), and the same verdict on whether the stream ends (bytes that are not well-formed
// XML with namespaces, what a stream may not hold: a comment, a processing instruction, a
// document type declaration, text between stanzas; a refused stanza nested past what is
// followed), and on what, where both name something a stream may not hold. The reader's answer must not depend on how
// the bytes were cut into reads: whole, byte by byte, and in reads of the size the first byte sets.
//
// Input: the first byte sets how many bytes each read brings (1 to 128) and whether the
// bounds are small ones; the rest is what the server sends inside its stream.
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
#include <utility>
#include <vector>

#include "platform/xmpp/Element.h"
#include "platform/xmpp/StanzaReader.h"

namespace {

using xmpp::Element;
using xmpp::StanzaLimits;
using xmpp::StanzaReader;
using Verdict = StanzaReader::Verdict;

constexpr std::string_view kHead =
    "<stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams'>";
constexpr std::string_view kEnd = "</stream:stream>";

[[noreturn]] void disagree(const char* what, std::string_view bytes, const std::string& detail = {}) {
    std::fprintf(stderr, "the receive path and libxml2 disagree: %s\n%s\n%.*s\n", what, detail.c_str(),
                 static_cast<int>(bytes.size()), bytes.data());
    std::abort();
}

// What one side made of a stream: each stanza in order (an element, or a refusal), and how
// the stream ended.
struct Outcome {
    struct Stanza {
        std::optional<Element> element;
        Verdict why = Verdict::Pass;
        bool operator==(const Stanza&) const = default;
    };
    std::vector<Stanza> stanzas;
    // "": not at all; "restricted: <what>" for what a stream may not hold; "beyond" for a
    // refused stanza nested past what is followed; "malformed" for bytes no XML.
    std::string end;
    bool newStream = false;  // a <proceed/> or <success/>: what follows is another stream's
    bool ended = false;      // the stream's end: what follows it is read by nobody
    // libxml2's only: the stanzas (by place) that hold a name past ASCII, refused ones too.
    std::vector<std::size_t> widelyNamed;
};

std::string describe(const Outcome& o) {
    std::string out = "end: " + (o.end.empty() ? std::string("none") : o.end) + "\n";
    for (const auto& s : o.stanzas)
        out += s.element ? s.element->xml() + "\n" : "refused " + std::to_string(static_cast<int>(s.why)) + "\n";
    return out;
}

// Whether two readings end the stream alike. Where the bytes hold two faults at once (text
// between stanzas that runs into "]]>" or bytes no UTF-8), which shows first depends on
// where a read or a text node ends: the stream ends either way. Two things a stream may not
// hold must be the same thing.
bool sameEnd(const Outcome& a, const Outcome& b) {
    if (a.end.starts_with("restricted") && b.end.starts_with("restricted")) return a.end == b.end;
    return a.end.empty() == b.end.empty();
}

bool nameHoldsMoreThanAscii(const Element& e) {
    const auto wide = [](const std::string& name) {
        return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    };
    if (wide(e.name())) return true;
    for (const auto& [name, value] : e.attributes())
        if (wide(name)) return true;
    return std::any_of(e.children().begin(), e.children().end(), nameHoldsMoreThanAscii);
}

// Expat takes the names of XML 1.0's fourth edition, libxml2 those of the fifth, which allow
// more characters past ASCII (any from U+10000 to U+EFFFF): a stanza named so is one that
// libxml2 reads and expat refuses, and nothing further can be compared.
bool namesPastTheFourthEdition(const Outcome& oracle, const Outcome& path) {
    if (path.end != "malformed" || oracle.stanzas.size() <= path.stanzas.size()) return false;
    const auto& next = oracle.stanzas[path.stanzas.size()];
    if (next.element) return nameHoldsMoreThanAscii(*next.element);
    return std::find(oracle.widelyNamed.begin(), oracle.widelyNamed.end(), path.stanzas.size()) !=
           oracle.widelyNamed.end();
}

// The receive path, in reads of `step` bytes.
Outcome readWithThePath(std::string_view stream, StanzaLimits limits, std::size_t step) {
    Outcome o;
    StanzaReader reader(limits);
    for (std::size_t at = 0; at < stream.size() && !reader.fault() && !o.newStream && !o.ended; at += step) {
        for (auto& e : reader.feed(stream.substr(at, step))) {
            if (o.newStream || o.ended) break;
            o.ended = e.kind == StanzaReader::Event::Kind::End;
            if (e.kind == StanzaReader::Event::Kind::Stanza) {
                o.newStream = (e.local == "proceed" && e.ns == "urn:ietf:params:xml:ns:xmpp-tls") ||
                              (e.local == "success" && e.ns == "urn:ietf:params:xml:ns:xmpp-sasl");
                o.stanzas.push_back({std::move(e.element), Verdict::Pass});
            } else if (e.kind == StanzaReader::Event::Kind::Refused) {
                o.stanzas.push_back({std::nullopt, e.refusal.why});
            }
        }
    }
    if (o.newStream || o.ended) return o;
    if (const auto& f = reader.fault()) {
        if (f->restricted) o.end = "restricted: " + f->what;
        else if (f->what == "an element beyond what can be followed") o.end = "beyond";
        else o.end = "malformed";
    } else if (!reader.streamEnded()) {
        o.end = "malformed";  // the stream's end came inside something
    }
    return o;
}

// libxml2's reading, with the reader's bounds applied to what it reads.
struct Oracle {
    StanzaLimits limits;
    xmlParserCtxtPtr ctxt = nullptr;
    Outcome outcome;
    bool done = false;  // the first end (or a new stream) is found: nothing after it counts
    int depth = 0;
    // The stanza being read.
    Element stanza;
    std::vector<Element*> open;
    bool refused = false;
    std::size_t place = 0;  // the stanza's place among those told
    bool crEnded = false;   // the last CDATA block told ended with a CR

    void end(std::string why) {
        if (done || outcome.ended) return;
        outcome.end = std::move(why);
        done = true;
        xmlStopParser(ctxt);
    }
    // libxml2 tells of an element's start before it has read the end of its tag: what the
    // start would make known waits for the next event, which comes only if the tag was
    // well-formed.
    std::optional<Verdict> pendingRefusal;
    bool pendingBeyond = false;

    // A fatal error shows in wellFormed once it is told.
    bool settled() {
        if (!done && ctxt->wellFormed == 0) end("malformed");
        if (done) return false;
        if (pendingRefusal) outcome.stanzas.push_back({std::nullopt, *std::exchange(pendingRefusal, std::nullopt)});
        if (std::exchange(pendingBeyond, false)) end("beyond");
        return !done;
    }
    // Whether the start tag libxml2 just told of ends well ('>' or "/>" after the white
    // space where its attributes stopped): then its effects are known now.
    bool tagEnded() const {
        const xmlChar* at = ctxt->input->cur;
        const xmlChar* end = ctxt->input->end;
        while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == '\n')) ++at;
        return at < end && (*at == '>' || (*at == '/' && at + 1 < end && at[1] == '>'));
    }
    void refuse(Verdict why) {
        refused = true;
        open.clear();
        pendingRefusal = why;
        if (tagEnded()) settled();
    }
};

Oracle& of(void* user) { return *static_cast<Oracle*>(user); }

std::string qualified(const xmlChar* prefix, const xmlChar* local) {
    std::string out;
    if (prefix) {
        out = reinterpret_cast<const char*>(prefix);
        out += ':';
    }
    return out + reinterpret_cast<const char*>(local);
}

bool onlySpace(const xmlChar* s, int n) {
    return std::all_of(s, s + n, [](xmlChar c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

void startElement(void* user, const xmlChar* local, const xmlChar* prefix, const xmlChar* uri, int namespaces,
                  const xmlChar** declared, int attributes, int, const xmlChar** values) {
    Oracle& o = of(user);
    o.crEnded = false;
    if (!o.settled()) return;
    const int level = ++o.depth - 1;  // a stanza's own element is level 1
    if (level == 0) return;
    if (level == 1) {
        o.refused = false;
        o.open.clear();
        o.place = o.outcome.stanzas.size();
    }
    // A refused stanza's names are not kept: note here where one goes past ASCII (a declared
    // prefix too).
    const auto wide = [](const xmlChar* s) {
        return s && std::any_of(s, s + xmlStrlen(s), [](xmlChar c) { return c >= 0x80; });
    };
    bool wideName = wide(local) || wide(prefix);
    for (int i = 0; i < attributes; ++i) wideName = wideName || wide(values[5 * i]) || wide(values[5 * i + 1]);
    for (int i = 0; i < namespaces; ++i) wideName = wideName || wide(declared[2 * i]);
    if (wideName) o.outcome.widelyNamed.push_back(o.place);
    if (o.refused) {
        if (level > o.limits.maxFollowDepth) {
            o.pendingBeyond = true;
            if (o.tagEnded()) o.settled();
        }
        return;
    }
    if (level > o.limits.maxDepth) return o.refuse(Verdict::TooDeep);
    if (attributes > o.limits.maxAttributes) return o.refuse(Verdict::TooManyAttributes);
    if (namespaces > o.limits.maxNamespaces) return o.refuse(Verdict::TooManyNamespaces);
    // Without entity substitution libxml2 keeps a '&' of a value, a namespace's too, as "&#38;".
    const auto withAmpersands = [](std::string value) {
        for (std::size_t at = value.find("&#38;"); at != std::string::npos; at = value.find("&#38;", at + 1))
            value.replace(at, 5, "&");
        return value;
    };
    Element e(qualified(prefix, local));
    for (int i = 0; i < namespaces; ++i) {
        const auto* p = declared[2 * i];
        const auto* u = declared[2 * i + 1];
        e.addAttribute(p ? "xmlns:" + std::string(reinterpret_cast<const char*>(p)) : std::string("xmlns"),
                       withAmpersands(u ? reinterpret_cast<const char*>(u) : ""));
    }
    for (int i = 0; i < attributes; ++i) {
        const xmlChar** a = values + 5 * i;
        e.addAttribute(qualified(a[1], a[0]), withAmpersands(std::string(reinterpret_cast<const char*>(a[3]),
                                                                         static_cast<std::size_t>(a[4] - a[3]))));
    }
    (void)uri;
    if (level == 1) {
        o.stanza = std::move(e);
        o.open.push_back(&o.stanza);
    } else {
        o.open.push_back(&o.open.back()->addChild(std::move(e)));
    }
}

void endElement(void* user, const xmlChar* local, const xmlChar*, const xmlChar* uri) {
    Oracle& o = of(user);
    o.crEnded = false;
    if (!o.settled()) return;
    const int level = o.depth-- - 1;
    if (level == 0) {
        o.outcome.ended = true;
        o.done = true;
        xmlStopParser(o.ctxt);
        return;
    }
    if (level < 0 || o.refused) {
        if (level == 1) o.refused = false;
        return;
    }
    o.open.pop_back();
    if (level != 1) return;
    const std::string_view name(reinterpret_cast<const char*>(local));
    const std::string_view ns(uri ? reinterpret_cast<const char*>(uri) : "");
    o.outcome.stanzas.push_back({std::move(o.stanza), Verdict::Pass});
    if ((name == "proceed" && ns == "urn:ietf:params:xml:ns:xmpp-tls") ||
        (name == "success" && ns == "urn:ietf:params:xml:ns:xmpp-sasl")) {
        o.outcome.newStream = true;
        o.done = true;
        xmlStopParser(o.ctxt);
    }
}

void characters(void* user, const xmlChar* s, int n) {
    Oracle& o = of(user);
    o.crEnded = false;
    if (!o.settled()) return;
    if (o.depth == 1) {
        if (!onlySpace(s, n)) o.end("restricted: text between stanzas");
        return;
    }
    if (o.refused || o.open.empty()) return;
    o.open.back()->appendText(std::string_view(reinterpret_cast<const char*>(s), static_cast<std::size_t>(n)));
}

// libxml2 leaves a CR of a CDATA section as it stands, where XML makes every line end one LF
// (expat does): the oracle makes them so. A section is told in blocks; a CR ending one
// waits for what follows.
void cdata(void* user, const xmlChar* s, int n) {
    Oracle& o = of(user);
    std::string text;
    text.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        if (s[i] == '\n' && std::exchange(o.crEnded, false)) continue;
        o.crEnded = s[i] == '\r';
        text += o.crEnded ? '\n' : static_cast<char>(s[i]);
    }
    const bool crEnded = o.crEnded;
    characters(user, reinterpret_cast<const xmlChar*>(text.data()), static_cast<int>(text.size()));
    o.crEnded = crEnded;
}

void onError(void* user, xmlErrorPtr error) {
    Oracle& o = of(user);
    // Warnings are no fault of the stream, and neither is a namespace's name that is no URI
    // (libxml2 says so as an error): the namespaces' rules ask only that names be declared
    // and reserved ones kept, which expat holds to.
    if (!error || error->level < XML_ERR_ERROR) return;
    if (error->code == XML_WAR_NS_URI || error->code == XML_WAR_NS_URI_RELATIVE) return;
    if (!o.done) o.end("malformed");
}

Outcome readWithLibxml2(std::string_view bytes, StanzaLimits limits) {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof sax);
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = startElement;
    sax.endElementNs = endElement;
    sax.characters = characters;
    sax.ignorableWhitespace = characters;
    sax.cdataBlock = cdata;
    sax.comment = [](void* user, const xmlChar*) {
        if (of(user).settled()) of(user).end("restricted: a comment");
    };
    sax.processingInstruction = [](void* user, const xmlChar*, const xmlChar*) {
        if (of(user).settled()) of(user).end("restricted: a processing instruction");
    };
    sax.internalSubset = [](void* user, const xmlChar*, const xmlChar*, const xmlChar*) {
        if (of(user).settled()) of(user).end("restricted: a document type declaration");
    };
    sax.serror = onError;
    Oracle o;
    o.limits = limits;
    o.ctxt = xmlCreatePushParserCtxt(&sax, &o, nullptr, 0, nullptr);
    if (!o.ctxt) std::abort();
    xmlCtxtUseOptions(o.ctxt, XML_PARSE_NONET);
    xmlParseChunk(o.ctxt, bytes.data(), static_cast<int>(bytes.size()), 1);
    o.settled();
    if (!o.done && o.depth != 0) o.end("malformed");
    xmlFreeParserCtxt(o.ctxt);
    return o.outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t read = 1 + (data[0] & 0x7F);
    StanzaLimits limits;
    limits.maxBytes = limits.maxBatchBytes = std::size_t{1} << 30;
    limits.maxFollowDepth = 200;
    if (data[0] & 0x80) limits = {4, 3, 2, std::size_t{1} << 30, std::size_t{1} << 30, 12};
    std::string stream(kHead);
    stream.append(reinterpret_cast<const char*>(data + 1), size - 1);
    stream += kEnd;

    const Outcome whole = readWithThePath(stream, limits, stream.size());
    for (const std::size_t step : {read, std::size_t{1}}) {
        const Outcome other = readWithThePath(stream, limits, step);
        if (other.stanzas != whole.stanzas || !sameEnd(other, whole) || other.newStream != whole.newStream)
            disagree("the path reads otherwise in reads of another size", stream,
                     describe(whole) + "---\n" + describe(other));
    }
    const Outcome oracle = readWithLibxml2(stream, limits);
    if (namesPastTheFourthEdition(oracle, whole)) return 0;
    if (oracle.stanzas != whole.stanzas || !sameEnd(oracle, whole) || oracle.newStream != whole.newStream ||
        oracle.ended != whole.ended)
        disagree("the stanzas or the verdict differ", stream,
                 "path " + describe(whole) + "libxml2 " + describe(oracle));
    return 0;
}

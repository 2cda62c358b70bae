// One stanza the way the chat stream reads it: the server's bytes in reads of 16 KB through
// the stanza reader (expat and the elements built from its events), each message's element
// moved on as the stream hands it to the session. Beside it, the parser alone on the same
// bytes in the same reads (expat with namespaces and empty handlers), and libxml2's push
// parser alone, for comparison. For each construct the worst stanza within the bounds: as
// many of it as a stanza of the size holds (the larger sizes are batches, whose bound is
// 32 MiB). The time per byte must not grow with the size, and the path must stay within a
// few times the parser alone.
//
// Beside them, stanzas past a bound, which the reader refuses alone: the path is expat
// following it to its end.
#include <benchmark/benchmark.h>
#include <expat.h>
#include <libxml/parser.h>
#include <malloc.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Allocator.h"
#include "platform/xmpp/Element.h"
#include "platform/xmpp/StanzaReader.h"

namespace {

const std::string kHeader =
    "<?xml version='1.0'?><stream:stream xmlns='jabber:client' xmlns:stream='http://etherx.jabber.org/streams' "
    "from='campus.test' id='s1' version='1.0'>";

// A message of about `bytes` bytes: `unit` repeated inside it. Above the bound of a message
// it is a batch.
std::string message(std::size_t bytes, const std::function<std::string(std::size_t)>& unit) {
    const std::string type = bytes < (std::size_t{1} << 20) - 1024 ? "chat" : "expansion5";
    std::string out = "<message type='" + type + "' from='2002@campus.test/r' id='b1'><body>";
    const std::string close = "</body></message>";
    for (std::size_t i = 0;; ++i) {
        const std::string next = unit(i);
        if (out.size() + next.size() + close.size() > bytes - 512) break;
        out += next;
    }
    return out + close;
}

std::string attributes(std::size_t i) {
    std::string x = "<x";
    for (int a = 0; a < 64; ++a) x += " a" + std::to_string(a) + "='" + std::to_string(i) + "'";
    return x + "/>";
}

std::string declarations(std::size_t i) {
    std::string x = "<p0:x";
    for (int d = 0; d < 16; ++d) x += " xmlns:p" + std::to_string(d) + "='urn:" + std::to_string(d) + "'";
    return x + " p0:i='" + std::to_string(i) + "'/>";
}

std::string children(std::size_t) { return "<c/>"; }
std::string characterReferences(std::size_t) { return "&#x4E00;"; }
std::string text(std::size_t) { return "作业明天交，第三章习题 1-12。Homework is due tomorrow. "; }
// The deepest the bound allows, again and again.
std::string levels(std::size_t) {
    std::string open, close;
    for (int i = 0; i < 62; ++i) {
        open += "<d>";
        close += "</d>";
    }
    return open + close;
}

// Past the bounds: one element of 60,000 attributes (a tag of 0.7 MB; one past 1 MiB ends the
// stream).
std::string wide(std::size_t) {
    std::string x = "<message type='chat' from='2002@campus.test/r'";
    for (int a = 0; a < 60000; ++a) x += " a" + std::to_string(a) + "='v'";
    return x + "><body>x</body></message>";
}

constexpr std::size_t kRead = 16 << 10;

// The stream's path for `bytes`; how many elements reached the session and how many were
// refused.
std::pair<std::size_t, std::size_t> readAsTheStream(const std::string& bytes) {
    xmpp::StanzaReader reader;
    std::vector<xmpp::Element> delivered;
    std::size_t refused = 0;
    for (std::size_t at = 0; at < bytes.size(); at += kRead) {
        for (xmpp::StanzaReader::Event& e : reader.feed(std::string_view(bytes).substr(at, kRead))) {
            if (e.kind == xmpp::StanzaReader::Event::Kind::Refused) ++refused;
            if (e.kind == xmpp::StanzaReader::Event::Kind::Stanza) delivered.push_back(std::move(e.element));
        }
        if (reader.fault()) return {0, 0};
    }
    return {delivered.size(), refused};
}

// Expat alone, as the reader sets it up, with handlers that do nothing.
std::pair<std::size_t, std::size_t> readWithExpatAlone(const std::string& bytes) {
    XML_Parser parser = XML_ParserCreateNS("UTF-8", '\x01');
    XML_SetReturnNSTriplet(parser, XML_TRUE);
#if CAMPUS_EXPAT_REPARSE_DEFERRAL
    XML_SetReparseDeferralEnabled(parser, XML_FALSE);
#endif
    XML_SetElementHandler(
        parser, [](void*, const XML_Char*, const XML_Char**) {}, [](void*, const XML_Char*) {});
    XML_SetCharacterDataHandler(parser, [](void*, const XML_Char*, int) {});
    bool ok = true;
    for (std::size_t at = 0; at < bytes.size() && ok; at += kRead) {
        const std::string_view read = std::string_view(bytes).substr(at, kRead);
        ok = XML_Parse(parser, read.data(), static_cast<int>(read.size()), XML_FALSE) == XML_STATUS_OK;
    }
    XML_ParserFree(parser);
    return ok ? std::pair<std::size_t, std::size_t>{2, 0} : std::pair<std::size_t, std::size_t>{0, 0};
}

// libxml2's push parser alone (SAX, namespaces, no handlers), for comparison.
std::pair<std::size_t, std::size_t> readWithLibxml2Alone(const std::string& bytes) {
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_HUGE);
    bool ok = true;
    for (std::size_t at = 0; at < bytes.size() && ok; at += kRead) {
        const std::string_view read = std::string_view(bytes).substr(at, kRead);
        ok = xmlParseChunk(ctxt, read.data(), static_cast<int>(read.size()), 0) == 0;
    }
    xmlFreeParserCtxt(ctxt);
    return ok ? std::pair<std::size_t, std::size_t>{2, 0} : std::pair<std::size_t, std::size_t>{0, 0};
}

using Path = std::pair<std::size_t, std::size_t> (*)(const std::string&);

// glibc's own, which the program keeps.
constexpr int kTrimThreshold = 128 * 1024;

void readStanza(benchmark::State& state, const std::function<std::string(std::size_t)>& unit, bool pastBound,
                Path path = readAsTheStream) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const std::string stanza = pastBound ? unit(0) : message(size, unit);
    const std::string bytes = kHeader + stanza + "<message type='chat' id='after'/>";
    const bool alone = path != readAsTheStream;
    // Freed memory kept in the process while these run: otherwise each iteration pays the
    // page faults of a heap trimmed by the one before, which measures the machine, not the
    // path (the parser alone allocates nothing to compare).
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    for (auto _ : state) {
        const auto [delivered, refused] = path(bytes);
        if (delivered != (pastBound && !alone ? 1u : 2u) || refused != (pastBound && !alone ? 1u : 0u)) {
            state.SkipWithError("the stanza did not come through as it should");
            break;
        }
    }
    mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stanza.size()));
    state.counters["stanza_MB"] = static_cast<double>(stanza.size()) / (1 << 20);
}

void registerAll() {
    fnd::mapLargeBlocksApart();  // as the program's start sets the allocator
    // Markup within a stanza's own bound; text also as batches (whose tags are held to it).
    struct Construct {
        const char* name;
        std::string (*unit)(std::size_t);
        bool asBatch;
    };
    const Construct constructs[] = {
        {"attributes", attributes, false},
        {"namespace-declarations", declarations, false},
        {"children", children, false},
        {"character-references", characterReferences, true},
        {"text", text, true},
        {"levels", levels, false},
    };
    const std::pair<const char*, Path> paths[] = {
        {"StanzaPath/", readAsTheStream},
        {"ExpatAlone/", readWithExpatAlone},
        {"Libxml2Alone/", readWithLibxml2Alone},
    };
    for (const auto& [prefix, path] : paths) {
        for (const Construct& c : constructs) {
            auto* b = benchmark::RegisterBenchmark(
                          (std::string(prefix) + c.name).c_str(),
                          [unit = c.unit, path = path](benchmark::State& s) { readStanza(s, unit, false, path); })
                          ->Arg(64 << 10)
                          ->Arg(1 << 20)
                          ->Unit(benchmark::kMillisecond);
            if (c.asBatch) b->Arg(8 << 20)->Arg(32 << 20);
        }
    }
    benchmark::RegisterBenchmark("StanzaPath/refused-60000-attributes",
                                 [](benchmark::State& s) { readStanza(s, wide, true); })
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("StanzaPath/refused-batch-of-8MiB-of-children",
                                 [](benchmark::State& s) {
                                     readStanza(
                                         s, [](std::size_t) { return message(8 << 20, children); }, true);
                                 })
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "StanzaPath/refused-75-times-4000-levels",
        [](benchmark::State& s) {
            readStanza(
                s,
                [](std::size_t) {
                    // As deep as a refused stanza is followed, again and again (2.1 MB).
                    std::string x = "<message type='chat' from='2002@campus.test/r'><body>x</body>";
                    for (int n = 0; n < 75; ++n) {
                        for (int i = 0; i < 4000; ++i) x += "<d>";
                        for (int i = 0; i < 4000; ++i) x += "</d>";
                    }
                    return x + "</message>";
                },
                true);
        })
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
}

const bool kRegistered = (registerAll(), true);

}  // namespace

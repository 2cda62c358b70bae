// One stanza the way the chat stream reads it: the server's bytes in reads of 16 KB through
// the stanza guard, what it hands on through gloox's parser, and the tag made the element
// the session is given (GlooxStream's handleTag for a message: the UTF-8 check, fromTag,
// the element moved on). For each construct the worst stanza within the guard's bounds: as
// many of it as a stanza of the size holds (the larger sizes are batches, whose bound is
// 32 MiB). The time per byte must not grow with the size.
//
// Beside them, stanzas past a bound, which the guard refuses alone: the path is the guard
// following it to its end.
#include <benchmark/benchmark.h>
#include <gloox/parser.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xmpp/Element.h"
#include "platform/xmpp/GlooxTags.h"
#include "platform/xmpp/StanzaGuard.h"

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

// Past the bounds: one element of 100,000 attributes, one nested 300,000 deep.
std::string wide(std::size_t) {
    std::string x = "<message type='chat' from='2002@campus.test/r'>";
    for (int a = 0; a < 100000; ++a) x += " a" + std::to_string(a) + "='v'";
    return x + "><body>x</body></message>";
}

struct Session : gloox::TagHandler {
    std::vector<xmpp::Element> delivered;
    void handleTag(gloox::Tag* tag) override {
        if (!tag || tag->name() != "message") return;
        if (!xmpp::detail::wellFormedUtf8(*tag)) return;
        delivered.push_back(xmpp::detail::fromTag(*tag));
    }
};

// The stream's path for `bytes`; how many elements reached the session and how many the
// guard refused.
std::pair<std::size_t, std::size_t> readAsTheStream(const std::string& bytes) {
    constexpr std::size_t kRead = 16 << 10;
    Session session;
    gloox::Parser parser(&session);
    xmpp::StanzaGuard guard;
    std::size_t refused = 0;
    for (std::size_t at = 0; at < bytes.size(); at += kRead) {
        for (xmpp::StanzaGuard::Piece& piece : guard.feed(std::string_view(bytes).substr(at, kRead))) {
            if (piece.refused) ++refused;
            else if (parser.feed(piece.bytes) >= 0) return {0, 0};
        }
        if (guard.fault()) return {0, 0};
    }
    return {session.delivered.size(), refused};
}

void readStanza(benchmark::State& state, const std::function<std::string(std::size_t)>& unit, bool pastBound) {
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    const std::string stanza = pastBound ? unit(0) : message(size, unit);
    const std::string bytes = kHeader + stanza + "<message type='chat' id='after'/>";
    for (auto _ : state) {
        const auto [delivered, refused] = readAsTheStream(bytes);
        if (delivered != (pastBound ? 1u : 2u) || refused != (pastBound ? 1u : 0u)) {
            state.SkipWithError("the stanza did not come through as it should");
            return;
        }
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stanza.size()));
    state.counters["stanza_MB"] = static_cast<double>(stanza.size()) / (1 << 20);
}

void registerAll() {
    const std::pair<const char*, std::string (*)(std::size_t)> constructs[] = {
        {"attributes", attributes},
        {"namespace-declarations", declarations},
        {"children", children},
        {"character-references", characterReferences},
        {"text", text},
        {"levels", levels},
    };
    for (const auto& [name, unit] : constructs) {
        benchmark::RegisterBenchmark((std::string("StanzaPath/") + name).c_str(),
                                     [unit = unit](benchmark::State& s) { readStanza(s, unit, false); })
            ->Arg(64 << 10)
            ->Arg(1 << 20)
            ->Arg(8 << 20)
            ->Arg(32 << 20)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("StanzaPath/refused-100000-attributes",
                                 [](benchmark::State& s) { readStanza(s, wide, true); })
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(
        "StanzaPath/refused-300000-levels",
        [](benchmark::State& s) {
            readStanza(
                s,
                [](std::size_t) {
                    std::string x = "<message type='chat' from='2002@campus.test/r'><body>x</body>";
                    for (int i = 0; i < 300000; ++i) x += "<d>";
                    for (int i = 0; i < 300000; ++i) x += "</d>";
                    return x + "</message>";
                },
                true);
        })
        ->Arg(0)
        ->Unit(benchmark::kMillisecond);
}

const bool kRegistered = (registerAll(), true);

}  // namespace

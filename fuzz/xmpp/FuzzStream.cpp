// The bytes a chat server sends, read as the chat stream reads them: through the stanza
// guard, and what it lets pass through gloox's parser into elements, the stream going on
// after an element the guard refuses. No crash, no tree the guard lets through is nested
// deeper or has more attributes on an element than its bounds, and what it holds stays
// within its bounds.
//
// Input: the first byte sets how many bytes each read brings (1 to 256), the rest is the
// stream.
#include <gloox/parser.h>
#include <gloox/tag.h>
#include <gloox/taghandler.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xmpp/GlooxTags.h"
#include "platform/xmpp/StanzaGuard.h"

namespace {

// Whether the tree stays within the guard's bounds: depth, and attributes of each element
// (namespace declarations with them).
bool withinBounds(const gloox::Tag& root) {
    const xmpp::StanzaLimits limits;
    std::vector<std::pair<const gloox::Tag*, int>> open{{&root, 1}};
    while (!open.empty()) {
        const auto [tag, depth] = open.back();
        open.pop_back();
        if (depth > limits.maxDepth) return false;
        if (tag->attributes().size() > static_cast<std::size_t>(limits.maxAttributes + limits.maxNamespaces))
            return false;
        for (const gloox::Tag* child : tag->children()) open.emplace_back(child, depth + 1);
    }
    return true;
}

struct Elements : gloox::TagHandler {
    void handleTag(gloox::Tag* tag) override {
        if (!tag) return;  // the stream's end
        if (!withinBounds(*tag)) std::abort();
        // The stream refuses a stanza whose text is not UTF-8 before making an element of it.
        if (xmpp::detail::wellFormedUtf8(*tag)) (void)xmpp::detail::fromTag(*tag);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const std::size_t read = 1 + data[0];
    const std::string stream(reinterpret_cast<const char*>(data + 1), size - 1);
    Elements elements;
    gloox::Parser parser(&elements);
    xmpp::StanzaGuard guard;
    for (std::size_t at = 0; at < stream.size(); at += read) {
        for (xmpp::StanzaGuard::Piece& piece : guard.feed(std::string_view(stream).substr(at, read))) {
            if (piece.refused) continue;                  // kept from the parser; the stream goes on
            if (parser.feed(piece.bytes) >= 0) return 0;  // the stream ends on a parse error
        }
        if (guard.fault()) return 0;  // the stream ends
        // What it holds of an element stays within the bounds.
        if (guard.held() > xmpp::StanzaLimits{}.maxBatchBytes) std::abort();
    }
    return 0;
}

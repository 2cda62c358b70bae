#include "platform/xmpp/StanzaGuard.h"

#include <utility>

namespace xmpp {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void keep(std::string& s, char c, std::size_t most) {
    if (s.size() < most) s += c;
}

std::string mebibytes(std::size_t bytes) {
    const std::size_t mib = std::size_t{1} << 20;
    return bytes % mib == 0 ? std::to_string(bytes / mib) + " MiB" : std::to_string(bytes) + " bytes";
}

}  // namespace

std::vector<StanzaGuard::Piece> StanzaGuard::feed(std::string_view bytes) {
    std::vector<Piece> out;
    out_ = &out;
    std::size_t from = 0;  // the first byte of this read not yet handed on or dropped
    auto handOn = [&](std::size_t end) {
        std::string piece = std::exchange(held_, {});
        piece.append(bytes.substr(from, end - from));
        from = end;
        if (piece.empty()) return;
        if (!out.empty() && !out.back().refused) out.back().bytes += piece;
        else out.push_back({std::move(piece), std::nullopt});
    };
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const bool skipped = skipping_;
        step(bytes[i]);
        // Refused here: what came of it in this read is dropped with what was held.
        if (skipping_ && !skipped) from = i + 1;
        if (!ended_) continue;
        ended_ = false;
        if (skipping_) {
            skipping_ = false;
            from = i + 1;
        } else {
            handOn(i + 1);
        }
    }
    if (skipping_) from = bytes.size();
    else if (inStanza_) held_.append(bytes.substr(from));
    else handOn(bytes.size());
    out_ = nullptr;
    return out;
}

void StanzaGuard::step(char c) {
    if (inStanza_ && !skipping_ && ++bytes_ > limit_) refuse(Verdict::TooLarge);
    if (c == ';') entity_ = false;
    switch (state_) {
    case State::Text:
        if (c == '<') {
            if (depth_ == 0 && !inStanza_) {
                inStanza_ = true;
                bytes_ = 1;
                limit_ = limits_.maxBytes;
            }
            state_ = State::Open;
        } else if (c == '&') {
            openEntity();
        }
        break;
    case State::Open:
        if (isSpace(c)) break;
        last_ = beforeLast_ = 0;
        name_.clear();
        if (c == '/') {
            state_ = State::EndTag;
        } else if (c == '!') {
            state_ = State::Cdata;
        } else {
            // "<?" too: the parser takes "<?name ...>" for an element like any
            // other; only "<?xml ...?>" opens none.
            state_ = State::StartName;
            declaration_ = c == '?';
            if (!declaration_) name_ += c;
            slash_ = false;
            equals_ = false;
            question_ = false;
            rootTag_ = depth_ == 0;
            if (rootTag_) {
                rootType_.clear();
                streamNs_.clear();
                rootName_ = name_;
                rootFrom_.clear();
            }
        }
        break;
    case State::StartName:
        if (c == '>') {
            startTagDone(false);
        } else if (isSpace(c) || c == '/') {
            state_ = State::InTag;
            slash_ = c == '/';
            attribute_.clear();
        } else {
            keep(name_, c, kKept);
            if (rootTag_) keep(rootName_, c, kKept);
        }
        break;
    case State::InTag:
        if (c == '>') {
            startTagDone(slash_);
        } else if (c == '/') {
            slash_ = true;
        } else if (c == '=') {
            equals_ = true;
            question_ = false;
        } else if ((c == '"' || c == '\'') && equals_) {
            // Only after '=' does a quote open a value; before it, the parser
            // reads it as part of a name.
            quote_ = c;
            equals_ = false;
            state_ = State::Value;
            if (rootTag_ && attribute_ == "xmlns:stream") streamNs_.clear();  // the last one counts
        } else if (isSpace(c)) {
            // between a name and its value
        } else {
            // Anything after a '/' but its '>' makes no self-closed tag: counting
            // the element as open can only overstate the depth.
            if (slash_ || attributeDone_) attribute_.clear();
            slash_ = false;
            equals_ = false;
            attributeDone_ = false;
            question_ = c == '?';
            keep(attribute_, c, kKept);
        }
        break;
    case State::Value:
        // As gloox reads them: a double quote ends either kind of value.
        if (c == '"' || c == quote_) {
            state_ = State::InTag;
            attributeDone_ = true;
        } else {
            if (rootTag_ && attribute_ == "from") keep(rootFrom_, c, kKeptAddress);
            if (c == '&') {
                openEntity();
            } else if (rootTag_ && attribute_ == "type") {
                keep(rootType_, c, kKept);
            } else if (rootTag_ && attribute_ == "xmlns:stream") {
                keep(streamNs_, c, sizeof kStreamsNs);
            }
        }
        break;
    case State::EndTag:
        if (c == '>') {
            endTagDone();
        } else if (!isSpace(c)) {
            keep(name_, c, kKept);
        }
        break;
    case State::Cdata:
        if (c == '>' && last_ == ']' && beforeLast_ == ']') state_ = State::Text;
        break;
    }
    beforeLast_ = last_;
    last_ = c;
}

void StanzaGuard::startTagDone(bool selfClosed) {
    state_ = State::Text;
    attributeDone_ = false;
    if (declaration_ && question_ && name_ == "xml") {
        // The parser drops what it holds at a declaration; counting on as if it did not
        // can only overstate the depth.
        if (depth_ == 0) stanzaDone();
        return;
    }
    if (depth_ == 0 && !selfClosed && name_ == "stream:stream" && streamNs_ == kStreamsNs) {
        // The stream's own start: the stanzas inside it begin at the top again. Without
        // its namespace the parser keeps it open and every stanza after it inside.
        stanzaDone();
        return;
    }
    if (rootTag_ && name_ == "message" && (rootType_ == "expansion5" || rootType_ == "expansion7"))
        limit_ = limits_.maxBatchBytes;
    // Refused, it is still followed to its end.
    if (!skipping_ && depth_ + 1 > limits_.maxDepth) refuse(Verdict::TooDeep);
    if (selfClosed) {
        if (depth_ == 0) stanzaDone();
    } else {
        ++depth_;
    }
}

void StanzaGuard::endTagDone() {
    state_ = State::Text;
    // The parser takes the stream's end tag inside a stanza as closing nothing.
    if (depth_ > 0 && name_ == "stream:stream") return;
    if (depth_ > 0 && --depth_ > 0) return;
    // A stanza ended (or the stream did, or a stray end tag at the top, which the parser
    // refuses itself).
    stanzaDone();
}

void StanzaGuard::openEntity() {
    entity_ = true;
    // Counted from here on, whatever comes: the parser holds it all.
    if (!inStanza_) {
        inStanza_ = true;
        bytes_ = 1;
        limit_ = limits_.maxBytes;
    }
}

void StanzaGuard::stanzaDone() {
    // The parser holds every byte after an entity until its ';' comes, unparsed: the
    // stanza is not done for it.
    if (entity_) return;
    inStanza_ = false;
    bytes_ = 0;
    ended_ = true;
}

void StanzaGuard::refuse(Verdict why) {
    skipping_ = true;
    held_.clear();
    held_.shrink_to_fit();
    std::string reason = why == Verdict::TooDeep
                             ? "nested deeper than " + std::to_string(limits_.maxDepth) + " elements"
                             : "larger than " + mebibytes(limit_);
    out_->push_back({{}, Refusal{why, rootName_, rootFrom_, std::move(reason)}});
}

}  // namespace xmpp

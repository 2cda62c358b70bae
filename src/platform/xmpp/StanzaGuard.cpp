/*
 * Follows an incoming stream's XML one character at a time and hands on its bytes only once the
 * header, a stanza or the stream's end has been read whole. feed() passes each byte to step(),
 * which decodes UTF-8 and gives characters to character(); that picks the handler for state_.
 * Bytes held since a '<' go out through handOn(). refuse() drops one stanza, which is still
 * followed to its end, while fail() ends the guard's work until restart(). State lives in the
 * members between feeds, so a stanza may arrive cut at any byte.
 */
#include "platform/xmpp/StanzaGuard.h"

#include <algorithm>
#include <utility>

#include "platform/foundation/Utf8.h"

namespace xmpp {

namespace {

using fnd::appendUtf8;

constexpr std::string_view kStreamsNs = "http://etherx.jabber.org/streams";
constexpr std::string_view kXmlNs = "http://www.w3.org/XML/1998/namespace";
constexpr std::string_view kXmlnsNs = "http://www.w3.org/2000/xmlns/";
// Of a declaration's value only this much is kept: enough to tell it from those above.
constexpr std::size_t kKeptValue = 40;
// What the names of the open elements may take beyond the stanza's own bytes (the root's).
constexpr std::size_t kNameSlack = 256;

bool isSpace(char32_t c) { return c == 0x20 || c == 0x9 || c == 0xD || c == 0xA; }

// XML 1.0 (fifth edition), as libxml2 reads names.
bool isNameStart(char32_t c) {
    if (c < 0x80) return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    return (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

bool isChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The size is tested before the append, so a character of four bytes can take s up to three bytes
// past `most`.
void keep(std::string& s, char32_t c, std::size_t most) {
    if (s.size() < most) appendUtf8(s, c);
}

int digit(char32_t c, bool hex) {
    if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
    if (hex && c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
    if (hex && c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
    return -1;
}

std::string mebibytes(std::size_t bytes) {
    const std::size_t mib = std::size_t{1} << 20;
    return bytes % mib == 0 ? std::to_string(bytes / mib) + " MiB" : std::to_string(bytes) + " bytes";
}

// Folds ASCII letters only, so the process locale has no say: "utf-8" equals "UTF-8".
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return (x >= 'A' && x <= 'Z' ? x + 32 : x) == (y >= 'A' && y <= 'Z' ? y + 32 : y);
           });
}

// "<?xml ...?>" read whole, as libxml2 reads it; nullopt when it is well-formed, else why not
// ("" for bad XML).
std::optional<std::string> declarationFault(std::string_view s) {
    // The lambdas below share i and move it past what they match. literal() leaves it alone on a
    // mismatch, which is what lets encoding and standalone be tried and passed over when absent.
    // The order version, encoding, standalone is fixed.
    std::size_t i = 5;  // after "<?xml"
    const auto spaces = [&] {
        std::size_t n = 0;
        for (; i < s.size() && isSpace(static_cast<unsigned char>(s[i])); ++i) ++n;
        return n;
    };
    const auto literal = [&](std::string_view w) {
        if (s.substr(i, w.size()) != w) return false;
        i += w.size();
        return true;
    };
    const auto eq = [&] {
        spaces();
        if (!literal("=")) return false;
        spaces();
        return true;
    };
    // A quoted value; `value` it.
    std::string_view value;
    const auto quoted = [&] {
        if (i >= s.size() || (s[i] != '\'' && s[i] != '"')) return false;
        const char q = s[i++];
        const std::size_t begin = i;
        while (i < s.size() && s[i] != q) ++i;
        if (i >= s.size()) return false;
        value = s.substr(begin, i - begin);
        ++i;
        return true;
    };
    const auto ends = [&] { return literal("?>") && i == s.size(); };
    const std::optional<std::string> bad = std::string();
    if (spaces() == 0 || !literal("version") || !eq() || !quoted()) return bad;
    // [0-9] '.' [0-9]*; a major version but 1 is refused.
    if (value.size() < 2 || value[0] != '1' || value[1] != '.') return bad;
    if (!std::all_of(value.begin() + 2, value.end(), [](char c) { return c >= '0' && c <= '9'; })) return bad;
    if (spaces() == 0) return ends() ? std::nullopt : bad;
    if (literal("encoding")) {
        if (!eq() || !quoted() || value.empty()) return bad;
        const auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
        if (!alpha(value[0])) return bad;
        if (!std::all_of(value.begin(), value.end(), [&](char c) {
                return alpha(c) || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
            }))
            return bad;
        if (!equalsIgnoringCase(value, "UTF-8")) return std::string("an encoding other than UTF-8");
        if (spaces() == 0) return ends() ? std::nullopt : bad;
    }
    if (literal("standalone")) {
        if (!eq() || !quoted() || (value != "yes" && value != "no")) return bad;
    }
    spaces();
    return ends() ? std::nullopt : bad;
}

}  // namespace

std::vector<StanzaGuard::Piece> StanzaGuard::feed(std::string_view bytes) {
    std::vector<Piece> out;
    // After a fault nothing more is read or returned until restart(); pieces finished before the
    // fault were still returned by the call that met it.
    if (fault_) return out;
    out_ = &out;
    read_ = bytes;
    from_ = 0;
    for (at_ = 0; at_ < bytes.size() && !fault_; ++at_) step(static_cast<unsigned char>(bytes[at_]));
    // A thing not yet finished lives on in held_, since the caller's buffer may go after the call.
    // The bytes kept are held_ followed by read_ from from_ on; the next feed starts with from_ at
    // 0.
    if (!fault_ && keeping_) held_.append(bytes.substr(from_));
    out_ = nullptr;
    read_ = {};
    return out;
}

std::optional<std::string> StanzaGuard::stanzaFault(std::string_view text, StanzaLimits limits) {
    // A guard of its own is first given a stream header, so that the text stands where a stanza
    // would. A refusal is reported ahead of a fault, and the last test wants one stanza ended and
    // no markup begun after it; white space around it passes.
    StanzaGuard guard(limits);
    guard.feed("<stream:stream xmlns:stream='http://etherx.jabber.org/streams'>");
    for (const Piece& piece : guard.feed(text))
        if (piece.refused) return piece.refused->reason;
    if (guard.fault_) return guard.fault_->what.empty() ? std::string("not well-formed") : guard.fault_->what;
    if (guard.stanzasEnded_ != 1 || !guard.betweenStanzas() || guard.state_ != State::Text) return "not one element";
    return std::nullopt;
}

void StanzaGuard::restart() {
    // The assignment puts a fresh guard in place of this one, so the count of stanzas ended is
    // carried across by hand.
    const std::uint64_t ended = stanzasEnded_;
    *this = StanzaGuard(limits_);
    stanzasEnded_ = ended;
}

// One byte: UTF-8 decoded here. A byte that is not part of a character XML allows is read as
// an 'x', so that what it stood in is followed as before; its stanza is refused.
void StanzaGuard::step(unsigned char b) {
    // bytes_ starts at 1 for the '<', so a thing of exactly limit_ bytes passes and the next byte
    // trips it. Counting goes on while a refusal waits for the stanza's name, although nothing is
    // kept then, because the name itself may not end. Outside a stanza there is nothing to skip,
    // so an oversized header or end tag is a fault.
    if ((keeping_ || pendingRefusal_) && ++bytes_ > limit_) {
        if (thing_ == Thing::Stanza) {
            if (pendingRefusal_) {
                pendingRefusal_->element = name_.substr(0, kKept);  // as far as it was read
                out_->push_back({{}, *std::exchange(pendingRefusal_, std::nullopt)});
            } else {
                refuse(Verdict::TooLarge);
            }
        } else {
            fail((thing_ == Thing::Prolog ? "a stream header larger than " : "an end tag larger than ") +
                     mebibytes(limit_),
                 true);
            return;
        }
    }
    if (need_ > 0) {
        if ((b & 0xC0) == 0x80) {
            // need_ is the length of the sequence and have_ the bytes read of it. E2 82 AC: the
            // lead leaves 2, then comes 0x82, then 0x20AC, the euro sign.
            code_ = (code_ << 6) | (b & 0x3F);
            if (++have_ < need_) return;
            const int n = std::exchange(need_, 0);
            // The least value for each length catches overlong forms: C0 80 decodes to 0, below
            // 0x80. Surrogates and values past 0x10FFFF are left to isChar().
            const char32_t least = n == 2 ? 0x80 : n == 3 ? 0x800 : 0x10000;
            if (code_ >= least && isChar(code_)) {
                character(code_, false);
            } else {
                // One 'x' for each byte, so a broken name gives the same text in the start tag and
                // in the end tag and the two still match.
                for (int k = 0; k < n && !fault_; ++k) character('x', true);
            }
            return;
        }
        // The sequence was cut short by a byte that does not continue it. Its bytes so far become
        // 'x', then b is read afresh below, where it may well be markup such as '<'.
        const int n = std::exchange(need_, 0);
        for (int k = 0; k < have_ && k < n && !fault_; ++k) character('x', true);
        if (fault_) return;
    }
    if (b < 0x80) {
        if (isChar(b)) character(b, false);
        else character('x', true);
        return;
    }
    if (b >= 0xC0 && b <= 0xDF) {
        need_ = 2;
        code_ = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        need_ = 3;
        code_ = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF7) {
        need_ = 4;
        code_ = b & 0x07;
    } else {
        character('x', true);
        return;
    }
    have_ = 1;
}

void StanzaGuard::character(char32_t c, bool bad) {
    // A refusal needs a stanza to refuse, so a bad character elsewhere ends the stream. Just after
    // a '<' between stanzas it is let through: the 'x' begins a stanza's name, and that stanza is
    // then refused.
    if (bad && thing_ != Thing::Stanza && !(thing_ == Thing::Unknown && state_ == State::Lt)) {
        fail();
        return;
    }
    if (phase_ == Phase::After) {
        if (!isSpace(c)) fail();
    } else {
        switch (state_) {
        case State::DocStart:
        case State::Misc:
            if (isSpace(c)) {
                state_ = State::Misc;
            } else if (c == 0xFEFF && state_ == State::DocStart && !byteOrderMark_) {
                byteOrderMark_ = true;  // read, and not handed on
            } else if (c == '<') {
                declarationAllowed_ = state_ == State::DocStart;
                // A declaration and the root's start tag are kept as one thing, under one limit.
                // White space before the first '<' is not kept.
                if (!keeping_) {
                    thing_ = Thing::Prolog;
                    limit_ = limits_.maxBytes;
                    startKeeping();
                }
                state_ = State::Lt;
            } else {
                fail();
            }
            break;
        case State::Text: text(c); break;
        case State::Lt: lt(c); break;
        case State::Bang: bang(c); break;
        case State::Decl: declaration(c); break;
        case State::Cdata: cdata(c); break;
        case State::EndName:
        case State::AfterEndName: endTag(c); break;
        case State::RefStart:
        case State::CharRef:
        case State::CharRefDec:
        case State::CharRefHex0:
        case State::CharRefHex:
        case State::EntityName: reference(c); break;
        default: tag(c); break;
        }
    }
    // After the handler and not before: beginStanza() clears skipping_, so a refusal set before
    // lt() had begun the stanza would be lost.
    if (bad && !fault_) refuse(Verdict::NotText);
}

void StanzaGuard::text(char32_t c) {
    if (c == '<') {
        brackets_ = 0;
        // What this '<' begins is not known until lt() sees the next character, but its bytes must
        // be kept from here. limit_ is set anew too, as the stanza before may have changed it.
        if (betweenStanzas()) {
            thing_ = Thing::Unknown;
            limit_ = limits_.maxBytes;
            startKeeping();
        }
        declarationAllowed_ = false;
        state_ = State::Lt;
    } else if (c == '&') {
        brackets_ = 0;
        referenceFrom_ = State::Text;
        state_ = State::RefStart;
    } else if (betweenStanzas()) {
        if (!isSpace(c)) fail("text between stanzas", true);
    } else if (c == ']') {
        ++brackets_;
    } else if (c == '>' && brackets_ >= 2) {
        fail();  // "]]>" in text
    } else {
        brackets_ = 0;
    }
}

void StanzaGuard::lt(char32_t c) {
    if (c == '/') {
        if (phase_ == Phase::Prolog) return fail();
        // An end tag between stanzas can only be the stream's own, as only the root is open there.
        if (thing_ == Thing::Unknown) thing_ = Thing::StreamEnd;
        matched_ = 0;
        state_ = State::EndName;
    } else if (c == '!') {
        // Between stanzas only white space may follow, in a section: nothing of it is kept.
        if (thing_ == Thing::Unknown) dropKept();
        bang_.clear();
        state_ = State::Bang;
    } else if (c == '?') {
        if (phase_ == Phase::Prolog && declarationAllowed_) {
            decl_ = "<?";
            state_ = State::Decl;
        } else {
            fail("a processing instruction", true);
        }
    } else if (isNameStart(c)) {
        // Only the root is open when a stanza's own start tag comes, so open_ is 1. beginStanza()
        // has to run before the first nameChar(), since a refusal met in the name belongs to the
        // new stanza.
        rootTag_ = phase_ == Phase::Prolog;
        stanzaRoot_ = phase_ == Phase::Body && open_ == 1;
        if (stanzaRoot_) beginStanza();
        attributes_ = declarations_ = 0;
        attrNames_.clear();
        attrSpans_.clear();
        beginName();
        state_ = State::StartName;
        nameChar(c);
    } else {
        fail();
    }
}

void StanzaGuard::bang(char32_t c) {
    if (c >= 0x80) return fail();
    bang_ += static_cast<char>(c);
    constexpr std::string_view kComment = "--", kCdata = "[CDATA[", kDoctype = "DOCTYPE";
    if (bang_ == kComment) return fail("a comment", true);
    if (phase_ == Phase::Prolog && bang_ == kDoctype) return fail("a document type declaration", true);
    if (phase_ == Phase::Body && bang_ == kCdata) {
        brackets_ = 0;
        state_ = State::Cdata;
        return;
    }
    // What was read so far must still be the start of a construct allowed here: inside the stream
    // "[CD" goes on and "[CX" is malformed. bang_ therefore grows no longer than the longest of
    // them.
    const auto opens = [&](std::string_view w) { return w.substr(0, bang_.size()) == bang_; };
    if (opens(kComment) || (phase_ == Phase::Prolog && opens(kDoctype)) || (phase_ == Phase::Body && opens(kCdata)))
        return;
    fail();
}

void StanzaGuard::declaration(char32_t c) {
    appendUtf8(decl_, c);
    // "<?xml" and white space; anything else is a processing instruction.
    constexpr std::string_view kOpen = "<?xml";
    if (decl_.size() <= kOpen.size() ? kOpen.substr(0, decl_.size()) != decl_
                                     : decl_.size() == kOpen.size() + 1 && !isSpace(c)) {
        return fail("a processing instruction", true);
    }
    // The first '>' ends the declaration, quoted or not. An empty reason stands for malformed XML,
    // a filled one for well-formed XML refused by rule.
    if (c != '>') return;
    if (const auto why = declarationFault(decl_)) return fail(*why, !why->empty());
    decl_.clear();
    state_ = State::Misc;
}

void StanzaGuard::cdata(char32_t c) {
    if (c == ']') {
        ++brackets_;
        return;
    }
    const bool between = betweenStanzas();
    if (c == '>' && brackets_ >= 2) {
        // Of a run of ']' before '>' the last two close the section and the rest are its text, so
        // "]]]>" between stanzas holds a ']' and is a fault.
        if (between && brackets_ > 2) return fail("text between stanzas", true);
        brackets_ = 0;
        state_ = State::Text;
        return;
    }
    if (between && (brackets_ > 0 || !isSpace(c))) return fail("text between stanzas", true);
    brackets_ = 0;
}

void StanzaGuard::tag(char32_t c) {
    switch (state_) {
    case State::StartName:
        // nameChar() says false for the character after the name. That one is not consumed but
        // read again by tag(c) in the new state, where it may be '>', '/' or white space.
        if (nameChar(c) || fault_) return;
        elementNamed();
        if (fault_) return;
        state_ = State::TagBreak;
        return tag(c);
    case State::AttrName:
        if (nameChar(c) || fault_) return;
        attributeNamed();
        if (fault_) return;
        state_ = State::AfterAttrName;
        return tag(c);
    case State::TagBreak:
    // TagBreak is the place right after a name or a value: white space must come before the next
    // attribute, so a='1'b='2' fails at the b.
    case State::InTag:
        if (isSpace(c)) {
            state_ = State::InTag;
        } else if (c == '>') {
            startTagDone(false);
        } else if (c == '/') {
            state_ = State::Slash;
        } else if (state_ == State::InTag && isNameStart(c)) {
            beginName();
            state_ = State::AttrName;
            nameChar(c);
        } else {
            fail();
        }
        return;
    case State::Slash:
        if (c == '>') startTagDone(true);
        else fail();
        return;
    case State::AfterAttrName:
        if (c == '=') state_ = State::AfterEq;
        else if (!isSpace(c)) fail();
        return;
    case State::AfterEq:
        if (c == '\'' || c == '"') {
            quote_ = static_cast<char>(c);
            state_ = State::Value;
        } else if (!isSpace(c)) {
            fail();
        }
        return;
    case State::Value:
        if (c == static_cast<char32_t>(quote_)) {
            valueDone();
        } else if (c == '<') {
            fail();
        } else if (c == '&') {
            field(c);
            referenceFrom_ = State::Value;
            state_ = State::RefStart;
        } else {
            // gloox ends a value in single quotes at a double quote too.
            if (c == '"') {
                // Reached only with a single quote as quote_, since the other would have ended the
                // value. A stanza can be dropped for it; the header cannot, as the stream would
                // have no root.
                if (rootTag_) return fail("a stream header the parser would misread", true);
                refuse(Verdict::Misread);
            }
            field(c);
            declared(c == 0x9 || c == 0xA || c == 0xD ? ' ' : c);
        }
        return;
    default: fail();
    }
}

void StanzaGuard::reference(char32_t c) {
    if (referenceFrom_ == State::Value) field(c);
    switch (state_) {
    case State::RefStart:
        if (c == '#') {
            charRef_ = 0;
            state_ = State::CharRef;
        } else if (isNameStart(c)) {
            entity_.clear();
            appendUtf8(entity_, c);
            state_ = State::EntityName;
        } else {
            fail();
        }
        return;
    case State::CharRef:
        if (c == 'x') {
            state_ = State::CharRefHex0;
        } else if (digit(c, false) >= 0) {
            charRef_ = static_cast<std::uint32_t>(digit(c, false));
            state_ = State::CharRefDec;
        } else {
            fail();
        }
        return;
    case State::CharRefDec:
    case State::CharRefHex0:
    case State::CharRefHex: {
        const bool hex = state_ != State::CharRefDec;
        if (const int d = digit(c, hex); d >= 0) {
            // Capped at 0x110000, one past the last code point, so a long run of digits neither
            // overflows 32 bits (0x110000 * 16 + 15 fits) nor wraps round to an allowed character;
            // isChar() refuses it at the ';'.
            charRef_ = std::min<std::uint32_t>(charRef_ * (hex ? 16 : 10) + static_cast<std::uint32_t>(d), 0x110000);
            state_ = hex ? State::CharRefHex : State::CharRefDec;
        } else if (c == ';' && state_ != State::CharRefHex0 && isChar(charRef_)) {
            referenceDone(charRef_);
        } else {
            fail();
        }
        return;
    }
    case State::EntityName:
        if (isNameChar(c)) {
            // Eight bytes are enough to tell the names apart, as the longest known one has four; a
            // name cut here is unequal to them all.
            keep(entity_, c, 8);
        } else if (c != ';') {
            fail();
        } else if (entity_ == "lt") {
            referenceDone('<');
        } else if (entity_ == "gt") {
            referenceDone('>');
        } else if (entity_ == "amp") {
            referenceDone('&');
        } else if (entity_ == "apos") {
            referenceDone('\'');
        } else if (entity_ == "quot") {
            referenceDone('"');
        } else {
            fail();  // no entity but these is declared
        }
        return;
    default: fail();
    }
}

void StanzaGuard::referenceDone(char32_t value) {
    state_ = referenceFrom_;
    if (referenceFrom_ == State::Value) {
        declared(value);
        return;
    }
    // A character given by reference does not complete "]]>", so "]]&gt;" is plain text. Between
    // stanzas "&#32;" passes as white space.
    brackets_ = 0;
    if (betweenStanzas() && !isSpace(value)) fail("text between stanzas", true);
}

void StanzaGuard::beginName() {
    name_.clear();
    nameStep_ = NameStep::First;
    prefixEnd_ = std::string::npos;
}

// libxml2 splits a name at its first colon, and at a second one only when a name starts
// after it ("a:b:c"); before anything else ("a:b:-c") it refuses the name.
bool StanzaGuard::nameChar(char32_t c) {
    switch (nameStep_) {
    // prefixEnd_ is the offset of the first colon: "a:b" and "a:b:c" give 1, while ":a", "a:" and
    // "a:-b" count as having no prefix.
    case NameStep::First: nameStep_ = c == ':' ? NameStep::Plain : NameStep::Seg0; break;
    case NameStep::Seg0:
        if (!isNameChar(c)) return false;
        if (c == ':') {
            nameStep_ = NameStep::Seg1Start;
            prefixEnd_ = name_.size();
        }
        break;
    case NameStep::Seg1Start:
        if (!isNameChar(c)) return false;
        if (c != ':' && isNameStart(c)) {
            nameStep_ = NameStep::Seg1;
        } else {
            nameStep_ = NameStep::Plain;
            prefixEnd_ = std::string::npos;
        }
        break;
    case NameStep::Seg1:
        if (!isNameChar(c)) return false;
        if (c == ':') nameStep_ = NameStep::Seg2Start;
        break;
    case NameStep::Seg2Start:
        if (!isNameChar(c)) return false;
        if (!isNameStart(c)) {
            fail();
            return true;
        }
        nameStep_ = NameStep::Plain;
        break;
    case NameStep::Plain:
        if (!isNameChar(c)) return false;
        break;
    }
    appendUtf8(name_, c);
    followable();
    return true;
}

void StanzaGuard::nameEnded() {
    if (nameStep_ == NameStep::Seg1Start) prefixEnd_ = std::string::npos;  // "a:" has no prefix
}

void StanzaGuard::elementNamed() {
    nameEnded();
    // names_ is the stack of open element names in one string, nameStarts_ the offset of each.
    // With a message open in the stream names_ is "stream:streammessage" and the offsets are 0 and
    // 13; an end tag is checked against the tail.
    nameStarts_.push_back(static_cast<std::uint32_t>(names_.size()));
    names_ += name_;
    if (stanzaRoot_) {
        rootName_ = name_.substr(0, kKept);
        if (pendingRefusal_) {
            pendingRefusal_->element = rootName_;
            out_->push_back({{}, *std::exchange(pendingRefusal_, std::nullopt)});
        }
    }
    name_.clear();
    // open_ counts the stream's root but not yet this element, so it equals the element's depth
    // with the stanza itself as 1; a depth of maxDepth still passes.
    if (phase_ == Phase::Body && open_ > static_cast<std::size_t>(limits_.maxDepth)) refuse(Verdict::TooDeep);
}

void StanzaGuard::attributeNamed() {
    nameEnded();
    const std::string_view name = name_;
    if (prefixEnd_ != std::string::npos && name.substr(0, prefixEnd_) == "xmlns") kind_ = Kind::Prefix;
    else if (prefixEnd_ == std::string::npos && name == "xmlns") kind_ = Kind::Default;
    else kind_ = Kind::Ordinary;
    const bool ordinary = kind_ == Kind::Ordinary;
    const int count = ordinary ? ++attributes_ : ++declarations_;
    if (count > (ordinary ? limits_.maxAttributes : limits_.maxNamespaces)) {
        if (rootTag_) return fail("a stream header past the bounds", true);
        refuse(ordinary ? Verdict::TooManyAttributes : Verdict::TooManyNamespaces);
    }
    // The name is noted by offset and length, since attrNames_ may move as it grows;
    // startTagDone() looks for duplicates there. name_ itself stays until the next name begins,
    // and valueDone() still reads the prefix from it.
    attrSpans_.emplace_back(static_cast<std::uint32_t>(attrNames_.size()), static_cast<std::uint32_t>(name.size()));
    attrNames_ += name;
    followable();
    field_ = Field::None;
    if (stanzaRoot_ && ordinary) field_ = name == "type" ? Field::Type : name == "from" ? Field::From : Field::None;
    value_.clear();
    valueLong_ = false;
}

// Raw text of the stanza's own "type" and "from" (a reference as written).
void StanzaGuard::field(char32_t c) {
    if (field_ == Field::Type) keep(rootType_, c, kKept);
    else if (field_ == Field::From) keep(rootFrom_, c, kKeptAddress);
}

// A namespace declaration's value, decoded.
void StanzaGuard::declared(char32_t c) {
    if (kind_ == Kind::Ordinary) return;
    // Once the value is cut, valueLong_ keeps it from passing for a namespace it merely begins
    // like.
    if (value_.size() >= kKeptValue) valueLong_ = true;
    else appendUtf8(value_, c);
}

void StanzaGuard::valueDone() {
    state_ = State::TagBreak;
    if (kind_ == Kind::Ordinary) return;
    // libxml2 keeps no declaration of these, so a second one of the same prefix is no
    // duplicate to it.
    const std::string_view local = kind_ == Kind::Default ? std::string_view()
                                                          : std::string_view(name_).substr(prefixEnd_ + 1);
    const auto is = [&](std::string_view v) { return !valueLong_ && value_ == v; };
    bool kept = !is(kXmlNs) && !is(kXmlnsNs);
    if (kind_ == Kind::Prefix) kept = kept && local != "xml" && local != "xmlns" && !is("");
    if (!kept) {
        attrNames_.resize(attrSpans_.back().first);
        attrSpans_.pop_back();
    }
    // The root is accepted only if its "stream" prefix is bound to the streams namespace;
    // startTagDone() checks the flag once the whole tag is read, as attributes may come in any
    // order.
    if (rootTag_ && kind_ == Kind::Prefix && local == "stream") streamNamespace_ = kept && is(kStreamsNs);
}

void StanzaGuard::startTagDone(bool selfClosed) {
    state_ = State::Text;
    brackets_ = 0;
    // No attribute twice.
    if (attrSpans_.size() > 1) {
        const auto text = [&](const std::pair<std::uint32_t, std::uint32_t>& s) {
            return std::string_view(attrNames_).substr(s.first, s.second);
        };
        // Sorting puts equal names side by side, so one pass finds a repeat. The order of
        // attrSpans_ no longer matters here: lt() clears it for the next tag.
        std::sort(attrSpans_.begin(), attrSpans_.end(),
                  [&](const auto& a, const auto& b) { return text(a) < text(b); });
        if (std::adjacent_find(attrSpans_.begin(), attrSpans_.end(),
                               [&](const auto& a, const auto& b) { return text(a) == text(b); }) != attrSpans_.end())
            return fail();
    }
    if (rootTag_) {
        if (std::string_view(names_) != "stream:stream" || !streamNamespace_)
            return fail("a root that is no stream", true);
        rootTag_ = false;
        // The header goes out at once, without waiting for the root's end tag; open_ then starts
        // at 1 for the root, which stays open while stanzas are read.
        handOn();
        thing_ = Thing::None;
        if (selfClosed) {
            phase_ = Phase::After;
            names_.clear();
            nameStarts_.clear();
        } else {
            phase_ = Phase::Body;
            open_ = 1;
        }
        return;
    }
    // rootType_ holds the value as written, so a type spelt with a character reference keeps the
    // ordinary limit. maxBatchBytes applies from the end of the start tag on.
    if (stanzaRoot_ && rootName_ == "message" && (rootType_ == "expansion5" || rootType_ == "expansion7"))
        limit_ = limits_.maxBatchBytes;
    stanzaRoot_ = false;
    // A self-closed element did not raise open_, so only its name is taken off; with open_ still 1
    // it was the whole stanza.
    if (selfClosed) {
        names_.resize(nameStarts_.back());
        nameStarts_.pop_back();
        if (open_ == 1) stanzaDone();
    } else {
        ++open_;
    }
}

void StanzaGuard::endTag(char32_t c) {
    const std::string_view open = std::string_view(names_).substr(nameStarts_.back());
    if (state_ == State::AfterEndName || matched_ == open.size()) {
        if (c == '>') {
            endTagDone();
        } else if (isSpace(c)) {
            // gloox takes white space there for part of the name: it is not handed on.
            state_ = State::AfterEndName;
            dropByte();
        } else {
            fail();  // a longer name, or no end
        }
        return;
    }
    // Compared as UTF-8 bytes, because matched_ counts bytes; near the end of the name substr()
    // may be shorter than `one` and then cannot match.
    std::string one;
    appendUtf8(one, c);
    if (open.substr(matched_, one.size()) != one) return fail();  // closes another element
    matched_ += one.size();
}

void StanzaGuard::endTagDone() {
    state_ = State::Text;
    names_.resize(nameStarts_.back());
    nameStarts_.pop_back();
    --open_;
    if (open_ == 0) {
        // The stream's end.
        handOn();
        thing_ = Thing::None;
        phase_ = Phase::After;
    } else if (open_ == 1) {
        stanzaDone();
    }
}

void StanzaGuard::beginStanza() {
    thing_ = Thing::Stanza;
    skipping_ = false;
    pendingRefusal_.reset();
    rootType_.clear();
    rootName_.clear();
    rootFrom_.clear();
}

void StanzaGuard::stanzaDone() {
    if (!skipping_) handOn();
    // A refused stanza counts as ended too, since it was still followed to its end.
    ++stanzasEnded_;
    thing_ = Thing::None;
    skipping_ = false;
    pendingRefusal_.reset();
    keeping_ = false;
}

void StanzaGuard::startKeeping() {
    held_.clear();
    keeping_ = true;
    from_ = at_;
    bytes_ = 1;
}

void StanzaGuard::dropKept() {
    held_.clear();
    keeping_ = false;
    thing_ = Thing::None;
}

void StanzaGuard::dropByte() {
    if (!keeping_) return;
    // Bytes before the dropped one move to held_ and keeping resumes after it, so an end tag with
    // a space before its '>' goes on without the space.
    held_.append(read_.substr(from_, at_ - from_));
    from_ = at_ + 1;
}

void StanzaGuard::handOn() {
    std::string piece = std::exchange(held_, {});
    piece.append(read_.substr(from_, at_ + 1 - from_));
    keeping_ = false;
    // Bytes join the last piece unless that is a refusal, so a refusal keeps its place between the
    // stanzas around it.
    if (!out_->empty() && !out_->back().refused) out_->back().bytes += piece;
    else out_->push_back({std::move(piece), std::nullopt});
}

// What is kept to follow a stanza refused as endless stays within its bound.
void StanzaGuard::followable() {
    // Names of closed elements have left names_, so the sum covers the open ones, the name being
    // read and this tag's attributes. It matters for a refused stanza, whose bytes step() no
    // longer counts.
    if (names_.size() + name_.size() + attrNames_.size() > (limit_ ? limit_ : limits_.maxBytes) + kNameSlack)
        fail("an element beyond what can be followed", true);
}

void StanzaGuard::refuse(Verdict why) {
    // The first reason stands. Clearing keeping_ stops both the keeping and the byte count, while
    // the state machine goes on so that the stanza's end is found.
    if (skipping_) return;
    skipping_ = true;
    keeping_ = false;
    held_.clear();
    held_.shrink_to_fit();
    std::string reason;
    switch (why) {
    case Verdict::TooDeep: reason = "nested deeper than " + std::to_string(limits_.maxDepth) + " elements"; break;
    case Verdict::TooLarge: reason = "larger than " + mebibytes(limit_); break;
    case Verdict::TooManyAttributes:
        reason = "an element with more than " + std::to_string(limits_.maxAttributes) + " attributes";
        break;
    case Verdict::TooManyNamespaces:
        reason = "an element with more than " + std::to_string(limits_.maxNamespaces) + " namespace declarations";
        break;
    case Verdict::NotText: reason = "its text is not well-formed UTF-8 or holds a control character"; break;
    case Verdict::Misread: reason = "a double quote inside a value in single quotes, which the parser misreads"; break;
    case Verdict::Pass: break;
    }
    // The name and the sender are given as far as read, so either may be empty. A refusal for size
    // does not wait for the name's end, as the name may be what does not end.
    Refusal refusal{why, rootName_, rootFrom_, std::move(reason)};
    // Inside the stanza's own name: told once the name is read.
    if (stanzaRoot_ && state_ == State::StartName && why != Verdict::TooLarge) {
        pendingRefusal_ = std::move(refusal);
        return;
    }
    out_->push_back({{}, std::move(refusal)});
}

void StanzaGuard::fail(std::string what, bool restricted) {
    if (fault_) return;
    // Records the byte's place in the current feed and that feed's length. What was being held is
    // thrown away, so nothing unfinished is handed on.
    fault_ = Fault{at_, read_.size(), std::move(what), restricted};
    keeping_ = false;
    held_.clear();
    held_.shrink_to_fit();
}

}  // namespace xmpp

#include "platform/xmpp/StanzaReader.h"

#include <expat.h>

#include <strings.h>
#include <algorithm>

#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace xmpp {

namespace {

// Between a name's namespace, its local part and its prefix in what expat hands over. No
// XML character: it cannot stand in a namespace's name, not even as a reference.
constexpr char kSeparator = '\x01';
constexpr std::string_view kStreamsNamespace = "http://etherx.jabber.org/streams";
constexpr std::string_view kTlsNamespace = "urn:ietf:params:xml:ns:xmpp-tls";
constexpr std::string_view kSaslNamespace = "urn:ietf:params:xml:ns:xmpp-sasl";
// Markup expat holds from this size on is watched for where it can end, and read again only
// then (or once the bytes after it are as many): read again after every small read of the
// server's, markup of a megabyte would cost the square of its size.
constexpr std::size_t kWatchFrom = 256;

struct Name {
    std::string_view ns, local, prefix;
};

Name split(const XML_Char* raw) {
    const std::string_view s(raw);
    const std::size_t first = s.find(kSeparator);
    if (first == std::string_view::npos) return {{}, s, {}};
    const std::size_t second = s.find(kSeparator, first + 1);
    if (second == std::string_view::npos) return {s.substr(0, first), s.substr(first + 1), {}};
    return {s.substr(0, first), s.substr(first + 1, second - first - 1), s.substr(second + 1)};
}

std::string qualified(std::string_view prefix, std::string_view local) {
    std::string out;
    out.reserve(prefix.size() + 1 + local.size());
    if (!prefix.empty()) {
        out += prefix;
        out += ':';
    }
    out += local;
    return out;
}

std::string sizeText(std::size_t bytes) {
    if (bytes >= (std::size_t{1} << 20) && bytes % (std::size_t{1} << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    return std::to_string(bytes) + " bytes";
}

bool onlySpace(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; });
}

bool isBatchType(std::string_view type) { return type == "expansion5" || type == "expansion7"; }

// Where markup that expat holds unfinished can end: a tag at its '>' outside a quoted value,
// a comment at "-->", an instruction at "?>", a reference at ';'. It decides only when the
// held bytes are worth reading again; expat judges them.
class MarkupEnd {
public:
    // Begins with the held bytes; false: they are of no kind watched.
    bool begin(std::string_view held) {
        ended_ = false;
        quote_ = 0;
        run_ = 0;
        std::size_t from = 0;
        if (held.rfind("<!--", 0) == 0) {
            kind_ = Kind::Comment;
            from = 4;
        } else if (held.rfind("<?", 0) == 0) {
            kind_ = Kind::Instruction;
            from = 2;
        } else if (held.rfind("<!", 0) == 0 || held.rfind("</", 0) == 0) {
            kind_ = Kind::Angle;
            from = 2;
        } else if (held.rfind('<', 0) == 0) {
            kind_ = Kind::StartTag;
            from = 1;
        } else if (held.rfind('&', 0) == 0) {
            kind_ = Kind::Reference;
            from = 1;
        } else {
            kind_ = Kind::None;
            return false;
        }
        scan(held.substr(from));
        return true;
    }
    // Reads further bytes; whether the markup can have ended by their last.
    bool scan(std::string_view bytes) {
        for (const char c : bytes) {
            if (ended_) break;
            switch (kind_) {
            case Kind::StartTag:
                if (quote_) {
                    if (c == quote_) quote_ = 0;
                } else if (c == '\'' || c == '"') {
                    quote_ = c;
                } else if (c == '>') {
                    ended_ = true;
                }
                break;
            case Kind::Comment:
                if (c == '>' && run_ >= 2) ended_ = true;
                run_ = c == '-' ? run_ + 1 : 0;
                break;
            case Kind::Instruction:
                if (c == '>' && run_ >= 1) ended_ = true;
                run_ = c == '?' ? 1 : 0;
                break;
            case Kind::Angle: ended_ = c == '>'; break;
            case Kind::Reference: ended_ = c == ';'; break;
            case Kind::None: ended_ = true; break;
            }
        }
        return ended_;
    }

private:
    enum class Kind { None, StartTag, Angle, Comment, Instruction, Reference };
    Kind kind_ = Kind::None;
    char quote_ = 0;
    int run_ = 0;
    bool ended_ = false;
};

}  // namespace

struct StanzaReader::State {
    StanzaLimits limits;
    // One stanza on its own (readOne): its element is the document's root.
    bool alone = false;
    XML_Parser parser = nullptr;

    // The stream being read.
    int depth = 0;  // elements open
    bool rootEnded = false;
    std::uint64_t stanzasEnded = 0;
    std::optional<Fault> fault;
    std::optional<XML_Index> restartAt;  // the byte after <proceed/> or <success/>
    // Namespace declarations of the start tag expat is reading.
    std::vector<std::pair<std::string, std::string>> declarations;

    // The stanza being read.
    Element stanza;
    std::vector<Element*> open;
    std::string stanzaLocal, stanzaNs;
    XML_Index stanzaStart = 0;
    std::size_t stanzaLimit = 0;
    std::size_t markup = 0;  // bytes of its tags
    bool refused = false;
    Refusal refusal;

    // The read.
    std::vector<Event>* out = nullptr;
    XML_Index chunkStart = 0;  // where what is given to expat now starts, in its count
    std::size_t chunkSize = 0;
    XML_Index given = 0;  // bytes given to this parser
    // Bytes kept from expat while the markup it holds cannot have ended.
    std::string kept;
    bool watching = false;
    MarkupEnd markupEnd;

    explicit State(StanzaLimits l, bool one) : limits(l), alone(one) { start(); }
    ~State() {
        if (parser) XML_ParserFree(parser);
    }

    int stanzaLevel() const { return alone ? 1 : 2; }

    void start() {
        if (parser) XML_ParserFree(parser);
        // The encoding given overrides any the bytes declare: they are read as UTF-8, and a
        // declaration of another is refused (onDeclaration).
        parser = XML_ParserCreateNS("UTF-8", kSeparator);
        if (!parser) throw std::bad_alloc();
        XML_SetReturnNSTriplet(parser, XML_TRUE);
        // A stanza must be handed on as soon as its last byte is here: the watch above
        // keeps the cost of markup held across many reads down instead.
#if CAMPUS_EXPAT_REPARSE_DEFERRAL
        XML_SetReparseDeferralEnabled(parser, XML_FALSE);
#endif
        XML_SetUserData(parser, this);
        XML_SetElementHandler(parser, onStart, onEnd);
        XML_SetCharacterDataHandler(parser, onText);
        XML_SetStartNamespaceDeclHandler(parser, onDeclare);
        XML_SetCommentHandler(parser, onComment);
        XML_SetProcessingInstructionHandler(parser, onInstruction);
        XML_SetStartDoctypeDeclHandler(parser, onDoctype);
        XML_SetXmlDeclHandler(parser, onDeclaration);
        depth = 0;
        rootEnded = false;
        restartAt.reset();
        declarations.clear();
        open.clear();
        stanza = Element();
        refused = false;
        given = 0;
        kept.clear();
        watching = false;
    }

    static State& of(void* user) { return *static_cast<State*>(user); }

    XML_Index here() const { return XML_GetCurrentByteIndex(parser); }
    XML_Index eventEnd() const { return here() + XML_GetCurrentByteCount(parser); }

    void fail(std::string what, bool restricted, XML_Index where) {
        if (fault) return;
        Fault f;
        f.of = chunkSize;
        f.at = static_cast<std::size_t>(
            std::clamp<XML_Index>(where - chunkStart, 0, static_cast<XML_Index>(chunkSize)));
        f.what = std::move(what);
        f.restricted = restricted;
        fault = std::move(f);
        XML_StopParser(parser, XML_FALSE);
    }
    void fail(std::string what, bool restricted) { fail(std::move(what), restricted, here()); }

    void emit(Event::Kind kind) {
        Event e;
        e.kind = kind;
        if (kind == Event::Kind::Stanza) e.element = std::exchange(stanza, Element());
        if (kind == Event::Kind::Refused) e.refusal = refusal;
        if (kind == Event::Kind::Stanza || kind == Event::Kind::Refused) {
            e.local = stanzaLocal;
            e.ns = stanzaNs;
        }
        out->push_back(std::move(e));
    }

    void refuse(StanzaReader::Verdict why) {
        refused = true;
        refusal.why = why;
        switch (why) {
        case Verdict::TooDeep:
            refusal.reason = "nested deeper than " + std::to_string(limits.maxDepth) + " elements";
            break;
        case Verdict::TooLarge: refusal.reason = "larger than " + sizeText(stanzaLimit); break;
        case Verdict::TooManyAttributes:
            refusal.reason = "an element with more than " + std::to_string(limits.maxAttributes) + " attributes";
            break;
        case Verdict::TooManyNamespaces:
            refusal.reason = "an element with more than " + std::to_string(limits.maxNamespaces) +
                             " namespace declarations";
            break;
        case Verdict::Pass: break;
        }
        // Nothing built of it is kept; it is told at once (one that never ends is told too),
        // and followed to its end in silence.
        open.clear();
        stanza = Element();
        emit(Event::Kind::Refused);
    }

    // One piece of markup is never larger than a stanza may be, however the reads cut it:
    // held across reads, it ends the stream as soon as it passes the bound (feed).
    bool withinMarkupBound() {
        if (static_cast<std::size_t>(XML_GetCurrentByteCount(parser)) <= limits.maxBytes) return true;
        fail("markup larger than " + sizeText(limits.maxBytes), false);
        return false;
    }

    // Whether the stanza, read up to the end of the current event, is still within its bound.
    bool withinSize() {
        if (static_cast<std::size_t>(eventEnd() - stanzaStart) <= stanzaLimit) return true;
        refuse(Verdict::TooLarge);
        return false;
    }
    // The same, for an event of markup: a batch carries its messages in its text, and its
    // tags are held to a stanza's own bound (each element built costs many times the bytes
    // of its tag: 32 MiB of "<c/>" would be a gigabyte of elements).
    bool withinSizeForMarkup() {
        markup += static_cast<std::size_t>(XML_GetCurrentByteCount(parser));
        if (markup <= limits.maxBytes) return withinSize();
        stanzaLimit = limits.maxBytes;
        refuse(Verdict::TooLarge);
        return false;
    }

    // An element's start tag, into `e`: its name, its declarations first, then its
    // attributes.
    void build(Element& e, const Name& name, const XML_Char** atts, int attributes) {
        e.setName(qualified(name.prefix, name.local));
        if (declarations.empty() && attributes == 0) return;
        e.reserveAttributes(declarations.size() + static_cast<std::size_t>(attributes));
        for (auto& [prefix, uri] : declarations)
            e.addAttribute(prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix, std::move(uri));
        for (int i = 0; atts[i]; i += 2) {
            const Name a = split(atts[i]);
            e.addAttribute(qualified(a.prefix, a.local), atts[i + 1]);
        }
    }

    std::optional<Verdict> beyond(int level, int attributes) const {
        if (level > limits.maxDepth) return Verdict::TooDeep;
        if (attributes > limits.maxAttributes) return Verdict::TooManyAttributes;
        if (static_cast<int>(declarations.size()) > limits.maxNamespaces) return Verdict::TooManyNamespaces;
        return std::nullopt;
    }

    static void XMLCALL onDeclare(void* user, const XML_Char* prefix, const XML_Char* uri) {
        of(user).declarations.emplace_back(prefix ? prefix : "", uri ? uri : "");
    }

    static void XMLCALL onStart(void* user, const XML_Char* rawName, const XML_Char** atts) {
        State& s = of(user);
        if (s.fault) return;
        const Name name = split(rawName);
        int attributes = 0;
        while (atts[2 * attributes]) ++attributes;
        const int level = ++s.depth;
        if (!s.withinMarkupBound()) return;
        if (!s.alone && level == 1) {
            s.root(name, atts, attributes);
        } else if (level == s.stanzaLevel()) {
            s.beginStanza(name, atts, attributes);
        } else if (!s.refused) {
            if (const auto why = s.beyond(level - s.stanzaLevel() + 1, attributes)) {
                s.refuse(*why);
            } else if (s.withinSizeForMarkup()) {
                Element& child = s.open.back()->children().emplace_back();
                s.build(child, name, atts, attributes);
                s.open.push_back(&child);
            }
        }
        s.declarations.clear();
        if (s.refused && level - s.stanzaLevel() + 1 > s.limits.maxFollowDepth)
            s.fail("an element beyond what can be followed", false);
    }

    void root(const Name& name, const XML_Char** atts, int attributes) {
        if (name.local != "stream" || name.ns != kStreamsNamespace) {
            fail("a root that is no stream", true);
            return;
        }
        if (attributes > limits.maxAttributes || static_cast<int>(declarations.size()) > limits.maxNamespaces) {
            fail("a stream header beyond the bounds", true);
            return;
        }
        Event e;
        e.kind = Event::Kind::Header;
        build(e.element, name, atts, attributes);
        e.local = name.local;
        e.ns = name.ns;
        out->push_back(std::move(e));
    }

    void beginStanza(const Name& name, const XML_Char** atts, int attributes) {
        refused = false;
        refusal = Refusal();
        refusal.element = qualified(name.prefix, name.local);
        stanzaLocal = name.local;
        stanzaNs = name.ns;
        stanzaStart = here();
        stanzaLimit = limits.maxBytes;
        markup = 0;
        for (int i = 0; atts[i]; i += 2) {
            const std::string_view attribute(atts[i]);
            if (attribute == "from") refusal.from = std::string(std::string_view(atts[i + 1]).substr(0, kKeptAddress));
            if (attribute == "type" && name.local == "message" && isBatchType(atts[i + 1]))
                stanzaLimit = limits.maxBatchBytes;
        }
        if (const auto why = beyond(1, attributes)) {
            refuse(*why);
            return;
        }
        if (!withinSizeForMarkup()) return;
        stanza = Element();
        build(stanza, name, atts, attributes);
        open.assign(1, &stanza);
    }

    static void XMLCALL onEnd(void* user, const XML_Char*) {
        State& s = of(user);
        if (s.fault || !s.withinMarkupBound()) return;
        const int level = s.depth--;
        if (!s.alone && level == 1) {
            s.rootEnded = true;
            s.emit(Event::Kind::End);
            return;
        }
        if (level > s.stanzaLevel()) {
            if (!s.refused && s.withinSizeForMarkup()) s.open.pop_back();
            return;
        }
        if (!s.refused) s.withinSizeForMarkup();
        ++s.stanzasEnded;
        const bool newStream = !s.alone && !s.refused &&
                               ((s.stanzaLocal == "proceed" && s.stanzaNs == kTlsNamespace) ||
                                (s.stanzaLocal == "success" && s.stanzaNs == kSaslNamespace));
        s.open.clear();
        if (!s.refused) s.emit(Event::Kind::Stanza);
        s.refused = false;
        if (newStream) {
            s.restartAt = s.eventEnd();
            XML_StopParser(s.parser, XML_FALSE);
        }
    }

    static void XMLCALL onText(void* user, const XML_Char* text, int length) {
        State& s = of(user);
        if (s.fault) return;
        const std::string_view t(text, static_cast<std::size_t>(length));
        if (!s.alone && s.depth == 1) {
            if (!onlySpace(t)) s.fail("text between stanzas", true);
            return;
        }
        if (s.refused || !s.withinSize()) return;
        s.open.back()->appendText(t);
    }

    static void XMLCALL onComment(void* user, const XML_Char*) { of(user).fail("a comment", true); }
    static void XMLCALL onInstruction(void* user, const XML_Char*, const XML_Char*) {
        of(user).fail("a processing instruction", true);
    }
    static void XMLCALL onDoctype(void* user, const XML_Char*, const XML_Char*, const XML_Char*, int) {
        of(user).fail("a document type declaration", true);
    }
    static void XMLCALL onDeclaration(void* user, const XML_Char* version, const XML_Char* encoding, int) {
        State& s = of(user);
        if (version && std::strcmp(version, "1.0") != 0) s.fail("XML of a version other than 1.0", true);
        else if (encoding && strcasecmp(encoding, "UTF-8") != 0) s.fail("an encoding other than UTF-8", true);
    }

    // Gives expat `bytes`, and what follows a new stream's start to a new parser.
    void parse(std::string_view bytes, bool last) {
        while (!fault) {
            // Bytes of UTF-16's byte order mark, which expat would follow: no UTF-8 begins so.
            if (given == 0 && !bytes.empty() && static_cast<unsigned char>(bytes[0]) >= 0xFE) {
                chunkStart = 0;
                chunkSize = bytes.size();
                fault = Fault{0, bytes.size(), "an encoding other than UTF-8", true};
                return;
            }
            chunkStart = given;
            chunkSize = bytes.size();
            given += static_cast<XML_Index>(bytes.size());
            const XML_Status status = XML_Parse(parser, bytes.data(), static_cast<int>(bytes.size()), last);
            if (restartAt && !fault) {
                const auto consumed = static_cast<std::size_t>(*restartAt - chunkStart);
                bytes.remove_prefix(std::min(consumed, bytes.size()));
                start();
                continue;
            }
            if (status == XML_STATUS_ERROR && !fault) {
                const XML_Error code = XML_GetErrorCode(parser);
                fail(XML_ErrorString(code), false, here());
            }
            return;
        }
    }

    // What expat holds of markup not yet complete.
    std::string_view heldBytes() const {
        int offset = 0, size = 0;
        const char* buffer = XML_GetInputContext(parser, &offset, &size);
        if (!buffer || offset >= size) return {};
        return {buffer + offset, static_cast<std::size_t>(size - offset)};
    }

    void feed(std::string_view bytes) {
        if (fault) return;
        if (watching) {
            // Nothing new for expat until the markup it holds can have ended, or the bytes
            // after it are as many as it holds.
            const std::size_t held = heldBytes().size();
            const bool ended = markupEnd.scan(bytes);
            kept.append(bytes);
            if (!ended && kept.size() < held) {
                if (held + kept.size() > limits.maxBytes) {
                    chunkStart = given;
                    chunkSize = bytes.size();
                    fail("markup larger than " + sizeText(limits.maxBytes), false, given);
                }
                return;
            }
            const std::string all = std::exchange(kept, std::string());
            watching = false;
            parse(all, false);
        } else {
            parse(bytes, false);
        }
        if (fault) return;
        const std::string_view held = heldBytes();
        if (held.size() > limits.maxBytes) {
            fail("markup larger than " + sizeText(limits.maxBytes), false, given - static_cast<XML_Index>(held.size()));
        } else if (held.size() >= kWatchFrom) {
            watching = markupEnd.begin(held);
        }
    }
};

StanzaReader::StanzaReader(StanzaLimits limits) : state_(std::make_unique<State>(limits, false)) {}

StanzaReader::~StanzaReader() = default;

std::vector<StanzaReader::Event> StanzaReader::feed(std::string_view bytes) {
    std::vector<Event> out;
    state_->out = &out;
    state_->feed(bytes);
    state_->out = nullptr;
    return out;
}

const std::optional<StanzaReader::Fault>& StanzaReader::fault() const { return state_->fault; }

void StanzaReader::restart() {
    state_->fault.reset();
    state_->start();
}

std::size_t StanzaReader::held() const { return state_->heldBytes().size() + state_->kept.size(); }

std::uint64_t StanzaReader::stanzasEnded() const { return state_->stanzasEnded; }

bool StanzaReader::streamEnded() const { return state_->rootEnded; }

std::optional<Element> StanzaReader::readOne(std::string_view text, StanzaLimits limits, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Element> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (text.size() > static_cast<std::size_t>(INT32_MAX)) return fail("larger than the parser reads");
    State s(limits, true);
    std::vector<Event> out;
    s.out = &out;
    s.parse(text, true);
    s.out = nullptr;
    if (s.fault) return fail(s.fault->what);
    if (out.size() != 1) return fail("not one element");
    if (out.front().kind == Event::Kind::Refused) return fail(out.front().refusal.reason);
    return std::move(out.front().element);
}

}  // namespace xmpp

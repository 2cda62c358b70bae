#pragma once
// The server's bytes read as XML before gloox's parser sees any of them.
//
// The guard is an XML reader of its own (XML 1.0 with namespaces, as libxml2 reads it,
// fuzz/xmpp/FuzzGuard.cpp holds it to that): it follows the stream's prolog,
// its root and every stanza inside it to the byte, checking that the bytes are well-formed
// XML. gloox's parser reads some markup its own way, so it gets only what is plain XML:
// the prolog with the stream's start tag, each stanza whole once its end has come, and the
// stream's end tag. White space between stanzas is dropped.
//
// A stanza past a bound is refused alone: too deeply nested (the parser and the tag tree
// recurse per level), too large (the parser keeps it all), an element with too many
// attributes or namespace declarations (what builds the tree looks names up in them), text
// that is not UTF-8 or holds a character XML never allows, or an attribute value gloox would
// read otherwise. Its bytes are dropped up to its end, which is followed as closely as any
// other's, and the stream goes on after it. What is held never passes the bounds.
//
// What a stream may not hold ends it: bytes that are not well-formed XML, a comment, a
// processing instruction, a document type declaration, text between stanzas, a root that is
// no stream. The guard says where, and reads no further.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace xmpp {

struct StanzaLimits {
    // Elements nested in one stanza, the stanza's own element counted. Real stanzas stay
    // below ten.
    int maxDepth = 64;
    // Attributes of one element, namespace declarations not counted. Real ones have a few.
    int maxAttributes = 64;
    // Namespace declarations on one element.
    int maxNamespaces = 16;
    // Bytes of one stanza as it comes over the wire.
    std::size_t maxBytes = std::size_t{1} << 20;
    // A message of the batch types ("expansion5", "expansion7") carries many stored messages
    // in its body; tens of thousands of them are well below this.
    std::size_t maxBatchBytes = std::size_t{32} << 20;
};

class StanzaGuard {
public:
    enum class Verdict { Pass, TooDeep, TooLarge, TooManyAttributes, TooManyNamespaces, NotText, Misread };

    // An element kept from the parser, told by what its start showed.
    struct Refusal {
        Verdict why = Verdict::Pass;
        std::string element;  // the name of its own element ("message"), as far as it was read
        std::string from;     // its "from" as written, at most kKeptAddress bytes ("": none read)
        std::string reason;   // one line: "nested deeper than 64 elements", "larger than 1 MiB"
    };
    // What a read gives the parser, in order: bytes it may parse, or an element refused.
    struct Piece {
        std::string bytes;
        std::optional<Refusal> refused;
    };
    // Why the stream cannot be read on.
    struct Fault {
        std::size_t at = 0;       // the byte of the read where it showed
        std::size_t of = 0;       // the read's size
        std::string what;         // "a comment", ...; empty for bytes that are not XML
        bool restricted = false;  // XML, but nothing a stream may hold
    };

    explicit StanzaGuard(StanzaLimits limits = {}) : limits_(limits) {}

    // Reads the next bytes: what may be parsed of them (with what was held from earlier
    // reads), and each element refused where it stood. The rest of an element not yet
    // complete is held for the next read. Once the bytes broke the stream (fault()), what
    // came before the break is given, and nothing more is read.
    std::vector<Piece> feed(std::string_view bytes);
    const std::optional<Fault>& fault() const { return fault_; }
    // A new stream starts on the same connection (after TLS, after the login).
    void restart();
    // Bytes held for an element not yet complete.
    std::size_t held() const { return held_.size(); }
    // Stanzas ended so far, passed or refused; whether the stream's root has ended.
    std::uint64_t stanzasEnded() const { return stanzasEnded_; }
    bool streamEnded() const { return phase_ == Phase::After; }

    static constexpr std::size_t kKeptAddress = 256;

    // Why `text` is no stanza the stream would hand on whole (a stanza's text from a batch:
    // libxml2, which builds it, spends time in the square of an element's attributes), or
    // nullopt. `limits` bound it as they bound the stream's stanzas.
    static std::optional<std::string> stanzaFault(std::string_view text, StanzaLimits limits);

private:
    enum class Phase { Prolog, Body, After };
    // What the bytes being read belong to.
    enum class Thing {
        None,     // nothing kept (white space, a section of white space between stanzas)
        Prolog,   // the declaration and the stream's start tag
        Unknown,  // a '<' between stanzas, not yet told what it opens
        Stanza,
        StreamEnd,
    };
    enum class State {
        DocStart,   // the first character of a stream
        Misc,       // white space before the root
        Text,       // character data inside the root
        Lt,         // after '<'
        Bang,       // after "<!"
        Decl,       // inside "<?xml ...?>"
        Cdata,      // inside "<![CDATA[", to "]]>"
        StartName,  // an element's name
        TagBreak,   // after an element's name or an attribute's value: space, '>' or "/>"
        InTag,      // after space in a start tag
        Slash,      // after '/' in a start tag
        AttrName,   // an attribute's name
        AfterAttrName,
        AfterEq,
        Value,    // a quoted value
        EndName,  // an end tag's name
        AfterEndName,
        RefStart,     // after '&'
        CharRef,      // after "&#"
        CharRefDec,   // "&#" and digits
        CharRefHex0,  // "&#x"
        CharRefHex,   // "&#x" and digits
        EntityName,   // "&" and a name
    };
    // The names of elements and attributes, as libxml2 splits them at their colons.
    enum class NameStep { First, Seg0, Seg1Start, Seg1, Seg2Start, Plain };

    void step(unsigned char byte);
    void character(char32_t c, bool bad);
    void text(char32_t c);
    void lt(char32_t c);
    void bang(char32_t c);
    void declaration(char32_t c);
    void cdata(char32_t c);
    void tag(char32_t c);
    void endTag(char32_t c);
    void reference(char32_t c);
    void referenceDone(char32_t value);
    void beginName();
    bool nameChar(char32_t c);  // false: the name ended before c
    void nameEnded();
    void elementNamed();
    void attributeNamed();
    void field(char32_t c);
    void declared(char32_t c);
    void valueDone();
    void startTagDone(bool selfClosed);
    void endTagDone();
    void beginStanza();
    void stanzaDone();
    void startKeeping();
    void dropKept();
    void handOn();
    void dropByte();
    void followable();
    void refuse(Verdict why);
    void fail(std::string what = {}, bool restricted = false);
    bool betweenStanzas() const { return phase_ == Phase::Body && open_ == 1 && thing_ != Thing::Stanza; }

    StanzaLimits limits_;
    Phase phase_ = Phase::Prolog;
    Thing thing_ = Thing::None;
    State state_ = State::DocStart;
    State referenceFrom_ = State::Text;  // where a reference goes back to

    // UTF-8 being decoded.
    int need_ = 0, have_ = 0;
    char32_t code_ = 0;

    // The elements open, the stream's root first: their names one after another.
    std::string names_;
    std::vector<std::uint32_t> nameStarts_;
    std::size_t open_ = 0;

    // The current name, as it is read, and where libxml2 splits it.
    NameStep nameStep_ = NameStep::First;
    std::string name_;
    std::size_t prefixEnd_ = std::string::npos;  // npos: no prefix
    std::size_t matched_ = 0;                    // of the open element's name, in an end tag

    // The current start tag.
    bool rootTag_ = false;  // the stream's start tag
    bool stanzaRoot_ = false;
    int attributes_ = 0, declarations_ = 0;
    enum class Kind { Ordinary, Prefix, Default } kind_ = Kind::Ordinary;
    std::string attrNames_;  // the names that must differ, one after another
    std::vector<std::pair<std::uint32_t, std::uint32_t>> attrSpans_;
    char quote_ = 0;
    std::string value_;  // a declaration's value, decoded, as far as needed
    bool valueLong_ = false;
    enum class Field { None, Type, From } field_ = Field::None;
    bool streamNamespace_ = false;  // the root declared the stream's namespace
    int brackets_ = 0;              // ']' in a row, for "]]>"
    std::string bang_;              // what followed "<!"
    std::string decl_;              // "<?xml ...?>" as read
    std::uint32_t charRef_ = 0;
    bool byteOrderMark_ = false;
    bool declarationAllowed_ = false;  // "<?xml" may follow: the stream's first bytes
    std::string entity_;

    // The stanza (or other kept thing) being read.
    std::size_t bytes_ = 0;
    std::size_t limit_ = 0;
    bool skipping_ = false;
    std::optional<Refusal> pendingRefusal_;  // decided inside the stanza's own name
    static constexpr std::size_t kKept = 24;
    std::string rootType_;
    std::string rootName_;
    std::string rootFrom_;

    std::string held_;
    std::uint64_t stanzasEnded_ = 0;
    std::optional<Fault> fault_;

    // Per read.
    std::string_view read_;
    std::size_t at_ = 0, from_ = 0;
    bool keeping_ = false;
    std::vector<Piece>* out_ = nullptr;
};

}  // namespace xmpp

#pragma once
// Bounds on what the chat server may send, checked on the raw bytes before the XML parser
// builds anything from them: a stanza nested deeper than the parser's recursion can take
// (a few hundred thousand levels end the process), or one that never ends and only grows.
//
// The reader follows the stream's XML the way gloox's parser reads it: start and end tags,
// self-closed elements, quoted attribute values (which may hold '>' and '/'), CDATA sections
// and the declaration. Where it cannot follow the parser exactly it counts an element too
// many, never one too few. The stream's own start tag opens no level; every stanza is counted
// from its first byte to the end of its closing tag.
//
// The bytes of a stanza are held until its end and only then handed to the parser, so that
// one past a limit can be kept from it whole: it is refused, its bytes are dropped up to its
// end (only its nesting is followed there, nothing is kept), and the stream goes on after it.
// What is held never passes the limits.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace xmpp {

struct StanzaLimits {
    // Elements nested in one stanza, the stanza's own element counted. Real stanzas stay
    // below ten.
    int maxDepth = 64;
    // Bytes of one stanza as it comes over the wire.
    std::size_t maxBytes = std::size_t{1} << 20;
    // A message of the batch types ("expansion5", "expansion7") carries many stored messages
    // in its body; tens of thousands of them are well below this.
    std::size_t maxBatchBytes = std::size_t{32} << 20;
};

class StanzaGuard {
public:
    enum class Verdict { Pass, TooDeep, TooLarge };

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

    explicit StanzaGuard(StanzaLimits limits = {}) : limits_(limits) {}

    // Reads the next bytes: the complete elements among them (with what was held of the
    // first from earlier reads) and the bytes between elements, to be parsed in this order,
    // and each element refused where it stood. The rest of an element not yet complete is
    // held for the next read.
    std::vector<Piece> feed(std::string_view bytes);
    // Bytes held for an element not yet complete.
    std::size_t held() const { return held_.size(); }

    static constexpr std::size_t kKeptAddress = 256;

private:
private:
    enum class State {
        Text,       // character data (or nothing, between stanzas)
        Open,       // after '<', before anything but white space
        StartName,  // the name of a start tag
        InTag,      // attributes of a start tag
        Value,      // a quoted attribute value
        EndTag,     // after "</", to '>'
        Cdata,      // after "<!", to "]]>"
    };

    void step(char c);
    void startTagDone(bool selfClosed);
    void endTagDone();
    void stanzaDone();
    void openEntity();
    void refuse(Verdict why);

    StanzaLimits limits_;
    State state_ = State::Text;
    std::int64_t depth_ = 0;  // also past the bound, while a refused element is skipped
    bool inStanza_ = false;   // counting the bytes of a stanza (or a stream-level tag)
    bool entity_ = false;     // a '&' waiting for its ';'
    std::size_t bytes_ = 0;
    std::size_t limit_ = 0;
    bool slash_ = false;        // a '/' in the current tag, waiting for its '>'
    bool equals_ = false;       // a '=' in the current tag, waiting for its value
    bool declaration_ = false;  // the current tag began "<?"
    bool question_ = false;     // its last mark was a '?' (as in "?>")
    char quote_ = 0;
    char last_ = 0, beforeLast_ = 0;  // for "?>" and "]]>"
    // Only what decides a limit is kept of names and values, and only this long.
    static constexpr std::size_t kKept = 24;
    std::string name_;            // the current tag's name
    std::string attribute_;       // the current attribute's name
    bool attributeDone_ = false;  // its value was read: a name that follows is the next one's
    std::string rootType_;        // the "type" of the stanza's own element
    static constexpr char kStreamsNs[] = "http://etherx.jabber.org/streams";
    std::string streamNs_;  // its "xmlns:stream"
    bool rootTag_ = false;  // the current start tag is a stanza's own element
    std::string rootName_;  // the stanza's own element's name
    std::string rootFrom_;  // its "from"

    std::string held_;                   // the current element's bytes so far
    bool skipping_ = false;              // the current element was refused: its bytes are dropped
    bool ended_ = false;                 // the current byte ended an element
    std::vector<Piece>* out_ = nullptr;  // where feed puts what it finds
};

}  // namespace xmpp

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
#include <cstddef>
#include <string>
#include <string_view>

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

    explicit StanzaGuard(StanzaLimits limits = {}) : limits_(limits) {}

    // Reads the next bytes of the stream. Once a limit is passed the verdict stays, for
    // these bytes and all that follow: none of them may reach the parser.
    Verdict feed(std::string_view bytes);
    Verdict verdict() const { return verdict_; }
    // One line for the log, naming the limit passed ("" while none is).
    std::string describe() const;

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

    void startTagDone(bool selfClosed);
    void endTagDone();
    void stanzaDone();
    void openEntity();
    void fail(Verdict v);

    StanzaLimits limits_;
    Verdict verdict_ = Verdict::Pass;
    State state_ = State::Text;
    int depth_ = 0;
    bool inStanza_ = false;  // counting the bytes of a stanza (or a stream-level tag)
    bool entity_ = false;    // a '&' waiting for its ';'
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
};

}  // namespace xmpp

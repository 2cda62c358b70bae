#pragma once
// The server's bytes read once, by expat, and built into elements from its events.
//
// A stream: the prolog and the stream's start tag, then each stanza whole once its end has
// come, then the stream's end tag. Expat judges the bytes (XML 1.0 with namespaces, UTF-8);
// the reader adds what a stream may not hold and the bounds of a stanza:
//
// - A stanza past a bound is refused alone: nested deeper than `maxDepth`, larger than
//   `maxBytes` (`maxBatchBytes` for a message of the batch types, whose tags still count
//   against `maxBytes`: a batch carries its messages as text), an element with more than
//   `maxAttributes` attributes or `maxNamespaces` namespace declarations. It is told as soon
//   as it passes the bound, and nothing of it is kept; expat follows it to its end, and the
//   stream goes on after it.
// - What a stream may not hold ends it: bytes that are not well-formed XML or break a rule
//   of namespaces, a comment, a processing instruction, a document type declaration, text
//   between stanzas, an XML declaration of another version or encoding, a root that is no
//   stream. So does what cannot be followed: a refused stanza nested deeper than
//   `maxFollowDepth`, or one piece of markup (a tag, a reference) larger than `maxBytes`,
//   which expat must hold whole to read.
//
// After `<proceed/>` (TLS) and `<success/>` (the login) a new stream starts on the same
// connection: the reader starts again from the byte after them by itself.
//
// A stanza's text on its own (a message of a batch, a test's stanza) is read by the same
// rules (`readOne`).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/xmpp/Element.h"

namespace xmpp {

struct StanzaLimits {
    // Elements nested in one stanza, the stanza's own element counted. Real stanzas stay
    // below ten.
    int maxDepth = 64;
    // Attributes of one element, namespace declarations not counted. Real ones have a few.
    int maxAttributes = 64;
    // Namespace declarations on one element.
    int maxNamespaces = 16;
    // Bytes of one stanza as it comes over the wire; also of one piece of markup.
    std::size_t maxBytes = std::size_t{1} << 20;
    // A message of the batch types ("expansion5", "expansion7") carries many stored messages
    // in its body; tens of thousands of them are well below this.
    std::size_t maxBatchBytes = std::size_t{32} << 20;
    // How deep a refused stanza is followed to its end: expat keeps each open element.
    int maxFollowDepth = 4096;
};

class StanzaReader {
public:
    enum class Verdict { Pass, TooDeep, TooLarge, TooManyAttributes, TooManyNamespaces };

    // A stanza refused alone, told by what its start showed.
    struct Refusal {
        Verdict why = Verdict::Pass;
        std::string element;  // its qualified name ("message")
        std::string from;     // its "from", at most kKeptAddress bytes ("": none)
        std::string reason;   // "nested deeper than 64 elements", "larger than 1 MiB", ...
    };
    // Why the stream cannot be read on.
    struct Fault {
        std::size_t at = 0;       // the byte where it showed, in what the read gave the parser
        std::size_t of = 0;       // the size of that
        std::string what;         // "a comment", expat's words ("unbound prefix"), ...
        bool restricted = false;  // XML, but nothing a stream may hold
    };
    struct Event {
        enum class Kind {
            Header,   // the stream's start tag: `element` holds its name and attributes
            Stanza,   // `element` is the stanza
            Refused,  // `refusal` says which and why; told once the stanza passes its bound,
                      // before its end
            End,      // the stream's end tag
        };
        Kind kind = Kind::Stanza;
        Element element;
        std::string local;  // the element's name without its prefix
        std::string ns;     // the namespace it is in, as resolved
        Refusal refusal;
    };

    explicit StanzaReader(StanzaLimits limits = {});
    ~StanzaReader();
    StanzaReader(const StanzaReader&) = delete;
    StanzaReader& operator=(const StanzaReader&) = delete;

    // Reads the next bytes: what they complete, in order. Once the bytes broke the stream
    // (fault()), what came before the break is given, and nothing more is read.
    std::vector<Event> feed(std::string_view bytes);
    const std::optional<Fault>& fault() const;
    // A new stream on the same connection, from the next byte fed.
    void restart();
    // Bytes held for markup not yet complete.
    std::size_t held() const;
    // Stanzas ended so far, passed or refused; whether the stream's root has ended.
    std::uint64_t stanzasEnded() const;
    bool streamEnded() const;

    static constexpr std::size_t kKeptAddress = 256;

    // `text` read as one stanza on its own, by the stream's rules within `limits`; nullopt
    // and, when asked, why ("a comment", "nested deeper than 64 elements", expat's words).
    static std::optional<Element> readOne(std::string_view text, StanzaLimits limits, std::string* error = nullptr);

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace xmpp

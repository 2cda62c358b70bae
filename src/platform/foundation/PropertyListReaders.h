#pragma once
// The two readers behind fnd::parsePropertyList, the look over XML before its parser, the
// binary writer behind fnd::toPropertyList, and what they share. Each reader answers the
// value, or nullopt and why (the words that follow the file's name in a line), and counts
// in `mended` the characters of its texts it read as U+FFFD.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Value.h"

struct _xmlSAXHandler;
struct _xmlParserCtxt;

namespace fnd::plist {

// Characters read as U+FFFD, and where the first was: a byte of the bytes read, which the
// reader names when it is done ("line 3", "the text at byte 120").
struct Mended {
    std::size_t characters = 0;
    std::size_t firstAt = 0;
    std::string first;

    void add(std::size_t at) {
        if (characters++ == 0 || at < firstAt) firstAt = at;
    }
};

std::optional<Value> readXml(std::string_view bytes, std::string& why, Mended& mended);
std::optional<Value> readBinary(std::string_view bytes, std::string& why, Mended& mended);

// The binary form of `value`, whose texts are well-formed UTF-8 (any character, a NUL too);
// null and absent members are left out, as in the XML form.
std::string writeBinary(const Value& value);

// What the XML parser is never given, as no writer of ours makes it: a document type with
// declarations of its own (an internal subset), a tag of more than one attribute (or
// namespace declaration), first bytes the parser would take for another encoding than UTF-8
// (in which the bytes looked at here would be other characters), or a NUL outside a text.
// On the first two libxml2 spends time or memory beyond the square of their size (an
// enumeration's values, default attributes, a content model, a tag's attributes) before any
// callback could stop it. One pass over the bytes, finding tags, comments, instructions,
// CDATA and the document type where the parser finds them up to its first error; `at`: the
// byte where the fault is.
struct MarkupFault {
    enum class Kind { Encoding, InternalSubset, Attributes, Nul } kind;
    std::size_t at;
};
std::optional<MarkupFault> markupFault(std::string_view bytes);
// The same pass, which also mends the texts (what lies between markup, and CDATA) for the
// parser, which would refuse the whole list for one character in them: each part that is no
// UTF-8, each character XML 1.0 cannot hold and each reference to one becomes U+FFFD, counted
// in `mended`. *texts: the bytes so mended, where there was anything to mend (else left as
// it is).
std::optional<MarkupFault> markupFault(std::string_view bytes, std::string* texts, Mended& mended);

// libxml2 over the bytes as the XML reader runs it (given them a piece at a time, with its
// options), with `sax` and `user` for the callbacks, which find the parser in *context while
// it runs. Whether the document was well-formed; nullopt when there is no parser.
std::optional<bool> parseXml(std::string_view bytes, _xmlSAXHandler& sax, void* user, _xmlParserCtxt** context);

// Property-list dates count from 2001-01-01 UTC.
inline constexpr double kSecondsFrom1970To2001 = 978307200.0;

std::string tooDeep();
std::string tooManyObjects();
std::string tooManyBytes();
std::string notAPropertyList(std::string_view reason);

// A character XML 1.0 can hold. The XML reader gives no other; a text that holds another is
// written in the binary form, which holds any.
constexpr bool isXmlCharacter(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace fnd::plist

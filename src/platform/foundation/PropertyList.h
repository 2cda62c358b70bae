#pragma once
// Property lists. Dictionaries become maps, arrays (and sets) lists, data bytes, dates reals
// (seconds since 1970), UIDs integers, integers, reals, booleans and strings their kinds.
//
// The files read are bytes that may be anything (a disk, another program, a person): XML is
// read through libxml2 (no network, no DTD, no entity expansion, no attribute but the list's
// version), the binary form by a reader of our own, both within the bounds below, and
// anything else is refused with a reason. XML is written through libplist, whose XML is what
// the files on users' disks hold; a list with a text XML cannot hold, in the binary form.
#include <cstddef>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"

namespace fnd {

// Nesting of arrays and dictionaries; below libxml2's own bound on elements (256), which a
// list's <plist> and its innermost value share with them.
inline constexpr std::size_t kMaxPropertyListNesting = 200;
// Objects built (keys among them; in the binary form a shared object each time it is
// reached) and the bytes of their texts and data: more than a file of ours holds by far, and
// few enough that a list within them is built in a fraction of a second and of 64 MB.
inline constexpr std::size_t kMaxPropertyListObjects = std::size_t{1} << 15;
inline constexpr std::size_t kMaxPropertyListTextBytes = std::size_t{16} << 20;
// A file larger than this is refused before it is read whole.
inline constexpr std::size_t kMaxPropertyListFileBytes = std::size_t{16} << 20;

// XML or binary; nullopt (and *error: the reason, after the path for a file) when the file
// is missing or unreadable, and for bytes that are no property list or pass a bound.
//
// XML is read as UTF-8, or as UTF-16 where its first bytes say so (a byte-order mark, or
// "<" and a character of two bytes each). A text that neither form can carry (bytes that
// are no UTF-8 or an unpaired UTF-16 surrogate, a character XML 1.0 cannot hold, literal or
// referred to, a byte past ASCII in the binary form's ASCII text) is read as U+FFFD, as a
// reader of text from the network shows it, and the rest of the list as it is: *mended
// (where given) then says how many and where the first was; readPropertyList says it in a
// line after the file's name. A NUL outside a text is still refused, with where it is.
std::optional<Value> readPropertyList(const std::string& path, std::string* error = nullptr);
std::optional<Value> parsePropertyList(const std::string& bytes, std::string* error = nullptr,
                                       std::string* mended = nullptr);

// A property list's bytes, written to a temporary file in the same folder and renamed over
// the target, so a failed write leaves the old file whole. mode: file permissions.
//
// Whatever is written reads back as it was written. As XML (libplist's, a carriage return as
// a reference), or in the binary form when a text or key holds a character XML 1.0 cannot (a
// NUL, another control but tab, line feed and carriage return, U+FFFE, U+FFFF). Bytes of a
// text that are no UTF-8 are no text in either form: each ill-formed part is written as
// U+FFFD, as a reader of UTF-8 shows it (keys that become the same hold the later value). A
// value the readers would refuse (past the bounds above on nesting, objects, bytes of text
// and data, or the file's size) is not written (false, nullopt) and *error says which bound:
// the file keeps what it held, where a list written past a bound would be lost at its read.
bool writePropertyList(const std::string& path, const Value& value, std::string* error = nullptr, unsigned mode = 0644);
std::optional<std::string> toPropertyList(const Value& value, std::string* error = nullptr);

}  // namespace fnd

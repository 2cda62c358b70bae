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
std::optional<Value> readPropertyList(const std::string& path, std::string* error = nullptr);
std::optional<Value> parsePropertyList(const std::string& bytes, std::string* error = nullptr);

// A property list's bytes, written to a temporary file in the same folder and renamed over
// the target, so a failed write leaves the old file whole. mode: file permissions.
//
// Every value within the readers' bounds reads back as it was written: as XML (libplist's, a
// carriage return as a reference), or in the binary form when a text or key holds a
// character XML 1.0 cannot (a NUL, another control but tab, line feed and carriage return,
// U+FFFE, U+FFFF). Bytes of a text that are no UTF-8 are no text in either form: each
// ill-formed part is written as U+FFFD, as a reader of UTF-8 shows it (keys that become the
// same hold the later value).
bool writePropertyList(const std::string& path, const Value& value, std::string* error = nullptr, unsigned mode = 0644);
std::string toPropertyList(const Value& value);

}  // namespace fnd

#pragma once
// Property lists as they are written byte by byte, for what the writer never makes: lists
// nested far deeper than a reader takes, as XML and in the binary form, objects shared many
// times over, NULs where none may be; the damaged files each owner of a file is tried on, and
// files of ours with one character changed that no text holds, which are read all the same.
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/PropertyList.h"

namespace testsupport {

// `body` inside <plist>, after the header the program writes.
inline std::string inPlist(std::string_view body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + std::string(body) + "</plist>\n";
}

inline std::string repeated(std::string_view part, std::size_t times) {
    std::string out;
    out.reserve(part.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += part;
    return out;
}

// What no writer of ours makes and libxml2 builds at a cost past the square of its size,
// before any callback could stop it: declarations of a document's own (its internal subset)
// and tags of many attributes. Each list holds <true/> after the header the program writes.
namespace markup {
inline const std::string kHeader = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
// An attribute of <plist> that may take any of `values` values.
inline std::string enumeratedValues(std::size_t values) {
    std::string list;
    for (std::size_t i = 0; i < values; ++i) list += (i ? "|v" : "v") + std::to_string(i);
    return kHeader + "<!DOCTYPE plist [<!ATTLIST plist a (" + list + ") #IMPLIED>]>\n<plist><true/></plist>\n";
}
// `attributes` attributes every <string> takes by default, and an array of `strings` of them.
inline std::string defaultAttributes(std::size_t attributes, std::size_t strings) {
    std::string declared;
    for (std::size_t i = 0; i < attributes; ++i) declared += " a" + std::to_string(i) + " CDATA \"x\"";
    return kHeader + "<!DOCTYPE plist [<!ATTLIST string" + declared + ">]>\n<plist><array>" +
           repeated("<string/>", strings) + "</array></plist>\n";
}
// A content model of <plist> of `bytes` bytes: a sequence of one element over and over.
inline std::string contentModel(std::size_t bytes) {
    return kHeader + "<!DOCTYPE plist [<!ELEMENT plist (" + repeated("a,", bytes / 2) +
           "a)>]>\n<plist><true/></plist>\n";
}
// <plist> with `count` attributes named `prefix`0, `prefix`1, ...
inline std::string attributes(std::size_t count, std::string_view prefix = "a") {
    std::string tag = "<plist";
    for (std::size_t i = 0; i < count; ++i) tag += " " + std::string(prefix) + std::to_string(i) + "=\"u\"";
    return kHeader + tag + "><true/></plist>\n";
}
}  // namespace markup

// `levels` arrays, each the only item of the one around it, as XML.
inline std::string nestedXmlList(std::size_t levels) {
    return inPlist(repeated("<array>", levels) + repeated("</array>", levels));
}

// The objects of a binary list, as they are written: a marker, its count, its contents.
// References and offsets take four bytes.
namespace bplist {
inline void put(std::string& out, std::uint64_t n, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((n >> (8 * i)) & 0xFF);
}
// A marker of `kind` (its high half) and a count: in its low half, or past 14 as an integer.
inline std::string counted(unsigned kind, std::uint64_t count) {
    std::string out;
    if (count < 15) {
        out += static_cast<char>(kind | count);
    } else {
        out += static_cast<char>(kind | 0x0F);
        out += static_cast<char>(0x12);  // a four-byte integer
        put(out, count, 4);
    }
    return out;
}
inline std::string array(const std::vector<std::uint32_t>& refs) {
    std::string out = counted(0xA0, refs.size());
    for (const std::uint32_t ref : refs) put(out, ref, 4);
    return out;
}
inline std::string dict(const std::vector<std::uint32_t>& keys, const std::vector<std::uint32_t>& values) {
    std::string out = counted(0xD0, keys.size());
    for (const std::uint32_t ref : keys) put(out, ref, 4);
    for (const std::uint32_t ref : values) put(out, ref, 4);
    return out;
}
inline std::string ascii(std::string_view text) { return counted(0x50, text.size()) + std::string(text); }
inline std::string utf16(const std::u16string& text) {
    std::string out = counted(0x60, text.size());
    for (const char16_t unit : text) put(out, unit, 2);
    return out;
}
inline std::string data(std::string_view bytes) { return counted(0x40, bytes.size()) + std::string(bytes); }
// An integer of 2^sizeLog bytes.
inline std::string integer(std::uint64_t n, int sizeLog) {
    std::string out(1, static_cast<char>(0x10 | sizeLog));
    const int bytes = 1 << sizeLog;
    if (bytes > 8) out += std::string(static_cast<std::size_t>(bytes - 8), '\0');
    put(out, n, bytes > 8 ? 8 : bytes);
    return out;
}
}  // namespace bplist

// A binary list of `objects` (object 0 is the root).
inline std::string binaryList(const std::vector<std::string>& objects) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const std::string& object : objects) {
        offsets.push_back(out.size());
        out += object;
    }
    const std::uint64_t table = out.size();
    for (const std::uint64_t offset : offsets) bplist::put(out, offset, 4);
    out += std::string(6, '\0');
    out += static_cast<char>(4);  // offset size
    out += static_cast<char>(4);  // reference size
    bplist::put(out, objects.size(), 8);
    bplist::put(out, 0, 8);  // the root
    bplist::put(out, table, 8);
    return out;
}

// A binary list whose objects are all arrays: arrays[i] holds the references of object i.
inline std::string binaryArrays(const std::vector<std::vector<std::uint32_t>>& arrays) {
    std::vector<std::string> objects;
    for (const auto& refs : arrays) objects.push_back(bplist::array(refs));
    return binaryList(objects);
}

// `levels` arrays, each the only item of the one around it, in the binary form.
inline std::string nestedBinaryList(std::size_t levels) {
    std::vector<std::vector<std::uint32_t>> arrays(levels);
    for (std::size_t i = 0; i + 1 < levels; ++i) arrays[i] = {static_cast<std::uint32_t>(i + 1)};
    return binaryArrays(arrays);
}

// `levels` arrays, each referring `times` times to the next: a few bytes a reader that copies
// what is shared would build into times^levels arrays.
inline std::string sharedBinaryArrays(std::uint32_t levels, std::uint32_t times) {
    std::vector<std::vector<std::uint32_t>> arrays(levels);
    for (std::uint32_t i = 0; i + 1 < levels; ++i) arrays[i].assign(times, i + 1);
    return binaryArrays(arrays);
}

// Files of ours as a disk, another program or a person may leave them, each refused with
// the reason a line names after the file.
struct DamagedList {
    std::string name, bytes, reason;
};
inline std::vector<DamagedList> damagedLists() {
    const auto nul = [](std::string bytes) {
        const std::string reason = "not a property list: a NUL byte at byte " + std::to_string(bytes.find('\0'));
        return DamagedList{"", std::move(bytes), reason};
    };
    std::vector<DamagedList> lists;
    const auto add = [&lists](std::string name, DamagedList list) {
        list.name = std::move(name);
        lists.push_back(std::move(list));
    };
    using namespace std::string_literals;
    add("<array\\0> 200,000 deep", nul(inPlist(repeated("<array\0>"s, 200000))));
    add("a NUL inside a tag", nul(inPlist("<dict><key>name</key><str\0ing>20260001</string></dict>"s)));
    add("a NUL inside an end tag", nul(inPlist("<dict><key>name</key><string>20260001</str\0ing></dict>"s)));
    const std::string tooDeep = "property list nested deeper than " + std::to_string(fnd::kMaxPropertyListNesting) +
                                " levels";
    add("XML 200,000 deep", {"", nestedXmlList(200000), tooDeep});
    add("binary, 200,000 deep", {"", nestedBinaryList(200000), tooDeep});
    add("2 KB of binary arrays sharing one another",
        {"", sharedBinaryArrays(48, 10),
         "property list of more than " + std::to_string(fnd::kMaxPropertyListObjects) + " objects"});
    const std::string declarations = "not a property list: line 2: a document type with declarations of its own";
    add("a document type enumerating 100,000 values", {"", markup::enumeratedValues(100000), declarations});
    add("1,000 default attributes of 30,000 strings", {"", markup::defaultAttributes(1000, 30000), declarations});
    add("100,000 attributes",
        {"", markup::attributes(100000), "not a property list: line 2: a tag of more than one attribute"});
    std::mt19937 random(20260302);
    std::string noise(4096, '\0');
    for (char& c : noise) c = static_cast<char>(random() & 0xFF);
    add("random bytes", {"", noise, "not a property list"});
    return lists;
}

// UTF-8 as UTF-16, little-endian, after its byte-order mark.
inline std::string utf16(std::string_view utf8) {
    std::string out = "\xFF\xFE";
    const auto unit = [&out](std::uint32_t u) {
        out += static_cast<char>(u & 0xFF);
        out += static_cast<char>(u >> 8);
    };
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const std::size_t size = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        std::uint32_t code = size == 1 ? c : size == 2 ? c & 0x1F : size == 3 ? c & 0x0F : c & 0x07;
        for (std::size_t k = 1; k < size; ++k) code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        i += size;
        if (code < 0x10000) {
            unit(code);
        } else {
            unit(0xD800 + ((code - 0x10000) >> 10));
            unit(0xDC00 + ((code - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// A file of ours holding `content` and a member "note", changed from outside by one
// character no text of a property list holds: read with it as U+FFFD, the rest as it was,
// and a line after the file's name says so.
struct MendedList {
    std::string name, bytes;
    fnd::Value value;
    std::string line;
};
inline std::vector<MendedList> mendedLists(const fnd::ValueMap& content) {
    using namespace std::string_literals;
    const std::string replacement = "\xEF\xBF\xBD";
    struct Form {
        const char* name;
        std::string note;     // as the program wrote it
        std::string written;  // its bytes in the file, changed to
        std::string changed;
        std::string read;  // the note as it is read
        bool binary = false, inUtf16 = false;
    };
    const Form forms[] = {
        {"bytes that are no UTF-8 in XML", "a-b", "a-b",
         "a\xFF"
         "b",
         "a" + replacement + "b"},
        {"a surrogate referred to in XML", "a-b", "a-b", "a&#xD800;b", "a" + replacement + "b"},
        {"U+FFFE in XML", "a-b", "a-b",
         "a\xEF\xBF\xBE"
         "b",
         "a" + replacement + "b"},
        {"a NUL in an XML text", "a-b", "a-b", "a\0b"s, "a" + replacement + "b"},
        {"a surrogate alone in XML in UTF-16", "a-b", utf16("a-b").substr(2),
         "a\0\x00\xD8"
         "b\0"s,
         "a" + replacement + "b", false, true},
        {"a surrogate alone in the binary form", "\x0B\xE4\xB8\xAD", "\x00\x0B\x4E\x2D"s, "\x00\x0B\xDC\x00"s,
         "\x0B" + replacement, true},
        {"a byte past ASCII in the binary form's ASCII text", "\x0B-", "\x0B-", "\x0B\x80", "\x0B" + replacement, true},
    };
    std::vector<MendedList> lists;
    for (const Form& form : forms) {
        fnd::ValueMap written = content, read = content;
        written["note"] = form.note;
        read["note"] = form.read;
        std::string bytes = *fnd::toPropertyList(fnd::Value(written));
        if (form.inUtf16) {
            bytes.replace(bytes.find("UTF-8"), 5, "UTF-16");
            bytes = utf16(bytes);
        }
        const std::size_t at = bytes.find(form.written);
        bytes.replace(at, form.written.size(), form.changed);
        std::string where;
        if (form.binary) {
            where = "the text at byte " + std::to_string(at - 1);
        } else {
            std::size_t lines = 1;
            for (std::size_t i = 0; i < at; ++i) lines += bytes[i] == '\n';
            where = "line " + std::to_string(lines);
        }
        lists.push_back({form.name, std::move(bytes), fnd::Value(std::move(read)),
                         "read with 1 character no text holds as U+FFFD, the first in " + where});
    }
    return lists;
}

}  // namespace testsupport

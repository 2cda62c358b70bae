#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <unicode/ucnv.h>

#include <filesystem>
#include <limits>

#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/PropertyLists.h"

using namespace fnd;
using namespace std::string_literals;
using testsupport::inPlist;
using testsupport::repeated;
namespace bp = testsupport::bplist;

namespace {
// The test program's own documents folder, removed when it ends.
std::string tempDir() { return Paths::documents(); }

// How many lists and maps a value nests, down its first members.
std::size_t nestingOf(const Value& v) {
    std::size_t levels = 0;
    for (const Value* at = &v;; ++levels) {
        if (at->list()) {
            if (at->list()->empty()) return levels + 1;
            at = &at->list()->front();
        } else if (at->map()) {
            if (at->map()->empty()) return levels + 1;
            at = &at->map()->begin()->second;
        } else {
            return levels;
        }
    }
}

const std::string kTooDeep = "property list nested deeper than 200 levels";
const std::string kTooMany = "property list of more than 32768 objects";
const std::string kTooLong = "property list of more than 16777216 bytes of text and data";
}  // namespace

// The files on users' disks hold what this writer wrote: the same values give the same
// bytes, and every kind reads back as it was written.
TEST(PropertyList, WritesTheBytesTheFilesHoldAndReadsThemBack) {
    const Value v(ValueMap{{"text", "校园 <&> \"' ]]> \t end"},
                           {"empty", ""},
                           {"int", -42},
                           {"min", std::numeric_limits<std::int64_t>::min()},
                           {"max", std::numeric_limits<std::int64_t>::max()},
                           {"real", 2.5},
                           {"third", 1.0 / 3},
                           {"whole", 20260001.0},
                           {"infinite", -std::numeric_limits<double>::infinity()},
                           {"yes", true},
                           {"no", false},
                           {"bytes", Bytes{0, 1, 255}},
                           {"none", Bytes{}},
                           {"list", ValueList{1, "two", ValueMap{{"k", false}}, ValueList{}}},
                           {"nothing", ValueMap{}},
                           {"键 <&>", "value"}});
    const std::string written = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>bytes</key>
	<data>
	AAH/
	</data>
	<key>empty</key>
	<string></string>
	<key>infinite</key>
	<real>-infinity</real>
	<key>int</key>
	<integer>-42</integer>
	<key>list</key>
	<array>
		<integer>1</integer>
		<string>two</string>
		<dict>
			<key>k</key>
			<false/>
		</dict>
		<array/>
	</array>
	<key>max</key>
	<integer>9223372036854775807</integer>
	<key>min</key>
	<integer>-9223372036854775808</integer>
	<key>no</key>
	<false/>
	<key>none</key>
	<data>
	</data>
	<key>nothing</key>
	<dict/>
	<key>real</key>
	<real>2.5</real>
	<key>text</key>
	<string>校园 &lt;&amp;&gt; "' ]]&gt; 	 end</string>
	<key>third</key>
	<real>0.33333333333333331</real>
	<key>whole</key>
	<real>20260001</real>
	<key>yes</key>
	<true/>
	<key>键 &lt;&amp;&gt;</key>
	<string>value</string>
</dict>
</plist>
)";
    EXPECT_EQ(*toPropertyList(v), written);
    const std::string path = tempDir() + "/round.plist";
    std::string error;
    ASSERT_TRUE(writePropertyList(path, v, &error)) << error;
    auto back = readPropertyList(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, v);

    // Other values read back the same too: a carriage return (which an XML reader takes for
    // a line's end), long data, a root that is no dictionary, a text of every plane.
    std::string bytes(300, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    for (const Value& other :
         {Value("a\rb\r\nc"), Value(ValueMap{{"k\r", Bytes(bytes.begin(), bytes.end())}}),
          Value(ValueList{"\xF0\x9F\x98\x80 \xEF\xBF\xBD", 1e-300, -0.5, std::int64_t{1} << 40}), Value(ValueList{})}) {
        SCOPED_TRACE(other.debugString());
        auto again = parsePropertyList(*toPropertyList(other), &error);
        ASSERT_TRUE(again) << error;
        EXPECT_EQ(*again, other);
    }
}

namespace {
// UTF-8 of any code point, a surrogate too (as no well-formed text holds one).
std::string encoded(char32_t c) {
    std::string out;
    const auto add = [&](char32_t byte) { out += static_cast<char>(byte); };
    if (c < 0x80) {
        add(c);
    } else if (c < 0x800) {
        add(0xC0 | c >> 6), add(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        add(0xE0 | c >> 12), add(0x80 | (c >> 6 & 0x3F)), add(0x80 | (c & 0x3F));
    } else {
        add(0xF0 | c >> 18), add(0x80 | (c >> 12 & 0x3F)), add(0x80 | (c >> 6 & 0x3F)), add(0x80 | (c & 0x3F));
    }
    return out;
}

const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Written to bytes and read back: `expected`, in the form named.
void writtenAndReadBack(const Value& value, const Value& expected, const std::string& form) {
    const std::string written = *toPropertyList(value);
    EXPECT_EQ(written.rfind(form, 0), 0u) << written.substr(0, 40);
    std::string error;
    const auto back = parsePropertyList(written, &error);
    ASSERT_TRUE(back) << error;
    if (*back == expected) return;
    // Which members differ, rather than two values of thousands of members.
    if (back->map() && expected.map()) {
        for (const auto& [key, member] : *expected.map())
            EXPECT_EQ((*back)[key], member) << "under the key " << Value(key).debugString();
    }
    EXPECT_EQ(back->debugString().substr(0, 400), expected.debugString().substr(0, 400));
}
}  // namespace

// Every character, alone and among others, in a string and in a key, reads back as it was
// written: as XML where XML 1.0 holds it, in the binary form where it cannot (a NUL, the
// controls but tab, line feed and carriage return, U+FFFE, U+FFFF), whatever else the list
// holds and however deep. Bytes that are no UTF-8 (a byte past 0x7F alone, an encoded
// surrogate, a sequence cut short, overlong or past U+10FFFF) are no text in either form:
// each ill-formed part reads back as U+FFFD, as any reader of UTF-8 shows it, and the rest of
// the text and of the list as written.
TEST(PropertyList, EveryTextWrittenReadsBack) {
    const auto xmlHolds = [](char32_t c) {
        return c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == 9 || c == 10 || c == 13;
    };
    constexpr char32_t kBlock = 8192;
    std::string outsideXml;  // every character XML cannot hold, in a row
    for (char32_t first = 0; first < 0x110000; first += kBlock) {
        ValueMap alone;
        std::string run;
        for (char32_t c = first; c < first + kBlock; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            if (!xmlHolds(c)) {
                outsideXml += encoded(c);
                continue;
            }
            alone[encoded(c)] = encoded(c);
            run += encoded(c);
        }
        SCOPED_TRACE("from U+" + std::to_string(first));
        alone["a run " + run] = run;
        const Value written(std::move(alone));
        writtenAndReadBack(written, written, "<?xml");
    }
    // Those XML cannot hold, each alone in a key and a string and among others, in a list of
    // every kind nested in a list.
    ValueMap outside;
    for (std::size_t i = 0; i < outsideXml.size(); ++i) {
        const std::size_t size = static_cast<unsigned char>(outsideXml[i]) < 0x80 ? 1 : 3;
        const std::string c = outsideXml.substr(i, size);
        outside[c] = c;
        outside["a" + c + "中\xF0\x9F\x98\x80"] = ValueList{c + "\r\n<&>", Bytes{0, 0xFF}, -1, 0.5, true};
        i += size - 1;
    }
    outside["all " + outsideXml] = outsideXml;
    const Value deep(ValueList{ValueMap{{"loginname", "20260001"}, {"loginusername", "张\x0B三"}},
                               ValueList{ValueList{Value(outside), ValueMap{}, ValueList{}}},
                               std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                               std::numeric_limits<double>::infinity(), 1e-300, Bytes{}, false, "\r"});
    writtenAndReadBack(deep, deep, "bplist00");

    // Every byte alone, in a string and in a key, and all of them in a row; surrogates.
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
        const std::string byte(1, static_cast<char>(b));
        const std::string read = b < 0x80 ? byte : kReplacement;
        writtenAndReadBack(Value(ValueMap{{byte, byte}}), Value(ValueMap{{read, read}}),
                           b >= 0x80 || xmlHolds(b) ? "<?xml" : "bplist00");
        bytes += byte;
    }
    std::string allRead = bytes.substr(0, 0x80);
    for (int b = 0x80; b < 256; ++b) allRead += kReplacement;
    writtenAndReadBack(Value(ValueMap{{bytes, ValueList{bytes}}}), Value(ValueMap{{allRead, ValueList{allRead}}}),
                       "bplist00");
    for (char32_t c = 0xD800; c <= 0xDFFF; ++c)
        writtenAndReadBack(
            Value(ValueMap{{encoded(c), encoded(c)}}),
            Value(ValueMap{{kReplacement + kReplacement + kReplacement, kReplacement + kReplacement + kReplacement}}),
            "<?xml");

    // Ill-formed parts, each one U+FFFD; keys that become the same hold the later value.
    const std::string r = kReplacement;
    const Value illFormed(ValueMap{{"cut", "\xF0\x9F\x98"},
                                   {"cut, then a letter",
                                    "\xF0\x9F\x98"
                                    "a"},
                                   {"no continuation", "\xC3\x28"},
                                   {"overlong", "\xC0\xAF \xE0\x80\xAF"},
                                   {"past U+10FFFF", "\xF4\x90\x80\x80"},
                                   {"a surrogate pair encoded apart", "\xED\xA0\x80\xED\xB0\x80"},
                                   {"and a control",
                                    "a\xFF\x0B"
                                    "b"},
                                   {"k\xFE", 1},
                                   {"k\xFF", 2}});
    const Value read(ValueMap{{"cut", r},
                              {"cut, then a letter", r + "a"},
                              {"no continuation", r + "("},
                              {"overlong", r + r + " " + r + r + r},
                              {"past U+10FFFF", r + r + r + r},
                              {"a surrogate pair encoded apart", r + r + r + r + r + r},
                              {"and a control", "a" + r +
                                                    "\x0B"
                                                    "b"},
                              {"k" + r, 2}});
    writtenAndReadBack(illFormed, read, "bplist00");

    // Through a file, as the session's: the next start reads what this one wrote.
    const std::string path = tempDir() + "/data.plist";
    const Value session(ValueMap{{"loginname", "20260001"}, {"loginusername", "张\x0B三"}, {"mcid", 12.0}});
    std::string error;
    ASSERT_TRUE(writePropertyList(path, session, &error, 0600)) << error;
    const auto back = readPropertyList(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(*back, session);
}

namespace {
// Written to a file over `old`, which holds `before`, and read back: `value`, in the form
// named; or, where `refused` is given, nothing written, the file as it was.
void writtenThroughAFile(const std::string& path, const Value& value, const std::string& form,
                         const std::string& refused = "") {
    const Value before(ValueMap{{"k", "before"}});
    ASSERT_TRUE(writePropertyList(path, before));
    std::string error;
    const bool written = writePropertyList(path, value, &error);
    if (!refused.empty()) {
        EXPECT_FALSE(written);
        EXPECT_EQ(error, path + ": not written: " + refused);
        const auto back = readPropertyList(path, &error);
        ASSERT_TRUE(back) << error;
        EXPECT_TRUE(*back == before) << back->debugString().substr(0, 200);
        return;
    }
    ASSERT_TRUE(written) << error;
    std::string bytes;
    ASSERT_TRUE(readFile(path, bytes, std::size_t{64} << 20));
    EXPECT_EQ(bytes.rfind(form, 0), 0u) << bytes.substr(0, 40);
    const auto back = readPropertyList(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_TRUE(*back == value) << back->debugString().substr(0, 200);
}

// A list of `items` values; in the binary form where `binary` (a text holds U+000B).
Value flatList(std::size_t items, bool binary) {
    ValueList list(items, Value(true));
    if (binary) list[0] = Value("\x0B");
    return Value(std::move(list));
}
Value flatMap(std::size_t members, bool binary) {
    ValueMap map;
    for (std::size_t i = 0; i < members; ++i) map["k" + std::to_string(i)] = Value(static_cast<std::int64_t>(i));
    if (binary) map["k0"] = Value("\x0B");
    return Value(std::move(map));
}
// `levels` lists (or dictionaries), each the only member of the one around it.
Value nested(std::size_t levels, bool maps, bool binary) {
    Value v(binary ? "\x0B" : "x");
    for (std::size_t i = 0; i < levels; ++i) v = maps ? Value(ValueMap{{"k", v}}) : Value(ValueList{v});
    return v;
}
// `lists` lists of `items` values each in a list, the last one short of `fewer`.
Value listsOfLists(std::size_t lists, std::size_t items, std::size_t fewer, bool binary) {
    ValueList outer(lists, flatList(items, binary));
    outer.back() = flatList(items - fewer, binary);
    return Value(std::move(outer));
}
// A text that makes a list of `fileBytes` bytes in the form `binary` says.
Value textOfAFile(std::size_t fileBytes, bool binary) {
    const std::string first = binary ? "\x0B" : "";
    const std::size_t small = toPropertyList(Value(first + std::string(100000, 'x')))->size();
    return Value(first + std::string(100000 + fileBytes - small, 'x'));
}
}  // namespace

// What the writer writes, the readers read, at every size: lists flat, nested and both, of
// as many objects as the readers take (a dictionary's keys among them) and of one more, as
// deep as they take and one level more, of as many bytes of text as the binary reader builds
// and of a file as large as a read takes, and one byte more; as XML and in the binary form
// (XML past the bound on a file's size in the binary form, where that is within it). Past a
// bound the list is not written: the writer says which bound, and the file keeps what
// it held (written, it would have been refused whole at the next read).
TEST(PropertyList, WhatIsWrittenReadsBackAtEverySize) {
    constexpr std::size_t kObjects = kMaxPropertyListObjects, kLevels = kMaxPropertyListNesting;
    const std::string kTooBig = "property list of more than 16777216 bytes";
    struct Case {
        const char* name;
        Value value;
        std::string refused = "";  // empty: read back
    };
    std::vector<std::pair<bool, Case>> cases;
    for (const bool binary : {false, true}) {
        const auto add = [&](const char* name, Value value, std::string refused = "") {
            cases.push_back({binary, {name, std::move(value), std::move(refused)}});
        };
        add("a list of as many objects as the bound", flatList(kObjects - 1, binary));
        add("a list of one more", flatList(kObjects, binary), kTooMany);
        add("a dictionary of one object fewer", flatMap((kObjects - 1) / 2, binary));
        add("a dictionary of one more", flatMap((kObjects + 1) / 2, binary), kTooMany);
        add("lists of lists as many as the bound", listsOfLists(128, 255, 1, binary));
        add("lists of lists of one more", listsOfLists(128, 255, 0, binary), kTooMany);
        add("lists as deep as the bound", nested(kLevels, false, binary));
        add("lists one level deeper", nested(kLevels + 1, false, binary), kTooDeep);
        add("dictionaries as deep as the bound", nested(kLevels, true, binary));
        add("dictionaries one level deeper", nested(kLevels + 1, true, binary), kTooDeep);
        add("a file as large as the bound", textOfAFile(kMaxPropertyListFileBytes, binary));
        add("a file of one byte more", textOfAFile(kMaxPropertyListFileBytes + 1, binary), binary ? kTooBig : "");
    }
    // Texts of three bytes a character take two in the binary form: the bound on their bytes
    // comes before the file's.
    const std::string chinese = repeated("中", (kMaxPropertyListTextBytes - 1) / 3);
    cases.push_back({true, {"texts of as many bytes as the bound", Value("\x0B" + chinese)}});
    cases.push_back({true, {"texts of one byte more", Value("\x0B" + chinese + "a"), kTooLong}});
    const std::string path = tempDir() + "/sizes.plist";
    for (const auto& [binary, c] : cases) {
        SCOPED_TRACE(std::string(binary ? "binary, " : "XML, ") + c.name);
        // XML past the bound on a file is written in the binary form, which is within it.
        const bool xml = !binary && c.name != std::string("a file of one byte more");
        writtenThroughAFile(path, c.value, xml ? "<?xml" : "bplist00", c.refused);
    }
}

// Another reader of property lists (Python's plistlib) reads what the writer writes, at the
// bounds on objects, nesting and bytes and with every character, as XML and in the binary
// form; and XML in UTF-16, as the reader here does. Each list it reads it writes in the
// binary form, which reads here as the value written.
TEST(PropertyList, AnotherReaderReadsWhatIsWritten) {
    if (std::system("python3 -c 'import plistlib' >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3 with plistlib";
    struct Case {
        std::string name, bytes;
        Value value;
    };
    std::vector<Case> cases;
    const auto add = [&](std::string name, const Value& value) {
        cases.push_back({std::move(name), *toPropertyList(value), value});
    };
    for (const bool binary : {false, true}) {
        const std::string form = binary ? "binary, " : "XML, ";
        add(form + "a list at the bound on objects", flatList(kMaxPropertyListObjects - 1, binary));
        add(form + "a dictionary at it", flatMap((kMaxPropertyListObjects - 1) / 2, binary));
        add(form + "lists of lists at it", listsOfLists(128, 255, 1, binary));
        add(form + "lists at the bound on nesting", nested(kMaxPropertyListNesting, false, binary));
        add(form + "dictionaries at it", nested(kMaxPropertyListNesting, true, binary));
    }
    add("binary, texts at the bound on bytes", Value("\x0B" + repeated("中", (kMaxPropertyListTextBytes - 1) / 3)));
    // Every character: those XML holds in runs as XML, the others in the binary form.
    ValueList runs, outside;
    for (char32_t first = 0; first < 0x110000; first += 0x2000) {
        std::string run;
        for (char32_t c = first; c < first + 0x2000; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const bool xml = c >= 0x20 ? c != 0xFFFE && c != 0xFFFF : c == 9 || c == 10 || c == 13;
            if (xml) run += encoded(c);
            else outside.push_back(Value(encoded(c) + "a\r中"));
        }
        runs.push_back(Value(run));
    }
    add("XML, every character it holds", Value(ValueMap{{"runs", runs}, {"键 <&>\r", Bytes{0, 255}}}));
    add("binary, every character XML cannot hold", Value(ValueMap{{"\x01", outside}, {"中", -1}}));
    // UTF-16 says so in its declaration, which the other reader holds to.
    const Value v(ValueMap{{"text", "校园 <&> \r\n \xF0\x9F\x98\x80"}, {"list", ValueList{1, 2.5, Bytes{0, 255}}}});
    std::string xml = *toPropertyList(v);
    xml.replace(xml.find("UTF-8"), 5, "UTF-16");
    cases.push_back({"XML in UTF-16", testsupport::utf16(xml), v});

    const std::string dir = tempDir() + "/another";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(Paths::makeDirectories(dir, 0700));
    std::string files;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string path = dir + "/" + std::to_string(i) + ".plist";
        ASSERT_TRUE(writeFileAtomically(path, cases[i].bytes, 0600));
        files += " " + path;
        std::string error;
        const auto back = parsePropertyList(cases[i].bytes, &error);
        ASSERT_TRUE(back) << cases[i].name << ": " << error;
        EXPECT_TRUE(*back == cases[i].value) << cases[i].name;
    }
    const std::string script = dir + "/again.py";
    ASSERT_TRUE(writeFileAtomically(script,
                                    "import plistlib, sys\n"
                                    "for path in sys.argv[1:]:\n"
                                    "    with open(path, 'rb') as f:\n"
                                    "        value = plistlib.load(f)\n"
                                    "    with open(path + '.again', 'wb') as f:\n"
                                    "        plistlib.dump(value, f, fmt=plistlib.FMT_BINARY)\n",
                                    0600));
    ASSERT_EQ(std::system(("python3 " + script + files).c_str()), 0);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        std::string error;
        const auto again = readPropertyList(dir + "/" + std::to_string(i) + ".plist.again", &error);
        ASSERT_TRUE(again) << error;
        EXPECT_TRUE(*again == cases[i].value) << again->debugString().substr(0, 300);
    }
}

// A file of ours changed from outside by one character no text of either form carries, or
// written in UTF-16, is read, each such character as U+FFFD (as text from the network is
// shown), and the rest of the list as it was, with a line after the file's name that says
// how many and where the first is. Every such character: in XML, each byte that is no UTF-8
// (alone, an encoded surrogate), each character XML 1.0 cannot hold (the controls but tab,
// line feed and carriage return, a NUL, U+FFFE, U+FFFF), literal and referred to, each
// surrogate and what lies past U+10FFFF referred to, in a string, a key and CDATA; in the
// binary form an unpaired surrogate and a byte past ASCII in an ASCII text. What holds
// none of them reads as before, with no line.
TEST(PropertyList, ATextNoFormCarriesIsReadAsAReplacementAndTheRestKept) {
    const std::string r = kReplacement;
    const auto hex = [](char32_t c) {
        char out[16];
        std::snprintf(out, sizeof out, "%X", static_cast<unsigned>(c));
        return std::string(out);
    };
    // Literal in a string and a key, one member each, on the list's second line.
    std::string members;
    ValueMap expected{{"kept", "中\r<&>\xF0\x9F\x98\x80" + r}};
    std::size_t replaced = 0;
    const auto literal = [&](const std::string& odd, std::size_t parts) {
        const std::string n = std::to_string(replaced);
        members += "<key>s" + n + "</key><string>a" + odd + "b</string><key>" + odd + n + "</key><true/>";
        std::string read;
        for (std::size_t i = 0; i < parts; ++i) read += r;
        expected["s" + n] = "a" + read + "b";
        expected[read + n] = true;
        replaced += 2 * parts;
    };
    for (char32_t c = 0; c < 0x20; ++c)
        if (c != 9 && c != 10 && c != 13) literal(std::string(1, static_cast<char>(c)), 1);
    literal("\xEF\xBF\xBE", 1);
    literal("\xEF\xBF\xBF", 1);
    for (int b = 0x80; b < 0x100; ++b) literal(std::string(1, static_cast<char>(b)), 1);
    for (char32_t c = 0xD800; c <= 0xDFFF; c += 0x3FF) literal(encoded(c), 3);
    // Referred to, in hexadecimal and decimal.
    std::vector<char32_t> referred{0, 0xFFFE, 0xFFFF, 0x110000};
    for (char32_t c = 1; c < 0x20; ++c)
        if (c != 9 && c != 10 && c != 13) referred.push_back(c);
    for (char32_t c = 0xD800; c <= 0xDFFF; ++c) referred.push_back(c);
    for (const char32_t c : referred) {
        const std::string n = std::to_string(replaced);
        members += "<key>x" + n + "</key><string>&#x" + hex(c) + ";</string><key>d" + n + "&#" + std::to_string(c) +
                   ";</key><true/>";
        expected["x" + n] = r;
        expected["d" + n + r] = true;
        replaced += 2;
    }
    members += "<key>past any</key><string>&#99999999999999999999;&#x00041;</string>";
    expected["past any"] = r + "A";
    ++replaced;
    members += "<key>CDATA</key><string><![CDATA[a\x0B&#xD800;\xFF]]></string>";
    expected["CDATA"] = "a" + r + "&#xD800;" + r;
    replaced += 2;
    const std::string xml = inPlist(
        "<dict><key>kept</key><string>&#x4E2D;&#13;&lt;&amp;&gt;\xF0\x9F\x98\x80&#xFFFD;</string>" + members +
        "</dict>");
    const std::string path = tempDir() + "/mended.plist";
    const auto readWithALine = [&](const std::string& bytes, const Value& value, const std::string& line) {
        ASSERT_TRUE(writeFileAtomically(path, bytes, 0600));
        LogCapture log;
        std::string error;
        const auto back = readPropertyList(path, &error);
        ASSERT_TRUE(back) << error;
        if (*back != value && back->map() && value.map()) {
            for (const auto& [key, member] : *value.map())
                EXPECT_EQ((*back)[key], member) << "under the key " << Value(key).debugString();
        }
        EXPECT_EQ(*back, value);
        if (line.empty()) EXPECT_TRUE(log.lines().empty()) << log.joined();
        else EXPECT_EQ(log.lines(), std::vector<std::string>{path + ": " + line});
    };
    {
        SCOPED_TRACE("XML");
        readWithALine(
            xml, Value(expected),
            "read with " + std::to_string(replaced) + " characters no text holds as U+FFFD, the first in line 2");
    }

    // In the binary form.
    const auto second = [](std::string object) {
        return testsupport::binaryList({bp::dict({1}, {2}), bp::ascii("k"), std::move(object)});
    };
    struct Binary {
        const char* name;
        std::string object;
        std::string read;
        std::size_t replaced;
    };
    const Binary binaries[] = {
        {"a high surrogate last", bp::utf16(u"a\xD800"), "a" + r, 1},
        {"a low surrogate alone",
         bp::utf16(u"\xDC00"
                   "a"),
         r + "a", 1},
        {"a pair the wrong way round", bp::utf16(u"\xDC00\xD800"), r + r, 2},
        {"a high surrogate before no low one",
         bp::utf16(u"\xD800\xD800\xDC00"
                   "a"),
         r + "\xF0\x90\x80\x80"
             "a",
         1},
        {"bytes past ASCII", bp::ascii("caf\xE9\x80\xFF"), "caf" + r + r + r, 3},
    };
    for (const Binary& b : binaries) {
        SCOPED_TRACE(b.name);
        const std::string bytes = second(b.object);
        const std::string line = "read with " + std::to_string(b.replaced) +
                                 (b.replaced == 1 ? " character" : " characters") +
                                 " no text holds as U+FFFD, the first in the text at byte " +
                                 std::to_string(bytes.find(b.object));
        readWithALine(bytes, Value(ValueMap{{"k", b.read}}), line);
    }
    {
        SCOPED_TRACE("a key");
        readWithALine(testsupport::binaryList({bp::dict({1}, {2}), bp::utf16(u"\xDFFFk"), "\x09"s}),
                      Value(ValueMap{{r + "k", true}}),
                      "read with 1 character no text holds as U+FFFD, the first in the text at byte 17");
    }

    // UTF-16, either way round, with a byte-order mark or none: what the writer writes, read
    // as from UTF-8, with no line.
    const Value v(ValueMap{{"text", "校园 <&> \r\n \xF0\x9F\x98\x80"}, {"list", ValueList{1, 2.5, Bytes{0, 255}}}});
    std::string little = testsupport::utf16(*toPropertyList(v));
    std::string big = little;
    for (std::size_t i = 0; i + 1 < big.size(); i += 2) std::swap(big[i], big[i + 1]);
    for (const auto& [name, bytes] : {std::pair{"little-endian", little},
                                      {"big-endian", big},
                                      {"little-endian without its mark", little.substr(2)},
                                      {"big-endian without its mark", big.substr(2)}}) {
        SCOPED_TRACE(name);
        readWithALine(bytes, v, "");
    }

    // Files of ours, each changed by one character.
    for (const auto& list : testsupport::mendedLists(ValueMap{{"loginname", "20260001"}, {"mcid", 12.0}})) {
        SCOPED_TRACE(list.name);
        readWithALine(list.bytes, list.value, list.line);
    }
}

// What other writers may put in a list: the XML forms the program never writes, and every
// kind of the binary form.
TEST(PropertyList, ReadsTheFormsOtherWritersUse) {
    const std::string kDoctype =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    const auto set = [](const std::vector<std::uint32_t>& refs) {
        std::string written = bp::array(refs);
        written[0] = static_cast<char>(0xC0 | refs.size());
        return written;
    };
    struct Case {
        const char* name;
        std::string bytes;
        Value value;
    };
    const Case cases[] = {
        {"no declaration, comments, an instruction",
         "<!-- a --><plist><?x y?><array><!-- <true/> --><true/> <false/></array></plist>", ValueList{true, false}},
        {"references, CDATA and blanks around numbers",
         inPlist("<array><string>&lt;&#x4E2D;&#13;<![CDATA[<&>]]></string><integer> -7 </integer>"
                 "<integer>18446744073709551615</integer><real>+infinity</real><real>1e3</real>"
                 "<date>2001-01-01T00:01:40Z</date><data> AA\n H/ </data><string/></array>"),
         ValueList{"<中\r<&>", -7, -1, std::numeric_limits<double>::infinity(), 1000.0, 978307300.0, Bytes{0, 1, 255},
                   ""}},
        {"a key given twice holds the later value",
         kDoctype + "<plist><dict><key>a</key><true/><key>a</key><false/></dict></plist>", ValueMap{{"a", false}}},
        {"binary, every kind",
         testsupport::binaryList({
             bp::dict({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}),
             bp::ascii("ints"),
             bp::ascii("reals"),
             bp::ascii("date"),
             bp::ascii("data"),
             bp::ascii("ascii"),
             bp::utf16(u"utf16"),
             bp::ascii("uid"),
             bp::ascii("set"),
             bp::ascii("flags"),
             bp::ascii("long"),
             bp::array({21, 22, 23, 24, 25}),  // 11: ints
             bp::array({26, 27}),              // 12: reals
             "\x33\x40\x00\x00\x00\x00\x00\x00\x00"s,
             bp::data("\0\1\xFF"s),
             bp::ascii("plain <&>"),
             bp::utf16(u"校园 \U0001F600"),
             "\x81\x01\x02"s,
             set({28, 29}),
             bp::array({28, 29}),                            // 19: flags
             bp::array(std::vector<std::uint32_t>(20, 28)),  // 20: 20 items
             bp::integer(200, 0),
             bp::integer(65535, 1),
             bp::integer(4294967295U, 2),
             bp::integer(static_cast<std::uint64_t>(-5), 3),
             bp::integer(7, 4),  // 25: of 16 bytes
             "\x22\x40\x20\x00\x00"s,
             "\x23\x3F\xF8\x00\x00\x00\x00\x00\x00"s,  // 2.5f and 1.5
             "\x09"s,
             "\x08"s,
         }),
         ValueMap{{"ints", ValueList{200, 65535, std::int64_t{4294967295}, -5, 7}},
                  {"reals", ValueList{2.5, 1.5}},
                  {"date", 978307200.0 + 2.0},
                  {"data", Bytes{0, 1, 255}},
                  {"ascii", "plain <&>"},
                  {"utf16", "校园 \xF0\x9F\x98\x80"},
                  {"uid", 258},
                  {"set", ValueList{true, false}},
                  {"flags", ValueList{true, false}},
                  {"long", ValueList(20, true)}}},
        {"binary, texts and keys of characters XML cannot hold",
         testsupport::binaryList({bp::dict({1, 2}, {3, 4}), bp::utf16(u"k\0"s), bp::ascii("\x0B"),
                                  bp::ascii("a\0b\x01\x1F"s), bp::utf16(u"\xFFFE\xFFFF\x0B\U0001F600"s)}),
         ValueMap{{"k\0"s, "a\0b\x01\x1F"s}, {"\x0B", "\xEF\xBF\xBE\xEF\xBF\xBF\x0B\xF0\x9F\x98\x80"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto value = parsePropertyList(c.bytes, &error);
        ASSERT_TRUE(value) << error;
        EXPECT_EQ(*value, c.value);
    }
}

// Bytes that are no property list are refused, each with what is wrong, never read in part.
TEST(PropertyList, BytesThatAreNoPropertyListAreRefusedSayingWhy) {
    const std::string no = "not a property list: ";
    // Object 1 of a list of two, with `object` in its place.
    const auto second = [](std::string object) { return testsupport::binaryList({bp::array({1}), std::move(object)}); };
    std::string offsetOutside = second(bp::ascii("x"));
    offsetOutside[offsetOutside.size() - 32 - 5] = 0x7F;  // object 1 begins in the table
    std::string tableOutside = second(bp::ascii("x"));
    tableOutside[tableOutside.size() - 2] = 0x7F;
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;  // the whole of it; or where it ends in a space, its start
    };
    std::vector<Case> cases = {
        {"nothing", "", no + "line "},
        {"cut short", "<plist><dict><key>a</key>", no + "line "},
        {"no <plist>", "<dict/>", no + "no <plist> around the value"},
        {"an element of no list", inPlist("<dict><key>a</key><tru/></dict>"), no + "an element <tru>"},
        {"an element in a namespace", "<p:plist xmlns:p=\"urn:x\"><true/></p:plist>", no + "an element <plist>"},
        {"a text in an array", inPlist("<array>x</array>"), no + "text where a value belongs"},
        {"a text in <true/>", inPlist("<true>x</true>"), no + "text where a value belongs"},
        {"two values", inPlist("<true/><false/>"), no + "more than one value in <plist>"},
        {"no value", inPlist(""), no + "no value in <plist>"},
        {"a value without its key", inPlist("<dict><true/></dict>"), no + "a value without its key"},
        {"two keys in a row", inPlist("<dict><key>a</key><key>b</key></dict>"), no + "two keys in a row"},
        {"a key without its value", inPlist("<dict><key>a</key></dict>"), no + "a key without its value"},
        {"a key in an array", inPlist("<array><key>a</key></array>"), no + "a key outside a dictionary"},
        {"an element in a string", inPlist("<string><true/></string>"), no + "an element inside a value"},
        {"no integer", inPlist("<integer>12a</integer>"), no + "<integer> that holds none"},
        {"an integer past 64 bits", inPlist("<integer>18446744073709551616</integer>"),
         no + "<integer> that holds none"},
        {"no real", inPlist("<real></real>"), no + "<real> that holds none"},
        {"no date", inPlist("<date>2026-02-30T00:00:00Z</date>"), no + "<date> that holds none"},
        {"no data", inPlist("<data>!!</data>"), no + "<data> that holds none"},
        {"an entity never declared", inPlist("<string>&x;</string>"), no + "line "},
        {"an entity after a document type", "<!DOCTYPE plist SYSTEM \"x.dtd\"><plist><string>&x;</string></plist>",
         no + "line "},
        {"entities declared to grow",
         "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">]>"
         "<plist><string>&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;</string></plist>",
         no + "line 1: a document type with declarations of its own"},
        {"a parameter entity",
         "<!DOCTYPE plist [<!ENTITY % p \"<!ENTITY x 'y'>\"> %p;]><plist><string>&x;</string></plist>",
         no + "line 1: a document type with declarations of its own"},
        {"an external entity",
         "<!DOCTYPE plist [<!ENTITY e SYSTEM \"/etc/passwd\">]><plist><string>&e;</string></plist>",
         no + "line 1: a document type with declarations of its own"},
        {"UTF-16 cut short", "<\0p\0l\0i\0s\0t\0>\0"s, no + "line "},
        {"UTF-16, a NUL in a tag", testsupport::utf16(inPlist("<tr\0ue/>"s)), no + "a NUL byte at byte 63"},
        {"UTF-32", "<\0\0\0p\0\0\0"s, no + "bytes of another encoding than UTF-8"},
        {"bytes that are no UTF-8 outside a text", inPlist("<!-- \xC3\x28 --><true/>"), no + "line "},
        {"a NUL in a comment", inPlist("<!-- \0 --><true/>"s), no + "a NUL byte at byte 65"},
        {"a reference to a surrogate in a value", inPlist("<dict version=\"&#xD800;\"/>"), no + "line "},
        {"binary, cut short", "bplist00" + std::string(30, '\0'), no + "cut short"},
        {"binary, the table past its end", tableOutside, no + "a trailer out of place"},
        {"binary, an object past the objects", offsetOutside, no + "an offset out of place"},
        {"binary, a reference past the objects", testsupport::binaryArrays({{2}, {}}), no + "a reference out of place"},
        {"binary, an array holding itself", testsupport::binaryArrays({{1}, {1}}),
         no + "a container that holds itself"},
        {"binary, a count past the objects", second("\xAF\x10\x30"s), no + "a container out of place"},
        {"binary, a text past the objects",
         second("\x5F\x10\x30"
                "abc"s),
         no + "a text out of place"},
        {"binary, a key that is no text", testsupport::binaryList({bp::dict({1}, {1}), "\x09"s}),
         no + "a key that is no text"},
        {"binary, null", second("\x00"s), no + "an object of no kind read here"},
        {"binary, an integer of 32 bytes", second("\x15"s + std::string(32, '\1')),
         no + "an object of no kind read here"},
    };
    const auto damaged = testsupport::damagedLists();
    for (const auto& d : damaged) cases.push_back({d.name.c_str(), d.bytes, d.reason});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(parsePropertyList(c.bytes, &error));
        if (c.reason.back() == ' ' || c.reason == "not a property list") {
            EXPECT_EQ(error.rfind(c.reason, 0), 0u) << error;
        } else {
            EXPECT_EQ(error, c.reason);
        }
    }
}

// What libxml2 builds at a cost past the square of its size before the reader could stop it
// (declarations of a document's own: an enumeration's values, default attributes, a content
// model; a tag's attributes and namespace declarations), and which no writer of ours makes,
// is refused on its bytes, with the file's name; so are the attributes the parser builds
// alone, but the list's version, and bytes the parser would read as another encoding, in
// which what the bytes look like would not be what it reads. The line that names the list's
// document type is read, and what it names is never fetched.
TEST(PropertyList, DeclarationsAndAttributesAreRefusedBeforeTheParserBuildsThem) {
    namespace markup = testsupport::markup;
    const std::string no = "not a property list: ";
    const std::string declarations = no + "line 2: a document type with declarations of its own";
    const std::string attributes = no + "line 2: a tag of more than one attribute";
    const std::string kDoctype =
        "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    // EBCDIC, which libxml2 takes the first four bytes for, with two attributes.
    const std::string ascii = "<?xml version=\"1.0\" encoding=\"IBM037\"?><plist a=\"1\" b=\"2\"><true/></plist>";
    std::string ebcdic(ascii.size() * 2, '\0');
    UErrorCode status = U_ZERO_ERROR;
    ebcdic.resize(static_cast<std::size_t>(ucnv_convert("IBM037", "UTF-8", ebcdic.data(),
                                                        static_cast<std::int32_t>(ebcdic.size()), ascii.data(),
                                                        static_cast<std::int32_t>(ascii.size()), &status)));
    ASSERT_TRUE(U_SUCCESS(status));
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    };
    const Case cases[] = {
        {"an attribute's 100,000 values", markup::enumeratedValues(100000), declarations},
        {"1,000 default attributes of 30,000 strings", markup::defaultAttributes(1000, 30000), declarations},
        {"a content model of 12 MB", markup::contentModel(std::size_t{12} << 20), declarations},
        {"an internal subset that declares nothing", markup::kHeader + "<!DOCTYPE plist []>\n<plist><true/></plist>",
         declarations},
        {"an internal subset after the identifiers",
         markup::kHeader + kDoctype.substr(0, kDoctype.size() - 2) + " [<!-- -->]>\n<plist><true/></plist>",
         declarations},
        {"100,000 attributes", markup::attributes(100000), attributes},
        {"100,000 namespace declarations", markup::attributes(100000, "xmlns:n"), attributes},
        {"an attribute beside the version", markup::kHeader + "<plist version=\"1.0\" a=\"b\"><true/></plist>",
         attributes},
        {"an attribute in a value", inPlist("<array><string xml:space=\"preserve\"> </string></array>"),
         no + "an attribute xml:space in <string>"},
        {"a version in a value", inPlist("<dict version=\"1.0\"/>"), no + "an attribute version in <dict>"},
        {"another attribute in <plist>", markup::kHeader + "<plist a=\"1.0\"><true/></plist>",
         no + "an attribute a in <plist>"},
        {"a namespace declared", markup::kHeader + "<plist xmlns:p=\"urn:x\"><true/></plist>",
         no + "a namespace declared in <plist>"},
        {"no namespace declared", markup::kHeader + "<plist xmlns=\"\"><true/></plist>",
         no + "a namespace declared in <plist>"},
        {"EBCDIC", ebcdic, no + "bytes of another encoding than UTF-8"},
    };
    const std::string path = tempDir() + "/declared.plist";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(writeFileAtomically(path, c.bytes, 0600));
        std::string error;
        EXPECT_FALSE(readPropertyList(path, &error));
        EXPECT_EQ(error, path + ": " + c.reason);
    }

    // What looks like markup where the parser finds none: in the document type's literals,
    // comments, instructions, CDATA, texts and the version's value; after a byte-order mark.
    const std::string dtd = tempDir() + "/declares.dtd";
    ASSERT_TRUE(writeFileAtomically(dtd, "<!ENTITY e \"x\"><!ATTLIST plist a CDATA \"default\">", 0600));
    struct Read {
        const char* name;
        std::string bytes;
        Value value;
    };
    const Read reads[] = {
        {"the document type the writer writes", markup::kHeader + kDoctype + "<plist version=\"1.0\"><true/></plist>",
         true},
        {"markup inside literals, comments, instructions, CDATA and texts",
         markup::kHeader + "<!DOCTYPE plist PUBLIC \"-//x'=?//EN\" 'a>b=[c\".dtd'><!-- <plist a=\"1\" b=\"2\"> [ -->" +
             "<?pi a=\"1\" b=\"2\" [?><plist version='1=\">0'><string><![CDATA[<x a=\"1\" b=\"2\">]]>a=b > "
             "[c]</string>" +
             "</plist>",
         "<x a=\"1\" b=\"2\">a=b > [c]"},
        {"a byte-order mark", "\xEF\xBB\xBF" + markup::kHeader + "<plist><false/></plist>", false},
        {"a document type that names a file of declarations",
         markup::kHeader + "<!DOCTYPE plist SYSTEM \"file://" + dtd + "\">\n<plist><string>x</string></plist>", "x"},
    };
    for (const Read& r : reads) {
        SCOPED_TRACE(r.name);
        std::string error;
        const auto value = parsePropertyList(r.bytes, &error);
        ASSERT_TRUE(value) << error;
        EXPECT_EQ(*value, r.value);
    }
}

// A list deeper, larger or expanding to more than the bounds is refused as it is read,
// however its levels and objects are written; up to them it reads. Shared objects of the
// binary form count each time they are reached. A file's name goes with the reason.
TEST(PropertyList, NestingObjectsAndBytesAreBounded) {
    constexpr std::size_t kBound = kMaxPropertyListNesting;
    // Object 0 refers to every other object, the deepest first, and each object to the next.
    std::vector<std::vector<std::uint32_t>> shortcuts(70001);
    for (std::uint32_t i = 1; i <= 70000; ++i) {
        shortcuts[0].push_back(70001 - i);
        if (i < 70000) shortcuts[i] = {i + 1};
    }
    // An array holding `objects` values in all, itself included.
    const auto xmlObjects = [](std::size_t objects) {
        return inPlist("<array>" + repeated("<true/>", objects - 1) + "</array>");
    };
    // A text of `size` bytes, referred to `times` times.
    const auto sharedText = [](std::size_t size, std::uint32_t times) {
        return testsupport::binaryList(
            {bp::array(std::vector<std::uint32_t>(times, 1)), bp::ascii(std::string(size, 'x'))});
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::size_t levels;  // as read; 0: refused
        std::string error = "";
    };
    const Case cases[] = {
        {"XML at the bound", testsupport::nestedXmlList(kBound), kBound},
        {"XML past it", testsupport::nestedXmlList(kBound + 1), 0, kTooDeep},
        {"3 MB of <array> never closed", inPlist(repeated("<array>", (std::size_t{3} << 20) / 7)), 0, kTooDeep},
        {"dictionaries", inPlist(repeated("<dict><key>k</key>", 600) + repeated("</dict>", 600)), 0, kTooDeep},
        {"end tags inside comments", inPlist(repeated("<array><!-- </array> -->", 600)), 0, kTooDeep},
        {"empty arrays side by side", inPlist("<array>" + repeated("<array/><array />", 1000) + "</array>"), 2},
        {"arrays inside a string's CDATA",
         inPlist("<array><string><![CDATA[" + repeated("<array>", 600) + "]]></string></array>"), 1},
        {"XML of as many objects as the bound", xmlObjects(kMaxPropertyListObjects), 1},
        {"XML of one more", xmlObjects(kMaxPropertyListObjects + 1), 0, kTooMany},
        {"binary at the bound", testsupport::nestedBinaryList(kBound), kBound},
        {"binary past it", testsupport::nestedBinaryList(kBound + 1), 0, kTooDeep},
        {"binary, 70,000 deep through shared objects", testsupport::binaryArrays(shortcuts), 0, kTooDeep},
        {"binary, 10 arrays each referring twice to the next", testsupport::sharedBinaryArrays(10, 2), 10},
        {"binary, 48 arrays each referring twice to the next", testsupport::sharedBinaryArrays(48, 2), 0, kTooMany},
        {"binary, a text of 1 MB 16 times", sharedText(std::size_t{1} << 20, 16), 1},
        {"binary, and 17 times", sharedText(std::size_t{1} << 20, 17), 0, kTooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto value = parsePropertyList(c.bytes, &error);
        if (c.levels == 0) {
            EXPECT_FALSE(value);
            EXPECT_EQ(error, c.error);
        } else {
            ASSERT_TRUE(value) << error;
            EXPECT_EQ(nestingOf(*value), c.levels);
        }
    }
    // 3 MB of character references make a text of a million characters.
    const auto references = parsePropertyList(inPlist("<string>" + repeated("&#x4E2D;", 400000) + "</string>"));
    ASSERT_TRUE(references);
    EXPECT_EQ(*references, Value(repeated("中", 400000)));

    // The file's name goes with the reason; a file past its bound is not read whole.
    const std::string path = tempDir() + "/deep.plist";
    ASSERT_TRUE(writeFileAtomically(path, testsupport::nestedBinaryList(100000), 0600));
    std::string error;
    EXPECT_FALSE(readPropertyList(path, &error));
    EXPECT_EQ(error, path + ": " + kTooDeep);
    ASSERT_TRUE(writeFileAtomically(path, std::string(kMaxPropertyListFileBytes + 1, ' '), 0600));
    EXPECT_FALSE(readPropertyList(path, &error));
    EXPECT_EQ(error, path + ": larger than 16777216 bytes");
    EXPECT_FALSE(readPropertyList(tempDir() + "/nope.plist", &error));
    EXPECT_EQ(error, tempDir() + "/nope.plist: cannot read (No such file or directory)");
}

TEST(PropertyList, FailedWriteLeavesTheOldFileWhole) {
    const std::string path = tempDir() + "/keep.plist";
    const Value old(ValueMap{{"k", "old"}});
    ASSERT_TRUE(writePropertyList(path, old));
    std::string before;
    ASSERT_TRUE(readFile(path, before));

    // A file-size limit makes the write of a large list fail half-way, as a full disk would.
    struct rlimit saved {};
    getrlimit(RLIMIT_FSIZE, &saved);
    auto oldHandler = signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string error;
    const bool ok = writePropertyList(path, Value(ValueMap{{"k", std::string(100000, 'x')}}), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(ok);
    EXPECT_FALSE(error.empty());
    std::string after;
    ASSERT_TRUE(readFile(path, after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(*readPropertyList(path), old);
    // No temporary file is left behind.
    int files = 0;
    for (auto& e : std::filesystem::directory_iterator(std::filesystem::path(path).parent_path()))
        files += e.path().filename().string().rfind("keep.plist", 0) == 0;
    EXPECT_EQ(files, 1);
}

TEST(Paths, AtomicWriteSetsTheModeAndCreatesFoldersPrivately) {
    const std::string dir = tempDir() + "/a/b/c";
    ASSERT_TRUE(Paths::makeDirectories(dir, 0700));
    const std::string path = dir + "/secret";
    ASSERT_TRUE(writeFileAtomically(path, "x", 0600));
    ASSERT_TRUE(writeFileAtomically(path, "y", 0600));  // replacing keeps the mode asked for
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    std::string text;
    ASSERT_TRUE(readFile(path, text));
    EXPECT_EQ(text, "y");
    EXPECT_FALSE(readFile(dir, text));  // a folder is not a file
    std::string error;
    EXPECT_FALSE(writeFileAtomically(tempDir() + "/missing/dir/f", "z", 0644, &error));
    EXPECT_NE(error.find("missing/dir/f"), std::string::npos);
}

// A writer killed at any moment leaves nothing but the file itself: the bytes being written
// sit in a file without a name.
TEST(Paths, AWriterKilledWhileWritingLeavesNoCopy) {
    const std::string dir = tempDir() + "/killed";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(Paths::makeDirectories(dir, 0700));
    const std::string path = dir + "/secrets.plist";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const std::string secret(16 * 1024 * 1024, 'p');  // long enough to be caught writing
        (void)!::write(ready[1], "go", 2);
        for (;;) writeFileAtomically(path, secret, 0600);
    }
    char go[2];
    ASSERT_EQ(::read(ready[0], go, 2), 2);
    ::usleep(150 * 1000);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    ::close(ready[0]);
    ::close(ready[1]);
    for (const auto& e : std::filesystem::directory_iterator(dir)) EXPECT_EQ(e.path().filename(), "secrets.plist");
}

TEST(Paths, StaleTemporaryFilesAreRemovedAndNothingElse) {
    const std::string dir = tempDir() + "/stale";
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(Paths::makeDirectories(dir, 0700));
    struct Case {
        const char* name;
        bool removed;
    };
    const Case cases[] = {
        {"data.plist.tmp-Ab12Cd", true},
        {"Exception.txt.tmp-000000", true},
        {"secrets.plist.x9Y8z7", true},  // as earlier versions named them
        {"data.plist", false},
        {"secrets.plist", false},
        {"Exception.txt.x9Y8z7", false},
        {"notes.tmp-abc", false},
        {"data.plist.tmp-Ab12C!", false},
        {".plist.Ab12Cd", false},
    };
    for (const Case& c : cases) ASSERT_TRUE(writeFileAtomically(dir + "/" + c.name, "x", 0600)) << c.name;
    std::filesystem::create_directory(dir + "/folder.plist.Ab12Cd");  // only files go
    EXPECT_EQ(removeStaleTemporaryFiles(dir), 3);
    for (const Case& c : cases) EXPECT_EQ(std::filesystem::exists(dir + "/" + c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(dir + "/folder.plist.Ab12Cd"));
    EXPECT_EQ(removeStaleTemporaryFiles(dir + "/none"), 0);
}

#include "platform/foundation/Utf8.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

namespace fnd {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

bool isWellFormedUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const auto length = static_cast<std::int32_t>(bytes.size());
    for (std::int32_t i = 0; i < length;) {
        UChar32 c;
        U8_NEXT(s, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::string charactersMark(std::string_view text) {
    std::size_t characters = 0;
    for (const char c : text) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return "[" + std::to_string(characters) + " characters]";
}

namespace {

bool printableAscii(unsigned char b) { return b >= 0x20 && b < 0x7F; }

// Whether a character shows as it is written: no line or paragraph break, other control,
// format or direction control. From U+2070 to U+FEFE (the Chinese characters and their
// punctuation among them) there is none of those, so only the characters outside it are
// looked up.
bool showsAsWritten(UChar32 c, bool lookUpEach) {
    if (!lookUpEach && c >= 0x2070 && c < 0xFEFF) return true;
    const auto kind = static_cast<UCharCategory>(u_charType(c));
    return kind != U_CONTROL_CHAR && kind != U_FORMAT_CHAR && kind != U_LINE_SEPARATOR && kind != U_PARAGRAPH_SEPARATOR;
}

struct Showing {
    std::size_t bound;
    bool keepsLineFeeds = false;
    bool lookUpEach = false;  // ASCII too: the reference the quick pass is checked against
};

// The text from `from` on, after `out` (its part before `from`, shown as it is).
std::string shown(std::string_view text, std::size_t from, std::string out, const Showing& how) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(text.data());
    // Each character read shows as one byte at least: the bound is passed before this.
    constexpr std::size_t kMaxRead = INT32_MAX;
    const std::size_t read = how.bound < kMaxRead / 4 - 2 ? 4 * (how.bound + 2) : kMaxRead;
    const auto length = static_cast<std::int32_t>(std::min(text.size(), read));
    out.reserve(std::min(text.size(), how.bound) + 3);
    // What is shown as written is copied a run at a time: [run, i) waits to be copied, and
    // `size` is what the line holds with it.
    auto run = static_cast<std::int32_t>(from);
    std::size_t size = out.size();
    const auto copyRun = [&](std::int32_t end) {
        out.append(text.substr(static_cast<std::size_t>(run), static_cast<std::size_t>(end - run)));
    };
    for (auto i = static_cast<std::int32_t>(from); i < length;) {
        const std::int32_t start = i;
        // A line ending in a carriage return and a line feed ends with the line feed.
        if (how.keepsLineFeeds && s[i] == '\r' && i + 1 < length && s[i + 1] == '\n') {
            copyRun(start);
            run = ++i;
            continue;
        }
        bool asWritten;
        if (s[i] < 0x80 && !how.lookUpEach) {
            asWritten = printableAscii(s[i]) || (how.keepsLineFeeds && s[i] == '\n');
            ++i;
        } else {
            UChar32 c;
            U8_NEXT(s, i, length, c);
            asWritten = c >= 0 && ((how.keepsLineFeeds && c == '\n') || showsAsWritten(c, how.lookUpEach));
        }
        const std::size_t shownSize = asWritten ? static_cast<std::size_t>(i - start) : 1;
        if (size + shownSize > how.bound) {
            copyRun(start);
            return out + "...";
        }
        size += shownSize;
        if (!asWritten) {
            copyRun(start);
            out += '?';
            run = i;
        }
    }
    copyRun(length);
    return out;
}

// How long the beginning of the text is that is printable ASCII, up to `most`.
std::size_t plainPrefix(std::string_view text, std::size_t most) {
    const std::size_t n = std::min(text.size(), most);
    std::size_t i = 0;
    while (i < n && printableAscii(static_cast<unsigned char>(text[i]))) ++i;
    return i;
}

}  // namespace

std::string shownInLog(std::string_view text, std::size_t bound) {
    if (text.empty()) return "(none)";
    // Plain up to the bound: shown as it is, cut there when it goes on.
    const std::size_t plain = plainPrefix(text, bound);
    if (plain == std::min(text.size(), bound))
        return text.size() <= bound ? std::string(text) : std::string(text.substr(0, bound)) + "...";
    return shown(text, plain, std::string(text.substr(0, plain)), {bound});
}

std::string linesShownInLog(std::string_view text, std::size_t bound) {
    return shown(text, 0, std::string(), {bound, true});
}

namespace detail {
std::string shownInLogLookingUpEach(std::string_view text, std::size_t bound) {
    if (text.empty()) return "(none)";
    return shown(text, 0, std::string(), {bound, false, true});
}
}  // namespace detail

}  // namespace fnd

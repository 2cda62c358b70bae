/*
 * Writes bytes as hexadecimal, encodes and decodes percent escapes, and walks a text by UTF-16
 * unit. Escaping works on single UTF-8 bytes, so one character can become several escapes;
 * decoding therefore gathers all the bytes before it checks that they form valid text.
 */
#include "common/TextAdditions.h"

#include "common/Utf16.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"

namespace {

constexpr char kHex[] = "0123456789abcdef";
constexpr char kHexUpper[] = "0123456789ABCDEF";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string stringWithHexBytes(const fnd::Bytes& bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (std::uint8_t b : bytes) {
        out += kHex[b >> 4];
        out += kHex[b & 0xF];
    }
    return out;
}

std::string URLEncodedString(const std::string& text) {
    std::string out;
    // The unsigned type keeps bytes from 0x80 up positive, so the shift below gives a valid digit
    // index: "é" is C3 A9 and becomes "%C3%A9".
    for (unsigned char c : text) {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '.' || c == '_' || c == '~' || c == '+' || c == ' ';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHexUpper[c >> 4];
            out += kHexUpper[c & 0xF];
        }
    }
    return out;
}

std::optional<std::string> URLDecodedString(const std::string& text) {
    std::string bytes;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            bytes += text[i];
            continue;
        }
        // Both digits must exist before they are read; "%4" fails here, while "%41" just fits and
        // gives "A".
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexDigit(text[i + 1]), lo = hexDigit(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        bytes += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    if (!fnd::isWellFormedUtf8(bytes)) return std::nullopt;
    for (char& c : bytes)
        if (c == '+') c = ' ';
    return bytes;
}

void enumerateCharaterUsingBlock(const std::string& text, const std::function<void(char16_t unit, bool& stop)>& block) {
    // Declared outside the loop, so the callback sees the same flag for every unit; an empty text
    // never calls it.
    bool stop = false;
    const std::u16string units = common::toUtf16(text);
    for (char16_t unit : units) {
        fnd::Log::line([unit] { return "letter1:" + fnd::shownInLog(common::toUtf8(std::u16string_view(&unit, 1))); });
        block(unit, stop);
        if (stop) break;
    }
}

/*
 * Edits, splits, filters and cuts texts, and computes MD5 digests. Work on ASCII characters and
 * literal matches runs on the UTF-8 bytes directly, while helpers that take positions convert to
 * UTF-16 first so that an index counts units. The digest is built by a local class that is fed
 * with update and closed with finish, then written out by stringWithHexBytes. No state outlives a
 * call.
 */
#include "common/StringBuilder.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "common/TextAdditions.h"
#include "common/Utf16.h"

namespace {

// Erasing single bytes is sound for the ASCII characters passed here, because such a byte never
// occurs inside a multi-byte UTF-8 sequence.
std::string removeAll(std::string text, char c) {
    std::erase(text, c);
    return text;
}

// RFC 1321.
class Md5 {
public:
    // Collects bytes until 64 are there, then mixes them into the state, so used_ stays below 64
    // between calls. length_ counts every byte passed in, padding included.
    void update(const unsigned char* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            buffer_[used_++] = data[i];
            if (used_ == 64) {
                block(buffer_.data());
                used_ = 0;
            }
        }
        length_ += size;
    }

    // Ends the message and may run once per object, since the padding changes the state. For
    // "abc", used_ is 4 after the 0x80 byte, 52 zeros bring it to 56, and the 8 length bytes fill
    // the block. With 60 bytes left in the buffer, the zeros complete that block and run on to 56
    // in the next.
    std::array<unsigned char, 16> finish() {
        // Must be read before padding, because update adds the padding to length_ as well.
        const std::uint64_t bits = length_ * 8;
        const unsigned char pad = 0x80, zero = 0;
        update(&pad, 1);
        while (used_ != 56) update(&zero, 1);
        unsigned char len[8];
        // The length goes in with its low byte first, as MD5 requires; the digest words below are
        // written in the same order.
        for (int i = 0; i < 8; ++i) len[i] = static_cast<unsigned char>(bits >> (8 * i));
        update(len, 8);
        std::array<unsigned char, 16> out{};
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) out[4 * i + j] = static_cast<unsigned char>(state_[i] >> (8 * j));
        return out;
    }

private:
    // c comes from R and lies between 4 and 23; a count of 0 would shift by 32, which is undefined
    // for a 32-bit value.
    static std::uint32_t rotl(std::uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

    void block(const unsigned char* p) {
        static constexpr std::uint32_t K[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        static constexpr int R[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                      5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                      4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                      6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        std::uint32_t m[16];
        // Words are assembled byte by byte, low byte first, so the result does not depend on the
        // machine's byte order.
        for (int i = 0; i < 16; ++i)
            m[i] = std::uint32_t(p[4 * i]) | std::uint32_t(p[4 * i + 1]) << 8 | std::uint32_t(p[4 * i + 2]) << 16 |
                   std::uint32_t(p[4 * i + 3]) << 24;
        std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
        for (int i = 0; i < 64; ++i) {
            std::uint32_t f;
            int g;
            // Each group of 16 steps has its own mixing function and uses every message word once,
            // in a different order: the second group starts with words 1, 6 and 11.
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            // The registers shift round by one. The old d is saved before it is overwritten, and b
            // is updated last because c needs its old value.
            const std::uint32_t next = d;
            d = c;
            c = b;
            b = b + rotl(a + f + K[i] + m[g], R[i]);
            a = next;
        }
        // The block's result is added to the previous state, so each block depends on all earlier
        // ones; unsigned addition wraps as intended.
        state_[0] += a;
        state_[1] += b;
        state_[2] += c;
        state_[3] += d;
    }

    std::array<std::uint32_t, 4> state_{0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    std::array<unsigned char, 64> buffer_{};
    size_t used_ = 0;
    std::uint64_t length_ = 0;
};

}  // namespace

std::string StringBuilder::clearSpace(const std::string& text) { return removeAll(text, ' '); }

std::string StringBuilder::clearEnter(const std::string& text) { return removeAll(removeAll(text, '\r'), '\n'); }

std::string StringBuilder::addEnter(const std::string& text) { return text + "\r\n"; }

std::vector<std::string> StringBuilder::buildStringBySplitSpace(const std::string& text) {
    // Spaces are single bytes in UTF-8, so walking bytes finds the same pieces as walking units.
    std::vector<std::string> pieces;
    const size_t n = text.size();
    auto space = [&](size_t i) { return i < n && text[i] == ' '; };
    size_t i = 0;
    while (i < n) {
        if (text[i] == ' ') {
            ++i;
            continue;
        }
        const size_t start = i;
        // Stops at the last non-space before three spaces, so single and double spaces stay inside
        // a piece. "ab c   d" gives just "ab c": nothing closes "d".
        size_t j = start;
        while (j < n && !(text[j] != ' ' && space(j + 1) && space(j + 2) && space(j + 3))) ++j;
        if (j >= n) break;  // no run of three spaces closes this piece
        pieces.push_back(text.substr(start, j - start + 1));
        i = j + 1;
    }
    return pieces;
}

std::string StringBuilder::buildStringByReplaceToFromString(const std::string& target, const std::string& replacement,
                                                            const std::string& text) {
    // An empty target would match at the same position forever in the loop below.
    if (target.empty()) return text;
    std::string out;
    size_t from = 0;
    // The search resumes after the match in the original text, so inserted text is never searched
    // again: "aa" to "b" in "aaa" gives "ba".
    for (size_t at; (at = text.find(target, from)) != std::string::npos; from = at + target.size()) {
        out.append(text, from, at - from);
        out += replacement;
    }
    out.append(text, from, std::string::npos);
    return out;
}

std::vector<std::string> StringBuilder::buildStringIntoGroupByWordIndexFrom(const std::string& word, std::int32_t index,
                                                                            const std::vector<std::string>& texts) {
    std::vector<std::string> out;
    const std::u16string w = common::toUtf16(word);
    if (w.empty() || index < 0) return out;
    for (const std::string& text : texts) {
        const std::u16string t = common::toUtf16(text);
        if (static_cast<size_t>(index) < t.size() && t[static_cast<size_t>(index)] == w[0]) out.push_back(text);
    }
    return out;
}

std::string StringBuilder::buildStringByStartIndexEndIndexFromString(std::int32_t start, std::int32_t end,
                                                                     const std::string& text) {
    const std::u16string t = common::toUtf16(text);
    const std::int64_t size = static_cast<std::int64_t>(t.size());
    std::int64_t from, to;  // [from, to)
    if (start == -1 && end == -1) return "";
    // With start -1 the end is a count, otherwise it is an inclusive position. For "hello", (-1,
    // 3) gives "hel" and (1, 3) becomes [1, 4), "ell".
    if (start == -1) {
        from = 0;
        to = end;
    } else if (end == -1) {
        from = start;
        to = size;
    } else {
        from = start;
        // Widened before adding 1, so the largest 32-bit end cannot overflow.
        to = std::int64_t(end) + 1;
    }
    from = std::clamp<std::int64_t>(from, 0, size);
    to = std::clamp<std::int64_t>(to, 0, size);
    if (to <= from) return "";
    // A cut through a surrogate pair leaves a lone half, which toUtf8 turns into U+FFFD.
    return common::toUtf8(std::u16string_view(t).substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

std::string StringBuilder::md5(const std::string& text) {
    Md5 md5;
    md5.update(reinterpret_cast<const unsigned char*>(text.data()), strnlen(text.data(), text.size()));
    const std::array<unsigned char, 16> digest = md5.finish();
    return stringWithHexBytes(fnd::Bytes(digest.begin(), digest.end()));
}

#include "platform/ui/TextMetrics.h"

#include <cmath>

namespace ui {

namespace {

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// A line may break after this character (spaces) or around it (wide characters).
bool breaksAround(char32_t c) { return isWide(c); }

struct Piece {
    std::u32string text;
    double width = 0;
};

}  // namespace

bool Font::isBold() const {
    return name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos ||
           name.find("Heavy") != std::string::npos || name.find("Black") != std::string::npos;
}

double Font::lineHeight() const { return TextMetrics::lineHeight(*this); }

double TextMetrics::advance(char32_t c, const Font& font) {
    double f;
    if (c == '\n' || c == '\r') return 0;
    if (isWide(c)) f = 1.0;
    else if (c >= 'A' && c <= 'Z') f = 0.65;
    else if (c >= '0' && c <= '9') f = 0.55;
    else if (c >= 'a' && c <= 'z') f = 0.5;
    else if (c == ' ' || c == '\t') f = 0.28;
    else if (c < 0x80) f = 0.33;
    else f = 0.6;
    double w = f * font.pointSize;
    if (font.isBold()) w *= 1.05;
    return w;
}

double TextMetrics::lineHeight(const Font& font) { return std::ceil(font.pointSize * 1.2); }

double TextMetrics::widthOf(std::string_view utf8, const Font& font) {
    double w = 0;
    for (char32_t c : decodeUtf8(utf8)) w += advance(c, font);
    return w;
}

namespace {

struct LineRange {
    std::size_t begin = 0, end = 0;
};

// The lines one paragraph breaks into, as ranges of it: greedy fill, remembering the last
// place a line may break; a line ends before the spaces it broke at.
template <class Advance>
std::vector<LineRange> breakParagraph(const std::u32string& para, Advance advanceAt, double maxWidth,
                                      LineBreakMode mode) {
    const bool wrap = maxWidth > 0 && (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap);
    if (!wrap || para.empty()) return {LineRange{0, para.size()}};
    std::vector<LineRange> out;
    std::size_t i = 0;
    while (i < para.size()) {
        double w = 0;
        std::size_t j = i, lastBreak = std::u32string::npos;
        while (j < para.size()) {
            double a = advanceAt(j);
            if (w + a > maxWidth + 1e-9 && j > i) break;
            w += a;
            if (mode == LineBreakMode::WordWrap) {
                if (para[j] == U' ') lastBreak = j + 1;
                else if (breaksAround(para[j])) lastBreak = j + 1;
                else if (j + 1 < para.size() && breaksAround(para[j + 1])) lastBreak = j + 1;
            }
            ++j;
        }
        std::size_t end = j;
        if (j < para.size() && mode == LineBreakMode::WordWrap && lastBreak != std::u32string::npos && lastBreak > i)
            end = lastBreak;
        std::size_t kept = end;
        while (kept > i && para[kept - 1] == U' ' && end < para.size()) --kept;
        out.push_back(LineRange{i, kept});
        i = end;
        if (mode == LineBreakMode::WordWrap)
            while (i < para.size() && para[i] == U' ') ++i;
    }
    return out;
}

// Calls paragraph(begin, end) for each newline-separated part of the text.
template <class Paragraph>
void forEachParagraph(const std::u32string& text, Paragraph paragraph) {
    std::size_t start = 0;
    while (true) {
        std::size_t nl = text.find(U'\n', start);
        paragraph(start, nl == std::u32string::npos ? text.size() : nl);
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
}

}  // namespace

std::vector<std::string> TextMetrics::lines(std::string_view utf8, const Font& font, double maxWidth,
                                            LineBreakMode mode) {
    std::vector<std::string> out;
    std::u32string text = decodeUtf8(utf8);
    forEachParagraph(text, [&](std::size_t begin, std::size_t end) {
        std::u32string para = text.substr(begin, end - begin);
        auto advanceAt = [&](std::size_t j) { return advance(para[j], font); };
        for (LineRange r : breakParagraph(para, advanceAt, maxWidth, mode))
            out.push_back(encodeUtf8(std::u32string_view(para).substr(r.begin, r.end - r.begin)));
    });
    return out;
}

std::vector<RunLine> TextMetrics::lines(const std::vector<TextRun>& runs, double maxWidth) {
    // The text as one string, with the run each character came from.
    std::u32string text;
    std::vector<std::size_t> runOf;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        std::u32string part = decodeUtf8(runs[r].text);
        text += part;
        runOf.insert(runOf.end(), part.size(), r);
    }
    std::vector<RunLine> out;
    if (text.empty()) return out;
    forEachParagraph(text, [&](std::size_t begin, std::size_t end) {
        std::u32string para = text.substr(begin, end - begin);
        auto advanceAt = [&](std::size_t j) { return advance(para[j], runs[runOf[begin + j]].font); };
        for (LineRange r : breakParagraph(para, advanceAt, maxWidth, LineBreakMode::WordWrap)) {
            RunLine line;
            // An empty line is as high as the font it stands in.
            const std::size_t here = std::min(begin + r.begin, runOf.size() - 1);
            line.height = lineHeight(runs[runOf[here]].font);
            for (std::size_t j = r.begin; j < r.end; ++j) {
                const TextRun& from = runs[runOf[begin + j]];
                if (line.runs.empty() || runOf[begin + j] != runOf[begin + j - 1])
                    line.runs.push_back(TextRun{"", from.font, from.color});
                line.runs.back().text += encodeUtf8(std::u32string_view(&para[j], 1));
                line.width += advanceAt(j);
            }
            for (const TextRun& piece : line.runs) line.height = std::max(line.height, lineHeight(piece.font));
            out.push_back(std::move(line));
        }
    });
    return out;
}

Size TextMetrics::measure(std::string_view utf8, const Font& font, double maxWidth, int maxLines,
                          LineBreakMode mode) {
    if (utf8.empty()) return Size{0, 0};
    auto ls = lines(utf8, font, maxWidth, mode);
    if (maxLines > 0 && static_cast<int>(ls.size()) > maxLines) ls.resize(maxLines);
    double w = 0;
    for (const auto& l : ls) w = std::max(w, widthOf(l, font));
    if (maxWidth > 0) w = std::min(w, maxWidth);
    return Size{std::ceil(w), lineHeight(font) * static_cast<double>(ls.size())};
}

Size TextMetrics::sizeWithFontConstrainedToSize(std::string_view utf8, const Font& font, Size box,
                                                LineBreakMode mode) {
    Size s = measure(utf8, font, box.width, 0, mode);
    if (box.height > 0 && s.height > box.height) {
        double lh = lineHeight(font);
        s.height = std::max(lh, std::floor(box.height / lh) * lh);
    }
    return s;
}

std::string TextMetrics::truncate(std::string_view utf8, const Font& font, double maxWidth, LineBreakMode mode) {
    if (maxWidth <= 0 || widthOf(utf8, font) <= maxWidth) return std::string(utf8);
    std::u32string t = decodeUtf8(utf8);
    const char32_t ell = U'\u2026';
    double ew = advance(ell, font);
    if (mode == LineBreakMode::Clip || mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap) {
        std::u32string out;
        double w = 0;
        for (char32_t c : t) {
            if (w + advance(c, font) > maxWidth) break;
            w += advance(c, font);
            out += c;
        }
        return encodeUtf8(out);
    }
    auto widthOfRange = [&](std::size_t a, std::size_t b) {
        double w = 0;
        for (std::size_t i = a; i < b; ++i) w += advance(t[i], font);
        return w;
    };
    double room = maxWidth - ew;
    if (mode == LineBreakMode::TruncatingTail) {
        std::size_t n = 0;
        while (n < t.size() && widthOfRange(0, n + 1) <= room) ++n;
        return encodeUtf8(t.substr(0, n) + ell);
    }
    if (mode == LineBreakMode::TruncatingHead) {
        std::size_t n = 0;
        while (n < t.size() && widthOfRange(t.size() - n - 1, t.size()) <= room) ++n;
        return encodeUtf8(std::u32string(1, ell) + t.substr(t.size() - n));
    }
    // Middle: keep as much of both ends as fits, the head taking the odd character.
    std::size_t head = 0, tail = 0;
    while (head + tail < t.size()) {
        bool takeHead = head <= tail;
        double w = widthOfRange(0, head + (takeHead ? 1 : 0)) + widthOfRange(t.size() - tail - (takeHead ? 0 : 1), t.size());
        if (w > room) break;
        takeHead ? ++head : ++tail;
    }
    return encodeUtf8(t.substr(0, head) + ell + t.substr(t.size() - tail));
}

std::u32string decodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        char32_t cp = n == 1 ? c : n == 2 ? (c & 0x1F) : n == 3 ? (c & 0x0F) : (c & 0x07);
        bool ok = true;
        for (int k = 1; k < n; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc >> 6) != 2) { ok = false; break; }
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok) {
            out += U'\uFFFD';
            ++i;
            continue;
        }
        out += cp;
        i += n;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view s) {
    std::string out;
    for (char32_t c : s) {
        if (c < 0x80) out += static_cast<char>(c);
        else if (c < 0x800) {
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
    return out;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t n = 0;
    for (char32_t c : decodeUtf8(utf8)) n += c >= 0x10000 ? 2 : 1;
    return n;
}

std::string replaceUtf16Range(std::string_view utf8, Range range, std::string_view replacement) {
    std::u32string t = decodeUtf8(utf8);
    // Map UTF-16 offsets to code-point offsets.
    auto toIndex = [&](std::size_t u16) {
        std::size_t units = 0, i = 0;
        while (i < t.size() && units < u16) {
            units += t[i] >= 0x10000 ? 2 : 1;
            ++i;
        }
        return i;
    };
    std::size_t a = toIndex(range.location);
    std::size_t b = toIndex(range.location + range.length);
    return encodeUtf8(t.substr(0, a)) + std::string(replacement) + encodeUtf8(t.substr(b));
}

Range lastCharacterRange(std::string_view utf8) {
    std::u32string t = decodeUtf8(utf8);
    if (t.empty()) return Range{};
    std::size_t units = 0;
    for (char32_t c : t) units += c >= 0x10000 ? 2 : 1;
    std::size_t last = t.back() >= 0x10000 ? 2 : 1;
    return Range{units - last, last};
}

}  // namespace ui

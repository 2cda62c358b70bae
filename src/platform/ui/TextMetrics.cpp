#include "platform/ui/TextMetrics.h"

#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uset.h>
#include <unicode/utext.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <memory>
#include <utility>

#include "platform/ui/FontAdvances.h"

namespace ui {

namespace {

// The drawing face's advance of the character in ems; negative when it has no glyph for it.
// Text runs in one script, so the run of the last character found is tried first.
double faceAdvance(char32_t c) {
    using fontadvances::kRuns;
    thread_local const fontadvances::Run* last = kRuns;
    if (c < last->first || c > last->last) {
        const fontadvances::Run* end = kRuns + fontadvances::kRunCount;
        const fontadvances::Run* run = std::upper_bound(
            kRuns, end, c, [](char32_t v, const fontadvances::Run& r) { return v < r.first; });
        if (run == kRuns || c > (--run)->last) return -1;
        last = run;
    }
    return last->units / fontadvances::kUnitsPerEm;
}

// Whether the code point lies in one of the sorted runs.
bool inRuns(const fontadvances::CodePoints* runs, std::size_t count, char32_t c) {
    const fontadvances::CodePoints* end = runs + count;
    const fontadvances::CodePoints* after = std::upper_bound(
        runs, end, c, [](char32_t v, const fontadvances::CodePoints& r) { return v < r.first; });
    return after != runs && c <= std::prev(after)->last;
}

// The advance the kit cannot know, of a character the face lacks that another font draws
// as text: none for what draws nothing (a joiner, a selector, a filler), an em for a wide
// or full-width character, 0.6 for others.
double guessedAdvance(char32_t c) {
    const auto u = static_cast<UChar32>(c);
    if (u_hasBinaryProperty(u, UCHAR_DEFAULT_IGNORABLE_CODE_POINT)) return 0;
    const auto width = u_getIntPropertyValue(u, UCHAR_EAST_ASIAN_WIDTH);
    return width == U_EA_WIDE || width == U_EA_FULLWIDTH ? 1.0 : 0.6;
}

// A character the face lacks is drawn by a fallback font: the emoji font's pictures, where
// pango draws it as one (an emoji, a keycap's frame, a character no other font has), are
// all as wide; controls take a third; the rest is guessed.
double fallbackAdvance(char32_t c) {
    if (c < 0x80) return 0.33;
    if (inRuns(fontadvances::kEmojiAlone, fontadvances::kEmojiAloneCount, c)) return fontadvances::kEmojiEms;
    return guessedAdvance(c);
}

// The same with the text-style selector after it: an emoji another font has is drawn as
// its text.
double textStyleAdvance(char32_t c) {
    if (inRuns(fontadvances::kEmojiAsText, fontadvances::kEmojiAsTextCount, c)) return fontadvances::kEmojiEms;
    return guessedAdvance(c);
}

// In ems, at the regular weight. Text is mostly ASCII or CJK: ASCII is looked up once.
double emAdvance(char32_t c) {
    static const auto ascii = [] {
        std::array<double, 128> out{};
        for (char32_t a = 0; a < out.size(); ++a) {
            const double em = faceAdvance(a == U'\t' ? U' ' : a);
            out[a] = em >= 0 ? em : fallbackAdvance(a);
        }
        return out;
    }();
    if (c < ascii.size()) return ascii[c];
    const double em = faceAdvance(c);
    return em >= 0 ? em : fallbackAdvance(c);
}

}  // namespace

bool Font::isBold() const {
    return name.find("Bold") != std::string::npos || name.find("bold") != std::string::npos ||
           name.find("Heavy") != std::string::npos || name.find("Black") != std::string::npos;
}

double Font::lineHeight() const { return TextMetrics::lineHeight(*this); }

// Bold is the regular face made heavier: its glyphs are wider but set at the regular
// advances, as pango lays it out, so every weight has the same advances.
double TextMetrics::advance(char32_t c, const Font& font) {
    if (c == '\n' || c == '\r') return 0;
    return emAdvance(c) * font.pointSize;
}

double TextMetrics::lineHeight(const Font& font) { return std::ceil(font.pointSize * 1.2); }

namespace {

// The device's locale, whose rules say where a line may break.
constexpr const char* kLineBreakLocale = "zh_CN";

// Line and character iterators for breaking lines; character and word iterators for a caret
// and a selection, of their own so that they never take the text of a line breaker in use.
// Characters again for finding the emoji sequences of a text, which is measured while a line
// breaker uses its own.
enum class Breaks { Lines, Characters, CaretStops, Words, Sequences };

// One ICU iterator of each kind per thread, made on first use (making one loads its rules).
icu::BreakIterator* iterator(Breaks kind) {
    thread_local std::unique_ptr<icu::BreakIterator> iterators[5];
    std::unique_ptr<icu::BreakIterator>& it = iterators[static_cast<int>(kind)];
    if (!it) {
        UErrorCode status = U_ZERO_ERROR;
        const icu::Locale locale(kLineBreakLocale);
        switch (kind) {
        case Breaks::Lines: it.reset(icu::BreakIterator::createLineInstance(locale, status)); break;
        case Breaks::Characters:
        case Breaks::CaretStops:
        case Breaks::Sequences: it.reset(icu::BreakIterator::createCharacterInstance(locale, status)); break;
        case Breaks::Words: it.reset(icu::BreakIterator::createWordInstance(locale, status)); break;
        }
        if (U_FAILURE(status)) it.reset();
    }
    return it.get();
}

// The text as UTF-16 for ICU, with invalid code points as U+FFFD.
std::u16string toUtf16(std::u32string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        const auto cp = static_cast<UChar32>(c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF) ? c : 0xFFFD);
        if (cp >= 0x10000) {
            out += static_cast<char16_t>(U16_LEAD(cp));
            out += static_cast<char16_t>(U16_TRAIL(cp));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

// The iterator of that kind over the text (which must outlive its use), or null.
icu::BreakIterator* iterating(Breaks kind, const std::u16string& text) {
    icu::BreakIterator* it = iterator(kind);
    if (!it) return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    UText ut = UTEXT_INITIALIZER;
    utext_openUChars(&ut, text.data(), static_cast<std::int64_t>(text.size()), &status);
    it->setText(&ut, status);  // keeps its own shallow copy of the UText
    utext_close(&ut);
    return U_FAILURE(status) ? nullptr : it;
}

constexpr char32_t kTextStyle = 0xFE0E, kEmojiStyle = 0xFE0F;

// Whether a code point may stand in a piece of several after its first: every sequence the
// emoji font joins holds one of ICU's emoji components past ASCII (a selector, the keycap, a
// skin tone, the joiner, a regional indicator, a tag), and an emoji asked for as text the
// text-style selector. Their ranges are read from ICU once; most text holds none, and ICU
// is asked about characters only in text that does.
bool mayJoinSequence(char32_t c) {
    using Ranges = std::vector<std::pair<char32_t, char32_t>>;
    static const Ranges ranges = [] {
        Ranges out;
        UErrorCode status = U_ZERO_ERROR;
        const USet* set = u_getBinaryPropertySet(UCHAR_EMOJI_COMPONENT, &status);
        if (U_FAILURE(status)) return out;
        for (std::int32_t i = 0, n = uset_getRangeCount(set); i < n; ++i) {
            UChar32 first = 0, last = 0;
            uset_getItem(set, i, &first, &last, nullptr, 0, &status);
            if (U_SUCCESS(status) && last >= 0x80)
                out.emplace_back(static_cast<char32_t>(std::max<UChar32>(first, 0x80)), static_cast<char32_t>(last));
        }
        return out;
    }();
    if (c < 0x80) return false;
    if (c == kTextStyle) return true;
    const auto after = std::upper_bound(ranges.begin(), ranges.end(), c,
                                        [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
    return after != ranges.begin() && c <= std::prev(after)->second;
}

// Whether the code points are one picture of the emoji font as pango draws them (the table
// made from the font through pango): a sequence the font joins, whatever emoji-style
// selectors stand in it (its shaping passes over them), but for one that must follow the
// first character (a keycap); or an emoji with that selector after it. The text-style
// selector asks for text, which the font does not join.
bool isJoined(std::u32string_view points) {
    if (points.find(kTextStyle) != std::u32string_view::npos) return false;
    std::array<char32_t, 24> key{};
    std::size_t n = 0;
    for (char32_t c : points) {
        if (c == kEmojiStyle) continue;
        if (n == fontadvances::kLongestJoined || n == key.size() - 1) return false;
        key[n++] = c;
    }
    const auto listed = [](std::u32string_view sequence) {
        return std::binary_search(fontadvances::kJoined, fontadvances::kJoined + fontadvances::kJoinedCount, sequence);
    };
    if (n == 1 && inRuns(fontadvances::kEmojiAlone, fontadvances::kEmojiAloneCount, key[0])) return true;
    if (n >= 2 && listed(std::u32string_view(key.data(), n))) return true;
    if (points[1] != kEmojiStyle) return false;
    std::move_backward(key.begin() + 1, key.begin() + static_cast<std::ptrdiff_t>(n),
                       key.begin() + static_cast<std::ptrdiff_t>(n) + 1);
    key[1] = kEmojiStyle;
    return listed(std::u32string_view(key.data(), n + 1));
}

// The most code points a picture of several spans: its sequence with an emoji-style selector
// after each part. It bounds the search at each emoji of a character that is a long run of
// them (skin tones after a thumb).
std::size_t longestJoinedSpan() { return 2 * fontadvances::kLongestJoined; }

// Calls piece(begin, length, advance) for each piece of the text as it is drawn: a code point,
// a sequence the emoji font draws as one picture, or an emoji the face lacks with the
// text-style selector after it (drawn as text, the selector telling pango so). Within a
// character (ICU's grapheme cluster) the longest picture from each emoji is one piece, as
// the emoji font joins it; what follows it (a second skin tone, a joiner to nothing) is
// drawn apart. fontAt(i) is the font of code point i.
template <class FontAt, class Piece>
void forEachPiece(std::u32string_view text, FontAt fontAt, Piece piece) {
    const auto alone = [&](std::size_t i) { piece(i, 1, TextMetrics::advance(text[i], fontAt(i))); };
    icu::BreakIterator* it = nullptr;
    std::u16string utf16;
    if (std::any_of(text.begin(), text.end(), mayJoinSequence)) {
        utf16 = toUtf16(text);
        it = iterating(Breaks::Sequences, utf16);
    }
    if (!it) {
        for (std::size_t i = 0; i < text.size(); ++i) alone(i);
        return;
    }
    std::vector<std::size_t> units;  // the UTF-16 offset of each code point, and of the end
    units.reserve(text.size() + 1);
    units.push_back(0);
    for (char32_t c : text) units.push_back(units.back() + (c >= 0x10000 && c <= 0x10FFFF ? 2 : 1));
    std::size_t i = 0;
    it->first();
    for (std::int32_t next = it->next(); i < text.size(); next = it->next()) {
        std::size_t end = next == icu::BreakIterator::DONE ? text.size() : i + 1;
        while (end < text.size() && units[end] < static_cast<std::size_t>(next)) ++end;
        while (i < end) {
            std::size_t length = 1;
            double ems = fontadvances::kEmojiEms;
            if (end - i > 1 && u_hasBinaryProperty(static_cast<UChar32>(text[i]), UCHAR_EMOJI)) {
                if (text[i + 1] == kTextStyle && faceAdvance(text[i]) < 0) {
                    length = 2;
                    ems = textStyleAdvance(text[i]);
                } else {
                    for (std::size_t k = std::min(end - i, longestJoinedSpan()); k > 1 && length == 1; --k)
                        if (isJoined(text.substr(i, k))) length = k;
                }
            }
            if (length > 1) piece(i, length, ems * fontAt(i).pointSize);
            else alone(i);
            i += length;
        }
    }
}

// The advance of each code point: an emoji sequence's on its first, none on the others.
template <class FontAt>
std::vector<double> advancesOf(std::u32string_view text, FontAt fontAt) {
    std::vector<double> out(text.size(), 0.0);
    forEachPiece(text, fontAt, [&](std::size_t begin, std::size_t, double advance) { out[begin] = advance; });
    return out;
}

// Where a line of one paragraph may end. ICU is asked only where a line runs past its
// width, and only about that place: most text fits its box, and a line of CJK text is
// filled much faster than ICU walks it.
class BreakFinder {
public:
    explicit BreakFinder(std::u32string_view para) : para_(para) {}
    BreakFinder(const BreakFinder&) = delete;
    BreakFinder& operator=(const BreakFinder&) = delete;
    ~BreakFinder() {
        if (user(true) == this) user(true) = nullptr;
        if (user(false) == this) user(false) = nullptr;
    }

    // The last place in (from, to] where a line may start by the locale's line breaking
    // rules (UAX #14); npos when there is none.
    std::size_t lastOpportunity(std::size_t from, std::size_t to) {
        if (to > from && alwaysParted(para_[to - 1], para_[to])) return to;
        icu::BreakIterator* it = ready(true);
        if (!it) return std::u32string::npos;
        // The last boundary before the character after `to`: ICU moves an offset inside a
        // surrogate pair back to the pair's start.
        const std::int32_t at = it->preceding(static_cast<std::int32_t>(utf16Offset(to + 1)));
        if (at == icu::BreakIterator::DONE) return std::u32string::npos;
        const std::size_t index = codePointIndex(static_cast<std::size_t>(at));
        return index > from ? index : std::u32string::npos;
    }

    // The last place in (from, to] where char wrap may start a line: between any two
    // characters, but never before a closing mark or after an opening one; npos when there
    // is none.
    std::size_t lastCharacterBreak(std::size_t from, std::size_t to) {
        for (std::size_t at = to; at > from; --at)
            if (!heldTogether(para_[at - 1], para_[at]) && startsCharacter(at)) return at;
        return std::u32string::npos;
    }

    // Whether a character (a grapheme cluster) starts at `at`, so that a break between
    // characters never parts an emoji from its modifier or a letter from its accent.
    bool startsCharacter(std::size_t at) {
        if (at == 0 || at >= para_.size()) return true;
        // Two plain characters always have a boundary between them.
        if (u_getIntPropertyValue(static_cast<UChar32>(para_[at - 1]), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER &&
            u_getIntPropertyValue(static_cast<UChar32>(para_[at]), UCHAR_GRAPHEME_CLUSTER_BREAK) == U_GCB_OTHER)
            return true;
        icu::BreakIterator* it = ready(false);
        return !it || it->isBoundary(static_cast<std::int32_t>(utf16Offset(at)));
    }

private:
    // An ideograph after an ideograph or a closing mark: no rule holds such a pair together
    // (UAX #14 LB31), so the most common end of a CJK line needs no walk through the rules.
    static bool alwaysParted(char32_t before, char32_t after) {
        const auto lineClass = [](char32_t c) {
            return u_getIntPropertyValue(static_cast<UChar32>(c), UCHAR_LINE_BREAK);
        };
        if (lineClass(after) != U_LB_IDEOGRAPHIC) return false;
        const auto b = lineClass(before);
        return b == U_LB_IDEOGRAPHIC || b == U_LB_CLOSE_PUNCTUATION;
    }

    // A mark that may not start a line after any character, or one that may not end a
    // line before any: the classes the locale's rules keep at a neighbour (UAX #14 CL, CP,
    // EX, IS, NS, IN; OP), and the closing and opening quotes.
    static bool heldTogether(char32_t before, char32_t after) {
        const auto c = static_cast<UChar32>(after);
        switch (u_getIntPropertyValue(c, UCHAR_LINE_BREAK)) {
        case U_LB_CLOSE_PUNCTUATION:
        case U_LB_CLOSE_PARENTHESIS:
        case U_LB_EXCLAMATION:
        case U_LB_INFIX_NUMERIC:
        case U_LB_NONSTARTER:
        case U_LB_INSEPARABLE: return true;
        default: break;
        }
        if (u_charType(c) == U_FINAL_PUNCTUATION) return true;
        const auto b = static_cast<UChar32>(before);
        return u_getIntPropertyValue(b, UCHAR_LINE_BREAK) == U_LB_OPEN_PUNCTUATION ||
               u_charType(b) == U_INITIAL_PUNCTUATION;
    }

    // The thread's iterator of that kind with this paragraph as its text.
    icu::BreakIterator* ready(bool lines) {
        if (icu::BreakIterator* it = iterator(lines ? Breaks::Lines : Breaks::Characters); !it || user(lines) == this)
            return it;
        if (utf16_.empty()) {
            utf16_ = toUtf16(para_);
            offsets_.reserve(para_.size() + 1);
            std::size_t at = 0;
            for (char32_t c : para_) {
                offsets_.push_back(at);
                at += c >= 0x10000 && c <= 0x10FFFF ? 2 : 1;
            }
            offsets_.push_back(at);
        }
        icu::BreakIterator* it = iterating(lines ? Breaks::Lines : Breaks::Characters, utf16_);
        if (it) user(lines) = this;
        return it;
    }

    std::size_t utf16Offset(std::size_t index) const { return offsets_[index]; }
    std::size_t codePointIndex(std::size_t offset) const {
        return static_cast<std::size_t>(std::lower_bound(offsets_.begin(), offsets_.end(), offset) - offsets_.begin());
    }
    // Which finder's text the thread's iterator of that kind holds.
    static const BreakFinder*& user(bool lines) {
        thread_local const BreakFinder* lineUser = nullptr;
        thread_local const BreakFinder* characterUser = nullptr;
        return lines ? lineUser : characterUser;
    }

    std::u32string_view para_;
    std::u16string utf16_;
    std::vector<std::size_t> offsets_;  // the UTF-16 offset of each character, and of the end
};

struct LineRange {
    std::size_t begin = 0, end = 0;
};

// The lines one paragraph breaks into, as ranges of it: each line is filled up to its
// width, then ends at the last place the mode allows (word wrap: the locale's line breaking
// rules; char wrap: between any two characters, but not before a closing mark or after an
// opening one; either mode, where the line offers no such place, between any two
// characters). In word wrap, spaces may run past the width and a line ends before the
// spaces it broke at.
template <class Advance>
std::vector<LineRange> breakParagraph(std::u32string_view para, Advance advanceAt, double maxWidth,
                                      LineBreakMode mode) {
    const bool wrap = maxWidth > 0 && (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap);
    if (!wrap || para.empty()) return {LineRange{0, para.size()}};
    const bool byWord = mode == LineBreakMode::WordWrap;
    BreakFinder breaks(para);
    std::vector<LineRange> out;
    std::size_t i = 0;
    while (i < para.size()) {
        double w = 0;
        std::size_t j = i;
        while (j < para.size()) {
            double a = advanceAt(j);
            if (w + a > maxWidth + 1e-9 && j > i && !(byWord && para[j] == U' ')) break;
            w += a;
            ++j;
        }
        std::size_t end = j;
        if (j < para.size()) {
            end = byWord ? breaks.lastOpportunity(i, j) : breaks.lastCharacterBreak(i, j);
            if (end == std::u32string::npos) {
                // Between the characters that fit; a character wider than the line has it alone.
                end = j;
                while (end > i && !breaks.startsCharacter(end)) --end;
                if (end == i) {
                    end = j + 1;
                    while (!breaks.startsCharacter(end)) ++end;
                }
            }
        }
        std::size_t kept = end;
        while (kept > i && para[kept - 1] == U' ' && end < para.size()) --kept;
        out.push_back(LineRange{i, kept});
        i = end;
        if (byWord)
            while (i < para.size() && para[i] == U' ') ++i;
    }
    return out;
}

// The length of the mandatory line break at text[i] (LF, CR, CR LF, NEL, VT, FF, the line
// and paragraph separators), 0 when there is none.
std::size_t mandatoryBreakAt(std::u32string_view text, std::size_t i) {
    switch (text[i]) {
    case U'\r': return i + 1 < text.size() && text[i + 1] == U'\n' ? 2 : 1;
    case U'\n':
    case U'\v':
    case U'\f':
    case U'\u0085':
    case U'\u2028':
    case U'\u2029': return 1;
    default: return 0;
    }
}

// Calls paragraph(begin, end) for each part of the text between mandatory breaks.
template <class Paragraph>
void forEachParagraph(std::u32string_view text, Paragraph paragraph) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = mandatoryBreakAt(text, i);
        if (n == 0) {
            ++i;
            continue;
        }
        paragraph(start, i);
        i += n;
        start = i;
    }
    paragraph(start, text.size());
}

}  // namespace

std::vector<std::string> TextMetrics::lines(std::string_view utf8, const Font& font, double maxWidth,
                                            LineBreakMode mode) {
    std::vector<std::string> out;
    const std::u32string text = decodeUtf8(utf8);
    forEachParagraph(text, [&](std::size_t begin, std::size_t end) {
        const std::u32string_view para = std::u32string_view(text).substr(begin, end - begin);
        const std::vector<double> advances = advancesOf(para, [&](std::size_t) -> const Font& { return font; });
        auto advanceAt = [&](std::size_t j) { return advances[j]; };
        for (LineRange r : breakParagraph(para, advanceAt, maxWidth, mode))
            out.push_back(encodeUtf8(para.substr(r.begin, r.end - r.begin)));
    });
    return out;
}

std::vector<Range> TextMetrics::lineRanges(std::string_view utf8, const Font& font, double maxWidth,
                                           LineBreakMode mode) {
    std::vector<Range> out;
    const std::u32string text = decodeUtf8(utf8);
    std::vector<std::size_t> units{0};  // the UTF-16 offset of each character, and of the end
    units.reserve(text.size() + 1);
    for (char32_t c : text) units.push_back(units.back() + (c >= 0x10000 ? 2 : 1));
    forEachParagraph(text, [&](std::size_t begin, std::size_t end) {
        const std::u32string_view para = std::u32string_view(text).substr(begin, end - begin);
        const std::vector<double> advances = advancesOf(para, [&](std::size_t) -> const Font& { return font; });
        auto advanceAt = [&](std::size_t j) { return advances[j]; };
        for (LineRange r : breakParagraph(para, advanceAt, maxWidth, mode))
            out.push_back(Range{units[begin + r.begin], units[begin + r.end] - units[begin + r.begin]});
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
        const std::u32string_view para = std::u32string_view(text).substr(begin, end - begin);
        const std::vector<double> advances = advancesOf(
            para, [&](std::size_t j) -> const Font& { return runs[runOf[begin + j]].font; });
        auto advanceAt = [&](std::size_t j) { return advances[j]; };
        for (LineRange r : breakParagraph(para, advanceAt, maxWidth, LineBreakMode::WordWrap)) {
            RunLine line;
            // An empty line is as high as the font it stands in.
            const std::size_t here = std::min(begin + r.begin, runOf.size() - 1);
            line.height = lineHeight(runs[runOf[here]].font);
            for (std::size_t j = r.begin; j < r.end; ++j) {
                const TextRun& from = runs[runOf[begin + j]];
                if (line.runs.empty() || runOf[begin + j] != runOf[begin + j - 1])
                    line.runs.push_back(TextRun{"", from.font, from.color});
                line.runs.back().text += encodeUtf8(para.substr(j, 1));
                line.width += advanceAt(j);
            }
            for (const TextRun& piece : line.runs) line.height = std::max(line.height, lineHeight(piece.font));
            out.push_back(std::move(line));
        }
    });
    return out;
}

std::vector<TextPiece> TextMetrics::pieces(std::u32string_view text, const Font& font) {
    std::vector<TextPiece> out;
    out.reserve(text.size());
    forEachPiece(
        text, [&](std::size_t) -> const Font& { return font; },
        [&](std::size_t begin, std::size_t length, double advance) {
            out.push_back(TextPiece{begin, length, advance});
        });
    return out;
}

std::vector<TextPiece> TextMetrics::characters(std::u32string_view text, const Font& font) {
    std::vector<TextPiece> out = pieces(text, font);
    BreakFinder breaks(text);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (kept > 0 && !breaks.startsCharacter(out[i].begin)) {
            out[kept - 1].length += out[i].length;
            out[kept - 1].advance += out[i].advance;
        } else {
            out[kept++] = out[i];
        }
    }
    out.resize(kept);
    return out;
}

std::vector<double> TextMetrics::advances(std::u32string_view text, const Font& font) {
    return advancesOf(text, [&](std::size_t) -> const Font& { return font; });
}

double TextMetrics::widthOf(std::string_view utf8, const Font& font) {
    double w = 0;
    const std::u32string text = decodeUtf8(utf8);
    forEachPiece(
        text, [&](std::size_t) -> const Font& { return font; }, [&](std::size_t, std::size_t, double a) { w += a; });
    return w;
}

Size TextMetrics::measure(std::string_view utf8, const Font& font, double maxWidth, int maxLines, LineBreakMode mode) {
    if (utf8.empty()) return Size{0, 0};
    return measureLines(lines(utf8, font, maxWidth, mode), font, maxWidth, maxLines);
}

Size TextMetrics::measureLines(const std::vector<std::string>& lines, const Font& font, double maxWidth, int maxLines) {
    std::size_t shown = lines.size();
    if (maxLines > 0) shown = std::min(shown, static_cast<std::size_t>(maxLines));
    double w = 0;
    for (std::size_t i = 0; i < shown; ++i) w = std::max(w, widthOf(lines[i], font));
    if (maxWidth > 0) w = std::min(w, maxWidth);
    return Size{std::ceil(w), lineHeight(font) * static_cast<double>(shown)};
}

Size TextMetrics::sizeWithFontConstrainedToSize(std::string_view utf8, const Font& font, Size box, LineBreakMode mode) {
    Size s = measure(utf8, font, box.width, 0, mode);
    if (box.height > 0 && s.height > box.height) {
        double lh = lineHeight(font);
        s.height = std::max(lh, std::floor(box.height / lh) * lh);
    }
    return s;
}

std::string TextMetrics::truncate(std::string_view utf8, const Font& font, double maxWidth, LineBreakMode mode) {
    if (maxWidth <= 0 || widthOf(utf8, font) <= maxWidth) return std::string(utf8);
    // Cut between characters, as a line or a caret, so none is cut apart.
    const std::u32string t = decodeUtf8(utf8);
    const std::vector<TextPiece> ps = characters(t, font);
    const std::size_t n = ps.size();
    // The text of characters [from, to).
    auto text = [&](std::size_t from, std::size_t to) {
        if (from >= to) return std::u32string();
        return t.substr(ps[from].begin, ps[to - 1].begin + ps[to - 1].length - ps[from].begin);
    };
    const char32_t ell = U'\u2026';
    double ew = advance(ell, font);
    if (mode == LineBreakMode::Clip || mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap) {
        std::size_t kept = 0;
        double w = 0;
        for (; kept < n && w + ps[kept].advance <= maxWidth; ++kept) w += ps[kept].advance;
        return encodeUtf8(text(0, kept));
    }
    auto widthOfRange = [&](std::size_t a, std::size_t b) {
        double w = 0;
        for (std::size_t i = a; i < b; ++i) w += ps[i].advance;
        return w;
    };
    double room = maxWidth - ew;
    if (mode == LineBreakMode::TruncatingTail) {
        std::size_t kept = 0;
        while (kept < n && widthOfRange(0, kept + 1) <= room) ++kept;
        return encodeUtf8(text(0, kept) + ell);
    }
    if (mode == LineBreakMode::TruncatingHead) {
        std::size_t kept = 0;
        while (kept < n && widthOfRange(n - kept - 1, n) <= room) ++kept;
        return encodeUtf8(std::u32string(1, ell) + text(n - kept, n));
    }
    // Middle: keep as much of both ends as fits, the head taking the odd character.
    std::size_t head = 0, tail = 0;
    while (head + tail < n) {
        bool takeHead = head <= tail;
        double w = widthOfRange(0, head + (takeHead ? 1 : 0)) + widthOfRange(n - tail - (takeHead ? 0 : 1), n);
        if (w > room) break;
        takeHead ? ++head : ++tail;
    }
    return encodeUtf8(text(0, head) + ell + text(n - tail, n));
}

LineCache::Lines LineCache::lines(std::string_view utf8, const Font& font, double maxWidth, LineBreakMode mode) const {
    if (maxWidth < 0) maxWidth = 0;
    for (const Entry& e : entries_)
        if (e.lines && e.width == maxWidth && e.mode == mode && e.font == font && e.text == utf8) return e.lines;
    auto broken = std::make_shared<const std::vector<std::string>>(TextMetrics::lines(utf8, font, maxWidth, mode));
    Entry& e = entries_[next_];
    next_ = (next_ + 1) % entries_.size();
    e.text.assign(utf8);
    e.font = font;
    e.width = maxWidth;
    e.mode = mode;
    e.lines = broken;
    return broken;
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
            if ((cc >> 6) != 2) {
                ok = false;
                break;
            }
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
    for (char32_t c : s) appendUtf8(out, c);
    return out;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t n = 0;
    for (char32_t c : decodeUtf8(utf8)) n += c >= 0x10000 ? 2 : 1;
    return n;
}

namespace {

// A text for ICU, with a way back from ICU's offsets to the kit's UTF-16 ones (which count a
// code point past U+10FFFF as two units where ICU sees one replacement character).
struct IcuText {
    explicit IcuText(std::string_view utf8) : text(decodeUtf8(utf8)), utf16(toUtf16(text)) {
        icu.reserve(text.size() + 1);
        kit.reserve(text.size() + 1);
        std::size_t a = 0, b = 0;
        for (char32_t c : text) {
            icu.push_back(a);
            kit.push_back(b);
            a += c >= 0x10000 && c <= 0x10FFFF ? 2 : 1;
            b += c >= 0x10000 ? 2 : 1;
        }
        icu.push_back(a);
        kit.push_back(b);
    }
    // The kit's offset of an ICU offset (inside a pair: the pair's start).
    std::size_t fromIcu(std::int32_t offset) const {
        const auto at = static_cast<std::size_t>(std::max<std::int32_t>(0, offset));
        const auto it = std::upper_bound(icu.begin(), icu.end(), at);
        return kit[static_cast<std::size_t>(it - icu.begin()) - 1];
    }
    // ICU's offset of a kit offset (inside a pair: the pair's start).
    std::int32_t toIcu(std::size_t offset) const {
        const auto it = std::upper_bound(kit.begin(), kit.end(), offset);
        return static_cast<std::int32_t>(icu[static_cast<std::size_t>(it - kit.begin()) - 1]);
    }

    std::u32string text;
    std::u16string utf16;
    std::vector<std::size_t> icu, kit;
};

}  // namespace

std::vector<std::size_t> characterBoundaries(std::string_view utf8) {
    const IcuText t(utf8);
    icu::BreakIterator* it = t.text.empty() ? nullptr : iterating(Breaks::CaretStops, t.utf16);
    if (!it) return t.kit;  // without ICU's rules, every code point
    std::vector<std::size_t> out;
    for (std::int32_t at = it->first(); at != icu::BreakIterator::DONE; at = it->next()) out.push_back(t.fromIcu(at));
    return out;
}

Range wordRangeAt(std::string_view utf8, std::size_t position) {
    const IcuText t(utf8);
    const std::size_t end = t.kit.back();
    if (end == 0) return Range{};
    icu::BreakIterator* it = iterating(Breaks::Words, t.utf16);
    if (!it) return Range{0, end};
    const std::int32_t at = t.toIcu(std::min(position, end - 1));
    std::int32_t after = it->following(at);
    if (after == icu::BreakIterator::DONE) after = static_cast<std::int32_t>(t.utf16.size());
    std::int32_t before = it->preceding(after);
    if (before == icu::BreakIterator::DONE) before = 0;
    const std::size_t from = t.fromIcu(before), to = t.fromIcu(after);
    return Range{from, to - from};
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
    const std::vector<std::size_t> stops = characterBoundaries(utf8);
    if (stops.size() < 2) return Range{};
    return Range{stops[stops.size() - 2], stops.back() - stops[stops.size() - 2]};
}

}  // namespace ui

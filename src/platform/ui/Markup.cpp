/*
 * Turns a markup string into styled runs in one left-to-right scan, with a stack of looks whose
 * top applies to the text being read. At a '<' or '&' the scan asks a reader whether a tag or an
 * entity starts there; a reader that returns nothing makes that one character plain text, so bad
 * markup is shown rather than reported. The readers work on views into the caller's string, while
 * the runs own copies. Escaping is the opposite direction and shares no state with the scan.
 */
#include "platform/ui/Markup.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

namespace ui {

namespace {

enum class Tag { Font, Bold };

// One level of the stack. It holds the full look, not just what its tag changed, so closing a tag
// only has to drop entries.
struct Style {
    Font font;
    Color color;
    std::optional<Tag> openedBy;  // none for the label's own look at the bottom
};

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The size test must come first, since std::equal reads b as far as a is long. The casts matter
// because std::tolower is undefined for negative values, which UTF-8 bytes are where char is
// signed.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// A font that is already bold comes back unchanged, so nested bold tags do not add the suffix
// twice. Otherwise a font named "Arial" becomes "Arial-Bold" at the same size.
Font bolder(const Font& font) {
    if (font.isBold()) return font;
    return Font::named(font.name == kSystemFontName ? kBoldSystemFontName : font.name + "-Bold", font.pointSize);
}

std::optional<double> sizeValue(std::string_view v) {
    double size = 0;
    auto [end, error] = std::from_chars(v.data(), v.data() + v.size(), size, std::chars_format::fixed);
    // The whole value must be a number, so "12px" and "1e3" give nothing. Writing !(size > 0)
    // rather than size <= 0 also turns away NaN. A value of "500" passes and is then cut to 200.
    if (error != std::errc() || end != v.data() + v.size() || !(size > 0)) return std::nullopt;
    return std::min(size, kMaxMarkupFontSize);
}

std::optional<Color> colorValue(std::string_view v) {
    if (v.size() != 7 || v[0] != '#') return std::nullopt;
    unsigned rgb = 0;
    // Reading into an unsigned makes a minus sign fail, and the end check demands six hex digits.
    // "#FF8000" reads as 0xFF8000 and splits into 255, 128 and 0.
    auto [end, error] = std::from_chars(v.data() + 1, v.data() + 7, rgb, 16);
    if (error != std::errc() || end != v.data() + 7) return std::nullopt;
    return Color::rgb(static_cast<int>(rgb >> 16), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>(rgb & 0xFF));
}

struct ParsedTag {
    Tag tag;
    bool closing = false;
    std::optional<double> size;
    std::optional<Color> color;
    std::size_t length = 0;  // bytes from '<' to '>' inclusive
};

// A tag of the markup at text[at] == '<', or nothing when the text there is not one.
std::optional<ParsedTag> readTag(std::string_view text, std::size_t at) {
    std::size_t i = at + 1;
    ParsedTag out{};
    if (i < text.size() && text[i] == '/') {
        out.closing = true;
        ++i;
    }
    std::size_t nameStart = i;
    while (i < text.size() && std::isalpha(static_cast<unsigned char>(text[i]))) ++i;
    std::string_view name = text.substr(nameStart, i - nameStart);
    // The whole run of letters must match, so a longer name that merely starts with b is not bold.
    if (equalsIgnoringCase(name, "font")) out.tag = Tag::Font;
    else if (equalsIgnoringCase(name, "b")) out.tag = Tag::Bold;
    else return std::nullopt;
    // Each pass reads one attribute; the only way out with a tag is a '>' outside quotes. Text
    // that ends first is no tag.
    while (true) {
        while (i < text.size() && isSpace(text[i])) ++i;
        if (i >= text.size()) return std::nullopt;
        if (text[i] == '>') break;
        // Closing tags and <b> take no attributes.
        if (out.closing || out.tag == Tag::Bold || (i > 0 && !isSpace(text[i - 1]))) return std::nullopt;
        std::size_t attrStart = i;
        while (i < text.size() && (std::isalpha(static_cast<unsigned char>(text[i])) || text[i] == '-')) ++i;
        std::string_view attr = text.substr(attrStart, i - attrStart);
        // Refuses characters that cannot start a name, such as a digit or a slash, and so also
        // ensures that each pass moves forward.
        if (attr.empty()) return std::nullopt;
        while (i < text.size() && isSpace(text[i])) ++i;
        // Stays empty for an attribute without '=', which then reads as no size or colour. When an
        // attribute is repeated, the last one decides, even if its value does not read.
        std::string_view value;
        if (i < text.size() && text[i] == '=') {
            ++i;
            while (i < text.size() && isSpace(text[i])) ++i;
            if (i >= text.size()) return std::nullopt;
            if (text[i] == '\'' || text[i] == '"') {
                // Only the same quote character closes the value, so a '>' or the other quote may
                // stand inside it.
                std::size_t close = text.find(text[i], i + 1);
                if (close == std::string_view::npos) return std::nullopt;
                value = text.substr(i + 1, close - i - 1);
                i = close + 1;
            } else {
                std::size_t valueStart = i;
                while (i < text.size() && !isSpace(text[i]) && text[i] != '>') ++i;
                value = text.substr(valueStart, i - valueStart);
            }
        }
        // Attributes other than these, and values that do not read, leave the look as it was.
        if (equalsIgnoringCase(attr, "size")) out.size = sizeValue(value);
        else if (equalsIgnoringCase(attr, "color")) out.color = colorValue(value);
    }
    out.length = i - at + 1;
    return out;
}

// The character an entity at text[at] == '&' stands for, and its length.
std::optional<std::pair<std::string, std::size_t>> readEntity(std::string_view text, std::size_t at) {
    static constexpr std::pair<std::string_view, std::string_view> kNamed[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&amp;", "&"}, {"&quot;", "\""}, {"&apos;", "'"}};
    std::string_view rest = text.substr(at);
    // Matching is case-sensitive and includes the semicolon. substr stops at the end of the text,
    // so a cut-off entity simply compares unequal.
    for (const auto& [entity, character] : kNamed)
        if (rest.substr(0, entity.size()) == entity) return std::make_pair(std::string(character), entity.size());
    if (rest.size() < 4 || rest[1] != '#') return std::nullopt;
    const bool hex = rest[2] == 'x' || rest[2] == 'X';
    const std::size_t digits = hex ? 3 : 2;
    const std::size_t semicolon = rest.find(';', digits);
    // At most seven digits are let through, enough for the highest code point (1114111) and too
    // few to overflow a 32-bit unsigned in either base.
    if (semicolon == std::string_view::npos || semicolon == digits || semicolon - digits > 7) return std::nullopt;
    unsigned value = 0;
    auto [end, error] = std::from_chars(rest.data() + digits, rest.data() + semicolon, value, hex ? 16 : 10);
    if (error != std::errc() || end != rest.data() + semicolon) return std::nullopt;
    // Zero, surrogates and values past the Unicode range are not characters, so the entity stays
    // as typed.
    if (value == 0 || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
    const char32_t c = value;
    // The semicolon's index counts from '&', so one more is the full length: for "&#65;" it is 4,
    // giving "A" and 5 bytes.
    return std::make_pair(encodeUtf8(std::u32string_view(&c, 1)), semicolon + 1);
}

}  // namespace

std::vector<TextRun> parseMarkup(std::string_view markup, const Font& font, Color color) {
    // The bottom entry has no openedBy, so no closing tag can match it and styles.back() stays
    // valid throughout.
    std::vector<Style> styles{Style{font, color, std::nullopt}};
    std::vector<TextRun> runs;
    auto emit = [&](std::string_view piece) {
        if (piece.empty()) return;
        const Style& now = styles.back();
        if (!runs.empty() && runs.back().font == now.font && runs.back().color == now.color) runs.back().text += piece;
        else runs.push_back(TextRun{std::string(piece), now.font, now.color});
    };
    std::size_t i = 0;
    while (i < markup.size()) {
        if (markup[i] == '<') {
            if (auto tag = readTag(markup, i)) {
                if (!tag->closing) {
                    // Starts from the current look, so whatever the tag does not set is inherited
                    // from the level around it.
                    Style next = styles.back();
                    next.openedBy = tag->tag;
                    if (tag->tag == Tag::Bold) next.font = bolder(next.font);
                    if (tag->size) next.font.pointSize = *tag->size;
                    if (tag->color) next.color = *tag->color;
                    styles.push_back(std::move(next));
                    i += tag->length;
                    continue;
                }
                // A closing tag ends the innermost open one of its kind and what it holds.
                auto open = std::find_if(styles.rbegin(), styles.rend(),
                                         [&](const Style& s) { return s.openedBy == tag->tag; });
                if (open != styles.rend()) {
                    // A reverse iterator's base() is one past its element, hence the prev. With a
                    // font tag open and a bold one inside it, closing the font drops both; a later
                    // closing bold tag finds nothing open and becomes text.
                    styles.erase(std::prev(open.base()), styles.end());
                    i += tag->length;
                    continue;
                }
            }
            // Also reached by a closing tag with nothing open. Only the '<' is consumed, so a real
            // tag further along is still found.
            emit("<");
            ++i;
        } else if (markup[i] == '&') {
            if (auto entity = readEntity(markup, i)) {
                // The decoded character goes straight to the output and is not scanned again, so
                // an escaped '<' cannot open a tag.
                emit(entity->first);
                i += entity->second;
            } else {
                emit("&");
                ++i;
            }
        } else {
            // With no further '<' or '&' the search gives npos, the largest size_t, and min brings
            // it back to the end of the text.
            const std::size_t next = std::min(markup.find_first_of("<&", i), markup.size());
            emit(markup.substr(i, next - i));
            i = next;
        }
    }
    return runs;
}

std::string escapeMarkup(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    // Works from the input alone, so the '&' of an entity just written is not escaped a second
    // time.
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        default: out += c;
        }
    }
    return out;
}

}  // namespace ui

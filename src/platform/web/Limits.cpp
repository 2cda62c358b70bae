#include "platform/web/Limits.h"

#include "platform/net/TextUtil.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <unordered_map>

#include "platform/foundation/Log.h"

namespace web {

using net::detail::lower;

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAlpha(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

bool oneOf(const std::string& name, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// Elements that never hold anything.
bool isVoid(const std::string& name) {
    return oneOf(name, {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
                        "track", "wbr", "keygen", "basefont", "bgsound", "frame"});
}

// Elements whose text runs to their end tag, markup unread.
bool isRawText(const std::string& name) {
    return oneOf(name, {"script", "style", "textarea", "title", "xmp", "iframe", "noembed", "noframes", "plaintext"});
}

// Inline elements, which an implied end looks past.
bool isPhrasing(const std::string& name) {
    return oneOf(name, {"a",      "abbr",   "b",   "bdi",  "bdo",  "big", "cite", "code",  "dfn",   "em",
                        "font",   "i",      "kbd", "mark", "nobr", "q",   "s",    "samp",  "small", "span",
                        "strike", "strong", "sub", "sup",  "tt",   "u",   "var",  "label", "time",  "data"});
}

// The open element a start tag ends without an end tag (a new paragraph ends the open one,
// a new row the cells of the last): its depth from the top of the stack, or none. The look
// goes no deeper than the tree builder's does; past 64 elements it counts the new one on
// top, which counts no less than the builder nests.
std::optional<std::size_t> impliedEnd(const std::string& name, const std::vector<std::string>& open,
                                      const std::unordered_map<std::string, int>& openCount) {
    std::vector<const char*> closes;
    enum class Reach { Phrasing, ParagraphToo, Cell, Row, Section, Table } reach;
    if (name == "p") closes = {"p"}, reach = Reach::Phrasing;
    else if (name == "li") closes = {"li"}, reach = Reach::ParagraphToo;
    else if (name == "dt" || name == "dd") closes = {"dt", "dd"}, reach = Reach::ParagraphToo;
    else if (name == "option" || name == "optgroup") closes = {"option", "optgroup"}, reach = Reach::Phrasing;
    else if (name == "td" || name == "th") closes = {"td", "th"}, reach = Reach::Cell;
    else if (name == "tr") closes = {"tr"}, reach = Reach::Row;
    else if (name == "thead" || name == "tbody" || name == "tfoot")
        closes = {"thead", "tbody", "tfoot"}, reach = Reach::Section;
    else if (name == "table") closes = {"table"}, reach = Reach::Table;  // a table in a table's rows, not in a cell
    else return std::nullopt;
    const bool anyOpen = std::any_of(closes.begin(), closes.end(), [&](const char* n) {
        auto it = openCount.find(n);
        return it != openCount.end() && it->second > 0;
    });
    if (!anyOpen) return std::nullopt;
    for (std::size_t d = 0; d < open.size() && d < 64; ++d) {
        const std::string& el = open[open.size() - 1 - d];
        if (std::any_of(closes.begin(), closes.end(), [&](const char* n) { return el == n; })) return d;
        bool passes = false;
        switch (reach) {
        case Reach::Phrasing: passes = isPhrasing(el); break;
        case Reach::ParagraphToo: passes = isPhrasing(el) || el == "p"; break;
        case Reach::Cell: passes = el != "tr" && el != "table"; break;
        case Reach::Row: passes = !oneOf(el, {"table", "thead", "tbody", "tfoot"}); break;
        case Reach::Section: passes = el != "table"; break;
        case Reach::Table: passes = oneOf(el, {"thead", "tbody", "tfoot", "tr", "colgroup"}); break;
        }
        if (!passes) return std::nullopt;
    }
    return std::nullopt;
}

// The words the text makes: runs of letters and of blanks, and each CJK character (whose
// UTF-8 lead bytes 0xE3 to 0xE9 start U+3000 to U+9FFF).
std::size_t wordsIn(std::string_view text) {
    std::size_t n = 0;
    int kind = 0;  // 0 none, 1 blank, 2 letters
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0xE3 && b <= 0xE9) ++n;
        const int k = isSpace(ch) ? 1 : 2;
        if (k != kind || ch == '\n') ++n;
        kind = k;
    }
    return n;
}

// Where the value of an attribute sits in a start tag's text (offset and length, quotes
// left out; offset npos for one without a value); nullopt when absent. The first of two
// like-named attributes counts.
std::optional<std::pair<std::size_t, std::size_t>> attributeAt(std::string_view tag, std::string_view name) {
    std::size_t i = 0;
    while (i < tag.size()) {
        while (i < tag.size() && (isSpace(tag[i]) || tag[i] == '/')) ++i;
        const std::size_t start = i;
        while (i < tag.size() && !isSpace(tag[i]) && tag[i] != '=' && tag[i] != '/') ++i;
        const std::string key = lower(tag.substr(start, i - start));
        while (i < tag.size() && isSpace(tag[i])) ++i;
        std::pair<std::size_t, std::size_t> value{std::string_view::npos, 0};
        if (i < tag.size() && tag[i] == '=') {
            ++i;
            while (i < tag.size() && isSpace(tag[i])) ++i;
            if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
                const char q = tag[i++];
                const std::size_t end = std::min(tag.find(q, i), tag.size());
                value = {i, end - i};
                i = end == tag.size() ? end : end + 1;
            } else {
                const std::size_t s = i;
                while (i < tag.size() && !isSpace(tag[i])) ++i;
                value = {s, i - s};
            }
        }
        if (key == name) return value;
        if (start == i) ++i;
    }
    return std::nullopt;
}

std::optional<std::string> attribute(std::string_view tag, std::string_view name) {
    const auto at = attributeAt(tag, name);
    if (!at) return std::nullopt;
    return at->first == std::string_view::npos ? std::string() : std::string(tag.substr(at->first, at->second));
}

// An attribute's text with its numeric character references read ("&#49;" is "1"), as the
// tree builder reads it before the engine sees the number.
std::string withNumericReferences(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 2 < text.size() && text[i + 1] == '#') {
            const bool hex = text[i + 2] == 'x' || text[i + 2] == 'X';
            std::size_t j = i + (hex ? 3 : 2);
            unsigned long code = 0;
            const std::size_t digits = j;
            while (j < text.size() && (hex ? std::isxdigit(static_cast<unsigned char>(text[j])) != 0
                                           : std::isdigit(static_cast<unsigned char>(text[j])) != 0)) {
                const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[j])));
                if (code < 0x110000)
                    code = code * (hex ? 16 : 10) + static_cast<unsigned long>(c <= '9' ? c - '0' : c - 'a' + 10);
                ++j;
            }
            if (j > digits) {
                // Only a digit, a sign or a blank can change the number read; anything else
                // ends it the same way the reference's own '&' does.
                out += code < 0x80 ? static_cast<char>(code) : '?';
                i = j < text.size() && text[j] == ';' ? j : j - 1;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

// A number of a table's structure as the browser reads it (the rules for non-negative
// integers: blanks, an optional '+', digits up to the first other character), nullopt
// when there is none.
std::optional<long long> nonNegativeInteger(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    if (i < text.size() && text[i] == '+') ++i;
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    long long n = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        n = std::min(n * 10 + (text[i] - '0'), 1LL << 40);
    return n;
}

// The numbers that size a table, each within what browsers take: a column span 1 to 1000,
// a row span 0 to 65534 (0 reaches the end of its rows).
struct SpanRule {
    const char* element;
    const char* attribute;
    long long least, most, fallback;
};
constexpr SpanRule kSpanRules[] = {
    {"td", "colspan", 1, 1000, 1},  {"th", "colspan", 1, 1000, 1}, {"td", "rowspan", 0, 65534, 1},
    {"th", "rowspan", 0, 65534, 1}, {"col", "span", 1, 1000, 1},   {"colgroup", "span", 1, 1000, 1},
};

// The fixes that write a start tag's spans as the numbers browsers take; `at` is where the
// tag's text starts in the markup.
void clampSpans(const std::string& name, std::string_view tag, std::size_t at, std::vector<MarkupFix>& fixes) {
    for (const SpanRule& rule : kSpanRules) {
        if (name != rule.element) continue;
        const auto value = attributeAt(tag, rule.attribute);
        if (!value || value->first == std::string_view::npos) continue;
        const std::string_view written = tag.substr(value->first, value->second);
        const auto n = nonNegativeInteger(withNumericReferences(written));
        const long long taken = !n || (*n == 0 && rule.least > 0) ? rule.fallback
                                                                  : std::clamp(*n, rule.least, rule.most);
        std::string text = std::to_string(taken);
        if (text != written) fixes.push_back({at + value->first, value->second, std::move(text)});
    }
}

}  // namespace

ui::Error pageError(PageErrorCode code) {
    switch (code) {
    case kPageTooLarge:
        return {kPageErrorDomain, code, "The page is larger than " + std::to_string(kMaxDocumentBytes >> 20) + " MB"};
    case kPageTooDeep:
        return {kPageErrorDomain, code, "The page nests its elements more than " + std::to_string(kMaxDepth) + " deep"};
    case kPageTooManyNodes:
        return {kPageErrorDomain, code, "The page has more than " + std::to_string(kMaxNodes) + " elements and words"};
    case kPageTooManyStyleRules:
        return {kPageErrorDomain, code,
                "The page's style sheets have more than " + std::to_string(kMaxStyleRules) + " rules"};
    case kPageContentNotShown: return {kPageErrorDomain, code, "The page's content cannot be shown"};
    case kPageTablesTooDeep:
        return {kPageErrorDomain, code,
                "The page nests its tables more than " + std::to_string(kMaxTableDepth) + " deep"};
    case kPageTooSlow: {
        const PageBudget budget;
        return {kPageErrorDomain, code,
                "The page takes more than " + fnd::concat(budget.cpuSeconds) + " s of processor time to lay out"};
    }
    case kPageTooMuchMemory: {
        const PageBudget budget;
        return {kPageErrorDomain, code,
                "The page needs more than " + std::to_string(budget.memoryBytes >> 20) + " MB to lay out"};
    }
    }
    return {kPageErrorDomain, code, "The page cannot be shown"};
}

std::string withFixes(std::string_view html, const std::vector<MarkupFix>& fixes) {
    std::string out;
    out.reserve(html.size());
    std::size_t from = 0;
    for (const MarkupFix& fix : fixes) {
        if (fix.at < from || fix.at + fix.length > html.size()) continue;
        out.append(html.substr(from, fix.at - from));
        out += fix.text;
        from = fix.at + fix.length;
    }
    out.append(html.substr(from));
    return out;
}

std::size_t countStyleRules(std::string_view css) {
    std::size_t n = 0;
    int depth = 0;
    for (std::size_t i = 0; i < css.size(); ++i) {
        const char c = css[i];
        if (c == '/' && i + 1 < css.size() && css[i + 1] == '*') {
            const std::size_t end = css.find("*/", i + 2);
            if (end == std::string_view::npos) break;
            i = end + 1;
        } else if (c == '{') {
            if (depth == 0) ++n;
            ++depth;
        } else if (c == '}') {
            depth = std::max(0, depth - 1);
        } else if (c == ',' && depth == 0) {
            ++n;
        }
    }
    return n;
}

PageSurvey surveyPage(std::string_view html) {
    PageSurvey out;
    std::vector<std::string> open;
    std::unordered_map<std::string, int> openCount;
    std::size_t nodes = 0, rules = 0;
    auto fail = [&](PageErrorCode code) {
        out.error = pageError(code);
        return out;
    };
    std::size_t i = 0, textStart = 0;
    while (i < html.size()) {
        if (html[i] != '<') {
            ++i;
            continue;
        }
        nodes += wordsIn(html.substr(textStart, i - textStart));
        const bool end = i + 1 < html.size() && html[i + 1] == '/';
        const std::size_t nameAt = i + (end ? 2 : 1);
        if (html.compare(i, 4, "<!--") == 0) {
            const std::size_t close = html.find("-->", i + 4);
            i = close == std::string_view::npos ? html.size() : close + 3;
            textStart = i;
            continue;
        }
        if (nameAt >= html.size() || !isAlpha(html[nameAt])) {
            // "<!DOCTYPE", "<?xml", "</ >": up to the next '>'; a lone '<' is text.
            if (nameAt < html.size() && (html[i + 1] == '!' || html[i + 1] == '?' || end)) {
                const std::size_t close = html.find('>', i);
                i = close == std::string_view::npos ? html.size() : close + 1;
                textStart = i;
            } else {
                ++i;
            }
            continue;
        }
        std::size_t j = nameAt;
        while (j < html.size() && !isSpace(html[j]) && html[j] != '>' && html[j] != '/') ++j;
        const std::string name = lower(html.substr(nameAt, j - nameAt));
        // The tag's end, past quoted attribute values.
        char quote = 0;
        std::size_t k = j;
        for (; k < html.size(); ++k) {
            const char c = html[k];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                if (k > 0 && (html[k - 1] == '=' || isSpace(html[k - 1]))) quote = c;
            } else if (c == '>') {
                break;
            }
        }
        const std::string_view tag = html.substr(j, std::min(k, html.size()) - j);
        i = k < html.size() ? k + 1 : html.size();
        textStart = i;
        if (end) {
            // An end tag closes its element only within the scope the tree builder keeps
            // (a cell or a table ends it), else it is ignored.
            if (openCount[name] == 0) continue;
            for (std::size_t d = 0; d < open.size() && d < 64; ++d) {
                const std::string& el = open[open.size() - 1 - d];
                if (el == name) {
                    for (std::size_t n = 0; n <= d; ++n) {
                        --openCount[open.back()];
                        open.pop_back();
                    }
                    break;
                }
                if (oneOf(el, {"table", "td", "th", "caption", "marquee", "object", "applet", "template", "html"}))
                    break;
            }
            continue;
        }
        ++nodes;
        clampSpans(name, tag, j, out.fixes);
        if (name == "link") {
            const auto rel = attribute(tag, "rel");
            const auto href = attribute(tag, "href");
            if (rel && href && lower(*rel).find("stylesheet") != std::string::npos &&
                out.styleSheets.size() < kMaxStyleSheets)
                out.styleSheets.push_back(*href);
        }
        if (isRawText(name)) {
            // Everything up to "</name" is the element's text.
            std::size_t close = i;
            while (true) {
                close = html.find("</", close);
                if (close == std::string_view::npos || lower(html.substr(close + 2, name.size())) == name) break;
                close += 2;
            }
            const std::string_view text = html.substr(
                i, close == std::string_view::npos ? std::string_view::npos : close - i);
            if (name == "style") rules += countStyleRules(text);
            else if (name != "script") nodes += wordsIn(text);
            i = close == std::string_view::npos ? html.size() : close;
            textStart = i;
            if (rules > kMaxStyleRules) return fail(kPageTooManyStyleRules);
            continue;
        }
        if (nodes > kMaxNodes) return fail(kPageTooManyNodes);
        const bool foreign = name == "svg" || name == "math" || openCount["svg"] > 0 || openCount["math"] > 0;
        if (isVoid(name) || (foreign && !tag.empty() && tag.back() == '/')) continue;
        if (auto depth = impliedEnd(name, open, openCount))
            for (std::size_t n = 0; n <= *depth; ++n) {
                --openCount[open.back()];
                open.pop_back();
            }
        open.push_back(name);
        ++openCount[name];
        if (static_cast<int>(open.size()) > kMaxDepth) return fail(kPageTooDeep);
        // Tables in tables, at once; the built page is checked again, with its style.
        if (name == "table" && openCount["table"] > kMaxTableDepth) return fail(kPageTablesTooDeep);
    }
    nodes += wordsIn(html.substr(std::min(textStart, html.size())));
    if (nodes > kMaxNodes) return fail(kPageTooManyNodes);
    return out;
}

}  // namespace web

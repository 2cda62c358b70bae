// XML property lists through libxml2's SAX interface: the value is built as the elements
// come, so nothing of the document is kept but the value, and the bounds are checked as it
// grows. The parser reads without network, DTD or entities, within its own limits (depth,
// names, texts), as UTF-8 whatever the document says; what it would build at a cost past the
// square of its size before a callback could stop it is refused on the bytes first
// (markupFault).
#include <libxml/encoding.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/foundation/Base64.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListReaders.h"
#include "platform/foundation/Utf8.h"

namespace fnd::plist {

namespace {

enum class Element { Plist, Array, Dict, Key, String, Integer, Real, True, False, Date, Data };

constexpr std::pair<std::string_view, Element> kElements[] = {
    {"plist", Element::Plist},   {"array", Element::Array},     {"dict", Element::Dict}, {"key", Element::Key},
    {"string", Element::String}, {"integer", Element::Integer}, {"real", Element::Real}, {"true", Element::True},
    {"false", Element::False},   {"date", Element::Date},       {"data", Element::Data},
};

std::optional<Element> elementNamed(std::string_view name) {
    for (const auto& [n, e] : kElements)
        if (n == name) return e;
    return std::nullopt;
}

std::string_view nameOf(Element element) {
    for (const auto& [n, e] : kElements)
        if (e == element) return n;
    return {};
}

bool isContainer(Element e) { return e == Element::Array || e == Element::Dict; }
// Elements whose text is their value.
bool holdsText(Element e) {
    return e != Element::Plist && !isContainer(e) && e != Element::True && e != Element::False;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string_view trimmed(std::string_view t) {
    while (!t.empty() && isBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back())) t.remove_suffix(1);
    return t;
}

// "line N" of the byte at `at`.
std::string lineOf(std::string_view bytes, std::size_t at) {
    return "line " +
           std::to_string(1 + std::count(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), '\n'));
}

template <class Number>
bool wholly(std::string_view t, Number& n) {
    const auto [end, failure] = std::from_chars(t.data(), t.data() + t.size(), n);
    return failure == std::errc{} && end == t.data() + t.size();
}

// Negative integers as 64-bit signed, others up to 2^64 - 1, kept in the same 64 bits.
std::optional<Value> integerIn(std::string_view t) {
    t = trimmed(t);
    if (!t.empty() && t.front() == '-') {
        std::int64_t n = 0;
        return wholly(t, n) ? std::optional(Value(n)) : std::nullopt;
    }
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    std::uint64_t u = 0;
    return wholly(t, u) ? std::optional(Value(static_cast<std::int64_t>(u))) : std::nullopt;
}

// libplist writes infinities as "+infinity" and "-infinity".
std::optional<Value> realIn(std::string_view t) {
    t = trimmed(t);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double d = 0;
    return wholly(t, d) ? std::optional(Value(d)) : std::nullopt;
}

// "2001-01-01T00:00:00Z", as seconds since 1970.
std::optional<Value> dateIn(std::string_view t) {
    t = trimmed(t);
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != 'Z')
        return std::nullopt;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!wholly(t.substr(0, 4), year) || !wholly(t.substr(5, 2), month) || !wholly(t.substr(8, 2), day) ||
        !wholly(t.substr(11, 2), hour) || !wholly(t.substr(14, 2), minute) || !wholly(t.substr(17, 2), second))
        return std::nullopt;
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    const auto days = sys_days(date).time_since_epoch().count();
    return Value(static_cast<double>(days) * 86400 + hour * 3600 + minute * 60 + second);
}

class XmlReader {
public:
    std::optional<Value> read(std::string_view bytes, std::string& why, Mended& mended);

private:
    struct Frame {
        explicit Frame(Element e) : element(e) {}
        Element element;
        ValueList list;                  // an array's values
        ValueMap map;                    // a dictionary's
        std::optional<std::string> key;  // a dictionary's key waiting for its value
        std::string text;                // what an element of text holds
    };

    static XmlReader& of(void* ctx) { return *static_cast<XmlReader*>(ctx); }
    static void started(void* ctx, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri, int namespaces,
                        const xmlChar**, int attributes, int, const xmlChar** attribute);
    static void ended(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*);
    static void text(void* ctx, const xmlChar* bytes, int length);
    static void entity(void* ctx, const xmlChar*);
    static void declared(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*);
    static void declaredUnparsed(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*);
    static void failed(void* ctx, xmlErrorPtr error);

    void start(std::string_view name, bool qualified, std::string_view attribute, bool namespaces);
    void end();
    void refuse(std::string why);
    std::optional<Value> valueOf(Frame& f);

    xmlParserCtxtPtr ctxt_ = nullptr;
    std::vector<Frame> frames_;
    std::optional<Value> root_;
    std::size_t objects_ = 0, containers_ = 0, textBytes_ = 0;
    std::optional<std::string> refused_;
};

void XmlReader::refuse(std::string why) {
    if (refused_) return;
    refused_ = std::move(why);
    xmlStopParser(ctxt_);
}

// The look before the parser lets a tag hold one attribute at most (or one namespace
// declaration): its name goes to start(), with its prefix.
void XmlReader::started(void* ctx, const xmlChar* name, const xmlChar* prefix, const xmlChar* uri, int namespaces,
                        const xmlChar**, int attributes, int, const xmlChar** attribute) {
    std::string attributeName;
    if (attributes > 0) {
        if (attribute[1]) attributeName = reinterpret_cast<const char*>(attribute[1]) + std::string(":");
        attributeName += reinterpret_cast<const char*>(attribute[0]);
    }
    of(ctx).start(reinterpret_cast<const char*>(name), prefix || uri, attributeName, namespaces > 0);
}

void XmlReader::ended(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) { of(ctx).end(); }

void XmlReader::text(void* ctx, const xmlChar* bytes, int length) {
    XmlReader& r = of(ctx);
    if (r.refused_ || r.frames_.empty()) return;
    Frame& top = r.frames_.back();
    const std::string_view t(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    if (!holdsText(top.element)) {
        if (!trimmed(t).empty()) r.refuse(notAPropertyList("text where a value belongs"));
    } else if (t.size() > kMaxPropertyListTextBytes - r.textBytes_) {
        r.refuse(tooManyBytes());
    } else {
        r.textBytes_ += t.size();
        top.text.append(t);
    }
}

// No entity is declared (the DTD is never read, one of the document's own is refused), so a
// reference to one names nothing.
void XmlReader::entity(void* ctx, const xmlChar*) { of(ctx).refuse(notAPropertyList("a reference to an entity")); }
void XmlReader::declared(void* ctx, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*) {
    of(ctx).refuse(notAPropertyList("an entity declared"));
}
void XmlReader::declaredUnparsed(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*) {
    of(ctx).refuse(notAPropertyList("an entity declared"));
}

// Errors, not warnings: a document that is not well-formed, an entity never declared.
void XmlReader::failed(void* ctx, xmlErrorPtr error) {
    if (!error || error->level < XML_ERR_ERROR) return;
    std::string message = error->message ? error->message : "";
    while (!message.empty() && isBlank(message.back())) message.pop_back();
    of(ctx).refuse(notAPropertyList("line " + std::to_string(error->line) + ": " + shownInLog(message)));
}

void XmlReader::start(std::string_view name, bool qualified, std::string_view attribute, bool namespaces) {
    if (refused_) return;
    const std::optional<Element> e = qualified ? std::nullopt : elementNamed(name);
    if (!e) return refuse(notAPropertyList("an element <" + shownInLog(name, 40) + ">"));
    // No writer of ours declares a namespace or gives an element an attribute but <plist> its
    // version.
    if (namespaces) return refuse(notAPropertyList("a namespace declared in <" + std::string(name) + ">"));
    if (!attribute.empty() && (*e != Element::Plist || attribute != "version"))
        return refuse(
            notAPropertyList("an attribute " + shownInLog(attribute, 40) + " in <" + std::string(name) + ">"));
    if (frames_.empty()) {
        if (*e != Element::Plist) return refuse(notAPropertyList("no <plist> around the value"));
        frames_.emplace_back(*e);
        return;
    }
    const Frame& top = frames_.back();
    if (*e == Element::Plist) return refuse(notAPropertyList("a <plist> inside another"));
    switch (top.element) {
    case Element::Plist:
        if (root_ || *e == Element::Key) return refuse(notAPropertyList("more than one value in <plist>"));
        break;
    case Element::Array:
        if (*e == Element::Key) return refuse(notAPropertyList("a key outside a dictionary"));
        break;
    case Element::Dict:
        if ((*e == Element::Key) == top.key.has_value())
            return refuse(notAPropertyList(top.key ? "two keys in a row" : "a value without its key"));
        break;
    default: return refuse(notAPropertyList("an element inside a value"));
    }
    if (++objects_ > kMaxPropertyListObjects) return refuse(tooManyObjects());
    if (isContainer(*e) && ++containers_ > kMaxPropertyListNesting) return refuse(tooDeep());
    frames_.emplace_back(*e);
}

void XmlReader::end() {
    if (refused_ || frames_.empty()) return;
    Frame f = std::move(frames_.back());
    frames_.pop_back();
    if (f.element == Element::Plist) {
        if (!root_) refuse(notAPropertyList("no value in <plist>"));
        return;
    }
    if (isContainer(f.element)) --containers_;
    if (f.key) return refuse(notAPropertyList("a key without its value"));
    Frame& parent = frames_.back();
    if (f.element == Element::Key) {
        parent.key = std::move(f.text);
        return;
    }
    std::optional<Value> v = valueOf(f);
    if (!v) return refuse(notAPropertyList("<" + std::string(nameOf(f.element)) + "> that holds none"));
    if (parent.element == Element::Plist) {
        root_ = std::move(v);
    } else if (parent.element == Element::Array) {
        parent.list.push_back(std::move(*v));
    } else {
        // A key given twice holds the later value.
        parent.map.insert_or_assign(std::move(*parent.key), std::move(*v));
        parent.key.reset();
    }
}

std::optional<Value> XmlReader::valueOf(Frame& f) {
    switch (f.element) {
    case Element::Array: return Value(std::move(f.list));
    case Element::Dict: return Value(std::move(f.map));
    case Element::String: return Value(std::move(f.text));
    case Element::Integer: return integerIn(f.text);
    case Element::Real: return realIn(f.text);
    case Element::True: return Value(true);
    case Element::False: return Value(false);
    case Element::Date: return dateIn(f.text);
    case Element::Data:
        if (auto bytes = base64Decode(f.text)) return Value(std::move(*bytes));
        return std::nullopt;
    default: return std::nullopt;
    }
}

// The parser takes its bytes a piece at a time, so it never holds a copy of the whole file.
struct Pieces {
    std::string_view rest;
    static int next(void* context, char* buffer, int length) {
        auto& p = *static_cast<Pieces*>(context);
        const std::size_t n = std::min(p.rest.size(), static_cast<std::size_t>(std::max(length, 0)));
        std::memcpy(buffer, p.rest.data(), n);
        p.rest.remove_prefix(n);
        return static_cast<int>(n);
    }
};

struct ContextFree {
    void operator()(xmlParserCtxtPtr c) const { xmlFreeParserCtxt(c); }
};

// What markupFault found, as the reason a line gives.
std::string refusal(std::string_view bytes, const MarkupFault& fault) {
    if (fault.kind == MarkupFault::Kind::Encoding) return notAPropertyList("bytes of another encoding than UTF-8");
    // XML holds no NUL, not even as a reference: said with where it is.
    if (fault.kind == MarkupFault::Kind::Nul) return notAPropertyList("a NUL byte at byte " + std::to_string(fault.at));
    return notAPropertyList(lineOf(bytes, fault.at) + ": " +
                            (fault.kind == MarkupFault::Kind::InternalSubset
                                 ? "a document type with declarations of its own"
                                 : "a tag of more than one attribute"));
}

// Whether the first bytes say UTF-16, as other readers take them: a byte-order mark, or "<"
// and the character after it in two bytes each (four bytes each would be UTF-32, which no
// reader here takes).
enum class Utf16 { No, Little, Big };
Utf16 utf16In(std::string_view b) {
    if (b.size() >= 2 && b[0] == '\xFF' && b[1] == '\xFE') return Utf16::Little;
    if (b.size() >= 2 && b[0] == '\xFE' && b[1] == '\xFF') return Utf16::Big;
    if (b.size() >= 4 && b[0] == '<' && b[1] == 0 && b[2] != 0 && b[3] == 0) return Utf16::Little;
    if (b.size() >= 4 && b[0] == 0 && b[1] == '<' && b[2] == 0 && b[3] != 0) return Utf16::Big;
    return Utf16::No;
}

// UTF-16 as UTF-8, without its byte-order mark; an unpaired surrogate, or a last byte alone,
// as U+FFFD.
std::string fromUtf16(std::string_view b, Utf16 order, Mended& mended) {
    const auto unit = [&](std::size_t i) {
        const auto first = static_cast<unsigned char>(b[i]), second = static_cast<unsigned char>(b[i + 1]);
        return static_cast<char32_t>(order == Utf16::Big ? first << 8 | second : second << 8 | first);
    };
    std::string out;
    out.reserve(b.size() + b.size() / 2);
    std::size_t i = b.size() >= 2 && unit(0) == 0xFEFF ? 2 : 0;
    for (; i + 1 < b.size(); i += 2) {
        char32_t c = unit(i);
        if (c >= 0xD800 && c <= 0xDBFF && i + 3 < b.size() && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        }
        if (c >= 0xD800 && c <= 0xDFFF) {
            mended.add(out.size());
            c = 0xFFFD;
        }
        appendUtf8(out, c);
    }
    if (i < b.size()) {
        mended.add(out.size());
        appendUtf8(out, 0xFFFD);
    }
    return out;
}

std::optional<Value> XmlReader::read(std::string_view bytes, std::string& why, Mended& mended) {
    static std::once_flag initialised;
    std::call_once(initialised, [] { xmlInitParser(); });
    std::string converted;
    if (const Utf16 order = utf16In(bytes); order != Utf16::No) {
        converted = fromUtf16(bytes, order, mended);
        bytes = converted;
    }
    std::string texts;
    if (const auto fault = markupFault(bytes, &texts, mended)) {
        why = refusal(bytes, *fault);
        return std::nullopt;
    }
    if (mended.characters > 0) mended.first = lineOf(bytes, mended.firstAt);
    const std::string_view given = texts.empty() ? bytes : texts;
    if (given.size() > static_cast<std::size_t>(INT_MAX)) {
        why = notAPropertyList("too large");
        return std::nullopt;
    }
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = started;
    sax.endElementNs = ended;
    sax.characters = text;
    sax.cdataBlock = text;
    sax.reference = entity;
    sax.entityDecl = declared;
    sax.unparsedEntityDecl = declaredUnparsed;
    sax.serror = failed;
    const std::optional<bool> wellFormed = parseXml(given, sax, this, &ctxt_);
    if (!wellFormed) {
        why = notAPropertyList("no parser");
        return std::nullopt;
    }
    if (!refused_ && (!*wellFormed || !root_)) refused_ = notAPropertyList("no property list");
    if (refused_) {
        why = std::move(*refused_);
        return std::nullopt;
    }
    return std::move(root_);
}

}  // namespace

std::optional<bool> parseXml(std::string_view bytes, xmlSAXHandler& sax, void* user, xmlParserCtxt** context) {
    Pieces input{bytes};
    std::unique_ptr<xmlParserCtxt, ContextFree> ctxt(
        xmlCreateIOParserCtxt(&sax, user, Pieces::next, nullptr, &input, XML_CHAR_ENCODING_NONE));
    if (!ctxt) return std::nullopt;
    *context = ctxt.get();
    // Never XML_PARSE_NOENT, XML_PARSE_DTDLOAD or XML_PARSE_HUGE.
    xmlCtxtUseOptions(ctxt.get(), XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_IGNORE_ENC);
    xmlParseDocument(ctxt.get());
    // What a document type declares is kept in a document of the parser's, even for SAX.
    if (ctxt->myDoc) xmlFreeDoc(std::exchange(ctxt->myDoc, nullptr));
    *context = nullptr;
    return ctxt->wellFormed != 0;
}

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The texts of the bytes, as the look finds them, mended for the parser: the bytes before
// each part mended are copied, then U+FFFD. Nothing is copied where nothing is mended.
class TextMender {
public:
    TextMender(std::string_view bytes, std::string* out, Mended& mended) : b_(bytes), out_(out), mended_(mended) {}

    // The text from `from` to `to`, where references are read unless it is CDATA.
    void text(std::size_t from, std::size_t to, bool references) {
        if (!out_) return;
        const auto* s = reinterpret_cast<const std::uint8_t*>(b_.data());
        for (std::size_t i = from; i < to;) {
            const std::uint8_t c = s[i];
            if (c >= 0x20 && c < 0x80) {
                i = c == '&' && references ? reference(i, to) : i + 1;
            } else if (c < 0x80) {
                if (!isXmlCharacter(c)) replace(i, i + 1);
                ++i;
            } else {
                // A character takes four bytes at most, and an ill-formed part three.
                const auto window = static_cast<std::int32_t>(std::min<std::size_t>(to - i, 4));
                std::int32_t length = 0;
                UChar32 u;
                U8_NEXT(s + i, length, window, u);
                if (u < 0 || !isXmlCharacter(static_cast<char32_t>(u)))
                    replace(i, i + static_cast<std::size_t>(length));
                i += static_cast<std::size_t>(length);
            }
        }
    }

    // The bytes after the last part mended.
    void finish() {
        if (copied_ > 0) out_->append(b_.substr(copied_));
    }

private:
    // A character reference at `at` ("&#" and decimal digits or "&#x" and hexadecimal ones,
    // then ';') to a character XML cannot hold is mended; anything else that begins with '&'
    // is the parser's to read or refuse. Where the text goes on.
    std::size_t reference(std::size_t at, std::size_t to) {
        std::size_t i = at + 1;
        if (i >= to || b_[i] != '#') return i;
        const bool hex = ++i < to && b_[i] == 'x';
        if (hex) ++i;
        const std::size_t digits = i;
        char32_t value = 0;
        for (; i < to; ++i) {
            const char c = b_[i];
            const int digit = c >= '0' && c <= '9'          ? c - '0'
                              : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                            : -1;
            if (digit < 0) break;
            value = std::min<char32_t>(value * (hex ? 16 : 10) + static_cast<char32_t>(digit), 0x110000);
        }
        if (i == digits || i >= to || b_[i] != ';') return at + 1;
        if (!isXmlCharacter(value)) replace(at, i + 1);
        return i + 1;
    }

    void replace(std::size_t from, std::size_t to) {
        if (copied_ == 0) {
            out_->clear();
            out_->reserve(b_.size() + 64);
        }
        out_->append(b_.substr(copied_, from - copied_));
        out_->append(kReplacement);
        copied_ = to;
        mended_.add(from);
    }

    std::string_view b_;
    std::string* out_;
    Mended& mended_;
    std::size_t copied_ = 0;  // the bytes up to here are in *out_, mended
};

}  // namespace

std::optional<MarkupFault> markupFault(std::string_view b) {
    Mended unused;
    return markupFault(b, nullptr, unused);
}

// Up to its first error, which ends the reader's parse, libxml2 finds markup where this does:
// a '<' outside markup begins some; a comment, an instruction (the XML declaration among
// them, whose values hold no "?>"), CDATA and an end tag run to the first of their
// closings; a start tag (or whatever else begins with "<") and the document type run to the
// first '>' outside quotes, which only the tag's values and the document type's literals
// use. Each attribute has one '=' outside quotes, and only an internal subset opens a '['
// outside the document type's literals. Bytes the parser would take for another encoding
// (EBCDIC's "<?xm", which holds no '<' as UTF-8, or a UTF-16 byte-order mark) are refused
// with the parser's own test of the first four. What runs to the end of the bytes unclosed
// is an error of the parser's there. Every byte is in a text or in markup, where a NUL is
// looked for: the parser is never given one.
std::optional<MarkupFault> markupFault(std::string_view b, std::string* texts, Mended& mended) {
    if (b.size() >= 4) {
        const xmlCharEncoding encoding = xmlDetectCharEncoding(reinterpret_cast<const xmlChar*>(b.data()), 4);
        if (encoding != XML_CHAR_ENCODING_NONE && encoding != XML_CHAR_ENCODING_UTF8)
            return MarkupFault{MarkupFault::Kind::Encoding, 0};
    }
    TextMender mender(b, texts, mended);
    const auto markup = [b](std::size_t from, std::size_t to) -> std::optional<MarkupFault> {
        const auto* nul = static_cast<const char*>(std::memchr(b.data() + from, 0, to - from));
        if (!nul) return std::nullopt;
        return MarkupFault{MarkupFault::Kind::Nul, static_cast<std::size_t>(nul - b.data())};
    };
    constexpr std::pair<std::string_view, std::string_view> kRuns[] = {
        {"<!--", "-->"}, {"<?", "?>"}, {"<![CDATA[", "]]>"}, {"</", ">"}};
    constexpr std::string_view kCdata = "<![CDATA[";
    constexpr std::string_view kDoctype = "<!DOCTYPE";
    // From `i` on; nullopt at the end of the bytes, whether all is closed or not.
    const auto walk = [&](std::size_t i) -> std::optional<MarkupFault> {
        for (;;) {
            const std::size_t start = b.find('<', i);
            // What comes before all markup or after it is no value's text: a file that begins
            // or ends with NULs (its blocks never written) is refused saying so.
            if (i == 0 || start == std::string_view::npos) {
                if (auto fault = markup(i, std::min(start, b.size()))) return fault;
            } else {
                mender.text(i, start, true);
            }
            if (start == std::string_view::npos) return std::nullopt;
            const std::string_view at = b.substr(start);
            const std::pair<std::string_view, std::string_view>* run = nullptr;
            for (const auto& r : kRuns)
                if (at.starts_with(r.first)) run = &r;
            if (run) {
                const std::size_t close = b.find(run->second, start + run->first.size());
                if (close == std::string_view::npos) return markup(start, b.size());
                if (run->first == kCdata) mender.text(start + kCdata.size(), close, false);
                else if (auto fault = markup(start, close)) return fault;
                i = close + run->second.size();
                continue;
            }
            const bool doctype = at.starts_with(kDoctype);
            bool attribute = false;
            for (i = start + (doctype ? kDoctype.size() : 1);; ++i) {
                i = b.find_first_of(doctype ? "\"'>[" : "\"'>=", i);
                if (i == std::string_view::npos) return markup(start, b.size());
                const char c = b[i];
                if (c == '"' || c == '\'') {
                    i = b.find(c, i + 1);
                    if (i == std::string_view::npos) return markup(start, b.size());
                } else if (c == '[') {
                    return MarkupFault{MarkupFault::Kind::InternalSubset, i};
                } else if (c == '=') {
                    if (attribute) return MarkupFault{MarkupFault::Kind::Attributes, i};
                    attribute = true;
                } else {
                    ++i;
                    break;
                }
            }
            if (auto fault = markup(start, i)) return fault;
        }
    };
    auto fault = walk(0);
    if (!fault && texts) mender.finish();
    return fault;
}

std::optional<Value> readXml(std::string_view bytes, std::string& why, Mended& mended) {
    return XmlReader().read(bytes, why, mended);
}

}  // namespace fnd::plist

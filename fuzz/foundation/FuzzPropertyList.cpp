// Arbitrary bytes as a property list (the program's own files, which a disk, another program
// or a person may have left as anything): no crash, nothing past the bounds, a reason for
// what is refused, and what is read writes back to bytes that read back the same.
//
// The look over XML before its parser is tried against libxml2 on the same bytes: what it
// lets through, the parser reads (up to its first error, where the reader stops) with no
// internal subset and one attribute at most a tag; what it refuses holds, to the parser, one
// of those or an error. A list of many attributes or declarations costs the parser the square
// of their number, which the time given each input shows.
//
// And the same bytes as a value to write (texts and keys of any bytes, nested, a list of many
// copies and a chain of levels past the readers' bounds): what is written reads back as written, each
// part of a text that is no UTF-8 as U+FFFD, and what is not written passes the bound the
// writer names. What is read with a text mended writes back and reads back the same too.
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/PropertyListReaders.h"

namespace {

// Equal, a real that is no number being equal to another.
bool same(const fnd::Value& a, const fnd::Value& b) {
    if (a.isReal() && b.isReal() && std::isnan(*a.real()) && std::isnan(*b.real())) return true;
    if (a.isList() && b.isList()) {
        if (a.list()->size() != b.list()->size()) return false;
        for (std::size_t i = 0; i < a.list()->size(); ++i)
            if (!same((*a.list())[i], (*b.list())[i])) return false;
        return true;
    }
    if (a.isMap() && b.isMap()) {
        if (a.map()->size() != b.map()->size()) return false;
        for (auto i = a.map()->begin(), j = b.map()->begin(); i != a.map()->end(); ++i, ++j)
            if (i->first != j->first || !same(i->second, j->second)) return false;
        return true;
    }
    return a == b;
}

// ---------------------------------------------------------------- the look and the parser

// What libxml2 reads of the bytes, given them as the reader gives them, with its options, and
// stopped at its first error as the reader is: an internal subset (stopped there, before it
// is read), how many attributes and namespace declarations a tag held at most.
struct Parsed {
    xmlParserCtxtPtr ctxt = nullptr;
    bool internalSubset = false;
    int mostAttributes = 0;
    bool error = false;
};

void documentType(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto& p = *static_cast<Parsed*>(ctx);
    // Called once the name and identifiers are read: a '[' here opens the internal subset.
    if (p.ctxt->input && p.ctxt->input->cur && *p.ctxt->input->cur == '[') {
        p.internalSubset = true;
        xmlStopParser(p.ctxt);
    }
}

void element(void* ctx, const xmlChar*, const xmlChar*, const xmlChar*, int namespaces, const xmlChar**, int attributes,
             int, const xmlChar**) {
    auto& p = *static_cast<Parsed*>(ctx);
    p.mostAttributes = std::max(p.mostAttributes, namespaces + attributes);
}

void failed(void* ctx, xmlErrorPtr error) {
    auto& p = *static_cast<Parsed*>(ctx);
    if (!error || error->level < XML_ERR_ERROR) return;
    p.error = true;
    xmlStopParser(p.ctxt);
}

Parsed parsed(std::string_view bytes) {
    xmlSAXHandler sax{};
    sax.initialized = XML_SAX2_MAGIC;
    sax.internalSubset = documentType;
    sax.startElementNs = element;
    sax.serror = failed;
    Parsed p;
    const std::optional<bool> wellFormed = fnd::plist::parseXml(bytes, sax, &p, &p.ctxt);
    if (!wellFormed) std::abort();
    if (!*wellFormed) p.error = true;
    return p;
}

// Up to this size a list the look refuses is given to the parser too: past it, the attributes
// it refuses could cost the parser seconds.
constexpr std::size_t kRefusedParsedUpTo = 64 * 1024;

void lookAgreesWithTheParser(std::string_view bytes) {
    // The reader refuses a NUL before it looks, and reads the binary form itself.
    if (bytes.starts_with("bplist00") || bytes.find('\0') != std::string_view::npos) return;
    const auto fault = fnd::plist::markupFault(bytes);
    if (fault && (fault->kind == fnd::plist::MarkupFault::Kind::Encoding || bytes.size() > kRefusedParsedUpTo)) return;
    const Parsed p = parsed(bytes);
    if (!fault && (p.internalSubset || p.mostAttributes > 1)) std::abort();
    if (fault && !p.internalSubset && p.mostAttributes <= 1 && !p.error) std::abort();
}

// The bytes as the choices of a well-formed document (as far as its maker knows) whose
// comments, instructions, CDATA, texts, attribute values and document type's literals hold
// what looks like markup, and whose tags hold up to three attributes: for such a document the
// look and the parser must give the same answer, and one byte at a time would seldom make it.
class Document {
public:
    explicit Document(std::string_view bytes) : rest_(bytes.substr(0, 1024)) {}

    std::string make() {
        if (choose(2)) out_ += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>";
        miscellany();
        if (choose(2)) documentType();
        miscellany();
        element(0);
        miscellany();
        return std::move(out_);
    }

private:
    static constexpr std::string_view kLooksLikeMarkup[] = {"<",
                                                            ">",
                                                            "/>",
                                                            "=",
                                                            "\"",
                                                            "'",
                                                            "[",
                                                            "]",
                                                            "-",
                                                            "?",
                                                            "!",
                                                            " ",
                                                            "x",
                                                            "&#62;",
                                                            "<a b=\"1\" c='2'>",
                                                            "<!DOCTYPE p [",
                                                            "<![CDATA[",
                                                            "]]>",
                                                            "<!--",
                                                            "-->",
                                                            "<?",
                                                            "?>",
                                                            "</a>",
                                                            "<a/>"};
    static constexpr std::string_view kNames[] = {"plist", "string", "array", "dict", "a"};

    int choose(int among) {
        if (rest_.empty()) return 0;
        const int c = static_cast<unsigned char>(rest_.front()) % among;
        rest_.remove_prefix(1);
        return c;
    }
    // What looks like markup, without what would end or break the construct it is in.
    void junk(std::string_view forbidden) {
        for (int n = choose(6); n > 0; --n) {
            const std::string_view piece = kLooksLikeMarkup[choose(std::size(kLooksLikeMarkup))];
            if (piece.find_first_of(forbidden) == std::string_view::npos) out_ += piece;
        }
    }
    void comment() {
        out_ += "<!--";
        junk("-");
        out_ += "-->";
    }
    void instruction() {
        out_ += "<?pi ";
        junk("?");
        out_ += "?>";
    }
    void miscellany() {
        for (int n = choose(3); n > 0; --n) {
            if (choose(2)) comment();
            else instruction();
        }
    }
    void documentType() {
        out_ += "<!DOCTYPE plist";
        switch (choose(3)) {
        case 1: out_ += " SYSTEM '", junk("'"), out_ += "'"; break;
        case 2: out_ += " PUBLIC \"-//x=?//EN\" \"", junk("\""), out_ += "\""; break;
        default: break;
        }
        if (choose(4) == 0) {
            out_ += " [";
            if (choose(2)) out_ += "<!ELEMENT a ANY>";
            if (choose(2)) comment();
            out_ += "]";
        }
        out_ += ">";
    }
    void element(int depth) {
        const std::string_view name = kNames[choose(std::size(kNames))];
        out_ += "<" + std::string(name);
        for (int n = choose(4), i = 0; i < n; ++i) {
            const char quote = choose(2) ? '"' : '\'';
            out_ += " a" + std::to_string(i) + "=" + quote;
            junk(quote == '"' ? "<&\"" : "<&'");
            out_ += quote;
        }
        if (choose(3) == 0) {
            out_ += "/>";
            return;
        }
        out_ += ">";
        for (int n = choose(4); n > 0; --n) {
            switch (choose(5)) {
            case 0: junk("<&]"); break;
            case 1: comment(); break;
            case 2: instruction(); break;
            case 3: out_ += "<![CDATA[", junk("]"), out_ += "]]>"; break;
            default:
                if (depth < 4) element(depth + 1);
                break;
            }
        }
        out_ += "</" + std::string(name) + ">";
    }

    std::string_view rest_;
    std::string out_;
};

// ---------------------------------------------------------------- values written

// The bytes read as a recipe for a value: a byte says which kind, lengths and counts follow.
class Recipe {
public:
    Recipe(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    fnd::Value value(int depth) {
        if (++made_ > kMost) return fnd::Value(true);
        switch (byte() % 10) {
        case 0: return fnd::Value(take(byte()));
        case 1: return fnd::Value(static_cast<std::int64_t>(number()));
        case 2: {
            const std::uint64_t bits = number();
            double d = 0;
            std::memcpy(&d, &bits, sizeof d);
            return fnd::Value(d);
        }
        case 3: return fnd::Value((byte() & 1) != 0);
        case 4: {
            const std::string b = take(byte());
            return fnd::Value(fnd::Bytes(b.begin(), b.end()));
        }
        case 5: {
            fnd::ValueList list;
            for (int n = depth < kDeepest ? byte() % 6 : 0; n > 0; --n) list.push_back(value(depth + 1));
            return fnd::Value(std::move(list));
        }
        case 6: {
            fnd::ValueMap map;
            for (int n = depth < kDeepest ? byte() % 6 : 0; n > 0; --n) {
                std::string key = take(byte() % 16);
                map.insert_or_assign(std::move(key), value(depth + 1));
            }
            return fnd::Value(std::move(map));
        }
        // Sizes about the readers' bounds, once each in a value: a list of up to 40,000
        // copies of a short text (past the bound on objects, within the time each input is
        // given), lists or dictionaries nested up to 255 levels around a value.
        case 7: {
            if (std::exchange(copied_, true)) return fnd::Value(true);
            const std::size_t copies = (static_cast<std::size_t>(byte()) << 8 | static_cast<std::size_t>(byte())) %
                                       40001;
            return fnd::Value(fnd::ValueList(copies, fnd::Value(take(byte() % 16))));
        }
        case 8: {
            // No copies inside: libplist's XML of thousands of values 200 levels down, each
            // line indented as deep, takes seconds in this build.
            if (std::exchange(chained_, true)) return fnd::Value(true);
            copied_ = true;
            const int levels = byte();
            const bool maps = (byte() & 1) != 0;
            fnd::Value v = depth < kDeepest ? value(depth + 1) : fnd::Value(true);
            for (int i = 0; i < levels; ++i)
                v = maps ? fnd::Value(fnd::ValueMap{{"k", std::move(v)}}) : fnd::Value(fnd::ValueList{std::move(v)});
            return v;
        }
        default: return fnd::Value::null();
        }
    }

private:
    static constexpr int kDeepest = 12;
    static constexpr int kMost = 2000;  // values made (copies and levels aside)

    int byte() {
        if (size_ == 0) return 0;
        --size_;
        return *data_++;
    }
    std::string take(std::size_t n) {
        n = std::min(n, size_);
        std::string out(reinterpret_cast<const char*>(data_), n);
        data_ += n;
        size_ -= n;
        return out;
    }
    std::uint64_t number() {
        std::uint64_t n = 0;
        for (int i = 0; i < 8; ++i) n = n << 8 | static_cast<std::uint64_t>(byte());
        return n;
    }

    const std::uint8_t* data_;
    std::size_t size_;
    int made_ = 0;
    bool copied_ = false, chained_ = false;
};

// A text as a reader of UTF-8 takes it: ICU's conversion, each ill-formed part U+FFFD.
std::string asUtf8(const std::string& text) {
    std::u16string units(text.size() + 1, u'\0');
    std::int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), static_cast<std::int32_t>(units.size()), &length, text.data(),
                         static_cast<std::int32_t>(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status)) std::abort();
    std::string out(static_cast<std::size_t>(length) * 3 + 1, '\0');
    std::int32_t written = 0;
    status = U_ZERO_ERROR;
    u_strToUTF8(out.data(), static_cast<std::int32_t>(out.size()), &written, units.data(), length, &status);
    if (U_FAILURE(status)) std::abort();
    out.resize(static_cast<std::size_t>(written));
    return out;
}

// What a value reads back as: its texts as UTF-8, its null members left out (a root of
// nothing is an empty dictionary), keys that became the same holding the later value.
fnd::Value expected(const fnd::Value& v, bool root) {
    if (const auto* text = v.text()) return fnd::Value(asUtf8(*text));
    if (const auto* list = v.list()) {
        fnd::ValueList out;
        for (const auto& item : *list)
            if (!item.isNull()) out.push_back(expected(item, false));
        return fnd::Value(std::move(out));
    }
    if (const auto* map = v.map()) {
        fnd::ValueMap out;
        for (const auto& [key, member] : *map)
            if (!member.isNull()) out.insert_or_assign(asUtf8(key), expected(member, false));
        return fnd::Value(std::move(out));
    }
    if (root && v.isNull()) return fnd::Value(fnd::ValueMap{});
    return v;
}

// A value's sizes as the readers count them: objects (keys among them), levels of
// containers, bytes of texts, keys and data.
struct Sizes {
    std::size_t objects = 0, nesting = 0, bytes = 0;
};
void measure(const fnd::Value& v, std::size_t depth, Sizes& sizes) {
    ++sizes.objects;
    if (const auto* text = v.text()) sizes.bytes += text->size();
    if (const auto* bytes = v.bytes()) sizes.bytes += bytes->size();
    if (!v.list() && !v.map()) return;
    sizes.nesting = std::max(sizes.nesting, depth + 1);
    if (const auto* list = v.list())
        for (const auto& item : *list) measure(item, depth + 1, sizes);
    if (const auto* map = v.map()) {
        for (const auto& [key, member] : *map) {
            ++sizes.objects;
            sizes.bytes += key.size();
            measure(member, depth + 1, sizes);
        }
    }
}

void writtenReadsBack(const std::uint8_t* data, std::size_t size) {
    Recipe recipe(data, size);
    const fnd::Value value = recipe.value(0);
    const fnd::Value read = expected(value, true);
    std::string error;
    const auto written = fnd::toPropertyList(value, &error);
    if (!written) {
        // Refused: for a bound the value as it would read passes.
        Sizes sizes;
        measure(read, 0, sizes);
        const bool passed = error == fnd::plist::tooDeep()          ? sizes.nesting > fnd::kMaxPropertyListNesting
                            : error == fnd::plist::tooManyObjects() ? sizes.objects > fnd::kMaxPropertyListObjects
                            : error == fnd::plist::tooManyBytes()   ? sizes.bytes > fnd::kMaxPropertyListTextBytes
                            : error.starts_with("property list of more than") ? true
                                                                              : false;
        if (!passed) std::abort();
        return;
    }
    const auto back = fnd::parsePropertyList(*written, &error);
    if (!back || !same(*back, read)) std::abort();
}

// Up to this size what is read is written and read again. A list of 1 MB at the bound on
// objects takes a second or more to read in this build; twice, it would come near the time
// each input is given (fuzz_property_list.options), which is there for work that grows as
// the square of the input.
constexpr std::size_t kWrittenBackUpTo = 64 * 1024;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    lookAgreesWithTheParser(bytes);
    lookAgreesWithTheParser(Document(bytes).make());
    writtenReadsBack(data, size);
    std::string error;
    const auto value = fnd::parsePropertyList(bytes, &error);
    if (!value) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (size > kWrittenBackUpTo) return 0;
    // What was read (its odd characters mended) is within the bounds on nesting, objects and
    // bytes, and holds nothing the writer changes: it is written, and reads back the same;
    // only a binary list's shared objects, each written once, may make a file past its bound.
    const auto bytesAgain = fnd::toPropertyList(*value, &error);
    if (!bytesAgain) {
        if (!bytes.starts_with("bplist00") || !error.starts_with("property list of more than") ||
            error == fnd::plist::tooDeep() || error == fnd::plist::tooManyObjects() ||
            error == fnd::plist::tooManyBytes())
            std::abort();
        return 0;
    }
    const auto again = fnd::parsePropertyList(*bytesAgain, &error);
    if (!again || !same(*again, *value)) std::abort();
    return 0;
}

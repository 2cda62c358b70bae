/*
 * Turns values into element text for sending and element text back into values. On the way out,
 * newTextElement repairs the text with validUtf8, escapes it with wireText and hands it to
 * libxml2, whose serialiser escapes it again. On the way in, rawElementText joins what the parser
 * decoded, readText decodes it once more, and the number, boolean and byte readers interpret the
 * result. The functions share no changing state, so they need no set-up call.
 */
#include "soap/core/SoapValue.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/foundation/Base64.h"

namespace soap {
namespace {

// Copies the stretches between hits into a new string in one pass from left to right. Inserted
// text is not searched again, so "&amp;amp;" becomes "&amp;" and not "&". The pattern must not be
// empty, or pos would never move on.
void replaceAll(std::string& s, std::string_view from, std::string_view to) {
    std::size_t hit = s.find(from);
    if (hit == std::string::npos) return;
    std::string out;
    out.reserve(s.size());
    std::size_t pos = 0;
    do {
        out.append(s, pos, hit - pos);
        out.append(to);
        pos = hit + from.size();
        hit = s.find(from, pos);
    } while (hit != std::string::npos);
    out.append(s, pos, std::string::npos);
    s = std::move(out);
}

// The second decoding, in place: most texts hold no reference and are left as they are.
void unwire(std::string& s) {
    if (s.find('&') == std::string::npos) return;
    // The ampersand goes first, so "&amp;lt;" becomes "&lt;" here and "<" further down, all in one
    // call. Moving this line to the end would leave "&lt;" instead.
    replaceAll(s, "&amp;", "&");
    replaceAll(s, "&quot;", "\"");
    replaceAll(s, "&apos;", "'");
    replaceAll(s, "&lt;", "<");
    replaceAll(s, "&gt;", ">");
}

// Invalid UTF-8 would make the serialiser drop or mangle the rest of the text.
std::string validUtf8(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    std::size_t i = 0;
    while (i < in.size()) {
        auto c = static_cast<unsigned char>(in[i]);
        // The high bits of the first byte give the sequence length: 0xE2 >> 4 is 0xE, so three
        // bytes. A continuation byte such as 0x82 fits no pattern and gets 0, which marks it
        // invalid.
        std::size_t len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        // The bound check comes before the loop reads the following bytes, so a sequence cut off
        // at the end of the text is never read past it.
        bool ok = len != 0 && i + len <= in.size();
        for (std::size_t k = 1; ok && k < len; ++k) ok = (static_cast<unsigned char>(in[i + k]) & 0xC0) == 0x80;
        if (ok && len > 1) {
            // The mask strips the length bits from the first byte, and each later byte adds six
            // bits. For E2 82 AC, 0xE2 & 0x0F is 2, then 2 * 64 + 2 = 130, then 130 * 64 + 44 =
            // 8364, which is U+20AC.
            std::uint32_t cp = c & (0x7F >> len);
            for (std::size_t k = 1; k < len; ++k) cp = (cp << 6) | (in[i + k] & 0x3F);
            // Indexed by length: a code point below the minimum was written with more bytes than
            // it needs, as C0 80 for 0. Surrogates and values above 0x10FFFF are refused as well.
            static const std::uint32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
            ok = cp >= minimum[len] && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
        }
        if (ok) {
            out.append(in.substr(i, len));
            i += len;
        } else {
            // Writes U+FFFD and skips one byte only, so a good character right after the damage
            // survives: E2 82 41 gives two replacement characters and then "A".
            out.append("\xEF\xBF\xBD");
            ++i;
        }
    }
    return out;
}

// The position in the alphabet is the six-bit value: "A" is 0, "a" 26, "0" 52 and "/" 63. Any
// other character gives -1.
int base64Index(unsigned char c) {
    static constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    auto at = kAlphabet.find(static_cast<char>(c));
    return c != 0 && at != std::string_view::npos ? static_cast<int>(at) : -1;
}

}  // namespace

// A sent "a < b" leaves here as "a &lt; b", and the serialiser then writes "a &amp;lt; b".
std::string wireText(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (char c : value) {
        switch (c) {
        case '"': out += "&quot;"; break;
        case '\'': out += "&apos;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string unwireText(std::string_view text) {
    std::string s(text);
    unwire(s);
    return s;
}

// The element must not be null. Only its direct children are looked at, so text inside nested
// elements is left out.
std::optional<std::string> rawElementText(const xmlNode* element) {
    std::optional<std::string> text;
    for (const xmlNode* c = element->children; c; c = c->next) {
        if ((c->type == XML_TEXT_NODE || c->type == XML_CDATA_SECTION_NODE) && c->content) {
            // Created at the first text or CDATA child, so that an element without one stays
            // nullopt instead of becoming an empty text.
            if (!text) text.emplace();
            text->append(reinterpret_cast<const char*>(c->content));
        }
    }
    return text;
}

// Gathers six bits per character in acc and writes three bytes for every four characters. "TWFu"
// has the values 19, 22, 5 and 46, which make 0x4D616E, the bytes of "Man".
std::optional<fnd::Bytes> base64Decode(std::string_view text) {
    fnd::Bytes out;
    out.reserve(text.size() / 4 * 3);
    std::uint32_t acc = 0;
    int n = 0;
    for (unsigned char c : text) {
        if (c == '=' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') continue;
        int v = base64Index(c);
        if (v < 0) return std::nullopt;
        acc = (acc << 6) | static_cast<std::uint32_t>(v);
        if (++n == 4) {
            out.push_back(static_cast<std::uint8_t>(acc >> 16));
            out.push_back(static_cast<std::uint8_t>(acc >> 8));
            out.push_back(static_cast<std::uint8_t>(acc));
            acc = 0;
            n = 0;
        }
    }
    // A single leftover character holds six bits, too few for a byte.
    if (n == 1) return std::nullopt;
    // Two leftover characters hold twelve bits, of which the last four are dropped: "TQ" gives 19
    // * 64 + 16 = 1232, and 1232 >> 4 is 77, "M".
    if (n == 2) out.push_back(static_cast<std::uint8_t>(acc >> 4));
    // Three leftover characters hold eighteen bits: the top eight and the next eight become bytes,
    // and the last two are dropped.
    if (n == 3) {
        out.push_back(static_cast<std::uint8_t>(acc >> 10));
        out.push_back(static_cast<std::uint8_t>(acc >> 2));
    }
    return out;
}

double parseNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                               text[i] == '\f' || text[i] == '\v'))
        ++i;
    bool negative = false;
    // The sign is taken by hand because from_chars does not accept a leading plus; it is put back
    // at the return.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Only plain decimal notation counts: no hexadecimal, infinity or NaN spellings.
    if (i >= text.size() || !(std::isdigit(static_cast<unsigned char>(text[i])) || text[i] == '.')) return 0;
    double value = 0;
    // Stops at the first character that does not fit, so "12.5kg" gives 12.5. The general format
    // also takes an exponent: "1e3" gives 1000.
    auto r = std::from_chars(text.data() + i, text.data() + text.size(), value, std::chars_format::general);
    if (r.ec == std::errc::result_out_of_range) {
        // from_chars leaves value untouched; follow strtod: overflow to infinity, underflow to 0.
        std::string copy(text.substr(i, static_cast<std::size_t>(r.ptr - (text.data() + i))));
        // strtod needs a terminated string, which a string_view does not promise, hence the copy
        // of just the matched characters.
        value = std::strtod(copy.c_str(), nullptr);
    } else if (r.ec != std::errc()) {
        // Reached by a lone "." for example, which passes the check above but holds no digit.
        return 0;
    }
    return negative ? -value : value;
}

std::optional<std::string> readText(const xmlNode* element) {
    auto text = rawElementText(element);
    if (text) unwire(*text);
    return text;
}

double readNumber(const xmlNode* element) {
    auto text = readText(element);
    return text ? parseNumber(*text) : 0;
}

std::optional<XsdBoolean> readBoolean(const xmlNode* element) {
    auto text = readText(element);
    if (!text) return std::nullopt;
    // Only the two exact spellings count. "TRUE", "1" or " true" give nullopt, just like an
    // element without text.
    if (*text == "true") return XsdBoolean(true);
    if (*text == "false") return XsdBoolean(false);
    return std::nullopt;
}

// Nullopt stands for both no text and undecodable text. Text made of white space alone decodes to
// empty bytes instead.
std::optional<fnd::Bytes> readBytes(const xmlNode* element) {
    auto text = readText(element);
    if (!text) return std::nullopt;
    return base64Decode(*text);
}

xmlNodePtr newElement(xmlDocPtr doc, std::string_view name, std::string_view prefix) {
    std::string qname;
    if (!prefix.empty()) {
        qname.reserve(prefix.size() + 1 + name.size());
        qname.append(prefix).append(":");
    }
    qname.append(name);
    // The node belongs to doc but is not linked into its tree yet, so the caller must attach it or
    // free it.
    return xmlNewDocNode(doc, nullptr, reinterpret_cast<const xmlChar*>(qname.c_str()), nullptr);
}

xmlNodePtr newTextElement(xmlDocPtr doc, std::string_view name, std::string_view prefix, std::string_view text) {
    xmlNodePtr node = newElement(doc, name, prefix);
    if (node && !text.empty()) {
        // The repair runs before the escaping, so libxml2 is handed only valid UTF-8.
        std::string content = wireText(validUtf8(text));
        // This call takes its content as raw text and does not resolve entities, so the "&lt;"
        // that wireText wrote stays as it is until the serialiser escapes its ampersand.
        xmlNodeAddContentLen(node, reinterpret_cast<const xmlChar*>(content.data()), static_cast<int>(content.size()));
    }
    return node;
}

bool isElement(const xmlNode* node) { return node && node->type == XML_ELEMENT_NODE; }

// The node must not be null. Comparing lengths first keeps "id" from matching "idx". An element
// made by newElement with a prefix carries "prefix:name" as its whole name and does not match the
// bare name.
bool hasLocalName(const xmlNode* node, std::string_view name) {
    const char* n = reinterpret_cast<const char*>(node->name);
    if (!n) return false;
    std::size_t len = std::strlen(n);
    return len == name.size() && std::memcmp(n, name.data(), len) == 0;
}

}  // namespace soap

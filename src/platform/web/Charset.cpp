/*
 * Turns the bytes of a fetched page into UTF-8 text for the parser, using ICU. The caller first
 * asks charsetOf for a name, which it finds from the bytes and the header's value, then hands that
 * name with the same bytes to decodeText. Names are compared in lower case throughout, and
 * converterName maps some of them to a wider set just before a converter is opened. Nothing is
 * kept between calls.
 */
#include "platform/web/Charset.h"

#include "platform/net/TextUtil.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace web {

using net::detail::lower;

namespace {

// Strips quotes as well as blanks, from both ends, so a header value of "GBK" in quotes,
// lower-cased by the caller, comes out as gbk.
std::string trimmed(std::string s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '"' || c == '\''; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return s.substr(i);
}

// "charset=NAME" anywhere in the text (a meta element's content, or its own attribute).
std::string charsetIn(std::string_view text) {
    const std::string l = lower(text);
    const std::size_t at = l.find("charset");
    if (at == std::string::npos) return {};
    // 7 is the length of "charset"; blanks are allowed on both sides of the equals sign, and an
    // opening quote after it.
    std::size_t i = at + 7;
    while (i < l.size() && (l[i] == ' ' || l[i] == '\t')) ++i;
    if (i >= l.size() || l[i] != '=') return {};
    ++i;
    while (i < l.size() && (l[i] == ' ' || l[i] == '"' || l[i] == '\'')) ++i;
    // The name ends at the first character a name cannot hold, so charset=gbk"> gives gbk. A
    // missing name gives an empty string, which the caller takes as not found.
    std::size_t end = i;
    while (end < l.size() && (std::isalnum(static_cast<unsigned char>(l[end])) || l[end] == '-' || l[end] == '_' ||
                              l[end] == ':' || l[end] == '.'))
        ++end;
    return l.substr(i, end - i);
}

// The name ICU knows the set by.
std::string converterName(const std::string& charset) {
    // These are exact comparisons, so the name must already be in lower case.
    if (charset == "gbk" || charset == "gb2312" || charset == "x-gbk" || charset == "gb_2312-80" ||
        charset == "chinese" || charset == "csgb2312" || charset == "gb18030")
        return "GB18030";
    if (charset == "iso-8859-1" || charset == "latin1" || charset == "us-ascii" || charset == "ascii" ||
        charset == "l1" || charset == "iso8859-1")
        return "windows-1252";
    return charset;
}

// Lets unique_ptr close a converter on every way out of decodeText, the early returns included.
struct ConverterClose {
    void operator()(UConverter* c) const { ucnv_close(c); }
};

}  // namespace

std::string charsetOf(std::string_view bytes, const std::string& headerCharset) {
    // A byte order mark wins even over the header. substr clamps to the length, so pages shorter
    // than the mark, or empty, are fine here.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") return "utf-8";
    if (bytes.substr(0, 2) == "\xFF\xFE") return "utf-16le";
    if (bytes.substr(0, 2) == "\xFE\xFF") return "utf-16be";
    if (std::string h = trimmed(lower(headerCharset)); !h.empty()) return h;
    const std::string_view head = bytes.substr(0, 1024);
    const std::string l = lower(head);
    // Goes on to the next meta element while none names a set; at + 5 steps past "<meta" so the
    // same one is not found again.
    for (std::size_t at = l.find("<meta"); at != std::string::npos; at = l.find("<meta", at + 5)) {
        const std::size_t end = l.find('>', at);
        // When the 1024-byte limit cuts the tag before its '>', what is left of it is still
        // searched.
        std::string found = charsetIn(
            std::string_view(l).substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (!found.empty()) return found;
    }
    return "utf-8";
}

std::string decodeText(std::string_view bytes, const std::string& charset) {
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> from(ucnv_open(converterName(lower(charset)).c_str(), &status));
    if (U_FAILURE(status) || !from) {
        // ICU calls return at once when handed a failed status, so it is cleared before each new
        // attempt.
        status = U_ZERO_ERROR;
        from.reset(ucnv_open("UTF-8", &status));
        if (U_FAILURE(status)) return {};
    }
    status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, ConverterClose> to(ucnv_open("UTF-8", &status));
    if (U_FAILURE(status)) return {};
    // Unknown sequences become U+FFFD (ICU's substitute in Unicode).
    status = U_ZERO_ERROR;
    ucnv_setToUCallBack(from.get(), UCNV_TO_U_CALLBACK_SUBSTITUTE, nullptr, nullptr, nullptr, &status);
    std::string out;
    // A first guess: a two-byte GBK character takes three bytes in UTF-8, so 1000 bytes get room
    // for 1516. Text that grows more is handled by the loop below.
    out.resize(bytes.size() * 3 / 2 + 16);
    const char* source = bytes.data();
    const char* sourceEnd = bytes.data() + bytes.size();
    char* target = out.data();
    UChar pivot[1024];
    UChar* pivotSource = pivot;
    UChar* pivotTarget = pivot;
    while (true) {
        status = U_ZERO_ERROR;
        // Reset is false so that a round after an overflow goes on with the converters' state and
        // the units still waiting in the pivot; flush is true because the source holds the whole
        // input, so a sequence cut off at its end is not held back for more.
        ucnv_convertEx(to.get(), from.get(), &target, out.data() + out.size(), &source, sourceEnd, pivot, &pivotSource,
                       &pivotTarget, pivot + 1024, false, true, &status);
        if (status != U_BUFFER_OVERFLOW_ERROR) break;
        // Growing may move the buffer, so the write position is kept as an offset and the pointer
        // made anew.
        const std::size_t used = static_cast<std::size_t>(target - out.data());
        out.resize(out.size() * 2);
        target = out.data() + used;
    }
    out.resize(static_cast<std::size_t>(target - out.data()));
    if (U_FAILURE(status)) return {};
    // A NUL would end the text for the parser; the parser reads it as U+FFFD too.
    std::string clean;
    clean.reserve(out.size());
    for (char c : out) {
        if (c == '\0') clean += "\xEF\xBF\xBD";
        else clean += c;
    }
    return clean;
}

}  // namespace web

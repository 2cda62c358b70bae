// Texts from the chat server and the school's services go through these helpers: none may
// crash, and percent-encoding must survive a round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include <unicode/utf8.h>

#include "common/NQFirstLetter.h"
#include "common/StringBuilder.h"
#include "common/TextAdditions.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/foundation/Log.h"

namespace {

// Walks the text one code point at a time and stops at the first ill-formed sequence; an empty
// text passes.
bool validUtf8(const std::string& s) {
    const auto* p = reinterpret_cast<const uint8_t*>(s.data());
    const int32_t n = static_cast<int32_t>(s.size());
    for (int32_t i = 0; i < n;) {
        UChar32 c;
        // U8_NEXT itself moves i past the bytes it reads, so the loop has no increment, and it
        // sets c negative for an ill-formed sequence.
        U8_NEXT(p, i, n, c);
        if (c < 0) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        fnd::Log::setSink([](const std::string&) {});  // the character walk logs every unit
        return true;
    }();
    (void)quiet;
    if (size < 2) return 0;
    // Read as signed bytes, the indexes run from -128 to 127 (0xFF gives -1), so negative,
    // reversed and past-the-end ranges all occur.
    const int start = static_cast<int8_t>(data[0]), end = static_cast<int8_t>(data[1]);
    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);

    (void)URLDecodedString(text);
    if (validUtf8(text)) {
        std::string expected = text;
        // A plus sign is expected back as a space: "a+b" must return as "a b", and any other
        // difference aborts.
        for (char& c : expected)
            if (c == '+') c = ' ';
        if (URLDecodedString(URLEncodedString(text)) != expected) std::abort();
    }
    (void)hexStringToColor(text);
    (void)NQFirstLetter::firstLetters(text);
    (void)NQFirstLetter::pinyinFromChiniseString(text);
    (void)NQFirstLetter::sortSectionTitle(text);
    (void)StringBuilder::buildStringBySplitSpace(text);
    (void)StringBuilder::buildStringByStartIndexEndIndexFromString(start, end, text);
    (void)StringBuilder::md5(text);
    return 0;
}

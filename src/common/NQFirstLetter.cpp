/*
 * Turns Chinese text into Latin letters for searching and index sections, by two separate routes.
 * Initials are looked up directly by UTF-16 unit in a table of ideographs. Full syllables need the
 * text converted to GB18030 first, because their tables are keyed by GB2312 row and position. Both
 * routes only read constant tables, so no call depends on an earlier one.
 */
#include "common/NQFirstLetter.h"

#include <unicode/ucnv.h>

#include <algorithm>
#include <memory>

#include "common/NQFirstLetterTables.h"
#include "common/TextAdditions.h"
#include "common/Utf16.h"

namespace {

bool isAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }

std::string toGb18030(const std::string& utf8) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UConverter, decltype(&ucnv_close)> converter(ucnv_open("gb18030", &status), &ucnv_close);
    if (U_FAILURE(status)) return {};
    // A GB18030 character takes at most four bytes and comes from at least one UTF-8 byte, so this
    // size cannot overflow.
    std::string out(utf8.size() * 4 + 4, '\0');
    UConverter* utf8Converter = ucnv_open("utf-8", &status);
    if (U_FAILURE(status)) return {};
    const char* source = utf8.data();
    char* target = out.data();
    // Without pivot buffers ICU uses its own, which requires the whole input in one call, hence
    // reset and flush are both true. The call advances target, and the distance moved is the
    // length kept below.
    ucnv_convertEx(converter.get(), utf8Converter, &target, out.data() + out.size(), &source, utf8.data() + utf8.size(),
                   nullptr, nullptr, nullptr, nullptr, true, true, &status);
    ucnv_close(utf8Converter);
    if (U_FAILURE(status)) return {};
    out.resize(static_cast<size_t>(target - out.data()));
    return out;
}

}  // namespace

char NQFirstLetter::firstLetterOf(char32_t codePoint) {
    // The range is checked before the subtraction, so the index stays inside the table; the '\0'
    // result doubles as "not an ideograph" in the callers' conditions.
    if (codePoint < nqtables::kFirstCodePoint || codePoint > nqtables::kLastCodePoint) return '\0';
    return nqtables::kFirstLetters[codePoint - nqtables::kFirstCodePoint];
}

std::string NQFirstLetter::syllableOfCode(int code) {
    if (code >= 1601 && code <= 5594) {
        const auto* end = nqtables::kLevelOneRuns + nqtables::kLevelOneRunCount;
        // Finds the first run that ends at or after the code, which relies on the runs being
        // sorted. That run may still begin after the code, so its start is checked too; a code in
        // a gap gives "".
        const auto* run = std::lower_bound(nqtables::kLevelOneRuns, end, code,
                                           [](const nqtables::SyllableRun& r, int c) { return r.last < c; });
        if (run != end && run->first <= code) return run->syllable;
        return {};
    }
    if (code >= 5601 && code <= 8794) {
        const auto* end = nqtables::kLevelTwoCodes + nqtables::kLevelTwoCodeCount;
        const auto* entry = std::lower_bound(nqtables::kLevelTwoCodes, end, code,
                                             [](const nqtables::SyllableCode& e, int c) { return e.code < c; });
        if (entry != end && entry->code == code) return entry->syllable;
    }
    return {};
}

std::string NQFirstLetter::firstLetters(const std::string& text) {
    return firstLetterUsingSeperateChineseString(" ", text);
}

std::string NQFirstLetter::firstLetterUsingSeperateChineseString(const std::string&, const std::string& text) {
    std::string out;
    enumerateCharaterUsingBlock(text, [&out](char16_t unit, bool&) {
        if (const char letter = firstLetterOf(unit)) {
            out += letter;
            return;
        }
        // A separator goes only before a non-ideograph and never at the front, so "abc" becomes "a
        // b c". An ideograph after a letter is appended directly. A character outside the BMP
        // arrives as two surrogates and gives "# #".
        if (!out.empty()) out += ' ';
        out += isAsciiLetter(unit) ? static_cast<char>(unit) : '#';
    });
    return out;
}

std::string NQFirstLetter::firstLetter(const std::string& text) {
    const std::string letters = firstLetters(text);
    return letters.substr(0, letters.find(' '));
}

std::optional<std::string> NQFirstLetter::pinyinFromChiniseString(const std::optional<std::string>& text) {
    if (!text || text->empty()) return std::nullopt;
    const std::string bytes = toGb18030(*text);
    std::string out;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b >= 0x60 ? b - 0x20 : b);
        } else if (b >= 0xA1 && i + 1 < bytes.size() && static_cast<unsigned char>(bytes[i + 1]) >= 0xA1) {
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            // Each byte less 160 is a row or position from 1. 李 is C0 EE, so row 32 and position
            // 78 give code 3278, which falls in the first range of syllableOfCode.
            out += syllableOfCode((b - 160) * 100 + (second - 160));
            ++i;
        }
        // any other byte of 0x80 or more is skipped alone
    }
    return out;
}

char NQFirstLetter::sortSectionTitle(const std::string& text) {
    const std::u16string units = common::toUtf16(text);
    if (units.empty()) return '#';
    char c = '#';
    if (isAsciiLetter(units[0])) c = static_cast<char>(units[0]);
    else if (const char letter = firstLetterOf(units[0])) c = letter;
    // Lower-case letters lie above '_', so 'z' (122) becomes 'Z' (90), while '#' and upper-case
    // letters stay.
    return c > '_' ? static_cast<char>(c - 32) : c;
}

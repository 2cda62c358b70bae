/*
 * Sorts texts into the index sections by their first byte and orders them with ICU's Chinese
 * collator, which is made once and shared.
 */
#include "platform/ui/IndexedCollation.h"

#include <unicode/coll.h>
#include <unicode/unistr.h>

#include <memory>

namespace ui {

namespace {

icu::UnicodeString u(std::string_view s) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
}

const icu::Collator* collator() {
    static const std::unique_ptr<icu::Collator> c = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::Collator> made(icu::Collator::createInstance(icu::Locale("zh"), status));
        // A failure is remembered as null, so every later comparison takes the byte-order
        // fallback.
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return c.get();
}

}  // namespace

LocalizedIndexedCollation::LocalizedIndexedCollation() {
    for (char c = 'A'; c <= 'Z'; ++c) titles_.emplace_back(1, c);
    titles_.emplace_back("#");
}

const LocalizedIndexedCollation& LocalizedIndexedCollation::currentCollation() {
    static const LocalizedIndexedCollation c;
    return c;
}

// "bob" gives 1 and "7" gives 26, the last section. Empty text goes there too, as does a Chinese
// character, whose first UTF-8 byte is outside the ASCII letters.
int LocalizedIndexedCollation::sectionForText(std::string_view text) const {
    const int last = static_cast<int>(titles_.size()) - 1;
    if (text.empty()) return last;
    const unsigned char c = static_cast<unsigned char>(text.front());
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    return last;
}

bool LocalizedIndexedCollation::precedes(std::string_view a, std::string_view b) const {
    if (const icu::Collator* c = collator()) {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = c->compare(u(a), u(b), status);
        if (U_SUCCESS(status)) return r == UCOL_LESS;
    }
    // Plain byte order, used when there is no collator or the comparison fails, still gives
    // sorting a consistent order.
    return a < b;
}

}  // namespace ui

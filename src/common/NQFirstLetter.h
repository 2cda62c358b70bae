#pragma once
// Pinyin initials and full pinyin of Chinese names, for searching and grouping people.
// Backed by two constant tables (NQFirstLetterTables.h).
#include <optional>
#include <string>

class NQFirstLetter {
public:
    // Ideograph initials run together; every other character follows a space, as itself
    // when it is an ASCII letter, else as "#" ("张三 abc" -> "zs # a b c"). "" for "".
    static std::string firstLetters(const std::string& text);
    // The same as firstLetters; the items are always separated by one space.
    static std::string firstLetterUsingSeperateChineseString(const std::string& separator, const std::string& text);
    // firstLetters up to its first space.
    static std::string firstLetter(const std::string& text);
    // Upper-case pinyin without separators, read from the GB18030 bytes ("李 Anna" ->
    // "LI ANNA"); nothing for an absent or empty text.
    static std::optional<std::string> pinyinFromChiniseString(const std::optional<std::string>& text);
    // 'A'..'Z' or '#': the section of the text in an alphabetical index.
    static char sortSectionTitle(const std::string& text);

    // One table entry: the initial of an ideograph U+4E00..U+9FA5 ('\0' outside), and the
    // syllable of a GB2312 code row*100+position ("" when it has none).
    static char firstLetterOf(char32_t codePoint);
    static std::string syllableOfCode(int code);
};

#pragma once
// Stateless text helpers. Texts are UTF-8; positions count UTF-16 units from 0.
#include <cstdint>
#include <string>
#include <vector>

class StringBuilder {
public:
    // Every " " (U+0020 only) removed.
    static std::string clearSpace(const std::string& text);
    // Every "\r" removed, then every "\n".
    static std::string clearEnter(const std::string& text);
    // One "\r\n" appended, whatever the text ends with.
    static std::string addEnter(const std::string& text);
    // The pieces that a run of at least three spaces closes; the unclosed tail is dropped.
    static std::vector<std::string> buildStringBySplitSpace(const std::string& text);
    // Every literal occurrence of target replaced (an empty target changes nothing).
    static std::string buildStringByReplaceToFromString(const std::string& target, const std::string& replacement,
                                                        const std::string& text);
    // The texts whose unit at index equals the word's first unit, in order.
    static std::vector<std::string> buildStringIntoGroupByWordIndexFrom(const std::string& word, std::int32_t index,
                                                                        const std::vector<std::string>& texts);
    // start..end inclusive; end -1: to the end; start -1: the first `end` units; both -1: "".
    // Positions outside the text are clamped to it; an end before the start gives "".
    static std::string buildStringByStartIndexEndIndexFromString(std::int32_t start, std::int32_t end,
                                                                 const std::string& text);
    // MD5 (RFC 1321) of the UTF-8 bytes up to the first U+0000, 32 lower-case hex digits.
    static std::string md5(const std::string& text);
};

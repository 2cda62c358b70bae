#pragma once
// Regular expressions through ICU (the phone's pattern language).
#include <memory>
#include <string>
#include <vector>

namespace fnd {

class Regex {
public:
    // Throws std::invalid_argument on a bad pattern.
    explicit Regex(const std::string& pattern, bool caseInsensitive = false);
    Regex(const Regex&) = delete;
    Regex& operator=(const Regex&) = delete;
    ~Regex();

    bool matches(const std::string& text) const;  // the whole text matches
    bool find(const std::string& text) const;     // somewhere in the text
    std::string replaceAll(const std::string& text, const std::string& replacement) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Whole-string match (the predicate "SELF MATCHES %@").
bool regexMatches(const std::string& pattern, const std::string& text);

}  // namespace fnd

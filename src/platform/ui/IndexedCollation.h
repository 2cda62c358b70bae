#pragma once
// The alphabetical index of the phone's Chinese and English locales: 26 sections "A" to
// "Z" and a last one, "#", for everything else. A text goes into the section of its first
// character (a Latin letter, without regard to case); texts within a section are ordered
// by the locale's collation.
#include <string>
#include <string_view>
#include <vector>

namespace ui {

class LocalizedIndexedCollation {
public:
    static const LocalizedIndexedCollation& currentCollation();

    const std::vector<std::string>& sectionTitles() const { return titles_; }
    const std::vector<std::string>& sectionIndexTitles() const { return titles_; }
    int sectionForSectionIndexTitleAtIndex(int index) const { return index; }
    int sectionForText(std::string_view text) const;
    // Whether a comes before b in the collation's order.
    bool precedes(std::string_view a, std::string_view b) const;

private:
    LocalizedIndexedCollation();
    std::vector<std::string> titles_;
};

}  // namespace ui

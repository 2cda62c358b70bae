/*
 * Joins a name's initials, its pinyin and the name itself into one searchable text.
 */
#include "store/records/GroupMemberXMPP.h"

#include "common/NQFirstLetter.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"

// An unset name or missing pinyin counts as empty, yet both separating spaces stay.
std::string GroupMemberXMPP::searchText(const std::optional<std::string>& cname) {
    const std::string name = cname.value_or(std::string());
    return NQFirstLetter::firstLetters(name) + " " + NQFirstLetter::pinyinFromChiniseString(name).value_or("") + " " +
           name;
}

std::string GroupMemberXMPP::description() const {
    std::string text = searchText(cname);
    fnd::Log::line([&] { return "description  ==== " + fnd::shownInLog(text, 256); });
    return text;
}

/*
 * Turns option and count texts into lists by one shared splitting rule, and writes answers and
 * counts into a notification record.
 */
#include "screens/notices/NotifyAnswers.h"

#include "store/records/SchoolNotifyRows.h"

namespace notifyanswers {

std::vector<std::string> answerItems(const std::string& text) {
    std::vector<std::string> items;
    if (text.empty()) return items;
    for (const auto& item : fnd::split(text, "#")) {
        const auto bar = item.find('|');
        // "2|3|x" gives "3": the part after the first bar is split again and only its first piece
        // kept.
        items.push_back(bar == std::string::npos ? std::string() : fnd::split(item.substr(bar + 1), "|").front());
    }
    return items;
}

bool listsOptions(const std::string& answerinfo) {
    return !answerinfo.empty() && answerinfo.find('#') != std::string::npos &&
           answerinfo.find('|') != std::string::npos;
}

std::vector<double> answerCounts(const std::string& text) {
    std::vector<double> counts;
    for (const auto& count : answerItems(text)) counts.push_back(static_cast<double>(fnd::leadingInteger(count)));
    return counts;
}

std::int64_t notifyId(const SchoolNotifyXMPP& notify) { return notify.conid.value_or(0); }

// Changes only the record in hand; storing it is left to the caller.
void markAnswered(SchoolNotifyXMPP& notify) {
    notify.expire = 1;
    notify.state = 1;
}

void takeCounts(const SessionStore& store, SchoolNotifyXMPP& notify, const std::optional<std::string>& counts) {
    // Without counts neither the record nor the store is touched.
    if (!counts) return;
    notify.replycontent = counts;
    store.updateSchoolNotifyTable(notify);
}

}  // namespace notifyanswers

#include "screens/timetable/ScheduleCache.h"

#include <cmath>

#include "common/DateFormate.h"
#include "store/StoreStatement.h"

namespace timetable {

namespace {

constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
constexpr std::int64_t kDay = 86400;

// The calendar day a wall-clock second lies in.
std::int64_t dayOf(std::int64_t seconds) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(seconds) / kDay));
}

// The Monday-based week a wall-clock second lies in (1970-01-01 was a Thursday).
std::int64_t weekOf(std::int64_t seconds) {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(dayOf(seconds) + 3) / 7));
}

std::string text(const DBRow& row, const char* column) {
    const auto it = row.find(column);
    const std::string* t = it != row.end() ? it->second.text() : nullptr;
    return t ? *t : std::string();
}

std::vector<std::string> contents(const SessionStore& store, const std::string& table) {
    std::vector<std::string> out;
    for (const auto& row : store.selectFromTable(table)) out.push_back(text(row, "content"));
    return out;
}

}  // namespace

bool isStale(const std::string& stored, const std::string& now, double lifetime, bool weekly, bool daily) {
    // Both are the device's wall-clock texts read in one zone, so their difference is the
    // wall-clock time between them in whole seconds.
    const auto then = sendTimeSeconds(stored), at = sendTimeSeconds(now);
    if (!then || !at) return true;
    if (static_cast<double>(*at - *then) > lifetime) return true;
    if (daily && dayOf(*at) != dayOf(*then)) return true;
    return weekly && weekOf(*at) != weekOf(*then);
}

std::vector<std::string> refreshCacheTexts(const SessionStore& store, const CacheRule& rule,
                                           const std::function<std::vector<std::string>()>& fetch) {
    const auto rows = store.selectFromTable(rule.table);
    bool wanted = rows.empty() || rule.force;
    if (!wanted && rule.fetchWhenStale)
        wanted = isStale(text(rows.front(), "time"), DateFormate::GetCurrentTime(kTimeFormat), rule.lifetime,
                         rule.weekly, rule.daily);
    if (wanted && store.current()) {
        const auto answer = fetch();
        if (!answer.empty()) store.replaceCacheRows(rule.table, answer, rule.stamp);
    }
    return contents(store, rule.table);
}

}  // namespace timetable

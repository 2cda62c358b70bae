#pragma once
// The timetable's cache tables of (content, time): one record of a service answer per row,
// in its stored form (store/CachedRows.h), all rows of one fetch stamped with one time. A
// cache is brought up to date before it is read: fetched when empty, when forced, or when
// stale and allowed to fetch; a fetch replaces the rows only when it brought rows, so a
// failed or empty answer keeps the old ones.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "facade/Reply.h"
#include "store/CachedRows.h"
#include "store/SessionStore.h"

namespace timetable {

struct CacheRule {
    std::string table;
    double lifetime = 0;         // seconds; older is stale
    bool weekly = false;         // also stale in another calendar week (weeks start on Monday)
    bool daily = false;          // also stale on another calendar day
    bool force = false;          // fetch whatever the age (a pull-to-refresh)
    bool fetchWhenStale = true;  // false: a stale cache stays as it is (offline)
    std::string stamp;           // the time written with the rows of a fetch
};

// Brings the table up to date by the rule, with the stored texts of an answer's rows (none
// when no rows came), and returns its texts in store order. Runs on the calling thread and
// blocks it during the fetch.
std::vector<std::string> refreshCacheTexts(const SessionStore& store, const CacheRule& rule,
                                           const std::function<std::vector<std::string>()>& fetch);

// The same with the records of an answer, and the records the table then holds.
template <class Record>
std::vector<Record> refreshCache(const SessionStore& store, const CacheRule& rule,
                                 const std::function<Reply<std::vector<Record>>()>& fetch) {
    const auto texts = refreshCacheTexts(store, rule, [&fetch] {
        const auto answer = fetch();
        return answer && !answer->empty() ? cachedTexts(*answer) : std::vector<std::string>();
    });
    std::vector<Record> records;
    records.reserve(texts.size());
    for (const auto& text : texts) records.push_back(newsRecordFromStored<Record>(text));
    return records;
}

// Whether rows stored at `stored` are stale at `now` (both "yyyy-MM-dd HH:mm:ss" wall-clock
// texts of the device): older than the lifetime, or, weekly, of another calendar week, or,
// daily, of another calendar day. A time that cannot be read is stale.
bool isStale(const std::string& stored, const std::string& now, double lifetime, bool weekly, bool daily = false);

}  // namespace timetable

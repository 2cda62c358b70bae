#pragma once
// The timetable's cache tables of (content, time): one JSON text per row of a service
// answer, all rows of one fetch stamped with one time. A cache is brought up to date before
// it is read: fetched when empty, when forced, or when stale and allowed to fetch; a fetch
// replaces the rows only when it brought rows, so a failed or empty answer keeps the old ones.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "facade/NewsRows.h"
#include "facade/PELXWebServiceHelper.h"
#include "store/SessionStore.h"

namespace timetable {

struct CacheRule {
    std::string table;
    double lifetime = 0;          // seconds; older is stale
    bool weekly = false;          // also stale in another calendar week (weeks start on Monday)
    bool daily = false;           // also stale on another calendar day
    bool force = false;           // fetch whatever the age (a pull-to-refresh)
    bool fetchWhenStale = true;   // false: a stale cache stays as it is (offline)
    std::string stamp;            // the time written with the rows of a fetch
};

using Fetch = std::function<Reply<PELXWebServiceHelper::NewsRowList>()>;

// Brings the table up to date by the rule and returns its texts in store order. Runs on the
// calling thread and blocks it during the fetch. Nothing is fetched once the session that
// started the load has ended, and the store refuses the answer inside the step that would
// write it.
std::vector<std::string> refreshCache(const SessionStore& store, const CacheRule& rule, const Fetch& fetch);

// Whether rows stored at `stored` are stale at `now` (both "yyyy-MM-dd HH:mm:ss" wall-clock
// texts of the device): older than the lifetime, or, weekly, of another calendar week, or,
// daily, of another calendar day. A time that cannot be read is stale.
bool isStale(const std::string& stored, const std::string& now, double lifetime, bool weekly, bool daily = false);

}  // namespace timetable

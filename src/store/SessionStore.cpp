/*
 * Ties a session to the store: each method hands its call to the DBManager if there is one, and
 * otherwise answers with an empty result, nullopt or false. Reads pass their arguments on
 * unchanged, while writes add session_. An empty list therefore does not tell a missing store from
 * a table without matching rows.
 */
#include "store/SessionStore.h"

DBRows SessionStore::selectFromTable(const std::string& table) const {
    return store_ ? store_->selectFromTable(table) : DBRows{};
}

std::vector<SchoolNotifyXMPP> SessionStore::querySchoolNotify(std::int64_t umcid) const {
    return store_ ? store_->querySchoolNotify(umcid) : std::vector<SchoolNotifyXMPP>{};
}

// Without a store neither callback runs, so a caller must not rely on count having been called.
bool SessionStore::readSchoolNotifyListed(std::int64_t umcid, FunctionRef<void(std::size_t)> count,
                                          FunctionRef<void(const DBManager::ListedSchoolNotify&)> each,
                                          DBManager::NotifyListing listing, DBManager::RowSpan rows) const {
    return store_ && store_->readSchoolNotifyListed(umcid, count, each, listing, rows);
}

std::optional<SchoolNotifyXMPP> SessionStore::querySchoolNotifyAtRow(std::int64_t umcid, std::int64_t rowid) const {
    return store_ ? store_->querySchoolNotifyAtRow(umcid, rowid) : std::nullopt;
}

std::vector<PelxSchoolNewsModel> SessionStore::querySchoolNewsByNewsId(std::int64_t newsId) const {
    return store_ ? store_->querySchoolNewsByNewsId(newsId) : std::vector<PelxSchoolNewsModel>{};
}

std::vector<PelxSchoolNewsModel> SessionStore::querySchoolNewsOrderByIdLimitOffset(int limit, int offset) const {
    return store_ ? store_->querySchoolNewsOrderByIdLimitOffset(limit, offset) : std::vector<PelxSchoolNewsModel>{};
}

std::vector<RecentContact> SessionStore::queryRecentContactByUmcid(std::int64_t umcid) const {
    return store_ ? store_->queryRecentContactByUmcid(umcid) : std::vector<RecentContact>{};
}

bool SessionStore::replaceCacheRows(const std::string& table, const std::vector<std::string>& contents,
                                    const std::string& time) const {
    return store_ && store_->replaceCacheRows(session_, table, contents, time);
}

bool SessionStore::insertMissingSchoolNews(const std::vector<PelxSchoolNewsModel>& news) const {
    return store_ && store_->insertMissingSchoolNews(session_, news);
}

// The row changed is that of the session's student, whatever umcid notify carries.
bool SessionStore::updateSchoolNotifyTable(const SchoolNotifyXMPP& notify) const {
    return store_ && store_->updateSchoolNotifyTable(session_, notify);
}

// Lets several store calls share one transaction: steps receives the DBManager instead of the
// connection, and its bool becomes the result of the transaction's body. Without a store steps is
// not run.
bool SessionStore::inTransaction(FunctionRef<bool(DBManager&)> steps) const {
    return store_ && store_->inTransaction(session_, [&](SqliteConnection&) { return steps(*store_); });
}

#pragma once
// The store as work started for one student sees it: a screen's background load, a receipt
// the school took, the chat's member list and batches. It reads, and it writes only while
// that student's session lasts: each write asks the token inside its transaction and is
// refused (false) once the session has ended, so nothing lands after a logout emptied the
// store. Such work holds this, never the DBManager, whose own writes are the main thread's:
// it cannot reach a write that skips the session.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/DBManager.h"
#include "store/FunctionRef.h"
#include "store/SessionToken.h"

class SessionStore {
public:
    // The store the work was started with, held (closed or replaced meanwhile, it refuses
    // the writes), and the token of the session it was started in, both taken on the main
    // thread.
    SessionStore(std::shared_ptr<DBManager> store, SessionToken session)
        : store_(std::move(store)), session_(std::move(session)) {}

    const SessionToken& session() const { return session_; }
    // The session is still the live one.
    bool current() const { return session_.current(); }

    // --- reads (no store: no rows) ---
    DBRows selectFromTable(const std::string& table) const;
    std::vector<SchoolNotifyXMPP> querySchoolNotify(std::int64_t umcid) const;
    // As DBManager's: false (nothing heard) without a store.
    bool readSchoolNotifyListed(std::int64_t umcid, FunctionRef<void(std::size_t rows)> count,
                                FunctionRef<void(const DBManager::ListedSchoolNotify&)> each,
                                DBManager::NotifyListing listing, DBManager::RowSpan rows = {}) const;
    std::optional<SchoolNotifyXMPP> querySchoolNotifyAtRow(std::int64_t umcid, std::int64_t rowid) const;
    std::vector<PelxSchoolNewsModel> querySchoolNewsByNewsId(std::int64_t newsId) const;
    std::vector<PelxSchoolNewsModel> querySchoolNewsOrderByIdLimitOffset(int limit, int offset) const;
    std::vector<RecentContact> queryRecentContactByUmcid(std::int64_t umcid) const;

    // --- writes: each one transaction; false when refused ---
    // One fetch's rows replace the cache table's rows; a fetch without rows keeps the old
    // rows and their time.
    bool replaceCacheRows(const std::string& table, const std::vector<std::string>& contents,
                          const std::string& time) const;
    // Stores the news the store lacks, by their ids; a news item already stored keeps its
    // read mark. One step, so two loads never both find an id missing and store it twice.
    bool insertMissingSchoolNews(const std::vector<PelxSchoolNewsModel>& news) const;
    // Writes expire, multif, replycontent (when not empty) and state to the token's
    // student's row of the notification (its spno and conid, as DBManager's update).
    bool updateSchoolNotifyTable(const SchoolNotifyXMPP& notify) const;
    // Several steps as one transaction (a chat batch's messages, a member list): `steps`
    // reaches the store only inside it, and what it writes there lands, or none of it,
    // committed when it answers true.
    bool inTransaction(FunctionRef<bool(DBManager&)> steps) const;

private:
    std::shared_ptr<DBManager> store_;
    SessionToken session_;
};

#pragma once
// Every statement a store's connection runs while the recorder is installed, its values
// filled in, in the order they ran (from whatever thread ran them). Header only: its user
// links the store and SQLite.
#include <sqlite3.h>

#include <mutex>
#include <string>
#include <vector>

#include "store/DBManager.h"

namespace campus_test {

class StatementRecorder {
public:
    explicit StatementRecorder(DBManager& store) : store_(store) {
        store_.inDatabase(
            [&](SqliteConnection& db) { sqlite3_trace_v2(db.handle(), SQLITE_TRACE_STMT, &record, this); });
    }
    ~StatementRecorder() {
        store_.inDatabase([](SqliteConnection& db) { sqlite3_trace_v2(db.handle(), 0, nullptr, nullptr); });
    }
    StatementRecorder(const StatementRecorder&) = delete;
    StatementRecorder& operator=(const StatementRecorder&) = delete;

    std::vector<std::string> statements() const {
        std::lock_guard lock(mutex_);
        return statements_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        statements_.clear();
    }

private:
    static int record(unsigned, void* self, void* stmt, void*) {
        auto* recorder = static_cast<StatementRecorder*>(self);
        if (char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt))) {
            std::lock_guard lock(recorder->mutex_);
            recorder->statements_.emplace_back(sql);
            sqlite3_free(sql);
        }
        return 0;
    }

    DBManager& store_;
    mutable std::mutex mutex_;
    std::vector<std::string> statements_;
};

}  // namespace campus_test

#pragma once
// What the store benchmarks check around their timed work, so that work that did nothing
// (a statement that failed, a row not stored or not taken away again) is an error of the
// run, not a figure; and the raw SQLite side of a pair, on a connection opened as the
// store opens its own.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/DBManager.h"
#include "store/SqliteConnection.h"

namespace storebench {

// The rows of a table on a connection; -1 when they cannot be counted.
inline std::int64_t rowsOf(sqlite3* db, const std::string& table) {
    sqlite3_stmt* count = nullptr;
    std::int64_t rows = -1;
    if (sqlite3_prepare_v2(db, ("SELECT count(*) FROM " + table).c_str(), -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
        rows = sqlite3_column_int64(count, 0);
    sqlite3_finalize(count);
    return rows;
}

inline std::int64_t rowsOf(DBManager& store, const std::string& table) {
    std::int64_t rows = -1;
    store.inDatabase([&](SqliteConnection& db) { rows = rowsOf(db.handle(), table); });
    return rows;
}

// Fails the run unless the table holds `wanted` rows; true when it does.
template <class Db>
bool expectRows(benchmark::State& state, Db&& db, const std::string& table, std::int64_t wanted) {
    const std::int64_t rows = rowsOf(db, table);
    if (rows == wanted) return true;
    state.SkipWithError(
        (table + " holds " + std::to_string(rows) + " rows where " + std::to_string(wanted) + " were expected")
            .c_str());
    return false;
}

// The store's file with its tables made, opened again as the store opens its connection (its
// flags, journal mode and synchronous level), for a loop of SQLite's own calls. Statements
// that do not prepare, and steps that fail, are counted: the run is then an error.
class RawStore {
public:
    explicit RawStore(const std::string& path) {
        { DBManager schema(path); }
        std::string error;
        connection_ = SqliteConnection::open(path, &error);
        if (!connection_) error_ = "the store's file did not open: " + error;
    }
    ~RawStore() {
        for (sqlite3_stmt* s : statements_) sqlite3_finalize(s);
    }
    RawStore(const RawStore&) = delete;
    RawStore& operator=(const RawStore&) = delete;

    sqlite3* db() const { return connection_ ? connection_->handle() : nullptr; }

    sqlite3_stmt* prepare(const char* sql) {
        sqlite3_stmt* s = nullptr;
        if (!db() || sqlite3_prepare_v2(db(), sql, -1, &s, nullptr) != SQLITE_OK) {
            if (error_.empty())
                error_ = std::string("did not prepare: ") + sql +
                         (db() ? ": " + std::string(sqlite3_errmsg(db())) : "");
            return nullptr;
        }
        statements_.push_back(s);
        return s;
    }
    void exec(const char* sql) {
        if (db() && sqlite3_exec(db(), sql, nullptr, nullptr, nullptr) == SQLITE_OK) return;
        if (error_.empty()) error_ = std::string("failed: ") + sql;
    }
    // Steps a statement that gives no row, and resets it.
    void run(sqlite3_stmt* s) {
        if (sqlite3_step(s) != SQLITE_DONE && error_.empty()) error_ = std::string("failed: ") + sqlite3_sql(s);
        sqlite3_reset(s);
    }

    // Fails the run when anything failed so far; true when nothing did.
    bool ok(benchmark::State& state) const {
        if (error_.empty()) return true;
        state.SkipWithError(error_.c_str());
        return false;
    }

private:
    std::unique_ptr<SqliteConnection> connection_;
    std::vector<sqlite3_stmt*> statements_;
    std::string error_;
};

}  // namespace storebench

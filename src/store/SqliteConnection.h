#pragma once
// One SQLite connection: statements run with every value bound, rows come back as
// column-name-to-Value maps (NULL as the null marker, never a missing key).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Value.h"

struct sqlite3;
struct sqlite3_stmt;

using DBRow = fnd::ValueMap;
using DBRows = std::vector<DBRow>;

class SqliteConnection {
public:
    // Opens (creating when missing) the file for reading and writing, with a busy time-out.
    // nullptr and *error when it cannot be opened.
    static std::unique_ptr<SqliteConnection> open(const std::string& path, std::string* error = nullptr);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // Runs one statement to its end, rows discarded. false (and *error) on failure.
    bool execute(const std::string& sql, const fnd::ValueList& values = {}, std::string* error = nullptr);
    // Runs one query; nullopt when the statement failed.
    std::optional<DBRows> query(const std::string& sql, const fnd::ValueList& values = {},
                                std::string* error = nullptr);

    bool inTransaction() const;
    sqlite3* handle() const { return db_; }

    static constexpr int kBusyTimeoutMs = 5000;

private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    // A prepared statement for sql, reset and cleared; cached by its text.
    sqlite3_stmt* prepare(const std::string& sql, std::string* error);
    bool bindAll(sqlite3_stmt* stmt, const fnd::ValueList& values, std::string* error);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> cache_;
    // Every statement runs on the sequence of the first (the store's queue).
    fnd::SequenceChecker sequence_;
};

// BEGIN IMMEDIATE on construction (a savepoint when a transaction is already open); rolls
// back on destruction unless commit() succeeded.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteConnection& connection);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    bool began() const { return began_; }
    bool commit();

private:
    SqliteConnection& connection_;
    bool nested_ = false;
    bool began_ = false;
    bool done_ = false;
};

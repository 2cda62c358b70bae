#pragma once
// One SQLite connection: statements run with every value bound, rows come back as
// column-name-to-Value maps (NULL as the null marker, never a missing key).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/Value.h"

struct sqlite3;
struct sqlite3_stmt;

using DBRow = fnd::ValueMap;
using DBRows = std::vector<DBRow>;

// The calls that failed on a connection (a statement not prepared, a value not bound, a step
// that failed), counted, and the last one's SQLite result code: a caller that runs several
// operations in one step tells from the count whether any of them failed, and from the code
// whether it would fail again.
struct SqliteFailures {
    std::uint64_t count = 0;
    int code = 0;
    // The last failure was the values' own (a table's rule, a value too large, of a kind the
    // column does not take, a value the statement has no place for): the same write fails
    // again whatever the store's state. A busy or locked store, a full disk, an I/O error
    // may pass.
    bool lastRecurs() const;
};

// A prepared statement lent by its connection's cache: bind, step, read; it is reset and
// its values cleared, and goes back to the cache, when the object goes. While it is lent
// the cache neither lends it again nor finalizes it. Texts and bytes are bound without a
// copy, so they must outlive the stepping.
class SqliteStatement {
public:
    SqliteStatement() = default;
    ~SqliteStatement();
    SqliteStatement(SqliteStatement&& other) noexcept;
    SqliteStatement& operator=(SqliteStatement&&) = delete;
    SqliteStatement(const SqliteStatement&) = delete;

    explicit operator bool() const { return stmt_ != nullptr; }
    int parameterCount() const;

    // Index from 1, as SQLite counts.
    bool bindNull(int index);
    bool bindInteger(int index, std::int64_t value);
    bool bindReal(int index, double value);
    bool bindText(int index, std::string_view value);
    // A boolean as 0 or 1, absent and null as NULL; a list or map cannot be bound.
    bool bind(int index, const fnd::Value& value);
    // Exactly as many values as the statement has placeholders.
    bool bindAll(const fnd::ValueList& values, std::string* error = nullptr);

    // Steps once: true with a row to read, false at the end or on failure (failed()).
    bool step();
    bool failed() const { return failed_; }
    // Steps to the end, rows discarded.
    bool run(std::string* error = nullptr);

    int columnCount() const;
    std::string_view columnName(int index) const;  // from 0; "" when there is none
    fnd::Value column(int index) const;            // from 0
    // A text column's characters, valid until the next step; nothing for another kind.
    std::optional<std::string_view> textColumn(int index) const;
    std::optional<std::int64_t> integerColumn(int index) const;
    // The current row under the column names.
    DBRow row() const;
    // Every remaining row; nullopt when a step failed.
    std::optional<DBRows> rows(std::string* error = nullptr);
    std::string errorMessage() const;

private:
    friend class SqliteConnection;
    SqliteStatement(sqlite3_stmt* stmt, sqlite3* db, bool* lent, const std::function<void()>* deleted,
                    SqliteFailures* failures)
        : stmt_(stmt), db_(db), lent_(lent), deleted_(deleted), failures_(failures) {}
    // Whether rc is SQLITE_OK; a failure is counted on the connection.
    bool ok(int rc);
    void failed(int rc);
    sqlite3_stmt* stmt_ = nullptr;
    sqlite3* db_ = nullptr;
    bool* lent_ = nullptr;  // the cache entry's flag; null: not in the cache, finalized here
    // The connection's watcher of deletes, for a statement that deletes from the watched table.
    const std::function<void()>* deleted_ = nullptr;
    SqliteFailures* failures_ = nullptr;  // the connection's
    bool failed_ = false;
};

class SqliteConnection {
public:
    // Opens (creating when missing) the file for reading and writing, with a busy time-out,
    // in write-ahead journal mode. The file is the user's only (0600), and so are the journal
    // files SQLite makes beside it, which take its permissions. nullptr and *error when it
    // cannot be opened.
    static std::unique_ptr<SqliteConnection> open(const std::string& path, std::string* error = nullptr);

    // What SQLite finds wrong with an existing file that is no database or a damaged one
    // (random bytes, a file cut short), on a connection of its own; nullopt for a sound
    // file, a missing one, and other failures (a busy or unreadable file), which are no
    // damage. Its header, size and schema are always read; all of it only when a journal
    // beside it says the last connection did not close it (a crash, a kill, a power cut),
    // as a closed store leaves none.
    static std::optional<std::string> damage(const std::string& path);
    // A second connection to a store's file, for its checkpoints alone: the file must exist
    // and keeps its journal mode. nullptr and *error when it cannot be opened.
    static std::unique_ptr<SqliteConnection> openForCheckpoints(const std::string& path, std::string* error = nullptr);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    // The prepared statement for sql (one statement only), from the connection's cache.
    // Empty (and *error) when it cannot be prepared.
    SqliteStatement prepare(std::string_view sql, std::string* error = nullptr);
    // Runs one statement to its end, rows discarded. false (and *error) on failure.
    bool execute(std::string_view sql, const fnd::ValueList& values = {}, std::string* error = nullptr);
    // Runs one query; nullopt when the statement failed.
    std::optional<DBRows> query(std::string_view sql, const fnd::ValueList& values = {}, std::string* error = nullptr);

    bool inTransaction() const;
    sqlite3* handle() const { return db_; }
    // Every call that failed on this connection so far (SqliteFailures).
    const SqliteFailures& failures() const { return failures_; }

    // Calls deleted after each statement that deletes rows of the table (itself or through a
    // trigger) has run to its end, having changed rows. SQLite's update hook hears every row
    // a statement changes but those of a DELETE without a condition, which empties the table
    // in one go; this hears that one too, and leaves it quick. One table a connection; set
    // before the statements are prepared.
    void watchDeletesFrom(std::string table, std::function<void()> deleted);

    // Folds the write-ahead journal back into the file (a checkpoint), flushing the journal
    // before it copies and the file after, when it copies anything. Passive: whatever the
    // other connections' readers let it, waiting for none of them and holding up no writer.
    // Truncate: all of it, then the journal is emptied; busy at once, waiting for nobody,
    // when another connection reads, writes or checkpoints. Not inside a transaction.
    enum class Checkpoint { Passive, Truncate };
    struct CheckpointOutcome {
        bool whole = false;  // nothing is left in the journal that the file lacks
        std::string error;   // why it failed
    };
    CheckpointOutcome checkpoint(Checkpoint mode);
    // Called after each commit of this connection (on the committing thread) with the frames
    // the journal then holds. SQLite checkpoints no more after commits: the caller does.
    void onCommit(std::function<void(int journalFrames)> committed);

    static constexpr int kBusyTimeoutMs = 5000;

private:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}

    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    struct Cached {
        sqlite3_stmt* statement = nullptr;
        bool lent = false;     // a SqliteStatement holds it
        bool deletes = false;  // it deletes from the watched table
    };
    // SQLite's authorizer, asked of every table a statement touches as it is prepared.
    static int authorize(void* connection, int action, const char* table, const char*, const char*, const char*);
    sqlite3* db_ = nullptr;
    std::string watched_;
    std::function<void()> deleted_;
    std::function<void(int)> committed_;
    bool preparedDeletes_ = false;  // the statement being prepared deletes from watched_
    SqliteFailures failures_;
    std::unordered_map<std::string, Cached, TextHash, std::equal_to<>> cache_;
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

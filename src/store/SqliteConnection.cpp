#include "store/SqliteConnection.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// Statements kept prepared per connection; the store's statement texts are few and fixed,
// but callers may format limits into the text, so the cache is bounded.
constexpr std::size_t kStatementCacheLimit = 128;

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

// SQLite creates a missing file 0644 (less the umask): create it first, user-only, and take
// group and other access from one an older version made.
void createUserOnly(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;  // SQLite reports why it cannot open it
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
}

}  // namespace

// ---------------------------------------------------------------- failures

bool SqliteFailures::lastRecurs() const {
    switch (code & 0xff) {
    case SQLITE_CONSTRAINT:
    case SQLITE_TOOBIG:
    case SQLITE_MISMATCH:
    case SQLITE_RANGE: return true;
    default: return false;
    }
}

// ---------------------------------------------------------------- statement

SqliteStatement::~SqliteStatement() {
    if (!stmt_) return;
    if (!lent_) {
        sqlite3_finalize(stmt_);
        return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *lent_ = false;
}

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept
    : stmt_(std::exchange(other.stmt_, nullptr)),
      db_(other.db_),
      lent_(std::exchange(other.lent_, nullptr)),
      deleted_(other.deleted_),
      failures_(other.failures_),
      failed_(other.failed_) {}

bool SqliteStatement::ok(int rc) {
    if (rc == SQLITE_OK) return true;
    failed(rc);
    return false;
}

void SqliteStatement::failed(int rc) {
    if (!failures_) return;
    ++failures_->count;
    failures_->code = rc;
}

int SqliteStatement::parameterCount() const { return sqlite3_bind_parameter_count(stmt_); }

bool SqliteStatement::bindNull(int index) { return ok(sqlite3_bind_null(stmt_, index)); }

bool SqliteStatement::bindInteger(int index, std::int64_t value) { return ok(sqlite3_bind_int64(stmt_, index, value)); }

bool SqliteStatement::bindReal(int index, double value) { return ok(sqlite3_bind_double(stmt_, index, value)); }

bool SqliteStatement::bindText(int index, std::string_view value) {
    return ok(sqlite3_bind_text64(stmt_, index, value.data(), value.size(), SQLITE_STATIC, SQLITE_UTF8));
}

bool SqliteStatement::bind(int index, const fnd::Value& v) {
    switch (v.kind()) {
    case fnd::Value::Kind::Absent:
    case fnd::Value::Kind::Null: return bindNull(index);
    case fnd::Value::Kind::Text: return bindText(index, *v.text());
    case fnd::Value::Kind::Integer: return bindInteger(index, *v.integer());
    case fnd::Value::Kind::Real: return bindReal(index, *v.real());
    case fnd::Value::Kind::Boolean: return bindInteger(index, *v.boolean() ? 1 : 0);
    case fnd::Value::Kind::Bytes: {
        const fnd::Bytes* b = v.bytes();
        return ok(sqlite3_bind_blob64(stmt_, index, b->data(), b->size(), SQLITE_STATIC));
    }
    case fnd::Value::Kind::List:
    case fnd::Value::Kind::Map: break;
    }
    failed(SQLITE_MISMATCH);
    return false;
}

bool SqliteStatement::bindAll(const fnd::ValueList& values, std::string* error) {
    const int expected = parameterCount();
    if (expected != static_cast<int>(values.size())) {
        failed(SQLITE_RANGE);
        setError(error,
                 "statement takes " + std::to_string(expected) + " values, given " + std::to_string(values.size()));
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        const fnd::Value& v = values[static_cast<std::size_t>(i)];
        if (!bind(i + 1, v)) {
            setError(error, v.isList() || v.isMap() ? "a list or map cannot be stored in a column" : errorMessage());
            return false;
        }
    }
    return true;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    failed_ = rc != SQLITE_DONE;
    if (failed_) failed(rc);
    // SQLite counts the rows of a table emptied in one go among the statement's changes.
    if (rc == SQLITE_DONE && deleted_ && *deleted_ && sqlite3_changes64(db_) > 0) (*deleted_)();
    return false;
}

bool SqliteStatement::run(std::string* error) {
    while (step()) {
    }
    if (failed_) setError(error, errorMessage());
    return !failed_;
}

int SqliteStatement::columnCount() const { return sqlite3_column_count(stmt_); }

fnd::Value SqliteStatement::column(int i) const {
    switch (sqlite3_column_type(stmt_, i)) {
    case SQLITE_INTEGER: return fnd::Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt_, i)));
    case SQLITE_FLOAT: return fnd::Value(sqlite3_column_double(stmt_, i));
    case SQLITE_TEXT: return fnd::Value(std::string(*textColumn(i)));
    case SQLITE_BLOB: {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, i));
        const int n = sqlite3_column_bytes(stmt_, i);
        return fnd::Value(fnd::Bytes(p, p + n));
    }
    default: return fnd::Value::null();
    }
}

std::optional<std::string_view> SqliteStatement::textColumn(int i) const {
    if (sqlite3_column_type(stmt_, i) != SQLITE_TEXT) return std::nullopt;
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, i));
    return std::string_view(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt_, i)));
}

std::optional<std::int64_t> SqliteStatement::integerColumn(int i) const {
    if (sqlite3_column_type(stmt_, i) != SQLITE_INTEGER) return std::nullopt;
    return sqlite3_column_int64(stmt_, i);
}

std::string_view SqliteStatement::columnName(int i) const {
    const char* name = sqlite3_column_name(stmt_, i);
    return name ? name : "";
}

DBRow SqliteStatement::row() const {
    DBRow row;
    const int columns = columnCount();
    for (int i = 0; i < columns; ++i) row.insert_or_assign(std::string(columnName(i)), column(i));
    return row;
}

std::optional<DBRows> SqliteStatement::rows(std::string* error) {
    DBRows rows;
    while (step()) rows.push_back(row());
    if (failed_) {
        setError(error, errorMessage());
        return std::nullopt;
    }
    return rows;
}

std::string SqliteStatement::errorMessage() const { return sqlite3_errmsg(db_); }

// ---------------------------------------------------------------- connection

namespace {

// Opens the file with a busy time-out and SQLite's extended result codes; null and *error
// when it cannot be opened. A connection is used by one thread at a time (a queue's), so
// SQLite's own per-call locking is left out.
sqlite3* openFile(const std::string& path, int flags, std::string* error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, SqliteConnection::kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    return db;
}

}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& path, std::string* error) {
    // Before SQLite's first use in the process: no allocation statistics, which would take
    // a process-wide lock on every allocation. Refused harmlessly when it is too late.
    static const bool configured = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;
    (void)configured;
    createUserOnly(path);
    sqlite3* db = openFile(path, SQLITE_OPEN_CREATE, error);
    if (!db) return nullptr;
    // Write-ahead journal, flushed to disk at checkpoints rather than at every commit: a
    // killed or crashed process never loses a committed transaction nor damages the file;
    // only a power cut may lose the last few commits. A file that cannot take the journal
    // mode (or is no database) keeps its own, and fails on first use.
    sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    // A journal begun again over a longer one is cut back at its first commit.
    sqlite3_exec(db, "PRAGMA journal_size_limit=4194304", nullptr, nullptr, nullptr);
    // What is deleted (a logout's student) is written over with zeros, not only unlinked.
    sqlite3_exec(db, "PRAGMA secure_delete=ON", nullptr, nullptr, nullptr);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db));
}

std::unique_ptr<SqliteConnection> SqliteConnection::openForCheckpoints(const std::string& path, std::string* error) {
    sqlite3* db = openFile(path, 0, error);
    if (!db) return nullptr;
    // Its checkpoints flush as the store's own connection's would.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db));
}

std::optional<std::string> SqliteConnection::damage(const std::string& path) {
    sqlite3* db = openFile(path, 0, nullptr);
    if (!db) return std::nullopt;
    // The look leaves the files as they were: no checkpoint, no journal removed on closing.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    // Reading the schema checks the header and that the file holds every page it says it has.
    const bool leftOpen = ::access((path + "-wal").c_str(), F_OK) == 0 ||
                          ::access((path + "-journal").c_str(), F_OK) == 0;
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db, leftOpen ? "PRAGMA quick_check" : "SELECT 'ok' FROM sqlite_master LIMIT 1", -1,
                                &check, nullptr);
    std::string verdict;
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(check);
        if (rc == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
            verdict = text ? text : "";
        }
    }
    std::optional<std::string> what;
    if (rc == SQLITE_ROW && verdict != "ok") {
        what = verdict;
    } else if ((rc & 0xff) == SQLITE_NOTADB || (rc & 0xff) == SQLITE_CORRUPT) {
        what = sqlite3_errmsg(db);
    }
    sqlite3_finalize(check);
    sqlite3_close_v2(db);
    return what;
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.statement);
    sqlite3_close_v2(db_);
}

SqliteStatement SqliteConnection::prepare(std::string_view sql, std::string* error) {
    FND_CHECK_SEQUENCE(sequence_, "SqliteConnection");
    const auto it = cache_.find(sql);
    // A statement already lent (the same text run again inside its loop) is not lent twice:
    // the second user gets a copy of its own.
    if (it != cache_.end() && !it->second.lent) {
        it->second.lent = true;
        return SqliteStatement(it->second.statement, db_, &it->second.lent, it->second.deletes ? &deleted_ : nullptr,
                               &failures_);
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    preparedDeletes_ = false;
    auto refuse = [&](int rc, std::string why) {
        ++failures_.count;
        failures_.code = rc;
        setError(error, std::move(why));
        sqlite3_finalize(stmt);
        return SqliteStatement();
    };
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                      &tail);
    if (rc != SQLITE_OK) return refuse(rc, sqlite3_errmsg(db_));
    if (!stmt) return refuse(SQLITE_ERROR, "empty statement");
    // Trailing text after the first statement (other than spaces) would be silently
    // dropped: refuse it instead.
    for (const char* p = tail; p && p < sql.data() + sql.size(); ++p) {
        if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';')
            return refuse(SQLITE_ERROR, "more than one statement");
    }
    const std::function<void()>* deleted = preparedDeletes_ ? &deleted_ : nullptr;
    if (it != cache_.end()) return SqliteStatement(stmt, db_, nullptr, deleted, &failures_);
    if (cache_.size() >= kStatementCacheLimit) {
        // One still lent out stays until a later clearing.
        std::erase_if(cache_, [](const auto& entry) {
            if (entry.second.lent) return false;
            sqlite3_finalize(entry.second.statement);
            return true;
        });
    }
    Cached& cached = cache_.emplace(std::string(sql), Cached{stmt, true, preparedDeletes_}).first->second;
    return SqliteStatement(stmt, db_, &cached.lent, deleted, &failures_);
}

void SqliteConnection::watchDeletesFrom(std::string table, std::function<void()> deleted) {
    watched_ = std::move(table);
    deleted_ = std::move(deleted);
    sqlite3_set_authorizer(db_, &SqliteConnection::authorize, this);
}

int SqliteConnection::authorize(void* connection, int action, const char* table, const char*, const char*,
                                const char*) {
    auto* self = static_cast<SqliteConnection*>(connection);
    if (action == SQLITE_DELETE && table && self->watched_ == table) self->preparedDeletes_ = true;
    // Anything else than SQLITE_OK would make SQLite delete the rows one by one.
    return SQLITE_OK;
}

bool SqliteConnection::execute(std::string_view sql, const fnd::ValueList& values, std::string* error) {
    SqliteStatement statement = prepare(sql, error);
    return statement && statement.bindAll(values, error) && statement.run(error);
}

std::optional<DBRows> SqliteConnection::query(std::string_view sql, const fnd::ValueList& values, std::string* error) {
    SqliteStatement statement = prepare(sql, error);
    if (!statement || !statement.bindAll(values, error)) return std::nullopt;
    return statement.rows(error);
}

SqliteConnection::CheckpointOutcome SqliteConnection::checkpoint(Checkpoint mode) {
    FND_CHECK_SEQUENCE(sequence_, "SqliteConnection");
    const bool truncate = mode == Checkpoint::Truncate;
    if (truncate) sqlite3_busy_timeout(db_, 0);
    int frames = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(
        db_, nullptr, truncate ? SQLITE_CHECKPOINT_TRUNCATE : SQLITE_CHECKPOINT_PASSIVE, &frames, &copied);
    if (truncate) sqlite3_busy_timeout(db_, kBusyTimeoutMs);
    CheckpointOutcome outcome;
    if (rc != SQLITE_OK) outcome.error = (rc & 0xff) == SQLITE_BUSY ? sqlite3_errstr(rc) : sqlite3_errmsg(db_);
    else outcome.whole = copied == frames;
    return outcome;
}

void SqliteConnection::onCommit(std::function<void(int)> committed) {
    committed_ = std::move(committed);
    // Also ends SQLite's own checkpoints after commits, which use this hook.
    sqlite3_wal_hook(
        db_,
        [](void* self, sqlite3*, const char*, int frames) {
            if (const auto& call = static_cast<SqliteConnection*>(self)->committed_) call(frames);
            return SQLITE_OK;
        },
        this);
}

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

// ---------------------------------------------------------------- transaction

SqliteTransaction::SqliteTransaction(SqliteConnection& connection)
    : connection_(connection), nested_(connection.inTransaction()) {
    began_ = connection_.execute(nested_ ? "SAVEPOINT nested" : "BEGIN IMMEDIATE");
}

SqliteTransaction::~SqliteTransaction() {
    if (!began_ || done_) return;
    if (nested_) {
        connection_.execute("ROLLBACK TO nested");
        connection_.execute("RELEASE nested");
    } else {
        connection_.execute("ROLLBACK");
    }
}

bool SqliteTransaction::commit() {
    if (!began_ || done_) return false;
    if (connection_.execute(nested_ ? "RELEASE nested" : "COMMIT")) {
        done_ = true;
        return true;
    }
    return false;
}

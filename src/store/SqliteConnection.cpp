#include "store/SqliteConnection.h"

#include <sqlite3.h>

namespace {

// Statements kept prepared per connection; the store's statement texts are few and fixed,
// but callers may format limits into the text, so the cache is bounded.
constexpr std::size_t kStatementCacheLimit = 128;

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

fnd::Value columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return fnd::Value(static_cast<std::int64_t>(sqlite3_column_int64(stmt, i)));
    case SQLITE_FLOAT:
        return fnd::Value(sqlite3_column_double(stmt, i));
    case SQLITE_TEXT: {
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt, i));
        return fnd::Value(std::string(p ? p : "", static_cast<std::size_t>(sqlite3_column_bytes(stmt, i))));
    }
    case SQLITE_BLOB: {
        const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt, i));
        const int n = sqlite3_column_bytes(stmt, i);
        return fnd::Value(fnd::Bytes(p, p + n));
    }
    default:
        return fnd::Value::null();
    }
}

}  // namespace

std::unique_ptr<SqliteConnection> SqliteConnection::open(const std::string& path, std::string* error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        setError(error, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    sqlite3_extended_result_codes(db, 1);
    return std::unique_ptr<SqliteConnection>(new SqliteConnection(db));
}

SqliteConnection::~SqliteConnection() {
    for (auto& [sql, stmt] : cache_) sqlite3_finalize(stmt);
    sqlite3_close_v2(db_);
}

sqlite3_stmt* SqliteConnection::prepare(const std::string& sql, std::string* error) {
    FND_CHECK_SEQUENCE(sequence_, "SqliteConnection");
    if (auto it = cache_.find(sql); it != cache_.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* stmt = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size() + 1), SQLITE_PREPARE_PERSISTENT, &stmt,
                           &tail) != SQLITE_OK) {
        setError(error, sqlite3_errmsg(db_));
        sqlite3_finalize(stmt);
        return nullptr;
    }
    if (!stmt) {
        setError(error, "empty statement");
        return nullptr;
    }
    if (tail && *tail) {
        // Trailing text after the first statement (other than spaces) would be silently
        // dropped: refuse it instead.
        for (const char* p = tail; *p; ++p) {
            if (*p != ' ' && *p != '\n' && *p != '\t' && *p != '\r' && *p != ';') {
                sqlite3_finalize(stmt);
                setError(error, "more than one statement");
                return nullptr;
            }
        }
    }
    if (cache_.size() >= kStatementCacheLimit) {
        for (auto& [s, st] : cache_) sqlite3_finalize(st);
        cache_.clear();
    }
    cache_.emplace(sql, stmt);
    return stmt;
}

bool SqliteConnection::bindAll(sqlite3_stmt* stmt, const fnd::ValueList& values, std::string* error) {
    const int expected = sqlite3_bind_parameter_count(stmt);
    if (expected != static_cast<int>(values.size())) {
        setError(error, "statement takes " + std::to_string(expected) + " values, given " +
                            std::to_string(values.size()));
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        const fnd::Value& v = values[static_cast<std::size_t>(i)];
        const int index = i + 1;
        int rc = SQLITE_OK;
        switch (v.kind()) {
        case fnd::Value::Kind::Absent:
        case fnd::Value::Kind::Null:
            rc = sqlite3_bind_null(stmt, index);
            break;
        case fnd::Value::Kind::Text: {
            const std::string* s = v.text();
            rc = sqlite3_bind_text64(stmt, index, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        case fnd::Value::Kind::Integer:
            rc = sqlite3_bind_int64(stmt, index, *v.integer());
            break;
        case fnd::Value::Kind::Real:
            rc = sqlite3_bind_double(stmt, index, *v.real());
            break;
        case fnd::Value::Kind::Boolean:
            rc = sqlite3_bind_int(stmt, index, *v.boolean() ? 1 : 0);
            break;
        case fnd::Value::Kind::Bytes: {
            const fnd::Bytes* b = v.bytes();
            rc = sqlite3_bind_blob64(stmt, index, b->data(), b->size(), SQLITE_TRANSIENT);
            break;
        }
        case fnd::Value::Kind::List:
        case fnd::Value::Kind::Map:
            setError(error, "a list or map cannot be stored in a column");
            return false;
        }
        if (rc != SQLITE_OK) {
            setError(error, sqlite3_errmsg(db_));
            return false;
        }
    }
    return true;
}

bool SqliteConnection::execute(const std::string& sql, const fnd::ValueList& values, std::string* error) {
    sqlite3_stmt* stmt = prepare(sql, error);
    if (!stmt) return false;
    bool ok = bindAll(stmt, values, error);
    if (ok) {
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) {
            setError(error, sqlite3_errmsg(db_));
            ok = false;
        }
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return ok;
}

std::optional<DBRows> SqliteConnection::query(const std::string& sql, const fnd::ValueList& values,
                                              std::string* error) {
    sqlite3_stmt* stmt = prepare(sql, error);
    if (!stmt) return std::nullopt;
    std::optional<DBRows> rows;
    if (bindAll(stmt, values, error)) {
        rows.emplace();
        const int columns = sqlite3_column_count(stmt);
        std::vector<std::string> names;
        names.reserve(static_cast<std::size_t>(columns));
        for (int i = 0; i < columns; ++i) {
            const char* n = sqlite3_column_name(stmt, i);
            names.emplace_back(n ? n : "");
        }
        int rc;
        while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
            DBRow row;
            for (int i = 0; i < columns; ++i) row.insert_or_assign(names[static_cast<std::size_t>(i)], columnValue(stmt, i));
            rows->push_back(std::move(row));
        }
        if (rc != SQLITE_DONE) {
            setError(error, sqlite3_errmsg(db_));
            rows.reset();
        }
    }
    sqlite3_reset(stmt);
    sqlite3_clear_bindings(stmt);
    return rows;
}

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(db_) == 0; }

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

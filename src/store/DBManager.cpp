#include "store/DBManager.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Utf8.h"
#include "store/StoreIndexes.h"
#include "store/StoreStatement.h"

namespace {

constexpr const char* kClickStampFormat = "yyyyMMddHHmmss";
constexpr const char* kPeriodTimeFormat = "yyyy-MM-dd HH:mm:ss";
constexpr const char* kInsertError = "insertToTable error";
constexpr const char* kUpdateError = "updateTable error";
constexpr const char* kDropLogPrefix = "sqliteExecute sql is:";

std::string nowFormatted(const char* pattern) {
    return fnd::DateFormatter(pattern).format(fnd::Clock::current().now());
}

void logRefusedName(const char* what, const std::string& name) {
    fnd::Log::line(std::string("DBManager: refused ") + what + " \"" + fnd::shownInLog(name) + "\"");
}

bool isCacheTable(const std::string& table) {
    const char* format = StoreSchema::creationFormat(table);
    return format && std::string_view(format) == StoreSchema::kCacheTableFormat;
}

const char* const kInsertContent = "insert into %@(content, time) values(?,?)";

std::mutex& sharedMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<DBManager>& sharedStore() {
    // Never destroyed: the exit handlers must not close the store under work still running.
    static auto* store = new std::shared_ptr<DBManager>();
    return *store;
}

}  // namespace

namespace {

// SQLite's update hook: every row a statement of the connection inserts, updates or deletes.
void countSchoolNotifyChange(void* revision, int, const char*, const char* table, sqlite3_int64) {
    if (std::strcmp(table, StoreSchema::kSchoolNotify) == 0)
        static_cast<std::atomic<std::uint64_t>*>(revision)->fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace

// The store's checkpoints, which fold the write-ahead journal back into the file: each waits
// for the disk's flush, as long as a disk that does not answer takes, so none runs on the
// store's queue, which every caller waits for (the main thread among them). They run on a
// connection and a thread of their own beside it, waiting for none of the queue's readers
// and writers and holding none of them up. The queue's connection only commits, which writes
// the journal and flushes nothing (but the journal's header, at the first commit after the
// journal began again).
struct DBManager::Checkpoints : std::enable_shared_from_this<Checkpoints> {
    // As SQLite's own checkpoint after commits: once a commit leaves the journal this long.
    static constexpr int kJournalFrames = 1000;
    // Rounds of an emptying that found the journal changed meanwhile, or could not empty it,
    // before it says so and goes on more slowly.
    static constexpr int kEmptyingRounds = 50;

    explicit Checkpoints(std::string file) : path(std::move(file)) {}

    // After each commit of the queue's connection, on the thread that committed: whether a
    // checkpoint is to be asked for.
    bool committed(int journalFrames) {
        commits.fetch_add(1, std::memory_order_acq_rel);
        return journalFrames >= kJournalFrames && !asked.exchange(true);
    }

    // On the queue: folds what it can of the journal into the file.
    SqliteConnection::CheckpointOutcome fold() {
        if (closed || closing) return {false, "the store is closed"};
        std::string error;
        if (!connection) connection = SqliteConnection::openForCheckpoints(path, &error);
        if (!connection) {
            // The journal then grows until the store's close folds it in: said once.
            if (!std::exchange(toldUnopened, true))
                fnd::Log::line("DBManager: the journal cannot be folded into the file: " + error);
            return {false, error};
        }
        return connection->checkpoint(SqliteConnection::Checkpoint::Passive);
    }

    // Lets go of the file once the checkpoint under way has ended; none begins afterwards
    // (the close of the queue's connection folds the journal in).
    void close() {
        closing = true;
        const auto body = [this] {
            closed = true;
            connection.reset();
        };
        if (queue.isCurrent()) body();
        else queue.sync(body);
    }

    // The journal's emptyings, each of everything committed before it was asked for.
    std::uint64_t askEmptying() {
        std::lock_guard lock(mutex);
        return ++emptyingsAsked;
    }
    bool emptiedUpTo(std::uint64_t emptying) {
        std::lock_guard lock(mutex);
        return emptyingsDone >= emptying;
    }
    void markEmptied(std::uint64_t emptying) {
        {
            std::lock_guard lock(mutex);
            emptyingsDone = std::max(emptyingsDone, emptying);
        }
        changed.notify_all();
    }
    bool waitEmptied(double seconds) {
        std::unique_lock lock(mutex);
        const std::uint64_t asked = emptyingsAsked;
        return changed.wait_for(lock, fnd::toDuration(std::min(seconds, fnd::kLongestDelaySeconds)),
                                [&] { return emptyingsDone >= asked; });
    }

    const std::string path;
    std::unique_ptr<SqliteConnection> connection;  // on the queue only
    bool closed = false;                           // on the queue only
    bool toldUnopened = false;                     // on the queue only
    std::atomic<std::uint64_t> commits{0};         // of the queue's connection
    std::atomic<bool> asked{false};                // a checkpoint after commits waits to begin
    std::atomic<bool> closing{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t emptyingsAsked = 0, emptyingsDone = 0;
    fnd::SerialQueue queue{"campus.store.checkpoints"};  // last: its tasks end before the rest goes
};

struct DBManager::DbQueue : std::enable_shared_from_this<DbQueue> {
    DbQueue(const DBManager* o, const std::string& path, std::unique_ptr<SqliteConnection> c,
            std::shared_ptr<std::atomic<std::uint64_t>> notifyRevision)
        : owner(o),
          schoolNotifyRevision(std::move(notifyRevision)),
          queue("campus.store.db"),
          checkpoints(std::make_shared<Checkpoints>(path)),
          connection(std::move(c)) {
        sqlite3_update_hook(connection->handle(), &countSchoolNotifyChange, schoolNotifyRevision.get());
        // The hook misses the notifications emptied in one go (a logout's delete).
        connection->watchDeletesFrom(StoreSchema::kSchoolNotify, [revision = schoolNotifyRevision.get()] {
            revision->fetch_add(1, std::memory_order_acq_rel);
        });
        connection->onCommit([this](int frames) {
            if (std::exchange(headerUnflushed, false))
                sqlite3_exec(connection->handle(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
            if (checkpoints->committed(frames)) foldRound(weak_from_this(), checkpoints, 0, 1);
        });
    }
    // The checkpoints' connection goes first, so that the queue's, the last, folds the
    // journal back into the file and removes it as it closes.
    ~DbQueue() {
        checkpoints->close();
        // The close folds the journal in: its flushes as ever.
        if (headerUnflushed) sqlite3_exec(connection->handle(), "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        connection.reset();
        std::lock_guard lock(closing->mutex);
        closing->done = true;
        closing->closed.notify_all();
    }

    // From a step of the queue: the journal, which still holds what was just deleted, is
    // folded into the file and emptied later, once the disk has answered (foldRound).
    void emptyJournalLater() { foldRound(weak_from_this(), checkpoints, checkpoints->askEmptying(), 1); }

    // A round of a checkpoint: the checkpoints fold the journal into the file (the flushes);
    // then a step of the queue empties it where nothing was committed since the folding
    // began, which copies nothing and flushes nothing, and the journal begins again from its
    // start, cut to nothing. Where commits came meanwhile, the next round folds them in at
    // once: commits that keep coming (a backlog) grow the journal, and it begins again as
    // soon as they pause. A round that could not fold or empty it otherwise (a reader of
    // another process) ends a checkpoint after commits (emptying 0), asked again by the next
    // long journal's commit; an emptying goes on until the journal is emptied or the store
    // closes (a logout waits for it), past a few such rounds once a second, with one line.
    // The first commit into the emptied journal writes its header into a file cut to
    // nothing, where no frame of before can be mistaken for a new one: that header needs no
    // flush of its own (SQLite's flush guards a journal begun again over its old frames),
    // so that commit, like every other of the queue's, waits for no disk.
    static void foldRound(std::weak_ptr<DbQueue> weak, std::shared_ptr<Checkpoints> checkpoints, std::uint64_t emptying,
                          int round) {
        auto body = [weak, checkpoints, emptying, round] {
            if (emptying != 0 && checkpoints->emptiedUpTo(emptying)) return;
            const std::uint64_t commits = checkpoints->commits.load(std::memory_order_acquire);
            const SqliteConnection::CheckpointOutcome folded = checkpoints->fold();
            const auto q = weak.lock();
            // Closed meanwhile: the close folds the journal back and removes it.
            if (!q) return;
            q->queue.async([weak, checkpoints, emptying, round, commits, folded] {
                const auto q = weak.lock();
                if (!q) return;
                std::string error = folded.error;
                const bool committedMeanwhile = checkpoints->commits.load(std::memory_order_acquire) != commits;
                if (folded.whole && !committedMeanwhile) {
                    const auto emptied = q->connection->checkpoint(SqliteConnection::Checkpoint::Truncate);
                    if (emptied.whole) {
                        if (!std::exchange(q->headerUnflushed, true))
                            sqlite3_exec(q->connection->handle(), "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
                        if (emptying == 0) checkpoints->asked = false;
                        return checkpoints->markEmptied(emptying);
                    }
                    error = emptied.error;
                }
                // Commits that came meanwhile are folded in at once; a round that could not
                // fold or empty for another reason counts.
                const bool stuck = !error.empty() || !committedMeanwhile;
                if (emptying == 0 && stuck) {
                    checkpoints->asked = false;
                    return;
                }
                if (stuck && round == Checkpoints::kEmptyingRounds)
                    fnd::Log::line("DBManager: the emptied store's journal is not removed yet" +
                                   (error.empty() ? std::string() : ": " + error));
                foldRound(weak, checkpoints, emptying, stuck ? round + 1 : round);
            });
        };
        if (round > Checkpoints::kEmptyingRounds) checkpoints->queue.asyncAfter(1.0, std::move(body));
        else checkpoints->queue.async(std::move(body));
    }

    struct Closing {
        std::mutex mutex;
        std::condition_variable closed;
        bool done = false;
    };

    const DBManager* owner;
    std::shared_ptr<std::atomic<std::uint64_t>> schoolNotifyRevision;  // outlives the connection
    // The file's counts of other connections' commits and of its schema's changes as last
    // seen by schoolNotifyRevision (on the queue only); -1 before the first look.
    std::int64_t dataVersion = -1, schemaVersion = -1;
    std::shared_ptr<Closing> closing = std::make_shared<Closing>();
    // The journal was emptied and the connection writes its next header without a flush
    // (synchronous OFF until its first commit; on the queue only).
    bool headerUnflushed = false;
    fnd::SerialQueue queue;
    std::shared_ptr<Checkpoints> checkpoints;  // outlives the connection, whose commits it hears
    std::unique_ptr<SqliteConnection> connection;
};

std::shared_ptr<DBManager> DBManager::sharedInstance() {
    std::lock_guard lock(sharedMutex());
    std::shared_ptr<DBManager>& store = sharedStore();
    if (!store) store = std::make_shared<DBManager>(fnd::Paths::inDocuments(StoreSchema::kDatabaseFileName));
    return store;
}

void DBManager::resetSharedInstanceForTesting() {
    std::shared_ptr<DBManager> old;
    {
        std::lock_guard lock(sharedMutex());
        old = std::exchange(sharedStore(), nullptr);
    }
    // Work that still holds it finds it closed; the last holder frees it.
    if (old) old->close();
}

DBManager::DBManager(std::string dbPath) : dbPath_(std::move(dbPath)) {
    createDBQueue(dbPath_);
    createSomeTables();
}

DBManager::~DBManager() = default;

namespace {

bool exists(const std::string& path) {
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0;
}

std::string fileName(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Moves a damaged store and its journals to "<path>.corrupt-<stamp>" (the journals keep
// their suffixes after it), so that a fresh file starts clean and the old one can still be
// looked at; the shared-memory index is only rebuilt from them, so it goes. One line says
// what happened. false when the file could not be moved.
// The moved file still holds the student's messages and grades: it keeps only the user's
// access, whatever an older version left on it.
void makeUserOnly(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 077) != 0)
        ::chmod(path.c_str(), st.st_mode & 0700);
}

bool moveAside(const std::string& path, const std::string& found) {
    // What the check found names the file's own tables and indexes.
    const std::string damage = fnd::shownInLog(found, 256);
    const std::string stem = path + ".corrupt-" + nowFormatted(kClickStampFormat);
    std::string aside = stem;
    for (int n = 2; exists(aside); ++n) aside = stem + "-" + std::to_string(n);
    for (const char* suffix : {"", "-wal", "-journal"}) makeUserOnly(path + suffix);
    if (::rename(path.c_str(), aside.c_str()) != 0) {
        fnd::Log::line("DBManager: " + fileName(path) + " is damaged (" + damage + ") and cannot be moved aside (" +
                       std::strerror(errno) + "); the store stays closed");
        return false;
    }
    for (const char* journal : {"-wal", "-journal"})
        if (exists(path + journal)) ::rename((path + journal).c_str(), (aside + journal).c_str());
    ::unlink((path + "-shm").c_str());
    fnd::Log::line("DBManager: " + fileName(path) + " is damaged (" + damage + "); moved it to " + fileName(aside) +
                   " and started a fresh store");
    return true;
}

}  // namespace

void DBManager::createDBQueue(const std::string& path) {
    std::shared_ptr<DbQueue> q;
    std::string error;
    if (const auto damage = SqliteConnection::damage(path); damage && !moveAside(path, *damage)) {
        // Nothing is written into a damaged file: the store stays closed.
    } else if (auto connection = SqliteConnection::open(path, &error)) {
        q = std::make_shared<DbQueue>(this, path, std::move(connection), schoolNotifyRevision_);
    } else {
        fnd::Log::line("DBManager: cannot open " + path + ": " + error);
    }
    std::lock_guard lock(queueMutex_);
    queue_ = std::move(q);
    schoolNotifyChanged();
}

std::shared_ptr<DBManager::DbQueue> DBManager::currentQueue() const {
    std::lock_guard lock(queueMutex_);
    return queue_;
}

bool DBManager::isOpen() const { return currentQueue() != nullptr; }

void DBManager::close() {
    std::shared_ptr<DbQueue> q;
    {
        std::lock_guard lock(queueMutex_);
        q = std::move(queue_);
    }
    schoolNotifyChanged();
    // Inside a step of this store the step holds the queue until it ends.
    if (!q || currentStep_ == q.get()) return;
    // The last holder of the queue (this, or a step still running) closes the file.
    const std::shared_ptr<DbQueue::Closing> closing = q->closing;
    q.reset();
    std::unique_lock lock(closing->mutex);
    closing->closed.wait(lock, [&] { return closing->done; });
}

bool DBManager::journalEmptied(double seconds) {
    const std::shared_ptr<DbQueue> q = currentQueue();
    return !q || q->checkpoints->waitEmptied(seconds);
}

thread_local DBManager::DbQueue* DBManager::currentStep_ = nullptr;

bool DBManager::inDatabase(FunctionRef<void(SqliteConnection&)> body) {
    if (currentStep_ && currentStep_->owner == this) {
        body(*currentStep_->connection);
        return true;
    }
    std::shared_ptr<DbQueue> q = currentQueue();
    if (!q) return false;
    q->queue.sync([&] {
        DbQueue* outer = std::exchange(currentStep_, q.get());
        struct Restore {
            DbQueue* outer;
            ~Restore() { currentStep_ = outer; }
        } restore{outer};
        body(*q->connection);
    });
    return true;
}

bool DBManager::inTransaction(FunctionRef<bool(SqliteConnection&)> body) {
    bool committed = false;
    inDatabase([&](SqliteConnection& db) {
        SqliteTransaction transaction(db);
        if (!transaction.began()) return;
        if (body(db)) committed = transaction.commit();
    });
    return committed;
}

bool DBManager::inTransaction(const SessionToken& session, FunctionRef<bool(SqliteConnection&)> body) {
    // Asked inside the step: the logout empties the store in a step of its own once its
    // session has ended, so a write either comes before that step or is refused here.
    return inTransaction([&](SqliteConnection& db) { return session.current() && body(db); });
}

bool DBManager::readThenWrite(FunctionRef<bool(SqliteConnection&)> body) {
    bool done = false;
    inDatabase([&](SqliteConnection& db) {
        if (db.inTransaction()) {
            done = body(db);
            return;
        }
        SqliteTransaction transaction(db);
        if (transaction.began() && body(db)) done = transaction.commit();
    });
    return done;
}

std::uint64_t DBManager::schoolNotifyRevision() {
    // This connection's own changes are counted row by row as they are made. Another
    // connection's commit (a second client on the same documents) passes them by, and so
    // does a table dropped or made again: SQLite counts the first in data_version and the
    // second in schema_version, read here, so the revision moves before it is handed out.
    inDatabase([&](SqliteConnection& db) {
        DbQueue& q = *currentStep_;
        const auto version = [&](std::string_view pragma) -> std::int64_t {
            SqliteStatement statement = db.prepare(pragma);
            return statement && statement.step() ? statement.integerColumn(0).value_or(-1) : -1;
        };
        const std::int64_t data = version("PRAGMA data_version"), schema = version("PRAGMA schema_version");
        if (data == q.dataVersion && schema == q.schemaVersion && data >= 0 && schema >= 0) return;
        q.dataVersion = data;
        q.schemaVersion = schema;
        schoolNotifyChanged();
    });
    return schoolNotifyRevision_->load(std::memory_order_acquire);
}

// ---------------------------------------------------------------- schema

void DBManager::createSomeTables() {
    for (const auto& table : StoreSchema::tables()) {
        const std::string name = table.name;
        if (name == StoreSchema::kClickOne) {
            createInsertTableTable(table.format, name);
        } else if (std::string_view(table.format) == StoreSchema::kCacheTableFormat) {
            createTable(name);
        } else {
            createOtherTableTable(table.format, name);
        }
    }
}

void DBManager::createTable(const std::string& table) {
    if (!isCacheTable(table)) {
        logRefusedName("cache table", table);
        return;
    }
    run(StoreSchema::formatName(StoreSchema::kCacheTableFormat, table));
}

void DBManager::createInsertTableTable(const std::string& format, const std::string& table) {
    const char* known = StoreSchema::creationFormat(table);
    if (table != StoreSchema::kClickOne || !known || format != known) {
        logRefusedName("table", table);
        return;
    }
    // Creation and the placeholder row together: a launch either adds both or neither.
    inTransaction([&](SqliteConnection& db) {
        if (!db.execute(StoreSchema::formatName(format, table))) return false;
        insertClickRow(db, "");
        return true;
    });
}

void DBManager::createOtherTableTable(const std::string& format, const std::string& table) {
    const char* known = StoreSchema::creationFormat(table);
    if (!known || format != known) {
        logRefusedName("table", table);
        return;
    }
    run(StoreSchema::formatName(format, table));
    // A table dropped and made again gets its indexes back with it; an older file's table
    // gains those it lacks and loses those no lookup uses any more.
    for (const auto& index : StoreSchema::indexStatements(table)) run(index);
}

void DBManager::dropTable(const std::string& table) {
    if (!StoreSchema::isKnownTable(table)) {
        logRefusedName("table", table);
        return;
    }
    const std::string sql = "drop table " + table;
    run(sql);
    fnd::Log::line(kDropLogPrefix + sql);
}

bool DBManager::tableHasCurrentColumns(const std::string& table) {
    const char* format = StoreSchema::creationFormat(table);
    if (!format) {
        logRefusedName("table", table);
        return false;
    }
    // The names of the statement's column list: the first word of each definition.
    const std::string_view text(format);
    const auto open = text.find('('), close = text.rfind(')');
    std::vector<std::string> expected;
    for (std::size_t at = open + 1; at < close;) {
        const auto end = std::min(text.find(',', at), close);
        const auto name = text.find_first_not_of(' ', at);
        expected.emplace_back(text.substr(name, text.find(' ', name) - name));
        at = end + 1;
    }
    std::vector<std::string> stored;
    for (const DBRow& column : rows("PRAGMA table_info(" + table + ")")) stored.push_back(column.at("name").textOr());
    return stored == expected;
}

// ---------------------------------------------------------------- generic operations

void DBManager::deleteTable(const std::string& table) {
    if (!StoreSchema::isKnownTable(table)) {
        logRefusedName("table", table);
        return;
    }
    run("DELETE FROM " + table);
}

void DBManager::insertContentTableContentTime(const std::string& table, const std::string& content,
                                              const std::string& time) {
    if (!isCacheTable(table)) {
        logRefusedName("cache table", table);
        return;
    }
    run(StoreSchema::formatName(kInsertContent, table), {fnd::Value(content), fnd::Value(time)});
}

void DBManager::replaceCacheRows(const std::string& table, const std::vector<std::string>& contents,
                                 const std::string& time) {
    if (!isCacheTable(table)) {
        logRefusedName("cache table", table);
        return;
    }
    if (contents.empty()) return;
    inTransaction([&](SqliteConnection& db) {
        if (!db.execute("DELETE FROM " + table)) return false;
        const std::string insert = StoreSchema::formatName(kInsertContent, table);
        for (const std::string& content : contents) {
            if (!db.execute(insert, {fnd::Value(content), fnd::Value(time)})) return false;
        }
        return true;
    });
}

bool DBManager::replaceCacheRows(const SessionToken& session, const std::string& table,
                                 const std::vector<std::string>& contents, const std::string& time) {
    if (!isCacheTable(table)) {
        logRefusedName("cache table", table);
        return false;
    }
    if (contents.empty()) return false;
    return inTransaction(session, [&](SqliteConnection&) {
        replaceCacheRows(table, contents, time);  // a savepoint of this transaction
        return true;
    });
}

void DBManager::deleteAllTable() {
    inTransaction([](SqliteConnection& db) {
        // A missing table is skipped, as when each was emptied on its own.
        for (const char* table : StoreSchema::tablesEmptiedOnLogout()) db.execute(std::string("DELETE FROM ") + table);
        return true;
    });
    // The connection deletes securely (what was deleted is written over with zeros), but the
    // journal still holds the pages as they were: it is folded into the file and emptied
    // later, off the queue, as the disk answers its flushes.
    inDatabase([](SqliteConnection& db) {
        if (db.inTransaction()) return;  // the caller's transaction ends later
        currentStep_->emptyJournalLater();
    });
}

void DBManager::insertToTableWithArray(const std::string& statement, const fnd::ValueList& values) {
    fnd::Log::line(statement);
    if (!run(statement, values)) fnd::Log::line(kInsertError);
}

bool DBManager::insertBound(const std::string& statement, FunctionRef<bool(SqliteStatement&)> bind) {
    fnd::Log::line(statement);
    bool ok = false;
    inDatabase([&](SqliteConnection& db) {
        SqliteStatement prepared = db.prepare(statement);
        ok = prepared && bind(prepared) && prepared.run();
    });
    if (!ok) fnd::Log::line(kInsertError);
    return ok;
}

void DBManager::updateTableWithArray(const std::string& statement, const std::optional<fnd::ValueList>& values) {
    if (!run(statement, values.value_or(fnd::ValueList{}))) fnd::Log::line(kUpdateError);
}

DBRows DBManager::selectFromTable(const std::string& table) {
    if (!StoreSchema::isKnownTable(table)) {
        logRefusedName("table", table);
        return {};
    }
    return rows("SELECT * FROM " + table);
}

void DBManager::sqliteExecute(const std::string& statement) { run(statement); }

DBRows DBManager::selectFromTableForKEY(const std::string& table, const std::string& time) {
    if (!StoreSchema::isKnownTable(table)) {
        logRefusedName("table", table);
        return {};
    }
    return rows("SELECT * FROM " + table + " WHERE time=?", {fnd::Value(time)});
}

fnd::ValueList DBManager::selectFromTableLimitOffset(const std::string& table, int limit, int offset) {
    if (!StoreSchema::isKnownTable(table)) {
        logRefusedName("table", table);
        return {};
    }
    fnd::ValueList contents;
    for (const DBRow& row : rows("SELECT * FROM " + table + " ORDER BY time DESC LIMIT " + std::to_string(limit) +
                                 " OFFSET " + std::to_string(offset))) {
        auto it = row.find("content");
        contents.push_back(it == row.end() ? fnd::Value::null() : it->second);
    }
    return contents;
}

// ---------------------------------------------------------------- click records

const std::string& DBManager::insertClickStatement() {
    static const std::string statement = [] {
        std::string columns, marks;
        for (const char* key : StoreSchema::kClickKeys) {
            columns += key;
            columns += ',';
            marks += "?,";
        }
        columns += StoreSchema::kClickTimeColumn;
        marks += '?';
        return std::string("insert into ") + StoreSchema::kClickOne + "(" + columns + ") values(" + marks + ")";
    }();
    return statement;
}

bool DBManager::insertClickRow(SqliteConnection& db, const std::string& time) {
    fnd::ValueList values(StoreSchema::kClickKeys.size(), fnd::Value(std::string()));
    values.emplace_back(time);
    return db.execute(insertClickStatement(), values);
}

void DBManager::insertClickTable(const std::string& time) {
    inDatabase([&](SqliteConnection& db) { insertClickRow(db, time); });
}

void DBManager::updateClickTableValue(const std::string& column, const std::string& value) {
    if (!StoreSchema::isClickKey(column) && column != StoreSchema::kClickTimeColumn) {
        logRefusedName("click column", column);
        return;
    }
    inDatabase([&](SqliteConnection& db) {
        db.execute(std::string("UPDATE ") + StoreSchema::kClickOne + " SET " + column + " = ?", {fnd::Value(value)});
    });
}

void DBManager::updateClickTableTime(const std::string& time) {
    updateClickTableValue(StoreSchema::kClickTimeColumn, time);
}

void DBManager::saveClickNumByKey(const std::string& key) {
    // Only a click column's own name is ever put into the statement; anything else is
    // ignored before any SQL runs.
    if (key.empty() || !StoreSchema::isClickKey(key)) return;
    const std::string stamp = nowFormatted(kClickStampFormat);
    // Read and update in one step, so concurrent recordings cannot lose a stamp.
    readThenWrite([&](SqliteConnection& db) {
        const auto rows = db.query(std::string("SELECT * FROM ") + StoreSchema::kClickOne);
        if (!rows || rows->empty()) return false;
        const DBRow& first = rows->front();
        auto it = first.find(key);
        if (it == first.end()) return false;
        const std::string* current = it->second.text();
        const std::string value = (current && !current->empty()) ? *current + "|" + stamp : stamp;
        return db.execute(std::string("UPDATE ") + StoreSchema::kClickOne + " SET " + key + " = ?",
                          {fnd::Value(value)});
    });
}

void DBManager::ClearClickTable() {
    const std::string time = nowFormatted(kPeriodTimeFormat);
    // Both statements in one transaction: a crash between them must not leave the
    // table without its record.
    inTransaction([&](SqliteConnection& db) {
        return db.execute(std::string("DELETE FROM ") + StoreSchema::kClickOne) && insertClickRow(db, time);
    });
}

void DBManager::ClearUploadedClicks(const DBRow& uploaded) {
    const std::string time = nowFormatted(kPeriodTimeFormat);
    inTransaction([&](SqliteConnection& db) {
        const auto rows = db.query(std::string("SELECT * FROM ") + StoreSchema::kClickOne);
        if (!rows) return false;
        // Stamps are only ever appended, so what was sent is a prefix of what is there now.
        fnd::ValueList values;
        for (const char* key : StoreSchema::kClickKeys) {
            std::string rest;
            if (!rows->empty()) {
                const auto now = rows->front().find(key);
                const std::string* current = now != rows->front().end() ? now->second.text() : nullptr;
                const auto sentIt = uploaded.find(key);
                const std::string* sent = sentIt != uploaded.end() ? sentIt->second.text() : nullptr;
                if (current) rest = *current;
                if (sent && !sent->empty() && rest.compare(0, sent->size(), *sent) == 0 &&
                    (rest.size() == sent->size() || rest[sent->size()] == '|')) {
                    rest.erase(0, sent->size());
                    if (!rest.empty() && rest.front() == '|') rest.erase(0, 1);
                }
            }
            values.emplace_back(rest);
        }
        values.emplace_back(time);
        return db.execute(std::string("DELETE FROM ") + StoreSchema::kClickOne) &&
               db.execute(insertClickStatement(), values);
    });
}

// ---------------------------------------------------------------- helpers of the table operations

DBRows DBManager::rows(std::string_view sql, const fnd::ValueList& values) {
    DBRows result;
    inDatabase([&](SqliteConnection& db) { result = db.query(sql, values).value_or(DBRows{}); });
    return result;
}

bool DBManager::run(std::string_view sql, const fnd::ValueList& values) {
    bool ok = false;
    inDatabase([&](SqliteConnection& db) { ok = db.execute(sql, values); });
    return ok;
}

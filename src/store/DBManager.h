#pragma once
// The local store: one SQLite database ("teacherCache.sqlite" in the documents folder) on
// one connection that is used only on the store's serial queue. Every operation runs
// synchronously on that queue, from whatever thread calls. Values are always bound; table
// and column names come only from StoreSchema's fixed lists.
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/foundation/Value.h"
#include "store/SqliteConnection.h"
#include "store/StoreSchema.h"

class DBManager {
public:
    // The one store of the process, created on first use in the current documents folder.
    static DBManager* sharedInstance();
    // Drops the process's store so that the next sharedInstance() opens the file in the
    // then current documents folder (tests). Callers must hold no pointer to the old one.
    static void resetSharedInstanceForTesting();

    // Opens the file (creating it when missing) and creates the tables, which also appends
    // the click table's placeholder row. A file that cannot be opened leaves a store that
    // does nothing and reads no rows.
    explicit DBManager(std::string dbPath);
    ~DBManager();
    DBManager(const DBManager&) = delete;
    DBManager& operator=(const DBManager&) = delete;

    const std::string& dbPath() const { return dbPath_; }
    void setDbPath(std::string path) { dbPath_ = std::move(path); }
    // Replaces the queue and its connection by new ones opened on path.
    void createDBQueue(const std::string& path);
    bool isOpen() const;

    // --- schema ---
    void createSomeTables();
    void createTable(const std::string& table);  // a cache table of (content, time)
    void createInsertTableTable(const std::string& format, const std::string& table);
    void createOtherTableTable(const std::string& format, const std::string& table);
    void dropTable(const std::string& table);

    // --- generic operations ---
    void deleteTable(const std::string& table);
    // Empties every table but "T_CLICK_ONE", in one transaction.
    void deleteAllTable();
    // A complete statement built from the fixed names, with its values bound in order.
    void insertToTableWithArray(const std::string& statement, const fnd::ValueList& values);
    void updateTableWithArray(const std::string& statement, const std::optional<fnd::ValueList>& values);
    DBRows selectFromTable(const std::string& table);
    void sqliteExecute(const std::string& statement);
    DBRows selectFromTableForKEY(const std::string& table, const std::string& time);
    // `content` of the rows, newest `time` first.
    fnd::ValueList selectFromTableLimitOffset(const std::string& table, int limit, int offset);

    // --- click records ---
    void saveClickNumByKey(const std::string& key);
    void insertClickTable(const std::string& time);
    void updateClickTableValue(const std::string& column, const std::string& value);
    void ClearClickTable();
    void updateClickTableTime(const std::string& time);

    // --- for the store's own table operations ---
    // Runs body as one step of the store's queue. false when the store is not open.
    // body must not call back into the store (the queue is not re-entrant).
    bool inDatabase(const std::function<void(SqliteConnection&)>& body);
    // Runs body as one step inside one transaction; committed when body returns true,
    // rolled back otherwise (and when the process dies before the commit).
    bool inTransaction(const std::function<bool(SqliteConnection&)>& body);

private:
    struct DbQueue;
    std::shared_ptr<DbQueue> currentQueue() const;
    // The steps' own bodies, run on the queue.
    static bool insertClickRow(SqliteConnection& db, const std::string& time);
    static std::string insertClickStatement();

    std::string dbPath_;
    mutable std::mutex queueMutex_;
    std::shared_ptr<DbQueue> queue_;
};

// Arriving messages stored the way the messaging layer stores them (the duplicate checks,
// the message, its unread marker, its conversation row; one transaction each), into an
// empty store and into one that already holds years of history: 100,000 messages, half
// in groups and half one-to-one. The rate with the history should stay near the empty one.
// Beside the rate, what the connection did for it (ConnectionWork): on a disk others write
// to as well, the checkpoints' syncs are much of the time, and more so with the history.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <string>

#include "Checked.h"
#include "QuietLog.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"
#include "support/store/TempDir.h"

namespace {

constexpr int kMessages = 1000;
constexpr std::int64_t kUser = 1;
constexpr int kGroups = 100, kPartners = 100;

GroupMsgXMPP groupMessage(long i) {
    GroupMsgXMPP g;
    g.groupid = 1 + i % kGroups;
    g.dataid = std::to_string(1000000 + i);
    g.msgid = "g-" + std::to_string(i);
    g.sendtime = "2026-03-02 08:00:00";
    g.content = "第" + std::to_string(i) + "条：明天的作业记得交";
    g.groupMsgState = 1;
    g.msgState = 1;
    g.senderid = 100 + i % 40;
    g.senderName = "同学";
    g.timeOrder = 20260302080000.0 + static_cast<double>(i);
    return g;
}

HeadLineXMPP headline(long i) {
    HeadLineXMPP m;
    m.umcid = kUser;
    m.umcidsender = 100 + i % kPartners;
    m.msgid = "h-" + std::to_string(i);
    m.sendtime = "2026-03-02 08:00:00";
    m.username = "同学";
    m.content = "今天的作业是第" + std::to_string(i) + "题";
    m.headLineState = 1;
    m.timeOrder = 20260302080000.0 + static_cast<double>(i);
    return m;
}

void conversationRow(DBManager& store, std::int64_t toumcid, std::int64_t type, const std::string& content,
                     const std::string& sendtime) {
    if (store.queryRecentContactIsExistUmcidType(toumcid, kUser, type).empty()) {
        store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(toumcid, content, "同学", sendtime, kUser,
                                                                           type, type == 112 ? 0 : -2, std::nullopt);
    } else {
        store.updateRecentContactTypeIsNewMessage(
            {.toumcid = toumcid, .umcid = kUser, .content = content, .sendtime = sendtime}, type, true);
    }
}

// A group message: skipped when its group holds its data id (or, for an own one, its message id).
void receive(DBManager& store, const GroupMsgXMPP& g) {
    store.inTransaction([&](SqliteConnection&) {
        if (!store.queryGroupMessageByGroupidDataid(g.groupid, *g.msgid).empty()) return true;
        if (!store.queryGroupMessageByGroupidDataid(g.groupid, *g.dataid).empty()) return true;
        store.insertGroupMsgTable(g);
        store.insertGroupMsgNewGroupid(kUser, g.groupid);
        conversationRow(store, g.groupid, 112, *g.senderName + " : " + *g.content, *g.sendtime);
        return true;
    });
}

// A one-to-one message: skipped when the same one (its id from its sender) is stored.
void receive(DBManager& store, const HeadLineXMPP& m) {
    store.inTransaction([&](SqliteConnection&) {
        if (store.hasHeadLineMsgFromTo(*m.msgid, m.umcidsender, m.umcid)) return true;
        store.insertHeadLineMsgTable(m);
        store.insertHeadLineNewToumcid(kUser, m.umcidsender);
        conversationRow(store, m.umcidsender, 113, *m.content, *m.sendtime);
        return true;
    });
}

// A store holding history messages, half in groups and half one-to-one.
void fill(DBManager& store, long history) {
    store.inTransaction([&](SqliteConnection&) {
        for (long i = 0; i < history; ++i) {
            if (i % 2) {
                GroupMsgXMPP g = groupMessage(i);
                g.dataid = std::to_string(i);
                g.msgid = "old-g-" + std::to_string(i);
                store.insertGroupMsgTable(g);
            } else {
                HeadLineXMPP m = headline(i);
                m.msgid = "old-h-" + std::to_string(i);
                store.insertHeadLineMsgTable(m);
            }
        }
        return true;
    });
}

void removeArrived(DBManager& store) {
    store.inTransaction([&](SqliteConnection&) {
        for (int i = 0; i < kMessages; ++i) {
            const GroupMsgXMPP g = groupMessage(i);
            store.deleteGroupMsgByGroupidDataid(g.groupid, *g.dataid);
            const HeadLineXMPP h = headline(i);
            store.deleteHeadLineMsgByMsgid(*h.msgid, h.umcidsender, h.umcid);
        }
        return true;
    });
}

// The history's messages, and as many of each kind more: an iteration that found the last
// one's messages still there would store none and time only the look-ups.
bool holds(benchmark::State& state, DBManager& store, long history, int more) {
    return storebench::expectRows(state, store, StoreSchema::kGroupMsg, history / 2 + more) &&
           storebench::expectRows(state, store, StoreSchema::kHeadlineMsg, (history + 1) / 2 + more);
}

// What the store's connection does beside running the statements while messages arrive:
// the pages its cache did not hold (read from the file) and the pages it wrote to the
// journal, and its checkpoints (every wal_autocheckpoint pages the journal is copied into
// the file and both are synced to disk), with their wall time. The checkpoints are run as
// SQLite's own hook runs them, at the connection's own threshold, only timed.
class ConnectionWork {
public:
    explicit ConnectionWork(DBManager& store) {
        store.inDatabase([&](SqliteConnection& c) { db_ = c.handle(); });
        sqlite3_stmt* pragma = nullptr;
        if (sqlite3_prepare_v2(db_, "PRAGMA wal_autocheckpoint", -1, &pragma, nullptr) == SQLITE_OK &&
            sqlite3_step(pragma) == SQLITE_ROW)
            threshold_ = sqlite3_column_int(pragma, 0);
        sqlite3_finalize(pragma);
        sqlite3_wal_hook(db_, &ConnectionWork::checkpoint, this);
    }
    ~ConnectionWork() { sqlite3_wal_autocheckpoint(db_, threshold_); }
    ConnectionWork(const ConnectionWork&) = delete;
    ConnectionWork& operator=(const ConnectionWork&) = delete;

    // The timed part begins: what the untimed part did is not counted.
    void start() {
        pages(SQLITE_DBSTATUS_CACHE_MISS);
        pages(SQLITE_DBSTATUS_CACHE_WRITE);
        checkpoints_ = 0;
        checkpointSeconds_ = 0;
    }
    void stop() {
        read_ += pages(SQLITE_DBSTATUS_CACHE_MISS);
        written_ += pages(SQLITE_DBSTATUS_CACHE_WRITE);
        timed_ += checkpoints_;
        timedSeconds_ += checkpointSeconds_;
    }
    void report(benchmark::State& state, double messages) const {
        if (state.iterations() == 0) return;
        const auto iterations = static_cast<double>(state.iterations());
        state.counters["pages_read/msg"] = read_ / messages;
        state.counters["pages_written/msg"] = written_ / messages;
        state.counters["checkpoints"] = timed_ / iterations;
        state.counters["checkpoint_ms"] = timedSeconds_ * 1e3 / iterations;
    }

private:
    double pages(int op) {
        int now = 0, high = 0;
        sqlite3_db_status(db_, op, &now, &high, 1);
        return now;
    }
    static int checkpoint(void* self, sqlite3* db, const char* name, int frames) {
        auto& work = *static_cast<ConnectionWork*>(self);
        if (work.threshold_ <= 0 || frames < work.threshold_) return SQLITE_OK;
        const auto start = std::chrono::steady_clock::now();
        sqlite3_wal_checkpoint(db, name);
        work.checkpointSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++work.checkpoints_;
        return SQLITE_OK;
    }

    sqlite3* db_ = nullptr;
    int threshold_ = 0;
    double read_ = 0, written_ = 0;
    int checkpoints_ = 0;
    double checkpointSeconds_ = 0;
    double timed_ = 0, timedSeconds_ = 0;
};

// Arg: the messages stored before; kMessages group and kMessages one-to-one messages arrive.
void BM_ArrivingMessages(benchmark::State& state) {
    QuietLog quiet;
    campus_test::TempDir dir;
    DBManager store(dir.file("teacherCache.sqlite"));
    const long history = state.range(0);
    fill(store, history);
    if (!holds(state, store, history, 0)) return;
    ConnectionWork work(store);
    work.start();
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            receive(store, groupMessage(i));
            receive(store, headline(i));
        }
        state.PauseTiming();
        work.stop();
        if (!holds(state, store, history, kMessages)) break;
        removeArrived(store);
        if (!holds(state, store, history, 0)) break;
        work.start();
        state.ResumeTiming();
    }
    const double messages = static_cast<double>(state.iterations()) * 2 * kMessages;
    state.counters["messages/s"] = benchmark::Counter(messages, benchmark::Counter::kIsRate);
    work.report(state, messages);
}
BENCHMARK(BM_ArrivingMessages)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

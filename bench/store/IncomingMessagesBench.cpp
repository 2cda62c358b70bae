// 1,000 incoming one-to-one messages, each stored with its conversation-row update and
// unread marker: one transaction per message (the store's lines made, as for a message
// that arrives alone) and all in one batch (its lines held back, as the program's batches
// hold theirs), through the store, beside a raw SQLite loop that runs the store's very statements on a connection
// opened as the store opens its own, so the difference is what the store adds around them.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "Checked.h"
#include "QuietLog.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"

namespace {

// With 20 partners each one sends 50 messages a pass, so 20 messages insert a conversation row and
// the other 980 update one; changing either constant changes that mix.
constexpr int kMessages = 1000;
constexpr std::int64_t kUser = 1;
constexpr int kPartners = 20;

// The same i gives the same message on every pass: 25 gives id msg-25 from sender 105. The ids are
// distinct within a pass, but repeat in the next one, so the tables have to be emptied in between.
HeadLineXMPP message(int i) {
    HeadLineXMPP m;
    m.umcid = kUser;
    m.umcidsender = 100 + i % kPartners;
    m.msgid = "msg-" + std::to_string(i);
    m.sendtime = "2026-03-02 08:00:00";
    m.username = "同学" + std::to_string(i % kPartners);
    m.content = "今天的作业是第" + std::to_string(i) + "题";
    m.headLineState = 1;
    // Rises by one with each message while sendtime stays the same; sums of this size are still
    // exact in a double.
    m.timeOrder = 20260302080000.0 + i;
    return m;
}

// What the messaging layer does for one received message.
void receive(DBManager& store, const HeadLineXMPP& m) {
    // Returns before any write, so a repeated message adds neither a marker nor to the unread
    // count.
    if (store.hasHeadLineMsgFromTo(*m.msgid, m.umcidsender, kUser)) return;  // the same message again
    store.insertHeadLineMsgTable(m);
    store.setGroupMemberLastMsgUmcid(m.content, m.umcidsender);
    // Empty only for a partner's first message; the 49 that follow take the update.
    if (store.queryRecentContactIsExistUmcidType(m.umcidsender, kUser, 113).empty()) {
        store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(m.umcidsender, m.content, m.username,
                                                                           m.sendtime, kUser, 113, -2, std::nullopt);
    } else {
        store.updateRecentContactTypeIsNewMessage(
            {.toumcid = m.umcidsender, .umcid = kUser, .content = *m.content, .sendtime = *m.sendtime}, 113, true);
    }
    // Reached from both branches, which is why the markers number 1,000 and the conversation rows
    // 20.
    store.insertHeadLineNewToumcid(kUser, m.umcidsender);
}

// Empties the tables that receive() inserts into. Left filled, they would make the next pass stop
// at the duplicate check and time look-ups alone.
void clear(DBManager& store) {
    for (const char* t : {"T_HEADLINE_MSG", "T_RECENT_CONTACT", "T_HEADLINE_NEW"}) store.deleteTable(t);
}

// Every message stored, one conversation row a partner, one unread marker a message.
template <class Db>
bool allStored(benchmark::State& state, Db&& db) {
    // Stops at the first table that is off, so the error names that one. Db is the store or a bare
    // sqlite3 handle, and rowsOf has an overload for each.
    return storebench::expectRows(state, db, "T_HEADLINE_MSG", kMessages) &&
           storebench::expectRows(state, db, "T_RECENT_CONTACT", kPartners) &&
           storebench::expectRows(state, db, "T_HEADLINE_NEW", kMessages);
}

void setRate(benchmark::State& state) {
    // The library divides by the timed seconds, so the paused checking and clearing do not lower
    // the rate.
    state.counters["messages/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kMessages,
                                                      benchmark::Counter::kIsRate);
}

void BM_StoreMessageEach(benchmark::State& state) {
    QuietLog quiet;
    campus_test::TempDir dir;
    // Declared after the directory, hence destroyed before it: the store is gone by the time its
    // directory object goes.
    DBManager store(dir.file("teacherCache.sqlite"));
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            const HeadLineXMPP m = message(i);
            store.inTransaction([&](SqliteConnection&) {
                receive(store, m);
                return true;
            });
        }
        state.PauseTiming();
        // Leaving the loop early is allowed here because expectRows has already marked the run as
        // an error.
        if (!allStored(state, store)) break;
        clear(store);
        state.ResumeTiming();
    }
    setRate(state);
}

void BM_StoreMessageBatched(benchmark::State& state) {
    QuietLog quiet;
    // The program's batches hold their lines back, so they are not even made.
    fnd::Log::Quiet asInABatch;
    campus_test::TempDir dir;
    DBManager store(dir.file("teacherCache.sqlite"));
    for (auto _ : state) {
        store.inTransaction([&](SqliteConnection&) {
            // Messages are built inside the timed part, as in the raw loop, so their cost weighs
            // on both sides of the comparison.
            for (int i = 0; i < kMessages; ++i) receive(store, message(i));
            return true;
        });
        state.PauseTiming();
        if (!allStored(state, store)) break;
        clear(store);
        state.ResumeTiming();
    }
    setRate(state);
}

// The statements the store runs for receive(), prepared once and bound by hand.
void rawLoop(benchmark::State& state, bool batched) {
    campus_test::TempDir dir;
    storebench::RawStore raw(dir.file("teacherCache.sqlite"));
    auto prepare = [&](const char* sql) { return raw.prepare(sql); };
    auto exec = [&](sqlite3_stmt* s) { raw.run(s); };
    // The unary plus keeps SQLite from using an index on the sender or the user for this look-up,
    // leaving msgid as the only term an index can serve.
    sqlite3_stmt* stored = prepare(
        "SELECT 1 FROM T_HEADLINE_MSG WHERE msgid = ? AND +umcidsender = ? AND +umcid = ? LIMIT 1");
    sqlite3_stmt* insertMsg = prepare(
        "INSERT INTO T_HEADLINE_MSG (umcid,umcidsender,msgid,sendtime,username,content,headlinestate,sendstate,"
        "timeorder) VALUES (?,?,?,?,?,?,?,?,?)");
    sqlite3_stmt* lastMsg = prepare("UPDATE T_PERSON SET lastmsg=? WHERE umcid=?");
    sqlite3_stmt* exists = prepare("SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = ? AND umcid = ? AND type = ?");
    sqlite3_stmt* insertRecent = prepare(
        "INSERT INTO T_RECENT_CONTACT (toumcid,content,name,umcid,sendtime,type,btype,newmsgcount) VALUES "
        "(?,?,?,?,?,?,?,?)");
    sqlite3_stmt* count = prepare(
        "SELECT newmsgcount FROM T_RECENT_CONTACT WHERE  toumcid = ? AND umcid = ? AND type = ?");
    sqlite3_stmt* item = prepare("SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = ? AND type = ?");
    sqlite3_stmt* updateRecent = prepare(
        "UPDATE T_RECENT_CONTACT SET newmsgcount = ?,content = ?,sendtime = ? WHERE toumcid = ? AND umcid = ? AND "
        "type = ?");
    sqlite3_stmt* marker = prepare("INSERT INTO T_HEADLINE_NEW (umcid,toumcid) VALUES (?,?)");
    // A statement that did not prepare is a null pointer, so this has to come before the first
    // bind.
    if (!raw.ok(state)) return;
    for (auto _ : state) {
        // IMMEDIATE takes the write lock at the start, not at the first insert, which comes after
        // a read.
        if (batched) raw.exec("BEGIN IMMEDIATE");
        for (int i = 0; i < kMessages; ++i) {
            const HeadLineXMPP m = message(i);
            if (!batched) raw.exec("BEGIN IMMEDIATE");
            // SQLITE_STATIC makes SQLite keep the pointer without copying the text. That holds
            // because m outlives every step in this pass of the loop.
            sqlite3_bind_text(stored, 1, m.msgid->c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(stored, 2, m.umcidsender);
            sqlite3_bind_int64(stored, 3, kUser);
            (void)sqlite3_step(stored);
            // A statement that has been stepped refuses new bindings until it is reset, so the
            // next message depends on this.
            sqlite3_reset(stored);
            sqlite3_bind_int64(insertMsg, 1, m.umcid);
            sqlite3_bind_int64(insertMsg, 2, m.umcidsender);
            sqlite3_bind_text(insertMsg, 3, m.msgid->c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insertMsg, 4, m.sendtime->c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insertMsg, 5, m.username->c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_text(insertMsg, 6, m.content->c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(insertMsg, 7, m.headLineState);
            sqlite3_bind_int64(insertMsg, 8, m.sendOrReceive);
            sqlite3_bind_double(insertMsg, 9, m.timeOrder);
            exec(insertMsg);
            sqlite3_bind_text(lastMsg, 1, m.content->c_str(), -1, SQLITE_STATIC);
            sqlite3_bind_int64(lastMsg, 2, m.umcidsender);
            exec(lastMsg);
            sqlite3_bind_int64(exists, 1, m.umcidsender);
            sqlite3_bind_int64(exists, 2, kUser);
            sqlite3_bind_int64(exists, 3, 113);
            bool found = false;
            while (sqlite3_step(exists) == SQLITE_ROW) found = true;
            sqlite3_reset(exists);
            if (!found) {
                sqlite3_bind_int64(insertRecent, 1, m.umcidsender);
                sqlite3_bind_text(insertRecent, 2, m.content->c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_text(insertRecent, 3, m.username->c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(insertRecent, 4, kUser);
                sqlite3_bind_text(insertRecent, 5, m.sendtime->c_str(), -1, SQLITE_STATIC);
                sqlite3_bind_int64(insertRecent, 6, 113);
                sqlite3_bind_int64(insertRecent, 7, -2);
                // The count starts at 0 with the first message, and each later one adds 1: a
                // partner's 50 messages end at 49.
                sqlite3_bind_int64(insertRecent, 8, 0);
                exec(insertRecent);
            } else {
                sqlite3_bind_int64(count, 1, m.umcidsender);
                sqlite3_bind_int64(count, 2, kUser);
                sqlite3_bind_int64(count, 3, 113);
                std::int64_t unread = 0;
                while (sqlite3_step(count) == SQLITE_ROW) unread = sqlite3_column_int64(count, 0);
                sqlite3_reset(count);
                // Looks up by partner and type without the user, unlike the count above; with a
                // single user both find the same row.
                sqlite3_bind_int64(item, 1, m.umcidsender);
                sqlite3_bind_int64(item, 2, 113);
                // Hides the statement of the same name until the end of this block.
                std::string stored;  // the first row's sendtime
                bool first = true;
                while (sqlite3_step(item) == SQLITE_ROW) {
                    // Only the first row is read, but the stepping goes on to the end of the
                    // result.
                    if (!first) continue;
                    first = false;
                    const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(item, 3));
                    // A NULL column comes back as a null pointer, from which a std::string must
                    // not be built.
                    stored = t ? t : "";
                }
                sqlite3_reset(item);
                // Comparing as text works because the times have a fixed width, largest unit
                // first. An equal time counts as newer, an empty one as older.
                const bool storedIsNewer = !stored.empty() && *m.sendtime <= stored;
                sqlite3_bind_int64(updateRecent, 1, unread + 1);
                if (!storedIsNewer) {
                    sqlite3_bind_text(updateRecent, 2, m.content->c_str(), -1, SQLITE_STATIC);
                    sqlite3_bind_text(updateRecent, 3, m.sendtime->c_str(), -1, SQLITE_STATIC);
                }
                sqlite3_bind_int64(updateRecent, 4, m.umcidsender);
                sqlite3_bind_int64(updateRecent, 5, kUser);
                sqlite3_bind_int64(updateRecent, 6, 113);
                exec(updateRecent);
                // A reset keeps the bindings. Without this, an update that skips parameters 2 and
                // 3 would still hold pointers into the strings of an earlier message, already
                // destroyed; cleared, they read as NULL.
                sqlite3_clear_bindings(updateRecent);
            }
            sqlite3_bind_int64(marker, 1, kUser);
            sqlite3_bind_int64(marker, 2, m.umcidsender);
            exec(marker);
            if (!batched) raw.exec("COMMIT");
        }
        if (batched) raw.exec("COMMIT");
        state.PauseTiming();
        // The raw errors are looked at first, so a failed statement is reported by its SQL and not
        // as a wrong row count.
        if (!raw.ok(state) || !allStored(state, raw.db())) break;
        raw.exec("DELETE FROM T_HEADLINE_MSG; DELETE FROM T_RECENT_CONTACT; DELETE FROM T_HEADLINE_NEW");
        state.ResumeTiming();
    }
    setRate(state);
}

void BM_RawMessageEach(benchmark::State& state) { rawLoop(state, false); }
void BM_RawMessageBatched(benchmark::State& state) { rawLoop(state, true); }

}  // namespace

// One pass is already 1,000 transactions, so the count is fixed; the batched pair leaves it to the
// library. Wall time is used because waiting for the disk does not show in CPU time.
BENCHMARK(BM_StoreMessageEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RawMessageEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_StoreMessageBatched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawMessageBatched)->Unit(benchmark::kMillisecond)->UseRealTime();

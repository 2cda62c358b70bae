// Arriving messages stored the way the messaging layer stores them (the duplicate checks,
// the message, its unread marker, its conversation row; one transaction each), into an
// empty store and into one that already holds years of history: 100,000 messages, half
// in groups and half one-to-one. The rate with the history should stay near the empty one.
#include <benchmark/benchmark.h>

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
            store.deleteHeadLineMsgByMsgid(kUser, *headline(i).msgid);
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

// Arg: the messages stored before; kMessages group and kMessages one-to-one messages arrive.
void BM_ArrivingMessages(benchmark::State& state) {
    QuietLog quiet;
    campus_test::TempDir dir;
    DBManager store(dir.file("teacherCache.sqlite"));
    const long history = state.range(0);
    fill(store, history);
    if (!holds(state, store, history, 0)) return;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            receive(store, groupMessage(i));
            receive(store, headline(i));
        }
        state.PauseTiming();
        if (!holds(state, store, history, kMessages)) break;
        removeArrived(store);
        if (!holds(state, store, history, 0)) break;
        state.ResumeTiming();
    }
    state.counters["messages/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * 2 * kMessages, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ArrivingMessages)->Arg(0)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

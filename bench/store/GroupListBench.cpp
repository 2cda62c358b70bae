// A group list of N groups replacing one of N groups whose conversations exist: the
// store's replacement (a few statements, with the chat's indexes), beside the way it was
// done before, one look-up and one update per group on the conversation table, at sizes
// small enough to wait for.
#include <benchmark/benchmark.h>

#include <vector>

#include "Checked.h"
#include "QuietLog.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"
#include "support/store/TempDir.h"

namespace {

constexpr std::int64_t kUser = 1;

std::vector<GroupXMPP> groupList(int n) {
    std::vector<GroupXMPP> groups;
    groups.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        GroupXMPP g;
        g.groupid = 10000 + i;
        g.groupname = "课程群" + std::to_string(i);
        g.btype = 1;
        g.myNickName = "张三";
        groups.push_back(std::move(g));
    }
    return groups;
}

// Every group of the list stored, each with its conversation.
void replaced(benchmark::State& state, DBManager& store) {
    if (storebench::expectRows(state, store, StoreSchema::kGroup, state.range(0)))
        storebench::expectRows(state, store, StoreSchema::kRecentContact, state.range(0));
}

void BM_GroupListReplaced(benchmark::State& state) {
    QuietLog quiet;
    campus_test::TempDir dir;
    DBManager store(dir.file("teacherCache.sqlite"));
    const auto groups = groupList(static_cast<int>(state.range(0)));
    store.replaceGroupListUmcid(groups, kUser);  // the conversations exist from here on
    for (auto _ : state) store.replaceGroupListUmcid(groups, kUser);
    replaced(state, store);
    state.counters["groups/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroupListReplaced)->Arg(1000)->Arg(10000)->Arg(60000)->Unit(benchmark::kMillisecond);

// What the group list handler did per group before, on a store without the indexes.
void BM_GroupListOneGroupAtATime(benchmark::State& state) {
    QuietLog quiet;
    campus_test::TempDir dir;
    DBManager store(dir.file("teacherCache.sqlite"));
    bool dropped = false;
    store.inDatabase([&](SqliteConnection& db) {
        dropped = db.execute("DROP INDEX idx_group_umcid") && db.execute("DROP INDEX idx_recent_contact_peer");
    });
    if (!dropped) {
        state.SkipWithError("the indexes to do without are not there");
        return;
    }
    const auto groups = groupList(static_cast<int>(state.range(0)));
    auto replace = [&] {
        store.inTransaction([&](SqliteConnection&) {
            store.deleteGroupByUmcid(kUser);
            for (const GroupXMPP& g : groups) store.insertGroupTableUmcid(g, kUser);
            const auto rows = store.queryGroup(kUser);
            store.deleteRemovedRecentGroupTypeGroup(kUser, RecentContact::kGroupConversation, rows);
            for (const GroupXMPP& g : groups) {
                if (!store.queryRecentContactIsExistUmcidType(g.groupid, kUser, RecentContact::kGroupConversation)
                         .empty()) {
                    store.updateRecentContactTypeIsNewMessage(
                        {.toumcid = g.groupid, .umcid = kUser, .name = *g.groupname, .mynickname = *g.myNickName},
                        RecentContact::kGroupConversation, false);
                } else {
                    store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(
                        g.groupid, std::nullopt, g.groupname, std::string(), kUser, RecentContact::kGroupConversation,
                        g.btype, g.myNickName);
                }
            }
            return true;
        });
    };
    replace();
    for (auto _ : state) replace();
    replaced(state, store);
    state.counters["groups/s"] = benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(BM_GroupListOneGroupAtATime)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace

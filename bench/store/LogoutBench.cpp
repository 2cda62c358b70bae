// A logout empties the store (DBManager::deleteAllTable: every table but the click record in
// one transaction, deleted securely, then its journal emptied) over N notifications of the
// student. Beside it the same with the notifications deleted one row at a time, as a trigger
// on their table makes SQLite do (what an earlier version's trigger did, so that the
// notifications' revision heard each row). The time is the wall time of the call, the disk's
// waits included; cpu_ms is the process's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <string>

#include "Checked.h"
#include "QuietLog.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"
#include "support/store/SampleNotification.h"
#include "support/store/TempDir.h"

namespace {

constexpr std::int64_t kUser = 345;

double cpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// n notifications of the student, as the chat stores them.
void storeNotifications(DBManager& store, long n) {
    store.inTransaction([&](SqliteConnection&) {
        for (long i = 0; i < n; ++i) {
            SchoolNotifyXMPP s = campus_test::sampleNotification(i, "通知", kUser);
            s.begintime = "2026-03-02 08:00:00";
            s.endtime = "2026-03-02 10:00:00";
            store.insertSchoolNotifyTable(s);
        }
        return true;
    });
}

// range(0): the notifications; range(1): 1 to have them deleted row by row.
void BM_LogoutEmptiesTheStore(benchmark::State& state) {
    QuietLog quiet;
    campus_test::TempDir dir;
    DBManager store(dir.file("teacherCache.sqlite"));
    if (state.range(1) != 0) {
        bool made = false;
        store.inDatabase([&](SqliteConnection& db) {
            made = db.execute(
                "CREATE TEMP TRIGGER deleted_row_by_row AFTER DELETE ON main.T_SCHOOL_NOTIFY BEGIN SELECT 0; END");
        });
        if (!made) {
            state.SkipWithError("the trigger was not made");
            return;
        }
    }
    double cpu = 0;
    for (auto _ : state) {
        storeNotifications(store, state.range(0));
        if (!storebench::expectRows(state, store, StoreSchema::kSchoolNotify, state.range(0))) break;
        const double cpuStart = cpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        store.deleteAllTable();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        cpu += cpuSeconds() - cpuStart;
        if (!storebench::expectRows(state, store, StoreSchema::kSchoolNotify, 0)) break;
    }
    state.counters["cpu_ms"] = state.iterations() ? cpu * 1e3 / static_cast<double>(state.iterations()) : 0.0;
}
BENCHMARK(BM_LogoutEmptiesTheStore)
    ->Args({1000, 0})
    ->Args({80000, 0})
    ->Args({80000, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

}  // namespace

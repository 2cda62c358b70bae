// 10,000 inserts into a cache table: through the store's queue one transaction each,
// through the queue in one batch, and a raw SQLite loop on the same table, on a connection
// opened as the store opens its own, for scale.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

#include "Checked.h"
#include "QuietLog.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"

namespace {

// Measures what DBManager adds to writing a row, against the same row bound straight to a SQLite
// statement, with a commit for each row or one for them all. Every benchmark has a database in its
// own temporary folder, and its iterations share one cycle: write kRows rows on the clock, stop
// the clock, check the count, empty the table, start the clock again. The count expected is
// exactly kRows, so rows left from one iteration would fail the next.
constexpr int kRows = 10000;
const std::string kInsert = "INSERT INTO T_TODAYLIST (content,time) VALUES (?,?)";

// rawLoop builds the same two values by hand; a change here belongs there too, or the two sides no
// longer write equal rows.
fnd::ValueList rowValues(int i) {
    return {fnd::Value("{\"Id_\":\"" + std::to_string(i) + "\",\"bname\":\"row\"}"), fnd::Value("2026-03-02 08:00:00")};
}

void setRate(benchmark::State& state) {
    // kIsRate divides the total by the elapsed time: 3 iterations in 0.5 s give 3 * 10000 / 0.5 =
    // 60000 rows/s.
    state.counters["rows/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * kRows,
                                                  benchmark::Counter::kIsRate);
}

void BM_StoreInsertEach(benchmark::State& state) {
    QuietLog quiet;
    campus_test::TempDir dir;
    DBManager store(dir.file("teacherCache.sqlite"));
    for (auto _ : state) {
        for (int i = 0; i < kRows; ++i) store.insertToTableWithArray(kInsert, rowValues(i));
        state.PauseTiming();
        if (!storebench::expectRows(state, store, "T_TODAYLIST", kRows)) break;
        store.deleteTable("T_TODAYLIST");
        state.ResumeTiming();
    }
    setRate(state);
}

void BM_StoreInsertBatched(benchmark::State& state) {
    QuietLog quiet;
    campus_test::TempDir dir;
    DBManager store(dir.file("teacherCache.sqlite"));
    for (auto _ : state) {
        const bool stored = store.inTransaction([](SqliteConnection& db) {
            for (int i = 0; i < kRows; ++i)
                if (!db.execute(kInsert, rowValues(i))) return false;
            return true;
        });
        state.PauseTiming();
        if (!stored) {
            state.SkipWithError("the batch was rolled back");
            break;
        }
        if (!storebench::expectRows(state, store, "T_TODAYLIST", kRows)) break;
        store.deleteTable("T_TODAYLIST");
        state.ResumeTiming();
    }
    setRate(state);
}

void rawLoop(benchmark::State& state, bool batched) {
    campus_test::TempDir dir;
    storebench::RawStore raw(dir.file("teacherCache.sqlite"));
    sqlite3_stmt* stmt = raw.prepare(kInsert.c_str());
    if (!raw.ok(state)) return;
    for (auto _ : state) {
        // Without this, SQLite commits each insert by itself, which is the unbatched case.
        if (batched) raw.exec("BEGIN IMMEDIATE");
        for (int i = 0; i < kRows; ++i) {
            const std::string content = "{\"Id_\":\"" + std::to_string(i) + "\",\"bname\":\"row\"}";
            // SQLITE_TRANSIENT has SQLite copy the text, since content is gone after this pass;
            // the literal below outlives the statement, so SQLITE_STATIC spares a copy.
            sqlite3_bind_text(stmt, 1, content.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(stmt, 2, "2026-03-02 08:00:00", -1, SQLITE_STATIC);
            raw.run(stmt);
        }
        if (batched) raw.exec("COMMIT");
        state.PauseTiming();
        if (!raw.ok(state) || !storebench::expectRows(state, raw.db(), "T_TODAYLIST", kRows)) break;
        raw.exec("DELETE FROM T_TODAYLIST");
        state.ResumeTiming();
    }
    setRate(state);
}

void BM_RawSqliteEach(benchmark::State& state) { rawLoop(state, false); }
void BM_RawSqliteBatched(benchmark::State& state) { rawLoop(state, true); }

}  // namespace

// Real time counts the waits for the disk, which CPU time would leave out.
BENCHMARK(BM_StoreInsertEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_RawSqliteEach)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_StoreInsertBatched)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_RawSqliteBatched)->Unit(benchmark::kMillisecond)->UseRealTime();

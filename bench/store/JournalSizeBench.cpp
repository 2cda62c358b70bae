// The size of the store's write-ahead journal ("-wal") as the chat stores messages one
// commit each: after a backlog of 1,500 arriving back to back, and over a session of a
// message a second (the second shortened: the time between messages is range(1) ms). The
// journal is folded into the file and begun again by the store's checkpoints, beside the
// commits; wal_kb_max is the largest it was seen, wal_kb_end its size after the last message,
// and after a backlog wal_kb_settled, once the checkpoints have caught up.
#include <benchmark/benchmark.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "QuietLog.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"

namespace {

constexpr std::int64_t kUser = 345;

double journalKb(const std::string& path) {
    struct stat st {};
    return ::stat((path + "-wal").c_str(), &st) == 0 ? static_cast<double>(st.st_size) / 1024.0 : 0.0;
}

// range(0): the messages; range(1): the milliseconds between two of them (0: a backlog).
void BM_JournalSize(benchmark::State& state) {
    QuietLog quiet;
    double largest = 0, last = 0, settled = 0;
    for (auto _ : state) {
        campus_test::TempDir dir;
        const std::string path = dir.file("teacherCache.sqlite");
        DBManager store(path);
        const std::string text(300, 'x');
        largest = 0;
        for (long i = 0; i < state.range(0); ++i) {
            HeadLineXMPP message;
            message.umcid = kUser;
            message.umcidsender = 77;
            message.msgid = "m" + std::to_string(i);
            message.sendtime = "2026-03-02 08:00:00";
            message.content = text + std::to_string(i);
            store.inTransaction([&](SqliteConnection&) {
                store.insertHeadLineMsgTable(message);
                store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(
                    77, message.content, std::string("王老师"), message.sendtime, kUser, 1, 0, std::nullopt);
                return true;
            });
            largest = std::max(largest, journalKb(path));
            if (state.range(1) > 0) std::this_thread::sleep_for(std::chrono::milliseconds(state.range(1)));
        }
        last = journalKb(path);
        // After a backlog: until the checkpoints have caught up (10 s at most).
        for (int w = 0; state.range(1) == 0 && w < 100 && journalKb(path) > 0; ++w)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        settled = journalKb(path);
    }
    state.counters["wal_kb_max"] = largest;
    state.counters["wal_kb_end"] = last;
    state.counters["wal_kb_settled"] = settled;
}
BENCHMARK(BM_JournalSize)->Args({1500, 0})->Args({1500, 4})->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

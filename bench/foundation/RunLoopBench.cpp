// The runtime's own overhead: posting and running main-queue work, and timers.
#include <benchmark/benchmark.h>

#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

using namespace fnd;

namespace {

void MainQueueTasks(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RunLoop& loop = RunLoop::main();
    for (auto _ : state) {
        // A plain int is enough: the tasks that raise it and the condition that reads it both run
        // on this thread, inside runUntil.
        int ran = 0;
        for (int i = 0; i < n; ++i) mainQueue().async([&ran] { ++ran; });
        loop.runUntil([&] { return ran == n; }, 60.0);
        benchmark::DoNotOptimize(ran);
        if (ran != n) {
            state.SkipWithError("not every task ran");
            break;
        }
    }
    // Turns the result into tasks per second: 10 iterations of 100000 tasks count as 1000000
    // items.
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(MainQueueTasks)->Arg(100000)->Unit(benchmark::kMillisecond);

// Posted from a worker while the main thread runs them, as service callbacks arrive.
void MainQueueTasksFromWorker(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RunLoop& loop = RunLoop::main();
    for (auto _ : state) {
        // Not atomic although a second thread is at work: the worker only posts, and the
        // increments run on the main queue, in this thread's loop.
        int ran = 0;
        std::thread poster([&] {
            for (int i = 0; i < n; ++i) mainQueue().async([&ran] { ++ran; });
        });
        loop.runUntil([&] { return ran == n; }, 60.0);
        // The join comes before the check because its break would otherwise destroy a joinable
        // std::thread, which ends the program.
        poster.join();
        if (ran != n) {
            state.SkipWithError("not every task ran");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(MainQueueTasksFromWorker)->Arg(100000)->Unit(benchmark::kMillisecond);

// Scheduled at spread-out delays and fired by advancing the manual clock.
void ManualClockTimers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    // Made before the timers are scheduled, so that their delays count on the manual clock.
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::main();
    for (auto _ : state) {
        int fired = 0;
        std::vector<TimerToken> tokens;
        tokens.reserve(n);
        // 7919 shares no factor with 10000, so each delay from 0 to 9.999 comes up exactly once,
        // out of order: i = 1 gives 7.919, i = 2 gives 5.838. The product is an int and would
        // overflow for n above about 271000.
        for (int i = 0; i < n; ++i)
            tokens.push_back(loop.performAfterDelay(((i * 7919) % n) * 0.001, [&fired] { ++fired; }));
        // For n = 10000 this advances by 11, past the longest delay of 9.999. The timers fire
        // within the call, so fired can be checked right after it.
        clock->advance(n * 0.001 + 1);
        if (fired != n) state.SkipWithError("not every timer fired");
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(ManualClockTimers)->Arg(10000)->Unit(benchmark::kMillisecond);

// Zero-delay timers on the system clock, run by the loop itself.
void SystemClockTimers(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    RunLoop& loop = RunLoop::main();
    for (auto _ : state) {
        int fired = 0;
        // No token is kept here, so each timer is detached, unlike the manual clock's timers,
        // whose tokens stay in a vector until the pass ends.
        for (int i = 0; i < n; ++i) loop.performAfterDelay(0, [&fired] { ++fired; }).detach();
        loop.runUntil([&] { return fired == n; }, 60.0);
        if (fired != n) {
            state.SkipWithError("not every timer fired");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(SystemClockTimers)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    (void)RunLoop::main();  // this thread is the main thread
    // Takes the flags it knows out of argv, so whatever is left is unrecognized and ends the
    // program with 1 before a benchmark runs.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

using namespace fnd;

TEST(SerialQueue, RunsWorkFromEightThreadsOneAtATimeInOrderPerThread) {
    SerialQueue q("test.serial");
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::vector<int>> seen(8);
    std::vector<std::thread> threads;
    constexpr int kPerThread = 200;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                auto work = [&, t, i] {
                    if (inside.fetch_add(1) != 0) overlap = true;
                    seen[t].push_back(i);  // unguarded on purpose: the queue is the lock
                    std::this_thread::yield();
                    inside.fetch_sub(1);
                };
                if (i % 3 == 0) q.sync(work);
                else q.async(work);
            }
        });
    }
    for (auto& th : threads) th.join();
    q.sync([] {});
    EXPECT_FALSE(overlap);
    for (int t = 0; t < 8; ++t) {
        ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
        for (int i = 0; i < kPerThread; ++i) EXPECT_EQ(seen[t][i], i);
    }
}

TEST(SerialQueue, SyncFromInsideTheSameQueueThrowsInsteadOfDeadlocking) {
    SerialQueue a("a"), b("b");
    bool threwDirect = false, threwViaOther = false;
    a.sync([&] {
        EXPECT_TRUE(a.isCurrent());
        try {
            a.sync([] {});
        } catch (const std::logic_error&) {
            threwDirect = true;
        }
        b.sync([&] {
            try {
                a.sync([] {});
            } catch (const std::logic_error&) {
                threwViaOther = true;
            }
        });
    });
    std::atomic<bool> threwAsync{false};
    a.async([&] {
        try {
            a.sync([] {});
        } catch (const std::logic_error&) {
            threwAsync = true;
        }
    });
    a.sync([] {});
    EXPECT_TRUE(threwDirect);
    EXPECT_TRUE(threwViaOther);
    EXPECT_TRUE(threwAsync);
    EXPECT_FALSE(a.isCurrent());
}

TEST(MainQueue, WorkRunsOnlyOnTheMainThread) {
    std::atomic<int> offMain{0}, ran{0};
    constexpr int kTasks = 100;
    for (int i = 0; i < kTasks; ++i) {
        globalQueue().async([&] {
            mainQueue().async([&] {
                if (!RunLoop::isMainThread()) ++offMain;
                ++ran;
            });
        });
    }
    std::atomic<bool> syncOnMain{false};
    std::thread worker([&] { mainQueue().sync([&] { syncOnMain = RunLoop::isMainThread(); }); });
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return ran == kTasks && syncOnMain; }, 10.0));
    worker.join();
    EXPECT_EQ(offMain, 0);
}

TEST(Dispatch, AsyncAfterOnEveryQueueWaitsForTheManualClock) {
    ScopedManualClock clock;
    SerialQueue serial("test.after");
    Queue* queues[] = {&mainQueue(), &globalQueue(), &serial};
    for (Queue* q : queues) {
        std::atomic<bool> ran{false};
        q->asyncAfter(2.0, [&] { ran = true; });
        clock->advance(1.9);
        drainQueuesForTesting();
        serial.sync([] {});
        EXPECT_FALSE(ran) << q->label();
        clock->advance(0.2);
        // Delays of queues other than the main one fire on their own thread.
        EXPECT_TRUE(RunLoop::main().runUntil([&] { return ran.load(); }, 3600.0 * 24)) << q->label();
    }
}

TEST(SerialQueue, DestructionRunsWhatWasQueued) {
    std::vector<int> seen;
    {
        SerialQueue q("test.drain");
        q.async([] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); });
        for (int i = 0; i < 50; ++i) q.async([&seen, i] { seen.push_back(i); });
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(SerialQueue, SyncPassesExceptionsBackAndAsyncOnesAreLogged) {
    LogCapture log;
    SerialQueue q("test.errors");
    EXPECT_THROW(q.sync([] { throw std::runtime_error("sync failure"); }), std::runtime_error);
    q.async([] { throw std::runtime_error("async failure"); });
    int after = 0;
    q.sync([&] { after = 1; });
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(log.contains("async failure"));
    EXPECT_TRUE(log.contains("test.errors"));
    EXPECT_THROW(mainQueue().sync([] { throw std::runtime_error("x"); }), std::runtime_error);
}

// The end of the program: work under way on the pool ends before the exit handlers destroy
// the statics it reads. Each case runs in a process of its own, which exits through those
// handlers; a task that still runs when they do ends the process with code 7.
namespace exitrace {

std::atomic<bool> gDestroyed{false};  // trivially destructible: readable to the very end

struct Descriptor {
    ~Descriptor() {
        gDestroyed = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));  // room for the reader to see it
    }
};

const Descriptor& descriptor() {
    static const Descriptor d;
    return d;
}

[[noreturn]] void exitDuringWork(fnd::Queue& queue, bool stopFirst) {
    (void)descriptor();
    std::atomic<bool> started{false};
    queue.async([&started] {
        started = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(400);
        while (std::chrono::steady_clock::now() < until) {
            (void)descriptor();
            if (gDestroyed) std::_Exit(7);
        }
    });
    while (!started) std::this_thread::yield();
    if (stopFirst) {
        if (!fnd::stopGlobalQueueForExit(5)) std::_Exit(8);
        queue.async([] { std::_Exit(9); });  // refused: never runs
    }
    std::exit(0);
}

}  // namespace exitrace

TEST(GlobalQueue, StoppedForExitItWaitsForWorkUnderWayAndRefusesMore) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (fnd::Queue* queue : {&fnd::globalQueue(), &fnd::serialWorkerQueue()}) {
        SCOPED_TRACE(queue->label());
        EXPECT_EXIT(exitrace::exitDuringWork(*queue, true), ::testing::ExitedWithCode(0), "");
        // Without the stop the same exit races the task (what the program did before).
        EXPECT_EXIT(exitrace::exitDuringWork(*queue, false), ::testing::ExitedWithCode(7), "");
    }
}

namespace niceness {

// Eight tasks that wait for each other, asleep, so that the pool grows beyond the threads
// started; exits 0 when every one ran at the niceness given.
[[noreturn]] void tasksSeeTheirNiceness() {
    constexpr int kNiceness = 7, kTasks = 8 + 1;  // and one on the serial worker
    fnd::setGlobalWorkersNiceness(kNiceness);
    fnd::startGlobalWorkers();
    std::atomic<int> arrived{0}, right{0};
    for (int i = 0; i < kTasks; ++i)
        (i == 0 ? fnd::serialWorkerQueue() : fnd::globalQueue()).async([&] {
            if (::getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid))) == kNiceness) ++right;
            ++arrived;
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (arrived < kTasks && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (arrived < kTasks && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::_Exit(right == kTasks ? 0 : 1);
}

}  // namespace niceness

// The program's pool yields the processor to the thread that draws: the threads started, those
// the pool grows later and the serial worker take on the niceness before their next task (in
// a process of its own, whose pool stays so).
TEST(GlobalQueue, ItsThreadsTakeOnTheNicenessTheyAreGiven) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(niceness::tasksSeeTheirNiceness(), ::testing::ExitedWithCode(0), "");
}

namespace poolsize {

// The pool's threads, by the name they take.
int workerThreads() {
    int count = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name == "worker") ++count;
    }
    return count;
}

[[noreturn]] void fail(const char* what, int threads) {
    std::fprintf(stderr, "%s: %d threads\n", what, threads);
    std::_Exit(1);
}

// Until `done` or 30 s: on a busy machine, under the sanitizers, a thread may be long in
// starting, but the answer is the same.
template <class Done>
bool waitFor(Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

// The pool's watch looks once; the threads it has made.
std::size_t look() { return fnd::lookForHeldGlobalThreadsForTesting(); }

// The two processors `allowed` holds first.
cpu_set_t firstTwo(const cpu_set_t& allowed) {
    cpu_set_t two;
    CPU_ZERO(&two);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) CPU_SET(cpu, &two), ++taken;
    return two;
}

// Where held tasks wait: asleep on a condition, on no processor, until it opens.
class Gate {
public:
    void wait() {
        std::unique_lock lock(mutex_);
        opened_.wait(lock, [&] { return open_; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        open_ = true;
        opened_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

// `count` tasks that each keep a processor busy for `time`, then count themselves in `ran`.
void queueComputing(int count, std::chrono::microseconds time, std::atomic<int>& ran) {
    for (int i = 0; i < count; ++i)
        fnd::globalQueue().async([time, &ran] {
            const auto until = std::chrono::steady_clock::now() + time;
            while (std::chrono::steady_clock::now() < until) {
            }
            ++ran;
        });
}

[[noreturn]] void sizedByTwoProcessors(const cpu_set_t& two) {
    if (::sched_setaffinity(0, sizeof two, &two) != 0) fail("no affinity", 0);
    fnd::lookForHeldGlobalThreadsOnlyWhenAskedForTesting();
    fnd::startGlobalWorkers();
    // Each names itself as it starts.
    if (!waitFor([] { return workerThreads() == 2; }) || look() != 2) fail("started", workerThreads());
    // A burst of short tasks, more than the threads: they take turns.
    std::atomic<int> ran{0};
    constexpr int kBurst = 200;
    queueComputing(kBurst, std::chrono::microseconds(200), ran);
    if (!waitFor([&] { return ran == kBurst; })) fail("the burst did not run", workerThreads());
    if (look() != 2 || workerThreads() != 2) fail("after a burst", workerThreads());

    // One thread held at a gate, the other taking tasks that each wait for their turn, and
    // work queued behind them: while a task begins between two looks, that is the
    // processors' share and the pool stays; a look after none began adds one thread.
    Gate held;
    std::atomic<int> begun{0};
    constexpr int kTurns = 3;
    Gate turns[kTurns];
    fnd::globalQueue().async([&] {
        ++begun;
        held.wait();
    });
    for (Gate& turn : turns)
        fnd::globalQueue().async([&] {
            ++begun;
            turn.wait();
        });
    fnd::globalQueue().async([&] { ++begun; });
    if (!waitFor([&] { return begun == 2; })) fail("the gated tasks did not start", workerThreads());
    for (int turn = 0; turn + 1 < kTurns; ++turn) {
        turns[turn].open();
        if (!waitFor([&] { return begun == turn + 3; })) fail("the next turn did not begin", workerThreads());
        if (look() != 2) fail("grown while work began", workerThreads());
    }
    if (look() != 3) fail("not grown once no work began", workerThreads());
    held.open();
    turns[kTurns - 1].open();
    if (!waitFor([&] { return begun == kTurns + 2; })) fail("the work behind did not run", workerThreads());

    // Tasks that wait hold their threads: the pool grows for the work behind them, up to
    // four times its processors, and no further.
    Gate gate;
    std::atomic<int> started{0};
    constexpr int kWaiting = 12;
    for (int i = 0; i < kWaiting; ++i)
        fnd::globalQueue().async([&] {
            ++started;
            gate.wait();
        });
    if (!waitFor([&] { return look() == 8; })) fail("not grown to eight", workerThreads());
    if (!waitFor([&] { return started == 8 && workerThreads() == 8; })) fail("held tasks started", workerThreads());
    for (int i = 0; i < 3; ++i)
        if (look() != 8) fail("grown beyond eight", workerThreads());
    if (started != 8) fail("held", workerThreads());
    gate.open();
    if (!waitFor([&] { return started == kWaiting; })) fail("the rest did not run", workerThreads());
    std::_Exit(0);
}

// On one processor, beside two busy loops, tasks that compute hold the threads: they run or
// wait for the processor, so the work behind them waits its turn and no look adds a thread.
[[noreturn]] void computingOnOneProcessor(const cpu_set_t& one) {
    if (::sched_setaffinity(0, sizeof one, &one) != 0) fail("no affinity", 0);
    fnd::lookForHeldGlobalThreadsOnlyWhenAskedForTesting();
    // As the program's workers yield to its drawing thread.
    fnd::setGlobalWorkersNiceness(10);
    fnd::startGlobalWorkers();
    std::atomic<bool> released{false};
    std::atomic<int> computing{0}, ran{0};
    constexpr int kTasks = 4;
    for (int i = 0; i < 2; ++i)
        std::thread([&released] {
            while (!released) {
            }
        }).detach();
    for (int i = 0; i < kTasks; ++i)
        fnd::globalQueue().async([&] {
            ++computing;
            while (!released) {
            }
            ++ran;
        });
    if (!waitFor([&] { return computing == 2; })) fail("the tasks did not start", workerThreads());
    for (int i = 0; i < 5; ++i)
        if (look() != 2) fail("grown for computing tasks", workerThreads());
    released = true;
    if (!waitFor([&] { return ran == kTasks; })) fail("the tasks did not run", workerThreads());
    if (look() != 2 || workerThreads() != 2) fail("grown after", workerThreads());
    std::_Exit(0);
}

}  // namespace poolsize

// A process allowed two processors (taskset) makes two threads, however many the machine has,
// and a burst of work does not add more; only work held behind tasks that wait does, within a
// bound. In a process of its own, whose pool is sized as it starts, and whose watch for held
// threads looks when the test asks: what it finds is what the test arranged, whatever the
// scheduler does.
TEST(GlobalQueue, ItsThreadsAreTheProcessorsTheProcessMayUse) {
    cpu_set_t allowed;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2) GTEST_SKIP() << "one processor allowed";
    const cpu_set_t two = poolsize::firstTwo(allowed);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(poolsize::sizedByTwoProcessors(two), ::testing::ExitedWithCode(0), "");
}

// The pool grows for tasks that wait, not for tasks the processor is busy with, nor for those
// other work keeps from it.
TEST(GlobalQueue, ItGrowsNotForTasksThatComputeOrWaitForTheProcessor) {
    cpu_set_t allowed, one;
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    CPU_ZERO(&one);
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &one);
            break;
        }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(poolsize::computingOnOneProcessor(one), ::testing::ExitedWithCode(0), "");
}

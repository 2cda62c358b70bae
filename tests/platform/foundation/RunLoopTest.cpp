#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"

using namespace fnd;

TEST(RunLoop, DelayedCallFiresInsideNestedRunUntilOnTheSystemClock) {
    RunLoop& loop = RunLoop::main();
    ASSERT_TRUE(RunLoop::isMainThread());
    bool outerDone = false, innerFired = false, mainWorkRan = false;
    int depthSeen = 0;
    loop.perform([&] {
        // A blocking call made from main-queue work: spins the loop again.
        TimerToken t = loop.performAfterDelay(0.01, [&] {
            innerFired = true;
            depthSeen = loop.nestingDepth();
        });
        mainQueue().async([&] { mainWorkRan = true; });
        EXPECT_TRUE(loop.runUntil([&] { return innerFired && mainWorkRan; }, 10.0));
        outerDone = true;
    });
    ASSERT_TRUE(loop.runUntil([&] { return outerDone; }, 10.0));
    EXPECT_TRUE(innerFired);
    EXPECT_GE(depthSeen, 2);
    EXPECT_EQ(loop.nestingDepth(), 0);
}

TEST(RunLoop, ManualClockFiresDelayedCallsInTimeOrderAndOnlyWhenDue) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::current();
    std::vector<std::pair<int, double>> fired;  // id, clock reading when it ran
    const MonoTime start = clock->monotonic();
    auto at = [&](int id) { return [&, id] { fired.emplace_back(id, Seconds(clock->monotonic() - start).count()); }; };
    // Scheduled out of order; two share a due time and keep their scheduling order.
    TimerToken c = loop.performAfterDelay(3.0, at(3));
    TimerToken a = loop.performAfterDelay(1.0, at(1));
    TimerToken b1 = loop.performAfterDelay(2.0, at(21));
    TimerToken b2 = loop.performAfterDelay(2.0, at(22));
    TimerToken cancelled = loop.performAfterDelay(1.5, at(99));
    cancelled.cancel();

    clock->advance(0.999);
    EXPECT_TRUE(fired.empty());
    EXPECT_TRUE(a.active());
    clock->advance(1.5);  // to 2.499
    ASSERT_EQ(fired.size(), 3u);
    EXPECT_EQ(fired[0], std::make_pair(1, 1.0));
    EXPECT_EQ(fired[1], std::make_pair(21, 2.0));
    EXPECT_EQ(fired[2], std::make_pair(22, 2.0));
    EXPECT_FALSE(a.active());
    EXPECT_TRUE(c.active());
    { TimerToken dropped = loop.performAfterDelay(0.1, at(98)); }  // destroying the token cancels
    clock->advance(10);
    ASSERT_EQ(fired.size(), 4u);
    EXPECT_EQ(fired[3].first, 3);
    EXPECT_NEAR(fired[3].second, 3.0, 1e-9);
}

TEST(RunLoop, RepeatingTimerUnderManualClockFiresOncePerInterval) {
    ScopedManualClock clock;
    int count = 0;
    TimerToken t = RunLoop::current().addTimer(1.0, true, [&] { ++count; });
    clock->advance(3.5);
    EXPECT_EQ(count, 3);
    t.cancel();
    clock->advance(5);
    EXPECT_EQ(count, 3);
}

TEST(RunLoop, AdvanceFromAnotherThreadWakesTheWaitingLoop) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::current();
    bool fired = false;
    TimerToken t = loop.performAfterDelay(30, [&] { fired = true; });
    std::thread other([&] { clock->advance(30); });
    // The deadline is on the manual clock: it is 60 s away and does not pass by itself.
    EXPECT_TRUE(loop.runUntil([&] { return fired; }, 60.0));
    other.join();
}

TEST(RunLoop, RunUntilDeadlineIsOnTheInstalledClock) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::current();
    // Advancing past the deadline from inside the loop ends the wait with pred false.
    TimerToken t = loop.performAfterDelay(0, [&] { clock->advance(5); });
    EXPECT_FALSE(loop.runUntil([] { return false; }, 5.0));
}

TEST(RunLoop, RealTimeWaitUnderManualClockStillReceivesPostedWork) {
    ScopedManualClock clock;
    RunLoop& loop = RunLoop::current();
    std::atomic<bool> ran{false};
    std::thread poster([&] { loop.perform([&] { ran = true; }); });
    while (!ran) loop.runOnce(5.0);
    poster.join();
    EXPECT_TRUE(ran);
}

TEST(RunLoop, OuterWaitResumesOnlyAfterANestedWaitReturns) {
    RunLoop& loop = RunLoop::main();
    std::vector<std::string> order;
    bool firstAnswered = false, secondAnswered = false;
    // The first call's answer arrives while the second call waits; the first wait still
    // ends only after the second has returned.
    loop.perform([&] {
        loop.perform([&] { firstAnswered = true; });
        loop.perform([&] { secondAnswered = true; });
        loop.runUntil([&] { return secondAnswered; }, 10.0);
        order.push_back("second returned");
    });
    loop.runUntil([&] { return firstAnswered && !order.empty(); }, 10.0);
    order.push_back("first returned");
    EXPECT_EQ(order, (std::vector<std::string>{"second returned", "first returned"}));
}

TEST(RunLoop, RunEndsWhenStoppedFromAnotherThread) {
    RunLoop& loop = RunLoop::current();
    std::atomic<int> ran{0};
    std::thread other([&] {
        loop.perform([&] { ++ran; });
        loop.perform([&] { loop.stop(); });
    });
    loop.run();
    other.join();
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(loop.nestingDepth(), 0);
}

TEST(RunLoop, TimersKeepTheirRemainingTimeWhenAClockIsInstalled) {
    RunLoop& loop = RunLoop::current();
    bool fired = false;
    TimerToken t = loop.performAfterDelay(3600, [&] { fired = true; });  // on the system clock
    ScopedManualClock clock;
    clock->advance(3599);
    EXPECT_FALSE(fired);
    clock->advance(2);
    EXPECT_TRUE(fired);
}

// A call for when the loop is idle comes a period or up to two after the loop's last posted
// work or delayed call; a repeating poll does not hold it off, and once it ran nothing of it
// is left to wake the loop.
TEST(RunLoop, IdleCallComesOnlyAfterAPeriodWithoutWork) {
    struct Case {
        const char* name;
        std::vector<double> posted;  // seconds at which work is posted and run
        double delayedCall;          // a one-shot delayed call's time; 0: none
        bool poll;                   // a repeating timer every second throughout
        double comes;                // when the idle call runs
    };
    const Case cases[] = {
        {"idle throughout", {}, 0, false, 10},
        {"a poll every second", {}, 0, true, 10},
        {"posted work until 24 s", {4, 8, 12, 16, 20, 24}, 0, true, 40},
        {"posted work at 9.5 s", {9.5}, 0, false, 20},
        {"a delayed call at 5 s", {}, 5, false, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedManualClock clock;
        RunLoop& loop = RunLoop::current();
        const MonoTime start = clock->monotonic();
        auto now = [&] { return Seconds(clock->monotonic() - start).count(); };
        std::vector<double> came;
        int polls = 0;
        TimerToken idle = loop.performWhenIdle(10, [&] { came.push_back(now()); });
        TimerToken poll = c.poll ? loop.addTimer(1, true, [&] { ++polls; }) : TimerToken();
        TimerToken delayed = c.delayedCall > 0 ? loop.performAfterDelay(c.delayedCall, [] {}) : TimerToken();
        for (int step = 1; step <= 200; ++step) {
            clock->advance(0.5);
            for (double at : c.posted)
                if (at == now()) {
                    loop.perform([] {});
                    EXPECT_TRUE(loop.runOnce(0));
                }
        }
        ASSERT_EQ(came.size(), 1u);
        EXPECT_DOUBLE_EQ(came[0], c.comes);
        EXPECT_FALSE(idle.active());
        EXPECT_EQ(polls, c.poll ? 100 : 0);
    }
    // Cancelled, it never comes.
    ScopedManualClock clock;
    bool came = false;
    RunLoop::current().performWhenIdle(1, [&] { came = true; }).cancel();
    clock->advance(5);
    EXPECT_FALSE(came);
}

TEST(RunLoop, ExceptionEscapingATaskIsLoggedAndTheLoopGoesOn) {
    LogCapture log;
    RunLoop& loop = RunLoop::current();
    bool after = false;
    loop.perform([] { throw std::runtime_error("boom"); });
    loop.perform([&] { after = true; });
    EXPECT_TRUE(loop.runUntil([&] { return after; }, 10.0));
    EXPECT_TRUE(log.contains("boom"));
}

TEST(RunLoop, WorkForTheLoopOfAnEndedThreadIsDroppedNotRun) {
    RunLoop* loop = nullptr;
    TimerToken pending;
    std::thread([&] {
        loop = &RunLoop::current();
        pending = loop->performAfterDelay(1, [] {});
    }).join();
    EXPECT_FALSE(pending.active());
    auto captured = std::make_shared<int>(1);
    std::weak_ptr<int> watch = captured;
    loop->perform([captured] { ADD_FAILURE() << "ran on a dead loop"; });
    captured.reset();
    EXPECT_TRUE(watch.expired());  // the dropped task let go of what it held
    EXPECT_FALSE(loop->performAfterDelay(0, [] {}).active());
}

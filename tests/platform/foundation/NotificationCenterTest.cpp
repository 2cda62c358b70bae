/*
 * Checks when an observer's block may still run once its token is reset, moved or destroyed. Each
 * test registers blocks that count or flag their calls, posts by name, ends the token and looks at
 * the counts again. Two tests use a center of their own; the main queue and clock tests use the
 * process-wide default center.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

using namespace fnd;

TEST(NotificationCenter, ObserverWhoseTokenIsGoneIsNeverCalled) {
    NotificationCenter center;
    int a = 0, b = 0;
    ObserverToken ta = center.addObserver("N", [&](const Notification&) { ++a; });
    ObserverToken tb = center.addObserver("N", [&](const Notification&) { ++b; });
    ObserverToken tb2 = center.addObserver("N", [&](const Notification&) { ++b; });  // twice is fine
    center.post("N");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    ta.reset();
    { ObserverToken moved = std::move(tb); }
    // The moved-to token died with its block, taking its observer along, so only tb2's adds to b:
    // 2 becomes 3.
    center.post("N");
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 3);
}

TEST(NotificationCenter, MainQueueDeliveryQueuedBeforeResetIsDropped) {
    auto& center = NotificationCenter::defaultCenter();
    std::atomic<int> calls{0};
    std::atomic<bool> onMain{true};
    ObserverToken t = center.addObserver(
        "test.main",
        [&](const Notification& n) {
            onMain = onMain && RunLoop::isMainThread();
            EXPECT_EQ(n.userInfo["k"], Value(1));
            ++calls;
        },
        Delivery::MainQueue);
    std::thread([&] { center.post("test.main", {}, Value(ValueMap{{"k", 1}})); }).join();
    ASSERT_TRUE(RunLoop::main().runUntil([&] { return calls == 1; }, 10.0));
    EXPECT_TRUE(onMain);

    // The join makes sure the delivery is queued before the reset; draining afterwards would raise
    // calls to 2 if it still ran.
    std::thread([&] { center.post("test.main"); }).join();  // queued on the main queue...
    t.reset();                                              // ...then the observer leaves
    drainQueuesForTesting();
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ResetWaitsForACallInProgressOnAnotherThread) {
    NotificationCenter center;
    std::atomic<bool> entered{false}, release{false}, finished{false};
    ObserverToken t = center.addObserver("slow", [&](const Notification&) {
        entered = true;
        while (!release) std::this_thread::yield();
        finished = true;
    });
    std::thread poster([&] { center.post("slow"); });
    while (!entered) std::this_thread::yield();
    // Reset blocks this thread until the observer's call ends, so another thread has to set
    // release, or the test would hang. The pause gives reset time to start waiting.
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        release = true;
    });
    t.reset();
    EXPECT_TRUE(finished);  // not a timing check: reset must not return before the call ends
    poster.join();
    releaser.join();
}

TEST(NotificationCenter, BlockMayRemoveItselfAndTheClockAnnouncesChanges) {
    auto& center = NotificationCenter::defaultCenter();
    int calls = 0;
    // Declared before it is assigned because the block captures it by reference to reset it.
    ObserverToken t;
    t = center.addObserver(kClockChangedNotification, [&](const Notification&) {
        ++calls;
        t.reset();  // from inside its own call: no deadlock, no later call
    });
    ScopedManualClock clock;
    clock->setTimeZone("UTC");
    clock->setNow(clock->now() + std::chrono::hours(1));
    // The first change announced removes the observer, so later ones leave the count at 1.
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(t);
}

// The sequence checker: bound by its first check to a serial queue (whatever thread runs
// the queue's work) or to a thread, and refusing every other caller.
#include <gtest/gtest.h>

#include <thread>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadCheck.h"

using namespace fnd;

namespace {

bool onThread(const SequenceChecker& c) {
    bool ok = false;
    std::thread([&] { ok = c.calledOnValidSequence(); }).join();
    return ok;
}

}  // namespace

TEST(SequenceChecker, BoundInAQueuePassesOnlyInsideThatQueue) {
    SerialQueue queue("test.sequence"), other("test.other");
    SequenceChecker c;
    bool bound = false, inAsync = false, nested = false, inOther = true;
    queue.sync([&] { bound = c.calledOnValidSequence(); });     // a sync turn runs on this thread
    queue.async([&] { inAsync = c.calledOnValidSequence(); });  // the queue's own thread
    queue.sync([] {});
    other.sync([&] { inOther = c.calledOnValidSequence(); });
    other.sync([&] { queue.sync([&] { nested = c.calledOnValidSequence(); }); });
    EXPECT_TRUE(bound);
    EXPECT_TRUE(inAsync);
    EXPECT_TRUE(nested);
    EXPECT_FALSE(inOther);
    EXPECT_FALSE(c.calledOnValidSequence());  // the same thread, outside the queue
    EXPECT_FALSE(onThread(c));
}

TEST(SequenceChecker, BoundOutsideQueuesPassesOnlyOnThatThreadUntilDetached) {
    SequenceChecker c;
    EXPECT_TRUE(c.calledOnValidSequence());
    EXPECT_TRUE(c.calledOnValidSequence());
    EXPECT_FALSE(onThread(c));
    c.detach();
    EXPECT_TRUE(onThread(c));  // binds to the worker
    EXPECT_FALSE(c.calledOnValidSequence());
}

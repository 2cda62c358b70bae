#pragma once
// Dispatch queues: the main queue (a source of the main thread's run loop), a global
// worker pool and serial queues.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/RunLoop.h"

namespace fnd {

class Queue {
public:
    virtual ~Queue() = default;
    virtual void async(Task task) = 0;
    // Runs task and returns when it has run. On the main queue called from the main thread
    // it runs inline. On a serial queue called from inside that same queue it is a
    // programming error: it throws std::logic_error instead of deadlocking.
    virtual void sync(const Task& task) = 0;
    // Runs after the delay (on the installed clock).
    virtual void asyncAfter(double delaySeconds, Task task) = 0;
    virtual std::string label() const = 0;
};

Queue& mainQueue();
Queue& globalQueue();  // concurrent worker pool
// Starts the pool's threads up to `count` now, on the calling thread: the pool otherwise
// starts one when work finds none idle, on the thread that queues it (a window's first
// frame queues a burst of pictures). From their next task on, the pool's threads run at
// `niceness` (0 to 19; higher yields the processor to the others first).
void startGlobalWorkers(std::size_t count, int niceness = 0);

class SerialQueue final : public Queue {
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue() override;  // drains what was queued, then joins
    void async(Task task) override;
    void sync(const Task& task) override;
    void asyncAfter(double delaySeconds, Task task) override;
    std::string label() const override;
    bool isCurrent() const;  // the calling code runs on this queue

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

// For the end of the program, before the exit handlers destroy what the pool's work may be
// reading: the global queue takes no more work (later tasks are dropped unrun, and so is
// work queued but not started) and the call waits up to timeoutSeconds (real time) for the
// tasks under way. true when none is left running.
bool stopGlobalQueueForExit(double timeoutSeconds);

// Runs pending main-queue work and waits for the worker pool to go idle (tests).
void drainQueuesForTesting(double timeoutSeconds = 5);

}  // namespace fnd

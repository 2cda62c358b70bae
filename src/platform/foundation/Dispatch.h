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
// The worker pool: one thread for each processor the process may use (two at least). A
// thread is started when queued work finds none idle, on the thread that queues it, up to
// that number; beyond it, only when queued work has waited a while with none of it started
// (tasks that wait, a screen's load for the school, hold every thread), up to four times as
// many.
Queue& globalQueue();
// A serial queue of the workers' kind for work whose memory should stay in one thread's heap
// from one task to the next (the web pages' reading and layout, which leave some 25 MB free
// in the heap of each thread that makes one, and which glibc keeps there).
Queue& serialWorkerQueue();
// Starts the pool's threads now, on the calling thread (a window's first frame queues a
// burst of pictures, which would otherwise start them).
void startGlobalWorkers();
// A setting of the process: from their next task on, the pool's threads and the serial
// queues of the workers' kind run at `niceness` (0 to 19; higher yields the processor to the
// others first).
void setGlobalWorkersNiceness(int niceness);

// The one executor of work in order: tasks run one at a time, in the order queued. async
// work runs on the queue's own thread, started by the first that needs it, so what the
// tasks leave in the heap stays in that one thread's; sync work runs on the caller's thread
// once what was queued before has run.
class SerialQueue final : public Queue {
public:
    enum class Kind {
        Own,     // the owner alone ends it (the store's statements)
        Worker,  // one of the workers: named "worker", the pool's niceness, pause and end
    };
    explicit SerialQueue(std::string label, Kind kind = Kind::Own);
    ~SerialQueue() override;  // runs what was queued, then joins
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
// reading: the global queue and the serial queues of the workers' kind take no more work
// (later tasks are dropped unrun, and so is work queued but not started) and the call waits
// up to timeoutSeconds (real time) for the tasks under way. true when none is left running.
bool stopGlobalQueueForExit(double timeoutSeconds);

// No task is queued or running on the worker pool or the serial queues of the workers'
// kind (a screen's load, pictures being prepared).
bool workersIdle();

// Runs pending main-queue work and waits for the worker pool and the serial queues of the
// workers' kind to go idle (tests).
void drainQueuesForTesting(double timeoutSeconds = 5);
// While paused, the pool's threads and the serial queues of the workers' kind begin no task
// and the pool makes none (tests: what is queued meanwhile waits). Tasks under way go on.
void pauseGlobalQueueForTesting(bool paused);
// The pool's growth at a test's word (in a process of its own, whose pool stays so): from
// this call on, its watch for threads that tasks hold looks only when asked, not every
// 100 ms of real time.
void lookForHeldGlobalThreadsOnlyWhenAskedForTesting();
// Has that watch look once, if it watches (queued work finds every thread busy), and
// returns the threads the pool has made.
std::size_t lookForHeldGlobalThreadsForTesting();
// The pool paused for the life of the object (tests).
class GlobalQueueHeldForTesting {
public:
    GlobalQueueHeldForTesting() { pauseGlobalQueueForTesting(true); }
    ~GlobalQueueHeldForTesting() { pauseGlobalQueueForTesting(false); }
    GlobalQueueHeldForTesting(const GlobalQueueHeldForTesting&) = delete;
    GlobalQueueHeldForTesting& operator=(const GlobalQueueHeldForTesting&) = delete;
};

}  // namespace fnd

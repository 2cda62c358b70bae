#include "platform/foundation/Dispatch.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoopInternal.h"

namespace fnd {

namespace {
void runLogged(const Task& task, const std::string& label) { detail::runReportingExceptions(task, "queue " + label); }

// One thread whose run loop holds the delays of the queues that have no loop of their own.
RunLoop& timerLoop() {
    static RunLoop* loop = [] {
        // Shared, so the thread may still be inside set_value when the caller moves on.
        auto ready = std::make_shared<std::promise<RunLoop*>>();
        auto future = ready->get_future();
        std::thread([ready] {
            RunLoop& l = RunLoop::current();
            ready->set_value(&l);
            l.run();
        }).detach();
        return future.get();
    }();
    return *loop;
}

// ---- main queue

class MainQueue final : public Queue {
public:
    void async(Task task) override { RunLoop::main().perform(std::move(task)); }

    void sync(const Task& task) override {
        RunLoop& main = RunLoop::main();  // first, in case this call is what picks the main thread
        if (RunLoop::isMainThread()) {
            task();
            return;
        }
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        std::exception_ptr error;
        main.perform([&] {
            try {
                task();
            } catch (...) {
                error = std::current_exception();
            }
            std::lock_guard lock(m);
            done = true;
            cv.notify_all();
        });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
        if (error) std::rethrow_exception(error);
    }

    void asyncAfter(double delaySeconds, Task task) override {
        RunLoop::main().performAfterDelay(delaySeconds, std::move(task)).detach();
    }

    std::string label() const override { return "main"; }
};

// ---- global worker pool

class GlobalQueue final : public Queue {
public:
    void async(Task task) override {
        bool spawn = false;
        {
            std::unique_lock lock(mutex_);
            if (stopped_) {
                lock.unlock();
                return;  // the program is ending; the task goes unrun
            }
            pending_.push_back(std::move(task));
            // Work may block waiting for other work (a nested blocking call), so the pool
            // grows instead of letting a queued task wait behind it.
            if (idle_ < pending_.size() && threads_ < kMaxThreads) {
                ++threads_;
                ++idle_;
                spawn = true;
            }
        }
        cv_.notify_one();
        if (spawn) std::thread([this] { work(); }).detach();
    }

    void sync(const Task& task) override { task(); }

    void startThreads(std::size_t count, int niceness) {
        std::size_t spawn = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            niceness_ = niceness;
            while (threads_ < std::min(count, kMaxThreads)) {
                ++threads_;
                ++idle_;
                ++spawn;
            }
        }
        for (; spawn > 0; --spawn) std::thread([this] { work(); }).detach();
    }

    void asyncAfter(double delaySeconds, Task task) override {
        timerLoop()
            .performAfterDelay(delaySeconds, [this, task = std::move(task)]() mutable { async(std::move(task)); })
            .detach();
    }

    std::string label() const override { return "global"; }

    bool idle() {
        std::lock_guard lock(mutex_);
        return pending_.empty() && idle_ == threads_;
    }

    bool stop(double timeoutSeconds) {
        std::deque<Task> dropped;
        std::unique_lock lock(mutex_);
        stopped_ = true;
        dropped.swap(pending_);
        const bool ended = finished_.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                              [&] { return idle_ == threads_; });
        lock.unlock();
        dropped.clear();  // outside the lock: a task's captures may post work, now refused
        return ended;
    }

private:
    static constexpr std::size_t kMaxThreads = 64;

    void work() {
        int niceness = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [&] { return !pending_.empty(); });
            if (niceness != niceness_) {
                // Linux's priorities are each thread's own.
                niceness = niceness_;
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), niceness);
            }
            Task task = std::move(pending_.front());
            pending_.pop_front();
            --idle_;
            lock.unlock();
            runLogged(task, "global");
            task = nullptr;
            lock.lock();
            ++idle_;
            if (idle_ == threads_) finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable finished_;  // the last running task has ended
    std::deque<Task> pending_;
    std::size_t threads_ = 0, idle_ = 0;
    bool stopped_ = false;
    int niceness_ = 0;  // each thread takes it on before its next task
};

GlobalQueue& globalPool() {
    static auto* q = new GlobalQueue;  // threads outlive static destruction
    return *q;
}

// The serial queues the calling thread is running work of (innermost last).
thread_local std::vector<const SerialQueue::Impl*> tHeldQueues;

struct HoldQueue {
    explicit HoldQueue(const SerialQueue::Impl* q) { tHeldQueues.push_back(q); }
    ~HoldQueue() { tHeldQueues.pop_back(); }
};
}  // namespace

Queue& mainQueue() {
    static auto* q = new MainQueue;
    return *q;
}

Queue& globalQueue() { return globalPool(); }

void startGlobalWorkers(std::size_t count, int niceness) { globalPool().startThreads(count, niceness); }

// ---- serial queues
//
// async work runs on the queue's own thread; sync work runs on the calling thread once
// everything queued before it has run (at once, without a thread switch, when nothing is),
// while the queue's thread waits. Either way one item at a time, in order.

struct SerialQueue::Impl {
    struct SyncTurn {
        bool go = false;
    };
    struct Item {
        Task task;  // async work; empty for a sync turn
        std::shared_ptr<SyncTurn> turn;
    };

    std::string label;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Item> items;
    bool busy = false;  // an item (or a sync caller) is running
    bool stopping = false;
    std::thread thread;

    void loop() {
        std::unique_lock lock(mutex);
        for (;;) {
            cv.wait(lock, [&] { return !busy && (stopping || !items.empty()); });
            if (items.empty()) return;  // stopping and drained
            Item item = std::move(items.front());
            items.pop_front();
            busy = true;
            if (item.task) {
                lock.unlock();
                {
                    HoldQueue hold(this);
                    runLogged(item.task, label);
                }
                item.task = nullptr;
                lock.lock();
                busy = false;
            } else {
                // The caller runs its work and clears busy when it is done.
                item.turn->go = true;
                cv.notify_all();
            }
        }
    }

    // The end of a sync caller's turn: the next item may start.
    void finishTurn() {
        bool more = false;
        {
            std::lock_guard lock(mutex);
            busy = false;
            more = !items.empty() || stopping;
        }
        if (more) cv.notify_all();
    }
};

SerialQueue::SerialQueue(std::string label) : impl_(std::make_shared<Impl>()) {
    impl_->label = std::move(label);
    // The thread keeps the state alive: a queue may be destroyed by its own work.
    impl_->thread = std::thread([impl = impl_] { impl->loop(); });
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->cv.notify_all();
    if (impl_->thread.get_id() == std::this_thread::get_id()) {
        // Destroyed by its own work: the thread finishes the queue and exits by itself.
        impl_->thread.detach();
        return;
    }
    impl_->thread.join();
}

void SerialQueue::async(Task task) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->items.push_back({std::move(task), nullptr});
    }
    impl_->cv.notify_all();
}

void SerialQueue::sync(const Task& task) {
    if (isCurrent()) throw std::logic_error("SerialQueue::sync called from inside queue \"" + impl_->label + "\"");
    {
        std::unique_lock lock(impl_->mutex);
        if (impl_->items.empty() && !impl_->busy) {
            // Nothing queued or running: take the turn at once, without waking the queue.
            impl_->busy = true;
        } else {
            auto turn = std::make_shared<Impl::SyncTurn>();
            impl_->items.push_back({nullptr, turn});
            impl_->cv.notify_all();
            impl_->cv.wait(lock, [&] { return turn->go; });
        }
    }
    struct Finish {
        Impl& q;
        ~Finish() { q.finishTurn(); }
    } finish{*impl_};
    HoldQueue hold(impl_.get());
    task();
}

void SerialQueue::asyncAfter(double delaySeconds, Task task) {
    std::weak_ptr<Impl> weak = impl_;
    timerLoop()
        .performAfterDelay(delaySeconds,
                           [weak, task = std::move(task)]() mutable {
                               auto impl = weak.lock();
                               if (!impl) return;
                               {
                                   std::lock_guard lock(impl->mutex);
                                   if (impl->stopping) return;
                                   impl->items.push_back({std::move(task), nullptr});
                               }
                               impl->cv.notify_all();
                           })
        .detach();
}

std::string SerialQueue::label() const { return impl_->label; }

bool SerialQueue::isCurrent() const { return detail::runsInSerialQueue(impl_.get()); }

const void* detail::innermostSerialQueue() { return tHeldQueues.empty() ? nullptr : tHeldQueues.back(); }

bool detail::runsInSerialQueue(const void* queue) {
    return std::find(tHeldQueues.begin(), tHeldQueues.end(), queue) != tHeldQueues.end();
}

bool stopGlobalQueueForExit(double timeoutSeconds) { return globalPool().stop(timeoutSeconds); }

void drainQueuesForTesting(double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(timeoutSeconds));
    RunLoop& loop = RunLoop::current();
    // Quiet twice in a row: work finishing on a worker may just have posted to the main queue.
    int quiet = 0;
    while (quiet < 2 && std::chrono::steady_clock::now() < deadline) {
        const bool ran = loop.runOnce(0);
        if (!ran && globalPool().idle()) {
            ++quiet;
        } else {
            quiet = 0;
            if (!ran) loop.runOnce(0.001);
        }
    }
}

}  // namespace fnd

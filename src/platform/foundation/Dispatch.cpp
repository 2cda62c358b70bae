#include "platform/foundation/Dispatch.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <exception>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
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

// The processors the calling thread may run on (taskset, a container's cpuset), two at least.
std::size_t processorsAllowed() {
    cpu_set_t set;
    CPU_ZERO(&set);
    const int count = ::sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 0;
    const std::size_t known = count > 0 ? static_cast<std::size_t>(count) : std::thread::hardware_concurrency();
    return std::max<std::size_t>(2, known);
}

// One thread a processor the process may use: its work is mostly the processor's (pictures,
// a screen's rows). A task may also hold its thread while it waits (a screen's load for the
// school's answer): when queued work has waited kWaitBeforeGrowing with none of it started
// and a busy thread waited meanwhile too, one more thread is made, up to `growth` times the
// first ones. The new thread's first task is work started, so the next look does not add
// one: while threads stay held, the pool grows about every other look (every 200 ms).
// Threads that compute, or that other programs keep from the processor, are not helped by
// more threads: work behind them only waits its turn.
class GlobalQueue final : public Queue {
public:
    GlobalQueue(std::size_t threads, std::size_t growth, std::string label)
        : base_(threads), growth_(growth), label_(std::move(label)) {}

    void async(Task task) override {
        bool spawn = false, watch = false;
        // What the watch's first look compares with: the work waits from now.
        std::uint64_t taken = 0;
        BusyTimes before;
        {
            std::unique_lock lock(mutex_);
            if (stopped_) {
                lock.unlock();
                return;  // the program is ending; the task goes unrun
            }
            pending_.push_back(std::move(task));
            if (idle_ < pending_.size()) {
                if (threads_ < base_) {
                    ++threads_;
                    ++idle_;
                    spawn = true;
                } else if (!watching_ && threads_ < bound()) {
                    watching_ = watch = true;
                    taken = taken_;
                    before = busyTimes();
                }
            }
        }
        cv_.notify_one();
        if (spawn) startThread();
        if (watch)
            std::thread([this, taken, before = std::move(before)]() mutable {
                watchForHeldThreads(taken, std::move(before));
            }).detach();
    }

    void sync(const Task& task) override { task(); }

    void startThreads() {
        std::size_t spawn = 0;
        {
            std::lock_guard lock(mutex_);
            if (stopped_) return;
            for (; threads_ < base_; ++spawn) {
                ++threads_;
                ++idle_;
            }
        }
        for (; spawn > 0; --spawn) startThread();
    }

    void setNiceness(int niceness) {
        std::lock_guard lock(mutex_);
        niceness_ = niceness;
    }

    void setPaused(bool paused) {
        {
            std::lock_guard lock(mutex_);
            paused_ = paused;
        }
        cv_.notify_all();
    }

    void asyncAfter(double delaySeconds, Task task) override {
        timerLoop()
            .performAfterDelay(delaySeconds, [this, task = std::move(task)]() mutable { async(std::move(task)); })
            .detach();
    }

    std::string label() const override { return label_; }

    bool idle() {
        std::lock_guard lock(mutex_);
        return pending_.empty() && idle_ == threads_;
    }

    // Takes no more work; what is queued is handed back, to be dropped unrun.
    std::deque<Task> refuseWork() {
        std::deque<Task> dropped;
        std::lock_guard lock(mutex_);
        stopped_ = true;
        dropped.swap(pending_);
        watched_.notify_all();
        return dropped;
    }

    bool awaitWorkUnderWay(std::chrono::steady_clock::time_point until) {
        std::unique_lock lock(mutex_);
        return finished_.wait_until(lock, until, [&] { return idle_ == threads_; });
    }

    // Tests: from now on the watch looks when lookForTesting asks, not every
    // kWaitBeforeGrowing, so what it sees is what the test arranged.
    void lookOnlyWhenAskedForTesting() {
        std::lock_guard lock(mutex_);
        looksAsked_ = true;
    }

    // One look, if the pool watches; the threads it has made.
    std::size_t lookForTesting() {
        std::unique_lock lock(mutex_);
        if (watching_) {
            const std::uint64_t asked = ++looksWanted_;
            watched_.notify_all();
            looked_.wait(lock, [&] { return looksTaken_ >= asked || !watching_; });
        }
        return threads_;
    }

private:
    static constexpr std::chrono::milliseconds kWaitBeforeGrowing{100};
    // A busy thread that used less of the processor than this share of the wait, and is not
    // runnable at its end, was waiting: for the network, a lock, a sleep.
    static constexpr double kWaitingShare = 0.1;

    // The processor time each busy thread has used, by its place in workers_.
    using BusyTimes = std::vector<std::pair<std::size_t, std::int64_t>>;

    struct Worker {
        pid_t tid = 0;
        clockid_t cpuClock{};
        bool busy = false;
    };

    std::size_t bound() const { return growth_ * base_; }

    void startThread() {
        std::thread([this] { work(); }).detach();
    }

    BusyTimes busyTimes() const {
        BusyTimes times;
        for (std::size_t i = 0; i < workers_.size(); ++i)
            if (workers_[i].busy) times.emplace_back(i, cpuNanoseconds(workers_[i].cpuClock));
        return times;
    }

    static std::int64_t cpuNanoseconds(clockid_t clock) {
        timespec t{};
        if (::clock_gettime(clock, &t) != 0) return 0;
        return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
    }

    // Whether the thread runs or waits for a processor (state R), from its line in /proc.
    static bool runnable(pid_t tid) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/self/task/%d/stat", static_cast<int>(tid));
        std::FILE* file = std::fopen(path, "re");
        if (!file) return false;
        char line[512];
        const bool read = std::fgets(line, sizeof line, file) != nullptr;
        std::fclose(file);
        // The state follows the name in parentheses, which may itself hold ')'.
        const char* close = read ? std::strrchr(line, ')') : nullptr;
        return close && close[1] == ' ' && close[2] == 'R';
    }

    // Whether one of the threads busy since `before` was taken used little of the processor
    // since and is not runnable now: a task that waits.
    bool aThreadWaits(const BusyTimes& before) const {
        const auto share = std::chrono::duration_cast<std::chrono::nanoseconds>(kWaitBeforeGrowing).count() *
                           kWaitingShare;
        for (const auto& [index, time] : before) {
            const Worker& worker = workers_[index];
            if (!worker.busy) continue;
            if (static_cast<double>(cpuNanoseconds(worker.cpuClock) - time) < share && !runnable(worker.tid))
                return true;
        }
        return false;
    }

    // Runs while queued work finds every thread busy. Work that starts now and then is the
    // processors' share; none started for a while, with a thread that waits, means the
    // threads are held.
    void watchForHeldThreads(std::uint64_t taken, BusyTimes before) {
        std::unique_lock lock(mutex_);
        for (;;) {
            if (looksAsked_) watched_.wait(lock, [&] { return stopped_ || looksWanted_ > looksTaken_; });
            else watched_.wait_for(lock, kWaitBeforeGrowing, [&] { return stopped_; });
            if (stopped_ || idle_ >= pending_.size() || threads_ >= bound()) break;
            const bool grow = taken_ == taken && !paused_ && aThreadWaits(before);
            if (grow) {
                ++threads_;
                ++idle_;
            }
            // The next look compares with now.
            taken = taken_;
            before = busyTimes();
            looked();
            if (!grow) continue;
            lock.unlock();
            startThread();
            lock.lock();
        }
        watching_ = false;
        looked();
    }

    // With the lock held: a test that asked for a look sees what it decided.
    void looked() {
        looksTaken_ = looksWanted_;
        looked_.notify_all();
    }

    void work() {
        ::pthread_setname_np(::pthread_self(), "worker");
        Worker self;
        self.tid = static_cast<pid_t>(::syscall(SYS_gettid));
        (void)::pthread_getcpuclockid(::pthread_self(), &self.cpuClock);
        int niceness = 0;
        std::unique_lock lock(mutex_);
        // The threads never end, so their places and clocks stay valid.
        const std::size_t me = workers_.size();
        workers_.push_back(self);
        for (;;) {
            cv_.wait(lock, [&] { return !pending_.empty() && !paused_; });
            if (niceness != niceness_) {
                // Linux's priorities are each thread's own.
                niceness = niceness_;
                ::setpriority(PRIO_PROCESS, static_cast<id_t>(self.tid), niceness);
            }
            Task task = std::move(pending_.front());
            pending_.pop_front();
            --idle_;
            ++taken_;
            workers_[me].busy = true;
            lock.unlock();
            runLogged(task, "global");
            task = nullptr;
            lock.lock();
            workers_[me].busy = false;
            ++idle_;
            if (idle_ == threads_) finished_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::condition_variable finished_;  // the last running task has ended
    std::condition_variable watched_;   // the pool stopped: the watch ends
    std::condition_variable looked_;    // tests: the watch looked
    std::deque<Task> pending_;
    std::vector<Worker> workers_;
    const std::size_t base_, growth_;
    const std::string label_;
    std::size_t threads_ = 0, idle_ = 0;
    std::uint64_t taken_ = 0;  // tasks begun, ever
    bool watching_ = false;
    bool looksAsked_ = false;  // tests: the watch looks only when asked
    std::uint64_t looksWanted_ = 0, looksTaken_ = 0;
    bool stopped_ = false;
    bool paused_ = false;
    int niceness_ = 0;  // each thread takes it on before its next task
};

GlobalQueue& globalPool() {
    static auto* q = new GlobalQueue(processorsAllowed(), 4, "global");  // threads outlive static destruction
    return *q;
}

// The serial queues the calling thread is running work of (innermost last).
thread_local std::vector<const SerialQueue::Impl*> tHeldQueues;

struct HoldQueue {
    explicit HoldQueue(const SerialQueue::Impl* q) { tHeldQueues.push_back(q); }
    ~HoldQueue() { tHeldQueues.pop_back(); }
};

// The serial queues of the workers' kind: what the pool's threads take on, they take on too.
struct WorkerQueues {
    std::mutex mutex;
    std::vector<std::weak_ptr<SerialQueue::Impl>> queues;
    std::atomic<bool> paused{false};
    std::atomic<int> niceness{0};
};

WorkerQueues& workerQueues() {
    static auto* w = new WorkerQueues;  // its queues' threads outlive static destruction
    return *w;
}

}  // namespace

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
    Kind kind = Kind::Own;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Item> items;
    bool busy = false;      // an item (or a sync caller) is running
    bool stopping = false;  // destroyed: what is queued runs, then the thread ends
    bool refused = false;   // the program ends: no more work
    bool started = false;   // the thread runs
    std::thread thread;

    bool worker() const { return kind == Kind::Worker; }
    bool held() const { return worker() && workerQueues().paused.load(); }

    // With the lock held. The thread keeps the state alive: a queue may be destroyed by its
    // own work.
    static void start(const std::shared_ptr<Impl>& impl) {
        if (std::exchange(impl->started, true)) return;
        impl->thread = std::thread([impl] { impl->loop(); });
    }

    void loop() {
        if (worker()) ::pthread_setname_np(::pthread_self(), "worker");
        int niceness = 0;
        std::unique_lock lock(mutex);
        for (;;) {
            cv.wait(lock, [&] { return !busy && (stopping || (!items.empty() && !held())); });
            if (items.empty()) return;  // stopping and drained
            Item item = std::move(items.front());
            items.pop_front();
            busy = true;
            if (item.task) {
                lock.unlock();
                if (worker()) takeOnNiceness(niceness);
                {
                    HoldQueue hold(this);
                    runLogged(item.task, label);
                }
                item.task = nullptr;
                lock.lock();
                busy = false;
                cv.notify_all();  // for the end, which waits for it to go idle
            } else {
                // The caller runs its work and clears busy when it is done.
                item.turn->go = true;
                cv.notify_all();
            }
        }
    }

    static void takeOnNiceness(int& current) {
        const int wanted = workerQueues().niceness.load();
        if (wanted == current) return;
        current = wanted;
        ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), wanted);
    }

    // The end of a sync caller's turn: the next item may start.
    void finishTurn() {
        {
            std::lock_guard lock(mutex);
            busy = false;
        }
        cv.notify_all();
    }

    // Takes no more work; the tasks queued are handed back, to be dropped unrun.
    std::deque<Task> refuse() {
        std::deque<Task> dropped;
        std::lock_guard lock(mutex);
        refused = true;
        for (auto it = items.begin(); it != items.end();) {
            if (!it->task) {
                ++it;
                continue;
            }
            dropped.push_back(std::move(it->task));
            it = items.erase(it);
        }
        return dropped;
    }

    bool awaitIdle(std::chrono::steady_clock::time_point until) {
        std::unique_lock lock(mutex);
        return cv.wait_until(lock, until, [&] { return !busy; });
    }

    bool idle() {
        std::lock_guard lock(mutex);
        return items.empty() && !busy;
    }
};

namespace {

// Calls f with each serial queue of the workers' kind that lives.
template <class F>
void eachWorkerQueue(F f) {
    std::vector<std::shared_ptr<SerialQueue::Impl>> live;
    {
        auto& w = workerQueues();
        std::lock_guard lock(w.mutex);
        std::erase_if(w.queues, [](const auto& q) { return q.expired(); });
        for (const auto& q : w.queues)
            if (auto queue = q.lock()) live.push_back(std::move(queue));
    }
    for (const auto& queue : live) f(*queue);
}

}  // namespace

SerialQueue::SerialQueue(std::string label, Kind kind) : impl_(std::make_shared<Impl>()) {
    impl_->label = std::move(label);
    impl_->kind = kind;
    if (kind != Kind::Worker) return;
    auto& w = workerQueues();
    std::lock_guard lock(w.mutex);
    w.queues.push_back(impl_);
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
        if (!impl_->started) return;  // nothing was ever queued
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
        if (!impl_->refused) {
            impl_->items.push_back({std::move(task), nullptr});
            Impl::start(impl_);
        }
    }
    impl_->cv.notify_all();
    task = nullptr;  // refused: dropped unrun, outside the lock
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
            Impl::start(impl_);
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
                                   if (impl->stopping || impl->refused) return;
                                   impl->items.push_back({std::move(task), nullptr});
                                   Impl::start(impl);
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

// ---- the queues of the process

Queue& mainQueue() {
    static auto* q = new MainQueue;
    return *q;
}

Queue& globalQueue() { return globalPool(); }

Queue& serialWorkerQueue() {
    static auto* q = new SerialQueue("serial worker",
                                     SerialQueue::Kind::Worker);  // its thread outlives static destruction
    return *q;
}

void startGlobalWorkers() { globalPool().startThreads(); }

void setGlobalWorkersNiceness(int niceness) {
    globalPool().setNiceness(niceness);
    workerQueues().niceness = niceness;
}

void lookForHeldGlobalThreadsOnlyWhenAskedForTesting() { globalPool().lookOnlyWhenAskedForTesting(); }

std::size_t lookForHeldGlobalThreadsForTesting() { return globalPool().lookForTesting(); }

void pauseGlobalQueueForTesting(bool paused) {
    globalPool().setPaused(paused);
    workerQueues().paused = paused;
    eachWorkerQueue([](SerialQueue::Impl& queue) {
        std::lock_guard lock(queue.mutex);  // none misses the change between its look and its wait
        queue.cv.notify_all();
    });
}

bool stopGlobalQueueForExit(double timeoutSeconds) {
    const auto until = std::chrono::steady_clock::now() + toDuration(timeoutSeconds);
    std::vector<std::deque<Task>> dropped;
    dropped.push_back(globalPool().refuseWork());
    eachWorkerQueue([&](SerialQueue::Impl& queue) { dropped.push_back(queue.refuse()); });
    bool ended = globalPool().awaitWorkUnderWay(until);
    eachWorkerQueue([&](SerialQueue::Impl& queue) { ended = queue.awaitIdle(until) && ended; });
    dropped.clear();  // outside the queues' locks: a task's captures may post work, now refused
    return ended;
}

bool workersIdle() {
    bool idle = globalPool().idle();
    eachWorkerQueue([&idle](SerialQueue::Impl& queue) { idle = queue.idle() && idle; });
    return idle;
}

void drainQueuesForTesting(double timeoutSeconds) {
    const auto deadline = std::chrono::steady_clock::now() + toDuration(timeoutSeconds);
    RunLoop& loop = RunLoop::current();
    // Quiet twice in a row: work finishing on a worker may just have posted to the main queue.
    int quiet = 0;
    while (quiet < 2 && std::chrono::steady_clock::now() < deadline) {
        const bool ran = loop.runOnce(0);
        if (!ran && workersIdle()) {
            ++quiet;
        } else {
            quiet = 0;
            if (!ran) loop.runOnce(0.001);
        }
    }
}

}  // namespace fnd

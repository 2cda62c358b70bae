/*
 * Delivers named notifications to registered blocks. A registration is shared between the center's
 * table and the caller's token. Posting copies the matching registrations under the table's lock
 * and calls them once it is released, directly or through the main queue. Ending a token first
 * takes the registration out of the table, then marks it dead, so a copy already held by a post
 * does nothing.
 */
#include "platform/foundation/NotificationCenter.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/RunLoop.h"

namespace fnd {

// One registration. Calls in progress are counted per thread so that removal can wait
// for calls on other threads while a block may still remove itself.
struct ObserverToken::Impl {
    std::string name;
    ObserverBlock block;
    Delivery delivery = Delivery::PostingThread;
    // Weak, since a token may outlive its center; reset then skips the table and only kills the
    // registration.
    std::weak_ptr<NotificationCenter::Impl> center;

    std::mutex mutex;
    std::condition_variable cv;
    bool alive = true;
    // One entry per call in progress, so a block that posts its own name again has its thread here
    // twice.
    std::vector<std::thread::id> calling;

    void invoke(const Notification& n) {
        {
            std::lock_guard lock(mutex);
            if (!alive) return;
            calling.push_back(std::this_thread::get_id());
        }
        // A destructor takes the entry out even when the block throws; a leftover entry would keep
        // kill on another thread waiting forever.
        struct Done {
            Impl& r;
            ~Done() {
                {
                    std::lock_guard lock(r.mutex);
                    auto it = std::find(r.calling.begin(), r.calling.end(), std::this_thread::get_id());
                    if (it != r.calling.end()) r.calling.erase(it);
                }
                r.cv.notify_all();
            }
        } done{*this};
        // Runs without the mutex, so the block can reset its own token or post again without
        // locking itself out.
        block(n);
    }

    void kill() {
        std::unique_lock lock(mutex);
        alive = false;
        const auto self = std::this_thread::get_id();
        // With calling {A, A}, kill on thread A returns at once; with {A, B} it waits until B's
        // entry is gone.
        cv.wait(lock, [&] { return std::all_of(calling.begin(), calling.end(), [&](auto id) { return id == self; }); });
    }
};

struct NotificationCenter::Impl {
    std::mutex mutex;
    std::map<std::string, std::vector<std::shared_ptr<ObserverToken::Impl>>> observers;

    void remove(const ObserverToken::Impl* r) {
        std::lock_guard lock(mutex);
        auto it = observers.find(r->name);
        if (it == observers.end()) return;
        std::erase_if(it->second, [r](const auto& p) { return p.get() == r; });
        if (it->second.empty()) observers.erase(it);
    }
};

ObserverToken& ObserverToken::operator=(ObserverToken&& other) noexcept {
    if (this != &other) {
        reset();
        impl_ = std::move(other.impl_);
    }
    return *this;
}

ObserverToken::~ObserverToken() { reset(); }

void ObserverToken::reset() {
    if (!impl_) return;
    // This local reference keeps the registration alive through kill, after the table has dropped
    // its own.
    auto impl = std::move(impl_);
    if (auto center = impl->center.lock()) center->remove(impl.get());
    impl->kill();
}

NotificationCenter& NotificationCenter::defaultCenter() {
    static auto* c = new NotificationCenter;  // tokens may outlive static destruction
    return *c;
}

NotificationCenter::NotificationCenter() : impl_(std::make_shared<Impl>()) {}
NotificationCenter::~NotificationCenter() = default;

ObserverToken NotificationCenter::addObserver(const std::string& name, ObserverBlock block, Delivery delivery) {
    auto r = std::make_shared<ObserverToken::Impl>();
    r->name = name;
    r->block = std::move(block);
    r->delivery = delivery;
    r->center = impl_;
    {
        std::lock_guard lock(impl_->mutex);
        impl_->observers[name].push_back(r);
    }
    return ObserverToken(std::move(r));
}

void NotificationCenter::post(const std::string& name, std::any object, Value userInfo) {
    post(Notification{name, std::move(object), std::move(userInfo)});
}

void NotificationCenter::post(const Notification& n) {
    std::vector<std::shared_ptr<ObserverToken::Impl>> targets;
    {
        std::lock_guard lock(impl_->mutex);
        auto it = impl_->observers.find(n.name);
        if (it == impl_->observers.end()) return;
        // Copied so that blocks may add or remove observers meanwhile; one added during this post
        // is not called by it.
        targets = it->second;
    }
    const bool onMain = RunLoop::isMainThread();
    for (auto& r : targets) {
        if (r->delivery == Delivery::MainQueue && !onMain) {
            // The queued call holds its own reference and copy of n; if the token ends before it
            // runs, invoke finds alive false and returns.
            mainQueue().async([r, n] { r->invoke(n); });
        } else {
            r->invoke(n);
        }
    }
}

}  // namespace fnd

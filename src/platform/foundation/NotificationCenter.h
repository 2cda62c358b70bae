#pragma once
// Named notifications across subsystems. Posts come from any thread; observers register a
// block and hold the returned token, whose destruction unregisters them. Once a token is
// gone (or reset) its block is never called again, also not from a post already under way
// on another thread (destruction waits for a call in progress on another thread).
#include <any>
#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/Value.h"

namespace fnd {

struct Notification {
    std::string name;
    std::any object;  // the poster's object, if any
    Value userInfo;   // absent when none
};

using ObserverBlock = std::function<void(const Notification&)>;

class ObserverToken {
public:
    ObserverToken() = default;
    ObserverToken(ObserverToken&&) noexcept = default;
    ObserverToken& operator=(ObserverToken&&) noexcept;
    ~ObserverToken();
    void reset();
    explicit operator bool() const { return static_cast<bool>(impl_); }

    struct Impl;
    explicit ObserverToken(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<Impl> impl_;
};

enum class Delivery {
    PostingThread,  // called synchronously inside post()
    MainQueue,      // called on the main queue (inline when posted on the main thread)
};

class NotificationCenter {
public:
    static NotificationCenter& defaultCenter();
    NotificationCenter();
    ~NotificationCenter();

    // The same block may be registered several times; each registration is called.
    [[nodiscard]] ObserverToken addObserver(const std::string& name, ObserverBlock block,
                                            Delivery delivery = Delivery::PostingThread);
    void post(const std::string& name, std::any object = {}, Value userInfo = {});
    void post(const Notification& n);

    struct Impl;

private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace fnd

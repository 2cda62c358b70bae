#pragma once
// Base of every view, controller and delegate, and the weak reference that the kit uses
// for superviews, delegates, data sources and targets: a reference that is gone is never
// called. A Weak works from the moment the object is constructed (also inside its
// constructor, before a shared_ptr owns it) and keeps a shared-owned object alive for
// the length of a call made through lock().
#include <memory>
#include <string>

namespace ui {

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() : life_(std::make_shared<char>(0)) {}
    Object(const Object&) : std::enable_shared_from_this<Object>(), life_(std::make_shared<char>(0)) {}
    Object& operator=(const Object&) { return *this; }
    virtual ~Object() = default;

    // Alive while the object is; expires when its destruction starts in ~Object.
    std::weak_ptr<char> lifeToken() const { return life_; }

    // The name of the object's class, without its namespaces ("Label", "AboutViewController"):
    // how tests find views and screens by kind. Read from the type itself, so no class
    // spells its own name.
    std::string className() const;

private:
    std::shared_ptr<char> life_;
};

template <class T>
class Weak {
public:
    Weak() = default;
    Weak(std::nullptr_t) {}
    Weak(T* p) { reset(p); }
    Weak(const std::shared_ptr<T>& p) { reset(p.get()); }

    void reset(T* p = nullptr) {
        ptr_ = p;
        obj_ = nullptr;
        life_.reset();
        if (p) {
            obj_ = static_cast<const Object*>(p);
            life_ = obj_->lifeToken();
        }
    }

    // Null when the object has gone (or has begun to be destroyed).
    std::shared_ptr<T> lock() const {
        if (!ptr_ || life_.expired()) return {};
        std::weak_ptr<const Object> self = obj_->weak_from_this();
        if (auto owner = self.lock()) return std::shared_ptr<T>(owner, ptr_);
        bool everShared = self.owner_before(std::weak_ptr<const Object>{}) ||
                          std::weak_ptr<const Object>{}.owner_before(self);
        if (everShared) return {};                              // its last owner let go: destruction is under way
        return std::shared_ptr<T>(std::shared_ptr<T>(), ptr_);  // not shared-owned
    }
    T* get() const { return lock().get(); }
    bool expired() const { return !lock(); }
    explicit operator bool() const { return !expired(); }
    // Identity, for comparisons (also after expiry).
    const T* address() const { return ptr_; }

private:
    T* ptr_ = nullptr;
    const Object* obj_ = nullptr;
    std::weak_ptr<char> life_;
};

}  // namespace ui

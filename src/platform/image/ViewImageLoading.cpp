/*
 * Ties image loads to views through one table, gSlots, that maps a view and a slot name to the
 * token of its running load. The public setters differ only in slot name and in how they apply the
 * picture; all go through load, which drops the old token, starts the new load and stores its
 * token. Removing an entry destroys its token and so cancels the load.
 */
#include "platform/image/ViewImageLoading.h"

#include <map>
#include <mutex>
#include <utility>

namespace net {

namespace {

// The running load of each (view, slot); the view's life token tells when it has gone.
struct Slot {
    std::weak_ptr<char> life;
    ImageLoadToken token;
};

// Guards gSlots. It is not recursive, so no code that may start or cancel a load should run under
// it.
std::mutex gSlotsMutex;
// The address serves only for comparison and is never dereferenced, since the view may be gone.
std::map<std::pair<const ui::Object*, std::string>, Slot> gSlots;

// Call with gSlotsMutex held. It runs at each load, so the entry of a view that has gone stays
// until the next load of whichever view.
void prune() {
    for (auto it = gSlots.begin(); it != gSlots.end();) {
        it = it->second.life.expired() ? gSlots.erase(it) : std::next(it);
    }
}

template <class View, class Apply>
void load(View& view, std::string slot, const std::string& url, ImagePtr placeholder, ImageCompletion completion,
          ImageLoadOptions options, ImageManager& manager, Apply apply) {
    // Converted to the base pointer here, so that it equals the address cancelCurrentImageLoad
    // gets from its ui::Object reference.
    const ui::Object* key = &view;
    ui::Weak<View> weak(&view);
    {
        // The older load of this slot ends before the new one shows its placeholder.
        std::lock_guard lock(gSlotsMutex);
        prune();
        gSlots.erase({key, slot});
    }
    // Called without the lock: the placeholder and a memory hit are applied inside this call, and
    // a view that reacts by touching its loads would deadlock.
    auto token = manager.loadImage(
        url, std::move(placeholder),
        [weak, apply](ImagePtr image) {
            if (auto v = weak.lock()) apply(*v, std::move(image));
        },
        std::move(completion), options);
    std::lock_guard lock(gSlotsMutex);
    gSlots[{key, std::move(slot)}] = Slot{view.lifeToken(), std::move(token)};
}

}  // namespace

void setImageWithURL(ui::ImageView& view, const std::string& url, ImagePtr placeholder, ImageCompletion completion,
                     ImageLoadOptions options, ImageManager& manager) {
    load(view, "image", url, std::move(placeholder), std::move(completion), options, manager,
         [](ui::ImageView& v, ImagePtr image) { v.setImage(std::move(image)); });
}

void setImageWithURLForState(ui::Button& button, const std::string& url, unsigned state, ImagePtr placeholder,
                             ImageCompletion completion, ImageLoadOptions options, ImageManager& manager) {
    // The state is part of the slot name, so "image.0", "image.1" and "background.0" load side by
    // side without replacing one another.
    load(button, "image." + std::to_string(state), url, std::move(placeholder), std::move(completion), options, manager,
         [state](ui::Button& b, ImagePtr image) { b.setImageForState(std::move(image), state); });
}

void setBackgroundImageWithURLForState(ui::Button& button, const std::string& url, unsigned state, ImagePtr placeholder,
                                       ImageCompletion completion, ImageLoadOptions options, ImageManager& manager) {
    load(button, "background." + std::to_string(state), url, std::move(placeholder), std::move(completion), options,
         manager, [state](ui::Button& b, ImagePtr image) { b.setBackgroundImageForState(std::move(image), state); });
}

void cancelCurrentImageLoad(const ui::Object& view) {
    std::map<std::pair<const ui::Object*, std::string>, Slot> gone;
    {
        std::lock_guard lock(gSlotsMutex);
        for (auto it = gSlots.begin(); it != gSlots.end();) {
            if (it->first.first == &view) {
                // it++ steps on before the node is taken out, so the iterator stays valid.
                gone.insert(gSlots.extract(it++));
            } else {
                ++it;
            }
        }
    }
    // Tokens are dropped outside the lock.
}

}  // namespace net

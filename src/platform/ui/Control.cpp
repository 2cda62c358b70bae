/*
 * Registers actions with an event mask and runs the matching ones when a touch or a subclass
 * reports an event. A touch runs from touchDown() to touchUp() or touchCancel(), joined by
 * tracking_, so an end without an accepted start does nothing. Each step updates the flags first
 * and sends its event last.
 */
#include "platform/ui/Control.h"

#include <algorithm>

#include "platform/foundation/ThreadCheck.h"

namespace ui {

int Control::addTarget(Object* target, Action action, unsigned events) {
    FND_CHECK_MAIN_THREAD("ui::Control");
    int id = nextId_++;
    actions_.push_back(Entry{id, target != nullptr, Weak<Object>(target), std::move(action), events});
    return id;
}

void Control::removeAction(int id) {
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return e.id == id; }),
                   actions_.end());
}

// Clears just the given bits: an action registered for two events and removed for one stays for
// the other, and is erased once no bits are left.
void Control::removeTarget(Object* target, unsigned events) {
    for (auto& e : actions_)
        if (e.target.address() == target) e.events &= ~events;
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Entry& e) { return e.events == 0; }),
                   actions_.end());
}

unsigned Control::allControlEvents() const {
    unsigned all = 0;
    for (const auto& e : actions_) all |= e.events;
    return all;
}

std::size_t Control::actionCount(unsigned events) const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(), [&](const Entry& e) { return (e.events & events) != 0; }));
}

void Control::sendActionsForControlEvents(unsigned events) {
    FND_CHECK_MAIN_THREAD("ui::Control");
    // An action may release the last owner of this control; the reference keeps it valid for the
    // rest of the loop.
    auto keep = Weak<Control>(this).lock();
    auto entries = actions_;  // actions may add or remove actions
    for (const auto& e : entries) {
        if ((e.events & events) == 0 || !e.action) continue;
        std::shared_ptr<Object> target;
        if (e.hasTarget) {
            target = e.target.lock();
            if (!target) continue;  // its target has gone
        }
        e.action(*this);
    }
}

// The bits combine: a disabled and selected control gives 2 | 4 = 6.
unsigned Control::state() const {
    unsigned s = ControlStateNormal;
    if (highlighted_) s |= ControlStateHighlighted;
    if (!enabled_) s |= ControlStateDisabled;
    if (selected_) s |= ControlStateSelected;
    return s;
}

void Control::touchDown() {
    if (!enabled_) return;
    tracking_ = true;
    setHighlighted(true);
    sendActionsForControlEvents(ControlEventTouchDown);
}

void Control::touchUp(bool inside) {
    if (!tracking_) return;
    auto keep = Weak<Control>(this).lock();
    // Tracking and highlight end before the actions run, so these see a finished touch. The
    // subclass hook comes before TouchUpInside, so a switch, for example, has its new value by
    // then.
    tracking_ = false;
    setHighlighted(false);
    if (inside) {
        touchesEndedInside();
        sendActionsForControlEvents(ControlEventTouchUpInside);
    } else {
        sendActionsForControlEvents(ControlEventTouchUpOutside);
    }
}

void Control::touchCancel() {
    if (!tracking_) return;
    tracking_ = false;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel);
}

}  // namespace ui

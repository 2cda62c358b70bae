/*
 * Holds one mark flag, one observer and two counts of live holders; a settled screen needs the
 * flag down, both counts at zero and no view layout pending.
 */
#include "platform/ui/Display.h"

#include "platform/ui/View.h"

namespace ui::display {

namespace {

bool g_marked = false;
int g_motions = 0;
int g_provisional = 0;
std::function<void()> g_observer;

}  // namespace

void mark() {
    if (g_marked) return;
    // Raised before the observer runs, so a mark made from inside it returns at once.
    g_marked = true;
    if (g_observer) g_observer();
}

bool isMarked() { return g_marked; }

void drawn() { g_marked = false; }

void setObserver(std::function<void()> observer) { g_observer = std::move(observer); }

Motion::Motion() {
    ++g_motions;
    mark();
}

Motion::~Motion() { --g_motions; }

bool isMoving() { return g_motions > 0; }

Provisional::Provisional() { ++g_provisional; }

Provisional::~Provisional() { --g_provisional; }

bool isSettled() { return !g_marked && g_motions == 0 && g_provisional == 0 && !View::isLayoutPending(); }

}  // namespace ui::display

#include "platform/render/GlyphsAhead.h"

#include <cairo.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <mutex>
#include <set>
#include <utility>

#include "platform/foundation/Dispatch.h"
#include "platform/render/Painter.h"

namespace render::detail {

namespace {

// A label's text comes from the school as well: of a long one only the start is taken (more
// than a screen shows), and what comes while this much or this many wait is left to the
// frames.
constexpr std::size_t kMostBytesOfOne = 4096;
constexpr std::size_t kMostBytesHeld = 1 << 20;
constexpr std::size_t kMostHeld = 4096;

struct Ahead {
    std::mutex mutex;
    double scale = 0;
    std::deque<std::pair<std::string, ui::Font>> pending;
    std::size_t pendingBytes = 0;
    bool working = false;  // one worker at a time makes them, in the order they were set
    // The worker's alone: a scaled font's glyphs by its address and their index (a font
    // freed and another made at its address would have its glyphs made by the frames).
    std::set<std::pair<const void*, unsigned long>> made;
    std::atomic<std::size_t> madeCount{0};
};

Ahead& ahead() {
    static auto* a = new Ahead;  // the pool's work may outlive static destruction
    return *a;
}

void work() {
    Ahead& a = ahead();
    // A scratch canvas the glyphs are drawn onto; their pictures are what is kept.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16);
    cairo_t* cr = cairo_create(scratch);
    std::unique_lock lock(a.mutex);
    while (!a.pending.empty() && a.scale > 0) {
        auto [text, font] = std::move(a.pending.front());
        a.pending.pop_front();
        a.pendingBytes -= text.size();
        const double scale = a.scale;
        lock.unlock();
        cairo_identity_matrix(cr);
        cairo_scale(cr, scale, scale);
        makeGlyphs(cr, text, font, a.made);
        a.madeCount = a.made.size();
        lock.lock();
    }
    a.working = false;
    lock.unlock();
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
}

// With the lock held.
void startUnlessWorking(Ahead& a) {
    if (a.working || a.pending.empty() || !(a.scale > 0)) return;
    a.working = true;
    fnd::globalQueue().async(work);
}

}  // namespace

void glyphsAheadAt(double scale) {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    a.scale = scale;
    startUnlessWorking(a);
}

void glyphsAhead(const std::string& text, const ui::Font& font, bool whileDrawn) {
    Ahead& a = ahead();
    std::lock_guard lock(a.mutex);
    if (whileDrawn && !(a.scale > 0)) return;
    std::size_t length = std::min(text.size(), kMostBytesOfOne);
    while (length < text.size() && length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) --length;
    if (a.pending.size() >= kMostHeld || a.pendingBytes + length > kMostBytesHeld) return;
    a.pending.emplace_back(text.substr(0, length), font);
    a.pendingBytes += length;
    startUnlessWorking(a);
}

std::size_t glyphsMadeAhead() { return ahead().madeCount; }

}  // namespace render::detail

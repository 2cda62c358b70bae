#include "platform/render/PreparedPictures.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "platform/foundation/Dispatch.h"

namespace render::detail {

namespace {

// Larger than any window's side; a bigger rectangle is drawn through cairo's filters.
constexpr int kMaxPreparedSide = 8192;

}  // namespace

std::optional<DeviceRect> deviceRectOf(cairo_t* cr, ui::Rect r) {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    if (m.xy != 0 || m.yx != 0 || m.xx <= 0 || m.yy <= 0) return std::nullopt;
    double x0 = r.x(), y0 = r.y(), x1 = r.maxX(), y1 = r.maxY();
    cairo_user_to_device(cr, &x0, &y0);
    cairo_user_to_device(cr, &x1, &y1);
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return std::nullopt;
    const double left = std::round(x0), top = std::round(y0), right = std::round(x1), bottom = std::round(y1);
    const double w = right - left, h = bottom - top;
    if (w < 1 || h < 1 || w > kMaxPreparedSide || h > kMaxPreparedSide || std::abs(left) > 1e6 || std::abs(top) > 1e6)
        return std::nullopt;
    return DeviceRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(w), static_cast<int>(h)};
}

struct PreparedPictures::Impl {
    struct Entry {
        PictureKey key;
        Prepared prepared;
        std::size_t bytes = 0;
    };
    mutable std::mutex mutex;
    std::list<Entry> recent;  // most recently drawn first
    std::map<PictureKey, std::list<Entry>::iterator> byKey;
    std::set<PictureKey> underWay;  // made on a worker now
    std::condition_variable made;   // one under way is made
    // Told on the main queue once the pictures under way when they asked are made.
    struct Waiter {
        std::set<PictureKey> left;
        std::function<void()> then;
    };
    std::list<Waiter> waiters;
    std::size_t bytes = 0;

    // What the cache lets go of. A picture may itself be the source of others (watched):
    // its last reference, let go, runs cairo's callback, which takes the lock again. So the
    // pictures go only once the lock is released.
    using Gone = std::vector<Prepared>;

    void erase(std::list<Entry>::iterator it, Gone& gone) {
        bytes -= it->bytes;
        gone.push_back(std::move(it->prepared));
        byKey.erase(it->key);
        recent.erase(it);
    }
    void trim(std::size_t budget, Gone& gone) {
        while (bytes > budget && !recent.empty()) erase(std::prev(recent.end()), gone);
    }
    // A source's pictures go with it: its address may be another's next.
    void forget(const cairo_surface_t* source, Gone& gone) {
        const auto from = byKey.lower_bound(PictureKey{source});
        std::vector<std::list<Entry>::iterator> entries;
        for (auto it = from; it != byKey.end() && it->first.source == source; ++it) entries.push_back(it->second);
        for (auto it : entries) erase(it, gone);
    }
};

namespace {

// Keyed by its address, which no other user data of ours takes.
const cairo_user_data_key_t kWatched{};

}  // namespace

PreparedPictures& PreparedPictures::shared() {
    static PreparedPictures pictures;
    return pictures;
}

PreparedPictures::Impl& PreparedPictures::impl() const {
    // Never destroyed: a worker may be making a picture while the exit handlers run.
    static auto* state = new Impl;
    return *state;
}

// True when every pixel of the picture covers what lies under it.
bool isOpaque(cairo_surface_t* picture) {
    const unsigned char* data = cairo_image_surface_get_data(picture);
    const int width = cairo_image_surface_get_width(picture), height = cairo_image_surface_get_height(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (const std::uint32_t* p = row; p < row + width; ++p)
            if ((*p >> 24) != 0xFF) return false;
    }
    return true;
}

namespace {

// A transparent picture of the key's size; none when cairo cannot make it.
SurfacePtr blankPicture(const PictureKey& key) {
    cairo_surface_t* raw = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, key.width, key.height);
    if (cairo_surface_status(raw) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(raw);
        return nullptr;
    }
    return SurfacePtr(raw, cairo_surface_destroy);
}

bool tooLargeToKeep(const PictureKey& key) {
    return static_cast<std::size_t>(key.width) * static_cast<std::size_t>(key.height) * 4 >
           PreparedPictures::kLargestKept;
}

// Whether sides a and b (and the caps c and d on them) of two pictures are in the same
// proportion, within the pixel either side each took when its edges were rounded.
bool inProportion(double a, double c, double b, double d) { return std::abs(a * d - b * c) <= a + b + c + d + 2; }

// Whether `kept` is the picture `wanted` would be at another scale: the same source laid out
// alike, its sides and caps in proportion.
bool sameAtAnotherScale(const PictureKey& kept, const PictureKey& wanted) {
    if (kept.source != wanted.source || kept.nineParts != wanted.nineParts || (kept.tile > 0) != (wanted.tile > 0) ||
        !inProportion(kept.width, kept.height, wanted.width, wanted.height))
        return false;
    return !kept.nineParts || (inProportion(kept.width, kept.left, wanted.width, wanted.left) &&
                               inProportion(kept.width, kept.right, wanted.width, wanted.right) &&
                               inProportion(kept.height, kept.top, wanted.height, wanted.top) &&
                               inProportion(kept.height, kept.bottom, wanted.height, wanted.bottom));
}

}  // namespace

Prepared PreparedPictures::get(const PictureKey& key, const SurfacePtr& source,
                               const std::function<void(cairo_t*)>& make) {
    if (const Prepared kept = find(key)) return kept;
    // One that could not stay kept beside a few others would be made anew on every frame:
    // it goes through cairo's filters instead.
    if (tooLargeToKeep(key)) return {};
    SurfacePtr picture = blankPicture(key);
    if (!picture) return {};
    cairo_t* cr = cairo_create(picture.get());
    make(cr);
    cairo_destroy(cr);
    cairo_surface_flush(picture.get());
    return keep(key, source, picture);
}

// Made outside the lock: another thread may draw meanwhile (and may make the same picture;
// the second one kept replaces nothing).
Prepared PreparedPictures::keep(const PictureKey& key, const SurfacePtr& source, const SurfacePtr& picture) {
    cairo_surface_t* raw = picture.get();
    const Prepared prepared{picture, isOpaque(raw)};
    const std::size_t size = static_cast<std::size_t>(cairo_image_surface_get_stride(raw)) * key.height;
    Impl& s = impl();
    Impl::Gone gone;  // destroyed after the lock
    std::lock_guard lock(s.mutex);
    if (auto it = s.byKey.find(key); it != s.byKey.end()) return it->second->prepared;
    // The entries do not keep their source: they go when it does (the caller holds it now).
    struct Watch {
        Impl* cache;
        const cairo_surface_t* source;
    };
    cairo_surface_t* watched = source.get();
    if (!cairo_surface_get_user_data(watched, &kWatched)) {
        auto* watch = new Watch{&s, watched};
        if (cairo_surface_set_user_data(watched, &kWatched, watch, [](void* data) {
                // The source's last reference went: no thread draws from it or makes one of it.
                std::unique_ptr<Watch> watch(static_cast<Watch*>(data));
                Impl::Gone gone;
                std::lock_guard lock(watch->cache->mutex);
                watch->cache->forget(watch->source, gone);
            }) != CAIRO_STATUS_SUCCESS) {
            delete watch;
            return prepared;  // drawn, not kept
        }
    }
    s.recent.push_front(Impl::Entry{key, prepared, size});
    s.byKey.emplace(key, s.recent.begin());
    s.bytes += size;
    s.trim(kBudgetBytes, gone);
    return prepared;
}

Prepared PreparedPictures::find(const PictureKey& key) {
    Impl& s = impl();
    std::lock_guard lock(s.mutex);
    const auto it = s.byKey.find(key);
    if (it == s.byKey.end()) return {};
    s.recent.splice(s.recent.begin(), s.recent, it->second);
    return it->second->prepared;
}

Prepared PreparedPictures::standIn(const PictureKey& key) {
    Impl& s = impl();
    std::lock_guard lock(s.mutex);
    Prepared nearest;
    double distance = 0;
    for (auto it = s.byKey.lower_bound(PictureKey{key.source}); it != s.byKey.end() && it->first.source == key.source;
         ++it) {
        const PictureKey& kept = it->first;
        if (!sameAtAnotherScale(kept, key)) continue;
        const double d = std::abs(std::log(static_cast<double>(key.width) / kept.width)) +
                         std::abs(std::log(static_cast<double>(key.height) / kept.height));
        if (!nearest || d < distance) {
            nearest = it->second->prepared;
            distance = d;
        }
    }
    return nearest;
}

bool PreparedPictures::makeAhead(const PictureKey& key, const SurfacePtr& source,
                                 std::function<bool(const PixelsRef&)> fill) {
    if (tooLargeToKeep(key)) return false;
    Impl& s = impl();
    {
        std::lock_guard lock(s.mutex);
        if (s.byKey.count(key) || !s.underWay.insert(key).second) return true;
    }
    fnd::globalQueue().async([this, key, source, fill = std::move(fill)] {
        if (!find(key))
            if (SurfacePtr picture = blankPicture(key)) {
                cairo_surface_t* raw = picture.get();
                cairo_surface_flush(raw);
                if (fill(PixelsRef{cairo_image_surface_get_data(raw), key.width, key.height,
                                   cairo_image_surface_get_stride(raw)})) {
                    cairo_surface_mark_dirty(raw);
                    (void)keep(key, source, picture);
                }
            }
        std::vector<std::function<void()>> told;
        {
            std::lock_guard lock(impl().mutex);
            impl().underWay.erase(key);
            impl().made.notify_all();
            auto& waiters = impl().waiters;
            for (auto it = waiters.begin(); it != waiters.end();) {
                it->left.erase(key);
                if (!it->left.empty()) {
                    ++it;
                    continue;
                }
                told.push_back(std::move(it->then));
                it = waiters.erase(it);
            }
        }
        for (auto& then : told) fnd::mainQueue().async(std::move(then));
    });
    return true;
}

bool PreparedPictures::waitUntilMade(double seconds) {
    Impl& s = impl();
    std::unique_lock lock(s.mutex);
    return s.made.wait_for(lock, std::chrono::duration<double>(seconds), [&s] { return s.underWay.empty(); });
}

void PreparedPictures::whenMade(std::function<void()> then) {
    Impl& s = impl();
    {
        std::lock_guard lock(s.mutex);
        if (!s.underWay.empty()) {
            s.waiters.push_back(Impl::Waiter{s.underWay, std::move(then)});
            return;
        }
    }
    fnd::mainQueue().async(std::move(then));
}

std::size_t PreparedPictures::bytes() const {
    std::lock_guard lock(impl().mutex);
    return impl().bytes;
}

void PreparedPictures::clear() {
    Impl::Gone gone;
    std::lock_guard lock(impl().mutex);
    impl().trim(0, gone);
}

void copyPrepared(cairo_t* cr, const Prepared& picture, DeviceRect at, std::optional<DeviceRect> clip, bool asMask) {
    cairo_save(cr);
    cairo_identity_matrix(cr);
    if (clip) {
        cairo_rectangle(cr, clip->x, clip->y, clip->width, clip->height);
        cairo_clip(cr);
    }
    if (asMask) {
        // The source stays as it was set, in the user space it was set in.
        cairo_rectangle(cr, at.x, at.y, at.width, at.height);
        cairo_clip(cr);
        cairo_mask_surface(cr, picture.surface.get(), at.x, at.y);
    } else {
        // An opaque picture replaces what lies under it: a plain copy of its pixels.
        if (picture.opaque) cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_set_source_surface(cr, picture.surface.get(), at.x, at.y);
        cairo_rectangle(cr, at.x, at.y, at.width, at.height);
        cairo_fill(cr);
    }
    cairo_restore(cr);
}

}  // namespace render::detail

#include "platform/render/PictureFiles.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/image/ImageCodec.h"

namespace render::detail {

namespace {

// A file that cannot be read or decoded is remembered as missing.
constexpr std::size_t kMaxImageFileBytes = 32 << 20;

SurfacePtr decodeFile(const std::string& path) {
    std::string bytes;
    if (!fnd::readFile(path, bytes, kMaxImageFileBytes)) return nullptr;
    auto img = net::decodeImage(bytes);
    return img ? surfaceFromPixels(*img) : nullptr;
}

struct FilePicture {
    // Queued: a worker is to make it; whoever starts first makes it, the other waits for it
    // (a drawing never waits for work that has not begun).
    enum class State { Queued, Decoding, Done } state = State::Queued;
    SurfacePtr surface;
};

using ImageKey = std::weak_ptr<const ui::Image>;

struct FilePictures {
    std::mutex mutex;
    std::condition_variable done;
    std::map<std::string, FilePicture> byPath;  // entries stay where they are
    // A decoded picture's, kept while the picture lives; one of a picture gone is let go
    // once nobody is making it.
    std::map<ImageKey, FilePicture, std::owner_less<>> byImage;
};

// Never destroyed: a worker's decoding may end after the exit handlers ran.
FilePictures& files() {
    static auto* pictures = new FilePictures;
    return *pictures;
}

// Makes the picture if nobody has begun to: true when this call did.
template <class Make>
bool makeUnlessBegun(FilePicture& picture, std::unique_lock<std::mutex>& lock, Make make) {
    if (picture.state != FilePicture::State::Queued) return false;
    picture.state = FilePicture::State::Decoding;
    lock.unlock();
    SurfacePtr surface = make();
    lock.lock();
    picture.surface = std::move(surface);
    picture.state = FilePicture::State::Done;
    files().done.notify_all();
    return true;
}

bool decodeUnlessBegun(FilePicture& picture, const std::string& path, std::unique_lock<std::mutex>& lock) {
    return makeUnlessBegun(picture, lock, [&path] { return decodeFile(path); });
}

// Made here or waited for, as a file's picture is.
SurfacePtr madeOrWaitedFor(FilePicture& picture, bool madeHere, std::unique_lock<std::mutex>& lock) {
    if (!madeHere) files().done.wait(lock, [&picture] { return picture.state == FilePicture::State::Done; });
    return picture.surface;
}

// A new entry for the picture: the entries of pictures gone that nobody makes go first.
std::pair<std::map<ImageKey, FilePicture>::iterator, bool> entryFor(const ui::ImagePtr& image) {
    auto& byImage = files().byImage;
    auto found = byImage.find(image);
    if (found != byImage.end()) return {found, false};
    std::erase_if(byImage, [](const auto& entry) {
        return entry.first.expired() && entry.second.state != FilePicture::State::Decoding;
    });
    return byImage.try_emplace(image);
}

}  // namespace

SurfacePtr surfaceForFile(const std::string& path) {
    std::unique_lock lock(files().mutex);
    FilePicture& picture = files().byPath[path];
    return madeOrWaitedFor(picture, decodeUnlessBegun(picture, path, lock), lock);
}

void decodeAhead(const std::string& path) {
    {
        std::lock_guard lock(files().mutex);
        if (!files().byPath.try_emplace(path).second) return;
    }
    fnd::globalQueue().async([path] {
        std::unique_lock lock(files().mutex);
        decodeUnlessBegun(files().byPath[path], path, lock);
    });
}

SurfacePtr decodedSurfaceForFile(const std::string& path, bool& pending) {
    {
        std::lock_guard lock(files().mutex);
        const auto it = files().byPath.find(path);
        pending = it == files().byPath.end() || it->second.state != FilePicture::State::Done;
        if (!pending) return it->second.surface;
    }
    decodeAhead(path);
    return nullptr;
}

SurfacePtr surfaceForPixels(const ui::ImagePtr& image) {
    if (!image || !image->hasPixels()) return nullptr;
    std::unique_lock lock(files().mutex);
    FilePicture& picture = entryFor(image).first->second;
    const bool madeHere = makeUnlessBegun(picture, lock, [&image] { return surfaceFromPixels(*image); });
    return madeOrWaitedFor(picture, madeHere, lock);
}

void surfaceAhead(const ui::ImagePtr& image) {
    if (!image || !image->hasPixels()) return;
    {
        std::lock_guard lock(files().mutex);
        if (!entryFor(image).second) return;
    }
    fnd::globalQueue().async([weak = ImageKey(image)] {
        std::unique_lock lock(files().mutex);
        const auto it = files().byImage.find(weak);
        if (it == files().byImage.end()) return;
        const ui::ImagePtr image = weak.lock();
        if (!image) return;  // its entry goes with the next new one
        makeUnlessBegun(it->second, lock, [&image] { return surfaceFromPixels(*image); });
    });
}

SurfacePtr madeSurfaceForPixels(const ui::ImagePtr& image) {
    std::lock_guard lock(files().mutex);
    const auto it = files().byImage.find(image);
    return it != files().byImage.end() && it->second.state == FilePicture::State::Done ? it->second.surface : nullptr;
}

bool waitForFiles(const std::set<std::string>& paths, double seconds) {
    FilePictures& s = files();
    std::unique_lock lock(s.mutex);
    return s.done.wait_for(lock, std::chrono::duration<double>(seconds), [&] {
        return std::all_of(paths.begin(), paths.end(), [&](const std::string& path) {
            const auto it = s.byPath.find(path);
            return it != s.byPath.end() && it->second.state == FilePicture::State::Done;
        });
    });
}

}  // namespace render::detail

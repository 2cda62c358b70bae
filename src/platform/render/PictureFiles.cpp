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
    // Queued: a worker is to decode it; whoever starts first decodes it, the other waits
    // for it (a drawing never waits for work that has not begun).
    enum class State { Queued, Decoding, Done } state = State::Queued;
    SurfacePtr surface;
};

struct FilePictures {
    std::mutex mutex;
    std::condition_variable done;
    std::map<std::string, FilePicture> byPath;  // entries stay where they are
};

// Never destroyed: a worker's decoding may end after the exit handlers ran.
FilePictures& files() {
    static auto* pictures = new FilePictures;
    return *pictures;
}

// Decodes the picture if nobody has begun to: true when this call did.
bool decodeUnlessBegun(FilePicture& picture, const std::string& path, std::unique_lock<std::mutex>& lock) {
    if (picture.state != FilePicture::State::Queued) return false;
    picture.state = FilePicture::State::Decoding;
    lock.unlock();
    SurfacePtr surface = decodeFile(path);
    lock.lock();
    picture.surface = std::move(surface);
    picture.state = FilePicture::State::Done;
    files().done.notify_all();
    return true;
}

}  // namespace

SurfacePtr surfaceForFile(const std::string& path) {
    FilePictures& s = files();
    std::unique_lock lock(s.mutex);
    FilePicture& picture = s.byPath[path];
    if (!decodeUnlessBegun(picture, path, lock))
        s.done.wait(lock, [&picture] { return picture.state == FilePicture::State::Done; });
    return picture.surface;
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

/*
 * Keeps pictures in memory and in files, and loads them by URL through both before downloading. A
 * load tries memory at once, then has a worker look at pending writes and files, and only then
 * opens a connection, whose result is stored under the URL. One mutex guards the memory map, its
 * cost and its use counter; file reading, decoding and callbacks run outside it. A load lives as
 * long as its token: dropping the token ends it without a callback.
 */
#include "platform/image/ImageCache.h"

#include <dirent.h>

#include <algorithm>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/image/ImageCodec.h"
#include "platform/net/Http.h"
#include "platform/net/Sha256.h"

namespace net {

ImageCache& ImageCache::shared() {
    // Never destroyed, so look-ups still running while the program exits keep a cache to work
    // with.
    static ImageCache* cache = new ImageCache(fnd::Paths::caches() + "/ImageCache");
    return *cache;
}

namespace {

// The pictures sit in the documents folder, which holds only the user's own files.
constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;
constexpr const char* kNotWritten = "image cache: ";

// Taken once when a picture is added and again when it goes; both must give the same number or
// memoryCost_ drifts.
std::size_t costOf(const ImagePtr& image) { return image ? image->rgba.size() : 0; }

// Hashing turns any key, such as a URL with slashes, into a flat name of 64 hex digits, the form
// by which clearDisk recognises the cache's files.
std::string fileFor(const std::string& folder, const std::string& key) { return folder + "/" + sha256Hex(key); }

// A picture's file: encoded as PNG when it is written, on the writing thread, unless it came
// as downloaded bytes.
class PictureFile final : public fnd::FileContent {
public:
    PictureFile(std::string folder, ImagePtr image, std::shared_ptr<const std::string> downloaded)
        : folder_(std::move(folder)), image_(std::move(image)), downloaded_(std::move(downloaded)) {}
    // Made as the file is written, when its folder is made too (the first picture's, or one
    // removed meanwhile).
    std::string bytes() const override {
        (void)fnd::Paths::makeDirectories(folder_, kFolderMode);
        // Without downloaded bytes there must be a picture to encode: storeImage turns null ones
        // away, and storeImageData queues a write only with bytes.
        return downloaded_ ? *downloaded_ : encodePNG(*image_);
    }
    // The picture, decoded from the bytes when only they were stored.
    ImagePtr image() const {
        // A decoded picture is not kept here; the caller puts it in the memory cache, which spares
        // the next decoding.
        if (image_ || !downloaded_) return image_;
        auto decoded = decodeImage(*downloaded_);
        return decoded ? std::make_shared<const ui::Image>(std::move(*decoded)) : nullptr;
    }

private:
    std::string folder_;
    ImagePtr image_;
    std::shared_ptr<const std::string> downloaded_;
};

}  // namespace

ImageCache::ImageCache(std::string folder) : folder_(std::move(folder)) {}

// Look-ups use this object from worker threads, so it has to stay until the last has finished.
// They are counted when queued, so one that has not started yet is waited for too.
ImageCache::~ImageCache() {
    std::unique_lock lock(lookUps_->mutex);
    lookUps_->done.wait(lock, [&] { return lookUps_->running == 0; });
}

std::string ImageCache::pathForKey(const std::string& key) const { return fileFor(folder_, key); }

// The caller holds mutex_, as for remember and evictOverLimit.
void ImageCache::forget(const std::string& key) {
    if (auto it = memory_.find(key); it != memory_.end()) {
        memoryCost_ -= costOf(it->second.first);
        memory_.erase(it);
    }
}

void ImageCache::remember(const std::string& key, ImagePtr image) {
    // Takes the old picture's cost off first: replacing one of 400 by one of 100 brings the sum
    // down to 0 and then to 100, not to 500.
    forget(key);
    memoryCost_ += costOf(image);
    memory_[key] = {std::move(image), ++useCounter_};
    evictOverLimit();
}

// Drops the entry with the smallest use number until the rest fits. With a limit of 100, a picture
// of 60 (use 1) and one of 50 (use 2) make 110, so the first goes and 50 remain.
void ImageCache::evictOverLimit() {
    // The most recent image stays, even alone over the limit.
    while (memoryCost_ > maxMemoryCost_ && memory_.size() > 1) {
        auto oldest = memory_.begin();
        for (auto it = memory_.begin(); it != memory_.end(); ++it)
            if (it->second.second < oldest->second.second) oldest = it;
        memoryCost_ -= costOf(oldest->second.first);
        memory_.erase(oldest);
    }
}

void ImageCache::setMaxMemoryCost(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    maxMemoryCost_ = bytes;
    evictOverLimit();
}

// Without toDisk, a file stored earlier under the key stays as it is.
void ImageCache::storeImage(ImagePtr image, const std::string& key, bool toDisk) {
    if (!image) return;
    {
        std::lock_guard lock(mutex_);
        remember(key, image);
    }
    if (toDisk) queueWrite(key, std::move(image), nullptr);
}

// The bytes are written as they came, without encoding again. With no picture given, only the file
// is queued and is decoded once someone asks for it; with no bytes, only memory is filled.
void ImageCache::storeImageData(const std::string& bytes, ImagePtr image, const std::string& key) {
    if (image) {
        std::lock_guard lock(mutex_);
        remember(key, image);
    }
    if (!bytes.empty()) queueWrite(key, std::move(image), std::make_shared<const std::string>(bytes));
}

void ImageCache::queueWrite(const std::string& key, ImagePtr image, std::shared_ptr<const std::string> bytes) {
    // The disk's wait (tens of milliseconds when it is busy) and the encoding are the
    // writer's: the caller is mostly the main thread, in a tap or a scroll.
    files_.write(pathForKey(key), std::make_shared<const PictureFile>(folder_, std::move(image), std::move(bytes)),
                 kFileMode, kNotWritten);
}

bool ImageCache::synchronize(double seconds) { return files_.synchronize(seconds); }

ImagePtr ImageCache::imageFromMemoryCacheForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = memory_.find(key);
    if (it == memory_.end()) return nullptr;
    // Reading counts as a use and protects the picture from eviction, so even this const method
    // writes shared state and needs the lock.
    it->second.second = ++useCounter_;
    return it->second.first;
}

// Reads and decodes on the calling thread, which is why loads come here through lookUp.
ImagePtr ImageCache::imageFromDiskCacheForKey(const std::string& key) {
    if (auto hit = imageFromMemoryCacheForKey(key)) return hit;
    ImagePtr image;
    // A picture stored a moment ago may not have reached its file, so the pending work is asked
    // first. An entry there without content is a miss, and the file is not tried.
    if (const auto later = files_.pending(pathForKey(key))) {
        // Only pictures are written here.
        if (!*later) return nullptr;
        image = static_cast<const PictureFile&>(**later).image();
    } else {
        std::string read;
        if (!fnd::readFile(pathForKey(key), read)) return nullptr;
        if (auto decoded = decodeImage(read)) image = std::make_shared<const ui::Image>(std::move(*decoded));
    }
    if (!image) return nullptr;
    // Locked only now, so a slow read or decoding holds nobody up. Two threads may decode the same
    // key at once; remember then replaces the first result without counting it twice.
    std::lock_guard lock(mutex_);
    remember(key, image);
    return image;
}

// Answers through the run loop that was current for the caller, with null on a miss. The loop is
// kept as a plain pointer and has to outlive the look-up.
void ImageCache::lookUp(const std::string& key, std::function<void(ImagePtr)> found) {
    // The cache outlives what its workers do with it: its destructor waits for them.
    struct Running {
        // Shared, because the cache may be gone as soon as the count reaches 0, while notify_all
        // below still needs the condition variable.
        std::shared_ptr<LookUps> lookUps;
        explicit Running(std::shared_ptr<LookUps> l) : lookUps(std::move(l)) {
            std::lock_guard lock(lookUps->mutex);
            ++lookUps->running;
        }
        // A copy would lower the count twice after raising it once.
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;
        ~Running() {
            {
                std::lock_guard lock(lookUps->mutex);
                --lookUps->running;
            }
            lookUps->done.notify_all();
        }
    };
    // Raised here, before queueing: if the worker did it, the destructor could see 0 and finish
    // with a look-up still waiting.
    auto running = std::make_shared<Running>(lookUps_);
    fnd::RunLoop* caller = &fnd::RunLoop::current();
    // The body doesn't use running; capturing it keeps the count up until the closure is
    // destroyed.
    fnd::globalQueue().async([this, running, caller, key, found = std::move(found)]() mutable {
        ImagePtr image = imageFromDiskCacheForKey(key);
        caller->perform([image = std::move(image), found = std::move(found)] { found(image); });
    });
}

bool ImageCache::diskImageExistsWithKey(const std::string& key) const { return files_.exists(pathForKey(key)); }

// With fromDisk false the file stays, and the next look-up on disk brings the picture back into
// memory.
void ImageCache::removeImageForKey(const std::string& key, bool fromDisk) {
    {
        std::lock_guard lock(mutex_);
        forget(key);
    }
    if (fromDisk) files_.remove(pathForKey(key), kNotWritten);
}

void ImageCache::clearMemory() {
    std::lock_guard lock(mutex_);
    memory_.clear();
    memoryCost_ = 0;
}

void ImageCache::clearDisk() {
    // Every file this cache names (64 hex digits) goes, and those still to be written; the
    // folder itself stays.
    std::vector<std::string> paths = files_.unwritten();
    // A folder that isn't there yet can't be opened, and only the unwritten files are left to
    // remove.
    if (DIR* dir = ::opendir(folder_.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() == 64 && name.find_first_not_of("0123456789abcdef") == std::string::npos)
                paths.push_back(folder_ + "/" + name);
        }
        ::closedir(dir);
    }
    // A picture being rewritten is both in the folder and among the unwritten; sorting brings the
    // two together so that unique leaves one.
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string& path : paths) files_.remove(path, kNotWritten);
}

// Dropping the connection cancels it: none of its handlers runs afterwards.
struct ImageLoadToken::Impl {
    // Null until the download starts; during the look-up a load is cancelled just by its Impl
    // going away.
    std::unique_ptr<HttpConnection> connection;
    std::string body;
};

// The caller has to keep the token for as long as it wants the result.
ImageLoadToken::~ImageLoadToken() { cancel(); }

void ImageLoadToken::cancel() {
    if (!impl_) return;
    // Dropped explicitly, since a running handler may hold the Impl a little longer than this
    // token.
    impl_->connection.reset();
    impl_.reset();
}

ImageManager& ImageManager::shared() {
    static ImageManager* manager = new ImageManager(ImageCache::shared());
    return *manager;
}

// Kept by reference and passed on to the handlers of each load: the cache must outlive the manager
// and its loads.
ImageManager::ImageManager(ImageCache& cache) : cache_(cache) {}

namespace {

// The download of url, once the cache had none: stored, applied, completed.
void download(const std::shared_ptr<ImageLoadToken::Impl>& impl, const std::string& url, double timeout,
              ImageCache& cache, const std::function<void(ImagePtr)>& apply, const ImageCompletion& completion) {
    // The Impl owns the connection and the connection its handlers; a strong pointer in them would
    // close a circle and keep the load alive without its token.
    std::weak_ptr<ImageLoadToken::Impl> weak = impl;
    // Shared by two handlers: onResponse writes it and onFinish reads it.
    auto status = std::make_shared<int>(0);
    HttpRequest request(url);
    request.timeoutSeconds = timeout;
    request.maxRedirects = kDownloadMaxRedirects;
    HttpHandlers h;
    h.onResponse = [status](const HttpResponse& head) { *status = head.statusCode; };
    h.onData = [weak](std::string_view bytes) {
        if (auto self = weak.lock()) self->body.append(bytes);
    };
    h.onFailure = [weak, completion, url](const HttpError& error) {
        auto self = weak.lock();
        if (!self) return;
        if (completion) completion(nullptr, error.description, url);
    };
    h.onFinish = [weak, completion, apply, url, status, &cache] {
        // Also keeps the Impl alive through the callbacks below, which may drop the token
        // themselves.
        auto self = weak.lock();
        if (!self) return;
        std::string bytes = std::move(self->body);
        // The body of an error answer is neither decoded nor stored: a 404 ends with its reason
        // phrase, and apply isn't called.
        if (*status >= 400) {
            if (completion) completion(nullptr, reasonPhrase(*status), url);
            return;
        }
        auto decoded = decodeImage(bytes);
        if (!decoded) {
            if (completion) completion(nullptr, "not an image", url);
            return;
        }
        auto image = std::make_shared<const ui::Image>(std::move(*decoded));
        // Stored before the callbacks, so a load of the same URL started from one of them already
        // finds it in memory.
        cache.storeImageData(bytes, image, url);
        if (apply) apply(image);
        if (completion) completion(image, {}, url);
    };
    impl->connection = HttpConnection::start(std::move(request), std::move(h));
}

}  // namespace

// A placeholder, an empty URL and a memory hit are handled before this returns, so callbacks may
// run before the caller has its token; in the last two cases the token is empty. Later answers
// need the token kept.
ImageLoadToken ImageManager::loadImage(const std::string& url, ImagePtr placeholder,
                                       std::function<void(ImagePtr)> apply, ImageCompletion completion,
                                       ImageLoadOptions options) {
    if (placeholder && apply) apply(placeholder);
    if (url.empty()) {
        if (completion) completion(nullptr, "bad URL", url);
        return {};
    }
    if (auto hit = cache_.imageFromMemoryCacheForKey(url)) {
        if (apply) apply(hit);
        if (completion) completion(hit, {}, url);
        return {};
    }
    // The disk is the worker's to look at: a frame's pictures, most of them never stored,
    // would each have the main thread open a file.
    auto impl = std::make_shared<ImageLoadToken::Impl>();
    std::weak_ptr<ImageLoadToken::Impl> weak = impl;
    // Takes the timeout as it is now and doesn't capture the manager. The weak pointer leaves the
    // returned token as the owner of the load.
    cache_.lookUp(url, [weak, url, options, timeout = timeout_, &cache = cache_, apply = std::move(apply),
                        completion = std::move(completion)](ImagePtr hit) {
        // Nothing to lock means that the token is gone: neither apply nor completion runs.
        auto self = weak.lock();
        if (!self) return;
        if (hit) {
            if (apply) apply(hit);
            if (completion) completion(hit, {}, url);
        } else if (options == ImageLoadOptions::CacheOnly) {
            if (completion) completion(nullptr, "not in the cache", url);
        } else {
            download(self, url, timeout, cache, apply, completion);
        }
    });
    return ImageLoadToken(impl);
}

}  // namespace net

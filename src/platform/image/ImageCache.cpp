#include "platform/image/ImageCache.h"

#include <dirent.h>
#include <unistd.h>

#include <optional>

#include "platform/foundation/Paths.h"
#include "platform/image/ImageCodec.h"
#include "platform/net/Http.h"
#include "platform/net/Sha256.h"

namespace net {

ImageCache& ImageCache::shared() {
    static ImageCache* cache = new ImageCache(fnd::Paths::caches() + "/ImageCache");
    return *cache;
}

namespace {

// The pictures sit in the documents folder, which holds only the user's own files.
constexpr unsigned kFolderMode = 0700;
constexpr unsigned kFileMode = 0600;

std::size_t costOf(const ImagePtr& image) { return image ? image->rgba.size() : 0; }

std::string fileFor(const std::string& folder, const std::string& key) { return folder + "/" + sha256Hex(key); }

std::mutex gWriteHookMutex;
std::function<void()> gWriteHook;

void writeHook() {
    std::function<void()> hook;
    {
        std::lock_guard lock(gWriteHookMutex);
        hook = gWriteHook;
    }
    if (hook) hook();
}

}  // namespace

// The files: each waits for the disk on a worker, and is named only if it is still wanted
// then, under the lock a removal and a clear take, so none lands after them.
struct ImageCache::Disk {
    struct Queued {
        std::uint64_t write = 0;
        ImagePtr image;                            // to be encoded as PNG, or
        std::shared_ptr<const std::string> bytes;  // as downloaded
    };

    explicit Disk(std::string f) : folder(std::move(f)) {}

    const std::string folder;
    std::mutex mutex;
    std::map<std::string, Queued> queued;  // the latest write of each key not written yet
    std::uint64_t writes = 0;

    std::optional<Queued> queuedFor(const std::string& key) {
        std::lock_guard lock(mutex);
        auto it = queued.find(key);
        return it == queued.end() ? std::nullopt : std::optional<Queued>(it->second);
    }

    void write(const std::string& key, std::uint64_t write) {
        auto what = queuedFor(key);
        if (!what || what->write != write) return;  // a later write, a removal or a clear
        const std::string encoded = what->bytes ? std::string() : encodePNG(*what->image);
        const std::string& bytes = what->bytes ? *what->bytes : encoded;
        auto file = !bytes.empty() && fnd::Paths::makeDirectories(folder, kFolderMode)
                        ? fnd::PreparedFile::write(fileFor(folder, key), bytes, kFileMode)
                        : std::nullopt;
        if (file) writeHook();
        std::lock_guard lock(mutex);
        auto it = queued.find(key);
        if (it == queued.end() || it->second.write != write) return;  // the file goes unnamed
        if (file) file->name();
        queued.erase(it);
    }
};

ImageCache::ImageCache(std::string folder) : folder_(std::move(folder)), disk_(std::make_shared<Disk>(folder_)) {}

ImageCache::~ImageCache() = default;

std::string ImageCache::pathForKey(const std::string& key) const { return fileFor(folder_, key); }

void ImageCache::setWriteHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(gWriteHookMutex);
    gWriteHook = std::move(hook);
}

void ImageCache::forget(const std::string& key) {
    if (auto it = memory_.find(key); it != memory_.end()) {
        memoryCost_ -= costOf(it->second.first);
        memory_.erase(it);
    }
}

void ImageCache::remember(const std::string& key, ImagePtr image) {
    forget(key);
    memoryCost_ += costOf(image);
    memory_[key] = {std::move(image), ++useCounter_};
    evictOverLimit();
}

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

void ImageCache::storeImage(ImagePtr image, const std::string& key, bool toDisk) {
    if (!image) return;
    {
        std::lock_guard lock(mutex_);
        remember(key, image);
    }
    if (toDisk) queueWrite(key, std::move(image), nullptr);
}

void ImageCache::storeImageData(const std::string& bytes, ImagePtr image, const std::string& key) {
    if (image) {
        std::lock_guard lock(mutex_);
        remember(key, image);
    }
    if (!bytes.empty()) queueWrite(key, std::move(image), std::make_shared<const std::string>(bytes));
}

void ImageCache::queueWrite(const std::string& key, ImagePtr image, std::shared_ptr<const std::string> bytes) {
    // The disk's wait (tens of milliseconds when it is busy) is a worker's: the caller is
    // mostly the main thread, in a tap or a scroll.
    std::uint64_t write = 0;
    {
        std::lock_guard lock(disk_->mutex);
        write = ++disk_->writes;
        disk_->queued[key] = Disk::Queued{write, std::move(image), std::move(bytes)};
    }
    writes_.async([disk = disk_, key, write] { disk->write(key, write); });
}

void ImageCache::synchronize() { writes_.wait(); }

ImagePtr ImageCache::imageFromMemoryCacheForKey(const std::string& key) const {
    std::lock_guard lock(mutex_);
    auto it = memory_.find(key);
    if (it == memory_.end()) return nullptr;
    it->second.second = ++useCounter_;
    return it->second.first;
}

ImagePtr ImageCache::imageFromDiskCacheForKey(const std::string& key) {
    if (auto hit = imageFromMemoryCacheForKey(key)) return hit;
    const auto queued = disk_->queuedFor(key);
    ImagePtr image = queued ? queued->image : nullptr;
    if (!image) {
        std::string read;
        if (!queued && !fnd::readFile(pathForKey(key), read)) return nullptr;
        auto decoded = decodeImage(queued ? *queued->bytes : read);
        if (!decoded) return nullptr;
        image = std::make_shared<const ui::Image>(std::move(*decoded));
    }
    std::lock_guard lock(mutex_);
    remember(key, image);
    return image;
}

bool ImageCache::diskImageExistsWithKey(const std::string& key) const {
    return disk_->queuedFor(key) || ::access(pathForKey(key).c_str(), F_OK) == 0;
}

void ImageCache::removeImageForKey(const std::string& key, bool fromDisk) {
    {
        std::lock_guard lock(mutex_);
        forget(key);
    }
    if (!fromDisk) return;
    std::lock_guard lock(disk_->mutex);
    disk_->queued.erase(key);
    ::unlink(pathForKey(key).c_str());
}

void ImageCache::clearMemory() {
    std::lock_guard lock(mutex_);
    memory_.clear();
    memoryCost_ = 0;
}

void ImageCache::clearDisk() {
    std::lock_guard lock(disk_->mutex);
    disk_->queued.clear();
    // Only the files this cache names (64 hex digits) go; the folder itself stays.
    if (DIR* dir = ::opendir(folder_.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            std::string name = entry->d_name;
            if (name.size() == 64 && name.find_first_not_of("0123456789abcdef") == std::string::npos)
                ::unlink((folder_ + "/" + name).c_str());
        }
        ::closedir(dir);
    }
}

// Dropping the connection cancels it: none of its handlers runs afterwards.
struct ImageLoadToken::Impl {
    std::unique_ptr<HttpConnection> connection;
    std::string body;
};

ImageLoadToken::~ImageLoadToken() { cancel(); }

void ImageLoadToken::cancel() {
    if (!impl_) return;
    impl_->connection.reset();
    impl_.reset();
}

ImageManager& ImageManager::shared() {
    static ImageManager* manager = new ImageManager(ImageCache::shared());
    return *manager;
}

ImageManager::ImageManager(ImageCache& cache) : cache_(cache) {}

ImageLoadToken ImageManager::loadImage(const std::string& url, ImagePtr placeholder,
                                       std::function<void(ImagePtr)> apply, ImageCompletion completion,
                                       ImageLoadOptions options) {
    if (placeholder && apply) apply(placeholder);
    if (url.empty()) {
        if (completion) completion(nullptr, "bad URL", url);
        return {};
    }
    if (auto hit = cache_.imageFromDiskCacheForKey(url)) {
        if (apply) apply(hit);
        if (completion) completion(hit, {}, url);
        return {};
    }
    if (options == ImageLoadOptions::CacheOnly) {
        if (completion) completion(nullptr, "not in the cache", url);
        return {};
    }
    auto impl = std::make_shared<ImageLoadToken::Impl>();
    std::weak_ptr<ImageLoadToken::Impl> weak = impl;
    auto status = std::make_shared<int>(0);
    HttpRequest request(url);
    request.timeoutSeconds = timeout_;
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
    h.onFinish = [weak, completion, apply, url, status, &cache = cache_] {
        auto self = weak.lock();
        if (!self) return;
        std::string bytes = std::move(self->body);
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
        cache.storeImageData(bytes, image, url);
        if (apply) apply(image);
        if (completion) completion(image, {}, url);
    };
    impl->connection = HttpConnection::start(std::move(request), std::move(h));
    return ImageLoadToken(impl);
}

}  // namespace net

#pragma once
// Image download and cache: a memory cache and a disk cache under the documents folder.
// Disk files are named by a hash of the key, never by the key itself. They are written later
// (fnd::FilesWrittenLater), one after another in the order stored; until its file is written
// a picture comes from what was stored.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/foundation/FilesWrittenLater.h"
#include "platform/ui/Image.h"

namespace net {

using ImagePtr = std::shared_ptr<const ui::Image>;

class ImageCache {
public:
    // The process's cache, in <documents>/Library/Caches/ImageCache.
    static ImageCache& shared();
    explicit ImageCache(std::string folder);
    ~ImageCache();  // once its look-ups are back and its files written

    const std::string& folder() const { return folder_; }
    // The file that holds key on disk.
    std::string pathForKey(const std::string& key) const;

    // Keeps image in memory and, with toDisk, on disk (as PNG).
    void storeImage(ImagePtr image, const std::string& key, bool toDisk = true);
    // Keeps downloaded bytes as they are on disk and the decoded image in memory.
    void storeImageData(const std::string& bytes, ImagePtr image, const std::string& key);
    ImagePtr imageFromMemoryCacheForKey(const std::string& key) const;
    // Memory first, then disk (a disk hit is put into memory); a file not written yet is
    // what was stored. It reads the disk: the main thread asks lookUp instead.
    ImagePtr imageFromDiskCacheForKey(const std::string& key);
    // imageFromDiskCacheForKey on a worker; `found` gets the picture (null: none) on the
    // calling thread's run loop.
    void lookUp(const std::string& key, std::function<void(ImagePtr)> found);
    bool diskImageExistsWithKey(const std::string& key) const;  // written or to be
    // A removal and a clear take the files at once for every reader; the disk follows in
    // order with the files stored before.
    void removeImageForKey(const std::string& key, bool fromDisk = true);
    void clearMemory();
    void clearDisk();
    // Returns true once the files stored so far are written; false when `seconds` of real
    // time pass first (the program's end).
    bool synchronize(double seconds = fnd::kLongestDelaySeconds);
    // The pictures whose files are not written yet.
    std::size_t unwrittenFiles() const { return files_.unwritten().size(); }

    // Pixel bytes the memory cache keeps at most; the images used longest ago go first
    // (they stay on disk).
    void setMaxMemoryCost(std::size_t bytes);

private:
    struct LookUps {
        std::mutex mutex;
        std::condition_variable done;
        int running = 0;
    };
    void queueWrite(const std::string& key, ImagePtr image, std::shared_ptr<const std::string> bytes);

    // With mutex_ held.
    void remember(const std::string& key, ImagePtr image);
    void forget(const std::string& key);
    void evictOverLimit();  // the images used longest ago go until the cost fits

    std::string folder_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, std::pair<ImagePtr, std::uint64_t>> memory_;  // image, last use
    mutable std::uint64_t useCounter_ = 0;
    std::size_t memoryCost_ = 0;
    std::size_t maxMemoryCost_ = 64u * 1024u * 1024u;
    std::shared_ptr<LookUps> lookUps_ = std::make_shared<LookUps>();
    fnd::FilesWrittenLater files_;  // last: destroyed first, once they are written
};

// Cancels its load when destroyed: a view holds the token of its current load, so a view
// that goes away is never called.
class ImageLoadToken {
public:
    ImageLoadToken() = default;
    ImageLoadToken(ImageLoadToken&&) noexcept = default;
    ImageLoadToken& operator=(ImageLoadToken&&) noexcept = default;
    ~ImageLoadToken();
    void cancel();

    struct Impl;
    explicit ImageLoadToken(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

private:
    std::shared_ptr<Impl> impl_;
};

// (image or nullptr, error text or empty, the URL)
using ImageCompletion = std::function<void(ImagePtr, const std::string& error, const std::string& url)>;

enum class ImageLoadOptions {
    Default,    // memory, disk, then the network
    CacheOnly,  // never the network (pictures on a cellular route when automatic loading is off)
};

class ImageManager {
public:
    static ImageManager& shared();  // with ImageCache::shared()
    explicit ImageManager(ImageCache& cache);

    ImageCache& cache() { return cache_; }

    // Loads url for a view: apply(placeholder) at once (when it is set), then apply(image)
    // on the calling thread's run loop when the image is there; completion gets the outcome
    // either way. A hit in memory applies at once; the disk is looked at on a worker.
    // Cancelled (nothing called) when the token goes.
    [[nodiscard]] ImageLoadToken loadImage(const std::string& url, ImagePtr placeholder,
                                           std::function<void(ImagePtr)> apply, ImageCompletion completion = {},
                                           ImageLoadOptions options = ImageLoadOptions::Default);

    // Idle time-out of the downloads.
    void setTimeout(double seconds) { timeout_ = seconds; }

private:
    ImageCache& cache_;
    double timeout_ = 30.0;
};

}  // namespace net

/*
 * Finds pictures by resource name or file path and hands them out as shared read-only images,
 * reading just a PNG's header for the size. Named lookups go through one process-wide registry,
 * whose mutex guards the search directories, the cache and two handlers. A handler is copied under
 * the lock and called after it is released. Resizable variants are copies, so the image they start
 * from stays as it was.
 */
#include "platform/ui/Image.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

namespace ui {

namespace {

struct Registry {
    std::mutex mutex;
    std::vector<std::string> dirs{std::string(CAMPUS_RESOURCE_DIR) + "/images"};
    std::map<std::string, ImagePtr> named;
    std::function<void(const std::string&)> fileFound;
    std::function<void(const ImagePtr&)> pixelsGiven;
};

// Built on first use, so a lookup made while other globals are still being set up finds it ready.
Registry& registry() {
    static Registry r;
    return r;
}

// Width and height from a PNG file's IHDR chunk.
bool pngSize(const std::filesystem::path& p, int& w, int& h) {
    std::ifstream in(p, std::ios::binary);
    // Covers the 8-byte signature, the chunk length (4), the type at byte 12, the width at 16 and
    // the height at 20. A shorter file fails the read.
    unsigned char b[24];
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return false;
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(sig, sig + 8, b) || std::string(reinterpret_cast<char*>(b + 12), 4) != "IHDR") return false;
    // Big-endian: the bytes 00 00 01 2C give 256 + 44 = 300.
    auto be = [&](int o) { return (b[o] << 24) | (b[o + 1] << 16) | (b[o + 2] << 8) | b[o + 3]; };
    w = be(16);
    h = be(20);
    return w > 0 && h > 0;
}

}  // namespace

ImagePtr Image::named(const std::string& name) {
    if (name.empty()) return nullptr;
    auto& r = registry();
    std::unique_lock lock(r.mutex);
    // Names without a file are cached too, so a file added later stays unseen until the cache is
    // cleared. A hit also returns before the handler is reached.
    if (auto it = r.named.find(name); it != r.named.end()) return it->second;
    auto img = std::make_shared<Image>();
    img->name = name;
    // A name never leads out of the image directories.
    bool safe = name.find("..") == std::string::npos && name.front() != '/';
    std::string ext = std::filesystem::path(name).extension().string();
    std::string base = ext.empty() ? name : name.substr(0, name.size() - ext.size());
    if (ext.empty()) ext = ".png";
    for (const auto& dir : r.dirs) {
        if (!safe || !img->path.empty()) break;
        for (int scale : {2, 1}) {
            std::filesystem::path file = std::filesystem::path(dir) / (base + (scale == 2 ? "@2x" : "") + ext);
            std::error_code ec;
            if (!std::filesystem::is_regular_file(file, ec)) continue;
            int w = 0, h = 0;
            // A file whose header can't be read as PNG still gives its path, with size zero and
            // scale 1.
            if (pngSize(file, w, h)) {
                img->width = w;
                img->height = h;
                img->scale = scale;
            }
            img->path = file.string();
            break;
        }
    }
    r.named[name] = img;
    if (r.fileFound && !img->path.empty()) {
        const auto told = r.fileFound;
        // The mutex isn't recursive: a handler that asked for another named image under the lock
        // would deadlock.
        lock.unlock();
        told(img->path);
    }
    return img;
}

void Image::setFileFoundHandler(std::function<void(const std::string& path)> handler) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.fileFound = std::move(handler);
}

void Image::setPixelsGivenHandler(std::function<void(const ImagePtr& image)> handler) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.pixelsGiven = std::move(handler);
}

void Image::tellPixelsGiven(const ImagePtr& image) {
    if (!image || !image->hasPixels()) return;
    auto& r = registry();
    std::unique_lock lock(r.mutex);
    const auto told = r.pixelsGiven;
    lock.unlock();
    if (told) told(image);
}

// Each call makes a new image and leaves the named cache alone.
ImagePtr Image::withContentsOfFile(const std::string& path) {
    if (path.empty()) return nullptr;
    const std::filesystem::path file(path);
    const std::string ext = file.extension().string();
    const std::filesystem::path twice = file.parent_path() / (file.stem().string() + "@2x" + ext);
    for (const auto& [candidate, scale] : {std::pair{twice, 2}, std::pair{file, 1}}) {
        std::error_code ec;
        if (!std::filesystem::is_regular_file(candidate, ec)) continue;
        auto img = std::make_shared<Image>();
        img->path = candidate.string();
        if (pngSize(candidate, img->width, img->height)) img->scale = scale;
        return img;
    }
    return nullptr;
}

void Image::addSearchDirectory(const std::string& dir) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // The newest directory is searched first, so a cached name might now lead to another file;
    // hence the clearing. Images already handed out live on through their shared pointers.
    r.dirs.insert(r.dirs.begin(), dir);
    r.named.clear();
}

void Image::clearNamedCache() {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.named.clear();
}

ImagePtr Image::resizableImageWithCapInsets(EdgeInsets insets, ImageResizingMode mode) const {
    auto img = std::make_shared<Image>(*this);
    img->capInsets = insets;
    img->resizingMode = mode;
    img->resizable = true;
    return img;
}

ImagePtr Image::stretchableImageWithLeftCapWidthTopCapHeight(int left, int top) const {
    EdgeInsets in;
    in.left = left;
    in.top = top;
    // With a width of 21 points and a left cap of 10, the right cap is 21 - 10 - 1 = 10, leaving
    // one point to stretch. No left cap means no right one, and a cap wider than the image gives 0
    // instead of a negative inset.
    in.right = left > 0 ? std::max(0.0, pointWidth() - left - 1) : 0;
    in.bottom = top > 0 ? std::max(0.0, pointHeight() - top - 1) : 0;
    return resizableImageWithCapInsets(in, ImageResizingMode::Stretch);
}

}  // namespace ui

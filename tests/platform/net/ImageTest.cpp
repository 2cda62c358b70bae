// Image decoding, encoding and scaling, the disk and memory cache, and URL loading.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/image/ImageCache.h"
#include "platform/image/ImageCodec.h"
#include "platform/net/Http.h"
#include "platform/net/TestImages.h"
#include "support/http/FakeHttpServer.h"

using nettest::checker;
using nettest::TempDir;
using testsupport::Answer;
using testsupport::FakeHttpServer;

namespace {

// Checks pictures on their way through the program: encoded, decoded and scaled, held in memory
// and in files, and loaded from a URL into a view. The cache answers from memory at once, while
// its files are written later on another thread, so tests call synchronize before they look at the
// folder. The manager asks memory first, then the disk on a worker, then the network, and delivers
// what it had to wait for on a turn of the caller's loop. Each cache lives in a temporary folder
// of its own, so the tests do not see each other's files.
TEST(ImageCodec, PngRoundTripsExactlyAndJpegClosely) {
    // An opaque picture goes out without its alpha channel; one translucent pixel keeps it.
    ui::Image translucent = checker(7, 5);
    // Index 3 is alpha. One pixel that is not opaque is enough to make the encoder keep the
    // channel, and the exact comparison below would notice its loss.
    translucent.pixel(3, 2)[3] = 10;
    for (const ui::Image& img : {checker(7, 5), translucent}) {
        auto back = net::decodeImage(net::encodePNG(img));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, img);
    }

    // JPEG is lossy, but an even colour survives it nearly unchanged, so a tolerance of 4 per
    // channel is enough in the checks below.
    ui::Image flat(16, 16);
    for (int i = 0; i < 16 * 16; ++i) {
        flat.rgba[i * 4] = 200, flat.rgba[i * 4 + 1] = 100, flat.rgba[i * 4 + 2] = 50, flat.rgba[i * 4 + 3] = 255;
    }
    auto high = net::encodeJPEG(flat, 0.9);
    auto low = net::encodeJPEG(checker(64, 64), 0.1);
    ASSERT_FALSE(high.empty());
    // The same picture is encoded at both qualities, so the difference in size comes from the
    // quality alone.
    EXPECT_LT(low.size(), net::encodeJPEG(checker(64, 64), 1.0).size());
    auto decoded = net::decodeImage(high);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->width, 16);
    EXPECT_EQ(decoded->height, 16);
    EXPECT_NEAR(decoded->pixel(8, 8)[0], 200, 4);
    EXPECT_NEAR(decoded->pixel(8, 8)[1], 100, 4);
    // JPEG carries no alpha; decoded pixels have to come out opaque.
    EXPECT_EQ(decoded->pixel(8, 8)[3], 255);
}

TEST(ImageCodec, RefusesWhatIsNotAWholeImage) {
    auto png = net::encodePNG(checker(20, 20));
    auto jpeg = net::encodeJPEG(checker(20, 20), 0.8);
    for (const std::string& bytes : {std::string(), std::string("GIF89a..."), png.substr(0, png.size() / 2),
                                     jpeg.substr(0, 40), std::string("\x89PNG\r\n\x1a\n", 8)}) {
        // Empty input, another format's header, a PNG cut in half, a JPEG cut after 40 bytes and a
        // bare PNG signature. The truncated ones start out valid, so the decoder must fail at the
        // missing rest and not return a partly filled picture.
        EXPECT_FALSE(net::decodeImage(bytes)) << bytes.size();
    }
    // An image without pixels encodes to an empty string, which is also how the encoder reports
    // failure.
    EXPECT_TRUE(net::encodeJPEG(ui::Image(), 0.5).empty());
}

TEST(ImageCodec, ScalesToTheAskedSizeAveragingAreas) {
    ui::Image img(4, 2);
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 2; ++y) {
            auto* p = img.pixel(x, y);
            // The two left columns get red 0 and the two right ones 200. Halving the size keeps
            // both values, as each new pixel covers one side only; a single pixel covers both and
            // becomes (0 + 200) / 2 = 100.
            p[0] = x < 2 ? 0 : 200;
            p[3] = 255;
        }
    auto half = net::scaleImage(img, 2, 1);
    ASSERT_EQ(half.width, 2);
    ASSERT_EQ(half.height, 1);
    EXPECT_EQ(half.pixel(0, 0)[0], 0);
    EXPECT_EQ(half.pixel(1, 0)[0], 200);
    auto one = net::scaleImage(img, 1, 1);
    EXPECT_EQ(one.pixel(0, 0)[0], 100);
    auto big = net::scaleImage(img, 8, 4);
    EXPECT_EQ(big.width, 8);
    EXPECT_EQ(big.pixel(7, 3)[0], 200);
    // A transparent pixel lends no colour to its neighbours.
    ui::Image pair(2, 1);
    // An opaque red pixel beside a fully transparent blue one. A plain average would give about
    // 127 of each; weighting by alpha leaves red at 255 and blue at 0.
    pair.pixel(0, 0)[0] = 255, pair.pixel(0, 0)[3] = 255;
    pair.pixel(1, 0)[2] = 255, pair.pixel(1, 0)[3] = 0;
    auto merged = net::scaleImage(pair, 1, 1);
    EXPECT_EQ(merged.pixel(0, 0)[0], 255);
    EXPECT_EQ(merged.pixel(0, 0)[2], 0);
    // A target side of 0 gives an empty image.
    EXPECT_TRUE(net::scaleImage(img, 0, 3).empty());
}

TEST(ImageCache, KeepsImagesAcrossRestartsUntilRemoved) {
    TempDir dir;
    const std::string folder = dir.path + "/cache";
    auto img = std::make_shared<const ui::Image>(checker(3, 3));
    {
        net::ImageCache cache(folder);
        cache.storeImage(img, "http://school/head/42.jpg");
        // Compares pointers: memory hands back the very object that was stored, not a copy.
        EXPECT_EQ(cache.imageFromMemoryCacheForKey("http://school/head/42.jpg"), img);
    }
    // A second cache on the same folder stands for the next start of the program. It has the files
    // but an empty memory, so the picture is found only by asking the disk.
    net::ImageCache again(folder);
    EXPECT_FALSE(again.imageFromMemoryCacheForKey("http://school/head/42.jpg"));
    auto fromDisk = again.imageFromDiskCacheForKey("http://school/head/42.jpg");
    ASSERT_TRUE(fromDisk);
    // Compared by value, as a picture decoded from its file is a new object.
    EXPECT_EQ(*fromDisk, *img);
    again.removeImageForKey("http://school/head/42.jpg");
    EXPECT_FALSE(again.imageFromDiskCacheForKey("http://school/head/42.jpg"));
    ASSERT_TRUE(again.synchronize());  // as the program's end does
    // Another fresh cache shows that the removal reached the folder and not just the memory of the
    // cache before.
    EXPECT_FALSE(net::ImageCache(folder).imageFromDiskCacheForKey("http://school/head/42.jpg"));
}

TEST(ImageCache, MemoryLimitDropsTheLeastRecentlyUsedButKeepsTheDisk) {
    TempDir dir;
    net::ImageCache cache(dir.path + "/cache");
    auto img = [](int n) { return std::make_shared<const ui::Image>(checker(n, 10)); };  // n * 40 bytes
    // Each small picture costs 10 * 40 = 400 bytes: two fit into 1000, and the third makes 1200
    // and pushes one out.
    cache.setMaxMemoryCost(1000);
    cache.storeImage(img(10), "a");
    cache.storeImage(img(10), "b");
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("a"));  // now b is the oldest in use
    cache.storeImage(img(10), "c");
    // These lookups count as uses too, and their order matters: asking for "a" before "c" makes
    // "a" the one to go when "b" comes back from disk.
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("a"));
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("b"));
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("c"));
    EXPECT_TRUE(cache.imageFromDiskCacheForKey("b"));  // back from disk, pushing out a
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("a"));
    // Costs 30 * 40 = 1200 bytes. The picture just stored is never the one dropped, even when it
    // exceeds the limit by itself.
    cache.storeImage(img(30), "big");  // over the limit alone: kept, everything else goes
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("big"));
    EXPECT_FALSE(cache.imageFromMemoryCacheForKey("c"));
    // Setting the limit to 0 does not empty the memory.
    cache.setMaxMemoryCost(0);
    EXPECT_TRUE(cache.imageFromMemoryCacheForKey("big"));
}

TEST(ImageCache, KeysNeverLeaveTheFolder) {
    TempDir dir;
    const std::string folder = dir.path + "/cache";
    net::ImageCache cache(folder);
    auto img = std::make_shared<const ui::Image>(checker(2, 2));
    // Keys that would climb out of the folder, create subfolders, name an absolute path or leave
    // no file name at all if they were used as they are.
    for (const std::string key : {"../../escape", "a/b/c", "/etc/passwd", "..", ""}) {
        cache.storeImage(img, key);
        auto path = cache.pathForKey(key);
        EXPECT_EQ(std::filesystem::path(path).parent_path(), std::filesystem::path(folder)) << key;
        // No part of the path may repeat the key's text. An empty string is found in any string,
        // so for the empty key a character that does not occur in the path is searched for.
        EXPECT_EQ(path.find(key.empty() ? "\x01" : key), std::string::npos) << key;
        EXPECT_TRUE(cache.diskImageExistsWithKey(key)) << key;
    }
    cache.synchronize();
    std::size_t files = 0;
    // The count starts one level above the cache's folder, so a file that landed beside it would
    // be seen too. Five keys have to give five files: no two may share a name.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path)) files += e.is_regular_file();
    EXPECT_EQ(files, 5u);
    cache.clearDisk();
    // Memory has to go as well, or the lookup below would be answered from there.
    cache.clearMemory();
    EXPECT_FALSE(cache.imageFromDiskCacheForKey("a/b/c"));
    ASSERT_TRUE(cache.synchronize());
    EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// What the disk holds for each key once the files stored are written, whatever the order of
// stores, removals and clears before; until then a picture comes from what was stored.
TEST(ImageCache, FilesAreWrittenLaterInOrderAndNoneAfterARemovalOrAClear) {
    const auto one = std::make_shared<const ui::Image>(checker(3, 2));
    const auto two = std::make_shared<const ui::Image>(checker(2, 5));
    // Encoded bytes, as a download brings them; storing these takes a different way into the cache
    // than storing a decoded picture.
    const std::string downloaded = net::encodePNG(*two);
    enum Step { StoreOne, StoreTwoAsDownloaded, StoreTwo, Remove, RemoveFromMemory, Clear };
    struct Case {
        const char* name;
        std::vector<Step> steps;  // on one key
        net::ImagePtr onDisk;     // what its file holds at the end; none: no file
    };
    // The last step that touches the file decides. A removal or clear also cancels a write still
    // waiting, a later store counts again, and removing from memory alone leaves the pending file
    // in place.
    const Case cases[] = {
        {"stored", {StoreOne}, one},
        {"stored as downloaded", {StoreTwoAsDownloaded}, two},
        {"stored twice", {StoreOne, StoreTwo}, two},
        {"stored, removed", {StoreOne, Remove}, nullptr},
        {"stored, removed from memory only", {StoreOne, RemoveFromMemory}, one},
        {"stored, cleared", {StoreOne, Clear}, nullptr},
        {"stored, cleared, stored", {StoreOne, Clear, StoreTwo}, two},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        net::ImageCache cache(dir.path + "/cache");
        // Until the queue is resumed the checks are EXPECTs, which do not leave the test, so the
        // queue cannot stay paused for the tests after this one.
        fnd::pauseGlobalQueueForTesting(true);  // no worker writes meanwhile
        for (const Step step : c.steps) {
            switch (step) {
            case StoreOne: cache.storeImage(one, "k"); break;
            case StoreTwoAsDownloaded: cache.storeImageData(downloaded, nullptr, "k"); break;
            case StoreTwo: cache.storeImage(two, "k"); break;
            case Remove: cache.removeImageForKey("k"); break;
            case RemoveFromMemory: cache.removeImageForKey("k", false); break;
            case Clear: cache.clearDisk(); break;
            }
        }
        // Proves that the steps ran before any write, so the lookups that follow are answered from
        // what is still waiting.
        EXPECT_FALSE(std::filesystem::exists(cache.pathForKey("k")));
        // Empties the memory, so that the picture can come only from the data waiting to be
        // written.
        cache.clearMemory();
        const auto before = cache.imageFromDiskCacheForKey("k");
        EXPECT_EQ(cache.diskImageExistsWithKey("k"), c.onDisk != nullptr);
        // Wraps both sides in optionals, so that "no picture" on both sides and equal pixels on
        // both sides pass the same comparison.
        EXPECT_EQ(before ? std::optional(*before) : std::nullopt, c.onDisk ? std::optional(*c.onDisk) : std::nullopt);
        fnd::pauseGlobalQueueForTesting(false);
        ASSERT_TRUE(cache.synchronize());
        std::string bytes;
        // Reads the file itself, past the cache; whether it can be read must agree with whether
        // one is expected.
        ASSERT_EQ(fnd::readFile(cache.pathForKey("k"), bytes), c.onDisk != nullptr);
        if (c.onDisk) {
            EXPECT_EQ(net::decodeImage(bytes), std::optional(*c.onDisk));
        }
        std::size_t files = 0;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path)) files += e.is_regular_file();
        EXPECT_EQ(files, c.onDisk ? 1u : 0u);  // and no temporary one beside it
    }
}

// A removal or a clear while the writer waits for the disk with a file: the file goes after
// it (a logout's clear: nothing of the student who left stays).
TEST(ImageCache, AFileUnderWayGoesWithARemovalOrAClearAfterIt) {
    for (const bool clear : {false, true}) {
        SCOPED_TRACE(clear ? "clear" : "removal");
        TempDir dir;
        net::ImageCache cache(dir.path + "/cache");
        // Guards the two flags and the thread id, which the test and the writing thread share.
        std::mutex mutex;
        std::condition_variable changed;
        bool flushed = false, goOn = false;
        std::thread::id writer;
        // Holds the writer in the middle of a file: it reports that it has arrived, then sleeps
        // until goOn. The limit of 20 seconds keeps a failing test from hanging.
        fnd::FilesWrittenLater::setWriteHookForTesting([&](const std::string&) {
            std::unique_lock lock(mutex);
            flushed = true;
            writer = std::this_thread::get_id();
            changed.notify_all();
            changed.wait_for(lock, std::chrono::seconds(20), [&] { return goOn; });
        });
        cache.storeImage(std::make_shared<const ui::Image>(checker(4, 4)), "k");
        {
            std::unique_lock lock(mutex);
            // Goes on only when the writer is inside the hook, so that the removal is sure to meet
            // a file under way and not one still in the queue.
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(20), [&] { return flushed; }));
        }
        EXPECT_NE(writer, std::this_thread::get_id());
        // Issued while the writer is still held. The write that is later let go must not bring the
        // file back.
        if (clear) cache.clearDisk();
        else cache.removeImageForKey("k");
        {
            std::lock_guard lock(mutex);
            // Set under the mutex, so the writer cannot miss the change between testing the flag
            // and going to sleep.
            goOn = true;
        }
        changed.notify_all();
        ASSERT_TRUE(cache.synchronize());
        // The hook refers to locals of this round, so it has to be taken out before they go; after
        // synchronize no write is left that could call it.
        fnd::FilesWrittenLater::setWriteHookForTesting(nullptr);
        EXPECT_FALSE(cache.diskImageExistsWithKey("k"));
        // Neither the file nor a temporary one may remain.
        EXPECT_TRUE(std::filesystem::is_empty(dir.path + "/cache"));
    }
}

TEST(ImageManager, LoadsIntoAViewWithPlaceholderThenServesFromTheCache) {
    TempDir dir;
    FakeHttpServer server;
    const auto picture = checker(6, 4);
    server.enqueueFor("/news/1.png", Answer::ok(net::encodePNG(picture), "image/png"));
    server.enqueueFor("/broken.jpg", Answer::ok("not a picture", "image/jpeg"));
    net::ImageCache cache(dir.path + "/cache");
    net::ImageManager manager(cache);
    auto placeholder = std::make_shared<const ui::Image>(ui::Image(1, 1));

    std::vector<net::ImagePtr> shown;  // what the view displayed, in order
    net::ImagePtr completed;
    bool done = false;
    auto token = manager.loadImage(
        server.url("/news/1.png"), placeholder, [&](net::ImagePtr i) { shown.push_back(i); },
        [&](net::ImagePtr i, const std::string& error, const std::string&) {
            EXPECT_TRUE(error.empty()) << error;
            completed = i;
            done = true;
        });
    // The placeholder is shown inside loadImage itself, before the loop has turned once.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0], placeholder);
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return done; }, 10.0));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(*shown[1], picture);
    // The view and the completion callback receive the same object, not two decodings of it.
    EXPECT_EQ(completed, shown[1]);

    // Cached now: a second view gets it at once, with no request.
    net::ImagePtr second;
    auto token2 = manager.loadImage(server.url("/news/1.png"), nullptr, [&](net::ImagePtr i) { second = i; });
    // Checked without turning the loop: a picture in memory is delivered before loadImage returns.
    EXPECT_EQ(second, completed);
    EXPECT_EQ(server.requestCount(), 1u);

    // A cache-only load of an unknown picture and a download that is no picture both fail.
    std::vector<std::string> errors;
    auto record = [&](net::ImagePtr i, const std::string& error, const std::string&) {
        EXPECT_FALSE(i);
        errors.push_back(error);
    };
    auto t3 = manager.loadImage(server.url("/x.png"), nullptr, {}, record, net::ImageLoadOptions::CacheOnly);
    auto t4 = manager.loadImage(server.url("/broken.jpg"), nullptr, {}, record);
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return errors.size() == 2; }, 10.0));
    // One request for the first picture and one for the broken one. The cache-only load therefore
    // sent none, and the second view did not either.
    EXPECT_EQ(server.requestCount(), 2u);
    // Bytes that do not decode are not kept, so a later load would ask the server again instead of
    // finding the broken file.
    EXPECT_FALSE(cache.diskImageExistsWithKey(server.url("/broken.jpg")));
}

// The disk is looked at on a worker: a load returns before the picture's file is read, and
// the picture comes on a later turn of the caller's loop.
TEST(ImageManager, ThePicturesFileIsReadOffTheCallingThread) {
    TempDir dir;
    net::ImageCache cache(dir.path + "/cache");
    net::ImageManager manager(cache);
    const std::string url = "http://school.example/head/1.png";
    const auto picture = checker(5, 3);
    // Its file on a disk that answers only when the test lets it: a pipe, whose opening
    // waits for its writer.
    std::filesystem::create_directories(cache.folder());
    // Opening a pipe for reading blocks until someone opens it for writing. If loadImage read the
    // file on the calling thread, it would be stuck here until the disk thread writes.
    ASSERT_EQ(::mkfifo(cache.pathForKey(url).c_str(), 0600), 0);
    std::atomic<bool> returned{false}, gaveUp{false};
    std::thread disk([&] {
        // A load that reads the file itself is answered after a while all the same.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Waits for loadImage to return before it writes. After 10 seconds it writes anyway, so a
        // load that blocks ends in a failed check and not in a deadlock.
        while (!returned && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        gaveUp = !returned;
        std::ofstream(cache.pathForKey(url), std::ios::binary) << net::encodePNG(picture);
    });
    net::ImagePtr shown;
    auto token = manager.loadImage(url, nullptr, [&](net::ImagePtr i) { shown = std::move(i); });
    // Has to follow loadImage directly: this flag tells the disk thread that the call came back
    // while the file was still unreadable.
    returned = true;
    // Holds whatever the worker is doing, because the picture is handed over only when this
    // thread's loop turns.
    EXPECT_FALSE(shown);
    // The thread uses locals by reference and sets gaveUp, so it must have ended before that flag
    // is read.
    disk.join();
    EXPECT_FALSE(gaveUp) << "the load waited for the picture's file";
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return shown != nullptr; }, 10.0));
    EXPECT_EQ(*shown, picture);
}

TEST(ImageManager, DroppedTokenCallsNothing) {
    TempDir dir;
    FakeHttpServer server;
    // The delay keeps the download unfinished while the token goes out of scope.
    server.enqueueFor("/a.png", Answer::ok(net::encodePNG(checker(2, 2)), "image/png").delay(0.1));
    server.enqueueFor("/witness", Answer::ok("w"));
    net::ImageCache cache(dir.path + "/cache");
    net::ImageManager manager(cache);
    int calls = 0;
    {
        // The view goes away while its picture is on the way.
        auto token = manager.loadImage(
            server.url("/a.png"), nullptr, [&](net::ImagePtr) { ++calls; },
            [&](net::ImagePtr, const std::string&, const std::string&) { ++calls; });
        // Downloaded once the disk was looked at, on a later turn.
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return server.requestCount() == 1; }, 10.0));
    }
    // A blocking call turns the loop, which gives the dropped load a chance to deliver if it were
    // still alive.
    auto witness = net::HttpClient::sendSynchronous(net::HttpRequest(server.url("/witness")));
    EXPECT_TRUE(witness.ok());
    fnd::RunLoop::current().runOnce(0.2);
    // Both callbacks raise the same counter, so zero means neither the view nor the completion was
    // called.
    EXPECT_EQ(calls, 0);
    // Dropping the token ends the load itself and not just its callbacks: the picture was not
    // stored either.
    EXPECT_FALSE(cache.diskImageExistsWithKey(server.url("/a.png")));
}

}  // namespace

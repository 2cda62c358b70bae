/*
 * Builds repeatable pixel patterns and self-deleting scratch folders, so image tests can compare
 * decoded pictures exactly and leave no cache files behind.
 */
#pragma once
// Pictures and a scratch folder for the image tests.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/ui/Image.h"

namespace nettest {

inline ui::Image checker(int w, int h) {
    ui::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            auto* p = img.pixel(x, y);
            bool on = (x + y) % 2 == 0;
            p[0] = on ? 255 : 0;
            // Wraps past 255: x = 26 gives 260, stored as 4.
            p[1] = static_cast<std::uint8_t>(x * 10);
            p[2] = static_cast<std::uint8_t>(y * 10);
            p[3] = 255;
        }
    return img;
}

struct TempDir {
    std::string path;
    TempDir() {
        // Must be a writable array: mkdtemp replaces the X's in place.
        char tmpl[] = "/tmp/net-image-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};

}  // namespace nettest

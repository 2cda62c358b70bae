#include "platform/render/Resample.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using render::detail::Axis;
using render::detail::PixelsRef;
using render::detail::Resampler;

// Premultiplied 32-bit pixels, as cairo keeps them.
struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> bytes;
    Picture(int w, int h) : width(w), height(h), bytes(static_cast<std::size_t>(w) * h * 4, 0) {}
    std::uint8_t* at(int x, int y) { return bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    const std::uint8_t* at(int x, int y) const { return bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4; }
    PixelsRef ref() { return PixelsRef{bytes.data(), width, height, width * 4}; }
};

// A smooth picture: each channel a gentle slope, so that any two good filters agree within a
// level or two wherever they sample it, and a filter that samples the wrong place does not.
Picture gradient(int w, int h, int alpha = 255) {
    Picture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t* px = p.at(x, y);
            px[0] = static_cast<std::uint8_t>(40 + 160 * x / std::max(1, w - 1));
            px[1] = static_cast<std::uint8_t>(30 + 180 * y / std::max(1, h - 1));
            px[2] = static_cast<std::uint8_t>(100 + 60 * (x + y) / std::max(1, w + h - 2));
            px[3] = 255;
            for (int c = 0; c < 3; ++c) px[c] = static_cast<std::uint8_t>(px[c] * alpha / 255);
            px[3] = static_cast<std::uint8_t>(alpha);
        }
    return p;
}

Picture resampled(Picture& from, const Axis& x, const Axis& y) {
    Picture to(x.size(), y.size());
    render::detail::resample(from.ref(), x, y, to.ref());
    return to;
}

// What cairo's own filter for prepared pictures (GOOD) makes of the same.
Picture byCairo(Picture& from, int w, int h) {
    cairo_surface_t* source = cairo_image_surface_create_for_data(from.bytes.data(), CAIRO_FORMAT_ARGB32, from.width,
                                                                  from.height, from.width * 4);
    Picture to(w, h);
    cairo_surface_t* target = cairo_image_surface_create_for_data(to.bytes.data(), CAIRO_FORMAT_ARGB32, w, h, w * 4);
    cairo_t* cr = cairo_create(target);
    cairo_scale(cr, w / static_cast<double>(from.width), h / static_cast<double>(from.height));
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_pattern_destroy(pattern);
    cairo_destroy(cr);
    cairo_surface_destroy(target);
    cairo_surface_destroy(source);
    return to;
}

int largestDifference(const Picture& a, const Picture& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.bytes.size(); ++i) worst = std::max(worst, std::abs(a.bytes[i] - b.bytes[i]));
    return worst;
}

// A picture scaled whole: the sizes a window at 1.35, 1.56, 1.9 and 3.8 gives a scale-2
// picture, a shrink to a third, one pixel onto many, and one side left as it is.
TEST(ResampleTest, AScaledPictureIsWhereCairosFilterPutsItAndKeepsWhatIsOpaqueOpaque) {
    struct Case {
        int fromW, fromH, toW, toH;
    };
    const Case cases[] = {{608, 200, 410, 135}, {608, 200, 474, 156}, {608, 200, 578, 190}, {608, 200, 1155, 380},
                          {90, 60, 30, 20},     {1, 1, 7, 5},         {64, 40, 64, 77}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.fromW) + "x" + std::to_string(c.fromH) + " to " + std::to_string(c.toW) + "x" +
                     std::to_string(c.toH));
        for (int alpha : {255, 128}) {
            Picture from = gradient(c.fromW, c.fromH, alpha);
            const Picture ours = resampled(from, Axis::scaled(c.fromW, c.toW), Axis::scaled(c.fromH, c.toH));
            EXPECT_LE(largestDifference(ours, byCairo(from, c.toW, c.toH)), 3);
            bool premultiplied = true, alphaKept = true;
            for (int y = 0; y < c.toH; ++y)
                for (int x = 0; x < c.toW; ++x) {
                    const std::uint8_t* p = ours.at(x, y);
                    premultiplied = premultiplied && p[0] <= p[3] && p[1] <= p[3] && p[2] <= p[3];
                    alphaKept = alphaKept && (alpha != 255 || p[3] == 255);
                }
            EXPECT_TRUE(premultiplied);
            EXPECT_TRUE(alphaKept);
        }
    }
}

// A stretchable picture of 12 x 10 pixels with caps of 3: corners, edges and middle each of
// one colour, the middle's columns and rows alternating two shades.
Picture parts() {
    Picture p(12, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 12; ++x) {
            const bool edgeX = x < 3 || x >= 9, edgeY = y < 3 || y >= 7;
            std::uint8_t* px = p.at(x, y);
            px[0] = edgeX && edgeY ? 200 : edgeX || edgeY ? 120 : static_cast<std::uint8_t>(x % 2 ? 40 : 60);
            px[1] = static_cast<std::uint8_t>(y % 2 ? 90 : 110);
            px[2] = 30;
            px[3] = 255;
        }
    return p;
}

// Its parts at the device size: the caps keep their pixels at both ends, a tiled middle
// repeats its own pixels from where it starts, and whatever band of rows is made, the rows
// are the same.
TEST(ResampleTest, AStretchablePictureKeepsItsCapsAndRepeatsOrStretchesItsMiddle) {
    Picture from = parts();
    for (bool tile : {false, true}) {
        SCOPED_TRACE(tile ? "tiled" : "stretched");
        const auto x = Axis::stretched(12, 12, 3, 3, 50, tile);
        const auto y = Axis::stretched(10, 10, 3, 3, 31, tile);
        ASSERT_TRUE(x && y);
        const Picture whole = resampled(from, *x, *y);
        for (int row = 0; row < 31; ++row) {
            const int sy = row < 3 ? row : row >= 28 ? row - 21 : -1;
            for (int col = 0; col < 50; ++col) {
                const int sx = col < 3 ? col : col >= 47 ? col - 38 : -1;
                if (sx >= 0 && sy >= 0) {
                    EXPECT_EQ(std::vector<std::uint8_t>(whole.at(col, row), whole.at(col, row) + 4),
                              std::vector<std::uint8_t>(from.at(sx, sy), from.at(sx, sy) + 4))
                        << col << "," << row;
                }
                if (tile && sx < 0 && sy < 0) {
                    const int tx = 3 + (col - 3) % 6, ty = 3 + (row - 3) % 4;
                    EXPECT_EQ(std::vector<std::uint8_t>(whole.at(col, row), whole.at(col, row) + 4),
                              std::vector<std::uint8_t>(from.at(tx, ty), from.at(tx, ty) + 4))
                        << col << "," << row;
                }
            }
        }
        for (int band : {1, 5, 32}) {
            Picture banded(50, 31);
            Resampler rows(from.ref(), *x, *y);
            for (int j = 0; j < 31; j += band) rows.rows(j, std::min(31, j + band), banded.at(0, j), 50 * 4);
            EXPECT_EQ(banded.bytes, whole.bytes) << "bands of " << band;
        }
    }
    // Scaled whole first (a window at 1.35 shrinks a scale-2 picture): the device caps stay
    // whole pixels of the shrunk picture.
    const auto shrunk = Axis::stretched(12, 8, 2, 2, 40, false);
    ASSERT_TRUE(shrunk);
    const Axis whole = Axis::scaled(12, 8);
    for (int d : {0, 1, 38, 39}) {
        const int w = d < 2 ? d : d - 32;
        EXPECT_EQ(shrunk->run(d).first, whole.run(w).first) << d;
        EXPECT_EQ(shrunk->run(d).count, whole.run(w).count) << d;
    }
    EXPECT_FALSE(Axis::stretched(12, 12, -1, 3, 40, false));
}

// Caps wider than the picture, or than the device pixels it takes, shrink in proportion:
// each end takes only its own cap's pixels, and what lies between has none.
TEST(ResampleTest, CapsThatDoNotFitShrinkAndLeaveNoMiddle) {
    struct Case {
        int resampled, cap, to;
        int endsAt;  // the device pixels of the first cap
    };
    for (const Case c : {Case{12, 3, 4, 2}, Case{12, 7, 40, 7}, Case{12, 7, 8, 4}}) {
        SCOPED_TRACE(std::to_string(c.cap) + " of " + std::to_string(c.resampled) + " onto " + std::to_string(c.to));
        const auto axis = Axis::stretched(12, c.resampled, c.cap, c.cap, c.to, false);
        ASSERT_TRUE(axis);
        ASSERT_EQ(axis->size(), c.to);
        const int sourceCap = std::min(c.cap, c.resampled / 2);
        for (int d = 0; d < c.to; ++d) {
            const Axis::Run& run = axis->run(d);
            if (d < c.endsAt) {
                EXPECT_GT(run.count, 0) << d;
                EXPECT_LE(run.first + run.count, sourceCap) << d;
            } else if (d >= c.to - c.endsAt) {
                EXPECT_GT(run.count, 0) << d;
                EXPECT_GE(run.first, c.resampled - sourceCap) << d;
            } else {
                EXPECT_EQ(run.count, 0) << d;
            }
        }
    }
}

}  // namespace

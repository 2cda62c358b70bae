/*
 * Checks the picture comparison that the rendering tests rely on. Each test writes a grey
 * reference PNG into its own temporary folder, compares an actual picture with it, and then looks
 * at both the verdict and the picture file left under the output path for that name.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/image/ImageCodec.h"
#include "support/render/ImageCompare.h"
#include "support/store/TempDir.h"

#include <fstream>

namespace {

ui::Image grey(int w, int h, std::uint8_t level) {
    ui::Image img(w, h, 2);
    // Steps by four bytes, one RGBA pixel at a time; w and h are pixels, whatever the scale of 2.
    for (std::size_t i = 0; i < img.rgba.size(); i += 4) {
        img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = level;
        img.rgba[i + 3] = 255;
    }
    return img;
}

class ImageCompareTest : public ::testing::Test {
protected:
    std::string reference(const ui::Image& img) {
        std::string path = dir_.file("reference.png");
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary) << net::encodePNG(img);
        return path;
    }
    campus_test::TempDir dir_;
};

TEST_F(ImageCompareTest, ToleranceAndShareOfDifferingPixels) {
    // 100 x 100 pixels; the limits allow 0.2 % (20 pixels) beyond a delta of 24.
    const ui::Image base = grey(100, 100, 200);
    struct Case {
        const char* what;
        int pixels;
        int delta;
        bool matches;
    };
    // Both limits are inclusive: a delta of 24 passes on all 10000 pixels, and 20 pixels at 50
    // pass where 21 fail.
    for (const Case& c : {Case{"identical", 0, 0, true}, Case{"all within tolerance", 10000, 24, true},
                          Case{"few beyond", 20, 50, true}, Case{"too many beyond", 21, 50, false}}) {
        SCOPED_TRACE(c.what);
        ui::Image actual = base;
        // Changes green alone, so one channel is enough to make a pixel differ. 200 + 50 = 250
        // still fits a byte.
        for (int i = 0; i < c.pixels; ++i)
            actual.rgba[static_cast<std::size_t>(i) * 4 + 1] += static_cast<std::uint8_t>(c.delta);
        std::string name = std::string("compare-") + (c.matches ? "match" : "mismatch");
        // Cases share output names, so a file from an earlier case or run would upset the
        // existence check.
        std::filesystem::remove(campus_test::outputPathFor(name));
        auto result = campus_test::matchesReference(actual, reference(base), name);
        EXPECT_EQ(static_cast<bool>(result), c.matches) << result.message();
        // Only a failure leaves the actual picture for a person to look at.
        EXPECT_EQ(std::filesystem::exists(campus_test::outputPathFor(name)), !c.matches);
        if (!c.matches) {
            auto written = campus_test::readPNG(campus_test::outputPathFor(name));
            ASSERT_TRUE(written);
            // Zero tolerance: the saved picture must be the actual one exactly, not the reference.
            EXPECT_EQ(campus_test::compareImages(*written, actual, 0).differing, 0u);
        }
    }
}

TEST_F(ImageCompareTest, SizeMismatchAndMissingReferenceFail) {
    auto wrongSize = campus_test::matchesReference(grey(10, 12, 0), reference(grey(10, 10, 0)), "compare-size");
    EXPECT_FALSE(wrongSize);
    // The message must name the actual picture's size, width first.
    EXPECT_NE(std::string(wrongSize.message()).find("10x12"), std::string::npos);
    auto missing = campus_test::matchesReference(grey(10, 10, 0), dir_.file("nothing.png"), "compare-missing");
    EXPECT_FALSE(missing);
    EXPECT_TRUE(std::filesystem::exists(campus_test::outputPathFor("compare-missing")));
}

}  // namespace

#pragma once
// Compares a rendered picture with a stored reference PNG. Glyph edges may differ a
// little between font and library builds, so a pixel counts as different only beyond a
// per-channel tolerance, and a small fraction of different pixels is allowed. When the
// pictures do not match (or the reference is missing) the actual picture is written
// under the build folder's render-output/ for a person to look at.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/ui/Image.h"

namespace campus_test {

struct CompareLimits {
    int channelTolerance = 24;            // largest difference of one channel (0..255) that is the same
    double maxDifferingFraction = 0.002;  // share of pixels allowed to differ beyond it
};

struct ImageDifference {
    bool sameSize = false;
    std::size_t differing = 0;  // pixels beyond the tolerance
    std::size_t total = 0;
    int maxDelta = 0;  // largest channel difference seen
};

ImageDifference compareImages(const ui::Image& actual, const ui::Image& expected, int channelTolerance);

// The PNG file decoded, or nullopt when missing or not a picture.
std::optional<ui::Image> readPNG(const std::string& path);

// Where a picture called `name` goes for inspection (render-output/<name>.png).
std::string outputPathFor(const std::string& name);
// Writes it there and returns the path ("" when it could not be written).
std::string writeOutput(const ui::Image& image, const std::string& name);

::testing::AssertionResult matchesReference(const ui::Image& actual, const std::string& referencePath,
                                            const std::string& name, const CompareLimits& limits = {});

}  // namespace campus_test

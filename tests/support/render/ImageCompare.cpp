/*
 * Judges a drawn picture against a stored one by counting the pixels beyond a tolerance and
 * holding that count against a share of the whole. matchesReference drives the rest: readPNG
 * supplies the expected picture, compareImages the counts, and writeOutput runs on the way to a
 * failure, so a match writes nothing. The output folder is the one thing the functions share, and
 * a later picture of the same name replaces the earlier one there.
 */
#include "support/render/ImageCompare.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/image/ImageCodec.h"

namespace campus_test {

ImageDifference compareImages(const ui::Image& actual, const ui::Image& expected, int channelTolerance) {
    ImageDifference d;
    d.sameSize = actual.width == expected.width && actual.height == expected.height && actual.hasPixels() &&
                 expected.hasPixels();
    // The counts stay at zero here, so a caller has to look at sameSize before it reads them; the
    // loop below indexes both buffers by one size.
    if (!d.sameSize) return d;
    d.total = static_cast<std::size_t>(actual.width) * static_cast<std::size_t>(actual.height);
    for (std::size_t i = 0; i < d.total; ++i) {
        int worst = 0;
        // Alpha counts like the colours. With a tolerance of 24, channel differences of 3, 30, 0
        // and 0 make one differing pixel, not several, and lift maxDelta to at least 30.
        for (int c = 0; c < 4; ++c)
            worst = std::max(worst, std::abs(int(actual.rgba[i * 4 + c]) - int(expected.rgba[i * 4 + c])));
        d.maxDelta = std::max(d.maxDelta, worst);
        if (worst > channelTolerance) ++d.differing;
    }
    return d;
}

std::optional<ui::Image> readPNG(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return net::decodeImage(bytes);
}

std::string outputPathFor(const std::string& name) {
    return (std::filesystem::path(CAMPUS_RENDER_OUTPUT_DIR) / (name + ".png")).string();
}

std::string writeOutput(const ui::Image& image, const std::string& name) {
    std::string path = outputPathFor(name);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::string bytes = net::encodePNG(image);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the stream is tested brings out a write error that would otherwise pass
    // unseen when the stream closes.
    return !bytes.empty() && out.flush() ? path : std::string();
}

::testing::AssertionResult matchesReference(const ui::Image& actual, const std::string& referencePath,
                                            const std::string& name, const CompareLimits& limits) {
    auto expected = readPNG(referencePath);
    std::ostringstream why;
    if (!expected) {
        why << "no reference picture at " << referencePath;
    } else {
        // At the default share of 0.002 a picture of 100 by 100 pixels passes with 20 differing
        // pixels and fails with 21.
        ImageDifference d = compareImages(actual, *expected, limits.channelTolerance);
        if (!d.sameSize) {
            why << "size " << actual.width << "x" << actual.height << " differs from the reference's "
                << expected->width << "x" << expected->height;
        } else if (static_cast<double>(d.differing) > limits.maxDifferingFraction * static_cast<double>(d.total)) {
            why << d.differing << " of " << d.total << " pixels differ by more than " << limits.channelTolerance
                << " (largest difference " << d.maxDelta << ")";
        } else {
            return ::testing::AssertionSuccess();
        }
    }
    std::string written = writeOutput(actual, name);
    why << "; the actual picture is at " << (written.empty() ? "(could not be written)" : written);
    return ::testing::AssertionFailure() << why.str();
}

}  // namespace campus_test

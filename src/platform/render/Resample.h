#pragma once
// A picture scaled onto device pixels by a separable filter of our own, for the pictures
// prepared at their device size (PreparedPictures.h). cairo's filter for the same (GOOD)
// costs hundreds of instructions a pixel, the first frame of a screen paying for all its
// pictures; this one takes each side apart, a few taps a pixel, and makes a row that is
// the same as one made before (a stretched edge, a repeating middle) by copying it.
//
// The filter is cairo's: enlarging, or shrinking by no more than a quarter, is linear
// between the two nearest pixels; shrinking more averages the pixels each device pixel
// covers. Edges are padded (the picture's border pixels go on), and a stretchable picture's
// parts are filtered apart, each padded at its own edges.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace render::detail {

// How one side of a picture maps onto device pixels: for each device pixel the run of
// source pixels it takes and their weights, in fixed point.
class Axis {
public:
    // The weights of a device pixel add up to this: a byte times it, summed, fits 16 bits.
    static constexpr int kOne = 256;

    // A side of `from` pixels onto `to` device pixels.
    static Axis scaled(int from, int to);
    // A stretchable picture's side of `from` pixels: scaled whole onto `resampled` pixels
    // first, then its caps (in those pixels) kept at each end of `to` device pixels and its
    // middle stretched, or repeated from the middle's start when `tile`. Caps wider than
    // either size shrink in proportion there, on whole pixels (the middle has none). None
    // for a negative cap.
    static std::optional<Axis> stretched(int from, int resampled, int capStart, int capEnd, int to, bool tile);

    int size() const { return static_cast<int>(runs_.size()); }
    struct Run {
        int first = 0;       // the first source pixel
        int count = 0;       // how many follow from it (0: the device pixel stays transparent)
        std::size_t at = 0;  // where its weights start in weights()
    };
    const Run& run(int i) const { return runs_[static_cast<std::size_t>(i)]; }
    const std::uint16_t* weights(const Run& r) const { return weights_.data() + r.at; }

    // Every device pixel's taps (source pixel, weight) in one table, the thread's own kept
    // for the next side: a side is made in a first frame, where new memory for each device
    // pixel (or for each side, its pages new to the process) costs more than the filtering.
    struct Taps {
        std::vector<std::pair<int, double>> taps;
        std::vector<std::size_t> ends;  // where each device pixel's taps end
        std::size_t size() const { return ends.size(); }
        std::size_t begin(std::size_t d) const { return d == 0 ? 0 : ends[d - 1]; }
        // Adds to the device pixel under way; the same source pixel again adds to its weight.
        void add(int pixel, double weight);
        void next() { ends.push_back(taps.size()); }
        void clear() { taps.clear(), ends.clear(); }
    };

private:
    // Appends the taps of a side of `from` pixels onto `to` device pixels.
    static void scaledTaps(int from, int to, Taps& out);
    static Axis fromTaps(const Taps& taps);
    std::vector<Run> runs_;
    std::vector<std::uint16_t> weights_;
};

// Premultiplied 32-bit pixels (cairo's ARGB32).
struct PixelsRef {
    std::uint8_t* data = nullptr;
    int width = 0, height = 0, stride = 0;
};

// Makes the rows of a picture scaled through the axes, in any bands of rows; what it works
// in stays with the thread, so a thread runs one at a time.
class Resampler {
public:
    Resampler(const PixelsRef& source, const Axis& x, const Axis& y);
    // Writes the target rows [from, to), each x.size() pixels, `stride` bytes apart.
    void rows(int from, int to, std::uint8_t* out, std::size_t stride);

private:
    static constexpr std::size_t kMade = 16;
    const std::uint8_t* filtered(int sourceRow);
    bool sameRun(int a, int b) const;
    PixelsRef source_;
    const Axis& x_;
    const Axis& y_;
    int width_ = 0;
    std::size_t rowBytes_ = 0, padded_ = 0;
    bool identity_ = false;
    int slots_ = 4;
    std::vector<int> filteredIn_;
    std::array<int, kMade> madeRow_{};
    std::size_t nextMade_ = 0;
};

// Scales `source` onto all of `target`, whose size is at least x.size() by y.size().
void resample(const PixelsRef& source, const Axis& x, const Axis& y, const PixelsRef& target);

}  // namespace render::detail

#include "platform/render/Resample.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace render::detail {

namespace {

// Shrinking by more than this takes the average of what a device pixel covers.
constexpr double kLinearDown = 0.75;

// Rows are summed in blocks of this many bytes: loops the compiler makes vector code of.
constexpr std::size_t kBlock = 16;

// A pixel's four bytes, and the same in 16 bits each, where a weighted sum of them fits.
using Bytes = std::uint8_t __attribute__((vector_size(4)));
using Lanes = std::uint16_t __attribute__((vector_size(8)));
// Two neighbouring pixels, the same.
using Pair = std::uint8_t __attribute__((vector_size(8)));
using Wide = std::uint16_t __attribute__((vector_size(16)));

// sums = half a unit + weight × row, over `blocks` blocks.
void startWeighted(std::uint16_t* __restrict sums, const std::uint8_t* __restrict row, std::uint16_t weight,
                   std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, sums += kBlock, row += kBlock)
        for (std::size_t i = 0; i < kBlock; ++i) sums[i] = static_cast<std::uint16_t>(Axis::kOne / 2 + weight * row[i]);
}

// sums += weight × row.
void addWeighted(std::uint16_t* __restrict sums, const std::uint8_t* __restrict row, std::uint16_t weight,
                 std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, sums += kBlock, row += kBlock)
        for (std::size_t i = 0; i < kBlock; ++i) sums[i] = static_cast<std::uint16_t>(sums[i] + weight * row[i]);
}

// out = (half a unit + wa × a + wb × b) as bytes: the sums of two rows in one pass.
void weightedPair(std::uint8_t* __restrict out, const std::uint8_t* __restrict a, std::uint16_t wa,
                  const std::uint8_t* __restrict b, std::uint16_t wb, std::size_t blocks) {
    for (std::size_t n = 0; n < blocks; ++n, a += kBlock, b += kBlock, out += kBlock)
        for (std::size_t i = 0; i < kBlock; ++i)
            out[i] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(Axis::kOne / 2 + wa * a[i] + wb * b[i]) >> 8);
}

// The sums back to bytes.
void pack(std::uint8_t* __restrict out, const std::uint16_t* __restrict sums, std::size_t blocks) {
    for (std::size_t b = 0; b < blocks; ++b, sums += kBlock, out += kBlock)
        for (std::size_t i = 0; i < kBlock; ++i) out[i] = static_cast<std::uint8_t>(sums[i] >> 8);
}

}  // namespace

void Axis::Taps::add(int pixel, double weight) {
    if (weight <= 0) return;
    const std::size_t start = ends.empty() ? 0 : ends.back();
    if (taps.size() > start && taps.back().first == pixel) taps.back().second += weight;
    else taps.emplace_back(pixel, weight);
}

void Axis::scaledTaps(int from, int to, Taps& out) {
    const auto n = static_cast<std::size_t>(std::max(0, to));
    if (from <= 0 || to <= 0) {
        out.ends.insert(out.ends.end(), n, out.taps.size());
        return;
    }
    const double s = static_cast<double>(to) / from;
    const auto pixel = [from](double i) { return static_cast<int>(std::clamp(i, 0.0, from - 1.0)); };
    for (int d = 0; d < to; ++d) {
        if (s > kLinearDown) {
            const double p = (d + 0.5) / s - 0.5, i = std::floor(p), f = p - i;
            out.add(pixel(i), 1 - f);
            out.add(pixel(i + 1), f);
        } else {
            const double a = d / s, b = (d + 1) / s;
            for (double i = std::floor(a); i < b; ++i) out.add(pixel(i), std::min(b, i + 1) - std::max(a, i));
        }
        out.next();
    }
}

namespace {

// What a thread makes its sides in, kept for the next: whole, its parts, and the result.
struct TapScratch {
    Axis::Taps whole, part, out;
    std::vector<std::pair<int, double>> sorted;
    std::vector<int> weights;
};

TapScratch& tapScratch() {
    thread_local TapScratch s;
    return s;
}

}  // namespace

Axis Axis::fromTaps(const Taps& all) {
    Axis axis;
    axis.runs_.reserve(all.size());
    axis.weights_.reserve(all.taps.size());
    std::vector<std::pair<int, double>>& taps = tapScratch().sorted;
    std::vector<int>& w = tapScratch().weights;
    for (std::size_t d = 0; d < all.size(); ++d) {
        taps.assign(all.taps.begin() + static_cast<std::ptrdiff_t>(all.begin(d)),
                    all.taps.begin() + static_cast<std::ptrdiff_t>(all.ends[d]));
        std::sort(taps.begin(), taps.end());
        double total = 0;
        for (const auto& [pixel, weight] : taps) total += weight;
        Run run;
        run.at = axis.weights_.size();
        if (taps.empty() || total <= 0) {
            axis.runs_.push_back(run);
            continue;
        }
        run.first = taps.front().first;
        w.assign(static_cast<std::size_t>(taps.back().first - run.first + 1), 0);
        for (const auto& [pixel, weight] : taps)
            w[static_cast<std::size_t>(pixel - run.first)] += static_cast<int>(std::lround(weight / total * kOne));
        // The rounding's rest goes to the heaviest, so an opaque picture stays opaque.
        int sum = 0;
        for (int v : w) sum += v;
        *std::max_element(w.begin(), w.end()) += kOne - sum;
        std::size_t start = 0, end = w.size();
        while (w[start] == 0) ++start;
        while (w[end - 1] == 0) --end;
        run.first += static_cast<int>(start);
        run.count = static_cast<int>(end - start);
        axis.weights_.insert(axis.weights_.end(), w.begin() + static_cast<std::ptrdiff_t>(start),
                             w.begin() + static_cast<std::ptrdiff_t>(end));
        axis.runs_.push_back(run);
    }
    return axis;
}

Axis Axis::scaled(int from, int to) {
    Taps& taps = tapScratch().out;
    taps.clear();
    scaledTaps(from, to, taps);
    return fromTaps(taps);
}

std::optional<Axis> Axis::stretched(int from, int resampled, int capStart, int capEnd, int to, bool tile) {
    if (capStart < 0 || capEnd < 0) return std::nullopt;
    // Caps wider than the room shrink in proportion, on whole pixels.
    const auto fit = [capStart, capEnd](int room) {
        if (capStart + capEnd <= room) return std::pair(capStart, capEnd);
        const int start = static_cast<int>(std::lround(static_cast<double>(capStart) * room / (capStart + capEnd)));
        return std::pair(start, room - start);
    };
    const auto [srcStart, srcEnd] = fit(resampled);
    const auto [dstStart, dstEnd] = fit(to);
    TapScratch& scratch = tapScratch();
    Taps &whole = scratch.whole, &local = scratch.part, &out = scratch.out;
    whole.clear();
    out.clear();
    scaledTaps(from, resampled, whole);
    const int src[4] = {0, srcStart, resampled - srcEnd, resampled}, dst[4] = {0, dstStart, to - dstEnd, to};
    // Each device pixel's taps, the parts in order; a part the picture has no pixels for
    // leaves its device pixels transparent.
    for (int part = 0; part < 3; ++part) {
        const int srcLength = src[part + 1] - src[part], dstLength = dst[part + 1] - dst[part];
        if (dstLength <= 0) continue;
        if (srcLength <= 0) {
            for (int d = 0; d < dstLength; ++d) out.next();
            continue;
        }
        local.clear();
        if (tile && part == 1) {
            for (int d = 0; d < dstLength; ++d) {
                local.taps.emplace_back(d % srcLength, 1.0);
                local.next();
            }
        } else {
            scaledTaps(srcLength, dstLength, local);
        }
        for (std::size_t d = 0; d < static_cast<std::size_t>(dstLength); ++d) {
            for (std::size_t k = local.begin(d); k < local.ends[d]; ++k) {
                const auto [j, w] = local.taps[k];
                const auto row = static_cast<std::size_t>(src[part] + j);
                for (std::size_t m = whole.begin(row); m < whole.ends[row]; ++m)
                    out.taps.emplace_back(whole.taps[m].first, w * whole.taps[m].second);
            }
            out.next();
        }
    }
    return fromTaps(out);
}

namespace {

// What a thread's resampling works in, kept with the thread: no new memory for a picture.
struct Scratch {
    std::vector<std::uint8_t> filtered;  // source rows filtered along x, a slot each
    std::vector<std::uint8_t> made;      // target rows made lately, for rows that repeat
    std::vector<std::uint16_t> sums;
};

Scratch& scratch() {
    thread_local Scratch s;
    return s;
}

}  // namespace

Resampler::Resampler(const PixelsRef& source, const Axis& x, const Axis& y)
    : source_(source),
      x_(x),
      y_(y),
      width_(x.size()),
      rowBytes_(static_cast<std::size_t>(std::max(0, x.size())) * 4),
      padded_((rowBytes_ + kBlock - 1) / kBlock * kBlock) {
    identity_ = source.width == width_;
    for (int i = 0; i < width_ && identity_; ++i) identity_ = x.run(i).count == 1 && x.run(i).first == i;
    // The taps of a target row move down the source: a few slots hold the rows it takes.
    int taps = 1;
    for (int j = 0; j < y.size(); ++j) taps = std::max(taps, y.run(j).count);
    while (slots_ < taps) slots_ *= 2;
    filteredIn_.assign(static_cast<std::size_t>(slots_), -1);
    madeRow_.fill(-1);
    Scratch& s = scratch();
    s.filtered.resize(static_cast<std::size_t>(slots_) * padded_);
    s.made.resize(kMade * padded_);
    s.sums.resize(padded_);
}

const std::uint8_t* Resampler::filtered(int r) {
    const auto slot = static_cast<std::size_t>(r & (slots_ - 1));
    std::uint8_t* const row = scratch().filtered.data() + slot * padded_;
    if (filteredIn_[slot] == r) return row;
    filteredIn_[slot] = r;
    const std::uint8_t* in = source_.data + static_cast<std::size_t>(r) * static_cast<std::size_t>(source_.stride);
    if (identity_) {
        std::memcpy(row, in, rowBytes_);
        return row;
    }
    std::uint8_t* out = row;
    const int last = source_.width - 1;
    for (int i = 0; i < width_; ++i, out += 4) {
        const Axis::Run& run = x_.run(i);
        const std::uint16_t* w = x_.weights(run);
        const std::uint8_t* p = in + static_cast<std::size_t>(run.first) * 4;
        if (run.count == 2 || (run.count == 1 && run.first < last)) {
            // Enlarging and light shrinking take one or two neighbours: both pixels in one
            // load and one multiply, the same sums as the loop below.
            Pair pixels;
            std::memcpy(&pixels, p, 8);
            const std::uint16_t a = w[0], b = run.count == 2 ? w[1] : 0;
            const Wide v = __builtin_convertvector(pixels, Wide) * Wide{a, a, a, a, b, b, b, b};
            const Lanes sum = __builtin_shufflevector(v, v, 0, 1, 2, 3) + __builtin_shufflevector(v, v, 4, 5, 6, 7) +
                              Axis::kOne / 2;
            const Bytes made = __builtin_convertvector(sum >> 8, Bytes);
            std::memcpy(out, &made, 4);
            continue;
        }
        Lanes sum = Lanes{} + Axis::kOne / 2;
        for (int k = 0; k < run.count; ++k, p += 4) {
            Bytes pixel;
            std::memcpy(&pixel, p, 4);
            sum += __builtin_convertvector(pixel, Lanes) * w[k];
        }
        const Bytes made = run.count == 0 ? Bytes{} : __builtin_convertvector(sum >> 8, Bytes);
        std::memcpy(out, &made, 4);
    }
    return row;
}

bool Resampler::sameRun(int a, int b) const {
    const Axis::Run &p = y_.run(a), &q = y_.run(b);
    return p.first == q.first && p.count == q.count &&
           std::equal(y_.weights(p), y_.weights(p) + p.count, y_.weights(q));
}

void Resampler::rows(int from, int to, std::uint8_t* out, std::size_t stride) {
    Scratch& s = scratch();
    const std::size_t blocks = padded_ / kBlock;
    for (int j = from; j < std::min(to, y_.size()); ++j, out += stride) {
        const Axis::Run& run = y_.run(j);
        if (run.count == 0) {
            std::memset(out, 0, rowBytes_);
            continue;
        }
        // A row with the taps and weights of one made lately is a copy of it: the rows of a
        // stretched edge, of a repeating middle.
        std::size_t kept = kMade;
        for (std::size_t k = 0; k < kMade && kept == kMade; ++k)
            if (madeRow_[k] >= 0 && sameRun(madeRow_[k], j)) kept = k;
        if (kept < kMade) {
            std::memcpy(out, s.made.data() + kept * padded_, rowBytes_);
            continue;
        }
        std::uint8_t* made = s.made.data() + nextMade_ * padded_;
        const std::uint16_t* w = y_.weights(run);
        if (run.count == 1) {
            std::memcpy(made, filtered(run.first), rowBytes_);
        } else if (run.count == 2) {
            const std::uint8_t* a = filtered(run.first);
            weightedPair(made, a, w[0], filtered(run.first + 1), w[1], blocks);
        } else {
            startWeighted(s.sums.data(), filtered(run.first), w[0], blocks);
            for (int k = 1; k < run.count; ++k) addWeighted(s.sums.data(), filtered(run.first + k), w[k], blocks);
            pack(made, s.sums.data(), blocks);
        }
        madeRow_[nextMade_] = j;
        nextMade_ = (nextMade_ + 1) % kMade;
        std::memcpy(out, made, rowBytes_);
    }
}

void resample(const PixelsRef& source, const Axis& x, const Axis& y, const PixelsRef& target) {
    if (target.width < x.size() || target.height < y.size()) return;
    Resampler(source, x, y).rows(0, y.size(), target.data, static_cast<std::size_t>(target.stride));
}

}  // namespace render::detail

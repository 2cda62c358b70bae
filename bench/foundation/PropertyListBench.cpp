// Reading a property list as the program reads its files at every start: a dictionary of
// `n` keys of the kinds the user defaults hold (texts, flags, numbers, a short list each
// tenth), as written by the program.
//
// And the worst a file of ours may hold, of 1 and 10 MB, read from the disk as a start reads
// it: what each costs in time and in memory (the peak resident size over what the process
// held before, the file's bytes read included), refused or read.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "platform/foundation/Allocator.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/ProcessMemory.h"
#include "support/foundation/PropertyLists.h"

namespace {

std::string defaultsLike(int keys) {
    fnd::ValueMap map;
    for (int i = 0; i < keys; ++i) {
        const std::string n = std::to_string(i);
        switch (i % 10) {
        case 0: map["faces" + n] = fnd::ValueList{"[微笑]", "[大笑]", "[再见]", 3, 4.5}; break;
        case 1:
        case 2: map["flag" + n] = i % 2 == 0; break;
        case 3: map["count" + n] = i * 7; break;
        default: map["line" + n] = "最后更新: 2026/3/2 08:" + n; break;
        }
    }
    return *fnd::toPropertyList(fnd::Value(std::move(map)));
}

void ParsePropertyList(benchmark::State& state) {
    const std::string xml = defaultsLike(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto value = fnd::parsePropertyList(xml);
        if (!value) state.SkipWithError("did not parse");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(ParsePropertyList)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- the worst files

using testsupport::inPlist;
using testsupport::repeated;
namespace bp = testsupport::bplist;
namespace markup = testsupport::markup;

constexpr std::size_t kMB = 1 << 20;

// As many of `part` as fill `size` bytes.
std::size_t fill(std::size_t size, std::size_t part) { return std::max<std::size_t>(1, size / part); }

// A dictionary of as many keys as the bound lets be read, its keys and texts as long as
// `size` bytes allow.
std::string xmlDictionaryAtTheBound(std::size_t size) {
    const std::size_t entries = fnd::kMaxPropertyListObjects / 2 - 1;
    const std::size_t each = std::max<std::size_t>(16, size / entries / 2 - 20);
    std::string body = "<dict>";
    body.reserve(size + 1024);
    for (std::size_t i = 0; i < entries; ++i) {
        std::string key = std::to_string(i);
        key.resize(each, 'k');
        body += "<key>" + key + "</key><string>" + std::string(each, 'v') + "</string>";
    }
    return inPlist(body + "</dict>");
}

// Binary: arrays referring `times` times each to the next, as many as fill `size`.
std::string binarySharedArrays(std::size_t size) {
    constexpr std::uint32_t kLevels = 20;
    return testsupport::sharedBinaryArrays(kLevels, static_cast<std::uint32_t>(fill(size, kLevels * 4)));
}

// Binary: one text referred to as often as the bound on bytes lets it be built.
std::string binarySharedText(std::size_t size) {
    const std::size_t text = std::min(size, 8 * kMB);
    const auto times = static_cast<std::uint32_t>(fnd::kMaxPropertyListTextBytes / text);
    return testsupport::binaryList(
        {bp::array(std::vector<std::uint32_t>(times, 1)), bp::ascii(std::string(text, 'x'))});
}

// Binary: a dictionary of as many distinct keys as the bound lets be read, sharing one value.
std::string binaryDictionaryAtTheBound(std::size_t size) {
    const std::size_t entries = fnd::kMaxPropertyListObjects / 2 - 1;
    const std::size_t each = std::max<std::size_t>(16, size / entries - 16);
    std::vector<std::uint32_t> keys, values(entries, 1);
    std::vector<std::string> objects{"", bp::ascii("value")};
    for (std::size_t i = 0; i < entries; ++i) {
        keys.push_back(static_cast<std::uint32_t>(objects.size()));
        std::string key = std::to_string(i);
        key.resize(each, 'k');
        objects.push_back(bp::ascii(key));
    }
    objects[0] = bp::dict(keys, values);
    return testsupport::binaryList(objects);
}

std::string randomBytes(std::size_t size) {
    std::mt19937 random(20260302);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xFF);
    return out;
}

struct Worst {
    const char* name;
    std::function<std::string(std::size_t)> make;
};
const Worst kWorst[] = {
    {"xml_nul_in_array_tags", [](std::size_t n) { return inPlist(repeated(std::string("<array\0>", 8), fill(n, 8))); }},
    {"xml_arrays_never_closed", [](std::size_t n) { return inPlist(repeated("<array>", fill(n, 7))); }},
    {"xml_small_objects",
     [](std::size_t n) { return inPlist("<array>" + repeated("<true/>", fill(n, 7)) + "</array>"); }},
    {"xml_character_references",
     [](std::size_t n) { return inPlist("<string>" + repeated("&#x4E2D;", fill(n, 8)) + "</string>"); }},
    // libxml2 takes no text of 10,000,000 bytes or more.
    {"xml_one_text",
     [](std::size_t n) {
         return inPlist("<string>" + std::string(std::min<std::size_t>(n, 9999000), 'x') + "</string>");
     }},
    {"xml_dictionary_at_the_bound", xmlDictionaryAtTheBound},
    // What libxml2 builds at a cost past the square of its size before a callback is called.
    {"xml_dtd_enumerated_values", [](std::size_t n) { return markup::enumeratedValues(fill(n, 9)); }},
    {"xml_dtd_default_attributes", [](std::size_t n) { return markup::defaultAttributes(1000, fill(n, 9)); }},
    {"xml_dtd_content_model", [](std::size_t n) { return markup::contentModel(n); }},
    {"xml_attributes", [](std::size_t n) { return markup::attributes(fill(n, 12)); }},
    {"xml_namespace_declarations", [](std::size_t n) { return markup::attributes(fill(n, 18), "xmlns:n"); }},
    // What the look before the parser passes over longest: markup in comments, one after another.
    {"xml_comments_of_markup",
     [](std::size_t n) { return inPlist("<array>" + repeated("<!--<a b='1' c=\"2\">-->", fill(n, 24)) + "</array>"); }},
    // Texts of odd bytes and references, each read as U+FFFD: three bytes for one or more.
    {"xml_odd_bytes_in_a_text",
     [](std::size_t n) {
         return inPlist("<string>" + std::string(std::min<std::size_t>(n, 9999000), '\xFF') + "</string>");
     }},
    {"xml_odd_references",
     [](std::size_t n) { return inPlist("<string>" + repeated("&#0;", fill(n, 4)) + "</string>"); }},
    // UTF-16, made UTF-8 before it is read: small objects, as the most elements.
    {"xml_utf16_small_objects",
     [](std::size_t n) {
         return testsupport::utf16(inPlist("<array>" + repeated("<true/>", fill(n / 2, 7)) + "</array>"));
     }},
    {"binary_shared_arrays", binarySharedArrays},
    {"binary_lone_surrogates",
     [](std::size_t n) { return testsupport::binaryList({bp::utf16(std::u16string(fill(n, 2), u'\xD800'))}); }},
    {"binary_shared_text", binarySharedText},
    {"binary_dictionary_at_the_bound", binaryDictionaryAtTheBound},
    {"random_bytes", randomBytes},
};

void ReadWorstPropertyList(benchmark::State& state, const Worst& worst) {
    fnd::mapLargeBlocksApart();
    const std::string bytes = worst.make(static_cast<std::size_t>(state.range(0)) * kMB);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("campus-bench-" + std::to_string(::getpid()) + ".plist")).string();
    if (!fnd::writeFileAtomically(path, bytes, 0600)) state.SkipWithError("cannot write the file");
    fnd::Log::Quiet quiet;  // a list read with its texts mended says so each time
    std::size_t peak = 0;
    bool read = false;
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        testsupport::resetPeak();
        const std::size_t before = testsupport::residentBytes();
        state.ResumeTiming();
        auto value = fnd::readPropertyList(path, &error);
        read = value.has_value();
        benchmark::DoNotOptimize(value);
        value.reset();
        state.PauseTiming();
        const std::size_t after = testsupport::peakResidentBytes();
        peak = std::max(peak, after - std::min(before, after));
        state.ResumeTiming();
    }
    std::filesystem::remove(path);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.SetLabel(read ? "read" : error.substr(path.size() + 2, 60));
}

const bool kRegistered = [] {
    for (const Worst& w : kWorst)
        benchmark::RegisterBenchmark((std::string("ReadWorstPropertyList/") + w.name).c_str(), ReadWorstPropertyList, w)
            ->Arg(1)
            ->Arg(10)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    return true;
}();

}  // namespace

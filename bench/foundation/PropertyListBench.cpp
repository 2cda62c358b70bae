// Reading a property list as the program reads its files at every start: a dictionary of
// `n` keys of the kinds the user defaults hold (texts, flags, numbers, a short list each
// tenth), as written by the program. The nesting is measured on the bytes before the library
// reads them: its cost is what this adds over the same run before that check.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/foundation/PropertyList.h"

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
    return fnd::toPropertyListXml(fnd::Value(std::move(map)));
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

}  // namespace

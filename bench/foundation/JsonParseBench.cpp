// fnd::parseJson on an array of objects, the shape of the services' list answers, at
// three sizes: the time per byte stays the same as the text grows. Beside it, the
// library's DOM parse with a depth callback (how the depth used to be bounded), whose
// time grows with the square of the size on this shape.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/foundation/Json.h"

namespace {

// About `bytes` of {"resHea":{...},"rows":[{...},{...},...]}.
std::string listAnswer(std::size_t bytes) {
    std::string s = R"({"resHea":{"ErrorCode":"SUCCESS","ErrorMsg":""},"rows":[)";
    for (int i = 0; s.size() < bytes; ++i) {
        const std::string n = std::to_string(i);
        if (i) s += ',';
        s += R"({"kcid":"K)" + n + R"(","kcmc":"高等数学 Advanced Mathematics )" + n +
             R"(","xf":3.5,"xs":64,"jsxm":"Teacher Name","skdd":"Room A-)" + n +
             R"(","sfkt":"1","bz":null,"zc":[1,2,3,4,5,6,7,8]})";
    }
    s += R"(],"str":"done"})";
    return s;
}

void ParseJson(benchmark::State& state) {
    const std::string text = listAnswer(static_cast<std::size_t>(state.range(0)) << 20);
    for (auto _ : state) {
        auto value = fnd::parseJson(text);
        if (!value) state.SkipWithError("did not parse");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// Long enough for several runs at 16 MB: a single one mostly measures the first touch of
// fresh memory.
BENCHMARK(ParseJson)->Arg(1)->Arg(4)->Arg(16)->MinTime(2)->Unit(benchmark::kMillisecond);

void DomParseWithDepthCallback(benchmark::State& state) {
    using json = nlohmann::json;
    const std::string text = listAnswer(static_cast<std::size_t>(state.range(0)) << 19);
    for (auto _ : state) {
        json j = json::parse(text, [](int depth, json::parse_event_t, json&) { return depth <= 512; });
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
// In half megabytes: 0.5, 2 and 8 MB.
BENCHMARK(DomParseWithDepthCallback)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

}  // namespace

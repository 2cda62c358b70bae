// What breaking text into lines costs: the longest school notice of the local school at the
// width the notice screens give it, by word and by character, and a label showing it that
// is measured and drawn again and again (a table's layout and every frame ask it for its
// lines at the same width).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <string>

#include "local-school/LocalSchool.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

namespace {

constexpr double kNoticeWidth = 206;
const ui::Font kNoticeFont = ui::Font::systemFont(15);

const std::string& longestNotice() {
    static const std::string text = [] {
        std::string longest;
        for (const std::string& body : localschool::sampleData().schoolNotices) {
            const std::string content = nlohmann::json::parse(body).value("content", "");
            if (ui::decodeUtf8(content).size() > ui::decodeUtf8(longest).size()) longest = content;
        }
        return longest;
    }();
    return text;
}

void LayOutLongestNotice(benchmark::State& state, ui::LineBreakMode mode) {
    const std::string& text = longestNotice();
    for (auto _ : state) benchmark::DoNotOptimize(ui::TextMetrics::lines(text, kNoticeFont, kNoticeWidth, mode));
    state.counters["lines"] = static_cast<double>(ui::TextMetrics::lines(text, kNoticeFont, kNoticeWidth, mode).size());
}
BENCHMARK_CAPTURE(LayOutLongestNotice, word, ui::LineBreakMode::WordWrap)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(LayOutLongestNotice, char, ui::LineBreakMode::CharWrap)->Unit(benchmark::kMicrosecond);

void MeasureAndDrawNoticeLabel(benchmark::State& state, ui::LineBreakMode mode) {
    ui::Label label(ui::Rect(0, 0, kNoticeWidth, 200));
    label.setFont(kNoticeFont);
    label.setNumberOfLines(0);
    label.setLineBreakMode(mode);
    label.setText(longestNotice());
    for (auto _ : state) {
        benchmark::DoNotOptimize(label.sizeThatFits(ui::Size{kNoticeWidth, 0}));
        benchmark::DoNotOptimize(label.displayedLines());
    }
}
BENCHMARK_CAPTURE(MeasureAndDrawNoticeLabel, word, ui::LineBreakMode::WordWrap)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(MeasureAndDrawNoticeLabel, char, ui::LineBreakMode::CharWrap)->Unit(benchmark::kMicrosecond);

}  // namespace

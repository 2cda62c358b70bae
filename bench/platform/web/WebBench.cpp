// The web view with a 200 KB article whose ten pictures are already in the image cache: from
// the answer's bytes to the first frame drawn (read in its character set, checked, parsed,
// laid out and drawn at scale 2; a long page shows its first part while the rest is read),
// the whole page read after it, and a scroll by one screen drawn again. Run it on one core:
//   taskset -c 2 build/release/bench/platform/web/bench_web
#include <benchmark/benchmark.h>

#include <unistd.h>

#include "platform/foundation/RunLoop.h"
#include "platform/image/ImageCache.h"
#include "platform/render/Renderer.h"
#include "platform/ui/WebView.h"
#include "platform/web/Engine.h"

namespace {

constexpr const char* kBase = "http://school.example/news/";
constexpr double kScreen = 499;  // the reader's web view: 568 - 20 - 49 points

std::string article() {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\">"
        "<title>校园新闻</title><style>body{margin:0;padding:12px 14px;font-size:16px;line-height:1.6;color:#333}"
        "h2{font-size:17px;color:#1d6b3a;border-left:4px solid #2e9b57;padding-left:8px}"
        "table{border-collapse:collapse;width:100%}td,th{border:1px solid #cfd8d3;padding:5px}"
        ".caption{font-size:13px;color:#777;text-align:center}a{color:#1a66c2}</style></head><body>"
        "<h1>我校举办第十二届校园科技文化节</h1>";
    for (int section = 0; html.size() < 200 * 1024; ++section) {
        html += "<h2>第" + std::to_string(section + 1) + "部分 活动安排与说明</h2>";
        if (section % 3 == 0 && section / 3 < 10)
            html += "<img src=\"" + std::to_string(section / 3) +
                    ".png\" width=\"292\" height=\"146\"><p class=\"caption\">图为活动现场（党委宣传部 摄）</p>";
        for (int p = 0; p < 4; ++p)
            html += "<p>为期两周的科技文化节今日开幕，共设学术报告、创新作品展、科普讲座、创客马拉松等八个板块，"
                    "吸引了全校两万余名师生参与。The festival opens today with talks, exhibitions and workshops "
                    "for every college. 各学院请按照安排组织学生参加，并做好宣传和记录工作。</p>";
        html += "<table><tr><th>时间</th><th>内容</th><th>地点</th></tr><tr><td>周一</td><td>开幕式</td>"
                "<td>图书馆报告厅</td></tr><tr><td>周三</td><td>作品展</td><td>学生活动中心</td></tr></table>"
                "<p>详情请见<a href=\"" + std::to_string(section + 2) + ".html\">下一篇</a>。</p>";
    }
    return html + "</body></html>";
}

struct Reader {
    std::shared_ptr<ui::WebView> web;
    std::string html = article();

    Reader() {
        (void)fnd::RunLoop::main();
        static const bool ready = [] {
            char folder[] = "/tmp/bench-web-XXXXXX";
            static net::ImageCache cache(std::string(mkdtemp(folder)) + "/Images");
            static net::ImageManager manager(cache);
            for (int i = 0; i < 10; ++i) {
                auto picture = std::make_shared<ui::Image>(640, 320);
                for (std::size_t b = 0; b < picture->rgba.size(); ++b)
                    picture->rgba[b] = static_cast<std::uint8_t>(b % 4 == 3 ? 255 : (b * (i + 3)) % 251);
                cache.storeImage(picture, kBase + std::to_string(i) + ".png", false);
            }
            web::install(manager);
            return true;
        }();
        (void)ready;
        web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, kScreen));
        web->setScalesPageToFit(true);
    }
    web::PageEngine& engine() { return *dynamic_cast<web::PageEngine*>(web->engine()); }
    // From the answer's bytes to the page on show, as the engine does on the run loop.
    void show() {
        web->loadHTMLStringBaseURL(html, std::string(kBase) + "1.html");
        fnd::RunLoop::main().runUntil([&] { return engine().page() != nullptr; }, 10.0);
    }
    // The rest of the load (a long page is read whole after its first part shows).
    void finish() { fnd::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10.0); }
    ui::Image frame() {
        render::Options options;
        options.scale = 2;
        options.size = ui::Size{320, kScreen};
        return render::renderView(web, options);
    }
};

void BM_AnswerToFirstFrame(benchmark::State& state) {
    Reader reader;
    for (auto _ : state) {
        reader.show();
        benchmark::DoNotOptimize(reader.frame());
        state.PauseTiming();
        reader.finish();
        // A fresh view each time, as the reader screen makes.
        reader.web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, kScreen));
        reader.web->setScalesPageToFit(true);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(reader.html.size());
}
BENCHMARK(BM_AnswerToFirstFrame)->Unit(benchmark::kMillisecond);

// The whole article read and laid out (the turn after the first frame).
void BM_WholePage(benchmark::State& state) {
    Reader reader;
    for (auto _ : state) {
        reader.show();
        reader.finish();
        state.PauseTiming();
        reader.web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, kScreen));
        reader.web->setScalesPageToFit(true);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholePage)->Unit(benchmark::kMillisecond);

void BM_ScrollByAScreen(benchmark::State& state) {
    Reader reader;
    reader.show();
    reader.finish();
    const double bottom = reader.web->scrollView()->maximumContentOffset().y;
    double y = 0;
    for (auto _ : state) {
        y = y + kScreen > bottom ? 0 : y + kScreen;
        reader.web->scrollView()->setContentOffset({0, y});
        benchmark::DoNotOptimize(reader.frame());
    }
}
BENCHMARK(BM_ScrollByAScreen)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

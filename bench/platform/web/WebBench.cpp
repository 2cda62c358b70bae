// The web view with a 200 KB article whose ten pictures are already in the image cache: from
// the answer's bytes to the first frame drawn (read in its character set, checked, parsed,
// laid out and drawn at scale 2; a long page shows its first part while the rest is read),
// the whole page read after it, and a scroll by one screen drawn again (at 2 and 3.8). Then
// the main thread's longest hold while a page is read and laid out on the worker, for that
// article, a long ordinary one and the hostile pages that once held the whole program (goal:
// one frame, 16 ms), with the time to the page's first frame (goal for the article: 50 ms).
// Last, the memory that stays when the article is opened and closed again and again.
// Run it on two cores (the main thread and the worker):
//   taskset -c 2,3 build/ci/bench/platform/web/bench_web
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "platform/foundation/Allocator.h"
#include "platform/foundation/Dispatch.h"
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
            html +=
                "<p>为期两周的科技文化节今日开幕，共设学术报告、创新作品展、科普讲座、创客马拉松等八个板块，"
                "吸引了全校两万余名师生参与。The festival opens today with talks, exhibitions and workshops "
                "for every college. 各学院请按照安排组织学生参加，并做好宣传和记录工作。</p>";
        html +=
            "<table><tr><th>时间</th><th>内容</th><th>地点</th></tr><tr><td>周一</td><td>开幕式</td>"
            "<td>图书馆报告厅</td></tr><tr><td>周三</td><td>作品展</td><td>学生活动中心</td></tr></table>"
            "<p>详情请见<a href=\"" +
            std::to_string(section + 2) + ".html\">下一篇</a>。</p>";
    }
    return html + "</body></html>";
}

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// An ordinary long article: some 40,000 characters of text, 300 pictures (in the cache) and
// a table of 300 rows.
std::string longArticle() {
    std::string html =
        "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
        "content=\"width=device-width\"><style>td{border:1px solid #ccc;padding:3px}</style></head><body>";
    for (int i = 0; i < 300; ++i)
        html += "<p>第" + std::to_string(i) +
                "段：学校召开本学期工作会议，部署教学、科研与学生工作，要求各单位抓好落实。"
                "The meeting set out the term's work.</p><img src=\"" +
                std::to_string(10 + i) + ".png\" width=\"292\" height=\"146\">";
    html += "<table>";
    for (int r = 0; r < 300; ++r)
        html += "<tr><td>" + std::to_string(r) + "</td><td>计算机学院</td><td>优秀</td><td>2026-05-01</td></tr>";
    return html + "</table></body></html>";
}

struct HostilePage {
    const char* name;
    std::string html;
};

// The article, a long one, and the pages a probe served as the school's articles, at their
// size (under every cap but the budget's).
const std::vector<HostilePage>& pages() {
    static const std::vector<HostilePage> all = [] {
        std::vector<HostilePage> out;
        std::string rules;
        for (int i = 0; i < 9900; ++i) rules += ".c" + std::to_string(i) + " div span{color:red}";
        out.push_back({"article", article()});
        out.push_back({"long-article", longArticle()});
        out.push_back({"tables-20-deep", repeat("<table><tr><td>", 20) + "字" + repeat("</td></tr></table>", 20)});
        out.push_back({"tables-100-deep", repeat("<table><tr><td>", 100) + "字" + repeat("</td></tr></table>", 100)});
        out.push_back({"colspan-2147483647", "<table><tr><td colspan=\"2147483647\">字</td></tr></table>"});
        out.push_back(
            {"rules-over-elements", "<style>" + rules + "</style>" + repeat("<div><span>字</span></div>", 30000)});
        out.push_back({"spans-100000", "<p>" + repeat("<span>w</span>", 100000) + "</p>"});
        return out;
    }();
    return all;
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
            for (int i = 10; i < 310; ++i)
                cache.storeImage(std::make_shared<ui::Image>(64, 32), kBase + std::to_string(i) + ".png", false);
            web::install(manager);
            return true;
        }();
        (void)ready;
        web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, kScreen));
        web->setScalesPageToFit(true);
    }
    web::PageEngine& engine() { return *dynamic_cast<web::PageEngine*>(web->engine()); }
    // From the answer's bytes to the page on show, as the engine does on the run loop. False
    // when no page showed in time (a frame then draws nothing).
    bool show() {
        web->loadHTMLStringBaseURL(html, std::string(kBase) + "1.html");
        fnd::RunLoop::main().runUntil([&] { return engine().page() != nullptr; }, 10.0);
        return engine().page() != nullptr;
    }
    // The rest of the load (a long page is read whole after its first part shows). False when
    // it did not end in time.
    bool finish() {
        fnd::RunLoop::main().runUntil([&] { return !web->isLoading(); }, 10.0);
        return !web->isLoading();
    }
    ui::Image frame(double scale = 2) {
        render::Options options;
        options.scale = scale;
        options.size = ui::Size{320, kScreen};
        return render::renderView(web, options);
    }
};

// A fresh view, as the reader screen makes one for each article; the page of the one before
// is taken apart on the worker before the next timing starts, as it is long done by the
// time the student taps the next row.
void freshView(Reader& reader) {
    reader.web = std::make_shared<ui::WebView>(ui::Rect(0, 0, 320, kScreen));
    reader.web->setScalesPageToFit(true);
    fnd::drainQueuesForTesting();
}

long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

void BM_AnswerToFirstFrame(benchmark::State& state) {
    Reader reader;
    long faults = 0;
    for (auto _ : state) {
        const long before = minorFaults();
        const bool shown = reader.show();
        benchmark::DoNotOptimize(reader.frame());
        faults += minorFaults() - before;
        state.PauseTiming();
        if (!shown || !reader.finish()) {
            state.SkipWithError("the article did not show");
            break;
        }
        freshView(reader);
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(reader.html.size());
    // Memory first touched in the timed part: a heap that gave its pages back pays here.
    state.counters["page_faults"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_AnswerToFirstFrame)->Unit(benchmark::kMillisecond);

// The whole article read and laid out (the turn after the first frame).
void BM_WholePage(benchmark::State& state) {
    Reader reader;
    for (auto _ : state) {
        const bool read = reader.show() && reader.finish();
        state.PauseTiming();
        if (!read) {
            state.SkipWithError("the article was not read");
            break;
        }
        freshView(reader);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_WholePage)->Unit(benchmark::kMillisecond);

void BM_ScrollByAScreen(benchmark::State& state) {
    Reader reader;
    const double bottom = reader.show() && reader.finish() ? reader.web->scrollView()->maximumContentOffset().y : 0;
    if (bottom < kScreen) {
        state.SkipWithError("the article is not a screen long");
        return;
    }
    double y = 0;
    for (auto _ : state) {
        y = y + kScreen > bottom ? 0 : y + kScreen;
        reader.web->scrollView()->setContentOffset({0, y});
        benchmark::DoNotOptimize(reader.frame(static_cast<double>(state.range(0)) / 100));
    }
}
// At 2 and at a 4K display's 3.8 pixels a point.
BENCHMARK(BM_ScrollByAScreen)->ArgName("scale_x100")->Arg(200)->Arg(380)->Unit(benchmark::kMillisecond);

// A page from its markup to its end (shown or given up), the run loop turned by hand: the
// load call (the kit keeps the markup in its history, the engine takes a copy for the
// worker), the longest turn of the main thread after it, the time to the page's first
// frame (when it shows) and to its end. A turn that ran something counts whole; the waits
// between turns do not.
void BM_MainThreadHold(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const HostilePage& page = pages()[static_cast<std::size_t>(state.range(0))];
    Reader reader;
    double call = 0, hold = 0, firstFrame = 0, end = 0, shown = 0;
    for (auto _ : state) {
        freshView(reader);
        const auto start = Clock::now();
        auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
        reader.web->loadHTMLStringBaseURL(page.html, std::string(kBase) + "1.html");
        call = std::max(call, ms(Clock::now() - start));
        bool framed = false;
        while (reader.web->isLoading() || reader.engine().isLayingOut()) {
            const auto turn = Clock::now();
            if (fnd::RunLoop::main().runOnce(0)) hold = std::max(hold, ms(Clock::now() - turn));
            else std::this_thread::sleep_for(std::chrono::microseconds(100));
            if (!framed && reader.engine().page()) {
                benchmark::DoNotOptimize(reader.frame());
                framed = true;
                firstFrame = ms(Clock::now() - start);
            }
        }
        end = ms(Clock::now() - start);
        shown = reader.engine().page() ? 1 : 0;
    }
    state.SetLabel(page.name);
    state.counters["call_ms"] = call;
    state.counters["hold_ms"] = hold;
    state.counters["first_frame_ms"] = firstFrame;
    state.counters["end_ms"] = end;
    state.counters["shown"] = shown;
    state.counters["KB"] = static_cast<double>(page.html.size()) / 1024;
}
BENCHMARK(BM_MainThreadHold)->DenseRange(0, 6)->Iterations(3)->Unit(benchmark::kMillisecond);

// Resident memory as the program holds it: what the heaps keep free counts, as it does there.
double residentKilobytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / 1024;
}

// The article opened in the reader and closed again 200 times, as a student reads the news:
// read whole, its first screen drawn at a 4K window's scale (its pictures made at their size
// on the device, then copied), the view let go. Run in a process of its own with the
// allocator as the program has it (main() keeps freed memory for the timings): prints the
// resident memory after the first ten opens (which make what stays for the process: fonts,
// caches filling) and after the last.
constexpr int kOpens = 200, kFirstOpens = 10;
constexpr const char* kArticleMemoryFlag = "--article-memory";

int articleMemory() {
    fnd::mapLargeBlocksApart();  // as the program's start sets it
    Reader reader;
    double afterFirst = 0;
    for (int i = 0; i < kOpens; ++i) {
        if (!reader.show() || !reader.finish()) return 1;
        benchmark::DoNotOptimize(reader.frame(3.8));
        render::waitForPictures(10);
        benchmark::DoNotOptimize(reader.frame(3.8));
        freshView(reader);
        if (i + 1 == kFirstOpens) afterFirst = residentKilobytes();
    }
    std::printf("%.0f %.0f\n", afterFirst, residentKilobytes());
    return 0;
}

// What stays per open after the first ten: goal under 25 KB.
void BM_ArticleOpenedAndClosed(benchmark::State& state) {
    double afterFirst = 0, atEnd = 0;
    for (auto _ : state) {
        const std::string command = "/proc/" + std::to_string(::getpid()) + "/exe " + kArticleMemoryFlag;
        FILE* child = ::popen(command.c_str(), "r");
        const bool read = child && std::fscanf(child, "%lf %lf", &afterFirst, &atEnd) == 2;
        if ((child ? ::pclose(child) : -1) != 0 || !read) {
            state.SkipWithError("the article did not show");
            return;
        }
    }
    state.counters["opens"] = kOpens;
    state.counters["resident_MB_after_10"] = afterFirst / 1024;
    state.counters["resident_MB_at_end"] = atEnd / 1024;
    state.counters["KB_per_open"] = (atEnd - afterFirst) / (kOpens - kFirstOpens);
}
BENCHMARK(BM_ArticleOpenedAndClosed)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::string(argv[1]) == kArticleMemoryFlag) return articleMemory();
    // Keep freed memory in the process, as a running program's heap does: otherwise each
    // iteration pays the page faults of a heap the previous one gave back.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

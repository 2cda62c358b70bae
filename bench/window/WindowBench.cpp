// The desktop window's costs, each on a virtual X display (Xvfb) of its own:
// - a window frame (drawing the key window at the scale the window has and showing it) for
//   every screen of the demo walk, timed by the program itself at each snapshot step
//   (--frame-times): its CPU time on its longest path (the drawing thread's, and what the band
//   of rows another thread drew beside it took longer), the wall clock's beside it. The walk runs
//   on displays of the common sizes, the window fitted to each (1366 x 768: scale 1.35,
//   1920 x 1080: 1.90, 3840 x 2160: 3.80), once at `--scale 2` and once resized by hand to a
//   size no integer scale fits; each figure is named by its display and scale. A screen's
//   figure is its slowest frame: of the frames the walk's steps drew on the way to it (the
//   first frames of a screen, that pay for what it draws first) and of the 20 at its step;
//   beside it, 3 blank frames drawn after those (one white view the window's size, in the
//   same bands, shown): what writing a frame's pixels takes on the machine at the time;
// - a table scrolled by one row's height, and a key typed into a field, each drawn again
//   (their CPU column: one core), at the fitted scales and at scale 2;
// - the program's own CPU time while its window stays open at rest for ten seconds.
// Half a 60 Hz frame, 8 ms, is a frame's budget, every frame's; under 1 % of a core the
// window's at rest. Run in an optimised build: build/ci/bench/window/bench_window
// (--benchmark_filter=DemoWalk plays only the walks; CAMPUS_BENCH_WALK_SIZES=1366x768 only
// the walks on those displays, 1024x1400-scale-2 only that one).
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

#include "chat-server/Process.h"
#include "chat-server/ProsodyServer.h"
#include "local-school/LocalSchool.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/window/DesktopWindow.h"
#include "xvfb/Xvfb.h"

namespace {

std::string temporaryFolder() {
    char tmpl[] = "/tmp/campus-bench-window-XXXXXX";
    return ::mkdtemp(tmpl) ? tmpl : "/tmp/campus-bench-window";
}

struct FrameTime {
    double wall = 0, cpu = 0;
};
// A screen of the walk: the frames drawn on the way to it (since the last snapshot step, as
// the walk's steps brought it), then the frames drawn at its snapshot step.
struct ScreenTimes {
    std::string name;
    double scale = 0;
    std::vector<FrameTime> frames;
    std::size_t arriving = 0;  // the first frames, drawn on the way
    // Blank frames drawn after those at the step: one white view, what writing a frame's
    // pixels took on the machine then.
    std::vector<FrameTime> blank;
    double blankMedian() const {
        std::vector<double> cpu;
        for (const auto& t : blank) cpu.push_back(t.cpu);
        if (cpu.empty()) return 0;
        std::nth_element(cpu.begin(), cpu.begin() + static_cast<std::ptrdiff_t>(cpu.size() / 2), cpu.end());
        return cpu[cpu.size() / 2];
    }
    // Where a frame was drawn, for the summary.
    std::string where(std::size_t i) const {
        const bool early = i < arriving;
        return std::string(early ? "on the way" : "at rest") + ", frame " +
               std::to_string(early ? i + 1 : i - arriving + 1) + " of " +
               std::to_string(early ? arriving : frames.size() - arriving);
    }
};

// A display to play the walk on: its size, the window's scale (0: fitted to the display) and
// the size the window is then dragged to (none: it stays as it opened).
struct WalkDisplay {
    int width = 0, height = 0;
    int scale = 0;
    int resizedWidth = 0, resizedHeight = 0;
    std::string label() const {
        std::string l = std::to_string(width) + "x" + std::to_string(height);
        if (scale > 0) l += "-scale-" + std::to_string(scale);
        if (resizedWidth > 0) l += "-resized-" + std::to_string(resizedWidth) + "x" + std::to_string(resizedHeight);
        return l;
    }
};

// The demo walk in a window; each screen's frame times in seconds, in the walk's order.
std::vector<ScreenTimes> demoWalkFrameTimes(const WalkDisplay& size, std::string* error) {
    xvfb::Display display(size.width, size.height);
    if (!display.ok()) {
        *error = display.error();
        return {};
    }
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    auto chat = localschool::startChat(data, error);
    if (!chat) return {};
    const std::string root = temporaryFolder();
    std::filesystem::create_directories(root + "/documents");
    std::ofstream(root + "/settings.json") << school.settingsJSON(chat.get());
    std::vector<std::string> command{"env",           "DISPLAY=" + display.name(),
                                     CAMPUS_PROGRAM,  "--window",
                                     "--config",      root + "/settings.json",
                                     "--documents",   root + "/documents",
                                     "--walk",        CAMPUS_DEMO_WALK,
                                     "--snapshots",   root + "/snapshots",
                                     "--frame-times", root + "/frames.txt",
                                     "--exit-after",  "600"};
    if (size.scale > 0) command.insert(command.end(), {"--scale", std::to_string(size.scale)});
    const int pid = chatserver::startProgram(command, root + "/campus.log");
    if (size.resizedWidth > 0) {
        // Dragged to its size as soon as it shows, long before the walk's first snapshot.
        const auto window = display.findWindow("campus", 30);
        if (!window || !display.xdotool({"windowsize", *window, std::to_string(size.resizedWidth),
                                         std::to_string(size.resizedHeight)})) {
            *error = "the window could not be resized";
            chatserver::stopProgram(pid);
            return {};
        }
    }
    // The window stays open after the walk: it is done when every snapshot step is timed.
    std::size_t steps = 0;
    {
        std::ifstream walk(CAMPUS_DEMO_WALK);
        for (std::string line; std::getline(walk, line);) steps += line.rfind("snapshot ", 0) == 0;
    }
    std::vector<ScreenTimes> screens;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < deadline) {
        screens.clear();
        std::ifstream in(root + "/frames.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            ScreenTimes screen;
            words >> screen.name >> screen.scale;
            bool blank = false;
            for (std::string word; words >> word;) {
                FrameTime t;
                if (word == "|") screen.arriving = screen.frames.size();
                else if (word == "||") blank = true;
                else if (std::sscanf(word.c_str(), "%lf/%lf", &t.wall, &t.cpu) == 2)
                    (blank ? screen.blank : screen.frames).push_back(t);
            }
            if (screen.frames.size() > screen.arriving) screens.push_back(std::move(screen));
        }
        if (screens.size() >= steps) break;
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            *error = "the walk ended early; see " + root + "/campus.log";
            return {};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    }
    chatserver::stopProgram(pid);
    if (screens.size() < steps) *error = "the walk did not finish in time";
    else std::filesystem::remove_all(root);
    return screens;
}

std::string scaleText(double scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", scale);
    return text;
}

// A list of news rows (a title and a summary each) in a window on its own display.
class Rows : public ui::TableRows {
public:
    Rows() {
        std::vector<ui::Row> rows;
        for (int i = 0; i < 200; ++i)
            rows.push_back(
                ui::Row{.kind = ui::reusedCell<ui::TableViewCell>("row"), .configure = [i](ui::TableViewCell& c) {
                            c.textLabel()->setText("关于做好本学期期中教学检查工作的通知 " + std::to_string(i));
                            c.textLabel()->setFont(ui::Font::boldSystemFont(17));
                        }});
        setRows(std::move(rows));
    }
};

// A window on a display of its own showing the rows under a field on a stretchable picture,
// as the login form has it. Arguments: the display's width and height, and the window's
// scale (0: fitted to the display, as the program opens it).
struct RowsWindow {
    xvfb::Display display;
    std::unique_ptr<window::DesktopWindow> desktop;
    std::shared_ptr<ui::Window> window = std::make_shared<ui::Window>();
    std::shared_ptr<Rows> rows = std::make_shared<Rows>();
    std::shared_ptr<ui::TableView> table = std::make_shared<ui::TableView>(ui::Rect(0, 124, 320, 395));
    std::shared_ptr<ui::TextField> field = std::make_shared<ui::TextField>(ui::Rect(28, 84, 264, 24));

    explicit RowsWindow(benchmark::State& state)
        : display(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))) {
        if (!display.ok()) {
            state.SkipWithError(display.error().c_str());
            return;
        }
        ::setenv("DISPLAY", display.name().c_str(), 1);
        (void)fnd::RunLoop::main();
        std::string error;
        desktop = window::DesktopWindow::open({static_cast<int>(state.range(2)), "campus-bench"}, &error);
        if (!desktop) {
            state.SkipWithError(error.c_str());
            return;
        }
        window->makeKeyAndVisible();
        auto box = std::make_shared<ui::ImageView>(ui::Rect(8, 70, 304, 52));
        box->setImage(ui::Image::named("denglu6.png")->resizableImageWithCapInsets({10, 10, 10, 10}));
        window->addSubview(box);
        window->addSubview(field);
        table->setRowHeight(60);
        table->setDataSource(rows.get());
        table->setDelegate(rows.get());
        window->addSubview(table);
        table->reloadData();
        desktop->frames().frame(true);
        state.counters["scale"] = desktop->frames().options().scale;
    }
    ~RowsWindow() {
        desktop.reset();
        ui::Application::reset();
    }
};

void windowSizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"width", "height", "scale"});
    b->Args({1366, 768, 0});
    b->Args({1920, 1080, 0});
    b->Args({3840, 2160, 0});
    b->Args({1024, 1400, 2});
}

void BM_WindowScrollByOneRow(benchmark::State& state) {
    RowsWindow w(state);
    if (!w.desktop) return;
    double y = 0;
    for (auto _ : state) {
        y = y + 60 > 60 * 150 ? 0 : y + 60;
        w.table->setContentOffset(ui::Point{0, y});
        if (!w.desktop->frames().frame()) state.SkipWithError("the scroll drew no frame");
    }
}
BENCHMARK(BM_WindowScrollByOneRow)->Apply(windowSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// A character typed into the focused field and the frame it marks.
void BM_WindowKeyTyped(benchmark::State& state) {
    RowsWindow w(state);
    if (!w.desktop) return;
    w.field->becomeFirstResponder();
    for (auto _ : state) {
        if (w.field->text().size() > 20) w.field->setText("");
        w.field->insertText("7");
        if (!w.desktop->frames().frame()) state.SkipWithError("the key drew no frame");
    }
}
BENCHMARK(BM_WindowKeyTyped)->Apply(windowSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

double cpuSeconds(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(in)), {});
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string skip;
    for (int i = 0; i < 11; ++i) fields >> skip;  // state ... cmajflt
    double user = 0, system = 0;
    fields >> user >> system;
    return (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

void BM_WindowAtRest(benchmark::State& state) {
    xvfb::Display display;
    if (!display.ok()) {
        state.SkipWithError(display.error().c_str());
        return;
    }
    auto data = localschool::sampleData();
    data.completeProfile();
    localschool::LocalSchool school(data);
    std::string error;
    auto chat = localschool::startChat(data, &error);
    if (!chat) {
        state.SkipWithError(error.c_str());
        return;
    }
    const std::string root = temporaryFolder();
    std::filesystem::create_directories(root + "/documents");
    std::ofstream(root + "/settings.json") << school.settingsJSON(chat.get());
    localschool::writeSavedSession(root + "/documents", data);
    const int pid = chatserver::startProgram(
        {"env", "DISPLAY=" + display.name(), CAMPUS_PROGRAM, "--window", "--config", root + "/settings.json",
         "--documents", root + "/documents", "--exit-after", "120"},
        root + "/campus.log");
    // The tabs on screen, then a while for what they load to arrive.
    if (!school.waitForOperation("ververify_B", 60)) {
        state.SkipWithError("the tab container was not reached");
        chatserver::stopProgram(pid);
        return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));
    double share = 0;
    for (auto _ : state) {
        const double before = cpuSeconds(pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (cpuSeconds(pid) - before) / elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100;
    chatserver::stopProgram(pid);
    std::filesystem::remove_all(root);
}
BENCHMARK(BM_WindowAtRest)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    (void)fnd::RunLoop::main();
    // The demo walk's screens become one benchmark each (their frames timed by the program),
    // unless a filter leaves them out (read before the library takes its flags out of argv).
    bool walk = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_filter=", 0) == 0 &&
            std::string(argv[i]).find("DemoWalk") == std::string::npos)
            walk = false;
    benchmark::Initialize(&argc, argv);
    if (walk) {
        std::vector<WalkDisplay> sizes{
            {1366, 768}, {1920, 1080}, {3840, 2160}, {1024, 1400, 2}, {1024, 1400, 0, 500, 900}};
        if (const char* only = std::getenv("CAMPUS_BENCH_WALK_SIZES")) {
            // Comma-separated labels; a display's size alone names every walk on it.
            std::vector<std::string> wanted;
            std::istringstream list(only);
            for (std::string item; std::getline(list, item, ',');) wanted.push_back(item);
            std::erase_if(sizes, [&](const WalkDisplay& d) {
                const std::string label = d.label();
                return std::none_of(wanted.begin(), wanted.end(),
                                    [&](const std::string& w) { return label == w || label.rfind(w + "-", 0) == 0; });
            });
        }
        std::vector<std::string> summary;
        for (const WalkDisplay& size : sizes) {
            std::string error;
            const auto screens = demoWalkFrameTimes(size, &error);
            if (!error.empty()) {
                std::cerr << "bench_window: " << size.label() << ": " << error << "\n";
                // A walk that did not play through is an error of the run, not screens missing from it.
                benchmark::RegisterBenchmark(("BM_DemoWalkFrame/" + size.label()).c_str(),
                                             [error](benchmark::State& state) {
                                                 state.SkipWithError(error.c_str());
                                                 for (auto _ : state) {
                                                 }
                                             })
                    ->Iterations(1);
            }
            // The time is the frame's CPU time on its longest path (the drawing thread's, and
            // what the other band's thread took longer); the wall clock's, which
            // also holds the display taking the frame and whatever else the machine runs, is
            // the counter beside it. A screen's figure is its slowest frame, the first included.
            const ScreenTimes* slowest = nullptr;
            std::size_t slowestFrame = 0, frames = 0;
            std::vector<std::string> overBudget;
            std::vector<double> blanks;
            for (const auto& screen : screens) {
                std::size_t worst = 0;
                for (std::size_t i = 0; i < screen.frames.size(); ++i) {
                    const double cpu = screen.frames[i].cpu;
                    if (cpu > screen.frames[worst].cpu) worst = i;
                    if (cpu > 0.008) {
                        char line[200];
                        std::snprintf(line, sizeof line,
                                      "    over 8 ms: %s, %s, %.2f ms (wall %.2f ms; the blank frame %.2f ms)",
                                      screen.name.c_str(), screen.where(i).c_str(), cpu * 1000,
                                      screen.frames[i].wall * 1000, screen.blankMedian() * 1000);
                        overBudget.push_back(line);
                    }
                }
                frames += screen.frames.size();
                for (const auto& t : screen.blank) blanks.push_back(t.cpu);
                if (!slowest || screen.frames[worst].cpu > slowest->frames[slowestFrame].cpu)
                    slowest = &screen, slowestFrame = worst;
                benchmark::RegisterBenchmark(
                    ("BM_DemoWalkFrame/" + size.label() + "@" + scaleText(screen.scale) + "/" + screen.name).c_str(),
                    [times = screen.frames, worst, arriving = screen.arriving,
                     blank = screen.blankMedian()](benchmark::State& state) {
                        std::size_t i = 0;
                        double wall = 0, slowestOnTheWay = 0;
                        for (auto _ : state) {
                            const FrameTime& t = times[i++ % times.size()];
                            state.SetIterationTime(t.cpu);
                            wall += t.wall;
                        }
                        for (std::size_t k = 0; k < arriving; ++k)
                            slowestOnTheWay = std::max(slowestOnTheWay, times[k].cpu);
                        state.counters["wall_ms"] = wall * 1000 / static_cast<double>(i);
                        state.counters["frames_on_the_way"] = static_cast<double>(arriving);
                        state.counters["slowest_on_the_way_ms"] = slowestOnTheWay * 1000;
                        state.counters["first_at_rest_ms"] = times[arriving].cpu * 1000;
                        state.counters["slowest_ms"] = times[worst].cpu * 1000;
                        state.counters["blank_ms"] = blank * 1000;
                    })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(static_cast<benchmark::IterationCount>(screen.frames.size()))
                    ->UseManualTime();
            }
            if (slowest) {
                char line[256];
                std::snprintf(line, sizeof line,
                              "  %-28s scale %s: slowest %s %.2f ms (%s, wall %.2f ms); %zu of %zu frames over 8 ms",
                              size.label().c_str(), scaleText(slowest->scale).c_str(), slowest->name.c_str(),
                              slowest->frames[slowestFrame].cpu * 1000, slowest->where(slowestFrame).c_str(),
                              slowest->frames[slowestFrame].wall * 1000, overBudget.size(), frames);
                summary.push_back(line);
                if (!blanks.empty()) {
                    // What the machine took to write a frame's pixels through the walk.
                    std::sort(blanks.begin(), blanks.end());
                    const auto at = [&](double q) {
                        return blanks[static_cast<std::size_t>(q * static_cast<double>(blanks.size() - 1))] * 1000;
                    };
                    std::snprintf(line, sizeof line,
                                  "    a blank frame (one white view, the same bands, shown): median %.2f ms, "
                                  "10th to 90th centile %.2f to %.2f ms, most %.2f ms",
                                  at(0.5), at(0.1), at(0.9), blanks.back() * 1000);
                    summary.push_back(line);
                }
                summary.insert(summary.end(), overBudget.begin(), overBudget.end());
            }
        }
        if (!summary.empty()) {
            std::cout << "demo walk, the slowest frame (CPU on its longest path) of the frames each screen's "
                         "steps drew on the way to it and the 20 at its snapshot step:\n";
            for (const auto& line : summary) std::cout << line << "\n";
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

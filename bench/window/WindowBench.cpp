// The desktop window's costs, each on a virtual X display (Xvfb) of its own:
// - a window frame (drawing the key window at scale 2 and showing it) for every screen of
//   the demo walk, timed by the program itself at each snapshot step (--frame-times): the
//   drawing thread's CPU time, the wall clock's beside it;
// - a table scrolled by one row's height and drawn again (its CPU column: one core);
// - the program's own CPU time while its window stays open at rest for ten seconds.
// Half a 60 Hz frame, 8 ms, is a frame's budget; under 1 % of a core the window's at rest.
// Run in an optimised build: build/ci/bench/window/bench_window.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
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
#include "platform/ui/Label.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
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
using ScreenTimes = std::vector<std::pair<std::string, std::vector<FrameTime>>>;

// The demo walk in a window; each screen's frame times in seconds, in the walk's order.
ScreenTimes demoWalkFrameTimes(std::string* error) {
    xvfb::Display display;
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
    const int pid = chatserver::startProgram(
        {"env", "DISPLAY=" + display.name(), CAMPUS_PROGRAM, "--window", "--config", root + "/settings.json",
         "--documents", root + "/documents", "--walk", CAMPUS_DEMO_WALK, "--snapshots", root + "/snapshots",
         "--frame-times", root + "/frames.txt", "--exit-after", "600"},
        root + "/campus.log");
    // The window stays open after the walk: it is done when every snapshot step is timed.
    std::size_t steps = 0;
    {
        std::ifstream walk(CAMPUS_DEMO_WALK);
        for (std::string line; std::getline(walk, line);) steps += line.rfind("snapshot ", 0) == 0;
    }
    ScreenTimes screens;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < deadline) {
        screens.clear();
        std::ifstream in(root + "/frames.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::pair<std::string, std::vector<FrameTime>> screen;
            words >> screen.first;
            FrameTime t;
            char slash = 0;
            while (words >> t.wall >> slash >> t.cpu) screen.second.push_back(t);
            if (!screen.second.empty()) screens.push_back(std::move(screen));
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
    return screens;
}

// A list of news rows (a title and a summary each) in a window on its own display.
class Rows : public ui::TableRows {
public:
    Rows() {
        std::vector<ui::Row> rows;
        for (int i = 0; i < 200; ++i)
            rows.push_back(ui::Row{.kind = ui::reusedCell<ui::TableViewCell>("row"),
                                   .configure = [i](ui::TableViewCell& c) {
                                       c.textLabel()->setText("关于做好本学期期中教学检查工作的通知 " + std::to_string(i));
                                       c.textLabel()->setFont(ui::Font::boldSystemFont(17));
                                   }});
        setRows(std::move(rows));
    }
};

void BM_WindowScrollByOneRow(benchmark::State& state) {
    xvfb::Display display;
    if (!display.ok()) {
        state.SkipWithError(display.error().c_str());
        return;
    }
    ::setenv("DISPLAY", display.name().c_str(), 1);
    (void)fnd::RunLoop::main();
    std::string error;
    auto desktop = window::DesktopWindow::open({2, "campus-bench"}, &error);
    if (!desktop) {
        state.SkipWithError(error.c_str());
        return;
    }
    auto window = std::make_shared<ui::Window>();
    window->makeKeyAndVisible();
    auto rows = std::make_shared<Rows>();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 64, 320, 455));
    table->setRowHeight(60);
    table->setDataSource(rows.get());
    table->setDelegate(rows.get());
    window->addSubview(table);
    table->reloadData();
    desktop->frames().frame(true);
    double y = 0;
    for (auto _ : state) {
        y = y + 60 > 60 * 150 ? 0 : y + 60;
        table->setContentOffset(ui::Point{0, y});
        if (!desktop->frames().frame()) state.SkipWithError("the scroll drew no frame");
    }
    desktop.reset();
    ui::Application::reset();
}
BENCHMARK(BM_WindowScrollByOneRow)->Unit(benchmark::kMillisecond)->UseRealTime();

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
    const int pid = chatserver::startProgram({"env", "DISPLAY=" + display.name(), CAMPUS_PROGRAM, "--window", "--config",
                                              root + "/settings.json", "--documents", root + "/documents",
                                              "--exit-after", "120"},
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
    benchmark::Initialize(&argc, argv);
    // The demo walk's screens become one benchmark each (their frames timed by the program),
    // unless a filter leaves them out.
    bool walk = true;
    for (int i = 1; i < argc; ++i)
        if (std::string(argv[i]).rfind("--benchmark_filter=", 0) == 0 &&
            std::string(argv[i]).find("DemoWalk") == std::string::npos)
            walk = false;
    if (walk) {
        std::string error;
        const auto screens = demoWalkFrameTimes(&error);
        if (!error.empty()) std::cerr << "bench_window: " << error << "\n";
        // The time is the drawing thread's CPU time (one core); the wall clock's, which
        // also holds the display taking the frame and whatever else the machine runs, is
        // the counter beside it.
        for (const auto& [name, times] : screens)
            benchmark::RegisterBenchmark(("BM_DemoWalkFrame/" + name).c_str(),
                                         [times = times](benchmark::State& state) {
                                             std::size_t i = 0;
                                             double wall = 0;
                                             for (auto _ : state) {
                                                 const FrameTime& t = times[i++ % times.size()];
                                                 state.SetIterationTime(t.cpu);
                                                 wall += t.wall;
                                             }
                                             state.counters["wall_ms"] = wall * 1000 / static_cast<double>(i);
                                         })
                ->Unit(benchmark::kMillisecond)
                ->Iterations(static_cast<benchmark::IterationCount>(times.size()))
                ->UseManualTime();
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

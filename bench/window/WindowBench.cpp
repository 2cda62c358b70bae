// The desktop window's costs, each on a virtual X display (Xvfb) of its own:
// - every window frame of the demo walk, timed by the program (--frame-times, through the
//   frame loop's timing hooks): its wall clock from its start to its present, its waits
//   included (what a person sees), and the drawing thread's CPU time in it. The walk runs on
//   displays of the common sizes, the window fitted to each (1366 x 768: scale 1.35,
//   1920 x 1080: 1.90, 3840 x 2160: 3.80), once at `--scale 2` and once resized by hand to a
//   size no integer scale fits; each figure is named by its display and scale. A screen's
//   figures are its slowest frame by each clock, of the frames the walk's steps drew on the
//   way to it (its first among them) and of the 20 at its step; the window's own first frame
//   is reported apart;
// - every tap of the same walks (each step but wait and snapshot) to its picture: from the
//   step's start to the present of the first frame that answered it (one drawn while the
//   step ran, as during a blocking call, or the next one if the step changed the screen),
//   the step's own handling and the wait for the frame included, that frame's own wall clock
//   and CPU beside it (BM_DemoWalkTapToPicture, one a display: the median, the slowest, how
//   many over the goal; the summary names each tap over it and prints a table of every tap);
// - the notices tab opened by a click on its tab (xdotool) over 40,000 notifications, from
//   the click's arrival to its picture, at the fitted scales and at 2, a program each
//   iteration (BM_WindowNoticesTabClicked);
// - a table scrolled by one row's height, and a key typed into a field, each drawn again
//   (the wall clock, and the CPU column: the drawing thread's), at the fitted scales and at 2;
// - the program's own CPU time while its window stays open at rest for ten seconds, and a
//   window's (the benchmark's own process) while one spinner turns in it for ten seconds;
//   then its end on a SIGTERM; and Ctrl+Q at the tabs at rest to the process's end, the chat
//   online, its server answering the stream's end or never;
// - the launch with a saved session at a school that keeps its answer (the login's blocking
//   call waiting in the login screen's viewDidLoad): from the window mapped to its first
//   frame, and from a SIGTERM or a close request during the wait to the process's end;
// - its resident memory through 24 bursts of 30 resizes on a 4K display;
// - each first frame at a new size through 4 bursts of 30 resizes on a 4K display (timed by
//   the program: wall clock and the drawing thread's CPU).
// Goals: every frame within one 60 Hz refresh (16.7 ms) of wall clock, but at 3.80 a screen's
// first frame within two (33 ms); the first frames at a new size on a 4K display within 20 ms
// at their median, at most 2 of them over 33 ms; every
// tap of the walk to its picture within 33 ms at 1.35, 1.90 and 2 (and the resized 1.56), 50
// ms at 3.80; the notices tab over 40,000 within 100 ms of the click; under 1 % of a core the
// window's at rest, at most 5 % while a spinner turns; at most 15 MB more after the last
// burst of resizes than after the fourth; the launch's first frame within 200 ms of the
// window's mapping, every end within 200 ms of the signal or the close, Ctrl+Q at rest within 500 ms. Run in an
// optimised build on quiet cores: build/ci/bench/window/bench_window
// (--benchmark_filter=DemoWalk plays only the walks; CAMPUS_BENCH_WALK_SIZES=1366x768 only
// the walks on those displays, 1024x1400-scale-2 only that one;
// --benchmark_filter=NoticesTab --benchmark_repetitions=5 the notices tab alone).
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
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
#include <numeric>
#include <optional>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "chat-server/Process.h"
#include "chat-server/ProsodyServer.h"
#include "local-school/LocalSchool.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/window/DesktopWindow.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"
#include "support/store/SampleNotification.h"
#include "support/xmpp/TcpForwarder.h"
#include "xvfb/Xvfb.h"

// Last: its macros (None, Success, ...) would break the headers above.
#include <X11/Xlib.h>

namespace {

std::string temporaryFolder() {
    char tmpl[] = "/tmp/campus-bench-window-XXXXXX";
    return ::mkdtemp(tmpl) ? tmpl : "/tmp/campus-bench-window";
}

struct FrameTime {
    double wall = 0, cpu = 0;
    bool firstOfScreen = false;  // the first frame to show its screen
    double toPicture = -1;       // from the input it answers; none: -1
};

// A frame as the program writes it: "WALL/CPU", "WALL/CPU/TO-PICTURE", "*" after the first
// to show its screen.
std::optional<FrameTime> frameTimeOf(const std::string& word) {
    FrameTime t;
    if (std::sscanf(word.c_str(), "%lf/%lf/%lf", &t.wall, &t.cpu, &t.toPicture) < 2) return std::nullopt;
    t.firstOfScreen = word.back() == '*';
    return t;
}

// A step of the walk that stands for a person's input, and the first frame that answered it.
struct TapTime {
    std::string what;  // "line N: STEP", as the walk has the step
    FrameTime frame;   // none: a negative toPicture
};
// A screen of the walk: the frames drawn on the way to it (since the last snapshot step, as
// the walk's steps brought it), then the frames drawn at its snapshot step.
struct ScreenTimes {
    std::string name;
    double scale = 0;
    std::vector<FrameTime> frames;
    std::size_t arriving = 0;  // the first frames, drawn on the way
    // Where a frame was drawn, for the summary.
    std::string where(std::size_t i) const {
        const bool early = i < arriving;
        return std::string(early ? "on the way" : "at rest") + ", frame " +
               std::to_string(early ? i + 1 : i - arriving + 1) + " of " +
               std::to_string(early ? arriving : frames.size() - arriving);
    }
    // The slowest frame by the wall clock (`wall`) or by CPU.
    std::size_t slowest(bool wall) const {
        std::size_t worst = 0;
        for (std::size_t i = 1; i < frames.size(); ++i)
            if ((wall ? frames[i].wall : frames[i].cpu) > (wall ? frames[worst].wall : frames[worst].cpu)) worst = i;
        return worst;
    }
};
// A walk's frames: the window's own first, then each screen's, and its taps in order.
struct WalkTimes {
    FrameTime first;
    double firstScale = 0;
    std::vector<ScreenTimes> screens;
    std::vector<TapTime> taps;
};

// The steps of the demo walk that stand for a person's input (every step but wait and
// snapshot), each named as the program names it: "line N: STEP".
std::vector<std::string> walkTaps() {
    std::vector<std::string> taps;
    std::ifstream walk(CAMPUS_DEMO_WALK);
    int number = 0;
    for (std::string line; std::getline(walk, line);) {
        ++number;
        const auto begin = line.find_first_not_of(" \t\r");
        if (begin == std::string::npos || line[begin] == '#') continue;
        const std::string step = line.substr(begin, line.find_last_not_of(" \t\r") - begin + 1);
        if (step.rfind("wait ", 0) == 0 || step.rfind("snapshot ", 0) == 0) continue;
        taps.push_back("line " + std::to_string(number) + ": " + step);
    }
    return taps;
}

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

// The demo walk in a window; its frame times in seconds, the screens in the walk's order.
WalkTimes demoWalkFrameTimes(const WalkDisplay& size, std::string* error) {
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
    WalkTimes times;
    std::vector<ScreenTimes>& screens = times.screens;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (std::chrono::steady_clock::now() < deadline) {
        screens.clear();
        times.taps.clear();
        std::ifstream in(root + "/frames.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            ScreenTimes screen;
            words >> screen.name >> screen.scale;
            if (screen.name == "input") {
                // "input SCALE WALL/CPU/TO-PICTURE WHAT": the frame that answered a step.
                std::string word;
                words >> word;
                TapTime tap;
                std::getline(words >> std::ws, tap.what);
                if (const auto t = frameTimeOf(word)) tap.frame = *t;
                times.taps.push_back(tap);
                continue;
            }
            for (std::string word; words >> word;) {
                if (word == "|") screen.arriving = screen.frames.size();
                else if (const auto t = frameTimeOf(word)) screen.frames.push_back(*t);
            }
            if (screen.name == "resized") continue;  // a first frame at a new size, among the others too
            if (screen.name == "first" && screen.frames.size() == 1) {
                times.first = screen.frames[0];
                times.firstScale = screen.scale;
            } else if (screen.frames.size() > screen.arriving) {
                screens.push_back(std::move(screen));
            }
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
    return times;
}

// A frame's goal on the wall clock: one 60 Hz refresh; at a 4K window's scale a screen's
// first frame, which draws everything anew, two.
double frameGoal(double scale, bool first) {
    constexpr double kRefresh = 1.0 / 60;
    return first && scale > 3 ? 2 * kRefresh : kRefresh;
}

// A tap's goal from the input to its picture: 33 ms; at a 4K window's scale 50.
double tapGoal(double scale) { return scale > 3 ? 0.050 : 0.033; }

std::string scaleText(double scale) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", scale);
    return text;
}

// A walk's taps: a line for its display (the taps answered, the median and the slowest to
// their pictures, how many over the goal) and one for each tap over the goal, a benchmark
// with those figures, and a column of the table of every tap.
void reportTaps(const WalkDisplay& size, const WalkTimes& walk, const std::vector<std::string>& taps,
                std::vector<std::string>& summary, std::vector<std::string>& columns,
                std::map<std::string, std::vector<std::string>>& cells) {
    const double scale = walk.screens.empty() ? walk.firstScale : walk.screens.front().scale;
    const double goal = tapGoal(scale);
    std::map<std::string, FrameTime> answered;
    for (const TapTime& tap : walk.taps)
        if (tap.frame.toPicture >= 0) answered.emplace(tap.what, tap.frame);
    std::vector<double> times;
    std::vector<std::string> over;
    const TapTime* slowest = nullptr;
    for (const TapTime& tap : walk.taps) {
        if (tap.frame.toPicture < 0) continue;
        times.push_back(tap.frame.toPicture);
        if (!slowest || tap.frame.toPicture > slowest->frame.toPicture) slowest = &tap;
        if (tap.frame.toPicture <= goal) continue;
        char line[300];
        std::snprintf(line, sizeof line,
                      "    over %.0f ms: %s, to its picture %.2f ms (the frame's own wall %.2f, CPU %.2f)", goal * 1000,
                      tap.what.c_str(), tap.frame.toPicture * 1000, tap.frame.wall * 1000, tap.frame.cpu * 1000);
        over.push_back(line);
    }
    std::sort(times.begin(), times.end());
    const double median = times.empty() ? 0 : times[times.size() / 2];
    char line[400];
    std::snprintf(line, sizeof line,
                  "  %-28s scale %s: %zu taps of %zu answered by a frame; to the picture median %.2f ms, slowest %.2f "
                  "ms (%s); %zu over %.0f ms",
                  size.label().c_str(), scaleText(scale).c_str(), times.size(), taps.size(), median * 1000,
                  slowest ? slowest->frame.toPicture * 1000 : 0.0, slowest ? slowest->what.c_str() : "none",
                  over.size(), goal * 1000);
    summary.push_back(line);
    summary.insert(summary.end(), over.begin(), over.end());
    columns.push_back(size.label() + " at " + scaleText(scale));
    for (const std::string& tap : taps) {
        const auto found = answered.find(tap);
        char cell[64] = "-";
        if (found != answered.end())
            std::snprintf(cell, sizeof cell, "%.1f (%.1f / %.1f)", found->second.toPicture * 1000,
                          found->second.wall * 1000, found->second.cpu * 1000);
        cells[tap].push_back(cell);
    }
    const double slowestTime = slowest ? slowest->frame.toPicture : 0;
    const auto count = static_cast<double>(times.size());
    const auto overGoal = static_cast<double>(over.size());
    benchmark::RegisterBenchmark(("BM_DemoWalkTapToPicture/" + size.label() + "@" + scaleText(scale)).c_str(),
                                 [=](benchmark::State& state) {
                                     for (auto _ : state) state.SetIterationTime(slowestTime);
                                     state.counters["median_ms"] = median * 1000;
                                     state.counters["slowest_ms"] = slowestTime * 1000;
                                     state.counters["taps"] = count;
                                     state.counters["over_goal"] = overGoal;
                                 })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->UseManualTime();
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

// The program in a window on a display of its own, the sample student's session saved, up to
// the tab container on screen (the school asked for it); on any failure `error` says why.
struct ProgramAtTheTabs {
    xvfb::Display display;
    localschool::SampleData data = [] {
        auto d = localschool::sampleData();
        d.completeProfile();
        return d;
    }();
    localschool::LocalSchool school{data};
    localschool::ChatServerPtr chat;
    // Between the program and the chat server, where asked for: stalled from the program's
    // side, it plays a server that no longer answers what the program says.
    std::unique_ptr<xmpp::testing::TcpForwarder> chatPath;
    std::string root = temporaryFolder();
    int pid = -1;
    std::string error;

    // `options`: more of the program's options; `store`: a store file the student's earlier
    // sessions left, if any; `forwarded`: the chat reached through chatPath.
    ProgramAtTheTabs(int width, int height, const std::vector<std::string>& options = {}, const std::string& store = {},
                     bool forwarded = false)
        : display(width, height) {
        if (!display.ok()) {
            error = display.error();
            return;
        }
        chat = localschool::startChat(data, &error);
        if (!chat) return;
        std::filesystem::create_directories(root + "/documents");
        std::string settings = school.settingsJSON(chat.get());
        if (forwarded) {
            chatPath = std::make_unique<xmpp::testing::TcpForwarder>(chat->c2sPort());
            const std::string port = "\"chat.port\": " + std::to_string(chat->c2sPort());
            settings.replace(settings.find(port), port.size(), "\"chat.port\": " + std::to_string(chatPath->port()));
        }
        std::ofstream(root + "/settings.json") << settings;
        localschool::writeSavedSession(root + "/documents", data);
        std::error_code ec;
        if (!store.empty() &&
            !std::filesystem::copy_file(store, root + "/documents/" + StoreSchema::kDatabaseFileName, ec)) {
            error = "the store could not be copied: " + ec.message();
            return;
        }
        std::vector<std::string> command{
            "env",         "DISPLAY=" + display.name(), CAMPUS_PROGRAM, "--window", "--config", root + "/settings.json",
            "--documents", root + "/documents",         "--exit-after", "600"};
        command.insert(command.end(), options.begin(), options.end());
        pid = chatserver::startProgram(command, root + "/campus.log");
        if (!school.waitForOperation("ververify_B", 60)) error = "the tab container was not reached";
    }
    ~ProgramAtTheTabs() {
        if (pid > 0) chatserver::stopProgram(pid);
        std::filesystem::remove_all(root);
    }
};

// Milliseconds from `asked` to the process's end (reaped; looked for every millisecond). One
// that has not ended after 20 s is stopped.
double msUntilEnded(int pid, std::chrono::steady_clock::time_point asked) {
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() - asked > std::chrono::seconds(20)) {
            chatserver::stopProgram(pid);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
}

// At the end, a SIGTERM (a desktop's logout) and the time to the process's end: its orderly
// end at rest (goal: 200 ms).
void BM_WindowAtRest(benchmark::State& state) {
    ProgramAtTheTabs program(1024, 1400);
    if (!program.error.empty()) {
        state.SkipWithError(program.error.c_str());
        return;
    }
    // A while for what the tabs load to arrive.
    std::this_thread::sleep_for(std::chrono::seconds(5));
    double share = 0;
    for (auto _ : state) {
        const double before = cpuSeconds(program.pid);
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (cpuSeconds(program.pid) - before) / elapsed;
        state.SetIterationTime(elapsed);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100;
    const auto asked = std::chrono::steady_clock::now();
    ::kill(program.pid, SIGTERM);
    state.counters["sigterm_end_ms"] = msUntilEnded(std::exchange(program.pid, -1), asked);
}
BENCHMARK(BM_WindowAtRest)->Unit(benchmark::kSecond)->Iterations(1)->UseManualTime();

void waitUntilIdle(int pid, double seconds);

// The program's window once what the launch and the chat login bring is done (the
// notifications that waited); none, the benchmark skipped, when it did not open.
std::optional<std::string> settledWindow(ProgramAtTheTabs& program, benchmark::State& state) {
    const auto window = program.error.empty() ? program.display.findWindow("campus", 30) : std::nullopt;
    if (!window) {
        state.SkipWithError(program.error.empty() ? "no window" : program.error.c_str());
        return std::nullopt;
    }
    waitUntilIdle(program.pid, 20);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    waitUntilIdle(program.pid, 20);
    return window;
}

// Ctrl+Q at the tabs, nothing pending (what the launch brought is done), the chat online:
// from the key asked of xdotool to the process's end, reaped, a program each iteration. The
// chat server answers the stream's end at once (silent:0) or never (silent:1: what the
// program says no longer reaches it). Goal: 500 ms.
void BM_WindowCtrlQAtRest(benchmark::State& state) {
    const bool silent = state.range(0) != 0;
    for (auto _ : state) {
        ProgramAtTheTabs program(1024, 1400, {}, {}, silent);
        const auto window = settledWindow(program, state);
        if (!window) return;
        // The chat login asks for what waited offline, the answer says how much: online.
        std::string log;
        (void)fnd::readFile(program.root + "/campus.log", log);
        if (log.find("chat: offline batch of") == std::string::npos) {
            state.SkipWithError("the chat was not online");
            return;
        }
        if (silent) program.chatPath->stallFromClient();
        // From before xdotool starts: the program may end before xdotool does (it ends at the
        // key's press, xdotool after its release), so the figure holds xdotool's start too.
        const auto sent = std::chrono::steady_clock::now();
        if (!program.display.xdotool({"windowfocus", "--sync", *window}) ||
            !program.display.xdotool({"key", "ctrl+q"})) {
            state.SkipWithError("the key could not be sent");
            return;
        }
        const double ms = msUntilEnded(std::exchange(program.pid, -1), sent);
        state.SetIterationTime(ms / 1000);
        state.counters["ctrl_q_end_ms"] = ms;
    }
}
BENCHMARK(BM_WindowCtrlQAtRest)
    ->ArgName("silent")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseManualTime();

// A spinner turning over the rows for ten seconds, the window otherwise at rest: the
// process's CPU time (all its threads) as a share of one core, the spinner's steps drawn a
// second and the whole frames drawn meanwhile. The spinner is a list's (20 points, as the
// pull-to-refresh header's and the load-more footer's) or the progress overlay's (37 points
// on its box, with its label). Goal: at most 5 % of a core.
void BM_WindowSpinnerTurning(benchmark::State& state) {
    RowsWindow w(state);
    if (!w.desktop) return;
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    std::shared_ptr<ui::ProgressHUD> hud;
    if (state.range(3) != 0) {
        hud = ui::ProgressHUD::showHUDAddedTo(w.window, false);
        hud->setLabelText("正在载入...");
    } else {
        spinner->setFrame(ui::Rect(150, 300, 20, 20));
        w.window->addSubview(spinner);
        spinner->startAnimating();
    }
    window::FrameLoop& frames = w.desktop->frames();
    auto& loop = fnd::RunLoop::main();
    // The frame that shows it, and its first steps.
    loop.runUntil([] { return false; }, 1.0);
    double share = 0, steps = 0, whole = 0;
    for (auto _ : state) {
        const std::size_t parts = frames.partsDrawn(), drawn = frames.framesDrawn();
        const double before = cpuSeconds(::getpid());
        const auto start = std::chrono::steady_clock::now();
        loop.runUntil([] { return false; }, 10.0);
        const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        share = (cpuSeconds(::getpid()) - before) / elapsed;
        steps = static_cast<double>(frames.partsDrawn() - parts) / elapsed;
        whole = static_cast<double>(frames.framesDrawn() - drawn);
        state.SetIterationTime(elapsed);
    }
    state.counters["cpu_percent_of_one_core"] = share * 100;
    state.counters["steps_a_second"] = steps;
    state.counters["whole_frames"] = whole;
}
BENCHMARK(BM_WindowSpinnerTurning)
    ->ArgNames({"width", "height", "scale", "overlay"})
    ->Args({1366, 768, 0, 0})
    ->Args({3840, 2160, 0, 0})
    ->Args({1366, 768, 0, 1})
    ->Args({3840, 2160, 0, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

// A store file of the sample student holding `count` notifications of the five kinds in
// turn, made once in this process; empty when it could not be made.
std::string noticesStore(const localschool::SampleData& data, long count) {
    static std::map<long, std::string> made;
    if (made.count(count)) return made[count];
    static const char* const kinds[] = {"通知", "调研", "投票", "讲座", "会议及活动"};
    const std::string path = temporaryFolder() + "/" + StoreSchema::kDatabaseFileName;
    const auto quiet = fnd::Log::setSink([](const std::string&) {});
    DBManager store(path);
    const std::int64_t umcid = std::stoll(data.umcid());
    const bool stored = store.inTransaction([&](SqliteConnection&) {
        for (long i = 0; i < count; ++i) {
            SchoolNotifyXMPP n = campus_test::sampleNotification(i, kinds[i % 5], umcid);
            char begin[32];
            std::snprintf(begin, sizeof begin, "2025-%02ld-%02ld %02ld:%02ld:00", 1 + i / 40320 % 12, 1 + i / 1440 % 28,
                          i / 60 % 24, i % 60);
            n.begintime = begin;
            n.endtime = begin;
            if (!store.insertSchoolNotifyTable(n)) return false;
        }
        return true;
    });
    store.close();
    fnd::Log::setSink(quiet);
    return made[count] = stored ? path : std::string();
}

// Waits until `path` has a line that starts with `head`, at most `seconds`; that line.
std::optional<std::string> waitForLine(const std::string& path, const std::string& head, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::ifstream in(path);
        for (std::string line; std::getline(in, line);)
            if (line.rfind(head, 0) == 0) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::nullopt;
}

// The notices tab opened by a click on its tab, the program at the tabs in its window over
// 40,000 notifications of the student (the five kinds in turn): from the click's arrival
// (the window's connection found readable) to the first frame that answered it, shown, as
// the program times it (--frame-times); that frame's own wall clock and CPU beside it. The
// tab's first open, as a student meets it once a launch; one program each iteration. Goal:
// 100 ms.
void BM_WindowNoticesTabClicked(benchmark::State& state) {
    constexpr long kNotifications = 40000;
    const int width = static_cast<int>(state.range(0)), height = static_cast<int>(state.range(1));
    const int scale = static_cast<int>(state.range(2));
    const std::string store = noticesStore(localschool::sampleData(), kNotifications);
    if (store.empty()) {
        state.SkipWithError("the store could not be filled");
        return;
    }
    for (auto _ : state) {
        const std::string frames = temporaryFolder() + "/frames.txt";
        std::vector<std::string> options{"--frame-times", frames};
        if (scale > 0) options.insert(options.end(), {"--scale", std::to_string(scale)});
        ProgramAtTheTabs program(width, height, options, store);
        const auto window = settledWindow(program, state);
        if (!window) return;
        // The notices tab (the third of five, 64 points each) in the middle of the tab bar
        // (49 points high at the bottom of the phone's 320 × 568), where the window draws it.
        std::string geometry;
        program.display.xdotool({"getwindowgeometry", "--shell", *window}, &geometry);
        const auto number = [&](const std::string& key) {
            const auto at = geometry.find(key + "=");
            return at == std::string::npos ? 0.0 : std::strtod(geometry.c_str() + at + key.size() + 1, nullptr);
        };
        const double w = number("WIDTH"), h = number("HEIGHT"), s = std::min(w / 320, h / 568);
        const long x = std::lround((w - 320 * s) / 2 + 160 * s), y = std::lround((h - 568 * s) / 2 + (568 - 24.5) * s);
        if (!program.display.xdotool(
                {"mousemove", "--window", *window, std::to_string(x), std::to_string(y), "click", "1"})) {
            state.SkipWithError("the click could not be sent");
            return;
        }
        const auto line = waitForLine(frames, "input ", 20);
        FrameTime t;
        std::istringstream words(line.value_or(""));
        std::string head, scaleWord, times;
        words >> head >> scaleWord >> times;
        if (const auto read = frameTimeOf(times)) t = *read;
        if (t.toPicture < 0) {
            state.SkipWithError("no frame answered the click");
            return;
        }
        state.SetIterationTime(t.toPicture);
        state.counters["click_to_picture_ms"] = t.toPicture * 1000;
        state.counters["frame_wall_ms"] = t.wall * 1000;
        state.counters["frame_cpu_ms"] = t.cpu * 1000;
        state.counters["scale"] = std::strtod(scaleWord.c_str(), nullptr);
        std::filesystem::remove_all(std::filesystem::path(frames).parent_path());
    }
}
BENCHMARK(BM_WindowNoticesTabClicked)
    ->Apply(windowSizes)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

double residentMegabytesOf(int pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024;
    return 0;
}

// Waits until the program has used no CPU for half a second (its frames for the last size
// drawn), at most `seconds`.
void waitUntilIdle(int pid, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    double last = cpuSeconds(pid);
    while (std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const double now = cpuSeconds(pid);
        if (now - last < 0.005) return;
        last = now;
    }
}

// A burst of 30 window sizes as fast as xdotool sends them (a student dragging the window's
// corner about), between nearly a 4K display's height and about half of it, each burst's
// sizes its own (every size a new scale). False when the window could not be resized.
bool resizeBurst(const ProgramAtTheTabs& program, const std::string& window, int burst) {
    for (int i = 29; i >= 0; --i) {
        const int w = i % 2 ? 1100 + i * 3 + burst : 900 + i * 10 + burst;
        const int h = i % 2 ? 2000 + i * 5 - burst : 1136 + i * 15 + burst;
        if (!program.display.xdotool({"windowsize", window, std::to_string(w), std::to_string(h)})) return false;
    }
    return true;
}

// The program's window at the tabs on a 4K display, given 24 bursts of 30 sizes each (every
// size a new scale), as a student dragging its corner about: its resident memory after the
// fourth burst and after the last. Goal: at most 15 MB more after the last. A single
// reading moves by some 10 MB either way with what the heaps hold free at that moment, so
// each figure is the mean of four bursts' readings: the fourth to the seventh, and the last
// four.
void BM_WindowResizeBursts(benchmark::State& state) {
    ProgramAtTheTabs program(3840, 2160);
    const auto window = program.error.empty() ? program.display.findWindow("campus", 30) : std::nullopt;
    if (!window) {
        state.SkipWithError(program.error.empty() ? "no window" : program.error.c_str());
        return;
    }
    const int pid = program.pid;
    waitUntilIdle(pid, 10);
    const int bursts = static_cast<int>(state.range(0));
    const double atTabs = residentMegabytesOf(pid);
    std::vector<double> afterBurst;
    for (auto _ : state) {
        for (int burst = 1; burst <= bursts; ++burst) {
            if (!resizeBurst(program, *window, burst)) {
                state.SkipWithError("the window could not be resized");
                return;
            }
            waitUntilIdle(pid, 20);
            afterBurst.push_back(residentMegabytesOf(pid));
        }
        state.SetIterationTime(1);
    }
    if (afterBurst.size() < 8) {
        state.SkipWithError("too few bursts to compare");
        return;
    }
    const auto mean = [](auto from, auto to) {
        return std::accumulate(from, to, 0.0) / static_cast<double>(to - from);
    };
    const double afterFourth = mean(afterBurst.begin() + 3, afterBurst.begin() + 7);
    const double atEnd = mean(afterBurst.end() - 4, afterBurst.end());
    state.counters["MB_at_the_tabs"] = atTabs;
    state.counters["MB_after_bursts_4_to_7"] = afterFourth;
    state.counters["MB_after_the_last_4"] = atEnd;
    state.counters["MB_grown_after_4"] = atEnd - afterFourth;
    state.counters["MB_highest_after_a_burst"] = *std::max_element(afterBurst.begin(), afterBurst.end());
}
BENCHMARK(BM_WindowResizeBursts)->ArgName("bursts")->Arg(24)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// The program's window at the tabs on a 4K display, given 4 bursts of 30 sizes: each frame
// that is the first at a new size, as the program times it (--frame-times: its wall clock
// from its start to its present, the pictures not made at the new scale yet drawn from the
// last scale's and the new surface's memory included, and the drawing thread's CPU). The
// time is the slowest by the wall clock. Goal: their median within 20 ms, at most 2 over two
// refreshes (33 ms).
void BM_WindowFirstFrameAtANewSize(benchmark::State& state) {
    const std::string dir = temporaryFolder();
    const std::string frames = dir + "/frames.txt";
    ProgramAtTheTabs program(3840, 2160, {"--frame-times", frames});
    const auto window = program.error.empty() ? program.display.findWindow("campus", 30) : std::nullopt;
    if (!window) {
        state.SkipWithError(program.error.empty() ? "no window" : program.error.c_str());
        std::filesystem::remove_all(dir);
        return;
    }
    waitUntilIdle(program.pid, 10);
    std::vector<FrameTime> times;
    for (auto _ : state) {
        for (int burst = 1; burst <= static_cast<int>(state.range(0)); ++burst) {
            if (!resizeBurst(program, *window, burst)) {
                state.SkipWithError("the window could not be resized");
                std::filesystem::remove_all(dir);
                return;
            }
            waitUntilIdle(program.pid, 20);
        }
        std::ifstream in(frames);
        for (std::string line; std::getline(in, line);) {
            FrameTime t;
            if (std::sscanf(line.c_str(), "resized %*f %lf/%lf", &t.wall, &t.cpu) == 2) times.push_back(t);
        }
        const auto slowest = std::max_element(times.begin(), times.end(),
                                              [](auto& a, auto& b) { return a.wall < b.wall; });
        state.SetIterationTime(slowest == times.end() ? 0 : slowest->wall);
    }
    std::filesystem::remove_all(dir);
    if (times.empty()) {
        state.SkipWithError("no frame at a new size");
        return;
    }
    std::cout << "first frames at a new size on a 3840 x 2160 display, wall / CPU (ms):";
    for (const FrameTime& t : times) {
        char text[32];
        std::snprintf(text, sizeof text, " %.1f/%.1f", t.wall * 1000, t.cpu * 1000);
        std::cout << text;
    }
    std::cout << std::endl;
    const auto median = [&times](double FrameTime::*clock) {
        std::vector<double> v;
        for (const FrameTime& t : times) v.push_back(t.*clock * 1000);
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    const auto slowest = [&times](double FrameTime::*clock) {
        double worst = 0;
        for (const FrameTime& t : times) worst = std::max(worst, t.*clock * 1000);
        return worst;
    };
    state.counters["frames"] = static_cast<double>(times.size());
    state.counters["wall_ms_median"] = median(&FrameTime::wall);
    state.counters["wall_ms_slowest"] = slowest(&FrameTime::wall);
    state.counters["cpu_ms_median"] = median(&FrameTime::cpu);
    state.counters["cpu_ms_slowest"] = slowest(&FrameTime::cpu);
    state.counters["over_33ms"] = static_cast<double>(
        std::count_if(times.begin(), times.end(), [](auto& t) { return t.wall > 2.0 / 60; }));
}
BENCHMARK(BM_WindowFirstFrameAtANewSize)
    ->ArgName("bursts")
    ->Arg(4)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A school that keeps every answer: a socket on loopback that listens and accepts nothing
// (the request is sent into its queue and waits there).
class SilentSchool {
public:
    SilentSchool() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd_ >= 0 && ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(fd_, 16) == 0 && ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            port_ = ntohs(address.sin_port);
    }
    ~SilentSchool() {
        if (fd_ >= 0) ::close(fd_);
    }
    SilentSchool(const SilentSchool&) = delete;
    SilentSchool& operator=(const SilentSchool&) = delete;
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

// When the display maps the next top-level window titled "campus", as this process hears of
// it, and its id.
std::optional<std::pair<std::chrono::steady_clock::time_point, ::Window>> nextMapped(::Display* x, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        if (XPending(x) == 0) {
            pollfd watch{ConnectionNumber(x), POLLIN, 0};
            ::poll(&watch, 1, 5);
            continue;
        }
        XEvent e;
        XNextEvent(x, &e);
        if (e.type != MapNotify) continue;
        const auto at = std::chrono::steady_clock::now();
        char* name = nullptr;
        const bool campus = XFetchName(x, e.xmap.window, &name) && name && std::string(name) == "campus";
        if (name) XFree(name);
        if (campus) return std::make_pair(at, e.xmap.window);
    }
    return std::nullopt;
}

// The launch with a saved session at a school that keeps its answer: the login's blocking
// call waits in the login screen's viewDidLoad. From the window mapped (the display's
// MapNotify, as this process hears it) to its first frame shown (the program writes the
// "first" line of --frame-times at the frame's present; read every millisecond), and from a
// SIGTERM or a close request (WM_DELETE_WINDOW) half a second into the wait to the process's
// end (reaped, looked for every millisecond). A program each iteration, the two ends in
// turn, at 1366 x 768 (scale 1.35). Goals: the first frame within 200 ms of the mapping, the
// end within 200 ms of either.
void BM_WindowLaunchWhileTheLoginWaits(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
    xvfb::Display display(1366, 768);
    SilentSchool school;
    ::Display* x = display.ok() ? XOpenDisplay(display.name().c_str()) : nullptr;
    if (!x || school.port() == 0) {
        state.SkipWithError(!display.ok() ? display.error().c_str() : "no display or no school");
        if (x) XCloseDisplay(x);
        return;
    }
    XSelectInput(x, DefaultRootWindow(x), SubstructureNotifyMask);
    XFlush(x);
    const std::string root = temporaryFolder();
    std::ofstream(root + "/settings.json")
        << "{\"network.checkHost\": \"127.0.0.1\", \"school.host\": \"127.0.0.1:" << school.port() << "\"}\n";
    std::vector<double> toFirst, toEndBySignal, toEndByClose;
    int iteration = 0;
    for (auto _ : state) {
        const std::string documents = root + "/documents", frames = root + "/frames.txt";
        std::filesystem::remove_all(documents);
        std::filesystem::remove(frames);
        std::filesystem::create_directories(documents);
        localschool::writeSavedSession(documents, localschool::sampleData());
        const int pid = chatserver::startProgram(
            {"env", "DISPLAY=" + display.name(), CAMPUS_PROGRAM, "--window", "--config", root + "/settings.json",
             "--documents", documents, "--frame-times", frames, "--exit-after", "60"},
            root + "/campus.log");
        const auto mapped = nextMapped(x, 30);
        std::optional<Clock::time_point> first;
        while (mapped && !first && Clock::now() - mapped->first < std::chrono::seconds(10)) {
            std::ifstream in(frames);
            std::string line;
            if (std::getline(in, line) && line.rfind("first ", 0) == 0) first = Clock::now();
            else std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (!first) {
            chatserver::stopProgram(pid);
            state.SkipWithError("the window or its first frame did not come");
            break;
        }
        toFirst.push_back(ms(*first - mapped->first));
        state.SetIterationTime(std::chrono::duration<double>(*first - mapped->first).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const bool bySignal = iteration++ % 2 == 0;
        const auto asked = Clock::now();
        if (bySignal) ::kill(pid, SIGTERM);
        else display.closeWindow(std::to_string(mapped->second));
        (bySignal ? toEndBySignal : toEndByClose).push_back(msUntilEnded(pid, asked));
    }
    XCloseDisplay(x);
    std::filesystem::remove_all(root);
    const auto slowest = [](const std::vector<double>& v) {
        return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
    };
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0 : v[v.size() / 2];
    };
    state.counters["first_ms_median"] = median(toFirst);
    state.counters["first_ms_slowest"] = slowest(toFirst);
    state.counters["sigterm_end_ms_slowest"] = slowest(toEndBySignal);
    state.counters["close_end_ms_slowest"] = slowest(toEndByClose);
}
BENCHMARK(BM_WindowLaunchWhileTheLoginWaits)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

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
        std::vector<std::string> summary, tapSummary;
        // Every tap's first frame at each display, for the table at the end.
        const std::vector<std::string> taps = walkTaps();
        std::vector<std::string> tapColumns;
        std::map<std::string, std::vector<std::string>> tapCells;
        for (const WalkDisplay& size : sizes) {
            std::string error;
            const WalkTimes walk = demoWalkFrameTimes(size, &error);
            if (error.empty()) reportTaps(size, walk, taps, tapSummary, tapColumns, tapCells);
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
            // A screen's time is its slowest frame's wall clock (its waits included, what a
            // person sees); the CPU time of the drawing thread is beside it.
            std::vector<std::string> overGoal;
            std::size_t frames = 0;
            const ScreenTimes* slowestWall = nullptr;
            const ScreenTimes* slowestCpu = nullptr;
            for (const auto& screen : walk.screens) {
                for (std::size_t i = 0; i < screen.frames.size(); ++i) {
                    const FrameTime& t = screen.frames[i];
                    const double goal = frameGoal(screen.scale, t.firstOfScreen);
                    if (t.wall > goal) {
                        char line[200];
                        std::snprintf(line, sizeof line, "    over %.1f ms: %s, %s%s, wall %.2f ms (CPU %.2f ms)",
                                      goal * 1000, screen.name.c_str(), screen.where(i).c_str(),
                                      t.firstOfScreen ? " (the first to show a screen)" : "", t.wall * 1000,
                                      t.cpu * 1000);
                        overGoal.push_back(line);
                    }
                }
                frames += screen.frames.size();
                const std::size_t wall = screen.slowest(true), cpu = screen.slowest(false);
                if (!slowestWall || screen.frames[wall].wall > slowestWall->frames[slowestWall->slowest(true)].wall)
                    slowestWall = &screen;
                if (!slowestCpu || screen.frames[cpu].cpu > slowestCpu->frames[slowestCpu->slowest(false)].cpu)
                    slowestCpu = &screen;
                benchmark::RegisterBenchmark(
                    ("BM_DemoWalkFrame/" + size.label() + "@" + scaleText(screen.scale) + "/" + screen.name).c_str(),
                    [screen, wall, cpu](benchmark::State& state) {
                        for (auto _ : state) state.SetIterationTime(screen.frames[wall].wall);
                        state.counters["slowest_wall_ms"] = screen.frames[wall].wall * 1000;
                        state.counters["slowest_cpu_ms"] = screen.frames[cpu].cpu * 1000;
                        // The slowest of the frames that first showed a screen on the way to it.
                        double firstWall = 0, firstCpu = 0;
                        for (const FrameTime& t : screen.frames)
                            if (t.firstOfScreen)
                                firstWall = std::max(firstWall, t.wall), firstCpu = std::max(firstCpu, t.cpu);
                        state.counters["first_wall_ms"] = firstWall * 1000;
                        state.counters["first_cpu_ms"] = firstCpu * 1000;
                        state.counters["frames"] = static_cast<double>(screen.frames.size());
                    })
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1)
                    ->UseManualTime();
            }
            if (slowestWall && slowestCpu) {
                char line[400];
                const std::size_t w = slowestWall->slowest(true), c = slowestCpu->slowest(false);
                std::snprintf(line, sizeof line,
                              "  %-28s scale %s: the window's first frame wall %.2f ms (CPU %.2f ms); slowest by wall "
                              "%s %.2f ms (%s, CPU %.2f ms); by CPU %s %.2f ms (%s, wall %.2f ms); %zu of %zu frames "
                              "over the goal",
                              size.label().c_str(), scaleText(slowestWall->scale).c_str(), walk.first.wall * 1000,
                              walk.first.cpu * 1000, slowestWall->name.c_str(), slowestWall->frames[w].wall * 1000,
                              slowestWall->where(w).c_str(), slowestWall->frames[w].cpu * 1000,
                              slowestCpu->name.c_str(), slowestCpu->frames[c].cpu * 1000, slowestCpu->where(c).c_str(),
                              slowestCpu->frames[c].wall * 1000, overGoal.size(), frames);
                summary.push_back(line);
                summary.insert(summary.end(), overGoal.begin(), overGoal.end());
            }
        }
        if (!summary.empty()) {
            std::cout << "demo walk, of the frames each screen's steps drew on the way to it and the 20 at its "
                         "snapshot step, the slowest by the wall clock and by the drawing thread's CPU:\n";
            for (const auto& line : summary) std::cout << line << "\n";
        }
        if (!tapSummary.empty()) {
            std::cout << "demo walk, each step that stands for a tap (every step but wait and snapshot) to the first "
                         "frame that answered it (from the step's start to the frame shown):\n";
            for (const auto& line : tapSummary) std::cout << line << "\n";
            std::cout << "tap to picture, ms (the frame's own wall / CPU); \"-\": the step changed nothing on "
                         "screen:\n| tap |";
            for (const auto& column : tapColumns) std::cout << " " << column << " |";
            std::cout << "\n|---|";
            for (std::size_t i = 0; i < tapColumns.size(); ++i) std::cout << "---|";
            std::cout << "\n";
            for (const auto& tap : taps) {
                std::cout << "| " << tap << " |";
                for (const auto& cell : tapCells[tap]) std::cout << " " << cell << " |";
                std::cout << "\n";
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

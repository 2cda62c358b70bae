#include "ScreenBench.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

#include "account/PelxLoginViewController.h"
#include "app/AppDelegate.h"
#include "app/MainTabbarViewController.h"
#include "app/Scenes.h"
#include "facade/ChatSessionLink.h"
#include "facade/PELXWebServiceHelper.h"
#include "messaging/XMPPSession.h"
#include "messaging/screens/ChatScreens.h"
#include "platform/foundation/Allocator.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Storyboard.h"
#include "screens/academic/AcademicScreens.h"
#include "screens/campus/CampusScreens.h"
#include "screens/campus/ClassroomTableViewController.h"
#include "screens/campus/CommonTableViewController.h"
#include "screens/notices/NoticesScreens.h"
#include "screens/timetable/MarkViewController.h"
#include "screens/timetable/TimetableScreens.h"
#include "store/StoreSchema.h"
#include "support/foundation/ProcessMemory.h"

namespace screenbench {

// ---------------------------------------------------------------- memory

std::size_t residentBytes() { return testsupport::residentBytes(); }
std::size_t peakResidentBytes() { return testsupport::peakResidentBytes(); }
void resetPeak() { testsupport::resetPeak(); }

// ---------------------------------------------------------------- the ground

namespace {

// The chat as a screen sees it: connected, asking the server nothing.
struct ConnectedChat : ChatSessionLink {
    void setUser(std::optional<ChatUser>) override {}
    void setSessionHolder(std::shared_ptr<ChatSessionHolder>) override {}
    bool connect() override { return true; }
    void teardownStream() override {}
    void teardownStreamQuickly() override {}
    void reconnect() override {}
    void networkBecameReachable() override {}
    void sendLogout() override {}
    void getGroupList() override {}
    bool isXmppConnected() const override { return true; }
};

void registerScenes() {
    ui::Storyboard::resetRegistry();
    PelxLoginViewController::registerScene();
    MainTabbarViewController::registerScene();
    notices::registerScreens();
    chatscreens::registerScreens();
    timetable::registerScreens();
    campus::registerScreens();
    academic::registerScreens();
}

}  // namespace

Ground::Ground(std::optional<localschool::SampleData> school) : route_(net::NetworkStatus::ReachableViaWiFi) {
    (void)fnd::RunLoop::main();
    char tmpl[] = "/tmp/campus-bench-XXXXXX";
    if (const char* made = ::mkdtemp(tmpl)) dir_ = made;
    fnd::Paths::setDocuments(dir_);
    fnd::Log::setSink([](const std::string&) {});
    DBManager::resetSharedInstanceForTesting();

    localschool::SampleData data = school.value_or(localschool::sampleData());
    data.completeProfile();
    school_ = std::make_unique<localschool::LocalSchool>(data);
    fnd::Settings::instance().set("school.host", school_->hostAndPort());

    registerScenes();
    auto chat = std::make_shared<ConnectedChat>();
    chat_ = chat;
    ui_ = std::make_unique<ui::test::UiEnvironment>();
    app_ = std::make_shared<AppDelegate>();
    app_->setChatSession(chat);
    app_->setIsNetConnected(true);
    ui::Application::sharedApplication().setDelegate(app_);

    auto facade = PELXWebServiceHelper::alloc();
    PELXWebServiceHelper::setChatSessionLink(chat);
    if (!facade->login({data.loginname, data.password}).accepted())
        std::fprintf(stderr, "the local school refused the login\n");
    // The chat screens read the student from the chat session, which never connects here.
    auto session = std::make_shared<XMPPSession>();
    XMPPSession::setCurrent(session);
    session->setUser(facade->chatUser());
    chatSession_ = session;
}

Ground::~Ground() {
    clear();
    ui::Application::sharedApplication().setDelegate(nullptr);
    app_.reset();
    ui_.reset();
    XMPPSession::setCurrent({});
    chatSession_.reset();
    PELXWebServiceHelper::setChatSessionLink({});
    DBManager::resetSharedInstanceForTesting();
    ui::Storyboard::resetRegistry();
    school_.reset();
    fnd::Settings::instance().reset();
    fnd::Log::setSink(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

void Ground::closeStore() { DBManager::resetSharedInstanceForTesting(); }

std::shared_ptr<ui::NavigationController> Ground::show(const ui::ViewControllerPtr& root) {
    nav_ = std::make_shared<ui::NavigationController>(root);
    nav_->setTabBarItem(root->tabBarItem());
    ui_->show(nav_);
    return nav_;
}

ui::ViewControllerPtr Ground::push(const char* scene, const std::function<void(ui::ViewController&)>& prepare) {
    auto screen =
        ui::Storyboard::storyboardWithName(scenes::kStoryboard)->instantiateViewControllerWithIdentifier(scene);
    if (!screen) return nullptr;
    if (prepare) prepare(*screen);
    pushScreen(screen);
    return screen;
}

void Ground::pushScreen(const ui::ViewControllerPtr& screen) {
    if (!nav_) show(std::make_shared<ui::ViewController>());
    nav_->pushViewControllerAnimated(screen, false);
}

void Ground::clear() {
    if (!nav_) return;
    nav_.reset();
    ui_->window()->setRootViewController(nullptr);
    ui::test::runUntilIdle();
    // What the screens left on the pool ends here, not in the next run's time.
    fnd::drainQueuesForTesting();
}

bool Ground::settle(const std::function<bool()>& pred) {
    const auto start = std::chrono::steady_clock::now();
    auto& loop = fnd::RunLoop::main();
    for (int round = 0;; ++round) {
        ui::test::runUntilIdle();
        // The screens' short delays (a load 0.1 s after showing its state) come due.
        if (round < 3) ui::test::advance(0.11);
        if (round >= 3 && (!pred || pred())) return true;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(20)) return false;
        if (round >= 3) loop.runOnce(0.002);
    }
}

double Ground::clientCpuSeconds() const {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    const double process = static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
    return process - (school_ ? school_->cpuSeconds() : 0);
}

void Ground::layout() { ui_->window()->layoutIfNeeded(); }

void Ground::drawFrame() {
    // Into memory kept from frame to frame, as a window draws into its surface.
    const ui::Size size = render::pixelSize();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    frame_.resize(static_cast<std::size_t>(width) * height * 4);
    benchmark::DoNotOptimize(
        render::renderInto(ui_->window(), {}, render::Pixels{frame_.data(), width, height, width * 4}));
}

void Ground::scrollFrame(ui::TableView& table) {
    const double screen = table.bounds().height();
    double y = table.contentOffset().y + screen;
    if (y > table.contentSize().height - screen) y = 0;
    table.setContentOffset({0, y});
    layout();
}

void Ground::scrollToEnd(ui::TableView& table) {
    table.setContentOffset({0, std::max(0.0, table.contentSize().height - table.bounds().height())});
    layout();
}

int rowCount(ui::TableView& table) {
    int rows = 0;
    for (int s = 0; s < table.numberOfSections(); ++s) rows += table.numberOfRowsInSection(s);
    return rows;
}

// ---------------------------------------------------------------- cases and benchmarks

namespace {

std::vector<Case>& cases() {
    static std::vector<Case> all;
    return all;
}

std::optional<localschool::SampleData> schoolOf(const Case& c, long size) {
    if (!c.school) return std::nullopt;
    auto data = localschool::sampleData();
    c.school(data, size);
    return data;
}

// A ground with the case's data at the size, the store closed so that the screen reads it cold.
std::unique_ptr<Ground> groundFor(const Case& c, long size) {
    auto ground = std::make_unique<Ground>(schoolOf(c, size));
    if (c.fill) c.fill(ground->store(), size);
    ground->closeStore();
    return ground;
}

// What a run's steps did.
struct StepsTaken {
    int steps = 0;
    int rows = 0;
    double seconds = 0;  // the steps' CPU time, each with what ran after it
    std::string error;   // why the steps are no figure; empty when every one grew the list
};

// Takes the steps the size asks for: as many as the case's count, or else every page until
// the list holds its whole length. `after` runs after each step (a layout, or a frame drawn)
// and is timed with it. A step that did not grow the list ends the run with an error: a
// page that landed after the step (or never) is not a page measured.
StepsTaken runSteps(const Case& c, Ground& ground, ui::TableView& table, long size,
                    const std::function<void()>& after) {
    StepsTaken taken;
    const int wanted = c.steps ? c.steps(size) : 0;
    const int all = c.allRows ? c.allRows(size) : -1;
    if (wanted <= 0 && all < 0) {
        taken.error = "the case gives neither its number of steps nor its whole list's rows";
        return taken;
    }
    while (wanted > 0 ? taken.steps < wanted : rowCount(table) < all) {
        const int before = rowCount(table);
        const double start = ground.clientCpuSeconds();
        const bool grew = c.more(ground, table);
        after();
        taken.seconds += ground.clientCpuSeconds() - start;
        if (!grew) {
            taken.error = "step " + std::to_string(taken.steps + 1) + " (" + c.moreLabel +
                          ") did nothing; the list stayed at " + std::to_string(before) + " rows";
            break;
        }
        ++taken.steps;
    }
    taken.rows = rowCount(table);
    if (!taken.error.empty()) return taken;
    if (taken.steps == 0)
        taken.error = "no step was taken: the list held " + std::to_string(taken.rows) + " rows at its open";
    else if (all >= 0 && taken.rows != all)
        taken.error = "the whole list is " + std::to_string(all) + " rows, the steps left " +
                      std::to_string(taken.rows);
    return taken;
}

void setSize(benchmark::State& state, const Case& c, long size) { state.counters[c.unit] = static_cast<double>(size); }

void openBench(benchmark::State& state, const Case* c, long size) {
    auto ground = groundFor(*c, size);
    for (auto _ : state) {
        const double start = ground->clientCpuSeconds();
        auto table = c->open(*ground, size);
        ground->drawFrame();
        state.SetIterationTime(ground->clientCpuSeconds() - start);
        if (!table) state.SkipWithError("the screen showed no list");
        ground->clear();
        ground->closeStore();
    }
    setSize(state, *c, size);
}

// Opens, takes every step the size asks for, then scrolls by a screen a frame: the time of
// a frame is the screen's part (the scroll, the cells coming into view made and laid out);
// the drawing of its pixels, which does not depend on the data, is counted apart.
void scrollBench(benchmark::State& state, const Case* c, long size) {
    auto ground = groundFor(*c, size);
    auto table = c->open(*ground, size);
    if (!table) {
        state.SkipWithError("the screen showed no list");
        return;
    }
    // The student sees the list before paging on.
    ground->drawFrame();
    if (c->more) {
        const StepsTaken taken = runSteps(*c, *ground, *table, size, [&] { ground->layout(); });
        if (!taken.error.empty()) {
            state.SkipWithError(taken.error.c_str());
            return;
        }
        state.counters["steps"] = taken.steps;
    }
    ground->drawFrame();
    const int rows = rowCount(*table);
    double drawing = 0;
    for (auto _ : state) {
        const double start = ground->clientCpuSeconds();
        ground->scrollFrame(*table);
        const double laidOut = ground->clientCpuSeconds();
        ground->drawFrame();
        drawing += ground->clientCpuSeconds() - laidOut;
        state.SetIterationTime(laidOut - start);
    }
    state.counters["rows"] = rows;
    state.counters["draw_ms"] = state.iterations() ? drawing * 1e3 / static_cast<double>(state.iterations()) : 0.0;
    setSize(state, *c, size);
}

// The mean time of a step, over the steps the size asks for, each with its frame drawn.
void moreBench(benchmark::State& state, const Case* c, long size) {
    auto ground = groundFor(*c, size);
    for (auto _ : state) {
        ground->clear();
        ground->closeStore();
        auto table = c->open(*ground, size);
        if (!table) {
            state.SkipWithError("the screen showed no list");
            return;
        }
        ground->drawFrame();
        const StepsTaken taken = runSteps(*c, *ground, *table, size, [&] { ground->drawFrame(); });
        if (!taken.error.empty()) {
            state.SkipWithError(taken.error.c_str());
            return;
        }
        state.SetIterationTime(taken.seconds / taken.steps);
        state.counters["steps"] = taken.steps;
        state.counters["rows"] = taken.rows;
    }
    setSize(state, *c, size);
}

// ---------------------------------------------------------------- processes of their own
//
// The first open and the memory are measured in a process of their own (this program again)
// over the case's store file, filled and closed beforehand by the parent, so that filling it
// leaves nothing in that heap; there another screen (the conversation list) opens and draws
// its frame first, so that what a process makes once (fonts, caches) is made. Memory so is
// what the screen takes in a running program, not what earlier cases left free in a heap.

constexpr std::string_view kFirstOpenFlag = "--first-open=";
constexpr std::string_view kMemoryFlag = "--memory=";
constexpr std::string_view kStoreFlag = "--store=";

std::string storeFile() { return fnd::Paths::inDocuments(StoreSchema::kDatabaseFileName); }

// The case's store at the size, filled and closed, copied into a folder of its own; the
// folder, or empty when it could not be made.
std::string storeAt(const Case& c, long size) {
    char tmpl[] = "/tmp/campus-bench-store-XXXXXX";
    const char* dir = ::mkdtemp(tmpl);
    if (!dir) return {};
    auto ground = groundFor(c, size);
    if (!c.fill) return dir;  // the school holds the case's data: the store stays as a launch leaves it
    std::error_code ec;
    std::filesystem::copy_file(storeFile(), std::string(dir) + "/" + StoreSchema::kDatabaseFileName, ec);
    return ec ? std::string() : std::string(dir);
}

// In the child: the ground of the case named by "CASE/SIZE" over the stored file, another
// screen opened first and the store closed, so that the case's screen reads the file as
// after a launch; none (with a line on standard error) when it cannot be made.
std::unique_ptr<Ground> childGround(std::string_view spec, const std::string& stored, const Case** which,
                                    long* sizeOut) {
    const auto slash = spec.rfind('/');
    const std::string name(spec.substr(0, slash));
    const long size = slash == std::string_view::npos ? -1 : std::atol(std::string(spec.substr(slash + 1)).c_str());
    for (const Case& c : cases()) {
        if (c.name != name) continue;
        auto ground = std::make_unique<Ground>(schoolOf(c, size));
        ground->closeStore();
        std::error_code ec;
        if (c.fill)
            std::filesystem::copy_file(stored, storeFile(), std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            std::fprintf(stderr, "cannot take the store %s: %s\n", stored.c_str(), ec.message().c_str());
            return nullptr;
        }
        openAnotherScreen(*ground);
        ground->closeStore();
        *which = &c;
        *sizeOut = size;
        return ground;
    }
    std::fprintf(stderr, "no case %s\n", name.c_str());
    return nullptr;
}

// Runs this program again with `flag` for the case at the size over a store made for it;
// the `count` numbers its line beginning with `tag` gives, or none (with the reason in
// `error`).
std::optional<std::vector<double>> inChild(std::string_view flag, const char* tag, std::size_t count, const Case& c,
                                           long size, std::string* error) {
    const std::string dir = storeAt(c, size);
    if (dir.empty()) {
        *error = "the store could not be made";
        return std::nullopt;
    }
    int out[2];
    if (::pipe(out) != 0) {
        *error = "no pipe";
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addclose(&actions, out[1]);
    std::string self = "/proc/self/exe";
    std::string what = std::string(flag) + c.name + "/" + std::to_string(size);
    std::string store = std::string(kStoreFlag) + dir + "/" + StoreSchema::kDatabaseFileName;
    char* argv[] = {self.data(), what.data(), store.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[256];
    for (ssize_t n; spawned == 0 && (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0) text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR) break;
    }
    ::close(out[0]);
    int status = 0;
    const bool ran = spawned == 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    if (!ran) {
        *error = std::string("the process of ") + tag + " failed";
        return std::nullopt;
    }
    const auto at = text.rfind(std::string(tag) + " ");
    if (at == std::string::npos) {
        *error = std::string("the process of ") + tag + " said nothing";
        return std::nullopt;
    }
    std::vector<double> numbers;
    std::istringstream line(text.substr(at + std::strlen(tag) + 1));
    for (double v; line >> v;) numbers.push_back(v);
    if (numbers.size() != count) {
        *error = std::string("the process of ") + tag + " said too little";
        return std::nullopt;
    }
    return numbers;
}

// The heap in use, its blocks mapped on their own (4 MiB and more) with it.
std::size_t heapInUse() {
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

// The process's page faults served without reading a file: mostly memory touched the first time.
long minorFaults() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// The child of a first open: the case's screen opened once and timed, its frame drawn;
// prints its CPU seconds, the heap it left in use (the list and the screens) and its page
// faults.
int runFirstOpen(std::string_view spec, const std::string& stored) {
    const Case* c = nullptr;
    long size = 0;
    auto ground = childGround(spec, stored, &c, &size);
    if (!ground) return 1;
    const std::size_t heapBefore = heapInUse();
    const long faultsBefore = minorFaults();
    const double start = ground->clientCpuSeconds();
    auto table = c->open(*ground, size);
    ground->drawFrame();
    const double seconds = ground->clientCpuSeconds() - start;
    const std::size_t heapAfter = heapInUse();
    const long faults = minorFaults() - faultsBefore;
    if (!table) {
        std::fprintf(stderr, "the screen showed no list\n");
        return 1;
    }
    std::printf("first-open %.9f %zu %ld\n", seconds, heapAfter > heapBefore ? heapAfter - heapBefore : 0, faults);
    std::fflush(stdout);
    return 0;
}

// The child of a memory figure: the case's screen opened and drawn, every step the size asks
// for taken (none over an empty store: the chat would wait for its server), the whole list
// scrolled through a screen at a time and a frame drawn; prints the peak resident memory
// over it above what was resident before the open, and the process's peak.
int runMemory(std::string_view spec, const std::string& stored) {
    const Case* c = nullptr;
    long size = 0;
    auto ground = childGround(spec, stored, &c, &size);
    if (!ground) return 1;
    resetPeak();
    const std::size_t before = residentBytes();
    auto table = c->open(*ground, size);
    if (!table) {
        std::fprintf(stderr, "the screen showed no list\n");
        return 1;
    }
    ground->drawFrame();
    if (size > 0 && c->more) {
        const StepsTaken taken = runSteps(*c, *ground, *table, size, [&] { ground->layout(); });
        if (!taken.error.empty()) {
            std::fprintf(stderr, "%s\n", taken.error.c_str());
            return 1;
        }
    }
    const double screens = table->contentSize().height / std::max(1.0, table->bounds().height());
    for (int i = 0; i <= static_cast<int>(screens); ++i) ground->scrollFrame(*table);
    ground->drawFrame();
    const std::size_t peak = peakResidentBytes();
    std::printf("memory %zu %zu\n", peak > before ? peak - before : 0, peak);
    std::fflush(stdout);
    return 0;
}

// A figure a repetition, each from a fresh process; `report` sets the iteration's time and
// counters from the numbers it printed.
void inChildBench(benchmark::State& state, const Case& c, long size, std::string_view flag, const char* tag,
                  std::size_t count, const std::function<void(const std::vector<double>&)>& report) {
    for (auto _ : state) {
        std::string error;
        const auto numbers = inChild(flag, tag, count, c, size, &error);
        if (!numbers) {
            state.SkipWithError(error.c_str());
            break;
        }
        report(*numbers);
    }
    setSize(state, c, size);
}

void firstOpenBench(benchmark::State& state, const Case* c, long size) {
    inChildBench(state, *c, size, kFirstOpenFlag, "first-open", 3, [&state](const std::vector<double>& open) {
        state.SetIterationTime(open[0]);
        state.counters["heap_MB"] = open[1] / (1 << 20);
        state.counters["page_faults"] = open[2];
    });
}

// The screen's memory: the peak above what the process held before the open, and the
// process's peak (compared with an empty store's).
void memoryBench(benchmark::State& state, const Case* c, long size) {
    inChildBench(state, *c, size, kMemoryFlag, "memory", 2, [&state](const std::vector<double>& memory) {
        state.SetIterationTime(0);
        state.counters["peak_MB"] = memory[0] / (1 << 20);
        state.counters["process_MB"] = memory[1] / (1 << 20);
    });
}

// ---------------------------------------------------------------- the summary

struct Figure {
    double ms = -1;
    double drawMs = -1;
    double peakMB = -1;
    double rows = 0;
    double steps = -1;
    double processMB = -1;
    double heapMB = -1;
    std::string error;
};

// Keeps each run's figure and prints the table of all cases at the end.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // Repeated runs give their median; a single run its own figure.
            const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            const std::string name = run.run_name.function_name;
            if (run.error_occurred) {
                figures_[name].error = run.error_message;
                continue;
            }
            if (run.run_type != Run::RT_Iteration && !median) continue;
            if (!median && medians_.count(name)) continue;
            if (median) medians_.insert(name);
            Figure f;
            f.ms = run.GetAdjustedRealTime() * unitToMs(run.time_unit);
            if (auto it = run.counters.find("peak_MB"); it != run.counters.end()) f.peakMB = it->second;
            if (auto it = run.counters.find("draw_ms"); it != run.counters.end()) f.drawMs = it->second;
            if (auto it = run.counters.find("rows"); it != run.counters.end()) f.rows = it->second;
            if (auto it = run.counters.find("steps"); it != run.counters.end()) f.steps = it->second;
            if (auto it = run.counters.find("process_MB"); it != run.counters.end()) f.processMB = it->second;
            if (auto it = run.counters.find("heap_MB"); it != run.counters.end()) f.heapMB = it->second;
            figures_[name] = f;
        }
    }

    void Finalize() override {
        ConsoleReporter::Finalize();
        std::ostringstream out;
        out << "\n| case | size | open → first frame (ms) | scroll frame (ms) | its drawing (ms) | page or pull (ms) | "
               "ratio at 2× size (open / scroll / step) | memory (MB) |\n|---|---|---|---|---|---|---|---|\n";
        for (const Case& c : cases()) {
            for (std::size_t i = 0; i < c.sizes.size(); ++i) {
                const long size = c.sizes[i];
                const Figure open = figure(c, "open", size), scroll = figure(c, "scroll", size),
                             step = figure(c, "more", size);
                out << "| " << c.name << " | " << size << " " << c.unit << " | " << number(open.ms) << " | "
                    << number(scroll.ms) << " | " << number(scroll.drawMs) << " | "
                    << (c.more ? number(step.ms) + " (" + c.moreLabel + ")" : "–") << " | ";
                if (i > 0) {
                    const long base = c.sizes[i - 1];
                    out << ratio(figure(c, "open", base).ms, open.ms) << " / "
                        << ratio(figure(c, "scroll", base).ms, scroll.ms) << " / "
                        << (c.more ? ratio(figure(c, "more", base).ms, step.ms) : "–");
                } else {
                    out << "–";
                }
                const Figure memory = figure(c, "memory", size);
                out << " | " << (memory.peakMB >= 0 ? number(memory.peakMB, 1) : "–") << " |\n";
            }
        }
        // What each step measured stands on: as many steps as the size asks for, or every
        // page, and the rows they left.
        out << "\n| case | size | step | steps taken | rows after them |\n|---|---|---|---|---|\n";
        for (const Case& c : cases()) {
            if (!c.more) continue;
            for (const long size : c.sizes) {
                const Figure step = figure(c, "more", size);
                if (step.steps < 0 && step.error.empty()) continue;  // not run
                out << "| " << c.name << " | " << size << " " << c.unit << " | " << c.moreLabel << " | ";
                if (!step.error.empty()) out << "error: " << step.error << " | – |\n";
                else out << number(step.steps, 0) << " | " << number(step.rows, 0) << " |\n";
            }
        }
        // The first opens, each in a process of its own, beside the same open repeated, and
        // the heap the first open left in use: the list's rows and the screens.
        for (const Case& c : cases()) {
            if (!c.firstOpen) continue;
            out << "\n| " << c.name
                << " | first open (ms) | ratio at 2× size | open again (ms) | heap left by the first open (MB) | "
                   "of it a row more (bytes) |\n|---|---|---|---|---|---|\n";
            for (std::size_t i = 0; i < c.sizes.size(); ++i) {
                const long size = c.sizes[i];
                const Figure first = figure(c, "first-open", size), again = figure(c, "open", size);
                if (first.ms < 0 && first.error.empty()) continue;  // not run
                out << "| " << size << " " << c.unit << " | ";
                if (!first.error.empty()) {
                    out << "error: " << first.error << " | – | – | – | – |\n";
                    continue;
                }
                out << number(first.ms) << " | ";
                const Figure base = i > 0 ? figure(c, "first-open", c.sizes[i - 1]) : Figure{};
                out << (i > 0 ? ratio(base.ms, first.ms) : "–") << " | " << number(again.ms) << " | "
                    << number(first.heapMB, 1) << " | ";
                // What each row added to the heap: the difference to the size before, per row.
                if (i > 0 && base.heapMB >= 0 && first.heapMB >= 0)
                    out << number((first.heapMB - base.heapMB) * (1 << 20) / static_cast<double>(size - c.sizes[i - 1]),
                                  0);
                else out << "–";
                out << " |\n";
            }
        }
        for (const Case& c : cases()) {
            if (c.memorySizes.empty()) continue;
            const Figure empty = figure(c, "memory", 0);
            out << "\n| " << c.name
                << ": process peak memory | MB | more than with an empty store (MB) |\n|---|---|---|\n"
                << "| empty store | " << number(empty.processMB, 1) << " | – |\n";
            for (const long size : c.memorySizes) {
                if (size == 0) continue;
                const Figure full = figure(c, "memory", size);
                out << "| " << size << " " << c.unit << " | " << number(full.processMB, 1) << " | "
                    << (full.processMB >= 0 && empty.processMB >= 0 ? number(full.processMB - empty.processMB, 1) : "–")
                    << " |\n";
            }
        }
        std::fputs(out.str().c_str(), stdout);
        std::fflush(stdout);
    }

private:
    static double unitToMs(benchmark::TimeUnit unit) {
        switch (unit) {
        case benchmark::kNanosecond: return 1e-6;
        case benchmark::kMicrosecond: return 1e-3;
        case benchmark::kMillisecond: return 1;
        case benchmark::kSecond: return 1e3;
        }
        return 1;
    }
    Figure figure(const Case& c, const char* phase, long size) const {
        const auto it = figures_.find(c.name + "/" + phase + "/" + std::to_string(size));
        return it == figures_.end() ? Figure{} : it->second;
    }
    static std::string number(double v, int digits = 2) {
        if (v < 0) return "–";
        char text[32];
        std::snprintf(text, sizeof text, "%.*f", digits, v);
        return text;
    }
    static std::string ratio(double a, double b) { return a > 0 && b >= 0 ? number(b / a) : "–"; }

    std::map<std::string, Figure> figures_;
    std::set<std::string> medians_;
};

}  // namespace

Registration::Registration(Case (*make)()) { cases().push_back(make()); }

}  // namespace screenbench

int main(int argc, char** argv) {
    using namespace screenbench;
    // --brief (CI): every case once at its smaller size, each measurement run once or twice,
    // the memory against the empty store only; the figures mean nothing, the run shows that
    // every screen still opens, scrolls and pages.
    bool brief = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) != "--brief") continue;
        brief = true;
        std::copy(argv + i + 1, argv + argc + 1, argv + i);
        --argc;
        break;
    }
    // A first open's own process (firstOpenBench starts it): it opens and prints, no more,
    // with the program's allocator setting, as a student meets the screen.
    if (argc == 3 && std::string_view(argv[2]).rfind(kStoreFlag, 0) == 0) {
        fnd::mapLargeBlocksApart();
        const std::string_view what = argv[1];
        if (what.rfind(kFirstOpenFlag, 0) == 0)
            return runFirstOpen(what.substr(kFirstOpenFlag.size()), argv[2] + kStoreFlag.size());
        if (what.rfind(kMemoryFlag, 0) == 0)
            return runMemory(what.substr(kMemoryFlag.size()), argv[2] + kStoreFlag.size());
    }
    // The opens repeated in this process keep freed memory in it: otherwise each paid the
    // page faults of a heap the one before gave back, whenever glibc's moving threshold said
    // so, and their times jumped from run to run.
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    // Once a repetition, in a fresh process.
    const auto registerMemory = [](const Case& c, long size) {
        benchmark::RegisterBenchmark((c.name + "/memory/" + std::to_string(size)).c_str(), memoryBench, &c, size)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(1);
    };
    for (const Case& c : cases()) {
        for (const long size : c.sizes) {
            const std::string at = "/" + std::to_string(size);
            // Once a repetition, each in a fresh process.
            if (c.firstOpen)
                benchmark::RegisterBenchmark((c.name + "/first-open" + at).c_str(), firstOpenBench, &c, size)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
            auto* open = benchmark::RegisterBenchmark((c.name + "/open" + at).c_str(), openBench, &c, size)
                             ->Unit(benchmark::kMillisecond)
                             ->UseManualTime();
            if (brief) open->Iterations(1);
            else open->MinTime(0.3);
            // Each frame is also drawn (not counted): a fixed number keeps the run short.
            benchmark::RegisterBenchmark((c.name + "/scroll" + at).c_str(), scrollBench, &c, size)
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime()
                ->Iterations(brief ? 2 : 40);
            if (c.more)
                benchmark::RegisterBenchmark((c.name + "/more" + at).c_str(), moreBench, &c, size)
                    ->Unit(benchmark::kMillisecond)
                    ->UseManualTime()
                    ->Iterations(1);
            registerMemory(c, size);
            if (brief) break;
        }
        for (const long size : c.memorySizes)
            if ((size == 0 || !brief) && std::find(c.sizes.begin(), c.sizes.end(), size) == c.sizes.end())
                registerMemory(c, size);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

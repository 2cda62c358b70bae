// The program: the application loop with AppDelegate, the login screen as the main
// storyboard's first scene. Runs headless; --snapshot draws the key window to PNG.

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/AccountLogout.h"
#include "app/AppDelegate.h"
#include "app/Scenes.h"
#include "messaging/XMPPSession.h"
#include "platform/foundation/Allocator.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/EndSignals.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/image/ImageCache.h"
#include "platform/map/OfflineProvider.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/web/Engine.h"
#include "platform/window/DesktopWindow.h"
#include "program/FrameTimes.h"
#include "program/Screens.h"
#include "program/Walk.h"
#include "store/DBManager.h"
#include "store/StoreSchema.h"

namespace {

constexpr const char* kUsage =
    "usage: campus [--config FILE] [--documents DIR] [--snapshot FILE.png] [--exit-after SECONDS]\n"
    "              [--walk FILE] [--snapshots DIR] [--window] [--scale 1|2|3] [--help]\n"
    "  --config FILE         settings (a JSON object of setting keys)\n"
    "  --documents DIR       where the session, the store and the preferences live\n"
    "  --snapshot FILE.png   draws the screen to FILE.png whenever it settles (the last one wins);\n"
    "                        each settled screen is also kept as FILE-1.png, FILE-2.png, ...\n"
    "  --exit-after SECONDS  ends the program after that time\n"
    "  --walk FILE           plays the steps of FILE once the program has started, then ends it\n"
    "                        (exit code 3 when a step finds nothing to act on; steps in program/Walk.h)\n"
    "  --snapshots DIR       where the walk's snapshot steps write (default: beside --snapshot's file)\n"
    "  --window              shows the screen in a window on the desktop, used with the mouse and\n"
    "                        keyboard; closing it ends the program (a walk leaves it open when done)\n"
    "  --scale 1|2|3         the window's starting size in pixels a point (2: as the snapshots; default:\n"
    "                        the largest that fits the screen); resized, the screen is scaled to fit\n"
    "  --frame-times FILE    with --window: the window's first frame goes on a line \"first SCALE WALL/CPU\"\n"
    "                        of FILE, each later first frame at a new window size on one \"resized SCALE\n"
    "                        WALL/CPU\", and each frame that answers an input (the window's, or a step of\n"
    "                        the walk) on a line \"input SCALE WALL/CPU/TO-PICTURE WHAT\" (seconds; from the\n"
    "                        input's arrival to the frame shown); with --walk, at each snapshot step the\n"
    "                        screen is drawn and shown 20 times, and a line \"NAME SCALE WALL/CPU... |\n"
    "                        WALL/CPU...\" is added: the frames drawn since the last snapshot step (those\n"
    "                        that answer an input WALL/CPU/TO-PICTURE), then the 20\n"
    "SIGTERM, SIGHUP and SIGINT end the program as closing its window does (signals sent together are one;\n"
    "one more than a second later ends it at once).\n"
    "CAMPUS_EXIT_GRACE=SECONDS in the environment: how long past --exit-after a main thread held where no\n"
    "run loop turns may take before the watchdog ends the program (default 6, at most 3600).\n"
    "Exit codes: 0 an orderly end; 1 no display for --window; 2 bad options, settings or walk; 3 a walk's\n"
    "step found nothing; 4 another campus runs on the documents folder (its window, where it has one on the\n"
    "display, is brought to the front); 5 the main thread did not answer in time (the watchdog ended it); 6 the\n"
    "disk did not answer at the end and files were left unwritten (a line names them).\n";

// The worker pool yields the processor to the thread that draws (CFS gives a thread of 10 a
// tenth of the share of one of 0): on two cores a frame shared them with a burst of pictures
// being made.
constexpr int kWorkersNiceness = 10;

constexpr double kSnapshotTick = 0.25;  // seconds between looks at the screen

// How long past --exit-after the program may take when its main thread is held where no
// run loop turns; the final snapshot is drawn, and the chat's messages stored, in this
// time too.
constexpr double kExitGrace = 3.0 + XMPPSession::kStoreAtEndSeconds;
static_assert(kExitGrace == 6.0, "the usage text gives CAMPUS_EXIT_GRACE's default as 6");

// How long the end of the program waits for the disk, in all: the store's close, the files
// and pictures written later, the workers' tasks under way (real time). A disk that does
// not answer (a hung network home folder) must not keep the program from ending.
constexpr double kEndDiskSeconds = 2.0;
// Of that, the most the workers' tasks under way get (a call waiting on the network).
constexpr double kWorkerGrace = 1.0;

// Exit codes of their own (the usage text lists them all).
constexpr int kDocumentsInUse = 4;
constexpr int kDidNotEnd = 5;  // the watchdog's: the main thread held where no run loop turns
constexpr int kFilesLeft = 6;  // an end that left files unwritten, the disk not answering

// Seconds left until `until`, none when it has passed.
double secondsUntil(std::chrono::steady_clock::time_point until) {
    return std::max(0.0, std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count());
}

// A file as the end's line names it: within the documents folder, from there.
std::string shownPath(const std::string& path) {
    const std::string documents = fnd::Paths::documents() + "/";
    return path.rfind(documents, 0) == 0 ? path.substr(documents.size()) : path;
}

// The store's close folds its journal back into the file, on a thread of its own: a disk
// that does not answer holds that thread, not the end. True once closed within the time.
bool closeStore(std::chrono::steady_clock::time_point until) {
    auto closed = std::make_shared<std::promise<void>>();
    auto future = closed->get_future();
    std::thread([closed] {
        DBManager::sharedInstance()->close();
        closed->set_value();
    }).detach();
    return future.wait_until(until) == std::future_status::ready;
}

// What every end of the program does once the application has terminated, at the top of
// the loop or inside a nested wait.
struct Ending {
    enum class Outcome {
        Whole,      // the exit handlers may destroy the statics the workers read
        WorkLeft,   // a worker's task still runs: the process ends without them
        FilesLeft,  // the disk did not answer: what was left is said, and the process ends
    };
    std::weak_ptr<XMPPSession> chat;  // main's
    bool underway = false;

    // What the end waits for, at most, nothing pending each a few milliseconds: the chat's
    // close (mostly as the application left the foreground) until the server's side has
    // taken its last bytes, not for its answer (1 s; 1.5 s before a connection that takes
    // nothing is cut); the messages the chat handed over stored, 3 s (kStoreAtEndSeconds);
    // the store's close, the files written later and the workers' tasks under way, 2 s in
    // all (kEndDiskSeconds; the workers 1 s of it).
    Outcome finish() {
        underway = true;
        // The messages the chat server handed over are not sent again: stored before the
        // store closes, within a few seconds.
        if (const auto session = chat.lock()) session->storeReceivedBeforeEnd();
        const auto until = std::chrono::steady_clock::now() + fnd::toDuration(kEndDiskSeconds);
        std::vector<std::string> left;
        // The store closes last, folding its journal back into the file, so the next start
        // finds it whole.
        if (!closeStore(until)) left.push_back(shownPath(fnd::Paths::inDocuments(StoreSchema::kDatabaseFileName)));
        // What is written later, the user defaults' last changes, the session's and settings'
        // files and the pictures' files, is on the disk before the workers stop.
        (void)fnd::UserDefaults::standard().synchronize(secondsUntil(until));
        (void)net::ImageCache::shared().synchronize(secondsUntil(until));
        for (const std::string& path : fnd::FilesWrittenLater::shared().unwritten()) left.push_back(shownPath(path));
        if (const std::size_t pictures = net::ImageCache::shared().unwrittenFiles())
            left.push_back(std::to_string(pictures) + (pictures == 1 ? " picture" : " pictures") +
                           " of the image cache");
        if (!left.empty()) {
            std::string names;
            for (const std::string& name : left) names += (names.empty() ? "" : ", ") + name;
            std::fprintf(stderr, "campus: the disk did not answer within %g s; left unwritten: %s\n", kEndDiskSeconds,
                         names.c_str());
        }
        // Work under way on the pool gets a moment to end (a step of the store's among it);
        // what is still running then (a call waiting on the network) ends with the process.
        const bool ended = fnd::stopGlobalQueueForExit(std::min(kWorkerGrace, secondsUntil(until)));
        if (!left.empty()) return Outcome::FilesLeft;
        return ended ? Outcome::Whole : Outcome::WorkLeft;
    }
};

Ending& ending() {
    static Ending e;
    return e;
}

// Ends the program from wherever the main thread waits. At the top of the application loop
// the loop stops and main returns; inside a nested wait (a blocking call, also during the
// launch) the loop would return only once that call has ended, so the end is taken here
// and the process ends without unwinding. Files are written atomically and the store in
// transactions, so nothing is half written.
void endProgram(int code) {
    auto& app = ui::Application::sharedApplication();
    if (ending().underway) return;  // a later request while the end runs its loop
    if (app.isRunning() && fnd::RunLoop::main().nestingDepth() == 1) {
        app.stop();
        return;
    }
    const bool whole = ending().finish() != Ending::Outcome::FilesLeft;
    std::fflush(nullptr);
    std::_Exit(whole ? code : kFilesLeft);
}

// Should the main thread be held where no run loop turns (a lock, a queue's sync, a display
// that answers no more), the process still ends shortly after the time asked for.
// The grace may be widened through CAMPUS_EXIT_GRACE (seconds): the tests that start the
// program under a sanitizer on a busy machine, where a start's work alone can take longer.
double exitGrace() {
    const char* given = std::getenv("CAMPUS_EXIT_GRACE");
    if (!given || !*given) return kExitGrace;
    char* end = nullptr;
    const double seconds = std::strtod(given, &end);
    if (*end || !(seconds >= 0 && seconds <= 3600)) {
        std::fprintf(stderr, "campus: CAMPUS_EXIT_GRACE=\"%s\" is no number of seconds up to 3600; %g s it is\n", given,
                     kExitGrace);
        return kExitGrace;
    }
    return seconds;
}

void endLateMainThread(double exitAfter) {
    std::thread([exitAfter, grace = exitGrace()] {
        std::this_thread::sleep_for(std::chrono::duration<double>(exitAfter + grace));
        std::fputs("campus: the main thread did not end in time; ending without it\n", stderr);
        std::fflush(nullptr);
        std::_Exit(kDidNotEnd);
    }).detach();
}

// The name by which the program's window is found on its display by a second start on the
// same documents folder: the folder's own identity, however its path is spelled.
std::string documentsInstance() {
    struct stat folder {};
    if (::stat(fnd::Paths::documents().c_str(), &folder) != 0) return {};
    char name[64];
    std::snprintf(name, sizeof name, "%jx-%jx", static_cast<std::uintmax_t>(folder.st_dev),
                  static_cast<std::uintmax_t>(folder.st_ino));
    return name;
}

int usageError(const std::string& message) {
    std::fprintf(stderr, "campus: %s (try --help)\n", message.c_str());
    return 2;
}

// Draws the key window whenever it has stayed the same for one tick and differs from the
// last one written.
class Snapshots {
public:
    explicit Snapshots(std::string path) : path_(std::move(path)) {
        const auto dot = path_.rfind(".png");
        stem_ = dot != std::string::npos && dot + 4 == path_.size() ? path_.substr(0, dot) : path_;
    }

    void start() {
        timer_ = fnd::RunLoop::main().addTimer(kSnapshotTick, true, [this] { look(false); });
    }

    // force: writes the current frame even if it has not settled (at exit).
    void look(bool force) {
        // What the window shows (the first screen while it builds itself at the launch).
        const auto window = ui::Application::sharedApplication().keyWindow();
        if (!window) return;
        std::string frame = render::renderPNG(window->shownView());
        const bool settled = frame == previous_;
        previous_ = frame;
        if ((!settled && !force) || frame.empty() || frame == written_) return;
        written_ = frame;
        write(path_, frame);
        write(stem_ + "-" + std::to_string(++count_) + ".png", frame);
    }

private:
    static void write(const std::string& path, const std::string& bytes) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        if (!out) std::fprintf(stderr, "campus: cannot write %s\n", path.c_str());
    }

    std::string path_, stem_, previous_, written_;
    int count_ = 0;
    fnd::TimerToken timer_;
};

}  // namespace

int main(int argc, char** argv) {
    // Settings of the whole process, before any thread starts.
    fnd::mapLargeBlocksApart();
    fnd::setGlobalWorkersNiceness(kWorkersNiceness);
    (void)fnd::RunLoop::main();  // this thread is the main thread
    std::string snapshotPath, walkPath, snapshotDir, frameTimesPath;
    double exitAfter = -1;
    bool windowed = false;
    int scale = 0;  // the largest that fits the screen
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (option == "--window") {
            windowed = true;
            continue;
        }
        const bool takesValue = option == "--config" || option == "--documents" || option == "--snapshot" ||
                                option == "--exit-after" || option == "--walk" || option == "--snapshots" ||
                                option == "--scale" || option == "--frame-times";
        if (!takesValue) return usageError("unknown option " + option);
        if (i + 1 >= argc) return usageError(option + " needs a value");
        const std::string value = argv[++i];
        if (option == "--config") {
            std::string error;
            if (!fnd::Settings::instance().load(value, &error)) {
                std::fprintf(stderr, "campus: %s\n", error.c_str());
                return 2;
            }
        } else if (option == "--documents") {
            fnd::Paths::setDocuments(value);
        } else if (option == "--snapshot") {
            if (value.empty()) return usageError("--snapshot needs a file name");
            snapshotPath = value;
        } else if (option == "--scale") {
            if (value != "1" && value != "2" && value != "3")
                return usageError("--scale is 1, 2 or 3, not \"" + value + "\"");
            scale = value[0] - '0';
        } else if (option == "--frame-times") {
            frameTimesPath = value;
        } else if (option == "--walk" || option == "--snapshots") {
            if (value.empty()) return usageError(option + " needs a name");
            (option == "--walk" ? walkPath : snapshotDir) = value;
        } else {
            char* end = nullptr;
            exitAfter = std::strtod(value.c_str(), &end);
            // Not infinite nor beyond what a timer holds (which would fire at once).
            if (value.empty() || *end != '\0' || !(exitAfter >= 0 && exitAfter <= fnd::kLongestDelaySeconds))
                return usageError("--exit-after needs a number of seconds up to 1e9, not \"" + value + "\"");
        }
    }

    // One program to a documents folder: a second would log in as the same student and take
    // the first one's place on the chat server.
    std::string unlocked;
    switch (fnd::Paths::lockDocuments(&unlocked)) {
    case fnd::Paths::DocumentsLock::Taken: break;
    case fnd::Paths::DocumentsLock::InUse: {
        // Clicked twice in a launcher, where a line on stderr shows nowhere: the first's window
        // comes to the front, as a desktop application's does.
        const bool raised = window::raiseWindowOf(documentsInstance());
        std::fprintf(stderr, "campus: another campus is running on the documents folder %s%s\n",
                     fnd::Paths::documents().c_str(), raised ? "; its window is brought to the front" : "");
        return kDocumentsInUse;
    }
    case fnd::Paths::DocumentsLock::Unlocked:
        std::fprintf(stderr, "campus: the documents folder is used without a lock (%s)\n", unlocked.c_str());
        break;
    }
    // A desktop's logout, a closed terminal or Ctrl+C there end the program as closing its
    // window does. The end is known only below; nothing runs on the main loop before it is.
    std::function<void()> quit;
    fnd::endOnSignals([&quit] {
        if (quit) quit();
    });

    // From here on the main thread may be held outside any run loop: by a display that
    // answers no more as soon as the window opens.
    if (exitAfter >= 0) endLateMainThread(exitAfter);

    program::registerScreens();
    // No map service is reachable: the map screens locate, search and plan over the offline
    // provider (the position from the settings, places and routes from the resources).
    mapkit::setProvider(mapkit::OfflineProvider::fromSettings());
    // Web views show their pages (the news reader's articles).
    web::install();

    std::unique_ptr<Snapshots> snapshots;
    if (!snapshotPath.empty()) {
        snapshots = std::make_unique<Snapshots>(snapshotPath);
        snapshots->start();
    }
    int walkCode = 0;
    const auto end = [&snapshots, &walkCode] {
        if (snapshots) snapshots->look(true);
        endProgram(walkCode);
    };
    std::unique_ptr<window::DesktopWindow> desktop;
    if (windowed) {
        std::string error;
        desktop = window::DesktopWindow::open({scale, "campus"}, &error);
        if (!desktop) {
            std::fprintf(stderr, "campus: %s\n", error.c_str());
            return 1;
        }
        desktop->answerTo(documentsInstance());
        desktop->setCloseHandler([&end] { end(); });
    }
    quit = [&desktop, &end] {
        if (desktop) {
            desktop->close();
            return;
        }
        auto& app = ui::Application::sharedApplication();
        app.enterBackground();
        app.terminate();
        end();
    };
    // The program's own exit (a forced update's) is its orderly end too, not exit() from
    // inside an alert's handler, with the store open and the workers running.
    ui::Application::sharedApplication().setExitHandler([&quit](int) { quit(); });
    std::unique_ptr<program::FrameTimes> frameTimes;
    std::unique_ptr<walk::Walk> walker;
    if (!walkPath.empty()) {
        std::string error;
        walker = walk::Walk::load(
            walkPath, snapshotDir, snapshotPath,
            [&](int code) {
                walkCode = code;
                // In a window the student goes on from where the walk ended.
                if (code != 0 || !desktop) end();
            },
            &error);
        if (!walker) {
            std::fprintf(stderr, "campus: %s\n", error.c_str());
            return 2;
        }
        if (desktop && !frameTimesPath.empty()) {
            // From the first frame on: the frames that bring each screen count as its own.
            frameTimes = std::make_unique<program::FrameTimes>(*desktop, frameTimesPath);
            walker->setSnapshotObserver([&frameTimes](const std::string& name) { frameTimes->step(name, 20); });
            walker->setInputObservers(
                [&frameTimes](const walk::Step& step) {
                    frameTimes->inputBegins(fnd::Clock::current().monotonic(),
                                            "line " + std::to_string(step.line) + ": " + step.source);
                },
                [&frameTimes](const walk::Step&, bool acted) { frameTimes->inputHandled(acted); });
        }
        if (!desktop) walker->checkDisplayMarks();
        walker->start();
    }
    // Without a walk, the frames that answer the window's input.
    if (desktop && !frameTimesPath.empty() && !frameTimes)
        frameTimes = std::make_unique<program::FrameTimes>(*desktop, frameTimesPath, false);
    fnd::TimerToken exitTimer;
    if (exitAfter >= 0) exitTimer = fnd::RunLoop::main().performAfterDelay(exitAfter, end);
    // A logout a kill cut short is finished before anything reads the session or the store.
    AccountLogout::finishCutShort();
    // The store's file is opened (made, at the first start) on a worker while the first
    // screen shows: otherwise the first tap that records a click (the login's) waited on the
    // main thread for it, tens of milliseconds of the disk's.
    fnd::globalQueue().async([] { (void)DBManager::sharedInstance(); });
    auto delegate = std::make_shared<AppDelegate>();
    // The chat session over the real stream; the stanza senders reach it as the current one.
    auto chat = std::make_shared<XMPPSession>();
    XMPPSession::setCurrent(chat);
    delegate->setChatSession(chat);
    ending().chat = chat;
    const int code = ui::Application::sharedApplication().run(delegate, scenes::kStoryboard);
    ui::Application::sharedApplication().setExitHandler(nullptr);
    const int exitCode = walkCode != 0 ? walkCode : code;
    // The application has terminated (window closed, a signal, --exit-after, the walk's end).
    // The exit handlers destroy the statics (record descriptors, tables) that a background
    // load may still be reading: should the pool's work not have ended, the process ends
    // before any handler runs.
    const Ending::Outcome outcome = ending().finish();
    if (outcome == Ending::Outcome::Whole) return exitCode;
    std::fflush(nullptr);
    std::_Exit(outcome == Ending::Outcome::FilesLeft ? kFilesLeft : exitCode);
}

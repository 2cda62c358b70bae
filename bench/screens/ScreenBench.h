#pragma once
// The screens measured with years of data, headless at scale 2. Each case fills the store or
// the local school with its data at a size, opens its screen through its scene as the
// program does and measures three things: the open, from the scene made to its first full
// frame drawn; the frame while scrolling by one screen; and, where the list grows by pages
// or pulls, one such step. Times are the client's CPU time (the local school's left out).
// Every case runs at two sizes or more, each double the one before, and the summary at the
// end gives the ratio of each size's times to the one before's and the memory the screen
// took.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "local-school/LocalSchool.h"
#include "platform/foundation/Clock.h"
#include "platform/net/NetworkReachability.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "store/DBManager.h"
#include "support/ui/UiDriver.h"

class AppDelegate;

namespace screenbench {

// Resident memory of the process, in bytes, and its peak since the last reset.
std::size_t residentBytes();
std::size_t peakResidentBytes();
// Starts the peak anew from what is resident.
void resetPeak();

// A documents folder of its own with a fresh store, a quiet log, the manual clock, the
// network up and the chat connected, the kit's fresh state with the application's delegate,
// the screens' scenes registered, and the sample student logged in: at the local school
// when one is asked for (its lists as given), else with the session set as a login sets it.
class Ground {
public:
    explicit Ground(std::optional<localschool::SampleData> school = std::nullopt);
    ~Ground();
    Ground(const Ground&) = delete;
    Ground& operator=(const Ground&) = delete;

    static constexpr std::int64_t kStudent = 345;

    DBManager& store() { return *DBManager::sharedInstance(); }
    // Closes the store; the screen opened next reads the file cold, as after a launch. No
    // screen may be open.
    void closeStore();

    // The screen as the root of a navigation stack in the window, loaded and shown.
    std::shared_ptr<ui::NavigationController> show(const ui::ViewControllerPtr& root);
    // The screen of a scene of the main storyboard, pushed on the stack shown (as a tap on
    // its opener pushes it); prepare hands it what its opener hands it.
    ui::ViewControllerPtr push(const char* scene, const std::function<void(ui::ViewController&)>& prepare = nullptr);
    // A screen made as its opener makes it, pushed on the stack shown.
    void pushScreen(const ui::ViewControllerPtr& screen);
    // The screen on top of the stack shown.
    ui::ViewControllerPtr top() const { return nav_ ? nav_->topViewController() : nullptr; }
    // Removes every screen from the window and waits for the work they left on the pool.
    void clear();
    // Lets the run loop go on until pred() holds: posted work, answers on their way and the
    // screens' short delays (the manual clock moved on a little at a time). False when it
    // did not hold within 20 s.
    bool settle(const std::function<bool()>& pred = nullptr);
    // The client's CPU time so far: the process's, all its threads (the screen's, the
    // store's queue, the HTTP worker), less the local school's thread, which stands in for
    // the school's servers: what the client's work would take on one core of its own,
    // whatever else the machine runs.
    double clientCpuSeconds() const;
    // Lays the window out, as before a frame is drawn.
    void layout();
    // Scrolls the list to its end (its footer in view), as the student does before asking for more.
    void scrollToEnd(ui::TableView& table);
    // Draws the window as the phone shows it.
    void drawFrame();
    // Scrolls the list by one screen (back to the top at its end) and lays the window out,
    // as a frame does before it draws.
    void scrollFrame(ui::TableView& table);

private:
    std::string dir_;
    fnd::ScopedManualClock clock_;
    net::ScopedScriptedReachability route_;
    std::unique_ptr<localschool::LocalSchool> school_;
    std::unique_ptr<ui::test::UiEnvironment> ui_;
    std::shared_ptr<AppDelegate> app_;
    std::shared_ptr<void> chat_;
    std::shared_ptr<void> chatSession_;  // holds the student the chat screens read
    std::shared_ptr<ui::NavigationController> nav_;
    std::vector<unsigned char> frame_;  // the pixels frames are drawn into
};

// One case of the table.
struct Case {
    std::string name;
    std::string unit;  // what a size counts: "entries", "messages", ...
    std::vector<long> sizes;
    // The school's lists at a size; none: the store alone holds the data.
    std::function<void(localschool::SampleData&, long)> school;
    // Fills the store at a size before the screen opens (not measured).
    std::function<void(DBManager&, long)> fill;
    // Opens the screen as the program does, up to the state of its first full frame (which
    // the harness then draws); returns the list that scrolls.
    std::function<std::shared_ptr<ui::TableView>(Ground&, long)> open;
    // One further page, pull or search, waited for until its rows have come (bounded):
    // true when the list grew (a search: when it found rows). A step that did nothing fails
    // the run, so that no figure describes a step that was never taken. Optional.
    std::function<bool(Ground&, ui::TableView&)> more;
    std::string moreLabel;  // what a step is: "page of 10", "pull", ...
    // How many steps the size asks for (ten pulls, one search); none: every page, until the
    // list holds allRows.
    std::function<int(long)> steps;
    // The rows of the whole list at a size, every page in (the cases that page to the end).
    std::function<int(long)> allRows;
    // Sizes whose whole process's peak memory is compared with an empty store's (size 0).
    std::vector<long> memorySizes;
    // Also timed as a student first meets it: once, in a process of its own where another
    // screen opened first (the open cases repeat it in a process whose heap earlier opens grew).
    bool firstOpen = false;
};

// The screen opened before a first open is timed: the conversation list, as a student comes
// to a screen from another tab, so the process's one-time work is done.
void openAnotherScreen(Ground& ground);

// Adds a case (from a static object of a case's file).
struct Registration {
    explicit Registration(Case (*make)());
};

// The rows of a list: its one section's, or all sections' together.
int rowCount(ui::TableView& table);

}  // namespace screenbench

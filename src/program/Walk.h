#pragma once
// `campus --walk FILE`: a person's way through the program written down, one step a line,
// played on the main run loop after launch, each step once the screen has settled (the
// drawn frame stayed the same for a moment and no blocking call is under way). A step
// that finds nothing to act on looks again at each settled screen while the program loads
// and a few seconds after its load ended, before the walk ends with it. Steps:
//   tab N            select tab N (from 0) of the frontmost tab bar, as a user would
//   tap TEXT         the first reachable control, row, field or bar item showing TEXT
//   row SECTION ROW  a row of the frontmost table (tables that do not scroll are parts of rows)
//   back             the back button of the frontmost navigation bar
//   type TEXT        into whatever has the keyboard focus
//   return           the return key of the focused input
//   press TEXT       a button of the frontmost alert or action sheet
//   pull             pull-to-refresh of the frontmost table
//   open IDENTIFIER [ARGUMENT]
//                    push that scene of the main storyboard onto the frontmost stack; a scene
//                    that shows one record (a notification, a course) is handed the one the
//                    screen on top of that stack shows, so it is opened from such a screen
//                    (`open TouPiao` on a vote's detail); a scene that takes an argument
//                    (acceptSceneArgument) is handed it, as its opener would
//                    (`open commonTable schoolTelphone`: the list to show)
//   scroll DX DY     drag the frontmost scroll view by DX, DY points; it comes to rest
//   wait SECONDS     let the program run that long
//   snapshot NAME    write the screen to NAME.png in the snapshot folder
// Lines starting with # and empty lines are skipped.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ViewController.h"

namespace walk {

// How `open` hands a record over: given the screen on top of the stack and the scene about
// to be pushed, passes the record the one shows to the other and answers whether it did.
// The program adds one per kind of record (program::registerScreens); the first that
// answers true ends the search.
using HandOver = std::function<bool(ui::ViewController& shown, ui::ViewController& opened)>;
void addHandOver(HandOver handOver);

enum class StepKind { Tab, Tap, Row, Back, Type, Return, Press, Pull, Open, Scroll, Wait, Snapshot };

struct Step {
    int line = 0;
    StepKind kind = StepKind::Wait;
    std::string text;      // tap, type, press, open, snapshot
    std::string argument;  // open: what the scene is handed, if anything
    double x = 0, y = 0;   // tab (x), row (section x, row y), scroll (dx, dy), wait (x seconds)
    std::string source;    // the line as written
};

// What a scene takes from `open IDENTIFIER ARGUMENT`: hands the argument to the new screen
// before it is pushed; false when the screen cannot take it. The program registers one for
// each scene whose openers hand it something.
using SceneArgument = std::function<bool(ui::ViewController& screen, const std::string& argument)>;
void acceptSceneArgument(const std::string& identifier, SceneArgument hand);

// The steps of a walk text, or nullopt with *error "line N: ..." for the first bad line.
std::optional<std::vector<Step>> parse(const std::string& text, std::string* error);

class Walk {
public:
    // Reads and checks the walk at path (every line, the scenes it opens, a folder for
    // its snapshots: snapshotDir, else the folder of snapshotFile; made when missing).
    // Null with *error naming the file and the line when it cannot be played.
    static std::unique_ptr<Walk> load(const std::string& path, std::string snapshotDir, const std::string& snapshotFile,
                                      std::function<void(int)> finished, std::string* error);

    // finished(code) runs once: 0 after the last step and a settled screen, 3 when a step
    // found nothing to act on (the reason, naming the line, is printed first).
    Walk(std::string fileName, std::vector<Step> steps, std::string snapshotDir, std::function<void(int)> finished);
    ~Walk();
    Walk(const Walk&) = delete;
    Walk& operator=(const Walk&) = delete;

    void start();
    // Without a window the walk, which draws the screen anyway, also checks that the screen
    // never changes without being marked for display (ui::display), which a window's frames
    // rely on; a change that was not marked is printed as one line.
    void checkDisplayMarks() { checkMarks_ = true; }
    // Called after each snapshot step with its name (the window's frame timing).
    void setSnapshotObserver(std::function<void(const std::string&)> observer) { onSnapshot_ = std::move(observer); }
    // Called around each step that stands for a person's input (every step but wait and
    // snapshot): `begins` as it begins, `done` once it has run, with whether it found what
    // to act on (the window's frame timing: the step is the input).
    void setInputObservers(std::function<void(const Step&)> begins, std::function<void(const Step&, bool acted)> done) {
        inputBegins_ = std::move(begins);
        inputDone_ = std::move(done);
    }

private:
    void look();
    // Draws the screen; true when it looks as it did at the last drawing. A change while
    // nothing was `marked` is reported once.
    bool drawnAsBefore(bool marked);
    // nullopt when done; otherwise why the step could not be done.
    std::optional<std::string> run(const Step& step);

    std::string fileName_, snapshotDir_;
    std::vector<Step> steps_;
    std::size_t next_ = 0;
    std::function<void(int)> finished_;
    std::function<void(const std::string&)> onSnapshot_;
    std::function<void(const Step&)> inputBegins_;
    std::function<void(const Step&, bool)> inputDone_;
    fnd::TimerToken timer_;
    // The last drawing of the screen and the memory of the next, kept from look to look (a
    // look twenty times a second made and cleared new memory for each).
    std::vector<unsigned char> shown_, drawing_;
    int stableLooks_ = 0;
    fnd::MonoTime stepDone_{}, waitUntil_{}, firstTry_{};
    // When the program was last seen loading, and what it loaded then.
    fnd::MonoTime lastLoad_{};
    std::string loadingWhat_;
    bool busy_ = false, done_ = false, checkMarks_ = false, reported_ = false, retrying_ = false;
};

}  // namespace walk

/*
 * Plays a script of user steps against the running program. Walk::load() reads the script, parse()
 * turns its lines into steps, and scene names, arguments and the snapshot folder are checked
 * before anything runs. After start() a repeating timer calls look(), which waits for the screen
 * to settle, gives one step to run() and tries again while a missing target may still be loading.
 * The walk ends with finished_(0), or finished_(3) after a failed step. Scene arguments are kept
 * in a static table and must be registered before load() checks the script against it.
 */
#include "program/Walk.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "app/Scenes.h"
#include "platform/driver/UiDriver.h"
#include "platform/foundation/Dispatch.h"
#include "platform/net/Http.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Display.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBar.h"

namespace walk {

namespace {

constexpr double kLook = 0.05;       // seconds between looks at the screen
// With a look every 0.05 s, six unchanged ones make about 0.3 s of stillness.
constexpr int kSettledLooks = 6;     // unchanged looks in a row: the screen has settled
constexpr double kSettleLimit = 10;  // a screen that keeps moving is acted on after this
// A step whose target is not there yet looks again on each settled screen while the
// program loads (a blocking call, work on the workers, a transfer under way) and for this
// long after it last saw it load: what a finished load brings is on screen within that on
// any machine, however long the load itself took.
constexpr double kFindAfterLoad = 5;
// The last guard, for a load that never ends: the step gives up after this, saying so.
constexpr double kLoadGuard = 300;
constexpr double kPullDistance = 80;  // past every pull-to-refresh threshold
constexpr const char* kOverlayInTheWay = "an alert or action sheet is in the way (press one of its buttons)";

// One kind of step: its keyword, the form its arguments must have, and the words that complete the
// error message "KEYWORD takes ...".
struct Syntax {
    const char* name;
    StepKind kind;
    enum Arguments { None, Text, Word, WordAndWord, Count, TwoCounts, Seconds, TwoNumbers } arguments;
    const char* needs;
};

constexpr Syntax kSyntax[] = {
    {"tab", StepKind::Tab, Syntax::Count, "a tab number (from 0)"},
    {"tap", StepKind::Tap, Syntax::Text, "the text to tap"},
    {"row", StepKind::Row, Syntax::TwoCounts, "a section and a row (from 0)"},
    {"back", StepKind::Back, Syntax::None, "nothing more"},
    {"type", StepKind::Type, Syntax::Text, "the text to type"},
    {"return", StepKind::Return, Syntax::None, "nothing more"},
    {"press", StepKind::Press, Syntax::Text, "a button title"},
    {"pull", StepKind::Pull, Syntax::None, "nothing more"},
    {"open", StepKind::Open, Syntax::WordAndWord, "a scene identifier and what it is handed, if anything"},
    {"scroll", StepKind::Scroll, Syntax::TwoNumbers, "two distances in points"},
    {"wait", StepKind::Wait, Syntax::Seconds, "a number of seconds"},
    {"snapshot", StepKind::Snapshot, Syntax::Word, "a file name without folder"},
};

// A carriage return counts as a blank, so scripts with Windows line ends read the same.
std::string trim(const std::string& s) {
    const auto begin = s.find_first_not_of(" \t\r");
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(" \t\r") - begin + 1);
}

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole word must be used up: "12" passes, "12px" does not, and neither do "inf" and "nan",
// which strtod() accepts. The output is written even when the answer is false.
bool number(const std::string& word, double* out) {
    char* end = nullptr;
    *out = std::strtod(word.c_str(), &end);
    return !word.empty() && *end == '\0' && std::isfinite(*out);
}

// Digits only, which shuts out the signs, points and exponents that number() would take. An empty
// word passes the first test but fails in number().
bool count(const std::string& word, double* out) {
    return word.find_first_not_of("0123456789") == std::string::npos && number(word, out) && *out < 1e6;
}

// The step's kind must be set beforehand, because the snapshot check reads it. Fields are filled
// while checking, so a refused step may be half filled; parse() drops it.
bool readArguments(const Syntax& syntax, const std::string& rest, Step* step) {
    const auto w = words(rest);
    switch (syntax.arguments) {
    case Syntax::None: return w.empty();
    // Stored whole, so the spaces between the words survive.
    case Syntax::Text: step->text = rest; return !rest.empty();
    case Syntax::Word:
        step->text = rest;
        if (w.size() != 1) return false;
        // Snapshot names stay inside the snapshot folder.
        return step->kind != StepKind::Snapshot || (rest.find('/') == std::string::npos && rest[0] != '.');
    // The second word is optional: one word leaves the argument empty, and a third is refused.
    case Syntax::WordAndWord:
        if (w.empty() || w.size() > 2) return false;
        step->text = w[0];
        if (w.size() == 2) step->argument = w[1];
        return true;
    case Syntax::Count: return w.size() == 1 && count(w[0], &step->x);
    case Syntax::TwoCounts: return w.size() == 2 && count(w[0], &step->x) && count(w[1], &step->y);
    case Syntax::Seconds: return w.size() == 1 && number(w[0], &step->x) && step->x >= 0;
    case Syntax::TwoNumbers: return w.size() == 2 && number(w[0], &step->x) && number(w[1], &step->y);
    }
    return false;
}

std::string quoted(const std::string& s) { return "\"" + s + "\""; }

// Steps that do nothing when their target is missing, so that trying them again is harmless.
bool looksAgain(StepKind kind) {
    return kind != StepKind::Open && kind != StepKind::Wait && kind != StepKind::Snapshot;
}

std::vector<HandOver>& handOvers() {
    static std::vector<HandOver> all;
    return all;
}

std::map<std::string, SceneArgument>& sceneArguments() {
    static std::map<std::string, SceneArgument> hands;
    return hands;
}

}  // namespace

// The order of adding counts: run() offers the screens to each in turn and stops at the first that
// returns true.
void addHandOver(HandOver handOver) { handOvers().push_back(std::move(handOver)); }

// Registering the same identifier again replaces the earlier function.
void acceptSceneArgument(const std::string& identifier, SceneArgument hand) {
    sceneArguments()[identifier] = std::move(hand);
}

// Stops at the first bad line and gives its number in the error, which must not be null. A text of
// blank lines and comments yields an empty list, not a failure.
std::optional<std::vector<Step>> parse(const std::string& text, std::string* error) {
    std::vector<Step> steps;
    std::istringstream in(text);
    int lineNumber = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++lineNumber;
        const std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // In a line without blanks this is npos, so the keyword is the whole line and the rest is
        // empty. The line "tap  Log in" splits into "tap" and "Log in".
        const auto space = line.find_first_of(" \t");
        const std::string keyword = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : trim(line.substr(space));
        const Syntax* syntax = nullptr;
        for (const auto& s : kSyntax)
            if (keyword == s.name) syntax = &s;
        const std::string where = "line " + std::to_string(lineNumber) + ": ";
        if (!syntax) {
            *error = where + "unknown step " + quoted(keyword);
            return std::nullopt;
        }
        Step step;
        step.line = lineNumber;
        step.kind = syntax->kind;
        step.source = line;
// gcc 12 at -O2 takes the inlined words' vector freed in readArguments for the step on the
// stack: a false -Wfree-nonheap-object.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wfree-nonheap-object"
        if (!readArguments(*syntax, rest, &step)) {
#pragma GCC diagnostic pop
            *error = where + keyword + " takes " + syntax->needs + (rest.empty() ? "" : ", not " + quoted(rest));
            return std::nullopt;
        }
        steps.push_back(std::move(step));
    }
    return steps;
}

// Returns null with the error set if anything is wrong. A mistyped scene in the last line is
// therefore reported before the first step runs.
std::unique_ptr<Walk> Walk::load(const std::string& path, std::string snapshotDir, const std::string& snapshotFile,
                                 std::function<void(int)> finished, std::string* error) {
    // The picture's own folder serves only when no folder was given. Making the path absolute
    // first gives a bare name such as "a.png" the current directory as its parent.
    if (snapshotDir.empty() && !snapshotFile.empty())
        snapshotDir = std::filesystem::absolute(snapshotFile).parent_path().string();
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    // A file that did not open leaves its failure on this stream. An empty one sets it on the text
    // stream instead, and so still loads as a walk without steps.
    if (!in) {
        *error = "cannot read the walk " + path;
        return nullptr;
    }
    std::string why;
    auto steps = parse(text.str(), &why);
    auto board = ui::Storyboard::storyboardWithName(scenes::kStoryboard);
    // The loop goes over a copy, so resetting the steps inside it does not pull away the list
    // being read. After a failed parse the copy is empty and the parser's message stands.
    for (const Step& step : steps ? *steps : std::vector<Step>()) {
        const std::string where = "line " + std::to_string(step.line) + ": ";
        if (step.kind == StepKind::Open && !board->hasScene(step.text)) {
            why = where + "no scene " + quoted(step.text);
            steps.reset();
        } else if (step.kind == StepKind::Open && !step.argument.empty() && !sceneArguments().count(step.text)) {
            why = where + "the scene " + quoted(step.text) + " takes nothing (" + quoted(step.argument) + ")";
            steps.reset();
        } else if (step.kind == StepKind::Snapshot && snapshotDir.empty()) {
            why = where + "snapshot needs --snapshot or --snapshots";
            steps.reset();
        }
        if (!steps) break;
    }
    std::error_code ec;
    // The call also returns false for a folder that already exists, so only false together with an
    // error code is a failure.
    if (steps && !snapshotDir.empty() && !std::filesystem::create_directories(snapshotDir, ec) && ec) {
        why = "cannot make the snapshot folder " + snapshotDir;
        steps.reset();
    }
    if (!steps) {
        *error = path + " " + why;
        return nullptr;
    }
    return std::make_unique<Walk>(path, std::move(*steps), snapshotDir, std::move(finished));
}

Walk::Walk(std::string fileName, std::vector<Step> steps, std::string snapshotDir, std::function<void(int)> finished)
    : fileName_(std::move(fileName)),
      snapshotDir_(std::move(snapshotDir)),
      steps_(std::move(steps)),
      finished_(std::move(finished)) {}

Walk::~Walk() = default;

void Walk::start() {
    // The first step's settle limit counts from here.
    stepDone_ = fnd::Clock::current().monotonic();
    timer_ = fnd::RunLoop::main().addTimer(kLook, true, [this] { look(); });
}

// Draws the key window and compares it with the last picture that differed. Equal pixels give
// true; otherwise the new picture becomes the one to compare with. A window that cannot be drawn
// gives an empty picture, so two of those in a row count as equal.
bool Walk::drawnAsBefore(bool marked) {
    const auto window = ui::Application::sharedApplication().keyWindow();
    const ui::ViewPtr shown = window ? window->shownView() : nullptr;
    render::Options options;
    options.scale = 1;  // enough to see a change, and cheap
    const ui::Size size = render::pixelSize(options);
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    // Four bytes a pixel: 320 by 480 takes 614,400. The casts come first so that the product is
    // not computed in int.
    drawing_.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    if (!shown || !render::renderInto(shown, options, render::Pixels{drawing_.data(), width, height, width * 4}))
        drawing_.clear();
    // Takes away the marks this drawing has caught up with; left in place, they would make every
    // look draw again.
    if (checkMarks_) ui::display::drawn();
    if (drawing_ == shown_) return true;
    // Reported once per walk, and not for the first picture, which has nothing before it to differ
    // from.
    if (checkMarks_ && !marked && !shown_.empty() && !reported_) {
        reported_ = true;
        std::fprintf(stderr, "campus: %s: the screen changed without being marked for display (before line %d)\n",
                     fileName_.c_str(),
                     next_ < steps_.size() ? steps_[next_].line
                     : steps_.empty()      ? 0
                                           : steps_.back().line);
    }
    // Swapping keeps both buffers for reuse; the next call overwrites the older picture.
    std::swap(shown_, drawing_);
    return false;
}

namespace {

// What the program is loading, in words; empty when it loads nothing.
std::string loading() {
    std::string what;
    const auto add = [&what](const std::string& part) { what += (what.empty() ? "" : ", ") + part; };
    // The timer's own callback runs at depth 1, so anything deeper is a loop spun inside another
    // callback.
    if (fnd::RunLoop::main().nestingDepth() > 1) add("a blocking call");
    if (!fnd::workersIdle()) add("work on the workers");
    if (const std::size_t transfers = net::transfersUnderWay())
        add(std::to_string(transfers) + (transfers == 1 ? " transfer" : " transfers") + " under way");
    return what;
}

}  // namespace

// Runs on each tick of the timer and carries out at most one step.
void Walk::look() {
    const auto now = fnd::Clock::current().monotonic();
    // Noted ahead of the returns below, so a load seen during a blocking call still lengthens the
    // search for a missing target.
    if (std::string what = loading(); !what.empty()) {
        lastLoad_ = now;
        loadingWhat_ = std::move(what);
    }
    // Never inside a blocking call that spins the loop: its screen has not settled.
    if (done_ || busy_ || fnd::RunLoop::main().nestingDepth() > 1) return;
    // Headless, the walk is the only one that takes marks away, so an unmarked screen is the
    // one it drew last: it draws only what was marked, and once more before it acts, which
    // also shows a change that nobody marked. With a window the frame loop takes the marks,
    // so every look draws.
    const bool marked = ui::display::isMarked();
    if (!checkMarks_ || marked || ui::display::isMoving()) {
        if (drawnAsBefore(marked)) ++stableLooks_;
        else stableLooks_ = 0;
    } else {
        ++stableLooks_;
    }
    // A wait holds back only the next step. The looks above go on counting, so a still screen has
    // already settled when the wait ends.
    if (now < waitUntil_) return;
    const bool settled = stableLooks_ >= kSettledLooks;
    // The limit counts from the end of the previous step, however late the movement began.
    if (!settled && now - stepDone_ < fnd::toDuration(kSettleLimit)) return;
    if (settled && checkMarks_ && !drawnAsBefore(false)) {
        stableLooks_ = 0;
        return;
    }

    // Checked only after the settling, so the last step gets as much time to take effect as the
    // others.
    if (next_ == steps_.size()) {
        done_ = true;
        timer_.cancel();
        finished_(0);
        return;
    }
    const Step& step = steps_[next_];
    // Stays at the first attempt through all the retries, since both time limits below are
    // measured from it.
    if (!retrying_) firstTry_ = now;
    // A step may spin the main loop, and the timer then calls in here again; the flag makes that
    // call return before it can start the step a second time.
    busy_ = true;
    const bool input = step.kind != StepKind::Wait && step.kind != StepKind::Snapshot;
    if (input && inputBegins_) inputBegins_(step);
    const auto failure = run(step);
    // Both hooks run for every attempt, retries included, and a failed attempt is passed on as one
    // that did not act.
    if (input && inputDone_) inputDone_(step, !failure);
    busy_ = false;
    // For a step first tried at 10 s, with loading last seen at 42 s, this turns true at 47 s. If
    // nothing loads, it does so 5 s after the first try.
    const bool loadEnded = now - std::max(firstTry_, lastLoad_) >= fnd::toDuration(kFindAfterLoad);
    const bool guardPassed = now - firstTry_ >= fnd::toDuration(kLoadGuard);
    if (failure && looksAgain(step.kind) && !loadEnded && !guardPassed) {
        retrying_ = true;
        // One short of settled: a single unchanged look brings 5 to 6 and the step runs again,
        // while a changed picture drops the count to 0.
        stableLooks_ = kSettledLooks - 1;  // again at the next look that sees the same screen
        return;
    }
    retrying_ = false;
    ++next_;
    // Read afresh, because the step may have blocked for long and the time taken at the top would
    // be stale.
    stepDone_ = fnd::Clock::current().monotonic();
    stableLooks_ = 0;
    if (!failure) return;
    std::string why = *failure;
    // Reached while loading still counts as going on, so it was the guard that ended the search,
    // and the message names the load last seen.
    if (looksAgain(step.kind) && !loadEnded)
        why += " (still loading after " + std::to_string(static_cast<int>(kLoadGuard)) + " s: " + loadingWhat_ + ")";
    std::fprintf(stderr, "campus: %s line %d: %s\n", fileName_.c_str(), step.line, why.c_str());
    // Set before the callback, so that a loop spun inside it cannot run another step.
    done_ = true;
    timer_.cancel();
    finished_(3);
}

namespace {

// The frontmost list or scroll view a finger can scroll: one that does not scroll (the
// option table inside a form's row) is part of what holds it.
template <class T>
std::shared_ptr<T> frontmostScrolling(const ui::ViewPtr& root) {
    const auto all = ui::findViews<T>(root);
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if ((*it)->isScrollEnabled() && ui::driver::isReachable(*it)) return *it;
    return nullptr;
}

}  // namespace

// Returns nothing on success, otherwise the reason in words. The same step may come in again after
// a failure.
std::optional<std::string> Walk::run(const Step& step) {
    using namespace ui::driver;
    const ui::ViewPtr root = ui::Application::sharedApplication().keyWindow();
    if (!root) return "no window on screen";
    const bool touch = step.kind == StepKind::Tab || step.kind == StepKind::Tap || step.kind == StepKind::Row ||
                       step.kind == StepKind::Back || step.kind == StepKind::Pull || step.kind == StepKind::Scroll;
    // Only the touch steps stop here; typing, return, press, open, wait and snapshot go ahead. The
    // failure is retried like a missing target, so an overlay that goes away in time does no harm.
    if (touch && (frontAlert() || frontActionSheet())) return kOverlayInTheWay;
    // Exact for tabs and rows, whose numbers count() has limited to whole ones below a million.
    // Scroll and wait read the unrounded values.
    const int x = static_cast<int>(step.x), y = static_cast<int>(step.y);
    switch (step.kind) {
    case StepKind::Tab: {
        const auto bar = frontmost<ui::TabBar>(root);
        if (!bar) return "no tab bar on screen";
        if (!bar->userSelectItemAtIndex(x))
            return "the tab bar has no tab " + std::to_string(x) + " to select (it has " +
                   std::to_string(bar->items().size()) + ")";
        return std::nullopt;
    }
    case StepKind::Tap:
        if (!tapText(root, step.text)) return "nothing on screen shows " + quoted(step.text);
        return std::nullopt;
    case StepKind::Row: {
        const auto table = frontmostScrolling<ui::TableView>(root);
        if (!table) return "no table on screen";
        if (!tapRow(table, {x, y}))
            return "the table has no row " + std::to_string(y) + " in section " + std::to_string(x) + " to tap";
        return std::nullopt;
    }
    case StepKind::Back: {
        const auto bar = frontmost<ui::NavigationBar>(root);
        if (!bar || !bar->pressBackButton()) return "no back button on screen";
        return std::nullopt;
    }
    case StepKind::Type:
    case StepKind::Return: {
        // Typing goes to whatever holds the focus, so a script has to tap a field first unless the
        // screen focuses one itself.
        const auto focus = ui::View::currentFirstResponder();
        const bool typing = step.kind == StepKind::Type;
        if (const auto field = std::dynamic_pointer_cast<ui::TextField>(focus)) {
            if (typing) type(field, step.text);
            else pressReturn(field);
            return std::nullopt;
        }
        if (const auto view = std::dynamic_pointer_cast<ui::TextView>(focus)) {
            // For a text view the return step is typed as a line break, where a field gets a press
            // of the return key.
            type(view, typing ? step.text : "\n");
            return std::nullopt;
        }
        return "nothing has the keyboard focus";
    }
    case StepKind::Press:
        // The sheet is tried only when no alert took the title.
        if (!pressAlertButton(step.text) && !pressActionSheetButton(step.text))
            return "no alert or action sheet shows a button " + quoted(step.text);
        return std::nullopt;
    case StepKind::Pull:
    case StepKind::Scroll: {
        if (step.kind == StepKind::Pull) {
            const auto table = frontmostScrolling<ui::TableView>(root);
            if (!table) return "no table on screen";
            pullDown(table, kPullDistance);
            return std::nullopt;
        }
        const auto view = frontmostScrolling<ui::ScrollView>(root);
        if (!view) return "nothing to scroll on screen";
        // Distances are relative to where the view stands: from an offset of {0, 100}, "scroll 0
        // 250" hands {0, 350} to the drag.
        const ui::Point from = view->contentOffset();
        drag(view, {from.x + step.x, from.y + step.y}, 4, true);
        return std::nullopt;
    }
    case StepKind::Open: {
        const auto nav = frontmostController<ui::NavigationController>(root);
        if (!nav) return "no navigation stack on screen";
        auto screen =
            ui::Storyboard::storyboardWithName(scenes::kStoryboard)->instantiateViewControllerWithIdentifier(step.text);
        if (!screen) return "no scene " + quoted(step.text);
        // Hand-overs and the argument both come before the push, so the screen has its data by the
        // time it is shown. The argument comes second and can replace what a hand-over set.
        if (auto top = nav->topViewController())
            for (const auto& handOver : handOvers())
                if (handOver(*top, *screen)) break;
        // The lookup finds an entry because load() refuses an argument for a scene that registered
        // no function. A refusal here leaves the new screen unpushed.
        if (!step.argument.empty() && !sceneArguments().at(step.text)(*screen, step.argument))
            return "the scene " + quoted(step.text) + " cannot take " + quoted(step.argument);
        nav->pushViewControllerAnimated(screen, true);
        return std::nullopt;
    }
    // The step itself ends at once; look() holds the next one back until this time.
    case StepKind::Wait: waitUntil_ = fnd::Clock::current().monotonic() + fnd::toDuration(step.x); return std::nullopt;
    case StepKind::Snapshot: {
        const std::string path = (std::filesystem::path(snapshotDir_) / (step.text + ".png")).string();
        if (!render::writePNG(root, path)) return "cannot write " + path;
        // Told only of pictures that were written.
        if (onSnapshot_) onSnapshot_(step.text);
        return std::nullopt;
    }
    }
    return std::nullopt;
}

}  // namespace walk

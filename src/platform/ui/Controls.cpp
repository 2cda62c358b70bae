// Switch, segmented control, date picker, page control and activity indicator.
#include <algorithm>

#include "platform/foundation/DateFormatter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Display.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"

namespace ui {

// ---- Switch

Switch::Switch() : Control(Rect(0, 0, 51, 31)) {}

// The frame gives the position alone; its size is replaced by 51x31.
Switch::Switch(Rect frame) : Control(Rect(frame.x(), frame.y(), 51, 31)) {}

void Switch::touchesEndedInside() {
    display::mark();
    // The value flips before the event goes out, so that actions read the new one.
    on_ = !on_;
    sendActionsForControlEvents(ControlEventValueChanged);
}

// ---- SegmentedControl

SegmentedControl::SegmentedControl() : look_(appearance()) {}

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : look_(appearance()) {
    for (auto& t : titles) segments_.push_back(Segment{std::move(t), nullptr, true});
    // Each title gets 60 points, so three make a control 180 wide and 29 high.
    setFrame(Rect(0, 0, 60.0 * static_cast<double>(segments_.size()), 29));
}

SegmentedControlAppearance& SegmentedControl::appearance() {
    static SegmentedControlAppearance a;
    return a;
}

void SegmentedControl::setSelectedSegmentIndex(int i) {
    display::mark();
    // An index out of range clears the selection. No event is sent here, in contrast to
    // userSelectSegment().
    selected_ = (i >= 0 && i < numberOfSegments()) ? i : kNoSegment;
}

std::string SegmentedControl::titleForSegmentAtIndex(int i) const {
    return i >= 0 && i < numberOfSegments() ? segments_[static_cast<std::size_t>(i)].title : std::string();
}

void SegmentedControl::setTitleForSegmentAtIndex(std::string title, int i) {
    display::mark();
    if (i >= 0 && i < numberOfSegments()) segments_[static_cast<std::size_t>(i)].title = std::move(title);
}

ImagePtr SegmentedControl::imageForSegmentAtIndex(int i) const {
    return i >= 0 && i < numberOfSegments() ? segments_[static_cast<std::size_t>(i)].image : nullptr;
}

void SegmentedControl::setImageForSegmentAtIndex(ImagePtr image, int i) {
    display::mark();
    if (i >= 0 && i < numberOfSegments()) segments_[static_cast<std::size_t>(i)].image = std::move(image);
}

void SegmentedControl::insertSegmentWithTitleAtIndex(std::string title, int i, bool) {
    display::mark();
    // An index past the end appends and a negative one inserts at the front.
    i = std::clamp(i, 0, numberOfSegments());
    segments_.insert(segments_.begin() + i, Segment{std::move(title), nullptr, true});
    // The selection follows its segment: with segment 1 selected, inserting at 1 moves it to 2.
    if (selected_ >= i) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(int i, bool) {
    display::mark();
    if (i < 0 || i >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + i);
    // Removing the selected segment leaves none selected. Removing one before it shifts the index,
    // so with 2 selected, removing 0 gives 1.
    if (selected_ == i) selected_ = kNoSegment;
    else if (selected_ > i) --selected_;
}

void SegmentedControl::removeAllSegments() {
    display::mark();
    segments_.clear();
    selected_ = kNoSegment;
}

// An index out of range counts as disabled, and userSelectSegment() relies on this as its range
// check.
bool SegmentedControl::isEnabledForSegmentAtIndex(int i) const {
    return i >= 0 && i < numberOfSegments() && segments_[static_cast<std::size_t>(i)].enabled;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool e, int i) {
    display::mark();
    if (i >= 0 && i < numberOfSegments()) segments_[static_cast<std::size_t>(i)].enabled = e;
}

void SegmentedControl::setBackgroundImageForStateBarMetrics(ImagePtr image, unsigned state, BarMetrics m) {
    display::mark();
    look_.backgroundImages[{state, m}] = std::move(image);
}

ImagePtr SegmentedControl::backgroundImageForStateBarMetrics(unsigned state, BarMetrics m) const {
    // The state and the metrics must both match; there is no fallback to the normal state.
    auto it = look_.backgroundImages.find({state, m});
    return it == look_.backgroundImages.end() ? nullptr : it->second;
}

void SegmentedControl::setTitleTextAttributesForState(TextAttributes a, unsigned state) {
    display::mark();
    look_.titleTextAttributes[state] = std::move(a);
}

std::optional<TextAttributes> SegmentedControl::titleTextAttributesForState(unsigned state) const {
    auto it = look_.titleTextAttributes.find(state);
    if (it == look_.titleTextAttributes.end()) return std::nullopt;
    return it->second;
}

void SegmentedControl::setDividerImage(ImagePtr image, unsigned left, unsigned right, BarMetrics m) {
    display::mark();
    look_.dividerImages[{left, right, m}] = std::move(image);
}

ImagePtr SegmentedControl::dividerImage(unsigned left, unsigned right, BarMetrics m) const {
    auto it = look_.dividerImages.find({left, right, m});
    return it == look_.dividerImages.end() ? nullptr : it->second;
}

// Choosing the selected segment again sends nothing, unless the control is momentary. A momentary
// control holds the index while its actions run, so they can read it, and drops the selection
// afterwards.
void SegmentedControl::userSelectSegment(int i) {
    display::mark();
    if (!isEnabled() || !isEnabledForSegmentAtIndex(i)) return;
    bool changed = selected_ != i;
    selected_ = i;
    if (changed || momentary_) sendActionsForControlEvents(ControlEventValueChanged);
    if (momentary_) selected_ = kNoSegment;
}

int SegmentedControl::segmentAtPoint(Point p) const {
    const Rect b = bounds();
    if (numberOfSegments() == 0 || !b.contains(p)) return kNoSegment;
    // With three segments over 180 points each takes 60, so a touch 130 from the left edge gives
    // 2. The clamp below keeps rounding at the right edge from yielding an index one too high.
    const int i = static_cast<int>((p.x - b.x()) / (b.width() / numberOfSegments()));
    return std::clamp(i, 0, numberOfSegments() - 1);
}

void SegmentedControl::touchesEndedInside() {
    // Uses the position of the touch that is ending, so the touch point must still be set at this
    // time; without one the selection stays.
    if (const auto p = touchPoint(); p && segmentAtPoint(*p) != kNoSegment) userSelectSegment(segmentAtPoint(*p));
}

// ---- DatePicker

DatePicker::DatePicker() : Control(Rect(0, 0, 320, 216)), date_(fnd::Clock::current().now()) {}

// The height given is replaced by 216, while position and width are kept.
DatePicker::DatePicker(Rect frame)
    : Control(Rect(frame.x(), frame.y(), frame.width(), 216)), date_(fnd::Clock::current().now()) {}

void DatePicker::userPickDate(fnd::WallTime d) {
    display::mark();
    // The maximum is applied last and therefore wins if the two limits cross. The event is sent
    // even when the limits bring the date back to what it was.
    if (min_ && d < *min_) d = *min_;
    if (max_ && d > *max_) d = *max_;
    date_ = d;
    sendActionsForControlEvents(ControlEventValueChanged);
}

int DatePicker::numberOfWheels() const {
    return mode_ == DatePickerMode::Time || mode_ == DatePickerMode::CountDownTimer ? 2 : 3;
}

// One wheel changes one part of the date and the rest is kept, so a wheel that wraps does not
// carry: December plus one row is January of the same year.
void DatePicker::userTurnWheel(int wheel, int rows) {
    if (rows == 0 || wheel < 0 || wheel >= numberOfWheels()) return;
    fnd::DateParts p = fnd::dateParts(date_, timeZone_);
    // The second modulo is for turning backwards, since % keeps the sign in C++: from 0 by -1 of
    // 12 gives -1, then 11.
    const auto around = [](int value, int by, int count) { return ((value + by) % count + count) % count; };
    const int step = std::max(1, minuteInterval_);
    enum { Year, Month, Day, Hour, Minute } unit;
    // What a wheel stands for depends on the mode, and these cases must agree with
    // numberOfWheels().
    if (mode_ == DatePickerMode::Date) unit = wheel == 0 ? Year : wheel == 1 ? Month : Day;
    else if (mode_ == DatePickerMode::DateAndTime) unit = wheel == 0 ? Day : wheel == 1 ? Hour : Minute;
    else unit = wheel == 0 ? Hour : Minute;
    switch (unit) {
    case Year: p.year += rows; break;
    case Month: p.month = around(p.month - 1, rows, 12) + 1; break;
    case Day: p.day += rows; break;
    case Hour: p.hour = around(p.hour, rows, 24); break;
    // The minute is first rounded down to the interval: at 58 with an interval of 5, one row goes
    // from 55 to 60, which wraps to 0 with the hour unchanged.
    case Minute: p.minute = around(p.minute / step * step, rows * step, 60); break;
    }
    const fnd::WallTime turned = fnd::fromDateParts(p, timeZone_);
    // A turn that ends where it began, such as 24 rows on the hour wheel, sends no event.
    if (turned != date_) userPickDate(turned);
}

// ---- PageControl

void PageControl::setNumberOfPages(int n) {
    display::mark();
    // The current page is pulled into the new range: on page 4 of 5, a change to 3 pages gives
    // page 2. With no pages it is 0, as the inner max keeps the upper bound from becoming -1.
    pages_ = std::max(0, n);
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
}

void PageControl::setCurrentPage(int p) { display::change(current_, std::clamp(p, 0, std::max(0, pages_ - 1))); }

void PageControl::userTap(bool forward) {
    display::mark();
    int next = std::clamp(current_ + (forward ? 1 : -1), 0, std::max(0, pages_ - 1));
    // At the first or last page a tap outwards changes nothing and sends no event.
    if (next == current_) return;
    current_ = next;
    sendActionsForControlEvents(ControlEventValueChanged);
}

void PageControl::touchesEndedInside() {
    const Rect b = bounds();
    // This is the centre of the current dot in a row centred on the control. For page 1 of 5 it is
    // 1.5 - 2.5 = -1, one spacing left of the middle. A touch there or further right goes forward,
    // otherwise back.
    const double current = b.midX() + kDotSpacing * (current_ + 0.5 - pages_ / 2.0);
    if (const auto p = touchPoint()) userTap(p->x >= current);
}

// ---- ActivityIndicatorView

namespace spinner {

namespace {

// Counts the whole steps elapsed, rounded down, and gives 0 while the clock has not passed the
// start, so brightestSpoke() never gets a negative index.
std::chrono::nanoseconds::rep stepsSince(fnd::MonoTime start, fnd::MonoTime now) {
    return now > start ? std::chrono::duration_cast<std::chrono::nanoseconds>(now - start) / kStep : 0;
}

}  // namespace

int brightestSpoke(fnd::MonoTime start, fnd::MonoTime now) {
    return static_cast<int>(stepsSince(start, now) % kSpokes);
}

// The time is reckoned from the start and not from now, so late calls do not add up to a drift.
// After 2.5 steps it gives the third; exactly on the second it also gives the third, so the result
// lies after now.
fnd::MonoTime nextStep(fnd::MonoTime start, fnd::MonoTime now) {
    return start + std::chrono::duration_cast<fnd::MonoTime::duration>(kStep * (stepsSince(start, now) + 1));
}

}  // namespace spinner

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(style == ActivityIndicatorStyle::WhiteLarge ? Rect(0, 0, 37, 37) : Rect(0, 0, 20, 20)), style_(style) {
    // The view starts hidden because it starts stopped; startAnimating() reveals it.
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame) : View(frame), style_(ActivityIndicatorStyle::White) {
    setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    // A stopped indicator follows the new setting at once, so false reveals it. While it is
    // animating, the setting waits for stopAnimating().
    if (!animating_) setHidden(h);
}

void ActivityIndicatorView::startAnimating() {
    display::mark();
    // Starting again while running keeps the first start time, so the spokes do not jump back to
    // the beginning.
    if (!animating_) startedAt_ = fnd::Clock::current().monotonic();
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    display::mark();
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

}  // namespace ui

// Switch, segmented control, date picker, page control and activity indicator.
#include <algorithm>

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"

namespace ui {

// ---- Switch

Switch::Switch() : Control(Rect(0, 0, 51, 31)) {}

Switch::Switch(Rect frame) : Control(Rect(frame.x(), frame.y(), 51, 31)) {}

void Switch::touchesEndedInside() {
    on_ = !on_;
    sendActionsForControlEvents(ControlEventValueChanged);
}

// ---- SegmentedControl

SegmentedControl::SegmentedControl() : look_(appearance()) {}

SegmentedControl::SegmentedControl(std::vector<std::string> titles) : look_(appearance()) {
    for (auto& t : titles) segments_.push_back(Segment{std::move(t), nullptr, true});
    setFrame(Rect(0, 0, 60.0 * static_cast<double>(segments_.size()), 29));
}

SegmentedControlAppearance& SegmentedControl::appearance() {
    static SegmentedControlAppearance a;
    return a;
}

void SegmentedControl::setSelectedSegmentIndex(int i) {
    selected_ = (i >= 0 && i < numberOfSegments()) ? i : kNoSegment;
}

std::string SegmentedControl::titleForSegmentAtIndex(int i) const {
    return i >= 0 && i < numberOfSegments() ? segments_[static_cast<std::size_t>(i)].title : std::string();
}

void SegmentedControl::setTitleForSegmentAtIndex(std::string title, int i) {
    if (i >= 0 && i < numberOfSegments()) segments_[static_cast<std::size_t>(i)].title = std::move(title);
}

ImagePtr SegmentedControl::imageForSegmentAtIndex(int i) const {
    return i >= 0 && i < numberOfSegments() ? segments_[static_cast<std::size_t>(i)].image : nullptr;
}

void SegmentedControl::setImageForSegmentAtIndex(ImagePtr image, int i) {
    if (i >= 0 && i < numberOfSegments()) segments_[static_cast<std::size_t>(i)].image = std::move(image);
}

void SegmentedControl::insertSegmentWithTitleAtIndex(std::string title, int i, bool) {
    i = std::clamp(i, 0, numberOfSegments());
    segments_.insert(segments_.begin() + i, Segment{std::move(title), nullptr, true});
    if (selected_ >= i) ++selected_;
}

void SegmentedControl::removeSegmentAtIndex(int i, bool) {
    if (i < 0 || i >= numberOfSegments()) return;
    segments_.erase(segments_.begin() + i);
    if (selected_ == i) selected_ = kNoSegment;
    else if (selected_ > i) --selected_;
}

void SegmentedControl::removeAllSegments() {
    segments_.clear();
    selected_ = kNoSegment;
}

bool SegmentedControl::isEnabledForSegmentAtIndex(int i) const {
    return i >= 0 && i < numberOfSegments() && segments_[static_cast<std::size_t>(i)].enabled;
}

void SegmentedControl::setEnabledForSegmentAtIndex(bool e, int i) {
    if (i >= 0 && i < numberOfSegments()) segments_[static_cast<std::size_t>(i)].enabled = e;
}

void SegmentedControl::setBackgroundImageForStateBarMetrics(ImagePtr image, unsigned state, BarMetrics m) {
    look_.backgroundImages[{state, m}] = std::move(image);
}

ImagePtr SegmentedControl::backgroundImageForStateBarMetrics(unsigned state, BarMetrics m) const {
    auto it = look_.backgroundImages.find({state, m});
    return it == look_.backgroundImages.end() ? nullptr : it->second;
}

void SegmentedControl::setTitleTextAttributesForState(TextAttributes a, unsigned state) {
    look_.titleTextAttributes[state] = std::move(a);
}

std::optional<TextAttributes> SegmentedControl::titleTextAttributesForState(unsigned state) const {
    auto it = look_.titleTextAttributes.find(state);
    if (it == look_.titleTextAttributes.end()) return std::nullopt;
    return it->second;
}

void SegmentedControl::setDividerImage(ImagePtr image, unsigned left, unsigned right, BarMetrics m) {
    look_.dividerImages[{left, right, m}] = std::move(image);
}

ImagePtr SegmentedControl::dividerImage(unsigned left, unsigned right, BarMetrics m) const {
    auto it = look_.dividerImages.find({left, right, m});
    return it == look_.dividerImages.end() ? nullptr : it->second;
}

void SegmentedControl::userSelectSegment(int i) {
    if (!isEnabled() || !isEnabledForSegmentAtIndex(i)) return;
    bool changed = selected_ != i;
    selected_ = i;
    if (changed || momentary_) sendActionsForControlEvents(ControlEventValueChanged);
    if (momentary_) selected_ = kNoSegment;
}

// ---- DatePicker

DatePicker::DatePicker() : Control(Rect(0, 0, 320, 216)), date_(fnd::Clock::current().now()) {}

DatePicker::DatePicker(Rect frame) : Control(Rect(frame.x(), frame.y(), frame.width(), 216)),
                                     date_(fnd::Clock::current().now()) {}

void DatePicker::userPickDate(fnd::WallTime d) {
    if (min_ && d < *min_) d = *min_;
    if (max_ && d > *max_) d = *max_;
    date_ = d;
    sendActionsForControlEvents(ControlEventValueChanged);
}

// ---- PageControl

void PageControl::setNumberOfPages(int n) {
    pages_ = std::max(0, n);
    current_ = std::clamp(current_, 0, std::max(0, pages_ - 1));
}

void PageControl::setCurrentPage(int p) { current_ = std::clamp(p, 0, std::max(0, pages_ - 1)); }

void PageControl::userTap(bool forward) {
    int next = std::clamp(current_ + (forward ? 1 : -1), 0, std::max(0, pages_ - 1));
    if (next == current_) return;
    current_ = next;
    sendActionsForControlEvents(ControlEventValueChanged);
}

// ---- ActivityIndicatorView

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style)
    : View(style == ActivityIndicatorStyle::WhiteLarge ? Rect(0, 0, 37, 37) : Rect(0, 0, 20, 20)), style_(style) {
    setHidden(true);
}

ActivityIndicatorView::ActivityIndicatorView(Rect frame) : View(frame), style_(ActivityIndicatorStyle::White) {
    setHidden(true);
}

void ActivityIndicatorView::setHidesWhenStopped(bool h) {
    hidesWhenStopped_ = h;
    if (!animating_) setHidden(h);
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped_) setHidden(true);
}

}  // namespace ui

#include "platform/window/Pointer.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/driver/UiDriver.h"
#include "platform/render/Layout.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Control.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"

namespace window {

namespace {

constexpr double kVelocityWindow = 0.1;  // seconds of movement a release's speed is read from
constexpr double kPressSlop = 20;        // a drawn button still takes a release this far out

double secondsBetween(fnd::MonoTime a, fnd::MonoTime b) { return std::chrono::duration<double>(b - a).count(); }

template <class T>
std::shared_ptr<T> enclosingOrSelf(const ui::ViewPtr& view) {
    for (ui::ViewPtr v = view; v; v = v->superview())
        if (auto t = std::dynamic_pointer_cast<T>(v)) return t;
    return nullptr;
}

// Whether a finger can move the content along an axis: there is more of it than shows, or
// the view bounces anyway (a table always does, so a short list still pulls to refresh).
bool scrollsAlong(const ui::ScrollView& sv, bool vertical) {
    if (!sv.isScrollEnabled()) return false;
    const ui::Point mn = sv.minimumContentOffset(), mx = sv.maximumContentOffset();
    if (vertical) {
        if (mx.y > mn.y) return true;
        return sv.bounces() && (sv.alwaysBounceVertical() || dynamic_cast<const ui::TableView*>(&sv));
    }
    return mx.x > mn.x || (sv.bounces() && sv.alwaysBounceHorizontal());
}

ui::Rect inWindow(const ui::View& view) { return view.convertRectToView(view.bounds(), nullptr); }

// Released on it, the overlay's button is pressed, while the overlay still shows.
template <class Overlay>
std::function<void()> pressButton(const std::shared_ptr<Overlay>& overlay, int index) {
    std::weak_ptr<Overlay> weak = overlay;
    return [weak, index] {
        if (auto o = weak.lock(); o && o->isVisible()) o->pressButtonAtIndex(index);
    };
}

// The text input a press on the view edits: a text field (not its side views) or a text view.
ui::ViewPtr textInputAt(const ui::ViewPtr& hit) {
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(hit)) return field->isEnabled() ? hit : nullptr;
    if (auto view = std::dynamic_pointer_cast<ui::TextView>(hit))
        return view->canBecomeFirstResponder() ? hit : nullptr;
    return nullptr;
}

bool composingIn(const ui::View& input) {
    if (auto* field = dynamic_cast<const ui::TextField*>(&input)) return !field->markedText().empty();
    if (auto* view = dynamic_cast<const ui::TextView*>(&input)) return !view->markedText().empty();
    return false;
}

// The innermost scroll view from the view up that can move along the axis.
std::shared_ptr<ui::ScrollView> scrollableFrom(const ui::ViewPtr& view, bool vertical) {
    for (ui::ViewPtr v = view; v; v = v->superview()) {
        auto sv = std::dynamic_pointer_cast<ui::ScrollView>(v);
        if (!sv || !sv->isScrollEnabled()) continue;
        const ui::Point mn = sv->minimumContentOffset(), mx = sv->maximumContentOffset();
        if (vertical ? mx.y > mn.y : mx.x > mn.x) return sv;
    }
    return nullptr;
}

// A short drag that stops at the content's edges. A paging view's page turned so comes to
// rest as after a flick, so its delegate hears it settle (scrollViewDidEndDecelerating, where
// the screens follow their pages) as after a finger's drag, not a drag that stopped by itself.
void scrollContentTo(ui::ScrollView& sv, ui::Point to) {
    const ui::Point mn = sv.minimumContentOffset(), mx = sv.maximumContentOffset();
    const ui::Point target{std::clamp(to.x, mn.x, mx.x), std::clamp(to.y, mn.y, mx.y)};
    sv.beginDragging();
    if (sv.isPagingEnabled()) {
        const ui::Point page = sv.nearestPageOffset(target);
        sv.endDragging(page != sv.contentOffset(), page);
        return;
    }
    sv.dragTo(target);
    sv.endDragging(false);
}

// What a wheel step or an arrow key scrolls along an axis: a line, or a page of a paging view.
double stepAlong(const ui::ScrollView& sv, bool vertical) {
    if (!sv.isPagingEnabled()) return window::Pointer::kWheelStep;
    return vertical ? sv.bounds().height() : sv.bounds().width();
}

}  // namespace

Pointer::Pointer(std::function<ui::ViewPtr()> root) : root_(std::move(root)) {
    if (!root_) root_ = [] { return ui::Application::sharedApplication().keyWindow(); };
}

Pointer::~Pointer() = default;

void Pointer::down(ui::Point p, int clicks, bool shift) {
    if (down_) cancel();
    down_ = true;
    mode_ = Mode::Idle;
    start_ = last_ = p;
    hover_ = p;
    clicks_ = clicks;
    shift_ = shift;
    text_.reset();
    samples_.clear();
    stoppedScrolling_ = false;
    turning_ = false;
    if (!ui::AlertView::visibleAlerts().empty() || !ui::ActionSheet::visibleSheets().empty()) {
        downOnOverlay(p);
        return;
    }
    const ui::ViewPtr root = root_();
    if (!root) return;
    const ui::ViewPtr hit = root->hitTest(root->convertPointFromView(p, nullptr));
    if (!hit) return;
    if (downOnBar(hit, p)) return;
    if (downOnText(hit, p)) return;
    startTouch(root, p, hit);
}

bool Pointer::downOnText(const ui::ViewPtr& hit, ui::Point p) {
    const ui::ViewPtr input = textInputAt(hit);
    if (!input) return false;
    text_ = input;
    textFocused_ = input->isFirstResponder();
    // Without the focus the press is the phone's tap, which focuses it.
    if (!textFocused_) return false;
    // An input method that composes holds the caret.
    mode_ = composingIn(*input) ? Mode::Press : Mode::Select;
    if (mode_ == Mode::Select) selectAt(p, clicks_, shift_);
    return true;
}

void Pointer::selectAt(ui::Point p, int clicks, bool extend) {
    const ui::ViewPtr input = text_.lock();
    if (!input) return;
    const ui::Point local = input->convertPointFromView(p, nullptr);
    if (auto field = std::dynamic_pointer_cast<ui::TextField>(input)) {
        if (clicks >= 3) field->selectAll();
        else if (clicks == 2) field->selectWordAt(field->closestPositionToPoint(local, true));
        else field->placeCaret(field->closestPositionToPoint(local), extend);
    } else if (auto view = std::dynamic_pointer_cast<ui::TextView>(input)) {
        if (clicks >= 3) view->selectAll();
        else if (clicks == 2) view->selectWordAt(view->closestPositionToPoint(local, true));
        else view->placeCaret(view->closestPositionToPoint(local), extend);
    }
}

bool Pointer::startSelecting(ui::Point p) {
    // A drag from a text input selects, taking the focus first when it had none.
    const ui::ViewPtr input = text_.lock();
    if (!input || textFocused_) return false;
    unhighlight();
    if (touch_) touch_->cancel();
    touch_.reset();
    if (!input->becomeFirstResponder() || composingIn(*input)) return false;
    textFocused_ = true;
    mode_ = Mode::Select;
    selectAt(start_, 1, false);
    selectAt(p, 1, true);
    return true;
}

void Pointer::downOnOverlay(ui::Point p) {
    // The frontmost takes the press; what lies beneath takes nothing while one shows.
    const ui::Size screen = ui::Screen::mainScreen().bounds().size;
    const auto alerts = ui::AlertView::visibleAlerts();
    if (!alerts.empty()) {
        const auto alert = alerts.back();
        const render::AlertLayout l = render::alertLayout(*alert, screen);
        for (const auto& [field, frame] : l.fields)
            if (frame.contains(p)) {
                std::weak_ptr<ui::TextField> f = field;
                const ui::Point local{p.x - frame.x() + field->bounds().x(), p.y - frame.y() + field->bounds().y()};
                pressOn(frame, [f, local] {
                    auto field = f.lock();
                    if (field && field->becomeFirstResponder() && field->markedText().empty())
                        field->placeCaret(field->closestPositionToPoint(local));
                });
                return;
            }
        for (const auto& b : l.buttons)
            if (b.frame.contains(p)) {
                pressOn(b.frame, pressButton(alert, b.index));
                return;
            }
        return;
    }
    const auto sheet = ui::ActionSheet::visibleSheets().back();
    const render::ActionSheetLayout l = render::actionSheetLayout(*sheet, screen);
    std::vector<render::OverlayButton> buttons = l.buttons;
    if (l.cancel) buttons.push_back(*l.cancel);
    for (const auto& b : buttons)
        if (b.frame.contains(p)) {
            pressOn(b.frame, pressButton(sheet, b.index));
            return;
        }
}

bool Pointer::pressOn(ui::Rect area, std::function<void()> action) {
    mode_ = Mode::Press;
    pressArea_ = area;
    press_ = std::move(action);
    return true;
}

bool Pointer::downOnBar(const ui::ViewPtr& hit, ui::Point p) {
    if (auto bar = std::dynamic_pointer_cast<ui::NavigationBar>(hit)) {
        const ui::Rect frame = inWindow(*bar);
        const ui::Point at = bar->convertPointFromView(p, nullptr);
        const render::NavigationBarLayout l = render::navigationBarLayout(*bar, bar->bounds());
        auto toWindow = [&](ui::Rect r) {
            return ui::Rect(r.x() - bar->bounds().x() + frame.x(), frame.y(), r.width(), frame.height());
        };
        std::weak_ptr<ui::NavigationBar> weakBar = bar;
        if (l.backButton) {
            // The back button takes the bar's edge too, as a thumb would.
            const ui::Rect area(bar->bounds().x(), l.backButton->y(), l.backButton->maxX() - bar->bounds().x(),
                                l.backButton->height());
            if (area.contains(at))
                return pressOn(toWindow(area), [weakBar] {
                    if (auto b = weakBar.lock()) b->pressBackButton();
                });
        }
        for (const auto* items : {&l.left, &l.right})
            for (const auto& slot : *items) {
                if (!slot.frame.contains(at)) continue;
                if (const auto& custom = slot.item->customView()) {
                    // Drawn centred in its slot, it takes the touch as a view of its own.
                    const ui::Rect f = custom->frame();
                    const ui::Point origin{slot.frame.x(), slot.frame.y() + (slot.frame.height() - f.height()) / 2};
                    startDetachedTouch(custom, ui::Point{at.x - origin.x, at.y - origin.y});
                    return true;
                }
                std::weak_ptr<ui::BarButtonItem> item = slot.item;
                return pressOn(toWindow(slot.frame), [item] {
                    if (auto i = item.lock()) i->press();
                });
            }
        if (l.titleView && l.titleView->contains(at)) {
            startDetachedTouch(bar->topItem()->titleView(),
                               ui::Point{at.x - l.titleView->x(), at.y - l.titleView->y()});
            return true;
        }
        mode_ = Mode::Press;  // the bar's empty part
        return true;
    }
    if (auto bar = std::dynamic_pointer_cast<ui::TabBar>(hit)) {
        const ui::Point at = bar->convertPointFromView(p, nullptr);
        for (std::size_t i = 0; i < bar->items().size(); ++i) {
            const ui::Rect cell = render::tabBarItemFrame(*bar, bar->bounds(), i);
            if (!cell.contains(at)) continue;
            std::weak_ptr<ui::TabBar> weakBar = bar;
            return pressOn(bar->convertRectToView(cell, nullptr), [weakBar, i] {
                if (auto b = weakBar.lock()) b->userSelectItemAtIndex(static_cast<int>(i));
            });
        }
        mode_ = Mode::Press;
        return true;
    }
    if (auto bar = std::dynamic_pointer_cast<ui::Toolbar>(hit)) {
        // Items with a custom view are subviews and take touches themselves.
        const ui::Point at = bar->convertPointFromView(p, nullptr);
        const auto slots = bar->itemSlots();
        const auto& items = bar->items();
        for (std::size_t k = 0; k < items.size() && k < slots.size(); ++k) {
            const auto& item = items[k];
            if (!item || item->customView() || item->systemItem() == ui::BarButtonSystemItem::FlexibleSpace ||
                item->systemItem() == ui::BarButtonSystemItem::FixedSpace)
                continue;
            const ui::Rect slot(bar->bounds().x() + slots[k].x, bar->bounds().y(), slots[k].width,
                                bar->bounds().height());
            if (!slot.contains(at)) continue;
            std::weak_ptr<ui::BarButtonItem> weakItem = item;
            return pressOn(bar->convertRectToView(slot, nullptr), [weakItem] {
                if (auto i = weakItem.lock()) i->press();
            });
        }
        mode_ = Mode::Press;
        return true;
    }
    return false;
}

void Pointer::startDetachedTouch(const ui::ViewPtr& view, ui::Point local) {
    // A view in no tree (a bar's custom item or title view): its own coordinates are the
    // touch's "window".
    touch_ = std::make_unique<ui::driver::Touch>(view, ui::driver::Touch::InWindow{local});
    mode_ = touch_->active() ? Mode::Touch : Mode::Press;
    if (!touch_->active()) touch_.reset();
}

void Pointer::startTouch(const ui::ViewPtr& root, ui::Point p, const ui::ViewPtr& hit) {
    scrollers_.clear();
    for (ui::ViewPtr v = hit; v; v = v->superview())
        if (auto sv = std::dynamic_pointer_cast<ui::ScrollView>(v)) {
            // A finger on moving content stops it, and that touch is no tap.
            if (sv->isDecelerating()) {
                sv->stopDecelerating();
                stoppedScrolling_ = true;
                stopped_.push_back(sv);
            }
            scrollers_.push_back(sv);
        }
    picker_ = enclosingOrSelf<ui::PickerView>(hit);
    datePicker_ = enclosingOrSelf<ui::DatePicker>(hit);
    if (auto picker = picker_.lock()) {
        const double width = picker->bounds().width() / std::max(1, picker->numberOfComponents());
        column_ = std::clamp(static_cast<int>(picker->convertPointFromView(p, nullptr).x / width), 0,
                             std::max(0, picker->numberOfComponents() - 1));
        startRow_ = picker->selectedRowInComponent(column_);
        mode_ = Mode::Touch;
        return;
    }
    if (auto date = datePicker_.lock(); date && date->isEnabled()) {
        column_ = std::clamp(static_cast<int>(date->convertPointFromView(p, nullptr).x /
                                              (date->bounds().width() / date->numberOfWheels())),
                             0, date->numberOfWheels() - 1);
        startRow_ = 0;
        mode_ = Mode::Touch;
        return;
    }
    touch_ = std::make_unique<ui::driver::Touch>(root, ui::driver::Touch::InWindow{p});
    if (!touch_->active()) {
        touch_.reset();
        mode_ = scrollers_.empty() ? Mode::Idle : Mode::Touch;
        return;
    }
    mode_ = Mode::Touch;
    // A row shows itself pressed while the button is held, unless a control there does.
    if (!enclosingOrSelf<ui::Control>(hit))
        if (auto cell = enclosingOrSelf<ui::TableViewCell>(hit)) {
            auto table = enclosingOrSelf<ui::TableView>(cell);
            if (table && table->allowsSelection() && !stoppedScrolling_) {
                cell->setHighlighted(true);
                highlighted_ = cell;
            }
        }
}

void Pointer::move(ui::Point p) {
    hover_ = p;
    if (!down_) return;
    const ui::Point previous = last_;
    last_ = p;
    samples_.push_back(Sample{fnd::Clock::current().monotonic(), p});
    switch (mode_) {
    case Mode::Idle:
    case Mode::Press:
    case Mode::Wheel: return;
    case Mode::Drag: dragTo(p); return;
    case Mode::Select: selectAt(p, 1, true); return;
    case Mode::Touch: break;
    }
    const double moved = std::hypot(p.x - start_.x, p.y - start_.y);
    if (auto picker = picker_.lock()) {
        if (moved > kSlop) turning_ = true;
        if (turning_) {
            const int rows = static_cast<int>(std::lround((start_.y - p.y) / ui::PickerView::kRowHeight));
            picker->selectRowInComponentAnimated(startRow_ + rows, column_, false);
        }
        return;
    }
    if (auto date = datePicker_.lock()) {
        if (moved > kSlop) turning_ = true;
        if (turning_) {
            const int rows = static_cast<int>(std::lround((start_.y - p.y) / ui::DatePicker::kRowHeight));
            date->userTurnWheel(column_, rows - startRow_);
            startRow_ = rows;
        }
        return;
    }
    if (moved > kSlop && (startSelecting(p) || startDrag(p))) return;
    if (touch_) touch_->moveBy(p.x - previous.x, p.y - previous.y);
}

bool Pointer::startDrag(ui::Point p) {
    const double dx = std::fabs(p.x - start_.x), dy = std::fabs(p.y - start_.y);
    const bool vertical = dy >= dx;
    for (const auto& weak : scrollers_) {
        auto sv = weak.lock();
        if (!sv || !scrollsAlong(*sv, vertical)) continue;
        unhighlight();
        if (touch_) touch_->cancel();
        touch_.reset();
        dragged_ = sv;
        // Dragged on, it rests as after any drag.
        std::erase_if(stopped_, [&](const auto& s) { return s.lock() == sv; });
        dragX_ = scrollsAlong(*sv, false);
        dragY_ = scrollsAlong(*sv, true);
        // The content follows from where the press left its slop behind, without a jump
        // however far the first move went.
        const double moved = std::hypot(p.x - start_.x, p.y - start_.y);
        dragAnchor_ = ui::Point{start_.x + (p.x - start_.x) * kSlop / moved,
                                start_.y + (p.y - start_.y) * kSlop / moved};
        dragOrigin_ = sv->contentOffset();
        mode_ = Mode::Drag;
        samples_.clear();
        samples_.push_back(Sample{fnd::Clock::current().monotonic(), p});
        sv->beginDragging();
        dragTo(p);
        return true;
    }
    return false;
}

void Pointer::dragTo(ui::Point p) {
    if (!dragged_ || !dragged_->isDragging()) return;
    const ui::Point proposed{dragX_ ? dragOrigin_.x - (p.x - dragAnchor_.x) : dragOrigin_.x,
                             dragY_ ? dragOrigin_.y - (p.y - dragAnchor_.y) : dragOrigin_.y};
    // The rubber band is read from where the content would be without one.
    const ui::Point shown = dragged_->rubberBandedOffset(proposed);
    dragged_->dragTo(shown);
}

ui::Point Pointer::velocity() const {
    // Over the last tenth of a second; a pointer that stopped before the release has none.
    const fnd::MonoTime now = fnd::Clock::current().monotonic();
    if (samples_.size() < 2 || secondsBetween(samples_.back().at, now) > kVelocityWindow) return ui::Point{0, 0};
    const Sample& last = samples_.back();
    const Sample* first = &samples_.back();
    for (auto it = samples_.rbegin(); it != samples_.rend() && secondsBetween(it->at, last.at) <= kVelocityWindow; ++it)
        first = &*it;
    const double dt = secondsBetween(first->at, last.at);
    if (dt <= 0) return ui::Point{0, 0};
    return ui::Point{(last.p.x - first->p.x) / dt, (last.p.y - first->p.y) / dt};
}

void Pointer::endDrag() {
    auto sv = std::move(dragged_);
    if (!sv || !sv->isDragging()) return;
    const ui::Point v = velocity();
    // The content moves against the pointer.
    sv->endDraggingWithVelocity(ui::Point{dragX_ ? -v.x : 0, dragY_ ? -v.y : 0});
}

void Pointer::up(ui::Point p) {
    if (!down_) return;
    if (p != last_) move(p);
    hover_ = p;
    down_ = false;
    const Mode mode = mode_;
    mode_ = Mode::Idle;
    switch (mode) {
    case Mode::Idle:
    case Mode::Wheel:
    case Mode::Select: break;
    case Mode::Press: {
        auto action = std::move(press_);
        press_ = nullptr;
        if (action && pressArea_.insetBy(-kPressSlop, -kPressSlop).contains(p)) action();
        if (touch_) {
            touch_->release();
            touch_.reset();
        }
        break;
    }
    case Mode::Drag: endDrag(); break;
    case Mode::Touch: {
        if (auto picker = picker_.lock()) {
            int row = picker->selectedRowInComponent(column_);
            if (!turning_) {
                // A click on a row above or below the band turns the wheel to it.
                const double y = picker->convertPointFromView(p, nullptr).y;
                row += static_cast<int>(std::lround((y - picker->bounds().midY()) / ui::PickerView::kRowHeight));
            }
            if (turning_ || row != startRow_) picker->userPickRow(row, column_);
            break;
        }
        if (auto date = datePicker_.lock()) {
            if (!turning_) {
                const double y = date->convertPointFromView(p, nullptr).y;
                date->userTurnWheel(
                    column_, static_cast<int>(std::lround((y - date->bounds().midY()) / ui::DatePicker::kRowHeight)));
            }
            break;
        }
        unhighlight();
        if (!touch_) break;
        if (stoppedScrolling_) touch_->cancel();
        else touch_->release();
        touch_.reset();
        // The tap focused a text input: the caret goes where it was pressed.
        if (auto input = text_.lock(); input && !textFocused_ && input->isFirstResponder() && !composingIn(*input))
            selectAt(p, clicks_, shift_);
        break;
    }
    }
    restStopped();
    text_.reset();
    scrollers_.clear();
    picker_.reset();
    datePicker_.reset();
}

void Pointer::restStopped() {
    // The finger lifts from what it stopped: a pager goes on to its nearest page, and each
    // hears it come to rest as after a swipe.
    for (const auto& weak : std::exchange(stopped_, {}))
        if (auto sv = weak.lock()) sv->liftAfterStop();
}

void Pointer::cancel() {
    if (!down_) return;
    down_ = false;
    unhighlight();
    if (touch_) touch_->cancel();
    touch_.reset();
    press_ = nullptr;
    if (mode_ == Mode::Drag) {
        samples_.clear();
        endDrag();
    }
    mode_ = Mode::Idle;
    restStopped();
    text_.reset();
    scrollers_.clear();
    picker_.reset();
    datePicker_.reset();
}

void Pointer::unhighlight() {
    if (auto cell = highlighted_.lock()) cell->setHighlighted(false);
    highlighted_.reset();
}

void Pointer::wheel(ui::Point at, double dx, double dy) {
    hover_ = at;
    if (down_) return;
    if (!ui::AlertView::visibleAlerts().empty() || !ui::ActionSheet::visibleSheets().empty()) return;
    const ui::ViewPtr root = root_();
    if (!root) return;
    const bool vertical = dy != 0;
    const auto sv = scrollableFrom(root->hitTest(root->convertPointFromView(at, nullptr)), vertical);
    if (!sv) return;
    // A step is a short drag that stops at the content's edges; a paging view turns a page a step.
    const double step = stepAlong(*sv, vertical);
    const ui::Point from = sv->contentOffset();
    scrollContentTo(*sv, ui::Point{vertical ? from.x : from.x - dx * step, vertical ? from.y - dy * step : from.y});
}

bool Pointer::scroll(Scroll how) {
    if (down_) return false;
    if (!ui::AlertView::visibleAlerts().empty() || !ui::ActionSheet::visibleSheets().empty()) return false;
    const ui::ViewPtr root = root_();
    if (!root) return false;
    const bool across = how == Scroll::LineLeft || how == Scroll::LineRight;
    std::shared_ptr<ui::ScrollView> sv;
    if (hover_) sv = scrollableFrom(root->hitTest(root->convertPointFromView(*hover_, nullptr)), !across);
    if (!sv) sv = scrollableFrom(ui::View::currentFirstResponder(), !across);
    if (!sv) return false;
    const ui::Point from = sv->contentOffset();
    const ui::EdgeInsets in = sv->contentInset();
    const double page = std::max(kWheelStep, sv->bounds().height() - in.top - in.bottom);
    const double line = stepAlong(*sv, !across);
    double x = from.x, y = from.y;
    switch (how) {
    case Scroll::LineUp: y -= line; break;
    case Scroll::LineDown: y += line; break;
    case Scroll::LineLeft: x -= line; break;
    case Scroll::LineRight: x += line; break;
    case Scroll::PageUp: y -= page; break;
    case Scroll::PageDown: y += page; break;
    case Scroll::Top: y = sv->minimumContentOffset().y; break;
    case Scroll::Bottom: y = sv->maximumContentOffset().y; break;
    }
    scrollContentTo(*sv, ui::Point{x, y});
    return sv->contentOffset() != from;
}

}  // namespace window

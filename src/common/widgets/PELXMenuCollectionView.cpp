/*
 * Shows the menu items in a grid that slides down over a dimming backdrop, and passes taps on to a
 * weakly held delegate. The view is the grid's data source and action delegate, so cells and taps
 * both come back to it. Opening and closing are chains of animations in which each step starts
 * from the completion of the one before; the last closing step takes the grid and the view out of
 * the hierarchy. The view does not close itself on a tap: its owner has to call hide.
 */
#include "common/widgets/PELXMenuCollectionView.h"

namespace {

constexpr double kSlideDuration = 0.3;
constexpr double kSettleDuration = 0.08571;
// A negative offset moves the content 7 points down, which gives the small bounce at the end of
// opening and the start of closing.
constexpr ui::Point kOvershoot{0, -7};

}  // namespace

PELXMenuItemCell::PELXMenuItemCell(ui::Rect frame) : ui::GridViewCell(frame) {
    setBackgroundColor(ui::Color::white());
    layer().borderWidth = 1;
    layer().borderColor = ui::Color{1, 0.5, 0, 1};
    layer().cornerRadius = 3;
    titleLabel_ = std::make_shared<ui::Label>(bounds());
    titleLabel_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    titleLabel_->setBackgroundColor(ui::Color::clear());
    titleLabel_->setTextColor(ui::Color::black());
    titleLabel_->setHighlightedTextColor(ui::Color{1, 0, 0, 1});
    titleLabel_->setFont(ui::Font::systemFont(15));
    titleLabel_->setTextAlignment(ui::TextAlignment::Center);
    addSubview(titleLabel_);
}

// Up to three items give 80, four give 120 and seven give 160. Zero is handled apart because count
// - 1 would wrap around in the unsigned type.
double PELXMenuCollectionView::gridHeightForItemCount(std::size_t count) {
    const std::size_t rows = count == 0 ? 0 : (count - 1) / 3;
    return static_cast<double>(rows) * 40 + 80;
}

PELXMenuCollectionView::PELXMenuCollectionView(ui::Rect frame, std::vector<std::string> items)
    : ui::View(frame), items_(std::move(items)) {
    setClipsToBounds(true);
    setBackgroundColor(ui::Color::clear());
    endFrame_ = ui::Rect(0, 0, frame.width(), gridHeightForItemCount(items_.size()));
    // The start frame lies directly above the view: with four items the grid is 120 high and
    // starts at y = -120. Clipping to bounds keeps it out of sight there.
    startFrame_ = endFrame_.offsetBy(0, -endFrame_.height());

    gridView_ = std::make_shared<ui::GridView>(startFrame_);
    gridView_->setBackgroundColor(ui::Color{1, 1, 1, 0.8});
    gridView_->setAutoresizingMask(ui::AutoresizingFlexibleWidth | ui::AutoresizingFlexibleHeight);
    gridView_->setLayoutStrategy(ui::GridLayoutStrategy::HorizontalPagedLTR);
    gridView_->setItemSpacing(5);
    gridView_->setMinEdgeInsets(ui::EdgeInsets{5, 5, 5, 5});
    gridView_->setCenterGrid(true);
    gridView_->setBounces(false);
    gridView_->setShowsHorizontalScrollIndicator(false);
    gridView_->setDataSource(this);
    gridView_->setActionDelegate(this);
}

void PELXMenuCollectionView::show() {
    addSubview(gridView_);
    // The completion holds the view weakly, so a pending animation does not keep it alive and the
    // settling step is skipped once it is gone.
    ui::Weak<PELXMenuCollectionView> self(this);
    ui::View::animateWithDuration(
        kSlideDuration,
        [this] {
            setBackgroundColor(ui::Color{0, 0, 0, 0.6});
            gridView_->setFrame(endFrame_);
            gridView_->setContentOffset(kOvershoot);
        },
        [self](bool) {
            auto s = self.lock();
            if (!s) return;
            ui::View::animateWithDuration(kSettleDuration, [s] { s->gridView_->setContentOffset(ui::Point{}); });
        });
}

void PELXMenuCollectionView::hide() {
    ui::Weak<PELXMenuCollectionView> self(this);
    ui::View::animateWithDuration(
        kSlideDuration, [this] { gridView_->setContentOffset(kOvershoot); },
        [self](bool) {
            auto s = self.lock();
            if (!s) return;
            ui::View::animateWithDuration(
                kSlideDuration,
                [s] {
                    s->setBackgroundColor(ui::Color::clear());
                    s->gridView_->setFrame(s->startFrame_);
                },
                [self](bool) {
                    auto s = self.lock();
                    if (!s) return;
                    // Removal waits until the slide up has ended. The gridView_ member still owns
                    // the grid, so a later show can add it again.
                    s->gridView_->removeFromSuperview();
                    s->removeFromSuperview();
                });
        });
}

int PELXMenuCollectionView::numberOfItemsInGridView(ui::GridView&) { return static_cast<int>(items_.size()); }

ui::GridViewCellPtr PELXMenuCollectionView::gridViewCellForItemAtIndex(ui::GridView& grid, int index) {
    // The cast yields null both when there is no cell to reuse and when the cell is of another
    // type; either way a new one is made.
    auto cell = std::dynamic_pointer_cast<PELXMenuItemCell>(grid.dequeueReusableCell());
    if (!cell) cell = std::make_shared<PELXMenuItemCell>(ui::Rect(ui::Point{}, kItemSize));
    // A reused cell may still carry the mark set by a tap, so it is cleared before the cell is
    // handed out.
    cell->titleLabel()->setHighlighted(false);
    if (index >= 0 && index < static_cast<int>(items_.size())) cell->titleLabel()->setText(items_[index]);
    return cell;
}

void PELXMenuCollectionView::gridViewDidTapOnItemAtIndex(ui::GridView& grid, int index) {
    // The delegate may drop its last reference to this view during the call; the local strong
    // reference keeps the object alive until the method returns.
    auto keep = ui::Weak<PELXMenuCollectionView>(this).lock();
    // The mark goes on a cell from our own source, not the one on show, so no item is
    // left red when the menu opens again.
    if (auto cell = std::dynamic_pointer_cast<PELXMenuItemCell>(gridViewCellForItemAtIndex(grid, index)))
        cell->titleLabel()->setHighlighted(true);
    if (auto d = delegate_.lock()) d->didSelectItemAtIndex(static_cast<std::uint64_t>(index));
}

void PELXMenuCollectionView::gridViewDidTapOnEmptySpace(ui::GridView&) {
    auto keep = ui::Weak<PELXMenuCollectionView>(this).lock();
    if (auto d = delegate_.lock()) d->didBackgroundTap();
}

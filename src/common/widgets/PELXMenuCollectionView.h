#pragma once
// The item grid of the title drop-down menu: a dimming backdrop holding a paged grid of
// item titles that slides down from under the bar.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/GridView.h"
#include "platform/ui/Label.h"

class PELXMenuCollectionViewDelegate : public virtual ui::Object {
public:
    virtual void didBackgroundTap() = 0;
    virtual void didSelectItemAtIndex(std::uint64_t index) = 0;
};

// One item: a white, orange-bordered box with the title centred.
class PELXMenuItemCell : public ui::GridViewCell {
public:
    explicit PELXMenuItemCell(ui::Rect frame);
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

private:
    std::shared_ptr<ui::Label> titleLabel_;
};

class PELXMenuCollectionView : public ui::View, public ui::GridViewDataSource, public ui::GridViewActionDelegate {
public:
    static constexpr ui::Size kItemSize{100, 40};
    // Three items fit across a row; the first row takes 80 points, each further row 40.
    static double gridHeightForItemCount(std::size_t count);

    explicit PELXMenuCollectionView(ui::Rect frame) : PELXMenuCollectionView(frame, {}) {}
    PELXMenuCollectionView(ui::Rect frame, std::vector<std::string> items);

    void show();
    void hide();

    const std::vector<std::string>& items() const { return items_; }
    void setItems(std::vector<std::string> items) { items_ = std::move(items); }
    std::shared_ptr<PELXMenuCollectionViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(PELXMenuCollectionViewDelegate* d) { delegate_.reset(d); }
    const std::shared_ptr<ui::GridView>& gridView() const { return gridView_; }
    void setGridView(std::shared_ptr<ui::GridView> g) { gridView_ = std::move(g); }
    ui::Rect startFrame() const { return startFrame_; }
    ui::Rect endFrame() const { return endFrame_; }

    int numberOfItemsInGridView(ui::GridView&) override;
    ui::Size gridViewSizeForItems(ui::GridView&) override { return kItemSize; }
    ui::GridViewCellPtr gridViewCellForItemAtIndex(ui::GridView&, int index) override;
    void gridViewDidTapOnItemAtIndex(ui::GridView&, int index) override;
    void gridViewDidTapOnEmptySpace(ui::GridView&) override;

private:
    ui::Rect endFrame_, startFrame_;
    ui::Weak<PELXMenuCollectionViewDelegate> delegate_;
    std::vector<std::string> items_;
    std::shared_ptr<ui::GridView> gridView_;
};

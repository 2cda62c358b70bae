#pragma once
// A navigation-bar title that opens a grid of items below the bar; a pick becomes the
// title and is handed to the delegate.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/widgets/PELXMenuButton.h"
#include "common/widgets/PELXMenuCollectionView.h"

class PELXNavigationMenuDelegate : public virtual ui::Object {
public:
    virtual void didSelectItemAtIndex(std::uint64_t index) = 0;
};

class PELXNavgationMenuView : public ui::View, public PELXMenuCollectionViewDelegate {
public:
    static constexpr const char* kShowLog = "On show";
    static constexpr const char* kHideLog = "On hide";
    static constexpr const char* kTitleFontName = "Helvetica-Bold";

    // An empty view without a title button.
    explicit PELXNavgationMenuView(ui::Rect frame) : ui::View(frame) {}
    PELXNavgationMenuView(ui::Rect frame, const std::string& title);

    // Held weakly: the container is usually an ancestor of this view.
    void displayMenuInView(const std::shared_ptr<ui::View>& view) { menuContainer_ = view; }
    void onHideMenu();

    const std::vector<std::string>& menuItems() const { return menuItems_; }
    void setMenuItems(std::vector<std::string> items) { menuItems_ = std::move(items); }
    std::shared_ptr<PELXNavigationMenuDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(PELXNavigationMenuDelegate* d) { delegate_.reset(d); }
    const std::shared_ptr<PELXMenuButton>& menuButton() const { return menuButton_; }
    void setMenuButton(std::shared_ptr<PELXMenuButton> b) { menuButton_ = std::move(b); }
    const std::shared_ptr<PELXMenuCollectionView>& gridView() const { return gridView_; }
    void setGridView(std::shared_ptr<PELXMenuCollectionView> g) { gridView_ = std::move(g); }
    std::shared_ptr<ui::View> menuContainer() const { return menuContainer_.lock(); }
    void setMenuContainer(const std::shared_ptr<ui::View>& v) { menuContainer_ = v; }

    // As the item grid's delegate.
    void didSelectItemAtIndex(std::uint64_t index) override;
    void didBackgroundTap() override;

private:
    void onHandleMenuTap();
    void onShowMenu();
    void rotateArrow(float angle);

    std::vector<std::string> menuItems_;
    ui::Weak<PELXNavigationMenuDelegate> delegate_;
    std::shared_ptr<PELXMenuButton> menuButton_;
    std::shared_ptr<PELXMenuCollectionView> gridView_;
    ui::Weak<ui::View> menuContainer_;
};

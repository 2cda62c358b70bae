#pragma once
// The services hub ("我的大学", tab 4): the campus and academic services as a paged grid of
// icons with a page indicator under it. A tap records the click key of its grid position and
// pushes the item's screen, made by its storyboard identifier, with the tab bar hidden; so
// the hub links none of the screens it opens. The exam-deferral item is there only when the
// session's deferral flag is "1".
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GridView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"

// An item of the grid: its icon above its title.
class QOVGridCell : public ui::GridViewCell {
public:
    static constexpr double kFontSize = 13;
    static constexpr double kIconSide = 57;
    static constexpr double kIconCentreY = 40;
    static constexpr double kTitleCentreY = 85;
    static constexpr ui::Color kTitleColour{0.6, 0.4, 0.2, 1};  // the platform's brown

    QOVGridCell();
    explicit QOVGridCell(ui::Rect frame) : ui::GridViewCell(frame) {}

    const std::shared_ptr<ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> imageView_;
    std::shared_ptr<ui::Label> titleLabel_;
};

class QOVCollegeViewController : public BaseViewController,
                                 public ui::GridViewDataSource,
                                 public ui::GridViewActionDelegate,
                                 public ui::ScrollViewDelegate {
public:
    static constexpr const char* kDeferralOn = "1";
    static constexpr const char* kEmptySpaceLog = "Tap on empty space";
    static constexpr double kItemWidth = 104, kItemHeight = 106;
    static constexpr double kPageWidth = 320;

    // An item: what the grid shows and what a tap opens.
    struct Item {
        const char* title;
        const char* icon;
        const char* scene;          // the storyboard identifier of its screen
        const char* screenTitle;    // the pushed screen's title; empty: none set (a list gives its own)
        const char* list = "";      // the cached list's mode ("commonTable" only)
        const char* category = "";  // the nearby search's kind ("NearbySearch" only)
    };
    // Every item in grid order, the deferral item included.
    static const std::vector<Item>& allItems();
    static bool isDeferralItem(const Item& item);

    // The click key recorded for a tap at each grid position (20, by position, whatever
    // item stands there: the server's statistics read them so).
    static const std::vector<std::string>& clickKeyArray();
    // The lists' identifiers by position; nothing reads them.
    static const std::vector<std::string>& IdentifierArray();

    QOVCollegeViewController() = default;

    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The grid's data source and delegates.
    int numberOfItemsInGridView(ui::GridView&) override;
    ui::Size gridViewSizeForItems(ui::GridView&) override { return {kItemWidth, kItemHeight}; }
    ui::GridViewCellPtr gridViewCellForItemAtIndex(ui::GridView& grid, int index) override;
    void gridViewDidTapOnItemAtIndex(ui::GridView&, int index) override;
    void gridViewDidTapOnEmptySpace(ui::GridView&) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& sv) override;

    // Opens the evaluation list (the answer to "EvaluationPush" while the hub shows).
    void startEvalue();

    const std::string& hksqID() const { return hksqID_; }
    // The items shown, in grid order; built on first use from hksqID and kept.
    const std::vector<const Item*>& items();
    const std::vector<std::string>& pictureArray();
    const std::vector<std::string>& titleArray();
    const std::shared_ptr<ui::PageControl>& pageControl() const { return pageControl_; }
    std::shared_ptr<ui::GridView> gridView() const { return gridView_.lock(); }

private:
    // Pushes the item's screen; a screen that no one registered opens nothing.
    void open(const Item& item);

    std::string hksqID_;
    std::vector<const Item*> items_;
    std::vector<std::string> pictureArray_, titleArray_;
    std::shared_ptr<ui::PageControl> pageControl_;
    ui::Weak<ui::GridView> gridView_;
    fnd::ObserverToken evaluationObserver_;
    std::set<std::string> missingScenesLogged_;
};

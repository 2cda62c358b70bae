#pragma once
// The notices tab ("信息中心"): six pages of stored notifications (all, then one per kind)
// side by side in a paging scroll view, with a row of six buttons above kept in step with
// the page shown, whether the student taps or swipes.
#include <memory>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ScrollView.h"
#include "screens/notices/NoticeItemViewController.h"

class NoticeTableViewController : public BaseViewController, public ui::ScrollViewDelegate {
public:
    static constexpr const char* kAppearClickKey = "s_school_notice";
    static constexpr int kPages = 6;

    static const std::vector<std::string>& buttonTitles();

    NoticeTableViewController() = default;

    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    void buttonClicked(ui::Button& sender);
    void scrollViewDidScroll(ui::ScrollView& sv) override;
    void scrollViewDidEndDecelerating(ui::ScrollView& sv) override;

    const std::vector<std::shared_ptr<ui::Button>>& buttonArray() const { return buttonArray_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    const std::vector<std::shared_ptr<NoticeItemViewController>>& viewControllers() const { return viewControllers_; }
    std::shared_ptr<NoticeTabeleScrollDelegate> ntDelegate() const { return ntDelegate_.lock(); }

protected:
    // The pages hear of every appearance of the tab.
    std::vector<ui::ViewControllerPtr> appearanceChildren() const override { return childViewControllers(); }

private:
    void select(std::size_t index);
    void tellPage(std::size_t index);

    std::vector<std::shared_ptr<ui::Button>> buttonArray_;
    std::vector<std::string> saveClickArray_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::vector<std::shared_ptr<NoticeItemViewController>> viewControllers_;
    // What the pages show, read once for all six.
    std::shared_ptr<StoredNotices> storedNotices_;
    ui::Weak<NoticeTabeleScrollDelegate> ntDelegate_;
};

#pragma once
// The pull-to-refresh header that list screens place above their content. It does not
// watch the list: the screen forwards its scroll and end-of-drag callbacks.
#include <optional>
#include <string>

#include "platform/foundation/Clock.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"

class ZEBRefreshTableHeaderView;

class ZEBRefreshTableHeaderDelegate : public virtual ui::Object {
public:
    virtual void zebRefreshTableHeaderDidTriggerRefresh(ZEBRefreshTableHeaderView& view) = 0;
    virtual bool zebRefreshTableHeaderDataSourceIsLoading(ZEBRefreshTableHeaderView& view) = 0;
    // Optional: no date means the delegate does not answer.
    virtual std::optional<fnd::WallTime> zebRefreshTableHeaderDataSourceLastUpdated(ZEBRefreshTableHeaderView&) {
        return std::nullopt;
    }
};

enum ZEBPullRefreshState {
    ZEBPullRefreshPulling = 0,
    ZEBPullRefreshNormal = 1,
    ZEBPullRefreshLoading = 2,
};

class ZEBRefreshTableHeaderView : public ui::View {
public:
    static constexpr const char* kLastRefreshKey = "ZEBRefreshTableView_LastRefresh";
    static constexpr const char* kLastUpdatedFormat = "最后更新: %@";
    static constexpr const char* kNormalText = "下拉刷新...";
    static constexpr const char* kPullingText = "松开后刷新...";
    static constexpr const char* kLoadingText = "正在载入...";
    static constexpr const char* kDefaultArrowImage = "blueArrow";
    static constexpr const char* kBackgroundImage = "drag_refresh_bg.png";
    // How far the list must be pulled to refresh, and the inset kept open while loading.
    static constexpr double kTriggerDistance = 65;
    static constexpr double kLoadingInset = 60;

    explicit ZEBRefreshTableHeaderView(ui::Rect frame);
    ZEBRefreshTableHeaderView(ui::Rect frame, const std::string& arrowImageName, ui::Color textColor);

    std::shared_ptr<ZEBRefreshTableHeaderDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(ZEBRefreshTableHeaderDelegate* d) { delegate_.reset(d); }

    void refreshLastUpdatedDate();
    void zebRefreshScrollViewDidScroll(ui::ScrollView& scrollView);
    void zebRefreshScrollViewDidEndDragging(ui::ScrollView& scrollView);
    void zebRefreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView);
    void refreshLoading(ui::ScrollView& scrollView);

    ZEBPullRefreshState state() const { return state_; }
    void setState(ZEBPullRefreshState state);

    const std::shared_ptr<ui::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
    const std::shared_ptr<ui::Label>& statusLabel() const { return statusLabel_; }
    const std::shared_ptr<ui::ImageView>& arrowImage() const { return arrowImage_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activityView() const { return activityView_; }

private:
    bool delegateIsLoading();
    static void setTopInset(ui::ScrollView& scrollView, double top);

    ui::Weak<ZEBRefreshTableHeaderDelegate> delegate_;
    ZEBPullRefreshState state_ = ZEBPullRefreshNormal;
    std::shared_ptr<ui::Label> lastUpdatedLabel_, statusLabel_;
    std::shared_ptr<ui::ImageView> arrowImage_;
    std::shared_ptr<ui::ActivityIndicatorView> activityView_;
};

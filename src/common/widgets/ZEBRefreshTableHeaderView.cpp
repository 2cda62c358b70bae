#include "common/widgets/ZEBRefreshTableHeaderView.h"

#include <algorithm>
#include <cmath>

#include "common/widgets/HexStringToColor.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Image.h"

namespace {

constexpr double kFlipDuration = 0.18;

std::shared_ptr<ui::Label> makeLabel(ui::Rect frame, ui::Font font, ui::Color textColor) {
    auto label = std::make_shared<ui::Label>(frame);
    label->setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    label->setFont(std::move(font));
    label->setTextColor(textColor);
    label->setShadowColor(ui::Color::white(0.9, 1));
    label->setShadowOffset(ui::Size{0, 1});
    label->setBackgroundColor(pelxBackgroundColor());
    label->setTextAlignment(ui::TextAlignment::Center);
    return label;
}

}  // namespace

ZEBRefreshTableHeaderView::ZEBRefreshTableHeaderView(ui::Rect frame)
    : ZEBRefreshTableHeaderView(frame, kDefaultArrowImage, ui::Color::rgb(119, 119, 119)) {}

ZEBRefreshTableHeaderView::ZEBRefreshTableHeaderView(ui::Rect frame, const std::string& arrowImageName,
                                                     ui::Color textColor)
    : ui::View(frame) {
    const double w = frame.width(), h = frame.height();
    setAutoresizingMask(ui::AutoresizingFlexibleWidth);
    setBackgroundColor(pelxBackgroundColor());

    auto background = std::make_shared<ui::ImageView>(ui::Rect(0, h - 32, w, 32));
    if (auto bg = ui::Image::named(kBackgroundImage))
        background->setImage(bg->resizableImageWithCapInsets(ui::EdgeInsets{0, 0, 20, 0}));
    addSubview(background);

    lastUpdatedLabel_ = makeLabel(ui::Rect(0, h - 30, w, 20), ui::Font::systemFont(12), textColor);
    addSubview(lastUpdatedLabel_);
    statusLabel_ = makeLabel(ui::Rect(0, h - 48, w, 20), ui::Font::boldSystemFont(13), textColor);
    addSubview(statusLabel_);

    arrowImage_ = std::make_shared<ui::ImageView>(ui::Rect(45, h - 55, 30, 55));
    arrowImage_->setContentMode(ui::ContentMode::ScaleAspectFit);
    arrowImage_->setImage(ui::Image::named(arrowImageName));
    addSubview(arrowImage_);

    activityView_ = std::make_shared<ui::ActivityIndicatorView>(ui::Rect(50, h - 35, 20, 20));
    activityView_->setStyle(ui::ActivityIndicatorStyle::Gray);
    addSubview(activityView_);

    setState(ZEBPullRefreshNormal);
}

void ZEBRefreshTableHeaderView::refreshLastUpdatedDate() {
    auto d = delegate_.lock();
    std::optional<fnd::WallTime> date;
    if (d) date = d->zebRefreshTableHeaderDataSourceLastUpdated(*this);
    if (!date) {
        lastUpdatedLabel_->setText("");
        return;
    }
    std::string line = kLastUpdatedFormat;
    line.replace(line.find("%@"), 2, fnd::DateFormatter::formatStyled(*date, true, true));
    lastUpdatedLabel_->setText(line);
    // Written out at once, on a worker: a list's load does not wait for the disk.
    fnd::UserDefaults::standard().set(kLastRefreshKey, fnd::Value(line));
}

void ZEBRefreshTableHeaderView::setState(ZEBPullRefreshState state) {
    switch (state) {
    case ZEBPullRefreshPulling:
        statusLabel_->setText(kPullingText);
        ui::View::animateWithDuration(kFlipDuration,
                                      [&] { arrowImage_->setTransform(ui::AffineTransform::rotation(M_PI)); });
        break;
    case ZEBPullRefreshNormal:
        if (state_ == ZEBPullRefreshPulling)
            ui::View::animateWithDuration(kFlipDuration,
                                          [&] { arrowImage_->setTransform(ui::AffineTransform::identity()); });
        statusLabel_->setText(kNormalText);
        activityView_->stopAnimating();
        arrowImage_->setHidden(false);
        arrowImage_->setTransform(ui::AffineTransform::identity());
        refreshLastUpdatedDate();
        break;
    case ZEBPullRefreshLoading:
        statusLabel_->setText(kLoadingText);
        activityView_->startAnimating();
        arrowImage_->setHidden(true);
        break;
    }
    state_ = state;
}

bool ZEBRefreshTableHeaderView::delegateIsLoading() {
    auto d = delegate_.lock();
    return d && d->zebRefreshTableHeaderDataSourceIsLoading(*this);
}

void ZEBRefreshTableHeaderView::setTopInset(ui::ScrollView& scrollView, double top) {
    ui::EdgeInsets in = scrollView.contentInset();
    in.top = top;
    scrollView.setContentInset(in);
}

void ZEBRefreshTableHeaderView::zebRefreshScrollViewDidScroll(ui::ScrollView& scrollView) {
    const double y = scrollView.contentOffset().y;
    if (state_ == ZEBPullRefreshLoading) {
        setTopInset(scrollView, std::min(std::max(-y, 0.0), kLoadingInset));
        return;
    }
    if (!scrollView.isDragging()) return;
    const bool loading = delegateIsLoading();
    if (state_ == ZEBPullRefreshPulling && y > -kTriggerDistance && y < 0 && !loading) setState(ZEBPullRefreshNormal);
    else if (state_ == ZEBPullRefreshNormal && y < -kTriggerDistance && !loading) setState(ZEBPullRefreshPulling);
    if (scrollView.contentInset().top != 0) setTopInset(scrollView, 0);
}

void ZEBRefreshTableHeaderView::zebRefreshScrollViewDidEndDragging(ui::ScrollView& scrollView) {
    const bool loading = delegateIsLoading();
    if (loading || scrollView.contentOffset().y > -kTriggerDistance) return;
    if (auto d = delegate_.lock()) d->zebRefreshTableHeaderDidTriggerRefresh(*this);
    setState(ZEBPullRefreshLoading);
    ui::View::animateWithDuration(0.2, [&scrollView] { setTopInset(scrollView, kLoadingInset); });
}

void ZEBRefreshTableHeaderView::zebRefreshScrollViewDataSourceDidFinishedLoading(ui::ScrollView& scrollView) {
    ui::View::animateWithDuration(0.3, [&scrollView] {
        setTopInset(scrollView, 0);
        // The list held open above its top settles back at the top, as a scroll view at
        // rest keeps its offset within its insets.
        if (!scrollView.isDragging() && scrollView.contentOffset().y < 0)
            scrollView.setContentOffset(ui::Point{scrollView.contentOffset().x, 0});
    });
    setState(ZEBPullRefreshNormal);
}

void ZEBRefreshTableHeaderView::refreshLoading(ui::ScrollView& scrollView) {
    ui::View::animateWithDuration(0.3, [this, &scrollView] {
        scrollView.setContentInset(ui::EdgeInsets{kLoadingInset, 0, 0, 0});
        scrollView.setContentOffset(ui::Point{scrollView.contentOffset().x, -kLoadingInset});
        setState(ZEBPullRefreshLoading);
    });
}

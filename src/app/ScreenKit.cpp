#include "app/ScreenKit.h"

#include "app/AppAlerts.h"
#include "app/AppDelegate.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"

namespace screenkit {

bool online() {
    const auto app = AppDelegate::sharedAppDelegate();
    return app && app->isNetConnected();
}

bool chatConnected() {
    const auto app = AppDelegate::sharedAppDelegate();
    return app && app->isXmppConnected();
}

void showNetworkIndicator(bool shown) { ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(shown); }

double screenWidth() { return ui::Screen::mainScreen().bounds().width(); }
double screenHeight() { return ui::Screen::mainScreen().bounds().height(); }
double listHeight() { return screenHeight() - 20 - 49; }

std::shared_ptr<ui::TableView> addList(ui::ViewController& screen, ui::TableViewDataSource* dataSource,
                                       ui::TableViewDelegate* delegate) {
    auto table = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.view()->bounds().width(), listHeight()});
    table->setBackgroundColor(pelxThemeBackgroundColor());
    table->setSeparatorColor(ui::Color::clear());
    table->setDataSource(dataSource);
    table->setDelegate(delegate);
    screen.view()->addSubview(table);
    return table;
}

void push(ui::ViewController& from, const ui::ViewControllerPtr& screen, const std::string& title) {
    screen->setHidesBottomBarWhenPushed(true);
    screen->setTitle(title);
    if (auto nav = from.navigationController()) nav->pushViewControllerAnimated(screen, true);
}

void releaseAfterTurn(std::shared_ptr<ui::ViewController> screen) {
    if (screen) fnd::mainQueue().async([screen = std::move(screen)] {});
}

void showAlert(const std::string& title, const std::string& message) {
    PELXWebServiceHelper::getSingletonInstance()->showResultShowMessage(title, message);
}

namespace {

// An alert that answers its own button.
class ClosingAlert : public ui::AlertView, public ui::AlertViewDelegate {
public:
    ClosingAlert(std::string title, std::string message, std::string button, std::function<void()> closed)
        : ui::AlertView(std::move(title), std::move(message), nullptr, std::move(button)), closed_(std::move(closed)) {
        setDelegate(this);
    }
    void alertViewClickedButtonAtIndex(ui::AlertView&, int) override {
        if (closed_) closed_();
    }

private:
    std::function<void()> closed_;
};

}  // namespace

std::shared_ptr<ui::AlertView> showAlert(const std::string& title, const std::string& message,
                                         const std::string& button, std::function<void()> closed) {
    auto alert = std::make_shared<ClosingAlert>(title, message, button, std::move(closed));
    alert->show();
    return alert;
}

void showListPicture(ui::TableView& table, const char* name) {
    table.setBackgroundView(name ? std::make_shared<ui::ImageView>(ui::Image::named(name)) : nullptr);
}

void keepEmptyListPicture(ui::TableView& table, bool empty, const std::string& image, long tag,
                          std::optional<ui::Rect> centredIn) {
    auto shown = table.viewWithTag(tag);
    if (!empty) {
        if (shown) shown->removeFromSuperview();
        return;
    }
    if (shown) return;
    auto picture = std::make_shared<ui::ImageView>(ui::Image::named(image));
    const ui::Size size = picture->image() ? picture->image()->size() : ui::Size{};
    picture->setAlpha(0.5);
    picture->setTag(tag);
    if (centredIn)
        picture->setFrame({centredIn->x() + (centredIn->width() - size.width) * 0.5,
                           centredIn->y() + (centredIn->height() - size.height) * 0.5, size.width, size.height});
    else
        picture->setFrame({(table.bounds().width() - size.width) * 0.5,
                           (table.bounds().height() - size.height) * 0.25, size.width, size.height});
    table.addSubview(picture);
}

PullToRefresh::PullToRefresh(ui::ViewController& owner, std::function<void()> load, Trigger trigger, Offline offline)
    : owner_(&owner), load_(std::move(load)), trigger_(trigger), offline_(offline) {}

void PullToRefresh::attachTo(const std::shared_ptr<ui::TableView>& table) {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    const double h = screen.height() - 44 - 20 - 49;
    attachTo(table, ui::Rect{0, -h, screen.width(), h});
}

void PullToRefresh::attachTo(const std::shared_ptr<ui::TableView>& table, const ui::Rect& frame) {
    table_ = table;
    header_ = std::make_shared<ZEBRefreshTableHeaderView>(frame);
    header_->setDelegate(this);
    header_->refreshLastUpdatedDate();
    table->addSubview(header_);
}

void PullToRefresh::beginLoading() {
    if (auto table = table_.lock()) header_->refreshLoading(*table);
}

void PullToRefresh::loadIfOnline(bool bannerOffline) {
    if (online()) {
        beginLoading();
        load_();
    } else if (bannerOffline) {
        showOfflineBanner();
    }
}

void PullToRefresh::finish() {
    refreshing_ = false;
    if (auto table = table_.lock()) header_->zebRefreshScrollViewDataSourceDidFinishedLoading(*table);
}

void PullToRefresh::scrolled(ui::ScrollView& sv) {
    if (!header_) return;
    if (trigger_ == Trigger::OnRelease) header_->zebRefreshScrollViewDidScroll(sv);
    else if (sv.contentOffset().x == 0) header_->zebRefreshScrollViewDidEndDragging(sv);
}

void PullToRefresh::endedDragging(ui::ScrollView& sv) {
    if (header_) header_->zebRefreshScrollViewDidEndDragging(sv);
}

void PullToRefresh::zebRefreshTableHeaderDidTriggerRefresh(ZEBRefreshTableHeaderView&) {
    refreshing_ = true;
    if (offline_ == Offline::Load || online()) {
        timer_ = afterDelay(*this, kLoadDelay, [](PullToRefresh& pull) { pull.load_(); });
        return;
    }
    showOfflineBanner();
    timer_ = afterDelay(*this, kOfflineEnd, [](PullToRefresh& pull) { pull.finish(); });
}

void PullToRefresh::showOfflineBanner() {
    if (auto owner = owner_.lock()) AppAlerts::showNetDisconnetAlertInView(owner->view());
}

std::optional<fnd::WallTime> PullToRefresh::zebRefreshTableHeaderDataSourceLastUpdated(ZEBRefreshTableHeaderView&) {
    return fnd::Clock::current().now();
}

}  // namespace screenkit

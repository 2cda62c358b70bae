/*
 * Shows a table of course rows and opens a result screen or a form for the tapped one. The pull
 * gesture, an appearance with no rows and the refresh notification each ask for a load; the pull
 * and the notification run xsLoadHeaderData, which fetches in the background and passes the answer
 * to reloadData. That method updates the shared items() and the kept explanation, which open()
 * later hands to the form.
 */
#include "screens/academic/VQJXPCViewController.h"

#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/EvaluationCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/NavigationController.h"
#include "screens/academic/VQJXPCJGViewController.h"
#include "screens/academic/VQJXPCPJViewController.h"

using academic::fill;

VQJXPCViewController::VQJXPCViewController()
    : refresh_(
          *this, [this] { xsLoadHeaderData(); }, screenkit::PullToRefresh::Trigger::WhilePulling) {
    setNib([](VQJXPCCell& cell) {
        cell.setBackgroundColor(ui::Color::clear());
        cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    });
    setConfigure([](VQJXPCCell& cell, const JxpcCourseRow& row, int) {
        cell.titleLael()->setText(row.kcmc);
        cell.content4Lael()->setText(fill("课程号:%@", {row.kch}));
        cell.content1Lael()->setText(fill("教师:%@", {row.skjs}));
        cell.content2Lael()->setText(fill("总评分:%@", {row.zpf}));
        cell.content3Lael()->setText(fill("类型:%@", {row.pjpcmc}));
        cell.content5Lael()->setText(fill("时间:%@-%@", {row.kssj, row.jssj}));
        // The caption tests the same evaluated() as open(), so the text shown and the screen
        // opened agree.
        cell.jumpLael()->setText(row.evaluated() ? kShowResult : kToEvaluate);
    });
    setRowHeight(kRowHeight);
    setTap([this](const JxpcCourseRow& row, int) { open(row); });
}

void VQJXPCViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
    table_ = screenkit::addList(*this, this, this);
    refresh_.attachTo(table_);

    footer_.make(*this, view()->bounds().width(), [](VQJXPCViewController& s) { s.searchMoreDatas(); });

    items().clear();
    // Main-queue delivery keeps the timer and the table work that follow on the UI thread,
    // whichever thread posts.
    refreshObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kRefreshList,
        screenkit::bound(*this, [](VQJXPCViewController& s, const fnd::Notification&) { s.refreshList(); }),
        fnd::Delivery::MainQueue);
}

void VQJXPCViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void VQJXPCViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    // Returning from a pushed screen finds rows and does not fetch; an empty list tries again at
    // every appearance.
    if (!items().empty()) return;
    refresh_.loadIfOnline(true);
}

void VQJXPCViewController::refreshList() {
    refreshTimer_ = screenkit::afterDelay(*this, kRefreshListDelay,
                                          [](VQJXPCViewController& s) { s.xsLoadHeaderData(); });
}

void VQJXPCViewController::xsLoadHeaderData() {
    // The background work captures this copy of the helper, so it does not reach through the
    // controller.
    auto facade = serviceHelper;
    screenkit::loadInBackground(
        *this, [facade] { return facade->evaluation().JxpcXskplbOfPagenow(1); },
        [](VQJXPCViewController& self, const Reply<JxpcCourseList>& reply) {
            self.reloadData(reply);
            // Runs after reloadData whatever the answer was, so the pull indicator also ends on a
            // refusal or no answer.
            self.xsFinishRefiresh();
        },
        screenkit::Indicator::Shown);
}

void VQJXPCViewController::reloadData(const Reply<JxpcCourseList>& reply) {
    if (reply.noAnswer()) return;
    if (reply) {
        // Replaced even when the answer has no rows; the old rows then stay beside the new
        // explanation.
        pingjiaExplain_ = reply->explanation;
        if (!reply->rows.empty()) setItems(reply->rows);
    } else if (!reply.refusedWith(kNoResultHeader)) {
        screenkit::tell(reply, {"提示", kRequestFailed, {}});
    }
    // With nothing to list, the footer stays off the table. After a refusal with rows still held,
    // the same rows are drawn again.
    if (items().empty()) return;
    table_->setTableFooterView(footer_.button());
    table_->reloadData();
    footer_.showEnded();
}

void VQJXPCViewController::searchMoreDatas() {
    // The list comes whole: the footer only says so.
    if (footer_.ended()) return;
}

void VQJXPCViewController::open(const JxpcCourseRow& row) {
    if (row.evaluated()) {
        auto result = std::make_shared<VQJXPCJGViewController>();
        result->setLessonsDicts(row);
        result->setTitle(kResultTitle);
        if (auto nav = navigationController()) nav->pushViewControllerAnimated(result, true);
        return;
    }
    // The form takes the row by value, so a later reload of the list does not change the course it
    // is working on.
    auto form = std::make_shared<VQJXPCPJViewController>();
    form->setLessonsDicts(row);
    form->setPjExplain(pingjiaExplain_);
    form->setTitle(kFormTitle);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(form, true);
}

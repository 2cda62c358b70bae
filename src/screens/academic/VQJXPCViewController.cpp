#include "screens/academic/VQJXPCViewController.h"

#include "common/widgets/HexStringToColor.h"
#include "common/Notifications.h"
#include "platform/ui/NavigationController.h"
#include "screens/academic/VQJXPCCell.h"
#include "screens/academic/VQJXPCJGViewController.h"
#include "screens/academic/VQJXPCPJViewController.h"

using academic::fill;

VQJXPCViewController::VQJXPCViewController()
    : refresh_(*this, [this] { xsLoadHeaderData(); }, screenkit::PullToRefresh::Trigger::WhilePulling) {}

void VQJXPCViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    VQJXPCCell::registerNib();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
    table_ = screenkit::addList(*this, this, this);
    refresh_.attachTo(table_);

    footer_.make(*this, view()->bounds().width(), [](VQJXPCViewController& s) { s.searchMoreDatas(); });

    pingjiaArray_.clear();
    refreshObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kRefreshList, [this](const fnd::Notification&) { refreshList(); }, fnd::Delivery::MainQueue);
}

void VQJXPCViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void VQJXPCViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    if (!pingjiaArray_.empty()) return;
    refresh_.loadIfOnline(true);
}

void VQJXPCViewController::refreshList() {
    refreshTimer_ = screenkit::afterDelay(*this, kRefreshListDelay, [](VQJXPCViewController& s) { s.xsLoadHeaderData(); });
}

void VQJXPCViewController::xsLoadHeaderData() {
    auto facade = serviceHelper;
    screenkit::loadInBackground(
        *this, [facade] { return facade->JxpcXskplbOfPagenow(1); },
        [](VQJXPCViewController& self, std::optional<std::string> text) {
            if (text && !text->empty()) self.reloadData(text);
            self.xsFinishRefiresh();
        }, screenkit::Indicator::Shown);
}

void VQJXPCViewController::reloadData(const std::optional<std::string>& text) {
    const auto answer = academic::Answer::read(text);
    if (answer.kind == academic::Answer::Kind::Refused) {
        serviceHelper->showResultShowMessage("提示", kRequestFailed);
    } else if (answer.succeeded()) {
        pingjiaExplain_ = answer.document->str();
        if (auto list = readJxpcCourseList(*answer.document); list && !list->rows.empty())
            pingjiaArray_ = std::move(list->rows);
    }
    if (pingjiaArray_.empty()) return;
    table_->setTableFooterView(footer_.button());
    table_->reloadData();
    footer_.showEnded();
}

void VQJXPCViewController::searchMoreDatas() {
    // The list comes whole: the footer only says so.
    if (footer_.ended()) return;
}

int VQJXPCViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(pingjiaArray_.size());
}

ui::TableViewCellPtr VQJXPCViewController::tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<VQJXPCCell>(table.dequeueReusableCellWithIdentifier("Cell"));
    if (!cell) {
        table.registerNibForCellReuseIdentifier(VQJXPCCell::kNibName, "Cell");
        cell = std::dynamic_pointer_cast<VQJXPCCell>(table.dequeueReusableCellWithIdentifier("Cell"));
    }
    cell->setBackgroundColor(ui::Color::clear());
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    const JxpcCourseRow& row = pingjiaArray_[static_cast<std::size_t>(ip.row)];
    cell->titleLael()->setText(row.kcmc);
    cell->content4Lael()->setText(fill("课程号:%@", {row.kch}));
    cell->content1Lael()->setText(fill("教师:%@", {row.skjs}));
    cell->content2Lael()->setText(fill("总评分:%@", {row.zpf}));
    cell->content3Lael()->setText(fill("类型:%@", {row.pjpcmc}));
    cell->content5Lael()->setText(fill("时间:%@-%@", {row.kssj, row.jssj}));
    cell->jumpLael()->setText(row.evaluated() ? kShowResult : kToEvaluate);
    return cell;
}

void VQJXPCViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (ip.row < 0 || ip.row >= static_cast<int>(pingjiaArray_.size())) return;
    const JxpcCourseRow& row = pingjiaArray_[static_cast<std::size_t>(ip.row)];
    if (row.evaluated()) {
        auto result = std::make_shared<VQJXPCJGViewController>();
        result->setLessonsDicts(row);
        result->setTitle(kResultTitle);
        if (auto nav = navigationController()) nav->pushViewControllerAnimated(result, true);
        return;
    }
    auto form = std::make_shared<VQJXPCPJViewController>();
    form->setLessonsDicts(row);
    form->setPjExplain(pingjiaExplain_);
    form->setTitle(kFormTitle);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(form, true);
}

#include "screens/academic/VQKtKaoshiViewController.h"

#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "screens/academic/AcademicSupport.h"
#include "screens/academic/KtKaoshiSupport.h"
#include "screens/academic/VQKtKaoshiPaperController.h"

using academic::shown;

void VQKtKaoshiViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    vqScheduList_.emplace();
    vqScheduTableView_ = std::make_shared<ui::TableView>(
        ui::Rect{0, 0, academic::screenWidth(), academic::listHeight()}, ui::TableViewStyle::Plain);
    vqScheduTableView_->setDelegate(this);
    vqScheduTableView_->setDataSource(this);
    view()->addSubview(vqScheduTableView_);
    vqScheduTableView_->setTableFooterView(std::make_shared<ui::View>());

    auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 25, 25});
    button->setBackgroundImageForState(ui::Image::named(kRefreshImage), ui::ControlStateNormal);
    button->setAccessibilityLabel(kRefreshLabel);
    button->addTarget(this, [this](ui::Control&) { refresh(); }, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
}

void VQKtKaoshiViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void VQKtKaoshiViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    if (!screenkit::online()) {
        screenkit::showListPicture(*vqScheduTableView_, academic::kNoNetPicture);
        return;
    }
    if (vqScheduList_ && vqScheduList_->empty()) vqScheduList_ = fetch();
    if (vqScheduList_ && !vqScheduList_->empty()) showRows();
    else screenkit::showListPicture(*vqScheduTableView_, academic::kNoDataPicture);
}

void VQKtKaoshiViewController::refresh() {
    auto answer = fetch();
    if (!answer || answer->empty()) return;
    vqScheduList_ = std::move(answer);
    showRows();
}

PELXWebServiceHelper::NewsRows VQKtKaoshiViewController::fetch() {
    return screenkit::underOverlay(*this, kLoading, [this] { return serviceHelper->KetKaoshiGetKsScheduList(); });
}

void VQKtKaoshiViewController::showRows() {
    screenkit::showListPicture(*vqScheduTableView_, nullptr);
    vqScheduTableView_->reloadData();
}

int VQKtKaoshiViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return vqScheduList_ ? static_cast<int>(vqScheduList_->size()) : 0;
}

ui::TableViewCellPtr VQKtKaoshiViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                             const ui::IndexPath& ip) {
    auto cell = table.dequeueReusableCellWithIdentifier("Cell");
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "Cell");
        cell->detailTextLabel()->setTextColor(pelxTextCenterColor());
        cell->setAccessoryView(std::make_shared<ui::ImageView>(ui::Image::named(kAccessoryImage)));
        cell->textLabel()->setFont(ui::Font::systemFont(16));
        cell->detailTextLabel()->setFont(ui::Font::systemFont(14));
    }
    const auto& lesson = *vqScheduList_->at(static_cast<std::size_t>(ip.row));
    const std::string room = shown(lesson.Classroom);
    cell->textLabel()->setText(shown(lesson.Lesson));
    cell->detailTextLabel()->setText(academic::fill(
        kDetailFormat, {shown(lesson.Weeknum), shown(lesson.Week), shown(lesson.XiaoLi_JieCi),
                        room.empty() ? std::string(kNoClassroom) : room}));
    return cell;
}

void VQKtKaoshiViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (!vqScheduList_ || ip.row < 0 || ip.row >= static_cast<int>(vqScheduList_->size())) return;
    auto papers = std::make_shared<VQKtKaoshiPaperController>();
    papers->setJzLessonsStruct(vqScheduList_->at(static_cast<std::size_t>(ip.row)));
    academic::push(*this, papers, kPapersTitle);
}

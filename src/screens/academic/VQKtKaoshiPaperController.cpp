#include "screens/academic/VQKtKaoshiPaperController.h"

#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/ui/NavigationController.h"
#include "screens/academic/AcademicSupport.h"
#include "screens/academic/KtKaoshiSupport.h"
#include "screens/academic/VQKtKaoshiDetailController.h"
#include "screens/academic/VQKtKaoshiPaperCell.h"

using academic::shown;

VQKtKaoshiPaperController::VQKtKaoshiPaperController() : jzqdYzmArray_(std::in_place) {}

void VQKtKaoshiPaperController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    VQKtKaoshiPaperCell::registerNib();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
    jzDetailTableView_ = std::make_shared<ui::TableView>(
        ui::Rect{0, 0, academic::screenWidth(), academic::listHeight()}, ui::TableViewStyle::Plain);
    jzDetailTableView_->setDelegate(this);
    jzDetailTableView_->setDataSource(this);
    jzDetailTableView_->setBackgroundColor(ui::Color::clear());
    jzDetailTableView_->setTableFooterView(std::make_shared<ui::View>());
    view()->addSubview(jzDetailTableView_);
}

void VQKtKaoshiPaperController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void VQKtKaoshiPaperController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    if (!screenkit::online()) {
        screenkit::showListPicture(*jzDetailTableView_, academic::kNoNetPicture);
        return;
    }
    if (jzqdYzmArray_ && jzqdYzmArray_->empty()) {
        const auto bid = jzLessonsStruct_ ? jzLessonsStruct_->Bid : std::nullopt;
        jzqdYzmArray_ = screenkit::underOverlay(
            *this, kLoading, [this, bid] { return serviceHelper->KetKaoshiKsStuPaperlistOfJxbcode(bid); });
    }
    if (jzqdYzmArray_ && !jzqdYzmArray_->empty()) {
        screenkit::showListPicture(*jzDetailTableView_, nullptr);
        jzDetailTableView_->reloadData();
    } else {
        serviceHelper->showResultShowMessage("提示", kNoData);
    }
}

int VQKtKaoshiPaperController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return jzqdYzmArray_ ? static_cast<int>(jzqdYzmArray_->size()) : 0;
}

ui::TableViewCellPtr VQKtKaoshiPaperController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                              const ui::IndexPath& ip) {
    // Every row index has a pool of its own.
    const std::string identifier = "Cell" + std::to_string(ip.row);
    auto cell = std::dynamic_pointer_cast<VQKtKaoshiPaperCell>(table.dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        table.registerNibForCellReuseIdentifier(VQKtKaoshiPaperCell::kNibName, identifier);
        cell = std::dynamic_pointer_cast<VQKtKaoshiPaperCell>(table.dequeueReusableCellWithIdentifier(identifier));
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    }
    const auto& paper = jzqdYzmArray_->at(static_cast<std::size_t>(ip.row));
    cell->titleLabel()->setText(shown(paper->Lesson));
    cell->timeLabel()->setText(academic::fill(kTimeFormat, {shown(paper->Extend2), shown(paper->Begintime)}));
    return cell;
}

void VQKtKaoshiPaperController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (!jzqdYzmArray_ || ip.row < 0 || ip.row >= static_cast<int>(jzqdYzmArray_->size())) return;
    auto answering = std::make_shared<VQKtKaoshiDetailController>();
    answering->setKsPaperStruct(jzqdYzmArray_->at(static_cast<std::size_t>(ip.row)));
    academic::push(*this, answering, kPaperTitle);
}

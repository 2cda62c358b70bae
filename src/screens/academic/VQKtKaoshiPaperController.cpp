/*
 * Lists a lesson's quiz papers and opens the answering screen for the one tapped. The constructor
 * lays down how rows look and react, viewDidLoad builds the table with this object as its delegate
 * and data source, and viewDidAppear fetches the papers. The lesson has to be set before the
 * screen appears, since its class code is the key of the fetch.
 */
#include "screens/academic/VQKtKaoshiPaperController.h"

#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/NavigationController.h"
#include "screens/academic/AcademicSupport.h"
#include "screens/academic/KtKaoshiSupport.h"
#include "screens/academic/VQKtKaoshiDetailController.h"

using academic::shown;

VQKtKaoshiPaperController::VQKtKaoshiPaperController() {
    // Every row index has a pool of its own.
    setReuseIdentifier([](const ui::IndexPath& ip) { return "Cell" + std::to_string(ip.row); });
    setNib([](VQKtKaoshiPaperCell& cell) { cell.setSelectionStyle(ui::TableViewCellSelectionStyle::None); });
    setConfigure([](VQKtKaoshiPaperCell& cell, const QuizPaper& paper, int) {
        cell.titleLabel()->setText(shown(paper.title));
        cell.timeLabel()->setText(academic::fill(kTimeFormat, {shown(paper.chapter), shown(paper.opens)}));
    });
    setRowHeight(kRowHeight);
    setTap([this](const QuizPaper& paper, int) {
        auto answering = std::make_shared<VQKtKaoshiDetailController>();
        // The paper is handed over before the push, so the new screen already has it when its view
        // loads.
        answering->setKsPaperStruct(paper);
        screenkit::push(*this, answering, kPaperTitle);
    });
}

void VQKtKaoshiPaperController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
    jzDetailTableView_ = std::make_shared<ui::TableView>(
        ui::Rect{0, 0, screenkit::screenWidth(), screenkit::listHeight()}, ui::TableViewStyle::Plain);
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
    // Offline leaves before the fetch and changes neither the rows nor answered_, so a later
    // appearance with a network can still ask.
    if (!screenkit::online()) {
        screenkit::showListPicture(*jzDetailTableView_, academic::kNoNetPicture);
        return;
    }
    // answered_ starts true, which lets the first appearance fetch. An answer with no papers
    // leaves it true and the list empty, so the next appearance asks again; once rows are there
    // they are kept.
    if (answered_ && items().empty()) {
        const auto code = jzLessonsStruct_.classCode;
        auto papers = screenkit::underOverlay(
            *this, kLoading, [this, code] { return serviceHelper->news().KetKaoshiKsStuPaperlistOfJxbcode(code); });
        // The flag is read before the papers are moved out of the reply. A reply without papers to
        // give becomes an empty list.
        answered_ = papers.answered();
        setItems(papers ? std::move(*papers) : std::vector<QuizPaper>());
    }
    if (answered_ && !items().empty()) {
        screenkit::showListPicture(*jzDetailTableView_, nullptr);
        jzDetailTableView_->reloadData();
    } else {
        screenkit::showAlert("提示", kNoData);
    }
}

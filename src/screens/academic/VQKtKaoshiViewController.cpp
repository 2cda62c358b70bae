/*
 * Lists the lessons that have quizzes and opens a lesson's papers on a tap. An appearance and the
 * refresh button both go through fetch, then take, which stores the answer, then showRows, which
 * draws it. They differ in what they do with a poor answer: an appearance stores it and puts up a
 * picture, while refresh drops it. answered_ keeps a missing answer apart from an empty one.
 */
#include "screens/academic/VQKtKaoshiViewController.h"

#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "screens/academic/AcademicSupport.h"
#include "screens/academic/CheckIn.h"
#include "screens/academic/KtKaoshiSupport.h"
#include "screens/academic/VQKtKaoshiPaperController.h"

using academic::shown;

VQKtKaoshiViewController::VQKtKaoshiViewController() {
    // What is the same for every lesson is set once, when a cell is made; the configure step below
    // writes just the two texts that change from row to row.
    setMake([](ui::TableView&, const std::string& identifier) {
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, identifier);
        cell->detailTextLabel()->setTextColor(pelxTextCenterColor());
        cell->setAccessoryView(std::make_shared<ui::ImageView>(ui::Image::named(kAccessoryImage)));
        cell->textLabel()->setFont(ui::Font::systemFont(16));
        cell->detailTextLabel()->setFont(ui::Font::systemFont(14));
        return cell;
    });
    setConfigure([](ui::TableViewCell& cell, const ClassLesson& lesson, int) {
        cell.textLabel()->setText(shown(lesson.course));
        cell.detailTextLabel()->setText(academic::lessonLine(lesson));
    });
    setRowHeight(kRowHeight);
    setTap([this](const ClassLesson& lesson, int) {
        auto papers = std::make_shared<VQKtKaoshiPaperController>();
        // The papers screen fetches by this lesson's class code when it appears, so the lesson
        // goes in before the push.
        papers->setJzLessonsStruct(lesson);
        screenkit::push(*this, papers, kPapersTitle);
    });
}

void VQKtKaoshiViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    vqScheduTableView_ = std::make_shared<ui::TableView>(
        ui::Rect{0, 0, screenkit::screenWidth(), screenkit::listHeight()}, ui::TableViewStyle::Plain);
    vqScheduTableView_->setDelegate(this);
    vqScheduTableView_->setDataSource(this);
    view()->addSubview(vqScheduTableView_);
    vqScheduTableView_->setTableFooterView(std::make_shared<ui::View>());

    auto button = std::make_shared<ui::Button>(ui::Rect{0, 0, 25, 25});
    button->setBackgroundImageForState(ui::Image::named(kRefreshImage), ui::ControlStateNormal);
    button->setAccessibilityLabel(kRefreshLabel);
    button->addTarget(
        this, [this](ui::Control&) { refresh(); }, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
}

void VQKtKaoshiViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void VQKtKaoshiViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    // Without a network the stored list and answered_ stay untouched, and the fetch is left to a
    // later appearance.
    if (!screenkit::online()) {
        screenkit::showListPicture(*vqScheduTableView_, academic::kNoNetPicture);
        return;
    }
    // answered_ starts true, so the first appearance fetches. An empty list that was answered is
    // asked for again each time the screen appears; a list with rows is not.
    if (answered_ && items().empty()) take(fetch());
    if (answered_ && !items().empty()) showRows();
    else screenkit::showListPicture(*vqScheduTableView_, academic::kNoDataPicture);
}

void VQKtKaoshiViewController::refresh() {
    auto answer = fetch();
    // Leaving before take keeps the old rows and the old answered_, so a failed refresh never
    // empties the list. A good answer sets answered_ to true again, even after an earlier fetch
    // that brought none.
    if (!answer || answer->empty()) return;
    take(std::move(answer));
    showRows();
}

Reply<std::vector<ClassLesson>> VQKtKaoshiViewController::fetch() {
    return screenkit::underOverlay(*this, kLoading,
                                   [this] { return serviceHelper->news().KetKaoshiGetKsScheduList(); });
}

// The flag is read before the rows are moved out of the reply. No answer gives false and an empty
// list, so vqScheduList returns null; an answer without lessons gives true and a list of size 0.
void VQKtKaoshiViewController::take(Reply<std::vector<ClassLesson>> answer) {
    answered_ = answer.answered();
    setItems(answer ? std::move(*answer) : std::vector<ClassLesson>());
}

void VQKtKaoshiViewController::showRows() {
    // Passing no picture takes the place of the one an earlier appearance may have put up, before
    // the rows are drawn.
    screenkit::showListPicture(*vqScheduTableView_, nullptr);
    vqScheduTableView_->reloadData();
}

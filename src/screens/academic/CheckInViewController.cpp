/*
 * Runs a check-in from list to submitted code, with a CheckInKind supplying whatever differs
 * between roll call and lecture. The list loads its rows on appearing, and a tap asks for the
 * row's state before a detail is made, filled and pushed. The detail builds its rows and footer
 * once in viewDidLoad from the lesson it was given, so the lesson must be set before that. A
 * submit passes several checks, sends the code with the check-in id, and on success shows a notice
 * and pops the screen after a delay.
 */
#include "screens/academic/CheckInViewController.h"

#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "screens/academic/AcademicSupport.h"
#include "screens/academic/KtKaoshiSupport.h"

using academic::shown;

namespace {

constexpr const char* kAlertTitle = "提示";

void alert(const std::string& message) { screenkit::showAlert(kAlertTitle, message); }

}  // namespace

// ---- the list

void CheckInListViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(pelxThemeBackgroundColor());
    table_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, screenkit::screenWidth(), screenkit::listHeight()},
                                             ui::TableViewStyle::Plain);
    table_->setDataSource(this);
    table_->setDelegate(this);
    view()->addSubview(table_);
    table_->setTableFooterView(std::make_shared<ui::View>());  // no separators below the last row

    auto refreshButton = std::make_shared<ui::Button>(ui::Rect{0, 0, 25, 25});
    refreshButton->setImageForState(ui::Image::named(kRefreshImage), ui::ControlStateNormal);
    refreshButton->setAccessibilityLabel(kRefreshLabel);
    refreshButton->addTarget(
        this, [this](ui::Control&) { refresh(); }, ui::ControlEventTouchUpInside);
    navigationItem()->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(refreshButton));
}

// Shows the bar again on every appearance, without animation, in case the screen before this one
// had hidden it.
void CheckInListViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

void CheckInListViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    // Offline, nothing is asked and vqScheduList_ keeps its value, so a list that is still empty
    // gets another chance at the next appearance.
    if (!screenkit::online()) {
        screenkit::showListPicture(*table_, academic::kNoNetPicture);
        return;
    }
    // Only an empty list loads: coming back from a detail keeps the rows as they were. A
    // first load without any answer leaves no list, and then only the button loads.
    if (vqScheduList_ && vqScheduList_->empty()) {
        // An answer with no rows stores an empty list, which is asked for again at the next
        // appearance; no answer stores nullopt, which is not.
        vqScheduList_ = screenkit::underOverlay(*this, kind_.loadingLabel, [&] {
                            return kind_.list(serviceHelper->news());
                        }).asOptional();
    }
    if (vqScheduList_ && !vqScheduList_->empty()) showRows();
    else screenkit::showListPicture(*table_, academic::kNoDataPicture);
}

void CheckInListViewController::refresh() {
    auto answer = screenkit::underOverlay(*this, kind_.loadingLabel, [&] { return kind_.list(serviceHelper->news()); });
    // A failed or empty answer leaves both the stored rows and the table untouched, so a refresh
    // never clears what is on display.
    if (!answer || answer->empty()) return;
    vqScheduList_ = std::move(*answer);
    showRows();
}

// vqScheduList_ must hold a value here, as it is dereferenced without a test; both callers make
// sure of that first.
void CheckInListViewController::showRows() {
    std::vector<ui::Row> rows;
    int index = 0;
    // The closures below copy the row instead of referring into vqScheduList_, because a refresh
    // replaces that list while closures made earlier may still exist.
    for (const auto& row : *vqScheduList_) {
        const ui::IndexPath ip{0, index++};
        rows.push_back({
            .kind = ui::reusedCell("Cell", ui::TableViewCellStyle::Subtitle),
            .height = kRowHeight,
            .configure =
                [this, row](ui::TableViewCell& cell) {
                    cell.textLabel()->setFont(ui::Font::systemFont(16));
                    cell.textLabel()->setText(shown(academic::titleOf(row)));
                    cell.detailTextLabel()->setFont(ui::Font::systemFont(14));
                    cell.detailTextLabel()->setTextColor(pelxTextCenterColor());
                    cell.detailTextLabel()->setText(kind_.listLine(row));
                    // A reused cell already carries the picture from its first use, so it is made
                    // once per cell.
                    if (!cell.accessoryView())
                        cell.setAccessoryView(std::make_shared<ui::ImageView>(ui::Image::named(kAccessoryImage)));
                },
            .tap = [this, ip, row] { rowTapped(ip, row); },
        });
    }
    setRows(std::move(rows));
    table_->reloadData();
}

// Goes from the cheapest test to the costliest: the row's own data can refuse at once, and only
// then is the service asked. The detail opens when neither gives a reason to stop.
void CheckInListViewController::rowTapped(const ui::IndexPath& ip, const academic::CheckInRow& row) {
    table_->deselectRowAtIndexPath(ip, true);
    if (kind_.refusedBeforeAsking(row)) {
        alert(kNotInTime);
        return;
    }
    const auto answer = screenkit::underOverlay(*this, kQueryLabel,
                                                [&] { return kind_.queryState(serviceHelper->news(), row); });
    if (const auto refusal = kind_.stateRefusal(answer)) {
        alert(*refusal);
        return;
    }
    // Only the roll call overwrites this; for lectures vqQdbh_ stays at its initial "-1".
    if (kind_.idFromStateAnswer) vqQdbh_ = answer.asOptional();
    auto detail = makeDetail();
    // Both values go in before the push, because the detail's viewDidLoad reads the lesson to
    // build its rows and to decide whether the button is enabled.
    detail->setLesson(row);
    detail->setCheckInId(answer.asOptional());
    screenkit::push(*this, detail, kind_.title);
}

// ---- the detail's rows

CheckInDetailCell::CheckInDetailCell(std::string reuseIdentifier, double contentFontSize)
    : DetailRowCell(ui::TableViewCellStyle::Value1, std::move(reuseIdentifier)) {
    contentLabel()->setFont(ui::Font::systemFont(contentFontSize));
    contentLabel()->setTextColor(pelxTextHighColor());
}

// ---- the detail

CheckInDetailController::CheckInDetailController(const academic::CheckInKind& kind) : kind_(kind) {
    // Every line has a pool of its own.
    rows().setReuseIdentifier([](const ui::IndexPath& ip) { return "Cell" + std::to_string(ip.row); });
    // makeCell is pure virtual, so it must not be called while this constructor runs. The closure
    // puts the call off until the table asks for a cell, when the derived class is complete.
    rows().setMake([this](ui::TableView&, const std::string& identifier) { return makeCell(identifier); });
    rows().setConfigure([](CheckInDetailCell& cell, const CheckInDetailLine& line, int) {
        cell.cellImageStr = line.image;
        cell.titleStr = line.title;
        cell.contentStr = line.content;
        cell.setNeedsLayout();
    });
    // The arrangement takes as many lines as it needs.
    rows().setRowHeight([this](const CheckInDetailLine& line, int row) {
        if (row < 2) return kRowHeight;
        // The height follows the measured text with 20 points of margin, and 40 is where both
        // cases meet: a text of 40 gives 60, the fixed height, and one of 55 gives 75.
        const double h = CheckInDetailCell::contentHeight(
            line.content, tableView()->bounds().width() - CheckInDetailCell::kContentInset);
        return h > 40 ? h + 20 : kRowHeight;
    });
    // codeField_ is created by buildFooter, so a tap relies on viewDidLoad having run.
    rows().setTap([this](CheckInDetailLine&, int) { codeField_->resignFirstResponder(); }, false);
}

// The kind picks the source: the roll call returns the state answer, the lecture the id in its
// row.
NewsCalls::Text CheckInDetailController::checkInId() const { return kind_.checkInId(lesson_, stateAnswer_); }

void CheckInDetailController::viewDidLoad() {
    TableViewBaseViewController::viewDidLoad();
    const auto table = tableView();
    table->setFrame({0, 0, screenkit::screenWidth(), screenkit::listHeight()});
    table->setBackgroundColor(pelxThemeBackgroundColor());
    table->setDataSource(this);
    table->setDelegate(this);
    anPaiContentStr_ = kind_.arrangement(lesson_);
    const auto orNone = [](const std::string& text) { return text.empty() ? std::string("暂无") : text; };
    rows().setItems({{"kechengxiangqing2.png", kind_.rowTitles[0], orNone(shown(academic::titleOf(lesson_)))},
                     {"kechengxiangqing3.png", kind_.rowTitles[1], orNone(shown(academic::hostOf(lesson_)))},
                     {"kechengxiangqing4.png", "安排：", anPaiContentStr_}});
    buildFooter(screenkit::screenWidth());
    // This has to follow buildFooter, which creates submitButton_.
    if (academic::checkedIn(lesson_)) {
        submitButton_->setEnabled(false);
        submitButton_->setTitleForState(std::string(kDoneTitle), ui::ControlStateNormal);
    }
}

// Everything is placed in fractions of the width. At 320 the label starts at 40 and is 80 wide,
// the field runs from 120 to 280, and the button spans the same 40 to 280 below them.
void CheckInDetailController::buildFooter(double w) {
    auto footer = std::make_shared<ui::View>(ui::Rect{0, 0, w, kFooterHeight});
    footer->setBackgroundColor(ui::Color::white());

    auto label = std::make_shared<ui::Label>(ui::Rect{w / 8, 5, w / 4, 30});
    label->setText(kCodeLabel);
    label->setFont(ui::Font::systemFont(16));
    label->setTextColor(pelxTextCenterColor());
    footer->addSubview(label);

    codeField_ = std::make_shared<ui::TextField>(ui::Rect{3 * w / 8, 7, w / 2, 25});
    codeField_->setBackgroundColor(pelxTextLowColor());
    codeField_->setTextColor(ui::Color::white());
    codeField_->setTextAlignment(ui::TextAlignment::Center);
    codeField_->setPlaceholder(kind_.placeholder);
    codeField_->setDelegate(this);
    footer->addSubview(codeField_);

    submitButton_ = std::make_shared<ui::Button>(ui::Rect{w / 8, 40, 3 * w / 4, 35});
    submitButton_->setBackgroundColor(kind_.buttonColour());
    submitButton_->setTitleForState(std::string(kSubmitTitle), ui::ControlStateNormal);
    submitButton_->setTitleColorForState(ui::Color::white(), ui::ControlStateNormal);
    submitButton_->setTitleColorForState(pelxThemeYellowColor(), ui::ControlStateHighlighted);
    submitButton_->addTarget(
        this, [this](ui::Control&) { submit(); }, ui::ControlEventTouchUpInside);
    footer->addSubview(submitButton_);

    tableView()->setTableFooterView(footer);
}

bool CheckInDetailController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    if (kind_.returnSubmits) submit();
    return true;
}

// The checks run from outside to inside: connection, open check-in, typed code, check-in id.
// Nothing is sent until all have passed, and the first two exits show no message of their own
// here.
void CheckInDetailController::submit() {
    if (kind_.returnSubmits) codeField_->resignFirstResponder();
    if (!screenkit::online()) return;
    if (kind_.submitRefused(lesson_)) return;
    // The code goes out as typed, spaces and all: the school decides what it matches.
    const std::string code = codeField_->text();
    if (code.empty()) {
        // The keyboard comes back along with the message, so the code can be typed straight away.
        codeField_->becomeFirstResponder();
        alert(kEmptyCode);
        return;
    }
    // Fetched once, so the id that is tested is the very one that is sent.
    const auto id = checkInId();
    if (kind_.submitNeedsCheckInId && shown(id).empty()) {
        alert(kNoCheckInId);
        return;
    }
    // checkIn is a pointer to member, so it is called on the service object fetched for this
    // submit; the kind decides which request goes out.
    const auto answer = screenkit::underOverlay(*this, kSubmitting,
                                                [&] { return (serviceHelper->news().*kind_.checkIn)(code, id); });
    if (answer) {
        showSuccess();
        // The token goes with the screen: a detail already gone is not popped.
        popTimer_ = screenkit::afterDelay(*this, kSuccessShown, [](CheckInDetailController& s) { s.backToParent(); });
        return;
    }
    // refusal() is read only after refused() has confirmed that there is one.
    alert(answer.refused() ? answer.refusal().reason : std::string());  // the school's words, as it sent them
}

// The notice stays for kSuccessShown, the same delay as the pop, so the two end together. Changing
// one without the other would cut the notice short or leave the screen waiting.
void CheckInDetailController::showSuccess() {
    // The notice lives on the screen's view, so its timed hide goes with the screen.
    auto hud = ui::ProgressHUD::showHUDAddedTo(view(), true);
    hud->setMode(ui::ProgressHUDMode::Text);
    hud->setLabelText(kind_.successLabel);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hideAfterDelay(true, kSuccessShown);
}

// The pop comes from a timer, so by then the user may have left or another screen may lie on top;
// popping without the test would remove the wrong one.
void CheckInDetailController::backToParent() {
    auto nav = navigationController();
    if (nav && nav->topViewController().get() == this) nav->popViewControllerAnimated(true);
}

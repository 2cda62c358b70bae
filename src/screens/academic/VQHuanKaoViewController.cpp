/*
 * Loads the term, activities and states in one background request, shows them in a form and hands
 * the chosen values to a new course list. loadHKHeaderData() fetches, reloadData() stores the
 * lists and preselects their first entries, and searchBtnClick() turns the stored rows back into
 * ids. Activity and state share one wheel: selectState_ says which list it serves, so it has to be
 * set before the wheel opens. A pick is written to the choice at once, while held_ keeps the
 * earlier one for cancel.
 */
#include "screens/academic/VQHuanKaoViewController.h"

#include "common/widgets/HexStringToColor.h"
#include "facade/DeferralCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/NavigationController.h"
#include "screens/academic/VQHunaKaoCourseViewController.h"

namespace {

// Indexed by form row, so the order has to match formRows() and the row given to formCell() has to
// be 0 to 3.
const char* const kTitles[] = {"学年学期:", "活动名称:", "课程名称:", "状态选择:"};

// A form row's cell: an identifier of its own, so that a cell (and the text typed in its
// field) stays with its row; the row's title at the left and `addControl` filling the
// place at the right, once, when the cell is made.
ui::RowKind formCell(int row, ui::TableViewCellAccessoryType accessory,
                     std::function<void(ui::TableViewCell&, ui::Rect place)> addControl) {
    // The dequeue branch keeps a control from being added twice: a cell found under its row's
    // identifier already has its label and control.
    return [row, accessory, addControl = std::move(addControl)](ui::TableView& table) -> ui::TableViewCellPtr {
        const std::string identifier = "Cell" + std::to_string(row);
        if (auto cell = table.dequeueReusableCellWithIdentifier(identifier)) return cell;
        // The title gets a third of the width and the control the rest, less 20 at each edge: on a
        // table 300 wide the title runs from 20 to 100 and the control from 100 to 280.
        const double third = table.bounds().width() / 3;
        auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, identifier);
        auto label = std::make_shared<ui::Label>(ui::Rect{20, 0, third - 20, VQHuanKaoViewController::kRowHeight});
        label->setTag(100 + row);
        label->setText(kTitles[row]);
        cell->contentView()->addSubview(label);
        addControl(*cell, ui::Rect{third, 0, 2 * third - 20, VQHuanKaoViewController::kRowHeight});
        cell->setAccessoryType(accessory);
        return cell;
    };
}

std::shared_ptr<ui::Button> stripButton(ui::Rect frame, const char* title) {
    auto b = std::make_shared<ui::Button>(frame);
    b->setTitleForState(std::string(title), ui::ControlStateNormal);
    b->setTitleColorForState(ui::Color::white(), ui::ControlStateNormal);
    b->setBackgroundColor(pelxThemeYellowColor());
    return b;
}

}  // namespace

VQHuanKaoViewController::VQHuanKaoViewController()
    : refresh_(
          *this, [this] { loadHKHeaderData(); }, screenkit::PullToRefresh::Trigger::OnRelease) {
    // The rows are only recipes at this point; their controls are made when the table asks for
    // cells, so they can be set before the view loads.
    setRows(formRows());
}

void VQHuanKaoViewController::viewDidLoad() {
    TableViewBaseViewController::viewDidLoad();
    auto table = tableView();
    table->setFrame({0, 0, screenkit::screenWidth(), screenkit::listHeight()});
    table->setBackgroundColor(pelxThemeBackgroundColor());

    auto query = std::make_shared<ui::Button>(ui::Rect{0, 0, table->bounds().width(), 40});
    query->setBackgroundColor(pelxThemeGreenColor());
    query->setTitleForState(std::string(kQuery), ui::ControlStateNormal);
    query->setTitleColorForState(pelxThemeBlueColor(), ui::ControlStateHighlighted);
    query->addTarget(
        this, [this](ui::Control&) { searchBtnClick(); }, ui::ControlEventTouchUpInside);
    table->setTableFooterView(query);
    refresh_.attachTo(table);

    // The wheel strip: a title bar with its two buttons over a one-column wheel.
    const double w = screenkit::screenWidth();
    // Lies at the foot of the list area: 190 high, 40 for the bar and 150 for the wheel, so with a
    // list 600 high it starts at 410.
    strip_ = std::make_shared<ui::View>(ui::Rect{0, screenkit::listHeight() - kStripHeight, w, kStripHeight});
    strip_->setBackgroundColor(ui::Color::black());
    strip_->setHidden(true);
    auto title = std::make_shared<ui::Label>(ui::Rect{w / 3, 0, w / 3, 40});
    title->setText(kPick);
    title->setTextAlignment(ui::TextAlignment::Center);
    title->setFont(ui::Font::systemFont(18));
    title->setTextColor(pelxTextCenterColor());
    title->setBackgroundColor(pelxThemeYellowColor());
    strip_->addSubview(title);
    auto cancel = stripButton({0, 0, w / 3, 40}, kCancel);
    cancel->addTarget(
        this, [this](ui::Control&) { pCancel(); }, ui::ControlEventTouchUpInside);
    strip_->addSubview(cancel);
    auto ok = stripButton({2 * w / 3, 0, w / 3, 40}, kOk);
    ok->addTarget(
        this, [this](ui::Control&) { pOK(); }, ui::ControlEventTouchUpInside);
    strip_->addSubview(ok);
    picker_ = std::make_shared<ui::PickerView>(ui::Rect{0, 40, w, kStripHeight - 40});
    picker_->setTag(kPickerTag);
    picker_->setBackgroundColor(pelxThemeBackgroundColor());
    picker_->setDataSource(this);
    picker_->setDelegate(this);
    strip_->addSubview(picker_);
    table->addSubview(strip_);
}

void VQHuanKaoViewController::viewWillAppear(bool animated) {
    TableViewBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

// Loads by itself only while no term is known, so coming back from the course list keeps the
// choices made. After a failed first load the next appearance tries again.
void VQHuanKaoViewController::viewDidAppear(bool animated) {
    TableViewBaseViewController::viewDidAppear(animated);
    if (!xnxqString_) refresh_.loadIfOnline(false);
}

// The request works on its own copy of serviceHelper and does not touch the screen, which the
// result step receives as self. The pull is ended there whether or not reloadData() could use the
// answer.
void VQHuanKaoViewController::loadHKHeaderData() {
    auto facade = serviceHelper;
    screenkit::loadInBackground(
        *this, [facade] { return facade->deferral().Hksq_hdmcshzt(); },
        [](VQHuanKaoViewController& self, Reply<DeferralQuery> query) {
            self.reloadData(query);
            self.finishRefiresh();
            self.tableView()->reloadData();
        },
        screenkit::Indicator::Shown);
}

void VQHuanKaoViewController::reloadData(const Reply<DeferralQuery>& query) {
    if (!query) return;
    // The wheel would offer lists that are gone.
    pickerDismiss();
    xnxqString_ = query->term;
    hdArray_ = query->activities;
    stateArray_ = query->states;
    // The old rows counted in the lists just replaced, so both choices are cleared first. A list
    // that came empty leaves row 0 with an empty name, which buttonTitle() shows as "无数据".
    activity_ = {};
    state_ = {};
    if (!hdArray_.empty()) setChoice(activity_, 0);
    if (!stateArray_.empty()) setChoice(state_, 0);
    tableView()->reloadData();
}

// The address of the choice decides which list is read, so callers must pass activity_ or state_
// itself, not a copy. A row past the end is kept but gets an empty name.
void VQHuanKaoViewController::setChoice(Choice& choice, std::int64_t row) {
    const auto r = static_cast<std::size_t>(row);
    choice.row = row;
    if (&choice == &activity_) choice.name = r < hdArray_.size() ? hdArray_[r].hdmc : "";
    else choice.name = r < stateArray_.size() ? academic::shown(stateArray_[r].dmmc) : "";
}

std::string VQHuanKaoViewController::buttonTitle(int row) const {
    if (row == 0) return academic::shown(xnxqString_);
    const std::string& name = row == 1 ? activity_.name : state_.name;
    return name.empty() ? kNoData : name;
}

// A choice row has two steps: the button is added once with its cell, and configure finds it again
// by tag and writes the current title. Hence a changed choice needs no more than a table reload to
// show.
std::vector<ui::Row> VQHuanKaoViewController::formRows() {
    // A choice: a button that shows the current choice and opens the wheel (the term only
    // shows it).
    const auto choiceRow = [this](int row, ui::TableViewCellAccessoryType accessory) {
        return ui::Row{
            .kind = formCell(row, accessory,
                             [this, row](ui::TableViewCell& cell, ui::Rect place) {
                                 auto button = std::make_shared<ui::Button>(place);
                                 // Gives kTermTag for row 0, kActivityTag for row 1 and kStateTag
                                 // for row 3, the tags by which selectBtnClick() tells the buttons
                                 // apart.
                                 button->setTag(200 + row);
                                 button->setTitleColorForState(pelxTextCenterColor(), ui::ControlStateNormal);
                                 button->setTitleColorForState(pelxThemeBlueColor(), ui::ControlStateHighlighted);
                                 button->titleLabel()->setFont(ui::Font::systemFont(14));
                                 button->addTarget(
                                     this, [this](ui::Control& c) { selectBtnClick(static_cast<ui::Button&>(c)); },
                                     ui::ControlEventTouchUpInside);
                                 cell.contentView()->addSubview(button);
                             }),
            .height = kRowHeight,
            .configure = [this, row](ui::TableViewCell& cell) {
                if (auto button = std::dynamic_pointer_cast<ui::Button>(cell.contentView()->viewWithTag(200 + row)))
                    button->setTitleForState(buttonTitle(row), ui::ControlStateNormal);
            }};
    };
    const auto courseRow = ui::Row{.kind = formCell(2, ui::TableViewCellAccessoryType::None,
                                                    [this](ui::TableViewCell& cell, ui::Rect place) {
                                                        // The member shares ownership of the field, so the
                                                        // weak currentTextField_ can still reach the typed
                                                        // text when the cell is gone.
                                                        courseField_ = std::make_shared<ui::TextField>(place);
                                                        courseField_->setTag(kCourseTag);
                                                        courseField_->setPlaceholder(kCoursePlaceholder);
                                                        courseField_->setFont(ui::Font::systemFont(15));
                                                        courseField_->setDelegate(this);
                                                        cell.contentView()->addSubview(courseField_);
                                                    }),
                                   .height = kRowHeight};
    return {choiceRow(0, ui::TableViewCellAccessoryType::None),
            choiceRow(1, ui::TableViewCellAccessoryType::DisclosureIndicator), courseRow,
            choiceRow(3, ui::TableViewCellAccessoryType::DisclosureIndicator)};
}

void VQHuanKaoViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) {
    table.deselectRowAtIndexPath(ip, true);
    if (auto field = currentTextField_.lock()) field->endEditing(true);
}

// Ends any typing, then points the shared wheel at the list of the tapped button. The term's
// button has neither tag, so a tap on it goes no further.
void VQHuanKaoViewController::selectBtnClick(ui::Button& button) {
    if (auto field = currentTextField_.lock()) field->endEditing(true);
    if (button.tag() == kActivityTag) selectState_ = kActivities;
    else if (button.tag() == kStateTag) selectState_ = kStates;
    else return;
    const bool empty = selectState_ == kActivities ? hdArray_.empty() : stateArray_.empty();
    if (empty) {
        screenkit::showAlert("提示", kEmptyList);
        return;
    }
    pickerShow();
}

void VQHuanKaoViewController::pickerShow() {
    // Has to be a copy, taken before the wheel can turn, because each pick overwrites the current
    // choice.
    held_ = current();
    auto table = tableView();
    // pickerDismiss() takes the strip out of the table, so each opening adds it again. As a
    // subview it would move with the table's bounce, which is off meanwhile.
    table->addSubview(strip_);
    strip_->setHidden(false);
    table->setBounces(false);
    // The wheel may still hold the rows of the other list; the stored row is a valid place only
    // after the reload.
    picker_->reloadAllComponents();
    picker_->selectRowInComponentAnimated(static_cast<int>(current().row), 0, false);
}

// Closes the wheel without deciding about the pick: pCancel() has put the old choice back by now,
// the other callers leave the choice as it is. The strip survives its removal because strip_ owns
// it.
void VQHuanKaoViewController::pickerDismiss() {
    strip_->setHidden(true);
    tableView()->setBounces(true);
    strip_->removeFromSuperview();
}

// The pick is already stored, so confirming only drops the way back and lets the reload show the
// new title.
void VQHuanKaoViewController::pOK() {
    held_.reset();
    pickerDismiss();
    tableView()->reloadData();
}

// If the wheel opened on row 0 and was turned to row 2, the choice gets row 0 and its name back
// together, and held_ is emptied in the same step.
void VQHuanKaoViewController::pCancel() {
    if (held_) current() = *std::exchange(held_, std::nullopt);
    pickerDismiss();
    tableView()->reloadData();
}

int VQHuanKaoViewController::pickerViewNumberOfRowsInComponent(ui::PickerView&, int) {
    if (selectState_ == kActivities) return static_cast<int>(hdArray_.size());
    if (selectState_ == kStates) return static_cast<int>(stateArray_.size());
    return 0;
}

std::optional<std::string> VQHuanKaoViewController::pickerViewTitleForRowForComponent(ui::PickerView&, int row, int) {
    const auto r = static_cast<std::size_t>(row);
    if (selectState_ == kActivities && r < hdArray_.size()) return hdArray_[r].hdmc;
    if (selectState_ == kStates && r < stateArray_.size()) return academic::shown(stateArray_[r].dmmc);
    return std::string();
}

void VQHuanKaoViewController::pickerViewDidSelectRowInComponent(ui::PickerView&, int row, int) {
    // The pick is current at once; the form shows it when the wheel closes.
    if (selectState_ == kActivities || selectState_ == kStates) setChoice(current(), row);
}

void VQHuanKaoViewController::textFieldDidBeginEditing(ui::TextField& field) {
    currentTextField_.reset(&field);
    if (strip_->isHidden()) return;
    // Typing closes the wheel and keeps its pick, which the buttons then show.
    held_.reset();
    pickerDismiss();
    // The two titles are written in place, with no table reload while the typing starts. Tag 201
    // stands for form row 1 and 203 for row 3; a button not in the table now is passed over.
    for (long tag : {kActivityTag, kStateTag})
        if (auto b = std::dynamic_pointer_cast<ui::Button>(tableView()->viewWithTag(tag)))
            b->setTitleForState(buttonTitle(tag == kActivityTag ? 1 : 3), ui::ControlStateNormal);
}

bool VQHuanKaoViewController::textFieldShouldReturn(ui::TextField& field) {
    field.endEditing(true);
    return true;
}

// Fills the new screen step by step and pushes it only at the end. The activity is checked before
// the state, and a failed check shows its alert and drops the unpushed screen.
void VQHuanKaoViewController::searchBtnClick() {
    pickerDismiss();
    auto list = std::make_shared<VQHunaKaoCourseViewController>();
    if (auto field = currentTextField_.lock()) list->setCourseNameStr(field->text());
    list->setXnxqStr(academic::shown(xnxqString_));
    const auto activity = static_cast<std::size_t>(activity_.row);
    if (hdArray_.empty() || activity >= hdArray_.size()) {
        screenkit::showAlert(kNoActivity, kPickAgain);
        return;
    }
    // A choice holds only a place and a name, so the id is looked up here: row 2 sends
    // hdArray_[2].cjid.
    list->setHdId(academic::shown(hdArray_[activity].cjid));
    const auto state = static_cast<std::size_t>(state_.row);
    // A state without a name is refused too, because the course list asks the school by the name,
    // not only by the row.
    if (state_.name.empty() || stateArray_.empty() || state >= stateArray_.size()) {
        screenkit::showAlert(kNoState, kPickAgain);
        return;
    }
    list->setStateNameStr(state_.name);
    list->setStateId(stateArray_[state].dm);
    screenkit::push(*this, list, state_.name);
}

/*
 * Searches for free classrooms and lists the answer. The field's text reaches jsmcStr_ when
 * editing ends, and the drop-down's choice reaches aSelectIndex_; neither starts a search. Only
 * searchClassroom does: it ends the editing, sends the one call that ask picks for the period, and
 * replaces the title and the rows. The list rows come from the ListRows base, set up in the
 * constructor, while the views are made in viewDidLoad.
 */
#include "screens/campus/ClassroomTableViewController.h"

#include "app/Scenes.h"
#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

// The position in this table is the drop-down's index and also the case number in ask, so all
// three must change together. Index 2, for example, shows "上午", calls getClassroomMorningOfJsmc
// and titles the screen "上午自习教室".
const ClassroomTableViewController::Period ClassroomTableViewController::kPeriods[6] = {
    {"下节", "下节自习教室"}, {"全天", "全天自习教室"}, {"上午", "上午自习教室"},
    {"下午", "下午自习教室"}, {"晚上", "晚上自习教室"}, {"明天", "明天自习教室"},
};

ClassroomTableViewController::ClassroomTableViewController() {
    setReuseIdentifier(kCellIdentifier);
    setMake([](ui::TableView&, const std::string& identifier) {
        auto cell = std::make_shared<CommonTableCell>(ui::TableViewCellStyle::Value1, identifier);
        cell->textLabel()->setNumberOfLines(0);
        cell->detailTextLabel()->setNumberOfLines(0);
        return cell;
    });
    setConfigure([](CommonTableCell& cell, const FreeRoom& room, int) {
        cell.textLabel()->setText(room.room.value_or(""));
        cell.detailTextLabel()->setText(room.detail.value_or(""));
        // A reused cell still has the frames of its former texts; CommonTableCell sizes the labels
        // by their text, so it must lay out again.
        cell.setNeedsLayout();
    });
    setRowHeight(kRowHeight);
    // A tap on a room only ends the editing. The field exists by then, as viewDidLoad makes it
    // before the table.
    setTap([this](const FreeRoom&, int) { textFields_->resignFirstResponder(); });
}

void ClassroomTableViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    // Matches the starting aSelectIndex_ of 0 and the drop-down's default entry below.
    setTitle(kPeriods[0].title);
    const double W = view()->bounds().width();
    view()->setBackgroundColor(pelxBackgroundColor());

    headerView_ = std::make_shared<ui::View>(ui::Rect{0, 0, W, 50});
    headerView_->setBackgroundColor(pelxThemeBackgroundColor());
    view()->addSubview(headerView_);
    const double S = headerView_->frame().width();

    // Field, drop-down and button share one strip. For S = 320 the field spans 15 to 150, the
    // drop-down 155 to 260 and the button 265 to 305. The drop-down sits in the screen's view, not
    // in the header, but both start at 0, 0, so the positions agree.
    textFields_ = std::make_shared<ui::TextField>(ui::Rect{15, 5, S * 0.5 - 25, 40});
    textFields_->setFont(ui::Font::systemFont(16));
    textFields_->setBackgroundColor(ui::Color::white());
    textFields_->layer().cornerRadius = 5;
    // A field without a border sets its text against its edge: an empty side view keeps it
    // off the rounded corner, and lets a touch through to the field.
    auto inset = std::make_shared<ui::View>(ui::Rect{0, 0, kFieldTextInset, 40});
    inset->setUserInteractionEnabled(false);
    textFields_->setLeftView(inset);
    textFields_->setLeftViewMode(ui::TextFieldViewMode::Always);
    textFields_->setPlaceholder(kPlaceholder);
    textFields_->setDelegate(this);
    headerView_->addSubview(textFields_);

    searchButton_ = std::make_shared<ui::Button>(ui::Rect{S - 55, 5, 40, 40});
    searchButton_->setImageForState(ui::Image::named(kSearchImage), ui::ControlStateNormal);
    searchButton_->setBackgroundColor(ui::Color::white());
    searchButton_->setAccessibilityLabel(kSearchLabel);
    searchButton_->addAction(
        screenkit::bound(*this, [](ClassroomTableViewController& s, ui::Control&) { s.searchClassroom(); }),
        ui::ControlEventTouchUpInside);
    headerView_->addSubview(searchButton_);

    const double H = ui::Screen::mainScreen().bounds().height();
    classroomTableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 50, W, H - 20 - 44 - 50},
                                                          ui::TableViewStyle::Plain);
    classroomTableView_->setBackgroundColor(pelxThemeBackgroundColor());
    classroomTableView_->setTableFooterView(std::make_shared<ui::View>());  // no separators below the last row
    classroomTableView_->setDataSource(this);
    classroomTableView_->setDelegate(this);
    view()->addSubview(classroomTableView_);

    // Over the list, so that it opens above it, within the screen's view.
    dropDownView_ = std::make_shared<VQDropdownView>(ui::Rect{S * 0.5 - 5, 5, S - (S * 0.5 - 5) - 60, 40},
                                                     view()->bounds());
    std::vector<std::string> entries;
    for (const Period& p : kPeriods) entries.emplace_back(p.entry);
    dropDownView_->setVqResourceArray(std::move(entries));
    dropDownView_->setVqDefaultStr(std::string(kPeriods[0].entry));
    dropDownView_->setDelegate(this);
    view()->addSubview(dropDownView_);
}

void ClassroomTableViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void ClassroomTableViewController::viewWillDisappear(bool animated) {
    NormalBaseViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

// An empty jsmcStr_ is sent as it is. The cases follow the order of kPeriods.
Reply<std::vector<FreeRoom>> ClassroomTableViewController::ask(std::int64_t period) {
    auto& school = serviceHelper->news();
    const NewsCalls::Text room = jsmcStr_;
    switch (period) {
    case 0: return school.getClassroomNextlesoonOfJsmc(room);
    case 1: return school.getClassroomDayOfJsmc(room);
    case 2: return school.getClassroomMorningOfJsmc(room);
    case 3: return school.getClassRoomAfternoonOfJsmc(room);
    case 4: return school.getClassroomNightOfJsmc(room);
    case 5: return school.getClassroomnextDayOfJsmc(room);
    default: return NoAnswer::NotReached;  // no such period: nothing is sent
    }
}

void ClassroomTableViewController::searchClassroom() {
    dropDownView_->hideDropList();
    textFields_->resignFirstResponder();  // a text still being typed becomes the filter first
    screenkit::underOverlay(*this, [this] {
        // Guards the access to kPeriods: an index outside 0 to 5 sends nothing and leaves the
        // title and the rows as they were.
        if (aSelectIndex_ >= 0 && aSelectIndex_ < static_cast<std::int64_t>(std::size(kPeriods))) {
            setTitle(kPeriods[aSelectIndex_].title);
            // A call without an answer counts as no rooms, so the rows of an earlier search do not
            // stay under the new title.
            setItems(ask(aSelectIndex_).valueOr({}));
        }
        return true;
    });
    // Every answer is shown, an empty one as an empty list.
    classroomTableView_->reloadData();
}

// Field and drop-down give way to each other: editing closes the list, and the list's notice below
// ends the editing.
void ClassroomTableViewController::textFieldDidBeginEditing(ui::TextField&) { dropDownView_->hideDropList(); }

// The only place that writes jsmcStr_. Whatever ends the editing, be it the search button, the
// return key, a scroll or a tap on a row, stores the text here.
void ClassroomTableViewController::textFieldDidEndEditing(ui::TextField& field) { jsmcStr_ = field.text(); }

// Return ends the editing and so stores the text, but does not search.
bool ClassroomTableViewController::textFieldShouldReturn(ui::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void ClassroomTableViewController::vqDropdownViewListIsShow(VQDropdownView&, bool) {
    textFields_->resignFirstResponder();
}

// Title and rows stay those of the last search until the button is pressed.
void ClassroomTableViewController::vqDropdownViewSelectedAtListIndex(VQDropdownView&, std::int64_t index) {
    aSelectIndex_ = index;
}

void ClassroomTableViewController::scrollViewDidScroll(ui::ScrollView&) {
    // The check covers a scroll reported before viewDidLoad has made the field.
    if (textFields_) textFields_->resignFirstResponder();
}

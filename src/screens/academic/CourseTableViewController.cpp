/*
 * Runs one table for two uses, choosing courses or signing up for projects, with the mode read
 * from the screen's identifier. An appearance, a pull and the footer each ask pager_ for a page
 * through fetcher, and the answers come back to showPage, which replaces or extends the rows. The
 * ticks live in lineSelected_, parallel to the rows, so both must change together. A tap passes
 * refusalOf before it flips a tick; the right button turns the ticks into one text, submits it and
 * opens the list of what the school holds.
 */
#include "screens/academic/CourseTableViewController.h"

#include "app/AppAlerts.h"
#include "app/CommonTableOpening.h"
#include "app/ProgressOverlay.h"
#include "app/Scenes.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/CourseSelectionCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ProjectCalls.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "screens/academic/AcademicSupport.h"

using Mode = CourseTableViewController::Mode;

namespace {

constexpr const char* kCellIdentifier = "SimpleCell";
constexpr const char* kCourseRuleTitle = "选课错误";
constexpr const char* kCourseLimitMessage = "超出此类型课程最大可选数！取消同类型其它课程后才可继续选择此课程。";
constexpr const char* kCourseTakenMessage = "该类型的科目已经选过！";
constexpr const char* kProjectRuleTitle = "报名错误";
constexpr const char* kMainKeepsAttachedMessage = "该报名项目有关联的附属项目,请先退报附属项目后再退报该项目。";
constexpr const char* kAttachedNeedsMainMessage = "该报名项目有关联的主项目,请先报名主项目后再报该项目。";

template <class Row>
Reply<Page<CourseChoice>> choicesOf(const Reply<Page<Row>>& page, CourseChoice (*read)(const Row&)) {
    return page.then([read](const Page<Row>& rows) { return readPage(rows, read); });
}

}  // namespace

// The match is exact; with any other identifier the screen asks for no pages, submits nothing and
// leaves the button's title empty.
Mode CourseTableViewController::modeOf(const std::string& identifier) {
    if (identifier == kCourseMode) return Mode::Courses;
    if (identifier == kProjectMode) return Mode::Projects;
    return Mode::Other;
}

// Judges a tap on row r before the tick flips, so ticked[r] being true means the tap would untick
// it. Nothing is returned when the tap may go ahead, nor when r is out of range. Only the rows
// loaded so far are looked at.
std::optional<CourseTableViewController::Refusal> CourseTableViewController::refusalOf(
    Mode mode, const std::vector<CourseChoice>& rows, const std::vector<bool>& ticked, std::size_t r) {
    if (r >= rows.size() || r >= ticked.size()) return std::nullopt;
    const bool untick = ticked[r];
    // Whether another row, ticked (or not), matches.
    const auto any = [&](bool wantTicked, auto matches) {
        for (std::size_t i = 0; i < rows.size() && i < ticked.size(); ++i)
            if (i != r && ticked[i] == wantTicked && matches(rows[i])) return true;
        return false;
    };
    if (mode == Mode::Courses && !untick) {
        // The group number is both the type and its limit: below 0 the type is already taken, 0
        // sets no limit, and with 2 the third course of group 2 is refused because two others are
        // ticked (same = 2, q = 2). Unticking a course is not checked at all.
        const std::int64_t q = rows[r].group;
        if (q < 0) return Refusal{kCourseRuleTitle, kCourseTakenMessage};
        if (q >= 1) {
            std::int64_t same = 0;
            for (std::size_t i = 0; i < rows.size() && i < ticked.size(); ++i)
                if (i != r && ticked[i] && rows[i].group == q) ++same;
            if (same >= q) return Refusal{kCourseRuleTitle, kCourseLimitMessage};
        }
    } else if (mode == Mode::Projects) {
        // A main project k and its attached ones carry opposite numbers. With a main 5 and an
        // attached -5, the main cannot be unticked while the attached is ticked, and the attached
        // cannot be ticked while the main stands unticked in the list.
        const std::int64_t t = rows[r].link;
        const auto linkedTo = [t](const CourseChoice& other) { return other.link == -t; };
        if (untick && t >= 1 && any(true, linkedTo)) return Refusal{kProjectRuleTitle, kMainKeepsAttachedMessage};
        if (!untick && t < 0 && any(false, linkedTo)) return Refusal{kProjectRuleTitle, kAttachedNeedsMainMessage};
    }
    return std::nullopt;
}

bool CourseTableViewController::tickable(Mode mode, const CourseChoice& row) {
    return mode != Mode::Projects || !row.entry.empty();
}

// Joins the ticked rows in list order. Courses with entries "A" and "B" and link texts "3" and "0"
// give "A:3\B:0\", while projects "7" and "9" give "7/9/". Course ticks are cleared as they are
// read, hence the non-const ticked; project ticks stay. An empty result means there is nothing to
// submit.
std::string CourseTableViewController::submitText(Mode mode, const std::vector<CourseChoice>& rows,
                                                  std::vector<bool>& ticked) {
    std::string text;
    text.reserve(256);
    for (std::size_t i = 0; i < rows.size() && i < ticked.size(); ++i) {
        if (!ticked[i]) continue;
        if (mode == Mode::Courses) {
            text += rows[i].entry + ":" + rows[i].linkText + "\\";
            ticked[i] = false;
        } else if (mode == Mode::Projects) {
            text += rows[i].entry + "/";
        }
    }
    return text;
}

CourseTableViewController::CourseTableViewController() : RowsTableScreen(ui::TableViewStyle::Plain) {
    rows().setReuseIdentifier(kCellIdentifier);
    // Cells are reused, so the row and its tick are both set each time; otherwise a cell would
    // keep the tick of the row it showed before.
    rows().setConfigure([this](CourseSelectionCell& cell, const CourseChoice& row, int r) {
        cell.setCourseModel(row);
        cell.setIsSelected(static_cast<std::size_t>(r) < lineSelected_.size() &&
                           lineSelected_[static_cast<std::size_t>(r)]);
    });
    rows().setRowHeight(
        [](const CourseChoice& row, int) { return CourseSelectionCell::getHegithFromCourseModel(row); });
    rows().setTap([this](CourseChoice&, int r) { tapRow(static_cast<std::size_t>(r)); });
}

CourseTableViewController::~CourseTableViewController() = default;

void CourseTableViewController::viewDidLoad() {
    TableViewBaseViewController::viewDidLoad();
    // Covers the screen until the first page, when it appears, has come.
    ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(*this, kLoading, true);

    auto table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    rightButton_ = std::make_shared<ui::BarButtonItem>(
        "", ui::BarButtonItemStyle::Bordered, this,
        screenkit::bound(*this, [](CourseTableViewController& s, ui::BarButtonItem&) { s.rightBarButtonClicked(); }));
    navigationItem()->setRightBarButtonItem(rightButton_);
    // Gives the button its first title, which is why it comes after rightButton_ is set:
    // updateRightButton does nothing without it.
    updateRightButton(false);
    view()->setBackgroundColor(pelxBackgroundColor());

    const ui::Rect b = table->bounds();
    // The pull view lies one table height above the first row, out of sight until the table is
    // dragged down.
    pull_.attachTo(table, ui::Rect{b.x(), -table->frame().height(), b.width(), b.height()});

    footer_.make(*this, ui::Screen::mainScreen().bounds().width(),
                 [](CourseTableViewController& s) { s.loadFooterData(); });
    table->setTableFooterView(footer_.button());
    pager_.make(*this, [](CourseTableViewController& s, screenkit::PageAsk ask, const Reply<Page<CourseChoice>>& page) {
        s.showPage(ask, page);
    });
}

void CourseTableViewController::viewWillAppear(bool animated) {
    TableViewBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
}

// The returned function holds its own copies of the helper, the mode and the reason for asking,
// and does not use the controller. A mode other than Courses is read as projects, so callers must
// rule out Mode::Other first.
auto CourseTableViewController::fetcher(Asked asked) const {
    return [facade = serviceHelper, mode = mode(), asked](int page) -> Reply<Page<CourseChoice>> {
        auto choices = mode == Mode::Courses
                           ? choicesOf(facade->courseSelection().viewLessonList(page), &CourseChoice::ofCourse)
                           : choicesOf(facade->projects().viewProjectList(page), &CourseChoice::ofProject);
        // A first page at an appearance is the last unless it is full; a pull's never is.
        if (choices && asked == Asked::Appearing) choices->more = choices->rows.size() >= kFullFirstPage;
        if (choices && asked == Asked::Pulled) choices->more = true;
        // For Asked::More the page's own word on whether more follows is left as it came.
        return choices;
    };
}

// Runs at each appearance, also on coming back from the list the right button opens, so the rows
// are asked for again and a page that comes drops the old ticks.
void CourseTableViewController::viewDidAppear(bool animated) {
    TableViewBaseViewController::viewDidAppear(animated);
    footer_.showMore();
    updateRightButton(false);
    // Offline the rows stay, and the page after them.
    if (screenkit::online() && mode() != Mode::Other) {
        // Set before asking, so that showPage finds it however soon the answer comes.
        appearing_ = true;
        pager_.refresh(fetcher(Asked::Appearing));
        return;
    }
    appeared(true);
}

// Takes each answer of the pager. A next page is added below and keeps the ticks made so far; a
// first page replaces the rows and clears them. The first answer after an appearance ends in
// appeared, which takes the overlay away.
void CourseTableViewController::showPage(screenkit::PageAsk ask, const Reply<Page<CourseChoice>>& page) {
    if (ask == screenkit::PageAsk::Next) {
        if (!page) return;  // the footer says so; the rows and the page stay
        rows().items().insert(rows().items().end(), page->rows.begin(), page->rows.end());
        // The new rows start unticked, and the ticks match the rows in number again.
        lineSelected_.resize(contents().size(), false);
    } else if (page) {
        // A first page that did not come keeps the rows shown.
        replaceContents(page->rows);
    }
    // The exchange reads and clears the flag in one step, so a later first page, from a pull or
    // the footer, is not taken for the appearance's answer.
    if (ask == screenkit::PageAsk::First && std::exchange(appearing_, false)) {
        // An appearance offers more whatever its page said: a tap finds out.
        if (page) footer_.showMore();
        // A page that failed is the footer's to ask again; what it brings is still the
        // appearance's answer, told as such.
        retriedAppearance_ = !page;
        appeared(static_cast<bool>(page));
        return;
    }
    // The order of the tests matters: the flag is cleared only once a page has come, so after a
    // second failure the next try can still report an empty list.
    if (ask == screenkit::PageAsk::First && page && std::exchange(retriedAppearance_, false) && contents().empty())
        sayNothingToChoose();
    if (pull_.isRefreshing()) finishRefresh();
    tableView()->setContentInset({});
    tableView()->reloadData();
}

// Ends an appearance, with or without a page. sayEmpty is false after a failed page, since an
// empty table then does not mean that the school offers nothing.
void CourseTableViewController::appeared(bool sayEmpty) {
    ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
    if (sayEmpty && contents().empty()) sayNothingToChoose();
    if (pull_.isRefreshing()) finishRefresh();
    tableView()->reloadData();
}

void CourseTableViewController::sayNothingToChoose() {
    auto notice = std::make_shared<ui::ProgressHUD>(view()->bounds());
    view()->addSubview(notice);
    notice->setMode(ui::ProgressHUDMode::Text);
    notice->setLabelText(mode() == Mode::Courses ? kNoCourses : kNoProjects);
    notice->setRemoveFromSuperViewOnHide(true);
    notice->show(true);
    notice->hideAfterDelay(true, kNoticeTime);
}

void CourseTableViewController::replaceContents(std::vector<CourseChoice> choices) {
    // The ticks are sized first, because choices gives up its rows to the move on the next line.
    lineSelected_.assign(choices.size(), false);
    rows().setItems(std::move(choices));
}

void CourseTableViewController::updateRightButton(bool submit) {
    if (!rightButton_) return;
    if (mode() == Mode::Courses) rightButton_->setTitle(submit ? kSubmitCourses : kShowCourses);
    else if (mode() == Mode::Projects) rightButton_->setTitle(submit ? kSubmitProjects : kShowProjects);
}

// The table asks this on every reload, which keeps the offline picture in step with the rows: it
// is wanted only while there are none and the network is away.
int CourseTableViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int section) {
    screenkit::keepEmptyListPicture(table, contents().empty() && !screenkit::online(), kOfflineImage, kOfflineTag);
    return RowsTableScreen::tableViewNumberOfRowsInSection(table, section);
}

void CourseTableViewController::tapRow(std::size_t r) {
    const auto& choices = contents();
    if (r >= choices.size() || r >= lineSelected_.size()) return;
    // A project without its id could only be submitted as an empty entry.
    if (!lineSelected_[r] && !tickable(mode(), choices[r])) return;
    if (const auto refusal = refusalOf(mode(), choices, lineSelected_, r)) {
        screenkit::showAlert(refusal->title, refusal->message);
        return;
    }
    // The flip comes before the reload, because the reloaded cell reads its tick from
    // lineSelected_.
    lineSelected_[r] = !lineSelected_[r];
    tableView()->reloadRowsAtIndexPaths({ui::IndexPath{0, static_cast<int>(r)}}, ui::TableViewRowAnimation::Fade);
    updateRightButton(hasSelection());
}

bool CourseTableViewController::hasSelection() const {
    for (std::size_t i = 0; i < lineSelected_.size() && i < contents().size(); ++i)
        if (lineSelected_[i]) return true;
    return false;
}

// With nothing ticked the text is empty and the button just opens the list. Otherwise the choice
// is submitted before the list is pushed, and the list opens even when the submission failed.
void CourseTableViewController::rightBarButtonClicked() {
    screenkit::underOverlay(*this, kLoading, [this] {
        auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName(scenes::kStoryboard);
        auto list = board->instantiateViewControllerWithIdentifier(scenes::kCommonTable);
        const Mode m = mode();
        const std::string text = submitText(m, contents(), lineSelected_);
        if (m != Mode::Other && !text.empty()) {
            const Reply<void> taken = m == Mode::Courses
                                          ? serviceHelper->courseSelection().submitSelectedLessonList(text)
                                          : serviceHelper->projects().submitSelectedProjectList(text);
            // The list opened next shows what the school holds; a failure is said first.
            screenkit::tell(taken, {"提示", kSubmitFailed, kSubmitFailed});
        }
        if (list) {
            CommonTableOpening::open(*list, identifier_);
            if (auto nav = navigationController()) nav->pushViewControllerAnimated(list, true);
        }
        return true;
    });
}

// ---- pull to refresh

void CourseTableViewController::scrollViewDidScroll(ui::ScrollView& scrollView) { pull_.scrolled(scrollView); }

void CourseTableViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool) {
    pull_.endedDragging(scrollView);
    // While a page is loading, the end of a drag is not passed to the footer.
    if (!pager_.loading()) footer_.endedDragging(scrollView, -30);
}

void CourseTableViewController::refreshFetch() {
    // Without the chat connection nothing is asked, and the rows stay with the page after
    // them; the pull ends when its page has come.
    if (mode() != Mode::Other && screenkit::chatConnected()) {
        retriedAppearance_ = false;  // a pull's page says nothing of an empty list
        pager_.refresh(fetcher(Asked::Pulled));
        return;
    }
    // Nothing was asked, so no answer will come to showPage to end the pull; it is ended here.
    finishRefresh();
}

void CourseTableViewController::finishRefresh() { pull_.finish(); }

// ---- load more

void CourseTableViewController::loadFooterData() {
    // One page at a time: a second tap during a load is ignored.
    if (pager_.busy()) return;
    if (!screenkit::online()) {
        // Nothing can come: the page stays for when the network is back.
        AppAlerts::showNetDisconnetAlertInView(view());
        return;
    }
    if (!screenkit::chatConnected()) return;
    // The last page has come: nothing is asked (a failed first page is, all the same).
    if (mode() == Mode::Other || !pager_.next(fetcher(Asked::More))) footer_.showEnded();
}

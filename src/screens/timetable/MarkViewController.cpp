/*
 * Shows the stored grades term by term, refreshing the store first when it is empty or stale. Each
 * appearance runs fetch, store and display in that order, and display reads the table back rather
 * than using the answer directly. Terms are numbered by the ascending order of their codes, and
 * that number links the stored numeral, the button tag and the page. Pages run the other way, with
 * the latest term first, so indexes are converted between the two orders. Scrolling updates
 * `currentIndex_`, and `lastIndex_` remembers which button is still selected until the pager
 * rests.
 */
#include "screens/timetable/MarkViewController.h"

#include <algorithm>
#include <cmath>

#include "app/Scenes.h"
#include "app/ScreenKit.h"
#include "common/DateFormate.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/FormatText.h"
#include "facade/NewsCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "screens/timetable/ScheduleCache.h"
#include "screens/timetable/VQMarkCell.h"

using facade_detail::fillFormat;

namespace {

constexpr double kHeadHeight = 50;
constexpr double kButtonHeight = 48;
// The indicator is 2 points high, so centred at 49 it covers 48 to 50: just under the buttons and
// just above the green rule.
constexpr double kIndicatorY = 49;

// The row's text of a store column, "" when it holds none.
std::string column(const fnd::ValueMap& row, const char* name) {
    const auto it = row.find(name);
    const std::string* text = it != row.end() ? it->second.text() : nullptr;
    return text ? *text : std::string();
}

// A grade without its term's code goes under no term.
bool hasTermCode(const PelxStudentMarkModel& mark) { return !mark.courseTermCode.value_or("").empty(); }

// The head row of a page: the school year and the term, side by side.
class TermHeadCell : public ui::TableViewCell {
public:
    // The width is used only when the cell is created. At 320 the year label covers 5 to 160 and
    // the term label 160 to 315, leaving 5 points free at both sides.
    TermHeadCell(double width, std::string identifier)
        : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(identifier)) {
        setBackgroundColor(ui::Color::clear());
        setSelectionStyle(ui::TableViewCellSelectionStyle::None);
        const auto make = [&](ui::Rect frame) {
            auto label = std::make_shared<ui::Label>(frame);
            label->setTextAlignment(ui::TextAlignment::Center);
            label->setFont(ui::Font::systemFont(17));
            label->setBackgroundColor(ui::Color::white());
            label->setTextColor(pelxThemeGreenColor());
            contentView()->addSubview(label);
            return label;
        };
        year = make({5, 5, width * 0.5 - 5, 51});
        term = make({width * 0.5, 5, width * 0.5 - 5, 51});
    }
    std::shared_ptr<ui::Label> year, term;
};

// A grade row as its cell shows it, read from the stored row once.
struct GradeTexts {
    std::string courseName, courseId, enName, courseMark, credit, kind, remark;
};

// The rows of one page table. A tap only clears the selection; the page's scrolling goes
// to the screen, which hears the pager and its pages alike.
class GradePageRows : public ui::TableRows {
public:
    explicit GradePageRows(ui::ScrollViewDelegate& screen) : screen_(screen) {}
    void tableViewDidSelectRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override {
        table.deselectRowAtIndexPath(ip, true);
    }
    // Forwarded as it comes: the screen compares the view's address with its pager to tell the two
    // kinds of scrolling apart.
    void scrollViewDidScroll(ui::ScrollView& scrollView) override { screen_.scrollViewDidScroll(scrollView); }
    void scrollViewDidEndDecelerating(ui::ScrollView& scrollView) override {
        screen_.scrollViewDidEndDecelerating(scrollView);
    }

private:
    // The screen owns these rows through `pageRows_`, so the reference points back at the owner.
    ui::ScrollViewDelegate& screen_;
};

}  // namespace

std::string MarkViewController::termNumeral(std::size_t index) {
    // The empty entry at 0 lets round tens end without a digit: index 19 gives n = 20, so "二", "十"
    // and nothing more.
    static const char* const kDigits[] = {"", "一", "二", "三", "四", "五", "六", "七", "八", "九"};
    const std::size_t n = index + 1;
    if (n < 10) return kDigits[n];
    if (n < 100) {
        // 10 "十", 14 "十四", 20 "二十", 21 "二十一".
        return std::string(n >= 20 ? kDigits[n / 10] : "") + "十" + kDigits[n % 10];
    }
    return std::to_string(n);  // a hundred terms and more: no school has them
}

std::string MarkViewController::stringEqualToNil(const std::optional<std::string>& text) {
    return text && !text->empty() ? *text : std::string(kNothing);
}

// Adds up the parts that vary: a name up to 30 high uses the fixed 105, a taller one its own
// height plus 75, so the two cases meet at 30. With a name 40 high, an English name and no remark
// the row is 0 + 20 + 115 + 5 = 140; a short name alone gives 110.
double MarkViewController::gradeRowHeight(const fnd::ValueMap& row, double tableWidth) {
    const double width = tableWidth - 20;
    const double nameH = VQMarkCell::nameHeight(column(row, "courseName"), width);
    const double en = column(row, "courseEnName").empty() ? 0 : 20;
    const std::string remarkText = column(row, "coureBeiZhu");
    // A remark takes at least 20 points even when its measured text is lower, while an absent one
    // takes none.
    const double remark = remarkText.empty() ? 0 : std::max(20.0, VQMarkCell::remarkHeight(remarkText, width));
    return remark + en + (nameH > 30 ? nameH + 75 : 105) + 5;
}

void MarkViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(pelxThemeGrayBackgroundColor());
    // The head strip is made once per load and outlives every rebuild; only the buttons and the
    // indicator inside it are replaced.
    headBgView_ = std::make_shared<ui::View>(ui::Rect{0, 0, kPageWidth, kHeadHeight});
    view()->addSubview(headBgView_);
    currentIndex_ = lastIndex_ = 0;
    termCountArray_.clear();
    termCurrentArray_.clear();
}

void MarkViewController::viewWillAppear(bool animated) {
    NormalBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void MarkViewController::viewDidAppear(bool animated) {
    NormalBaseViewController::viewDidAppear(animated);
    // The fetch below waits in a nested run loop: the screen stays alive until it is done.
    const auto keep = screenkit::keepAlive(*this);
    // Taken before the request, so the age of the stored grades counts from when they were asked
    // for, not from when they arrived.
    const std::string nowText = DateFormate::GetCurrentTime(kTimeFormat);
    const auto rows = m_dbSingleton->selectFromTable(kTable);
    if (!rows.empty()) {
        // One row is enough to judge the age, because `storeMarks` stamps all rows of an answer
        // with the same time.
        if (timetable::isStale(column(rows.front(), "courseTime"), nowText, kLifetime, false)) {
            // A failed or empty answer keeps the stored grades, and their time, so the next
            // appearance asks again.
            if (const auto answer = fetch()) storeMarks(*answer, nowText);
        }
        display();
        return;
    }
    const auto answer = fetch();
    if (!answer || answer->empty()) return;  // nothing to show, and nothing to say
    // If no grade in the answer has a term code, nothing is stored; `display` then finds the table
    // empty and shows its alert.
    storeMarks(*answer, nowText);
    display();
}

// The reply is handed on unchanged, so callers can tell no answer at all from an answer that lists
// no grades.
Reply<std::vector<PelxStudentMarkModel>> MarkViewController::fetch() {
    return screenkit::underOverlay(*this, kLoadingText,
                                   [this] { return serviceHelper->news().studentAllTermMarkList(); });
}

void MarkViewController::storeMarks(const std::vector<PelxStudentMarkModel>& answer, const std::string& nowText) {
    std::vector<std::string> codes;
    for (const auto& mark : answer)
        if (hasTermCode(mark)) codes.push_back(*mark.courseTermCode);
    // Sorting comes first because `unique` drops only neighbouring duplicates and the binary
    // search below needs ascending order. Codes "20231", "20222", "20231" become "20222", "20231",
    // which are then numbered "一" and "二".
    std::sort(codes.begin(), codes.end());
    codes.erase(std::unique(codes.begin(), codes.end()), codes.end());
    // Leaving here, before the delete, is what keeps the old grades when the answer has nothing
    // that can be filed.
    if (codes.empty()) return;
    // The list is replaced, not extended, so a term that is gone from the new answer gets no
    // button.
    termCountArray_ = codes;
    // One transaction: no reader sees the old grades gone and the new ones not yet there.
    m_dbSingleton->inTransaction([&](SqliteConnection&) {
        m_dbSingleton->deleteTable(kTable);
        // Each grade is copied because the loop writes the numeral and the time into it, while the
        // answer is const.
        for (PelxStudentMarkModel mark : answer) {
            if (!hasTermCode(mark)) continue;
            const auto index = static_cast<std::size_t>(
                std::lower_bound(codes.begin(), codes.end(), *mark.courseTermCode) - codes.begin());
            // The position among the sorted codes becomes the numeral that `buildViews` later uses
            // to select the term's grades.
            mark.courseType = termNumeral(index);
            mark.dateString = nowText;
            m_dbSingleton->insertStudentMark(mark);
        }
        return true;
    });
}

void MarkViewController::display() {
    const auto markList = m_dbSingleton->selectFromTable(kTable);
    if (markList.empty()) {
        screenkit::showAlert(kNoMarksTitle, kNoMarksMessage);
        return;
    }
    // With a fresh store nothing was fetched, so the codes have to be gathered from the rows;
    // after a fetch they are mostly present already and the search prevents duplicates.
    for (const auto& row : markList) {
        const std::string code = column(row, "courseTermCode");
        if (std::find(termCountArray_.begin(), termCountArray_.end(), code) == termCountArray_.end())
            termCountArray_.push_back(code);
    }
    // The order must match the one used in `storeMarks`, since position i is turned into a numeral
    // again to find the rows. Codes compare as text, not as numbers.
    std::sort(termCountArray_.begin(), termCountArray_.end());
    buildViews(termCountArray_.size());
}

void MarkViewController::removeViews() {
    // An appearance after the first builds everything anew, in place of what was shown.
    for (const ui::ViewPtr& v : {ui::ViewPtr(greenRule_), ui::ViewPtr(scrollViews_), ui::ViewPtr(notiveLinew_)})
        if (v) v->removeFromSuperview();
    // The buttons sit in the head strip, which stays, so they have to be taken out one by one. The
    // page tables leave together with the pager.
    for (const auto& b : buttons_) b->removeFromSuperview();
    buttons_.clear();
    pages_.clear();
    pageRows_.clear();
    termCurrentArray_.clear();
    // A rebuilt pager starts at its first page, and both indexes must agree with the button that
    // is selected at creation.
    currentIndex_ = lastIndex_ = 0;
}

void MarkViewController::buildViews(std::size_t n) {
    removeViews();
    const double W = view()->bounds().width(), V = view()->bounds().height();
    // The division relies on n being at least 1, which `display` ensures by returning early when
    // the table has no rows.
    const double slot = W / static_cast<double>(n);

    greenRule_ = std::make_shared<ui::View>(ui::Rect{0, kHeadHeight, kPageWidth, 1});
    greenRule_->setBackgroundColor(pelxThemeGreenColor());
    view()->addSubview(greenRule_);

    scrollViews_ = std::make_shared<ui::ScrollView>(ui::Rect{0, kHeadHeight + 1, kPageWidth, V - kHeadHeight});
    scrollViews_->setDelegate(this);
    // One page width per term makes the pager scroll sideways: four terms give 1280 points.
    scrollViews_->setContentSize({static_cast<double>(n) * kPageWidth, V - kHeadHeight});
    scrollViews_->setBounces(false);
    scrollViews_->setPagingEnabled(true);
    scrollViews_->setShowsHorizontalScrollIndicator(false);
    view()->addSubview(scrollViews_);

    // The latest term's button at the left, page p showing term n - 1 - p.
    buttons_.resize(n);
    // Runs from the latest term down, so the grades are appended in page order while `buttons_`
    // stays indexed by term. With a width of 320 and four terms a slot is 80: term 3 lands at x =
    // 0 and term 0 at x = 240.
    for (std::size_t i = n; i-- > 0;) {
        auto button = std::make_shared<ui::Button>(
            ui::Rect{W - static_cast<double>(i + 1) * slot, 0, slot, kButtonHeight}, ui::ButtonType::Custom);
        button->setTag(kButtonTag + static_cast<long>(i));
        button->setTitleForState(termNumeral(i), ui::ControlStateNormal);
        button->setTitleColorForState(ui::Color::black(), ui::ControlStateNormal);
        button->setTitleColorForState(pelxThemeGreenColor(), ui::ControlStateSelected);
        // The latest term starts selected because its page is the one at offset 0.
        button->setSelected(i == n - 1);
        headBgView_->addSubview(button);
        buttons_[i] = button;
        termCurrentArray_.push_back(m_dbSingleton->selectMarksFromTableForKEY(kTable, termNumeral(i)));
    }

    pages_.resize(n);
    pageRows_.resize(n);
    // Counting down means the last table built is page 0, so `markTableView_` ends up as the
    // leftmost page, the latest term.
    for (std::size_t p = n; p-- > 0;) {
        auto table = std::make_shared<ui::TableView>(
            ui::Rect{kPageWidth * static_cast<double>(p), 0, kPageWidth, V - kHeadHeight}, ui::TableViewStyle::Plain);
        table->setTag(static_cast<long>(p) + 1);
        // The table gets plain pointers to this object as data source and delegate; `pageRows_` is
        // what owns it.
        pageRows_[p] = std::make_unique<GradePageRows>(*this);
        pageRows_[p]->setRows(pageRows(termCurrentArray_[p], table->frame().width()));
        table->setDataSource(pageRows_[p].get());
        table->setDelegate(pageRows_[p].get());
        table->setTableFooterView(std::make_shared<ui::View>());
        table->setBackgroundColor(ui::Color::clear());
        table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
        scrollViews_->addSubview(table);
        pages_[p] = table;
        markTableView_ = table;
    }

    // As wide as one button and centred in the first slot, to match page 0.
    notiveLinew_ = std::make_shared<ui::ImageView>(ui::Rect{0, 0, slot, 2});
    notiveLinew_->setImage(ui::Image::named(kIndicatorImage));
    notiveLinew_->setCenter({slot * 0.5, kIndicatorY});
    headBgView_->addSubview(notiveLinew_);
}

std::shared_ptr<ui::TableView> MarkViewController::pageTable(std::size_t page) const {
    return page < pages_.size() ? pages_[page] : nullptr;
}

std::shared_ptr<ui::Button> MarkViewController::termButton(std::size_t term) const {
    return term < buttons_.size() ? buttons_[term] : nullptr;
}

std::vector<ui::Row> MarkViewController::pageRows(const std::vector<fnd::ValueMap>& grades, double tableWidth) {
    std::vector<ui::Row> rows;
    // Every grade of a page has the same term; the first one names it.
    const fnd::ValueMap first = grades.empty() ? fnd::ValueMap() : grades.front();
    // The head row is added even for a page without grades; its year and term are then filled from
    // empty strings.
    rows.push_back({.kind = [this](ui::TableView& table) -> ui::TableViewCellPtr {
                        // The head and the grades use different identifiers, so a recycled cell
                        // has the type its configure step works on.
                        if (auto cell = table.dequeueReusableCellWithIdentifier(kHeadCell)) return cell;
                        return std::make_shared<TermHeadCell>(view()->bounds().width(), kHeadCell);
                    },
                    .height = kHeadRowHeight,
                    .configure = ui::cellAs<TermHeadCell>(
                        [year = fillFormat(kYearFormat, {column(first, "courseYear")}),
                         term = fillFormat(kTermFormat, {column(first, "courseTerm")})](TermHeadCell& cell) {
                            cell.year->setText(year);
                            cell.term->setText(term);
                        })});
    const auto gradeCell = [](ui::TableView& table) -> ui::TableViewCellPtr {
        if (auto cell = table.dequeueReusableCellWithIdentifier(kGradeCell)) return cell;
        auto cell = std::make_shared<VQMarkCell>(ui::TableViewCellStyle::Default, kGradeCell);
        cell->setSelectionStyle(ui::TableViewCellSelectionStyle::Gray);
        return cell;
    };
    for (const fnd::ValueMap& row : grades) {
        // An empty value gives an empty string instead of a label with nothing after it, so the
        // cell receives either the full text or none.
        const auto optional = [&](const char* format, const char* name) {
            const std::string value = column(row, name);
            return value.empty() ? std::string() : fillFormat(format, {value});
        };
        const std::string id = column(row, "coureID");
        GradeTexts texts{.courseName = column(row, "courseName"),
                         .courseId = id.empty() ? fillFormat(kIdFormat, {kNothing}) : id,
                         .enName = column(row, "courseEnName"),
                         .courseMark = column(row, "courseMark"),
                         .credit = optional(kCreditFormat, "courseXuefen"),
                         .kind = optional(kKindFormat, "courseXingZhi"),
                         .remark = optional(kRemarkFormat, "coureBeiZhu")};
        // The height is worked out now from the stored row, and the texts move into the closure,
        // so configuring a cell while scrolling does not read the row again.
        rows.push_back({.kind = gradeCell,
                        .height = gradeRowHeight(row, tableWidth),
                        .configure = ui::cellAs<VQMarkCell>([texts = std::move(texts)](VQMarkCell& cell) {
                            // All fields are assigned, the empty ones too, because a recycled cell
                            // still carries the texts of the grade it showed before.
                            cell.courseName = texts.courseName;
                            cell.courseId = texts.courseId;
                            cell.enName = texts.enName;
                            cell.courseMark = texts.courseMark;
                            cell.courseXueFen = texts.credit;
                            cell.typeStr = texts.kind;
                            cell.courseBeiZhu = texts.remark;
                            cell.setNeedsLayout();
                        })});
    }
    return rows;
}

void MarkViewController::scrollViewDidScroll(ui::ScrollView& scrollView) {
    // A page table scrolls only up and down, and changes nothing; the pager back at its
    // first page (offset 0) does.
    if (&scrollView != scrollViews_.get()) return;
    const double x = scrollView.contentOffset().x;
    const double width = scrollView.bounds().width();
    // Guards the division by the width and covers calls that arrive before the indicator has been
    // built.
    if (width <= 0 || termCountArray_.empty() || !notiveLinew_) return;
    const double slot = view()->bounds().width() / static_cast<double>(termCountArray_.size());
    // The indicator moves one slot per page, in step with the finger. With a view and pager 320
    // wide and four terms, offset 480 gives 40 + 1.5 * 80 = 160.
    notiveLinew_->setCenter({slot * 0.5 + (x / width) * slot, kIndicatorY});
    // Rounds down, so a page counts only once its left edge is reached: offset 319.9 is still page
    // 0 and 480 is page 1.
    currentIndex_ = static_cast<int>(std::trunc(std::trunc(x) / width));
    // Moved from code rather than by a finger, the page shown is where the pager stays.
    if (!scrollView.isDragging() && !scrollView.isDecelerating()) selectCurrentPage();
}

// Page tables report here as well, without a check of the sender; while the two indexes are equal
// the call changes nothing.
void MarkViewController::scrollViewDidEndDecelerating(ui::ScrollView&) { selectCurrentPage(); }

// When the pager still glides after the finger lifts, the selection is left to the end of the
// deceleration.
void MarkViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) {
    // A drag that ends on a page (at the pager's ends, where it does not bounce) stops there.
    if (!decelerate && &scrollView == scrollViews_.get()) selectCurrentPage();
}

void MarkViewController::selectCurrentPage() {
    // Besides saving work, this keeps both lookups below from naming the same button, which would
    // be selected and at once unselected.
    if (currentIndex_ == lastIndex_ || termCountArray_.empty()) return;
    const long n = static_cast<long>(termCountArray_.size());
    // Page p belongs to term n - 1 - p, whose button has the tag n + 1110 - p.
    if (auto b = std::dynamic_pointer_cast<ui::Button>(headBgView_->viewWithTag(n + 1110 - currentIndex_)))
        b->setSelected(true);
    if (auto b = std::dynamic_pointer_cast<ui::Button>(headBgView_->viewWithTag(n + 1110 - lastIndex_)))
        b->setSelected(false);
    lastIndex_ = currentIndex_;
}

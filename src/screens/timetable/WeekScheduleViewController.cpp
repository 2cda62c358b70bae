/*
 * Builds one week's timetable page and keeps it filled from a cached table. Setting up the view
 * creates the table and its header, then starts a load; a significant time change asks for
 * another. A load brings the cache up to date in the background and hands the rows to the main
 * thread, where old blocks are replaced, calendar rows update the application and lesson rows
 * become new blocks. Two flags keep loads from overlapping. The number of grid rows is read back
 * from the application, so the table reloads after the calendar is set.
 */
#include "screens/timetable/WeekScheduleViewController.h"

#include <utility>

#include "app/AppDelegate.h"
#include "app/ScreenKit.h"
#include "common/DateFormate.h"
#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/NewsCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "screens/timetable/ScheduleCache.h"
#include "screens/timetable/VQCourseDetailViewController.h"
#include "store/StoreStatement.h"

namespace {

const char* const kWeekdays[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};

}  // namespace

void WeekScheduleViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.width(), screen.height() - 44 - 20 - 49 - 51},
                                                 ui::TableViewStyle::Plain);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(false);
    // The inset leaves 23 points free above row 0 for the header, which sits at a negative y, so
    // row 0 itself still begins at y 0.
    tableView_->setContentInset({kHeaderHeight, 0, 0, 0});
    tableView_->setContentOffset({0, -kHeaderHeight});  // at rest the header row shows
    if (week_.next) tableView_->setBackgroundColor(pelxBackgroundColor());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    // Needs tableView_ and must precede the load, since rebuild() inserts the blocks below
    // titleView_.
    makeUpTitleView();
    view()->addSubview(tableView_);
    loadCourseTable();
    // A new day may be a new week: the weekly rule decides whether the school is asked.
    dayObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        ui::kApplicationSignificantTimeChangeNotification,
        screenkit::bound(*this, [](WeekScheduleViewController& s, const fnd::Notification&) { s.loadCourseTable(); }),
        fnd::Delivery::MainQueue);
}

void WeekScheduleViewController::makeUpTitleView() {
    const double width = ui::Screen::mainScreen().bounds().width();
    titleView_ = std::make_shared<ui::View>(ui::Rect{0, -kHeaderHeight, width, kHeaderHeight});
    titleView_->setAlpha(1);
    auto corner = std::make_shared<ui::Label>(ui::Rect{0, 0, PelxCourseUnit::kNumberColumn, 25});
    corner->setBackgroundColor(pelxZhouCiBackgroundColor());
    titleView_->addSubview(corner);
    for (int i = 0; i < 7; ++i) {
        auto day = std::make_shared<ui::Label>(
            ui::Rect{PelxCourseUnit::kNumberColumn + PelxCourseUnit::kDayWidth * i, 0, PelxCourseUnit::kDayWidth, 23});
        day->setText(kWeekdays[i]);
        day->setFont(ui::Font::boldSystemFont(13));
        day->setTextAlignment(ui::TextAlignment::Center);
        day->setBackgroundColor(pelxZhouCiBackgroundColor());
        day->setTextColor(pelxThemeGreenColor());
        titleView_->addSubview(day);
    }
    const double lineWidth = week_.next ? view()->frame().width() - PelxCourseUnit::kNumberColumn : 320;
    // Starting at y 22 and 1 high, the line ends at 23, the lower edge of the header.
    auto line = std::make_shared<ui::View>(ui::Rect{PelxCourseUnit::kNumberColumn, 22, lineWidth, 1});
    line->setBackgroundColor(pelxThemeColor());
    titleView_->addSubview(line);
    tableView_->addSubview(titleView_);
}

// ---- loading

void WeekScheduleViewController::loadCourseTable() {
    // However many requests arrive during a load, the flag merges them into one follow-up run.
    if (loadRunning_) {
        loadAgain_ = true;  // two refills of the cache never interleave
        return;
    }
    loadRunning_ = true;
    // What the load needs is taken here, on the main thread; its result comes back here.
    const bool online = screenkit::online();
    // The background work holds its own copies of facade, store and week, so it never reads the
    // controller's members from another thread.
    auto facade = serviceHelper;
    const SessionStore store(m_dbSingleton, facade->sessionToken());
    const Week week = week_;
    screenkit::loadInBackground(
        *this,
        [facade, store, week, online] { return getScheduleData(store, facade->news(), week, kCacheLifetime, online); },
        [](WeekScheduleViewController& s, std::vector<CourseTableRow> rows) {
            // Cleared before the follow-up below; otherwise that call would find a load running,
            // set loadAgain_ again and start nothing.
            s.loadRunning_ = false;
            s.rebuild(rows);
            if (std::exchange(s.loadAgain_, false)) s.loadCourseTable();
        });
}

// Runs in the background, hence static and fed by its arguments alone. The network call is passed
// as a callback, leaving the decision to fetch to refreshCache and the rule.
std::vector<CourseTableRow> WeekScheduleViewController::getScheduleData(const SessionStore& store, NewsCalls& news,
                                                                        const Week& week, double lifetime,
                                                                        bool online) {
    timetable::CacheRule rule;
    rule.table = week.cacheTable;
    rule.lifetime = lifetime;
    rule.weekly = true;
    // Offline, this week keeps a stale cache; next week asks all the same.
    rule.fetchWhenStale = online || week.next;
    rule.stamp = DateFormate::GetCurrentTime(kTimeFormat);
    return timetable::refreshCache<CourseTableRow>(store, rule, [&news, &week] {
        return week.next ? news.getScheduleListOfWeekType(kNextWeekType) : news.getScheduleList();
    });
}

void WeekScheduleViewController::rebuild(const std::vector<CourseTableRow>& rows) {
    // The table owns the blocks as subviews too, so clearing the array alone would leave the old
    // lessons on screen under the new ones.
    for (const auto& unit : courseUntiArray_) unit->removeFromSuperview();
    courseUntiArray_.clear();
    for (const auto& row : rows) {
        if (row.isCalendar()) {
            // The term calendar: the tab roots' title follows it.
            if (auto app = AppDelegate::sharedAppDelegate()) {
                // A field missing from the calendar row overwrites the earlier value with an empty
                // text; it does not keep the old one.
                app->setWEEK(row.week.value_or(""));
                app->setXUENIAN(row.schoolYear.value_or(""));
                app->setTERMSTART(row.termStart.value_or(""));
                app->setCOUNT(row.periodsPerDay.value_or(""));
            }
            // Posted after the four setters, so that an observer reading the application sees the
            // new calendar.
            fnd::NotificationCenter::defaultCenter().post(notification::kJiaoXueZhou);
        } else if (row.isLesson() && PelxCourseUnit::isPlaceable(row)) {
            auto unit = std::make_shared<PelxCourseUnit>();
            unit->setDelegate(this);
            unit->setDataSourse(row);
            courseUntiArray_.push_back(unit);
            // Placed under the header, so blocks scrolled to the top pass behind the weekday
            // names.
            tableView_->insertSubviewBelowSubview(unit, titleView_);
        }
    }
    // The calendar may have brought another period count.
    tableView_->reloadData();
}

int WeekScheduleViewController::rowCount() {
    const auto app = AppDelegate::sharedAppDelegate();
    const std::int64_t count = app ? fnd::leadingInteger(app->COUNT()) : 0;
    // The range is checked on the 64-bit value, so the cast cannot overflow: 12 gives 12 rows,
    // while 0 or 120 gives 13.
    return count >= 1 && count <= kMostRows ? static_cast<int>(count) : kDefaultRows;
}

// ---- the grid

ui::TableViewCellPtr WeekScheduleViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& ip) {
    auto cell = std::dynamic_pointer_cast<PelxCourseCell>(table.dequeueReusableCellWithIdentifier(kReuseIdentifier));
    if (!cell) cell = std::make_shared<PelxCourseCell>(ui::TableViewCellStyle::Subtitle, kReuseIdentifier);
    // Set on reused cells as well, which still carry the number of their former row; row 0 shows
    // period 1.
    cell->setIndex(ip.row + 1);
    return cell;
}

void WeekScheduleViewController::scrollViewDidScroll(ui::ScrollView& sv) {
    // The delegate is set before the header is built, so a scroll event may find no header yet.
    if (!titleView_) return;
    const double y = sv.contentOffset().y;
    ui::Rect f = titleView_->frame();
    // The header lives in the scrolled content, so it must move with the offset to appear fixed:
    // at offset 100 its y is 100. Pulled down to -60 it stays at -23, directly above row 0, and
    // travels down with the grid.
    f.origin.y = y > -kHeaderHeight ? y : -kHeaderHeight;
    titleView_->setFrame(f);
}

void WeekScheduleViewController::pelxCourseUnitClicked(PelxCourseUnit& unit) {
    auto detail = std::make_shared<VQCourseDetailViewController>();
    detail->setDataSourse(unit.dataSourse());
    detail->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(detail, true);
    // The click is counted even when there is no navigation controller to show the detail.
    m_dbSingleton->saveClickNumByKey(week_.clickKey);
}

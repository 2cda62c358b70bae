#include "screens/timetable/TodayScheduleViewController.h"

#include <chrono>
#include <string_view>

#include "app/NotifyOpening.h"
#include "app/Scenes.h"
#include "common/DateFormate.h"
#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/NewsCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "screens/timetable/ScheduleCache.h"
#include "screens/timetable/ScheduleCell.h"
#include "screens/timetable/VQCourseDetailViewController.h"

namespace {

constexpr std::string_view kLecture = "讲座";
constexpr std::string_view kActivity = "会议及活动";
constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss";

// Whether a notification that begins and ends at these times (the device's wall clock) is
// shown at `now`: begun less than a day ago and not yet ended; a time that cannot be read
// hides it. Made once for a list: one formatter reads the times, and a time in the plain
// form far enough from now is told apart by its text, without reading it.
class NoticeShowTime {
public:
    explicit NoticeShowTime(fnd::WallTime now) : now_(now), format_(kTimePattern) {
        // Far enough that the zone's offsets then and now, a day skipped or an hour
        // repeated never bring a text outside onto the other side of a bound.
        const auto margin = std::chrono::hours(24 * 3);
        const auto day = std::chrono::seconds(static_cast<std::int64_t>(kShowSeconds));
        earliestBegin_ = format_.format(now - day - margin);
        latestBegin_ = format_.format(now + margin);
        earliestEnd_ = format_.format(now - margin);
        // Bounds beyond four-digit years do not order as texts: every time is read.
        plainBounds_ = plain(earliestBegin_) && plain(latestBegin_) && plain(earliestEnd_);
    }

    bool operator()(std::string_view begintime, std::string_view endtime) const {
        if (plainBounds_) {
            if (plain(begintime) && (begintime < earliestBegin_ || begintime > latestBegin_)) return false;
            if (plain(endtime) && endtime < earliestEnd_) return false;
        }
        const auto begin = format_.parse(std::string(begintime));
        if (!begin) return false;
        const auto end = format_.parse(std::string(endtime));
        if (!end) return false;
        const double since = fnd::secondsSince1970(now_) - fnd::secondsSince1970(*begin);
        return since > 0 && since < kShowSeconds && fnd::secondsSince1970(*end) - fnd::secondsSince1970(now_) > 0;
    }

private:
    static constexpr double kShowSeconds = TodayScheduleViewController::kNoticeShowSeconds;

    // "yyyy-MM-dd HH:mm:ss" in ASCII digits, which orders as the times it names.
    static bool plain(std::string_view t) {
        static constexpr std::string_view kForm = "0000-00-00 00:00:00";
        if (t.size() != kForm.size()) return false;
        for (std::size_t i = 0; i < t.size(); ++i)
            if (kForm[i] == '0' ? t[i] < '0' || t[i] > '9' : t[i] != kForm[i]) return false;
        return true;
    }

    fnd::WallTime now_;
    fnd::DateFormatter format_;
    std::string earliestBegin_, latestBegin_, earliestEnd_;
    bool plainBounds_ = false;
};

}  // namespace

TodayScheduleViewController::~TodayScheduleViewController() = default;

void TodayScheduleViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    const double W = screen.width(), H = screen.height();
    view()->setBackgroundColor(pelxThemeBackgroundColor());

    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, W, H - 164}, ui::TableViewStyle::Plain);
    tableView_->setDelegate(this);
    tableView_->setDataSource(this);
    tableView_->setBackgroundView(nullptr);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setShowsVerticalScrollIndicator(true);
    tableView_->setShowsHorizontalScrollIndicator(false);
    tableView_->setBackgroundColor(ui::Color::clear());
    view()->addSubview(tableView_);

    pull_.attachTo(tableView_, ui::Rect{0, -(H - 164), W, H - 164});

    auto& center = fnd::NotificationCenter::defaultCenter();
    const auto reload = screenkit::bound(
        *this, [](TodayScheduleViewController& s, const fnd::Notification&) { s.receiveNotification(); });
    notifyObserver_ = center.addObserver(notification::kReceiveSchoolNotify, reload, fnd::Delivery::MainQueue);
    updateDataSource();
    timeObserver_ = center.addObserver(ui::kApplicationSignificantTimeChangeNotification, reload,
                                       fnd::Delivery::MainQueue);
}

void TodayScheduleViewController::receiveNotification() { updateDataSource(); }

// ---- loading

void TodayScheduleViewController::updateDataSource() {
    if (loadRunning_) {
        // Two refills of the cache never interleave: this one follows the running one. A
        // pull that the running load already serves needs no second forced fetch.
        loadAgain_ = true;
        againForced_ = againForced_ || (pull_.isRefreshing() && !runningForced_);
        return;
    }
    startLoad(pull_.isRefreshing());
}

void TodayScheduleViewController::startLoad(bool forced) {
    loadRunning_ = true;
    runningForced_ = forced;
    // What the load needs is taken here, on the main thread; its result comes back here.
    auto facade = serviceHelper;
    const SessionStore store(m_dbSingleton, facade->sessionToken());
    const std::int64_t umcid = facade->umcid().value_or(0);
    screenkit::loadInBackground(
        *this,
        [facade, store, umcid, forced] {
            auto items = getTodayListData(store, facade->news(), kCacheTable, kCacheLifetime, forced);
            auto notices = updateNotice(store, umcid, fnd::Clock::current().now());
            return std::make_pair(std::move(items), std::move(notices));
        },
        [](TodayScheduleViewController& s, auto loaded) {
            s.showLoaded(std::move(loaded.first), std::move(loaded.second));
        });
}

void TodayScheduleViewController::showLoaded(std::vector<TodayItem> items, std::vector<SchoolNotifyXMPP> notices) {
    loadRunning_ = false;
    noticeArray_ = std::move(notices);
    dataArray_.clear();
    for (auto& item : items) dataArray_.emplace_back(std::move(item));
    for (const auto& notify : noticeArray_) dataArray_.emplace_back(notify);

    const bool again = loadAgain_, forcedAgain = againForced_;
    loadAgain_ = againForced_ = false;
    // A pull that came while this load ran keeps its header until its own load ends.
    if (!forcedAgain) finishRefiresh();
    setRows(tableRows());
    tableView_->reloadData();
    if (again) startLoad(forcedAgain);
}

std::vector<TodayItem> TodayScheduleViewController::getTodayListData(const SessionStore& store, NewsCalls& news,
                                                                     const std::string& table, double lifetime,
                                                                     bool forced) {
    timetable::CacheRule rule;
    rule.table = table;
    rule.lifetime = lifetime;
    rule.force = forced;
    // Every row of a fetch carries the fetch day at midnight; the items are the day's own,
    // so they are stale as soon as that day is not today, midnight itself included.
    rule.daily = true;
    rule.stamp = DateFormate::GetCurrentTime(kStampPattern);
    return timetable::refreshCache<TodayItem>(store, rule, [&news] { return news.getTodayList(); });
}

std::vector<SchoolNotifyXMPP> TodayScheduleViewController::updateNotice(const SessionStore& store, std::int64_t umcid,
                                                                        fnd::WallTime now) {
    // Years of notifications, of which a few go on now: their kinds and times are read, and
    // only those shown are read whole.
    const NoticeShowTime shows(now);
    const auto listed = [&](std::string_view kind, std::string_view begin, std::string_view end) {
        return (kind == kLecture || kind == kActivity) && shows(begin, end);
    };
    std::vector<std::int64_t> rows;
    store.readSchoolNotifyListed(
        umcid, [](std::size_t) {},
        [&](const DBManager::ListedSchoolNotify& n) {
            if (listed(n.spname, n.begintime, n.endtime)) rows.push_back(n.rowid);
        },
        DBManager::NotifyListing::Times);
    std::vector<SchoolNotifyXMPP> shown;
    for (const std::int64_t row : rows) {
        // One changed or deleted since it was listed is as the store holds it now.
        auto n = store.querySchoolNotifyAtRow(umcid, row);
        if (n && listed(n->spname.value_or(""), n->begintime.value_or(""), n->endtime.value_or("")))
            shown.push_back(std::move(*n));
    }
    return shown;
}

bool TodayScheduleViewController::isNoticeShowTime(const SchoolNotifyXMPP& notify, fnd::WallTime now) {
    return NoticeShowTime(now)(notify.begintime.value_or(""), notify.endtime.value_or(""));
}

// ---- the table

std::vector<ui::Row> TodayScheduleViewController::tableRows() {
    std::vector<ui::Row> rows;
    for (std::size_t i = 0; i < dataArray_.size(); ++i) {
        ui::Row row;
        row.height = TimelineCell::kRowHeight;
        if (std::holds_alternative<TodayItem>(dataArray_[i])) {
            row.kind = ui::reusedCell<ScheduleCell>(ScheduleCell::kIdentifier);
            row.configure = ui::cellAs<ScheduleCell>([this, i](ScheduleCell& c) {
                if (i >= dataArray_.size()) return;
                c.type = 0;  // the row's section
                c.setDataSourse(std::get<TodayItem>(dataArray_[i]));
            });
            row.tap = [this, i] {
                if (i < dataArray_.size()) openItem(std::get<TodayItem>(dataArray_[i]));
            };
        } else {
            row.kind = ui::reusedCell<ScheduleNoticeCell>(ScheduleNoticeCell::kIdentifier);
            row.configure = ui::cellAs<ScheduleNoticeCell>([this, i](ScheduleNoticeCell& c) {
                if (i < dataArray_.size()) c.setNotify(std::get<SchoolNotifyXMPP>(dataArray_[i]));
            });
            row.tap = [this, i] {
                if (i < dataArray_.size()) openNotify(std::get<SchoolNotifyXMPP>(dataArray_[i]));
            };
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

int TodayScheduleViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int section) {
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    screenkit::keepEmptyListPicture(table, dataArray_.empty(), kEmptyImage, kEmptyTag,
                                    ui::Rect{0, 0, screen.width(), screen.height() - 164});
    return ui::TableRows::tableViewNumberOfRowsInSection(table, section);
}

void TodayScheduleViewController::openItem(const TodayItem& item) {
    if (item.isExam()) return;  // an exam opens nothing
    auto detail = std::make_shared<VQCourseDetailViewController>();
    detail->setDataSourse(item);
    detail->setHidesBottomBarWhenPushed(true);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(detail, true);
    m_dbSingleton->saveClickNumByKey(kCourseClickKey);
}

void TodayScheduleViewController::openNotify(const SchoolNotifyXMPP& tapped) {
    SchoolNotifyXMPP notify = tapped;
    // Read from now on, also in the copy the screen gets: it writes that copy back.
    notify.state = 1;
    const std::string kind = notify.spname.value_or("");
    const char* identifier = kind == kActivity ? scenes::kHuoDong : kind == kLecture ? scenes::kJiangZuo : nullptr;
    if (identifier) {
        if (auto screen = ui::Storyboard::storyboardWithName(scenes::kStoryboard)
                              ->instantiateViewControllerWithIdentifier(identifier)) {
            screen->setHidesBottomBarWhenPushed(true);
            if (auto* event = dynamic_cast<NotifyOpening*>(screen.get())) event->setNotify(notify);
            if (auto nav = navigationController()) nav->pushViewControllerAnimated(screen, true);
        }
    }
    // Stored so, and the row drops its new mark when it is drawn again.
    m_dbSingleton->updateSchoolNotifyTable(notify);
    for (auto& row : dataArray_)
        if (auto* n = std::get_if<SchoolNotifyXMPP>(&row); n && n->conid == notify.conid && n->spno == notify.spno)
            n->state = 1;
}

// ---- pull-to-refresh

void TodayScheduleViewController::scrollViewDidScroll(ui::ScrollView& sv) { pull_.scrolled(sv); }

void TodayScheduleViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) {
    pull_.endedDragging(sv);
}

void TodayScheduleViewController::finishRefiresh() { pull_.finish(); }

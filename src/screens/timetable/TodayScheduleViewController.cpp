#include "screens/timetable/TodayScheduleViewController.h"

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

constexpr const char* kLecture = "讲座";
constexpr const char* kActivity = "会议及活动";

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
    std::vector<SchoolNotifyXMPP> shown;
    for (SchoolNotifyXMPP& n : store.querySchoolNotify(umcid)) {
        const std::string kind = n.spname.value_or("");
        if ((kind == kLecture || kind == kActivity) && isNoticeShowTime(n, now)) shown.push_back(std::move(n));
    }
    return shown;
}

bool TodayScheduleViewController::isNoticeShowTime(const SchoolNotifyXMPP& notify, fnd::WallTime now) {
    const fnd::DateFormatter format("yyyy-MM-dd HH:mm:ss");
    const auto begin = format.parse(notify.begintime.value_or(""));
    const auto end = format.parse(notify.endtime.value_or(""));
    if (!begin || !end) return false;
    const double since = fnd::secondsSince1970(now) - fnd::secondsSince1970(*begin);
    return since > 0 && since < kNoticeShowSeconds && fnd::secondsSince1970(*end) - fnd::secondsSince1970(now) > 0;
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

#pragma once
// Page 0 of the timetable tab, the latest arrangements: today's and tomorrow's courses and
// exams from the news service, cached for the calendar day, then the lectures and
// activities of the stored school notifications that are going on now. A course opens its
// detail, a notification its activity or lecture screen. Reloads when a notification
// arrives, at midnight (and on any clock or zone change) and when pulled, which fetches anew.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "app/NormalBaseViewController.h"
#include "app/ScreenKit.h"
#include "facade/NewsRecords.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableRows.h"
#include "platform/ui/TableView.h"
#include "store/SessionStore.h"
#include "store/records/SchoolNotifyXMPP.h"

class NewsCalls;

class TodayScheduleViewController : public NormalBaseViewController, public ui::TableRows {
public:
    static constexpr const char* kCacheTable = "T_TODAYLIST";
    static constexpr double kCacheLifetime = 86400;
    static constexpr const char* kStampPattern = "yyyy-MM-dd 00:00:00";
    static constexpr const char* kCourseClickKey = "s_school_schedule_today_to_information";
    static constexpr const char* kEmptyImage = "night_timeline";
    static constexpr long kEmptyTag = 121;
    static constexpr double kNoticeShowSeconds = 86400;

    // A row: an item of the news service or a notification.
    using Row = std::variant<TodayItem, SchoolNotifyXMPP>;

    TodayScheduleViewController() = default;
    ~TodayScheduleViewController() override;

    void viewDidLoad() override;

    // Starts a load; one runs at a time, and one asked for meanwhile follows it.
    void updateDataSource();
    void receiveNotification();

    // The cached items of the day, fetched first when the cache is empty, from another day,
    // or `forced`; a fetch is stored only while the store's session is the live one.
    // Blocks the calling thread during the fetch.
    static std::vector<TodayItem> getTodayListData(const SessionStore& store, NewsCalls& news, const std::string& table,
                                                   double lifetime, bool forced);
    // The user's stored lectures and activities going on at `now`, in store order.
    static std::vector<SchoolNotifyXMPP> updateNotice(const SessionStore& store, std::int64_t umcid, fnd::WallTime now);
    // Begun less than a day ago and not yet ended; a time that cannot be read hides it.
    static bool isNoticeShowTime(const SchoolNotifyXMPP& notify, fnd::WallTime now);

    const std::vector<Row>& dataArray() const { return dataArray_; }
    const std::vector<SchoolNotifyXMPP>& noticeArray() const { return noticeArray_; }
    bool isLoading() const { return pull_.isRefreshing(); }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZEBRefreshTableHeaderView>& refreshTable() const { return pull_.header(); }

    // Table: the rows, and the empty-list picture while there are none.
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    void scrollViewDidScroll(ui::ScrollView& sv) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool decelerate) override;

    void finishRefiresh();

private:
    void startLoad(bool forced);
    void showLoaded(std::vector<TodayItem> items, std::vector<SchoolNotifyXMPP> notices);
    std::vector<ui::Row> tableRows();
    void openItem(const TodayItem& item);
    void openNotify(const SchoolNotifyXMPP& notify);

    std::shared_ptr<ui::TableView> tableView_;
    std::vector<Row> dataArray_;
    std::vector<SchoolNotifyXMPP> noticeArray_;
    bool loadRunning_ = false, runningForced_ = false, loadAgain_ = false, againForced_ = false;
    fnd::ObserverToken notifyObserver_, timeObserver_;
    screenkit::PullToRefresh pull_{*this, [this] { updateDataSource(); }};
};

#pragma once
// Pages 1 and 2 of the timetable tab: this week's and next week's timetable as a grid of
// seven day columns under a header of weekday names, one row per period. The lessons come
// from a weekly cache (fetched when empty, older than seven days or of another week) and are
// drawn as coloured blocks that open the course detail. The answer's term-calendar row sets
// the application's calendar, whose period count gives the rows, and the tab roots' title.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/NormalBaseViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TableView.h"
#include "screens/timetable/PelxCourseUnit.h"
#include "store/SessionStore.h"

class NewsCalls;

class WeekScheduleViewController : public NormalBaseViewController,
                                   public ui::TableViewDataSource,
                                   public ui::TableViewDelegate,
                                   public PelxCourseUnitDelegate {
public:
    static constexpr double kCacheLifetime = 604800;
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
    static constexpr double kRowHeight = 46;
    static constexpr int kDefaultRows = 13;
    static constexpr int kMostRows = 99;  // more periods than a day can hold count as none given
    static constexpr double kHeaderHeight = 23;
    static constexpr const char* kReuseIdentifier = "SimpleIndetifier";
    static constexpr long kNextWeekType = 1;

    // What sets the two pages apart.
    struct Week {
        const char* cacheTable;
        bool next;  // next week: fetched even offline, asked with the week type 1
        const char* clickKey;
    };

    explicit WeekScheduleViewController(Week week) : week_(week) {}

    void viewDidLoad() override;
    void makeUpTitleView();
    // Starts the page's load: the cache brought up to date off the main thread, then the
    // grid rebuilt from it here. One runs at a time; one asked for meanwhile follows it.
    void loadCourseTable();
    // The cache's rows after bringing it up to date; a fetch is stored only while the
    // store's session is the live one. Blocks the calling thread for a fetch.
    static std::vector<CourseTableRow> getScheduleData(const SessionStore& store, NewsCalls& news, const Week& week,
                                                       double lifetime, bool online);
    // Places the lesson blocks of the rows (and takes the term calendar from its row).
    void rebuild(const std::vector<CourseTableRow>& rows);
    // The application's period count, or 13 when it gives none.
    static int rowCount();

    const Week& week() const { return week_; }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const ui::ViewPtr& titleView() const { return titleView_; }
    const std::vector<std::shared_ptr<PelxCourseUnit>>& courseUntiArray() const { return courseUntiArray_; }

    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return rowCount(); }
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath&) override {
        return kRowHeight;
    }
    // Keeps the weekday names at the top of the visible grid.
    void scrollViewDidScroll(ui::ScrollView& sv) override;
    void pelxCourseUnitClicked(PelxCourseUnit& unit) override;

private:
    Week week_;
    std::shared_ptr<ui::TableView> tableView_;
    ui::ViewPtr titleView_;
    std::vector<std::shared_ptr<PelxCourseUnit>> courseUntiArray_;
    bool loadRunning_ = false, loadAgain_ = false;
    fnd::ObserverToken dayObserver_;
};

class ThisWeekScheduleViewController : public WeekScheduleViewController {
public:
    static constexpr Week kWeek{"T_TEACHER_SCHEDUlE", false, "s_school_schedule_timetable_to_information"};
    ThisWeekScheduleViewController() : WeekScheduleViewController(kWeek) {}
};

class NextWeekScheduleViewController : public WeekScheduleViewController {
public:
    // Its click key names no column of the click table, so nothing is stored.
    static constexpr Week kWeek{"T_TEACHER_SCHEDUlE_NEXT", true, "t_school_schedule_timetable_to_information"};
    NextWeekScheduleViewController() : WeekScheduleViewController(kWeek) {}
};

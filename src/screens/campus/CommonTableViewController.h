#pragma once
// One list screen for several of the school's lists, chosen by a mode that the opener sets
// ("stutyState", "nextTeamLesson", "schoolTelphone", "courseSelect", ...). Most lists are
// kept in a cache table of their own with an age limit of their own: the cached rows are
// shown while young enough or while offline, and the school is asked again otherwise. A
// pull asks the school at once. The telephone directory comes a page at a time in the
// background (its stored first page shows meanwhile), the next at a tap on the button under
// the list; the other lists are asked under the busy cover. The storyboard scene
// "commonTable".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommonTableOpening.h"
#include "app/Pager.h"
#include "app/RowsTableScreen.h"
#include "app/ScreenKit.h"
#include "app/TableViewBaseViewController.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "screens/campus/VQShoolPhoneCell.h"

// A row as the list shows it, read once from its record (an answer's, or one its cache kept):
// its title, its detail, and the credit a selected course adds to the totals.
struct CommonTableRow {
    std::string title, detail, credit;
};

class CommonTableViewController
    : public RowsTableScreen<TableViewBaseViewController, ui::ListRows<CommonTableRow, ui::TableViewCell>>,
      public CommonTableOpening,
      public VQShoolPhoneCellDelegate,
      public ui::ActionSheetDelegate {
public:
    static constexpr const char* kLoadingText = "加载中...";
    static constexpr const char* kRefreshingText = "更新中...";
    static constexpr const char* kNoDataTitle = "提示";
    static constexpr const char* kNoDataMessage = "暂无相关数据,请稍后再试";
    static constexpr const char* kLoadMoreTitle = "点击加载更多";
    static constexpr const char* kNoMoreTitle = "无更多数据..";
    static constexpr const char* kLoadFailedTitle = screenkit::kPageFailedTitle;
    static constexpr const char* kMoreToComeText = "更多功能敬请期待...";
    static constexpr const char* kNumberSheetTitle = "选择拨打的号码";
    static constexpr const char* kCancelTitle = "取消";
    static constexpr const char* kCourseTitleFormat = "%@ 学分:%@";
    static constexpr const char* kCourseTotalsFormat = "     已选%lu门课程，共计%@学分";
    static constexpr const char* kProjectTotalsFormat = "       已选%lu个项目，共计%@元";
    static constexpr const char* kSearchEmptyImage = "night_search_empty";
    static constexpr const char* kOfflineImage = "night_tb_error_bg";
    static constexpr const char* kTimeFormat = "yyyy-MM-dd HH:mm:ss";
    static constexpr const char* kCellIdentifier = "Cell";
    static constexpr long kEmptyTag = 121;

    // The sources of the lists, one per facade call.
    enum class Source {
        SelectedCourses,
        SelectedProjects,
        ClassroomNext,
        ClassroomDay,
        ClassroomMorning,
        ClassroomAfternoon,
        ClassroomNight,
        ClassroomTomorrow,
        Directory,
        NextTermLessons,
        Exams,
        Marks,
        StudyState,
        Sec,
    };
    struct Mode {
        const char* name;
        bool prefix;  // the identifier need only begin with the name
        Source source;
        const char* table;  // the cache table; none: the list is asked for every time
        double lifetime;    // seconds a cache is young enough
    };
    // The mode an identifier selects: the first row of the table it matches, or none.
    static const Mode* modeOf(const std::string& identifier);
    // The sum of the rows' credits (a text that does not begin with a number counts 0), in
    // single precision as the totals line has always added them.
    static float calculateTotalCredit(const std::vector<CommonTableRow>& rows);
    // A total as the totals line writes it: at most 7 significant digits, no trailing zeros.
    static std::string totalText(float total);
    // The line under the selected courses or projects (their count and total); "" in the
    // other modes.
    static std::string totalsLineOf(const std::string& identifier, const std::vector<CommonTableRow>& rows);

    CommonTableViewController();
    ~CommonTableViewController() override;

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(const std::string& identifier) override { identifier_ = identifier; }

    // The rows shown, each read once from its record.
    const std::vector<CommonTableRow>& contents() const { return rows().items(); }
    // The directory page the next tap asks for.
    std::int32_t phoneIndex() const { return pager_.page(); }
    bool isLoading() const { return pull_.isRefreshing(); }
    const std::string& phoneNum() const { return phoneNum_; }
    const std::shared_ptr<ui::Button>& loadMoreButton() const { return footer_.button(); }
    const std::shared_ptr<ZEBRefreshTableHeaderView>& refreshTable() const { return pull_.header(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void loadTableData();
    // Brings the cache table up to date (fetched when empty, or when older than the limit
    // and the network is there) and gives its rows.
    std::vector<CommonTableRow> checkContentsToTableTime(const std::string& table, double lifetime);
    // Asks the school for the mode's list; a cached list is stored with the time.
    void getLastestDataForTable(const std::string& table);
    void refreshCommon();
    void loadMoreData();
    // Asks the school as a refresh does, then shows the rows kept in the named table (no
    // code calls it).
    void refreshTable(const std::string& table);
    // The text's length with most Chinese characters counted twice: the non-zero bytes of
    // its UTF-16 form (no code calls it).
    static std::int32_t getStringRealLength(const std::string& text);

    // The rows, and the empty-list picture while there are none.
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    std::optional<std::string> tableViewTitleForFooterInSection(ui::TableView& table, int section) override;
    ui::ViewPtr tableViewViewForFooterInSection(ui::TableView& table, int section) override;
    std::optional<double> tableViewHeightForFooterInSection(ui::TableView& table, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    void callThePhone(const std::string& numbers) override;
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

private:
    // The rows the cache table keeps, read by the mode's record.
    std::vector<CommonTableRow> storedContents(const std::string& table);
    void setContents(std::vector<CommonTableRow> contents);
    // The directory's first page, asked in the background; the cache table keeps it.
    void askFirstDirectoryPage(const std::string& table);
    void showDirectoryPage(screenkit::PageAsk ask, const Reply<Page<CommonTableRow>>& page);
    // A row's cell as the mode shows it: made with its fonts and lines, filled, measured.
    ui::TableViewCellPtr makeCell(const std::string& identifier);
    void fill(ui::TableViewCell& cell, const CommonTableRow& row);
    double rowHeight(const CommonTableRow& row) const;
    bool totalsShown() const;

    screenkit::LoadMoreFooter footer_{
        {kLoadMoreTitle, kNoMoreTitle},
        {.height = 40, .color = pelxThemeGreenColor(), .titleInsets = ui::EdgeInsets{-10, 0, 0, 0}}};
    // The directory's pages, in the background: the first (which the cache keeps) at a load
    // that finds the cache old and at a pull, the next at the footer's tap.
    screenkit::Pager<CommonTableRow> pager_{footer_};
    bool alertWhenEmpty_ = false;  // the first page on its way, or failed for the footer to ask again, was the load's
    std::string phoneNum_;
    std::string identifier_, subIdentifier_;
    screenkit::PullToRefresh pull_{*this, [this] { refreshCommon(); }, screenkit::PullToRefresh::Trigger::OnRelease,
                                   screenkit::PullToRefresh::Offline::Load};
};

#pragma once
// A list of courses or projects to choose from, several at once, in one of two modes that
// the storyboard scene sets: "courseSelect" (courses of the lesson list) or "progectSelect"
// (projects of the project-registration service). Rows come a page at a time; a tap ticks
// or unticks a row within the mode's rules; the right bar button submits the ticked rows
// and opens the generic list of what the student holds in that mode.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommonTableOpening.h"
#include "app/Pager.h"
#include "app/RowsTableScreen.h"
#include "app/Scenes.h"
#include "app/ScreenKit.h"
#include "app/TableViewBaseViewController.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "screens/academic/CourseSelectionCell.h"

class CourseTableViewController
    : public RowsTableScreen<TableViewBaseViewController, ui::ListRows<CourseChoice, CourseSelectionCell>> {
public:
    static constexpr const char* kCourseMode = lists::kSelectedCourses.name;
    static constexpr const char* kProjectMode = lists::kSelectedProjects.name;
    // The storyboard scenes, one per mode.
    static constexpr const char* kCourseScene = scenes::kSelectedCourses;
    static constexpr const char* kProjectScene = scenes::kSelectedProjects;

    static constexpr const char* kLoading = "加载中...";
    static constexpr const char* kMore = "上拉查看更多...";
    static constexpr const char* kNoMore = "无更多数据...";
    static constexpr const char* kLoadFailed = screenkit::kPageFailedTitle;
    static constexpr const char* kNoCourses = "现阶段没有选课";
    static constexpr const char* kNoProjects = "近期无可选项目";
    static constexpr const char* kShowCourses = "查看已选";
    static constexpr const char* kSubmitCourses = "提交已选";
    static constexpr const char* kShowProjects = "查看报名";
    static constexpr const char* kSubmitProjects = "提交报名";
    static constexpr const char* kSubmitFailed = "提交失败！";
    static constexpr const char* kOfflineImage = "night_tb_error_bg";
    static constexpr long kOfflineTag = 121;
    static constexpr double kLoadDelay = 0.1, kNoticeTime = 2.0;
    static constexpr std::size_t kFullFirstPage = 10;  // a first page this long at an appearance may have a second

    enum class Mode { Courses, Projects, Other };
    static Mode modeOf(const std::string& identifier);

    // Why a tap may not tick or untick a row.
    struct Refusal {
        const char* title;
        const char* message;
    };
    // The mode's rules for a tap on row r, given which rows are ticked (one flag per row).
    static std::optional<Refusal> refusalOf(Mode mode, const std::vector<CourseChoice>& rows,
                                            const std::vector<bool>& ticked, std::size_t r);
    // Whether a row can be ticked at all: a project needs the id its entry names.
    static bool tickable(Mode mode, const CourseChoice& row);
    // The text that submits the ticked rows: "kcxz:txkg\" per course, clearing its tick;
    // "entry/" per project, ticks kept.
    static std::string submitText(Mode mode, const std::vector<CourseChoice>& rows, std::vector<bool>& ticked);

    CourseTableViewController();
    ~CourseTableViewController() override;

    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Offline and without rows, the list shows the no-network picture.
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    void scrollViewDidScroll(ui::ScrollView& scrollView) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& scrollView, bool decelerate) override;

    bool hasSelection() const;
    void rightBarButtonClicked();
    // The footer's action: the next page.
    void loadFooterData();

    const std::vector<CourseChoice>& contents() const { return rows().items(); }
    const std::vector<bool>& lineSelected() const { return lineSelected_; }
    // The page the next load-more asks for, and whether the last one has come.
    int page() const { return pager_.page(); }
    bool ended() const { return pager_.ended(); }
    bool isLoading() const { return pager_.loading(); }
    bool isReloading() const { return pull_.isRefreshing(); }
    const std::shared_ptr<ui::Button>& loadMoreButton() const { return footer_.button(); }
    const std::shared_ptr<ui::ActivityIndicatorView>& loadMoreIndicator() const { return footer_.spinner(); }
    const std::shared_ptr<ZEBRefreshTableHeaderView>& refreshHeaderView() const { return pull_.header(); }
    const std::shared_ptr<ui::BarButtonItem>& rightButton() const { return rightButton_; }

private:
    enum class Asked { Appearing, Pulled, More };
    Mode mode() const { return modeOf(identifier_); }
    // The call that brings the mode's page, off the main thread.
    auto fetcher(Asked asked) const;
    void showPage(screenkit::PageAsk ask, const Reply<Page<CourseChoice>>& page);
    // The first load of an appearance has ended: the overlay goes, and an empty list says so
    // unless its page failed (a failure says nothing of what the school holds; the footer
    // tells it).
    void appeared(bool sayEmpty);
    // The notice of an empty list: "现阶段没有选课" or "近期无可选项目", for a moment.
    void sayNothingToChoose();
    void replaceContents(std::vector<CourseChoice> rows);
    // Ticks or unticks row r within the mode's rules.
    void tapRow(std::size_t r);
    void updateRightButton(bool submit);
    void refreshFetch();
    void finishRefresh();

    std::string identifier_;
    // One tick per row of the list: cleared whenever the rows are replaced.
    std::vector<bool> lineSelected_;
    bool appearing_ = false;          // the first page of an appearance is on its way
    bool retriedAppearance_ = false;  // it failed: the footer asks for it again
    screenkit::LoadMoreFooter footer_{{kMore, kNoMore, kLoading}, screenkit::LoadMoreFooter::grey(25)};
    screenkit::Pager<CourseChoice> pager_{footer_};
    std::shared_ptr<ui::BarButtonItem> rightButton_;
    screenkit::PullToRefresh pull_{*this, [this] { refreshFetch(); }};
};

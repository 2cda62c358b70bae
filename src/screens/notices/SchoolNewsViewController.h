#pragma once
// The news tab ("校园新闻"): the school's news from the store, newest first, the first row
// drawn large with its picture. A refresh asks the school for the ten newest and stores the
// ones the store lacks; pulling up past the end shows ten older ones, from the store when it
// has them, else after asking the school (and from the store below them when the school
// gives none), whatever became of the last refresh, until neither has anything older. With
// nothing shown the footer asks for the newest instead. A failed refresh says so in the
// pull's header; the no-network banner is for a network that is down. Opening a row marks
// it read and shows the article.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "app/BaseViewController.h"
#include "app/Pager.h"
#include "app/ScreenKit.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/TableView.h"
#include "screens/notices/PelxSchoolNewsCell.h"
#include "store/SessionStore.h"
#include "store/records/PelxSchoolNewsModel.h"

class SchoolNewsViewController : public BaseViewController,
                                 public ui::ListRows<PelxSchoolNewsModel, PelxSchoolNewsCell> {
public:
    static constexpr const char* kMore = "上拉查看更多...";
    static constexpr const char* kNoMore = "无更多数据...";
    static constexpr const char* kLoading = "加载中...";
    static constexpr const char* kRefreshFailed = "获取数据失败～";
    static constexpr const char* kReaderTitle = "新闻详情";
    static constexpr const char* kAppearClickKey = "s_school_news";
    static constexpr const char* kOpenClickKey = "s_school_news_click";
    static constexpr const char* kEmptyImage = "night_info_empty_downloading";
    static constexpr long kEmptyTag = 121;
    static constexpr int kPageSize = 10;
    static constexpr double kPullUpThreshold = -30;
    static constexpr double kTopRowHeight = 190, kRowHeight = 110;

    using News = std::vector<PelxSchoolNewsModel>;

    SchoolNewsViewController();

    // The load step of a refresh (header) or of more rows, as it runs off the main thread:
    // the cursor, the row count and the store with the session's token are taken on the
    // main thread before. The school's items are stored only while that session lasts. No
    // rows when the school gave none; an older page the school answers empty or not at all
    // is the stored one below the rows shown, and the list ends only where neither holds any.
    static Reply<Page<PelxSchoolNewsModel>> getNewsDataIsHeader(bool header, std::int64_t cursor, int shownRows,
                                                                PELXWebServiceHelper& facade,
                                                                const SessionStore& store);
    // Moves the first item with a picture to the front, the others keeping their order.
    static void getHeaderNews(News& news);

    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    News localData();
    void loadHeaderData();
    void loadFooterData();
    void finishRefiresh();

    // The rows, and the empty-list picture while there are none once the list was answered.
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    void scrollViewDidScroll(ui::ScrollView& sv) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool decelerate) override;

    const News& dataArray() const { return items(); }
    std::int64_t newsId() const { return news_id_; }
    bool isRefreshing() const { return pull_.isRefreshing(); }
    // A refresh is asking the school (the first appearance's too, which the header does not count).
    bool isLoadingNewest() const { return pager_.refreshing(); }
    bool isLoadingMore() const { return pager_.loading(); }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZEBRefreshTableHeaderView>& refreshHeaderView() const { return pull_.header(); }
    const std::shared_ptr<ui::Button>& loadMoreButton() const { return footer_.button(); }
    const std::shared_ptr<ui::ActivityIndicatorView>& loadMoreIndicator() const { return footer_.spinner(); }

private:
    void showPage(screenkit::PageAsk ask, const Reply<Page<PelxSchoolNewsModel>>& news);
    void open(PelxSchoolNewsModel& news, int row);

    std::int64_t news_id_ = 0;
    bool shouldLoad_ = true;
    // Whether the list shown is an answer: the first appearance's refresh came back, or
    // there was none to wait for. Until then an empty list is one still loading, and shows
    // no "no news" picture under the header's "正在载入...".
    bool answered_ = false;
    std::shared_ptr<ui::TableView> tableView_;
    screenkit::LoadMoreFooter footer_{{kMore, kNoMore, kLoading}, screenkit::LoadMoreFooter::grey(25)};
    // Pages by the cursor, not by number: a refresh drops a page of more rows asked for
    // before, which would go on at the old count. A failed refresh leaves the stored rows
    // and is the pull's to ask again: the footer pages on from them (with none, the
    // footer's tap is a refresh).
    screenkit::Pager<PelxSchoolNewsModel> pager_{footer_, screenkit::FirstRetry::ByPull};
    screenkit::PullToRefresh pull_{*this, [this] { loadHeaderData(); }};
};

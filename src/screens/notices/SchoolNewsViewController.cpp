#include "screens/notices/SchoolNewsViewController.h"

#include <algorithm>

#include "app/AppAlerts.h"
#include "app/MainTabbarViewController.h"
#include "app/ScreenKit.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/NewsCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TabBarController.h"
#include "screens/notices/VQNewsWebViewController.h"

namespace {

// The cursor compares ids as the 32-bit numbers they are on the wire.
std::int64_t idOf(const PelxSchoolNewsModel& m) { return static_cast<std::int32_t>(m.newsId.value_or(0)); }

// Stores the items the store lacks, while the session that asked lasts.
void storeNew(const SchoolNewsViewController::News& news, const SessionStore& store) {
    store.insertMissingSchoolNews(news);
}

}  // namespace

Reply<Page<PelxSchoolNewsModel>> SchoolNewsViewController::getNewsDataIsHeader(bool header, std::int64_t cursor,
                                                                               int shownRows,
                                                                               PELXWebServiceHelper& facade,
                                                                               const SessionStore& store) {
    using Answer = Reply<Page<PelxSchoolNewsModel>>;
    // The rows shown come from the store. A short page of the school's is no end: older
    // items may be stored below it.
    const auto fromStore = [&store](int offset) -> Answer {
        return Page<PelxSchoolNewsModel>{store.querySchoolNewsOrderByIdLimitOffset(kPageSize, offset), true, {}};
    };
    // The store is taken to hold the next page when it holds the next older id.
    if (!header && !store.querySchoolNewsByNewsId(cursor - 1).empty()) return fromStore(shownRows);
    // The newest page, or the page older than the cursor.
    const auto news = facade.news().getNewsWithNews_idAndTopnum(header ? 0 : static_cast<std::int32_t>(cursor),
                                                                header ? kPageSize : -kPageSize);
    if (!header && (!news || news->empty())) {
        // Nothing older from the school: the stored news below the rows shown comes next,
        // past a gap in the ids. The list has ended when neither holds more.
        auto below = store.querySchoolNewsOrderByIdLimitOffset(kPageSize, shownRows);
        if (!below.empty()) return Page<PelxSchoolNewsModel>{std::move(below), true, {}};
        if (!news) return Answer::failureOf(news);
        return Page<PelxSchoolNewsModel>{{}, false, {}};
    }
    if (!news) return Answer::failureOf(news);
    // An empty newest page adds nothing, and ends nothing.
    if (news->empty()) return Page<PelxSchoolNewsModel>{{}, true, {}};
    storeNew(*news, store);
    return fromStore(header ? 0 : shownRows);
}

void SchoolNewsViewController::getHeaderNews(News& news) {
    const auto top = std::find_if(news.begin(), news.end(),
                                  [](const PelxSchoolNewsModel& m) { return m.hasImage.value_or("") != "0"; });
    if (top != news.end()) std::rotate(news.begin(), top, top + 1);
}

SchoolNewsViewController::SchoolNewsViewController() {
    setConfigure([this](PelxSchoolNewsCell& cell, const PelxSchoolNewsModel& news, int row) {
        // The cursor: back to the top news at row 0, then the smallest id configured since.
        if (row == 0) news_id_ = idOf(news);
        if (idOf(news) < news_id_) news_id_ = idOf(news);
        cell.setSchoolNewsModel(news);
        cell.setIsTopNews(row == 0);
    });
    setRowHeight([](const PelxSchoolNewsModel&, int row) { return row == 0 ? kTopRowHeight : kRowHeight; });
    setTap([this](PelxSchoolNewsModel& news, int row) { open(news, row); });
}

void SchoolNewsViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    shouldLoad_ = true;
    setTabBarItem(MainTabbarViewController::tabItem(1));
}

void SchoolNewsViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (auto tabs = tabBarController()) tabs->tabBar()->setTintColor(pelxThemeGreenColor());
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    const double h = screen.height() - 44 - 20 - 49;
    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.width(), h});
    pull_.attachTo(tableView_);
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);

    footer_.make(*this, screen.width(), [](SchoolNewsViewController& s) { s.loadFooterData(); });
    tableView_->setTableFooterView(footer_.button());
    pager_.make(*this, [](SchoolNewsViewController& s, screenkit::PageAsk ask,
                          const Reply<Page<PelxSchoolNewsModel>>& news) { s.showPage(ask, news); });

    setItems(localData());
    tableView_->reloadData();
}

void SchoolNewsViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    DBManager::sharedInstance()->saveClickNumByKey(kAppearClickKey);
    if (!shouldLoad_) return;
    shouldLoad_ = false;
    // Offline at the first appearance it never refreshes by itself; the student pulls.
    pull_.loadIfOnline(false);
    if (!pager_.refreshing()) {
        // The stored news is all the list has.
        answered_ = true;
        tableView_->reloadData();
    }
}

SchoolNewsViewController::News SchoolNewsViewController::localData() {
    News news = m_dbSingleton->querySchoolNewsOrderByIdLimitOffset(kPageSize, 0);
    getHeaderNews(news);
    return news;
}

void SchoolNewsViewController::loadHeaderData() {
    // One refresh at a time: a pull while one runs ends with it.
    if (pager_.refreshing()) return;
    auto facade = serviceHelper;
    const SessionStore store(m_dbSingleton, facade->sessionToken());
    pager_.refresh([facade, store](int) {
        auto news = getNewsDataIsHeader(true, 0, 0, *facade, store);
        if (news) getHeaderNews(news->rows);
        return news;
    });
}

void SchoolNewsViewController::loadFooterData() {
    // Nothing shown, nothing older to page: the footer asks for the newest, as a pull does.
    if (items().empty()) {
        if (pager_.busy()) return;
        if (!screenkit::online()) {
            AppAlerts::showNetDisconnetAlertInView(view());
            return;
        }
        loadHeaderData();
        footer_.showLoading();
        return;
    }
    const std::int64_t cursor = news_id_;
    const int shown = static_cast<int>(items().size());
    auto facade = serviceHelper;
    const SessionStore store(m_dbSingleton, facade->sessionToken());
    // One load of more rows at a time, offline too: the same page twice would show twice.
    const bool asked = pager_.next(
        [facade, store, cursor, shown](int) { return getNewsDataIsHeader(false, cursor, shown, *facade, store); });
    if (asked && !screenkit::online()) {
        // The banner shows and the footer is back at once; the store may still hold more.
        footer_.showMore();
        AppAlerts::showNetDisconnetAlertInView(view());
    }
}

void SchoolNewsViewController::showPage(screenkit::PageAsk ask, const Reply<Page<PelxSchoolNewsModel>>& news) {
    if (ask == screenkit::PageAsk::First) {
        answered_ = true;
        // Rows that earlier pull-ups added leave the list; no rows leave it as it was.
        if (news && !news->rows.empty()) setItems(news->rows);
        if (news) {
            finishRefiresh();
        } else {
            // A refresh that failed says so where it was asked: a pull asks again. A school
            // that failed is not a network that is down. With rows shown the footer goes on
            // with older news meanwhile; with none it asks for the newest again.
            if (!screenkit::online()) {
                finishRefiresh();
                AppAlerts::showNetDisconnetAlertInView(view());
            } else {
                pull_.failed(kRefreshFailed);
            }
            if (items().empty()) footer_.say(screenkit::PageOutcome::Failed);
        }
    } else if (news) {
        items().insert(items().end(), news->rows.begin(), news->rows.end());
    }
    tableView_->reloadData();
}

void SchoolNewsViewController::finishRefiresh() { pull_.finish(); }

int SchoolNewsViewController::tableViewNumberOfRowsInSection(ui::TableView& table, int section) {
    screenkit::keepEmptyListPicture(table, items().empty() && answered_, kEmptyImage, kEmptyTag);
    return ListRows::tableViewNumberOfRowsInSection(table, section);
}

void SchoolNewsViewController::open(PelxSchoolNewsModel& news, int row) {
    news.hasRead = true;
    m_dbSingleton->updateSchoolNewsWithNewsId(news.newsId.value_or(0));
    // The row shows itself read the next time it is laid out; the list is not reloaded.
    if (auto shown = std::dynamic_pointer_cast<PelxSchoolNewsCell>(tableView_->cellForRowAtIndexPath({0, row})))
        shown->setSchoolNewsModel(news);
    auto reader = std::make_shared<VQNewsWebViewController>();
    reader->setHidesBottomBarWhenPushed(true);
    reader->setVqUrl(news.newsUrl.value_or(""));
    reader->navigationItem()->setTitle(kReaderTitle);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(reader, true);
    m_dbSingleton->saveClickNumByKey(kOpenClickKey);
}

void SchoolNewsViewController::scrollViewDidScroll(ui::ScrollView& sv) { pull_.scrolled(sv); }

void SchoolNewsViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) {
    pull_.endedDragging(sv);
    if (!pager_.loading()) footer_.endedDragging(sv, kPullUpThreshold);
}

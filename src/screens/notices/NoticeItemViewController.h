#pragma once
// One page of the notices tab: the stored school notifications of one kind (page 0: all),
// the most recently stored first. It shows only what the store holds: on every appearance,
// when a notification arrives, when the tab shows it and when pulled, it takes the
// student's notifications again from the list the tab's pages share (StoredNotices), which
// reads the store when it changed. A tap opens the detail and marks the notification read.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/RowsTableScreen.h"
#include "app/ScreenKit.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/TableViewController.h"
#include "screens/notices/NoticeCell.h"
#include "screens/notices/StoredNotices.h"
#include "store/DBManager.h"
#include "store/records/SchoolNotifyXMPP.h"

class PELXWebServiceHelper;

// Told by the notices tab when a page becomes the visible one.
class NoticeTabeleScrollDelegate : public virtual ui::Object {
public:
    virtual void noticeTableDidScroll(ui::ScrollView&) {}
};

class NoticeItemViewController
    : public RowsTableScreen<ui::TableViewController, ui::ListRows<const NoticeRow*, NoticeCell>>,
      public NoticeTabeleScrollDelegate {
public:
    static constexpr const char* kEmptyImage = "night_none_notification";
    static constexpr long kEmptyTag = 121;
    static constexpr const char* kNoticeReplyAllKey = "s_school_notice_reply_all";

    // The kinds of pages 1 to 5, and every page's click key.
    static const std::vector<std::string>& kinds();
    static const std::vector<std::string>& clickKeys();
    // The detail screen's type for a kind, or nothing for a kind it cannot show.
    static std::optional<int> notifyTypeForKind(const std::string& spname);

    // The page reads the session of the facade its tab hands it.
    explicit NoticeItemViewController(std::shared_ptr<PELXWebServiceHelper> facade,
                                      ui::TableViewStyle style = ui::TableViewStyle::Plain);
    ~NoticeItemViewController() override;

    int pageNum() const { return pageNum_; }
    void setPageNum(int n) { pageNum_ = n; }
    // The list this page takes its rows from, shared with the other pages of its tab; set
    // before the view loads (a page without one reads on its own).
    void setStoredNotices(std::shared_ptr<StoredNotices> notices) { notices_ = std::move(notices); }
    // The rows shown, in the shared list: what each row shows of its notification.
    const std::vector<const NoticeRow*>& dataArray() const { return rows().items(); }
    bool isLoading() const { return pull_.isRefreshing(); }
    const std::shared_ptr<ZEBRefreshTableHeaderView>& refreshTable() const { return pull_.header(); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void updateNotice();
    void noticeTableDidScroll(ui::ScrollView&) override { updateNotice(); }

    // The rows, and the empty-list picture while there are none.
    int tableViewNumberOfRowsInSection(ui::TableView& table, int section) override;
    void scrollViewDidScroll(ui::ScrollView& sv) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool decelerate) override;

private:
    void initialization();
    // Opens the notification a row shows, read whole from its row, and marks it read.
    void open(const NoticeRow& listed);

    int pageNum_ = 0;
    bool loadedThisTurn_ = false;  // the rows were read as the view loaded, in this turn
    std::shared_ptr<DBManager> m_dbSingleton;
    std::shared_ptr<PELXWebServiceHelper> serviceHelper;
    std::shared_ptr<StoredNotices> notices_;
    std::shared_ptr<StoredNotices::List> shown_;  // holds the rows the page's rows point to
    fnd::ObserverToken noticeObserver_;
    screenkit::PullToRefresh pull_{*this, [this] { updateNotice(); }, screenkit::PullToRefresh::Trigger::OnRelease,
                                   screenkit::PullToRefresh::Offline::Load};
};

#pragma once
// The messaging tab's root ("学习交流"): one row per conversation of the student, groups and
// people, newest first with the public account in front of the sort, read from the store's
// conversation table off the main thread. A row opens its chat (the public account: its
// member list); a long press offers to clear a conversation's history or delete a
// one-to-one conversation; pulling down asks the server for the group list again.
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/BaseViewController.h"
#include "app/MainTabbarViewController.h"
#include "app/ScreenKit.h"
#include "messaging/screens/RecentCommon.h"
#include "messaging/screens/RecentListCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ListRows.h"
#include "platform/ui/TableView.h"
#include "store/SqliteConnection.h"

class IMMainTableViewController : public BaseViewController,
                                  public ui::ListRows<RecentCommon, RecentListCell>,
                                  public ui::ActionSheetDelegate,
                                  public ui::GestureRecognizerDelegate {
public:
    static constexpr const char* kTitle = MainTabbarViewController::kTabTitles[3];
    static constexpr const char* kPublicAccountTitle = "公共账号";
    static constexpr const char* kToGroupKey = "s_interflow_to_group";
    static constexpr const char* kToPersonalKey = "s_interflow_to_personal";
    static constexpr const char* kAppearKey = "t_interflow";
    static constexpr const char* kClear = "清空记录";
    static constexpr const char* kDeleteConversation = "删除对话";
    static constexpr const char* kCancel = "取消";
    static constexpr long kGroupSheetTag = 223;
    static constexpr long kPersonSheetTag = 225;
    static constexpr double kLongPressSeconds = 1.0;
    static constexpr double kPullDelay = screenkit::PullToRefresh::kLoadDelay;
    // The group message table's one re-creation when it has an older layout and no database
    // version is stored yet.
    static constexpr const char* kDatabaseInfo = "DatabaseInfo";
    static constexpr const char* kDatabaseVersionKey = "dataBase";
    static constexpr const char* kDBVersionKey = "DBVersion";
    static constexpr const char* kGroupMsgTable = "T_GROUP_MSG";

    IMMainTableViewController();
    ~IMMainTableViewController() override;

    void awakeFromNib() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    // Rebuilds the rows off the main thread and shows them on it; any thread.
    void updateView();
    void updateTitle();
    void loadIMMainData();
    void updateGroup();
    void handleLongPress(ui::GestureRecognizer& recognizer);

    // The rows of the store in the order the list shows them (the rebuild's work).
    static std::vector<RecentCommon> rowsFrom(const std::vector<RecentContact>& rows);
    static RecentCommon recentFromRow(const RecentContact& row);
    // The sender rule of a group's last message ("张三_2012 : 你好" → "张三: 你好").
    static std::string senderRule(const std::string& content);

    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    void scrollViewDidScroll(ui::ScrollView& sv) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool decelerate) override;

    const std::vector<RecentCommon>& contents() const { return items(); }
    const std::shared_ptr<ui::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<ZEBRefreshTableHeaderView>& refreshTable() const { return pull_.header(); }

private:
    void recreateGroupMessageTable();
    void open(const RecentCommon& row);

    std::size_t selectedRow_ = 0;
    std::optional<RecentCommon> pressed_;  // the conversation a long press began on
    std::shared_ptr<ui::TableView> tableView_;
    // Rebuilds started and the one shown, so a slower older rebuild never replaces a newer one.
    std::atomic<std::uint64_t> rebuilds_{0};
    std::uint64_t shownRebuild_ = 0;
    fnd::ObserverToken groupMsgObserver_;
    std::vector<fnd::ObserverToken> observers_;
    screenkit::PullToRefresh pull_{*this, [this] { updateGroup(); }, screenkit::PullToRefresh::Trigger::OnRelease,
                                   screenkit::PullToRefresh::Offline::Load};
};

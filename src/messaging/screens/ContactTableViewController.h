#pragma once
// The group member list ("contactVctr"): the members of one group in alphabetical
// sections with an index and a search bar; tapping a member opens the one-to-one chat.
// Members come from the store; when it holds none, the room's member list is asked for
// (at most once per appearance, and not again after an answer that listed nobody) and
// the stored answer is shown when "GetGroupMemberOver" comes. Pulling down forgets the
// stored members and asks again.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/RowsTableScreen.h"
#include "app/ScreenKit.h"
#include "app/TableViewBaseViewController.h"
#include "messaging/screens/ChatRoom.h"
#include "messaging/screens/RecentListCell.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "store/SqliteConnection.h"
#include "store/records/GroupMemberXMPP.h"
#include "store/records/GroupXMPP.h"

class ContactTableViewController
    : public RowsTableScreen<TableViewBaseViewController, ui::ListRows<GroupMemberXMPP, RecentListCell>>,
      public ui::SearchDisplayDelegate {
public:
    using Members = ui::ListRows<GroupMemberXMPP, RecentListCell>;

    static constexpr const char* kToPersonalKey = "s_interflow_group_member_to_personal";
    static constexpr const char* kPlaceholder = "例如搜索\"张三\"可输入\"zs\"";
    static constexpr double kRowHeight = 65;
    static constexpr double kPullDelay = screenkit::PullToRefresh::kLoadDelay;

    ContactTableViewController();
    ~ContactTableViewController() override;

    // Set by the opener before the push.
    const std::optional<GroupXMPP>& group() const { return group_; }
    void setGroup(const GroupXMPP& group) { group_ = group; }
    const std::shared_ptr<ChatRoom>& xmppRoom() const { return xmppRoom_; }
    void setXmppRoom(std::shared_ptr<ChatRoom> room) { xmppRoom_ = std::move(room); }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void updateView();
    void loadContact();
    void updateContact();
    static std::vector<std::vector<GroupMemberXMPP>> loadSections(const std::vector<GroupMemberXMPP>& members);
    // The members whose search text is like "*text*", without regard to case or diacritics.
    static std::vector<GroupMemberXMPP> membersMatching(const std::vector<GroupMemberXMPP>& members,
                                                        const std::string& text);
    void scrollTableViewToSearchBarAnimated(bool animated);
    void openChat(const GroupMemberXMPP& member);

    // The member list's letters (the search results have none).
    std::optional<std::string> tableViewTitleForHeaderInSection(ui::TableView& table, int section) override;
    std::vector<std::string> sectionIndexTitlesForTableView(ui::TableView& table) override;
    int tableViewSectionForSectionIndexTitleAtIndex(ui::TableView& table, const std::string& title, int index) override;

    // Pull to refresh (the member list only).
    void scrollViewDidScroll(ui::ScrollView& sv) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool decelerate) override;

    // Search.
    void searchDisplayControllerWillBeginSearch(ui::SearchDisplayController&) override;
    bool searchDisplayControllerShouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                 const std::string& text) override;
    void searchDisplayControllerDidEndSearch(ui::SearchDisplayController&) override;
    void searchDisplayControllerWillShowSearchResultsTableView(ui::SearchDisplayController&,
                                                               ui::TableView& table) override;

    const std::vector<GroupMemberXMPP>& contents() const { return contents_; }
    // The members by letter; none before any came.
    const std::vector<std::vector<GroupMemberXMPP>>& sections() const;
    // The search results while a search is on.
    const std::vector<GroupMemberXMPP>* filteredContents() const { return searching_ ? &results_.items() : nullptr; }
    const std::shared_ptr<ui::SearchBar>& searchBar() const { return searchBar_; }
    const std::shared_ptr<ui::SearchDisplayController>& searchDisplay() const { return strongSearchDisplayController_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& loadingIndicator() const { return indicator_; }
    const std::shared_ptr<ZEBRefreshTableHeaderView>& refreshTable() const { return pull_.header(); }

private:
    // Both lists show a member alike.
    void describe(Members& list);
    void showIndicator(bool show);

    std::optional<GroupXMPP> group_;
    std::shared_ptr<ChatRoom> xmppRoom_;
    std::vector<GroupMemberXMPP> contents_;
    Members results_;
    bool searching_ = false;
    std::shared_ptr<ui::SearchBar> searchBar_;
    std::shared_ptr<ui::SearchDisplayController> strongSearchDisplayController_;
    std::shared_ptr<ui::ActivityIndicatorView> indicator_;
    bool sholudLoad_ = false;
    // The fetch guard: one request per appearance, none after an answer that listed nobody.
    bool fetchedThisAppearance_ = false;
    bool answeredEmpty_ = false;
    fnd::ObserverToken memberObserver_;
    screenkit::PullToRefresh pull_{*this, [this] { updateContact(); }, screenkit::PullToRefresh::Trigger::OnRelease,
                                   screenkit::PullToRefresh::Offline::Load};
};

/*
 * Shows a group's members from the store and asks the room for them when the store has none. Data
 * runs one way: updateView reads the store into contents_, loadSections spreads that over the
 * letters of the table, and a search filters the same contents_ into results_. The answer to a
 * request does not come back to its caller; it is stored, and a notification leads back to
 * updateView. The opener has to set the group before the view loads, because viewDidLoad may
 * already send the request.
 */
#include "messaging/screens/ContactTableViewController.h"

#include <algorithm>

#include "app/ChatOpening.h"
#include "app/ProgressOverlay.h"
#include "app/Scenes.h"
#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "messaging/XMPPXmlManager.h"
#include "messaging/screens/ChatState.h"
#include "messaging/screens/RecentCommon.h"
#include "messaging/screens/RecentListCell.h"
#include "platform/foundation/Predicate.h"
#include "platform/ui/Application.h"
#include "platform/ui/IndexedCollation.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

ContactTableViewController::ContactTableViewController() {
    describe(rows());
    describe(results_);
}

ContactTableViewController::~ContactTableViewController() = default;

void ContactTableViewController::describe(Members& list) {
    list.setReuseIdentifier(RecentListCell::kIdentifier);
    list.setMake([](ui::TableView&, const std::string&) { return std::make_shared<RecentListCell>(); });
    list.setConfigure([](RecentListCell& cell, const GroupMemberXMPP& member, int) {
        // The cell draws conversations, not members, so each member is wrapped as a one-to-one
        // conversation with its user id as the partner.
        RecentCommon recent;
        recent.name = member.cname;
        recent.toID = member.umcid;
        recent.detail = member.lastmsg;
        recent.type = RecentCommon::kPersonConversation;
        cell.setRecentCommonObject(recent);
        cell.setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    });
    list.setRowHeight(kRowHeight);
    list.setTap([this](const GroupMemberXMPP& member, int) { openChat(member); }, false);
}

const std::vector<std::vector<GroupMemberXMPP>>& ContactTableViewController::sections() const {
    // Static, because the function returns a reference that must stay valid after the call.
    static const std::vector<std::vector<GroupMemberXMPP>> none;
    // The sections are made only from members that came.
    return contents_.empty() ? none : rows().sections();
}

std::vector<std::vector<GroupMemberXMPP>> ContactTableViewController::loadSections(
    const std::vector<GroupMemberXMPP>& members) {
    const auto& collation = ui::LocalizedIndexedCollation::currentCollation();
    // One section for each collation title, empty ones included: a section's position here must
    // equal the collation's section number, which the header titles rely on.
    std::vector<std::vector<GroupMemberXMPP>> sections(collation.sectionTitles().size());
    // Members are placed by search text, not by name: "zs zhangsan 张三" is filed by its leading
    // "zs". A member without search text is filed as an empty string.
    for (const auto& m : members)
        sections[static_cast<std::size_t>(collation.sectionForText(m.information.value_or("")))].push_back(m);
    // The sort is stable, so members with equal search texts keep the order the store gave them.
    for (auto& section : sections)
        std::stable_sort(section.begin(), section.end(), [&](const GroupMemberXMPP& a, const GroupMemberXMPP& b) {
            return collation.precedes(a.information.value_or(""), b.information.value_or(""));
        });
    return sections;
}

std::vector<GroupMemberXMPP> ContactTableViewController::membersMatching(const std::vector<GroupMemberXMPP>& members,
                                                                         const std::string& text) {
    std::vector<GroupMemberXMPP> out;
    // The stars let the text match anywhere: "zs" becomes "*zs*" and finds "zs zhangsan 张三". An
    // empty text becomes "**", which keeps every member.
    const std::string pattern = "*" + text + "*";
    for (const auto& m : members)
        if (fnd::likeMatches(m.information.value_or(""), pattern,
                             {.caseInsensitive = true, .diacriticInsensitive = true}))
            out.push_back(m);
    return out;
}

// ---------------------------------------------------------------- life cycle

void ContactTableViewController::viewDidLoad() {
    TableViewBaseViewController::viewDidLoad();
    auto table = tableView();
    table->setShowsHorizontalScrollIndicator(true);
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(pelxBackgroundColor());
    table->setSectionIndexBackgroundColor(ui::Color::clear());
    table->setSectionIndexColor(pelxThemeColor());

    searchBar_ = std::make_shared<ui::SearchBar>(ui::Rect{0, 0, table->bounds().width(), 44});
    searchBar_->setPlaceholder(kPlaceholder);
    table->setTableHeaderView(searchBar_);
    strongSearchDisplayController_ = std::make_shared<ui::SearchDisplayController>(searchBar_, this);
    strongSearchDisplayController_->setDelegate(this);
    // results_ is both data source and delegate of the results table, so its rows and taps bypass
    // this screen's own table callbacks.
    strongSearchDisplayController_->setSearchResultsDataSource(&results_);
    strongSearchDisplayController_->setSearchResultsDelegate(&results_);
    auto results = strongSearchDisplayController_->searchResultsTableView();
    results->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    results->setBackgroundColor(pelxBackgroundColor());

    const ui::Rect b = view()->bounds();
    // The pull header is as large as the view and sits directly above the first row: in a view 480
    // high it spans -480 to 0, out of sight until the table is pulled down.
    pull_.attachTo(table, ui::Rect{0, -b.height(), b.width(), b.height()});

    memberObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kGetGroupMemberOver,
        screenkit::bound(
            *this,
            [](ContactTableViewController& s, const fnd::Notification&) {
                // The notification itself is not read; the store, queried again for this group,
                // tells what came. answeredEmpty_ must be set before updateView, which calls
                // loadContact on an empty store and could otherwise send the same request again.
                if (!s.group_) return;
                // An answer that left this group without members is not asked again by itself.
                s.answeredEmpty_ =
                    s.m_dbSingleton->queryGroupMember(static_cast<std::int32_t>(s.group_->groupid)).empty();
                s.updateView();
            }),
        fnd::Delivery::MainQueue);
    // Makes the first viewWillAppear fill the list. Later appearances skip that, and the list then
    // changes only through the observer above.
    sholudLoad_ = true;
    showIndicator(true);
    // Asks early when nothing is stored. The updateView of the first appearance then finds
    // fetchedThisAppearance_ set and sends no second request; if the chat was not connected here,
    // the flag is still clear and that call tries again.
    if (group_ && m_dbSingleton->queryGroupMember(static_cast<std::int32_t>(group_->groupid)).empty()) loadContact();
}

void ContactTableViewController::viewWillAppear(bool animated) {
    TableViewBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setToolbarHiddenAnimated(true, false);
    if (sholudLoad_) {
        sholudLoad_ = false;
        updateView();
    }
}

void ContactTableViewController::viewWillDisappear(bool animated) {
    TableViewBaseViewController::viewWillDisappear(animated);
    screenkit::showNetworkIndicator(false);
}

void ContactTableViewController::viewDidDisappear(bool animated) {
    TableViewBaseViewController::viewDidDisappear(animated);
    // Allows one more request at the next appearance. answeredEmpty_ is left alone, so an answer
    // without members holds across appearances until the student pulls down.
    fetchedThisAppearance_ = false;
    ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
}

void ContactTableViewController::showIndicator(bool show) {
    if (!show) {
        if (indicator_) indicator_->removeFromSuperview();
        indicator_.reset();
        return;
    }
    // At most one spinner exists; showing it again keeps the running one.
    if (indicator_) return;
    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    indicator_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    indicator_->setColor(ui::Color::white(0.5));
    // Centred across the screen, with its middle 40 points above the screen's: on 320 by 568 the
    // 30-point square starts at x 145 and y 229.
    indicator_->setFrame({(screen.width() - 30) / 2, screen.height() / 2 - 40 - 15, 30, 30});
    indicator_->startAnimating();
    view()->addSubview(indicator_);
}

// ---------------------------------------------------------------- loading

void ContactTableViewController::updateView() {
    // A group without a name counts as no group: nothing is read or requested.
    if (!group_ || !group_->groupname) return;
    auto members = m_dbSingleton->queryGroupMember(static_cast<std::int32_t>(group_->groupid));
    // An empty store leaves contents_ and the table as they are, so after a pull the old members
    // stay visible until new ones are stored.
    if (members.empty()) {
        loadContact();
        return;
    }
    contents_ = std::move(members);
    rows().setSections(loadSections(contents_));
    showIndicator(false);
    tableView()->reloadData();
    ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
}

void ContactTableViewController::loadContact() {
    if (!group_ || !screenkit::chatConnected()) return;
    if (fetchedThisAppearance_ || answeredEmpty_) return;
    // Set only once the checks have passed, so an attempt without a connection does not use up
    // this appearance's request.
    fetchedThisAppearance_ = true;
    screenkit::showNetworkIndicator(true);
    // A room of its own for the request: the screen does not keep it, the opener's join of
    // the room (its xmppRoom) stays.
    ChatRoom room(group_->groupid);
    // The join goes out before the list request. The room gets no delegate, and its destructor
    // only takes it off the dispatcher without sending a leave.
    room.joinRoomUsingNickname(group_->myNickName.value_or(""));
    room.fetchMembersList();
}

void ContactTableViewController::updateContact() {
    if (group_) m_dbSingleton->deleteGroupMember(group_->groupid);
    // The student asked: one more request, whatever the last answer was.
    fetchedThisAppearance_ = false;
    // loadContact returns early on either flag, so both are cleared before the call.
    answeredEmpty_ = false;
    loadContact();
    // The header closes without waiting for an answer; the observer redraws the list when one is
    // stored.
    if (pull_.isRefreshing()) pull_.finish();
}

// ---------------------------------------------------------------- lists

std::optional<std::string> ContactTableViewController::tableViewTitleForHeaderInSection(ui::TableView&, int section) {
    // A letter without members has no first row and so gets no header, though its section exists.
    if (!rows().itemAt({section, 0})) return std::nullopt;
    return ui::LocalizedIndexedCollation::currentCollation().sectionTitles()[static_cast<std::size_t>(section)];
}

std::vector<std::string> ContactTableViewController::sectionIndexTitlesForTableView(ui::TableView&) {
    // The search symbol comes first, so each letter stands one place later here than in the
    // collation's own list. The index lookup below has to allow for that.
    std::vector<std::string> titles{ui::kTableViewIndexSearch};
    const auto& letters = ui::LocalizedIndexedCollation::currentCollation().sectionIndexTitles();
    titles.insert(titles.end(), letters.begin(), letters.end());
    return titles;
}

int ContactTableViewController::tableViewSectionForSectionIndexTitleAtIndex(ui::TableView&, const std::string& title,
                                                                            int index) {
    // The search symbol belongs to no section: the table is scrolled to the bar directly and -1 is
    // returned.
    if (title == ui::kTableViewIndexSearch) {
        scrollTableViewToSearchBarAnimated(false);
        return -1;
    }
    return ui::LocalizedIndexedCollation::currentCollation().sectionForSectionIndexTitleAtIndex(index) - 1;
}

void ContactTableViewController::scrollTableViewToSearchBarAnimated(bool animated) {
    // The bar is the table's header view, so its frame is already in the table's coordinates.
    tableView()->scrollRectToVisible(searchBar_->frame(), animated);
}

void ContactTableViewController::openChat(const GroupMemberXMPP& member) {
    m_dbSingleton->saveClickNumByKey(kToPersonalKey);
    // Falls back to the named storyboard when this screen was not itself made from one.
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName(scenes::kStoryboard);
    auto vc = board->instantiateViewControllerWithIdentifier(scenes::kMessageTableView);
    // The chat is reached only through ChatOpening. A scene that does not implement it is not
    // pushed, though the click has been counted by then.
    auto* chat = dynamic_cast<ChatOpening*>(vc.get());
    if (!chat) return;
    vc->setHidesBottomBarWhenPushed(true);
    // Conversation kind and partner are handed over before the push, so the chat has them when it
    // appears.
    chat->setGroupType(ChatOpening::kOneToOne);
    chat->setM_groupMember(member);
    vc->setTitle(member.cname.value_or(""));
    m_dbSingleton->deleteHeadLineNewByUmcidToumcid(chatscreens::userId(), static_cast<std::int32_t>(member.umcid));
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(vc, true);
}

// ---------------------------------------------------------------- pull to refresh

void ContactTableViewController::scrollViewDidScroll(ui::ScrollView& sv) {
    // Only the member table moves the pull header; any other scroll view reporting here is
    // ignored.
    if (&sv == tableView().get()) pull_.scrolled(sv);
}

void ContactTableViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) {
    if (&sv == tableView().get()) pull_.endedDragging(sv);
}

// ---------------------------------------------------------------- search

void ContactTableViewController::searchDisplayControllerWillBeginSearch(ui::SearchDisplayController&) {
    searching_ = true;
    // Until a text is typed, the results hold all members.
    results_.setItems(contents_);
}

bool ContactTableViewController::searchDisplayControllerShouldReloadTableForSearchString(ui::SearchDisplayController&,
                                                                                         const std::string& text) {
    // Filters contents_ rather than the previous results, so shortening "zs" to "z" brings members
    // back. The rows are replaced before true asks for the reload.
    results_.setItems(membersMatching(contents_, text));
    return true;
}

void ContactTableViewController::searchDisplayControllerDidEndSearch(ui::SearchDisplayController&) {
    // From here filteredContents() gives null again, and the copied members are dropped.
    searching_ = false;
    results_.setItems({});
}

void ContactTableViewController::searchDisplayControllerWillShowSearchResultsTableView(ui::SearchDisplayController&,
                                                                                       ui::TableView& table) {
    // Styles the table handed in, so the look holds even if it is not the one styled in
    // viewDidLoad.
    table.setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table.setBackgroundColor(pelxBackgroundColor());
}

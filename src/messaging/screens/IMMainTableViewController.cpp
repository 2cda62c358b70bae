/*
 * Shows the list of recent conversations and opens, clears or deletes them. The database is the
 * source of the list: notifications, the screen's appearing and the sheet's actions all lead to
 * updateView, which queries in the background, shapes the rows with rowsFrom and swaps them in. A
 * tap goes to open, which prepares the chat or member screen and pushes it. A long press remembers
 * the conversation in pressed_ and shows a sheet, whose answer changes the database and starts
 * another rebuild.
 */
#include "messaging/screens/IMMainTableViewController.h"

#include <algorithm>

#include "app/AppAlerts.h"
#include "app/ChatOpening.h"
#include "app/ProgressOverlay.h"
#include "app/Scenes.h"
#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "messaging/XMPPXmlManager.h"
#include "messaging/screens/ChatRoom.h"
#include "messaging/screens/ChatState.h"
#include "messaging/screens/ContactTableViewController.h"
#include "messaging/screens/RecentListCell.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "store/SessionStore.h"
#include "store/StoreSchema.h"
#include "store/records/GroupMemberXMPP.h"
#include "store/records/GroupXMPP.h"

namespace {

// Prefers the storyboard the controller came from and falls back to the shared one when it has
// none.
std::shared_ptr<ui::Storyboard> boardOf(const ui::ViewController& vc) {
    return vc.storyboard() ? vc.storyboard() : ui::Storyboard::storyboardWithName(scenes::kStoryboard);
}

}  // namespace

IMMainTableViewController::IMMainTableViewController() {
    setReuseIdentifier(RecentListCell::kIdentifier);
    setMake([this](ui::TableView&, const std::string&) {
        auto cell = std::make_shared<RecentListCell>();
        // One recogniser per cell, however often the cell is reused.
        auto press = std::make_shared<ui::LongPressGestureRecognizer>(
            this, [this](ui::GestureRecognizer& g) { handleLongPress(g); });
        press->setMinimumPressDuration(kLongPressSeconds);
        press->setDelegate(this);
        cell->addGestureRecognizer(press);
        return cell;
    });
    setConfigure([](RecentListCell& cell, const RecentCommon& row, int) { cell.setRecentCommonObject(row); });
    setRowHeight(RecentListCell::kRowHeight);
    setTap([this](const RecentCommon& row, int) { open(row); }, false);
}
IMMainTableViewController::~IMMainTableViewController() = default;

// ---------------------------------------------------------------- rows

std::string IMMainTableViewController::senderRule(const std::string& content) {
    const std::string sender = content.substr(0, content.find(':'));
    if (sender == "我") return content;
    const auto underscore = sender.find('_');
    // An empty sender must not reach the loop below: it would match at every position without
    // moving forward, and the loop would not end.
    if (underscore == std::string::npos || sender.empty()) return content;
    const std::string name = sender.substr(0, underscore);
    std::string out;
    for (std::size_t at = 0;;) {
        const auto next = content.find(sender, at);
        if (next == std::string::npos) {
            out += content.substr(at);
            return out;
        }
        out += content.substr(at, next - at) + name;
        // Continues behind the replaced sender, so the name just written is not searched again.
        at = next + sender.size();
    }
}

// Copies a stored row into the form the cells and open use. The detail has already passed through
// senderRule, and it stays unset when the row has no content.
RecentCommon IMMainTableViewController::recentFromRow(const RecentContact& row) {
    RecentCommon r;
    r.name = row.name;
    r.toID = row.toumcid;
    if (row.content) r.detail = senderRule(*row.content);
    r.type = row.type;
    r.sendtime = row.sendtime;
    r.btype = row.btype;
    r.newmsgflag = row.newmsgcount;
    r.myNickNameInRoom = row.mynickname;
    return r;
}

// Rows with no name or an empty one are left out, so the list can be shorter than the query's
// result.
std::vector<RecentCommon> IMMainTableViewController::rowsFrom(const std::vector<RecentContact>& rows) {
    std::vector<RecentCommon> list;
    for (const auto& row : rows) {
        RecentCommon r = recentFromRow(row);
        if (r.name && !r.name->empty()) list.push_back(std::move(r));
    }
    // The public account goes in front; the sort keeps it there among rows of equal time.
    auto pub = std::find_if(list.begin(), list.end(), [](const RecentCommon& r) { return r.btype == 3; });
    // This is a swap, so the row that was first takes the public account's old place until the
    // sort below.
    if (pub != list.end()) std::iter_swap(list.begin(), pub);
    std::stable_sort(list.begin(), list.end(), [](const RecentCommon& a, const RecentCommon& b) {
        // Newest first, compared as text, so the order follows the times only where their written
        // form sorts the same way. A row without a time counts as "" and goes last. The public
        // account gets no lead over newer rows: at "10:00" it stands below a row of "10:05".
        return a.sendtime.value_or("") > b.sendtime.value_or("");
    });
    return list;
}

// ---------------------------------------------------------------- life cycle

void IMMainTableViewController::awakeFromNib() {
    BaseViewController::awakeFromNib();
    setTabBarItem(MainTabbarViewController::tabItem(3));
    if (auto tabs = tabBarController()) tabs->tabBar()->setTintColor(pelxThemeGreenColor());
    // This observer is added before the view is loaded, so updateView can run while there is no
    // table yet; its completion checks tableView_ for that reason.
    groupMsgObserver_ = fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kReceiveGroupMsg,
        screenkit::bound(*this, [](IMMainTableViewController& s, const fnd::Notification&) { s.updateView(); }),
        fnd::Delivery::MainQueue);
}

// Does its work only while the user defaults hold no database version. If the property list or the
// creation statement is missing it returns without storing one, so the next load of the view tries
// again.
void IMMainTableViewController::recreateGroupMessageTable() {
    const auto info = fnd::readPropertyList(fnd::Paths::resources() + "/" + kDatabaseInfo + ".plist");
    if (!info) return;
    const fnd::Value version = (*info)[kDatabaseVersionKey];
    auto& defaults = fnd::UserDefaults::standard();
    // Only the presence of a stored version counts; its value is not compared with the bundle's.
    if (!defaults.object(kDBVersionKey).isAbsent()) return;
    const char* statement = StoreSchema::creationFormat(kGroupMsgTable);
    if (!statement) return;
    // Only a table of an older layout is made anew: one this client made holds the group
    // messages received since the login.
    if (!m_dbSingleton->tableHasCurrentColumns(kGroupMsgTable)) {
        // Dropping and creating share one transaction, so that the table is not left dropped
        // without its replacement.
        m_dbSingleton->inTransaction([&](SqliteConnection&) {
            m_dbSingleton->dropTable(kGroupMsgTable);
            m_dbSingleton->createOtherTableTable(statement, kGroupMsgTable);
            return true;
        });
    }
    // Stored last, and also when the table was already current, which ends the check for later
    // loads.
    defaults.set(kDBVersionKey, version);
}

void IMMainTableViewController::viewDidLoad() {
    BaseViewController::viewDidLoad();
    if (auto tabs = tabBarController()) tabs->tabBar()->setTintColor(pelxThemeGreenColor());
    recreateGroupMessageTable();

    const ui::Rect screen = ui::Screen::mainScreen().bounds();
    tableView_ = std::make_shared<ui::TableView>(ui::Rect{0, 0, screen.width(), screen.height() - 113});
    tableView_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    tableView_->setBackgroundColor(pelxBackgroundColor());
    tableView_->setDataSource(this);
    tableView_->setDelegate(this);
    view()->addSubview(tableView_);

    const ui::Rect f = tableView_->frame();
    // The pull view has the table's size and lies directly above its first row, out of sight until
    // the list is pulled down.
    pull_.attachTo(tableView_, ui::Rect{0, -f.height(), f.width(), f.height()});

    tabBarItem()->setTitle(kTitle);
    // Each of these can change what the database query returns, so each starts a full rebuild. A
    // change of the connection state, observed below, does not touch the rows.
    for (const char* name :
         {notification::kReceiveHeadlineMsg, notification::kGetGroupListOver, notification::kRecentChanged})
        observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
            name,
            screenkit::bound(*this, [](IMMainTableViewController& s, const fnd::Notification&) { s.updateView(); }),
            fnd::Delivery::MainQueue));
    observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(
        notification::kXMPPStateChange,
        screenkit::bound(*this, [](IMMainTableViewController& s, const fnd::Notification&) { s.updateTitle(); }),
        fnd::Delivery::MainQueue));
}

void IMMainTableViewController::viewWillAppear(bool animated) {
    BaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setToolbarHiddenAnimated(true, false);
    // Rebuilding on each appearance picks up what changed while another screen was in front, such
    // as the new-message entries that open deletes.
    updateView();
    ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
}

void IMMainTableViewController::viewDidAppear(bool animated) {
    BaseViewController::viewDidAppear(animated);
    m_dbSingleton->saveClickNumByKey(kAppearKey);
    // Draws the rows already held; the rebuild begun in viewWillAppear brings its own reload when
    // it finishes.
    tableView_->reloadData();
    if (screenkit::chatConnected()) tableView_->setTableHeaderView(nullptr);
    else AppAlerts::showNetDisconnetAlertInView(view());
}

// ---------------------------------------------------------------- rebuild

void IMMainTableViewController::updateView() {
    const std::uint64_t rebuild = ++rebuilds_;
    const auto user = chatscreens::user();
    const std::int64_t umcid = user ? user->umcid : 0;
    const SessionStore store(DBManager::sharedInstance(), user ? user->session : SessionToken());
    // The user's id and the store are captured by value, so the background work does not read the
    // current user or this controller.
    screenkit::loadInBackground(
        *this, [umcid, store] { return rowsFrom(store.queryRecentContactByUmcid(umcid)); },
        [rebuild](IMMainTableViewController& s, std::vector<RecentCommon> list) {
            // Queries may finish out of order. If rebuild 2 lands before rebuild 1, shownRebuild_
            // is 2 and the older result is dropped; if 1 lands first it is shown and then
            // replaced.
            if (rebuild < s.shownRebuild_) return;
            s.shownRebuild_ = rebuild;
            s.setItems(std::move(list));
            if (s.tableView_) s.tableView_->reloadData();
            ProgressOverlay::hideHUDForViewControllerAnimated(s, true);
        });
}

// Changes no title: it only shows the disconnected notice, and does nothing while online.
void IMMainTableViewController::updateTitle() {
    if (!screenkit::online()) AppAlerts::showNetDisconnetAlertInView(view());
}

void IMMainTableViewController::loadIMMainData() {
    if (!screenkit::online()) {
        AppAlerts::showNetDisconnetAlertInView(view());
    } else if (!screenkit::chatConnected()) {
        serviceHelper->showXMPPOfflineAlert();
    } else {
        // The stored groups are deleted only after both connection checks have passed, so a
        // refresh while offline keeps them.
        m_dbSingleton->deleteGroupByUmcid(chatscreens::userId());
        XMPPXmlManager::getGroupList();
    }
}

void IMMainTableViewController::updateGroup() {
    loadIMMainData();
    // The pull is ended right after loadIMMainData returns, whichever of its three cases was
    // taken.
    if (pull_.isRefreshing()) pull_.finish();
}

// ---------------------------------------------------------------- the list

void IMMainTableViewController::open(const RecentCommon& row) {
    auto nav = navigationController();
    auto board = boardOf(*this);
    auto chatScreen = board->instantiateViewControllerWithIdentifier(scenes::kMessageTableView);
    if (chatScreen) chatScreen->setHidesBottomBarWhenPushed(true);
    // The chat screen is reached through the ChatOpening interface. The pointer is null when the
    // scene is missing or does not implement it, and the branches below that need a chat then
    // return without pushing.
    auto* chat = dynamic_cast<ChatOpening*>(chatScreen.get());
    const std::int64_t me = chatscreens::userId();

    // A row of neither conversation type pushes nothing.
    if (row.type == RecentCommon::kGroupConversation) {
        m_dbSingleton->saveClickNumByKey(kToGroupKey);
        GroupXMPP group;
        group.groupid = static_cast<std::int32_t>(row.toID);
        group.groupname = row.name;
        group.intr = row.detail;
        group.btype = row.btype;
        group.myNickName = row.myNickNameInRoom;
        // A group row with id 0 opens the member list instead of a chat, so it needs no
        // ChatOpening. This test goes by toID, while rowsFrom picks out the public account by
        // btype 3.
        if (row.toID == 0) {
            auto members = std::dynamic_pointer_cast<ContactTableViewController>(
                board->instantiateViewControllerWithIdentifier(scenes::kContactVctr));
            if (!members) return;
            members->navigationItem()->setTitle(kPublicAccountTitle);
            members->setHidesBottomBarWhenPushed(true);
            members->setGroup(group);
            // The member screen holds the room before the join starts. A row without a nickname
            // joins with an empty one.
            auto room = std::make_shared<ChatRoom>(group.groupid);
            members->setXmppRoom(room);
            room->joinRoomUsingNickname(row.myNickNameInRoom.value_or(""));
            members->navigationItem()->setTitle(kPublicAccountTitle);
            if (nav) nav->pushViewControllerAnimated(members, true);
            ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
            return;
        }
        if (!chat) return;
        chatScreen->setTitle(row.name.value_or(""));
        chat->setGroupType(ChatOpening::kGroup);
        chat->setM_group(group);
        // Opening the conversation removes its new-message entries, so the rebuild on return reads
        // the row without them.
        m_dbSingleton->deleteGroupMsgNewByUmcidGroupid(me, group.groupid);
        if (nav) nav->pushViewControllerAnimated(chatScreen, true);
    } else if (row.type == RecentCommon::kPersonConversation) {
        m_dbSingleton->saveClickNumByKey(kToPersonalKey);
        if (!chat) return;
        chat->setGroupType(ChatOpening::kOneToOne);
        GroupMemberXMPP partner;
        partner.cname = row.name;
        partner.umcid = row.toID;
        // This is the row's preview, with the sender already shortened by senderRule, not the
        // stored content.
        partner.lastmsg = row.detail;
        chat->setM_groupMember(partner);
        chatScreen->setTitle(partner.cname.value_or(""));
        m_dbSingleton->deleteHeadLineNewByUmcidToumcid(me, row.toID);
        if (nav) nav->pushViewControllerAnimated(chatScreen, true);
    }
}

// ---------------------------------------------------------------- long press

void IMMainTableViewController::handleLongPress(ui::GestureRecognizer& recognizer) {
    // A long press reports further states as the finger moves and lifts; without this test one
    // press would show several sheets.
    if (recognizer.state() != ui::GestureState::Began) return;
    // The position is taken in the table's own coordinates, so it stays right when the list is
    // scrolled. A press below the last row finds no item and ends here.
    const auto ip = tableView_->indexPathForRowAtPoint(recognizer.locationInView(tableView_.get()));
    const RecentCommon* pressed = ip ? itemAt(*ip) : nullptr;
    if (!pressed) return;
    selectedRow_ = static_cast<std::size_t>(ip->row);
    const RecentCommon& row = *pressed;
    std::shared_ptr<ui::ActionSheet> sheet;
    if (row.type == RecentCommon::kGroupConversation) {
        // A group can only be cleared, and clearing is button 0. The person's sheet adds deletion
        // of the conversation as button 1. The tags tell actionSheetClickedButtonAtIndex which
        // sheet was answered.
        sheet = std::make_shared<ui::ActionSheet>("", this, kCancel, kClear);
        sheet->setTag(kGroupSheetTag);
    } else if (row.type == RecentCommon::kPersonConversation) {
        sheet = std::make_shared<ui::ActionSheet>("", this, kCancel, kClear,
                                                  std::vector<std::string>{kDeleteConversation});
        sheet->setTag(kPersonSheetTag);
    } else {
        return;
    }
    // The conversation pressed is the one acted on, whatever the list shows meanwhile.
    pressed_ = row;
    if (auto tabs = tabBarController()) sheet->showFromTabBar(tabs->tabBar());
    else sheet->showInView(view());
}

void IMMainTableViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    // Cancelling leaves pressed_ set, and the next long press on a conversation overwrites it.
    if (!pressed_ || buttonIndex == sheet.cancelButtonIndex()) return;
    const RecentCommon row = *pressed_;
    // The row is copied first and then released, so a second answer without a new press does
    // nothing.
    pressed_.reset();
    const std::int64_t me = chatscreens::userId();
    const std::int32_t id = static_cast<std::int32_t>(row.toID);
    if (sheet.tag() == kGroupSheetTag && buttonIndex == 0) {
        m_dbSingleton->deleteGroupMsgByGroupid(id);
        m_dbSingleton->deleteGroupMsgNewByUmcidGroupid(me, id);
    } else if (sheet.tag() == kPersonSheetTag && (buttonIndex == 0 || buttonIndex == 1)) {
        // Both person buttons delete the messages, the new-message entries and the stored last
        // message. Only button 1 also deletes the recent contact, so after button 0 the
        // conversation keeps its place in the list.
        m_dbSingleton->deleteHeadLineMsgWithSomeOne(me, id);
        if (buttonIndex == 1) m_dbSingleton->deleteRecentContactToUmcidType(me, id, RecentCommon::kPersonConversation);
        m_dbSingleton->deleteHeadLineNewByUmcidToumcid(me, id);
        m_dbSingleton->setGroupMemberLastMsgUmcid(std::string(), id);
    } else {
        return;
    }
    // The rows held are not edited; the list is read again from the changed database. An
    // unexpected button or tag has returned above, with nothing to reload.
    updateView();
}

// ---------------------------------------------------------------- pull to refresh

void IMMainTableViewController::scrollViewDidScroll(ui::ScrollView& sv) { pull_.scrolled(sv); }

// The table reports its scrolling to this controller as its delegate, so pull_ depends on both
// calls being passed on. Whether the list goes on decelerating is ignored.
void IMMainTableViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) {
    pull_.endedDragging(sv);
}

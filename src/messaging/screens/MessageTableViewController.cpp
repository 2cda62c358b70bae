/*
 * Runs one chat, with a person or a group, on top of the local store. Rows are read from the
 * store, turned into MsgContent and kept oldest first in contents_, which the table callbacks
 * index by row. News from the network arrives as notifications, and their handlers read the store
 * again instead of taking data from them. Sending goes the same way: the message is stored, handed
 * to XMPPXmlManager and then shown by a reload. groupType_ chooses the path nearly everywhere, and
 * the observers and the group's room exist only between viewDidAppear and viewWillDisappear.
 */
#include "messaging/screens/MessageTableViewController.h"

#include <algorithm>

#include "app/ProgressOverlay.h"
#include "app/Scenes.h"
#include "common/Notifications.h"
#include "common/widgets/HexStringToColor.h"
#include "facade/PELXWebServiceHelper.h"
#include "messaging/XMPPXmlManager.h"
#include "messaging/screens/ChatState.h"
#include "messaging/screens/ContactTableViewController.h"
#include "messaging/screens/FaceCodes.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Pasteboard.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Toolbar.h"
#include "platform/xmpp/Stanza.h"

using fnd::leadingInteger;

namespace {

// Folds a stored state to the three the cell knows: 1 and 2 pass, everything else becomes 0, which
// an own message shows as a spinner.
std::int64_t stateOf(std::int64_t state) { return state == 1 || state == 2 ? state : 0; }

// The sender's name as the group's rows show it: the part before its first "_".
std::string shortName(const std::string& name) { return name.substr(0, name.find('_')); }

// The fields of a group row shared by both page rules; `content` by the rule for rows
// of other members.
MsgContent groupContent(const GroupMsgXMPP& row) {
    // msgID stays unset here. latestGroupContent adds it, and its absence later tells
    // deleteMessage that a row came from an older page.
    MsgContent m;
    m.sendtime = row.sendtime;
    m.type = row.sendOrReceive == 1 ? 1 : 0;
    m.state = stateOf(row.groupMsgState);
    m.deleteId = row.dataid;
    m.timeOrder = row.timeOrder;
    if (row.senderid) m.sender = std::to_string(*row.senderid);
    // With a name the text carries it in front: "张三_2012" and "你好" give "张三:你好". Without one the
    // content is taken as it is, unset included.
    m.senderName = row.senderName;
    if (m.senderName) m.content = shortName(*m.senderName) + ":" + row.content.value_or("");
    else m.content = row.content;
    return m;
}

}  // namespace

MessageTableViewController::MessageTableViewController() = default;
MessageTableViewController::~MessageTableViewController() = default;

// ---------------------------------------------------------------- rows of the store

MsgContent MessageTableViewController::headlineContent(const HeadLineXMPP& row, std::int64_t partner) {
    // The sender is set to the partner even on own rows; the cell reads it only for messages of
    // type 0. The row's message id goes into deleteId, and msgID stays unset.
    MsgContent m;
    m.sender = std::to_string(partner);
    m.content = row.content;
    m.sendtime = row.sendtime;
    m.type = row.sendOrReceive == 1 ? 1 : 0;
    m.state = stateOf(row.headLineState);
    m.deleteId = row.msgid;
    m.timeOrder = row.timeOrder;
    return m;
}

// Turns a row of the newest page into a shown message, or into nothing when the user removed it.
// Unlike an older page's row it carries the message id, by which rowOf finds it again after its
// data id has changed.
std::optional<MsgContent> MessageTableViewController::latestGroupContent(const GroupMsgXMPP& row) {
    MsgContent m = groupContent(row);
    m.msgID = row.msgid;
    m.msgState = row.msgState;
    if (m.msgState == 0) return std::nullopt;
    if (m.type == 1) {
        // The user's own row: its text as sent, its read count apart.
        m.content = row.content;
        // Kept out of content, so that copying or resending the message does not take the count
        // along; shownText joins the two for display.
        m.receiveCount = row.receivecount;
    }
    return m;
}

std::optional<MsgContent> MessageTableViewController::olderGroupContent(const GroupMsgXMPP& row) {
    // A message the user removed stays stored (the server's copy is known by it) and shown
    // on no page.
    if (row.msgState == 0) return std::nullopt;
    // Carries no msgID, so deleting such a row goes by its data id.
    return groupContent(row);
}

std::string MessageTableViewController::shownText(const MsgContent& message) {
    // A text "你好" with the count "3" is shown as "你好 3". Both the measuring and the cell take
    // their text from here; if they differed, the bubble would not fit its words.
    std::string text = message.content.value_or("");
    if (message.receiveCount && !message.receiveCount->empty()) text += " " + *message.receiveCount;
    return text;
}

// ---------------------------------------------------------------- life cycle

void MessageTableViewController::viewDidLoad() {
    TableViewBaseViewController::viewDidLoad();
    sizeList_.clear();
    isFirstShowKeyboard_ = true;
    auto table = tableView();
    table->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table->setBackgroundColor(ui::Color::white());

    const ui::Rect b = view()->bounds();
    // The header sits one full height above the first row, so it comes into sight only when the
    // list is pulled down past its top.
    pull_.attachTo(table, ui::Rect{0, -b.height(), b.width(), b.height()});

    auto tap = std::make_shared<ui::TapGestureRecognizer>(this, [this](ui::GestureRecognizer&) { clickBackGround(); });
    // The tap closes the keyboard but still reaches the rows and buttons beneath it.
    tap->setCancelsTouchesInView(false);
    view()->addGestureRecognizer(tap);

    // Zero means "not recorded yet": scrollViewForKeyboardUp stores the bar's resting place the
    // first time it runs.
    originTableViewY_ = 0;
    originToolBarY_ = 0;
    serviceHelper->setInIMTab(1);

    if (groupType_ == kGroup) {
        auto member = std::make_shared<ui::BarButtonItem>(ui::Image::named(kMemberButtonImage),
                                                          ui::BarButtonItemStyle::Bordered, this,
                                                          [this](ui::BarButtonItem&) { clickUpdateMessage(); });
        member->setTitle(kMemberButtonLabel);
        member->setTintColor(pelxThemeGreenColor());
        navigationItem()->setRightBarButtonItem(member);
    }
    buildInputBar();
}

void MessageTableViewController::buildInputBar() {
    // Builds the controls and hands them over as this screen's toolbar items. They become visible
    // in viewDidAppear, which puts them into the navigation controller's bar.
    faceButton_ = std::make_shared<ui::Button>(ui::Rect{9, 0, 33, 33}, ui::ButtonType::Custom);
    faceButton_->setImageForState(ui::Image::named(kFaceKeyImage), ui::ControlStateNormal);
    faceButton_->setAccessibilityLabel(kFaceKeyLabel);
    faceButton_->addTarget(
        this, [this](ui::Control&) { clickFaceMessage(); }, ui::ControlEventTouchUpInside);

    textField_ = std::make_shared<ui::TextField>(ui::Rect{70, 9, 190, 33});
    textField_->setContentVerticalAlignment(ui::ContentVerticalAlignment::Center);
    textField_->setBackground(ui::Image::named(kFieldBackground));
    textField_->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    textField_->setKeyboardType(ui::KeyboardType::Default);
    textField_->setReturnKeyType(ui::ReturnKeyType::Done);
    textField_->setAccessibilityLabel(kFieldLabel);
    // Makes the return key arrive in textFieldShouldReturn, which sends.
    textField_->setDelegate(this);

    sendButton_ = std::make_shared<ui::Button>(ui::Rect{0, 0, 52, 38}, ui::ButtonType::Custom);
    sendButton_->setTitleForState(kSendTitle, ui::ControlStateNormal);
    sendButton_->setTitleColorForState(pelxThemeBlueColor(), ui::ControlStateNormal);
    sendButton_->setTitleColorForState(pelxThemeGreenColor(), ui::ControlStateHighlighted);
    sendButton_->setBackgroundImageForState(ui::Image::named(kSendBackground), ui::ControlStateNormal);
    sendButton_->addTarget(
        this, [this](ui::Control&) { clickSendMessage(); }, ui::ControlEventTouchUpInside);

    // Makes a new spacer on each call, as every gap in the bar needs an item of its own.
    auto flexible = [] { return std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace); };
    setToolbarItems({flexible(), std::make_shared<ui::BarButtonItem>(faceButton_), flexible(),
                     std::make_shared<ui::BarButtonItem>(textField_), flexible(),
                     std::make_shared<ui::BarButtonItem>(sendButton_), flexible()},
                    true);

    // The panel is only prepared here. It appears when faceBoardClick or keyboardDidHide makes it
    // the field's input view in place of the system keyboard.
    faceBoard_ = std::make_shared<FaceBoard>();
    faceBoard_->init();
    faceBoard_->setDelegate(this);
    faceBoard_->setInputTextField(textField_);
}

// The bar belongs to the navigation controller, not to this screen, so it is looked up each time
// and is null outside one.
std::shared_ptr<ui::Toolbar> MessageTableViewController::toolbar() {
    auto nav = navigationController();
    return nav ? nav->toolbar() : nullptr;
}

void MessageTableViewController::viewWillAppear(bool animated) {
    TableViewBaseViewController::viewWillAppear(animated);
    // Loads before the screen is visible. Messages arriving between this and the registration in
    // viewDidAppear show at the next reload.
    updateView();
}

void MessageTableViewController::viewDidAppear(bool animated) {
    TableViewBaseViewController::viewDidAppear(animated);
    if (auto nav = navigationController()) {
        nav->setToolbarHiddenAnimated(false, false);
        // The bar is the container's, so its items and look are set again at every appearance.
        nav->toolbar()->setItems(toolbarItems());
        nav->toolbar()->setBarTintColor(pelxThemeGreenColor());
        nav->toolbar()->setBackgroundImage(ui::Image::named(kToolbarBackground), ui::BarPosition::Any,
                                           ui::BarMetrics::Default);
        // The input bar took its room from the list's foot: the newest message is put back
        // in view above it.
        showNewestMessage();
    }

    // Registers a handler that runs on the main queue, where the rows and views are used. The
    // tokens collect in observers_, which viewWillDisappear empties.
    auto on = [&](const char* name, auto action) {
        observers_.push_back(fnd::NotificationCenter::defaultCenter().addObserver(name, screenkit::bound(*this, action),
                                                                                  fnd::Delivery::MainQueue));
    };
    // Each of these reloads the newest page from the store, which also drops older pages the user
    // had pulled in.
    for (const char* name :
         {notification::kReceiveHeadlineMsg, notification::kReceiveGroupMsg, notification::kReceiveGroupNormal,
          notification::kReceiveGroupMsgCount, notification::kCheckMessageSendState})
        on(name, [](MessageTableViewController& s, const fnd::Notification&) { s.updateView(); });
    // The answer to a history request: it may belong to a waiting pull and so takes its own path
    // instead of a plain reload.
    on(notification::kExpansion7Message,
       [](MessageTableViewController& s, const fnd::Notification&) { s.receiveExpansion7Message(); });
    on(notification::kXMPPIsOnline, [](MessageTableViewController& s, const fnd::Notification&) { s.reJoinRoom(); });
    on(ui::kKeyboardWillShowNotification, [](MessageTableViewController& s, const fnd::Notification& n) {
        s.scrollViewForKeyboardUp(n, true);
        s.keyboardWillShow(n);
    });
    on(ui::kKeyboardWillHideNotification, [](MessageTableViewController& s, const fnd::Notification& n) {
        s.scrollViewForKeyboardUp(n, false);
        s.keyboardWillHide(n);
    });
    on(ui::kKeyboardDidHideNotification,
       [](MessageTableViewController& s, const fnd::Notification& n) { s.keyboardDidHide(n); });

    // Joined after the observers are in place: joining leads to a history request, whose answer
    // comes as one of the notifications registered above.
    if (groupType_ == kGroup) makeRoom();
    if (screenkit::online() && !screenkit::chatConnected()) serviceHelper->showXMPPOfflineAlert();
}

void MessageTableViewController::viewWillDisappear(bool animated) {
    TableViewBaseViewController::viewWillDisappear(animated);
    // From here on no notification reaches this screen, the keyboard's included, which is why the
    // bar and list are put back by hand below.
    observers_.clear();
    if (groupType_ == kGroup) leaveRoom();
    // Having been on screen, the conversation is stored as holding no new message. Its key is the
    // group's or the partner's id together with the user's own.
    m_dbSingleton->updateRecentContactTypeIsNewMessage(
        {.toumcid = groupType_ == kGroup ? groupId() : partnerId(), .umcid = chatscreens::userId()},
        groupType_ == kGroup ? XMPPXmlManager::kRecentTypeGroup : XMPPXmlManager::kRecentTypeHeadline, false);
    scrollViewForKeyboardDown();
    // The field lives in the container's tool bar: it would keep the keyboard up over the
    // next screen.
    textField_->resignFirstResponder();
    if (auto nav = navigationController()) nav->setToolbarHiddenAnimated(true, false);
}

// ---------------------------------------------------------------- loading

void MessageTableViewController::updateView() {
    // Replaces all rows with the newest page from the store, reloads the table and scrolls to the
    // end. It is the common last step after sending, deleting and receiving.
    if (!m_dbSingleton) return;
    if (groupType_ == kOneToOne && m_groupMember_) {
        const std::int64_t partner = partnerId();
        std::vector<MsgContent> rows;
        for (const auto& row : m_dbSingleton->queryHeadLineOtherLimitOffset(partner, partner, kPageSize, 0))
            rows.push_back(headlineContent(row, partner));
        contents_ = std::move(rows);
        // Keeps the partner's stored last text in step with the list; an empty conversation stores
        // an empty text.
        m_dbSingleton->setGroupMemberLastMsgUmcid(
            contents_.empty() ? std::string() : contents_.back().content.value_or(""), partner);
    } else if (groupType_ == kGroup && m_group_) {
        m_dbSingleton->deleteGroupMsgNewByUmcidGroupid(chatscreens::userId(), groupId());
        // The rows start afresh at the newest page, so how far earlier pulls had looked no longer
        // counts.
        pagedDownTo_.reset();
        std::vector<MsgContent> rows;
        // Rows the user removed come back empty and are left out.
        for (const auto& row : m_dbSingleton->queryGroupMessage(groupId()))
            if (auto m = latestGroupContent(row)) rows.push_back(std::move(*m));
        contents_ = std::move(rows);
    }
    tableView()->reloadData();
    showNewestMessage();
}

void MessageTableViewController::showNewestMessage() {
    // An empty list has no last row, and the index would be -1.
    if (!contents_.empty())
        tableView()->scrollToRowAtIndexPath({0, static_cast<int>(contents_.size()) - 1},
                                            ui::TableViewScrollPosition::Middle, false);
}

void MessageTableViewController::getP2PMessage() {
    // One-to-one history comes from the store alone. The number of rows shown serves as the
    // offset: with 20 on screen the query skips 20 and returns the next kPageSize before them.
    const std::int64_t partner = partnerId();
    std::vector<MsgContent> rows;
    for (const auto& row :
         m_dbSingleton->queryHeadLineOtherLimitOffset(partner, partner, kPageSize, static_cast<int>(contents_.size())))
        rows.push_back(headlineContent(row, partner));
    // The older page goes in front, which keeps contents_ oldest first.
    rows.insert(rows.end(), contents_.begin(), contents_.end());
    contents_ = std::move(rows);
    m_dbSingleton->setGroupMemberLastMsgUmcid(contents_.empty() ? std::string() : contents_.back().content.value_or(""),
                                              partner);
    endPull();
    tableView()->reloadData();
}

namespace {

// The lower bound of an older group page: ten below the cursor, at least 1.
std::int64_t lowerBound(const std::string& cursor) { return std::max<std::int64_t>(leadingInteger(cursor) - 10, 1); }

// A row's place in the group's history: the server's data id, a whole decimal number. An
// own message the server never numbered (one that failed) keeps its provisional id, a
// UUID, which has no place there whatever its first characters are.
std::optional<std::int64_t> dataIdOf(const std::optional<std::string>& id) {
    // "120" gives 120. An empty id, "0" or one with any character other than a digit gives
    // nothing; without that test a UUID starting with "12" could pass for number 12.
    if (!id || id->empty() || id->find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const std::int64_t value = leadingInteger(id);
    return value != 0 ? std::optional(value) : std::nullopt;
}

}  // namespace

std::optional<std::int64_t> MessageTableViewController::lowestShownDataId() const {
    // Looks at every row, since own messages without a number may stand anywhere among the
    // numbered ones. It stays empty when no row has a number.
    std::optional<std::int64_t> lowest;
    for (const auto& m : contents_)
        if (const auto id = dataIdOf(m.deleteId); id && (!lowest || *id < *lowest)) lowest = id;
    return lowest;
}

std::optional<std::int64_t> MessageTableViewController::pagingCursor() const {
    // The lower of two places: the lowest numbered row shown and the lowest one looked through. If
    // 50 is the lowest shown and a page of removed messages was read down to 40, paging goes on
    // from 40; from 50 it would read the same page again.
    const auto shown = lowestShownDataId();
    if (!pagedDownTo_) return shown;
    return shown ? std::min(*shown, *pagedDownTo_) : pagedDownTo_;
}

void MessageTableViewController::getIMHistoryByPage() {
    // A page of messages the student all removed shows nothing: the pull goes on below it.
    for (;;) {
        // Used when nothing is shown and nothing was looked through: start at 1 and ask with a
        // positive count. Otherwise the page lies below the cursor and the count is negative.
        std::string cursor = "1";
        int step = kHistoryCount;
        if (!contents_.empty() || pagedDownTo_) {
            // Only the student's own unnumbered messages shown: no place in the history to
            // page back from.
            const auto lowest = pagingCursor();
            if (!lowest) {
                endPull();
                return;
            }
            cursor = std::to_string(*lowest);
            step = -kHistoryCount;
        }
        // Remembered for the server's answer: pullsBelowCursor and mergeOlderPage read it when the
        // notification arrives, long after this call has returned.
        currentMessageId_ = cursor;
        const std::int64_t gid = room_ ? room_->groupid() : groupId();
        // The bounds lie ten apart: cursor 50 reads down to 40, and cursor 6 stops at 1.
        const auto rows = m_dbSingleton->queryGroupMsgFromGroupByCurrentIdAndNextId(gid, leadingInteger(cursor),
                                                                                    lowerBound(cursor));
        // Nine rows or fewer may mean that the store has gaps, so the server is asked while the
        // chat is connected. The pull stays open, and receiveExpansion7Message finishes it.
        // Offline, whatever the store has is merged.
        if (rows.size() <= 9 && screenkit::chatConnected()) {
            XMPPXmlManager::sendGroupHistoryRequest(gid, cursor, step);
            return;
        }
        // Goes round again only when the cursor moved down and is still above 1, so the loop comes
        // to an end.
        if (!mergeOlderPage()) break;
    }
    endPull();
    tableView()->reloadData();
}

// Tells whether the last requested page still joins on to the rows. With cursor "50" it holds
// while paging would go on from 50, but not after a reload made 80 the lowest row. Without any
// numbered place the paging cursor is empty and equals no number.
bool MessageTableViewController::pullsBelowCursor() const {
    // Only the page just below the rows shown: after a reload the last pull's cursor may
    // lie inside them, and its page would leave a gap.
    return groupType_ == kGroup && currentMessageId_ && pagingCursor() == leadingInteger(*currentMessageId_);
}

// Puts the page below the remembered cursor in front of the rows. The result is true only if that
// page added nothing, yet led further down and not to the start; the caller should then fetch the
// next one.
bool MessageTableViewController::mergeOlderPage() {
    if (!pullsBelowCursor()) return false;
    m_dbSingleton->deleteGroupMsgNewByUmcidGroupid(chatscreens::userId(), groupId());
    // Taken before the loop, which moves pagedDownTo_ and with it the cursor.
    const auto before = pagingCursor();
    std::vector<MsgContent> rows;
    for (const auto& row : m_dbSingleton->queryGroupMsgFromGroupByCurrentIdAndNextId(
             groupId(), leadingInteger(*currentMessageId_), lowerBound(*currentMessageId_))) {
        // Removed rows are not shown, but the page has been looked through down to them.
        if (const auto id = dataIdOf(row.dataid); id && (!pagedDownTo_ || *id < *pagedDownTo_)) pagedDownTo_ = id;
        auto m = olderGroupContent(row);
        // A page merged once is not merged again when another history answer comes.
        if (m && !rowOf(*m)) rows.push_back(std::move(*m));
    }
    const bool nothingNew = rows.empty();
    rows.insert(rows.end(), contents_.begin(), contents_.end());
    contents_ = std::move(rows);
    // Cursor 50 with ten removed messages down to 40 gives true. An empty page leaves the cursor
    // at 50 and gives false, so callers do not ask for the same page for ever.
    return nothingNew && pagingCursor() != before && pagingCursor() > 1;
}

void MessageTableViewController::receiveExpansion7Message() {
    // With few rows shown the latest page is loaded again, unless a pull waits for the
    // page below them.
    if (contents_.size() <= 3 && !(pull_.isRefreshing() && pullsBelowCursor())) {
        // The reload also fills an empty list, where mergeOlderPage would find no cursor to join
        // on to.
        updateView();
    } else if (mergeOlderPage()) {
        // The page held only removed messages. This call either finishes the pull itself or leaves
        // it open for the server's next answer, so the lines below must not run.
        getIMHistoryByPage();
        return;
    }
    endPull();
    tableView()->reloadData();
}

void MessageTableViewController::endPull() {
    // Callers also come here without a pull, for instance when the history asked for on joining
    // arrives.
    if (pull_.isRefreshing()) pull_.finish();
}

void MessageTableViewController::loadEarlier() {
    // Groups may ask the server for missing pages, while a one-to-one chat pages through its
    // stored messages only.
    if (groupType_ == kGroup) getIMHistoryByPage();
    else getP2PMessage();
}

// ---------------------------------------------------------------- the room

void MessageTableViewController::makeRoom() {
    if (!m_group_) return;
    room_ = std::make_shared<ChatRoom>(groupId());
    // Set before joining, so that this screen hears of the join and can ask for the latest
    // messages.
    room_->setDelegate(this);
    room_->joinRoomUsingNickname(m_group_->myNickName.value_or(""));
}

void MessageTableViewController::leaveRoom() {
    if (!room_) return;
    room_->leaveRoom();
    // The member list is handed the same room object, which may therefore live on after this
    // screen lets go of it; it must not keep calling back here.
    room_->setDelegate(nullptr);
    room_.reset();
}

void MessageTableViewController::reJoinRoom() {
    // A new stream after a reconnect: the old room object goes (it is only left behind
    // locally; the server's room stays) and a new one joins.
    if (groupType_ != kGroup || (room_ && room_->isJoined() && room_->hasStream())) return;
    // Late events of the old room would otherwise still arrive here beside those of the new one.
    if (room_) room_->setDelegate(nullptr);
    makeRoom();
}

// The request waits for the join, and its answer comes back through receiveExpansion7Message.
void MessageTableViewController::chatRoomDidJoin(ChatRoom&) { getLastestMessage(); }

void MessageTableViewController::chatRoomDidLeave(ChatRoom& room) {
    fnd::Log::line("chat room left: " + fnd::shownInLog(room.roomJid()));
}

void MessageTableViewController::getLastestMessage() {
    // Cursor "0" with a positive count, where getIMHistoryByPage asks for older messages with a
    // negative one.
    XMPPXmlManager::sendGroupHistoryRequest(groupId(), "0", kHistoryCount);
}

// ---------------------------------------------------------------- sending

std::string MessageTableViewController::contentMessageForSend(const std::string& text) {
    // The result is both stored and sent, so the user's own copy holds the same codes as the one
    // others receive.
    return FaceCodes::codesForNames(text);
}

bool MessageTableViewController::updateConversation(std::int64_t toumcid, std::int64_t type, const std::string& content,
                                                    const std::string& sendtime) {
    // Refreshes the conversation's last text and time if its row exists. False means there was
    // none, and the caller decides whether to add one: the one-to-one path does, the group path
    // does not.
    const std::int64_t me = chatscreens::userId();
    if (m_dbSingleton->queryRecentContactIsExistUmcidType(toumcid, me, type).empty()) return false;
    // An own message does not mark the conversation as holding something new.
    m_dbSingleton->updateRecentContactTypeIsNewMessage(
        {.toumcid = toumcid, .umcid = me, .content = content, .sendtime = sendtime}, type, false);
    return true;
}

void MessageTableViewController::sendMessage(const std::string& text) {
    const double timeNumber = chatscreens::timeNumberNow();
    // An empty text stores and sends nothing; only the defaults flag at the end is still set.
    if (!text.empty()) {
        const std::string sendtime = chatscreens::sendTimeNow();
        const std::string id = xmpp::newMessageId();
        const std::string content = contentMessageForSend(text);
        // Without a connection the message is stored as failed at once, so the user gets the mark
        // to resend it rather than a spinner that would go on turning.
        const std::int64_t state = screenkit::chatConnected() ? 0 : 2;
        const auto user = chatscreens::user();
        const std::int64_t me = user ? user->umcid : 0;
        if (groupType_ == kOneToOne && m_groupMember_) {
            m_dbSingleton->saveClickNumByKey(kPersonalSendKey);
            HeadLineXMPP message;
            message.umcidsender = me;
            message.umcid = partnerId();
            message.msgid = id;
            message.sendtime = sendtime;
            message.username = m_groupMember_->cname;
            message.content = content;
            message.timeOrder = timeNumber;
            message.headLineState = state;
            message.sendOrReceive = 1;
            // One transaction for the message and its conversation row, so that the conversation
            // list and the chat do not disagree about the last message.
            m_dbSingleton->inTransaction([&](SqliteConnection&) {
                m_dbSingleton->insertHeadLineMsgTable(message);
                if (!updateConversation(partnerId(), XMPPXmlManager::kRecentTypeHeadline, content, sendtime))
                    m_dbSingleton->insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(
                        partnerId(), content, m_groupMember_->cname, sendtime, me, XMPPXmlManager::kRecentTypeHeadline,
                        XMPPXmlManager::kRecentBTypeNew, std::nullopt);
                return true;
            });
            // Sent after the row is stored, so that anything coming back about this message finds
            // it there.
            XMPPXmlManager::sendHeadlineMsg(message);
        } else if (groupType_ == kGroup && m_group_) {
            // The room may have dropped out since the screen appeared; joining is asked for again
            // before the message goes out.
            if (room_ && !room_->isJoined()) room_->joinRoomUsingNickname(m_group_->myNickName.value_or(""));
            m_dbSingleton->saveClickNumByKey(kGroupSendKey);
            GroupMsgXMPP message;
            message.groupid = groupId();
            message.msgid = id;
            message.sendtime = sendtime;
            message.type = 0;
            message.content = content;
            message.timeOrder = timeNumber;
            message.senderid = me;
            message.senderName = user ? user->name : std::nullopt;
            message.groupMsgState = state;
            message.sendOrReceive = 1;
            // A provisional data id until the server gives the message its number. dataIdOf turns
            // it down, so the new row does not move the paging cursor.
            message.dataid = id;
            m_dbSingleton->inTransaction([&](SqliteConnection&) {
                m_dbSingleton->insertGroupMsgTable(message);
                updateConversation(groupId(), XMPPXmlManager::kRecentTypeGroup, kOwnLastMessagePrefix + content,
                                   sendtime);  // a group gets no new row here
                return true;
            });
            XMPPXmlManager::sendGroupMsg(message);
        }
        // Shows the message from the store, where both branches have just written it.
        updateView();
    }
    fnd::UserDefaults::standard().set(XMPPXmlManager::kCheckDefaultsKey, fnd::Value(true));
}

void MessageTableViewController::messageCellResendFaildMessage(const MsgContent& message) {
    // The failed row is deleted first, or the message would stand in the list twice: sendMessage
    // stores it as a new one, with a new id and time, at the end.
    if (message.deleteId) {
        if (groupType_ == kGroup) m_dbSingleton->deleteGroupMsgByGroupidDataid(groupId(), *message.deleteId);
        else deleteHeadLine(message);
    }
    sendMessage(message.content.value_or(""));
}

void MessageTableViewController::clickSendMessage() {
    // A phone's keyboard goes down as the message leaves; at a desktop's keyboard the input
    // keeps it, so the next message is typed straight after.
    if (!ui::Keyboard::hasHardwareKeyboard()) textField_->resignFirstResponder();
    // Read before the field is cleared below. An empty field passes through as an empty text,
    // which sendMessage does not send.
    const std::string text = textField_->text();
    sendMessage(text);
    textField_->setText("");
}

bool MessageTableViewController::textFieldShouldReturn(ui::TextField&) {
    // The return key does the same as the send button.
    clickSendMessage();
    return true;
}

// ---------------------------------------------------------------- copy and delete

std::optional<std::size_t> MessageTableViewController::rowOf(const MsgContent& message) const {
    // Finds a message again after contents_ was rebuilt, by its identity and not its position.
    // Example: an own message stored under a UUID may later have the data id "120", but its msgID
    // still matches. A message with neither id matches no row. Deleting uses this to find its
    // target, and merging uses it to drop duplicates.
    for (std::size_t i = 0; i < contents_.size(); ++i) {
        const MsgContent& m = contents_[i];
        // An own group message keeps its message id when the echo gives it the server's number.
        if (message.msgID && m.msgID == message.msgID) return i;
        // A partner's id may be one of the student's own: the side tells them apart.
        if (message.deleteId && m.deleteId == message.deleteId && m.type == message.type) return i;
    }
    return std::nullopt;
}

void MessageTableViewController::handleLongPress(ui::GestureRecognizer& recognizer) {
    // A long press goes on reporting as the finger moves and lifts; only its beginning may open a
    // sheet.
    if (recognizer.state() != ui::GestureState::Began) return;
    auto table = tableView();
    const auto ip = table->indexPathForRowAtPoint(recognizer.locationInView(table.get()));
    // The press may fall below the last row, or on one that a reload has taken away.
    if (!ip || ip->row < 0 || ip->row >= static_cast<int>(contents_.size())) return;
    selectedRow_ = static_cast<std::size_t>(ip->row);
    // A copy, because a reload can replace contents_ while the sheet is open.
    pressed_ = contents_[selectedRow_];
    // The delegate method below relies on this order: delete is button 0 and copy is button 1.
    auto sheet = std::make_shared<ui::ActionSheet>("", this, kCancel, kDelete, std::vector<std::string>{kCopy});
    if (auto tabs = tabBarController()) sheet->showFromTabBar(tabs->tabBar());
    else sheet->showInView(view());
}

void MessageTableViewController::actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) {
    if (!pressed_ || buttonIndex == sheet.cancelButtonIndex()) return;
    // Taken over and cleared first, so each long press is acted on at most once.
    const MsgContent pressed = *pressed_;
    pressed_.reset();
    if (buttonIndex == 1) {
        // Copies the content without the count; another member's message in a group includes the
        // name in front.
        ui::Pasteboard::generalPasteboard().setString(pressed.content.value_or(""));
        return;
    }
    if (buttonIndex != 0) return;
    // The message pressed, wherever it stands now; one gone meanwhile is left alone.
    const auto row = rowOf(pressed);
    if (!row) return;
    // The argument refers into contents_, so the reload, which replaces that list, has to come
    // after it.
    deleteMessage(contents_[*row]);
    updateView();
}

void MessageTableViewController::deleteHeadLine(const MsgContent& message) {
    // Its own side only: the partner's message may have the id of one of the student's own.
    const std::int64_t me = chatscreens::userId();
    // Sender and receiver swap with the side: an own message goes from the user to the partner,
    // any other the opposite way. The message must have a deleteId, which both callers check
    // beforehand.
    const bool own = message.type == 1;
    m_dbSingleton->deleteHeadLineMsgByMsgid(*message.deleteId, own ? me : partnerId(), own ? partnerId() : me);
}

void MessageTableViewController::deleteMessage(const MsgContent& message) {
    // Without an id no stored row can be named, so nothing happens. A one-to-one message is
    // deleted by its id and side; a group message takes one of two ways, depending on whether it
    // has a msgID.
    if (!message.deleteId) return;
    if (groupType_ == kOneToOne) {
        deleteHeadLine(message);
    } else if (groupType_ == kGroup && !message.msgID) {
        // A row of an older page carries no message id.
        m_dbSingleton->removeGroupMsgByGroupidDataid(groupId(), *message.deleteId);
    } else if (groupType_ == kGroup) {
        // Its time stays: a removed message keeps its place in the history.
        DBManager::sharedInstance()->updategroupMsg({.groupid = static_cast<std::int32_t>(groupId()),
                                                     .msgid = *message.msgID,
                                                     .dataid = *message.deleteId,
                                                     .sendtime = message.sendtime,
                                                     .msgState = 0});
    }
}

// ---------------------------------------------------------------- member list, background

void MessageTableViewController::clickUpdateMessage() {
    if (groupType_ != kGroup || !m_group_) return;
    m_dbSingleton->saveClickNumByKey(kGroupMemberKey);
    // A screen made without a storyboard falls back to loading the shared one by name.
    auto board = storyboard() ? storyboard() : ui::Storyboard::storyboardWithName(scenes::kStoryboard);
    auto vc = board->instantiateViewControllerWithIdentifier(scenes::kContactVctr);
    auto members = std::dynamic_pointer_cast<ContactTableViewController>(vc);
    if (!members) return;
    members->navigationItem()->setTitle(kMemberListTitle);
    members->setHidesBottomBarWhenPushed(true);
    // Group and room are handed over before the push, so the member list has them when it appears.
    // The room may be null if none was made.
    members->setGroup(*m_group_);
    members->setXmppRoom(room_);
    if (auto nav = navigationController()) nav->pushViewControllerAnimated(members, true);
    ProgressOverlay::hideHUDForViewControllerAnimated(*this, true);
}

void MessageTableViewController::clickBackGround() {
    // Whichever view has the focus gives it up; usually that is the input field, and its keyboard
    // goes down.
    if (auto fr = ui::View::currentFirstResponder()) fr->resignFirstResponder();
}

// ---------------------------------------------------------------- keyboards

void MessageTableViewController::faceBoardClick(ui::Button& key) {
    // Marks the coming hide or show as caused by the key. With a keyboard up the switch takes two
    // steps: the field gives up the focus here, then keyboardDidHide changes the input view and
    // takes the focus back. With none up the field is focused directly.
    isButtonClicked_ = true;
    if (isKeyboardShowing_) {
        key.setImageForState(ui::Image::named(isFaceBoardClick_ ? kFaceKeyImage : kKeyboardKeyImage),
                             ui::ControlStateNormal);
        isFaceBoardClick_ = !isFaceBoardClick_;
        textField_->resignFirstResponder();
        return;
    }
    // The very first use brings up the emoticon panel, whatever the flags say.
    if (isFirstShowKeyboard_) {
        isFirstShowKeyboard_ = false;
        isSystemBoardShow_ = false;
    } else if (isSystemBoardShow_) {
        // The system keyboard was chosen last, so the field only takes the focus and keeps the
        // input view it has.
        textField_->becomeFirstResponder();
        return;
    }
    key.setImageForState(ui::Image::named(kKeyboardKeyImage), ui::ControlStateNormal);
    isFaceBoardClick_ = !isFaceBoardClick_;
    // Set before the field takes the focus, so that the panel comes up and not the system
    // keyboard.
    textField_->setInputView(faceBoard_);
    textField_->becomeFirstResponder();
}

void MessageTableViewController::showFaceKeyFor(bool panelUp) {
    // The picture shows what the next tap brings: the keyboard while the panel is up, else the
    // panel. The flag changes with it, so that the two stay in step.
    faceButton_->setImageForState(ui::Image::named(panelUp ? kKeyboardKeyImage : kFaceKeyImage),
                                  ui::ControlStateNormal);
    isFaceBoardClick_ = panelUp;
}

void MessageTableViewController::keyboardWillShow(const fnd::Notification&) {
    isKeyboardShowing_ = true;
    // However the field took the focus (the key, or a click on it), the key shows what the
    // other keyboard is.
    showFaceKeyFor(textField_->inputView() == faceBoard_);
    // The click has done its work. If the mark stayed set, the next hide, after a send for
    // example, would count as a switch and open a keyboard again.
    if (isButtonClicked_) {
        isFirstShowKeyboard_ = false;
        isButtonClicked_ = false;
    }
}

void MessageTableViewController::keyboardWillHide(const fnd::Notification& note) { (void)ui::keyboardInfo(note); }

void MessageTableViewController::keyboardDidHide(const fnd::Notification&) {
    // Second half of the switch begun in faceBoardClick. It waits until the old keyboard is gone,
    // then exchanges the panel and the system keyboard.
    isKeyboardShowing_ = false;
    if (!isButtonClicked_) {
        // Editing ended without the key (a send, a tap on the list): no panel is up, and
        // the key offers it again.
        showFaceKeyFor(false);
        return;
    }
    // Cleared before the focus returns, so that a later hide without the key is taken as the end
    // of editing.
    isButtonClicked_ = false;
    // The input view tells which keyboard has just gone: after the panel comes the system
    // keyboard, which a null input view stands for, and after that the panel.
    if (textField_->inputView() == faceBoard_) {
        isSystemBoardShow_ = true;
        textField_->setInputView(nullptr);
    } else {
        isSystemBoardShow_ = false;
        textField_->setInputView(faceBoard_);
    }
    // Taking the focus again is what brings up the input view just set.
    textField_->becomeFirstResponder();
}

void MessageTableViewController::scrollViewForKeyboardUp(const fnd::Notification& note, bool up) {
    // Moves the bar and the list's foot together with the keyboard, using its own duration and
    // curve. The animation options hold the curve from bit 16 upwards, hence the shift: curve 1
    // becomes 65536.
    const ui::KeyboardInfo info = ui::keyboardInfo(note);
    auto bar = toolbar();
    ui::View::animateWithDurationDelayOptions(
        info.animationDuration, 0, static_cast<unsigned>(info.animationCurve) << 16, [&] {
            // Tells scrollViewForKeyboardDown whether there is anything to put back when the
            // screen goes.
            keyboardUp_ = up;
            auto table = tableView();
            // The keyboard, or the emoticon panel in its place, covers the list's foot as far
            // as it lifts the bar: the list ends above it, so its newest message stays in view.
            setListFoot(up ? info.frameEnd.height() : 0);
            if (!contents_.empty())
                table->scrollToRowAtIndexPath({0, static_cast<int>(contents_.size()) - 1},
                                              ui::TableViewScrollPosition::Top, false);
            if (!bar) return;
            // Recorded once, while the bar is still at rest; on later calls it may already be
            // raised.
            if (originToolBarY_ == 0) {
                originTableViewY_ = view()->frame().y();
                originToolBarY_ = bar->frame().y();
            }
            ui::Rect f = bar->frame();
            // Counted from the resting place and not from the present one, so heights do not add
            // up when one keyboard follows another. At rest 524, a keyboard of 216 puts the bar at
            // 308, and one of 252 then at 272.
            f.origin.y = up ? originToolBarY_ - info.frameEnd.height() : originToolBarY_;
            bar->setFrame(f);
        });
}

void MessageTableViewController::setListFoot(double covered) {
    auto table = tableView();
    // Only the bottom edge is changed; the other insets stay as they were.
    ui::EdgeInsets inset = table->contentInset();
    inset.bottom = covered;
    table->setContentInset(inset);
}

void MessageTableViewController::scrollViewForKeyboardDown() {
    // Puts the list and bar back when the screen is left with the keyboard up. The hide
    // notification cannot do it, because viewWillDisappear has dropped the observers by then.
    if (!keyboardUp_) return;
    setListFoot(0);
    if (!contents_.empty())
        tableView()->scrollToRowAtIndexPath({0, static_cast<int>(contents_.size()) - 1},
                                            ui::TableViewScrollPosition::Bottom, true);
    if (auto bar = toolbar()) {
        ui::Rect f = bar->frame();
        f.origin.y = originToolBarY_;
        bar->setFrame(f);
    }
}

// ---------------------------------------------------------------- rows

std::vector<std::string> MessageTableViewController::getMessageRange(const std::string& text) {
    return FaceCodes::pieces(text);
}

ui::Size MessageTableViewController::getContentSize(const ui::IndexPath& ip) {
    const auto& m = contents_[static_cast<std::size_t>(ip.row)];
    // Row 12 of section 0 has the key "0-12". The size is measured anew on each call and
    // overwrites the old entry, since an older page put in front moves every message to another
    // row. The row must exist; both callers check that first.
    const std::string key = std::to_string(ip.section) + "-" + std::to_string(ip.row);
    sizeList_[key] = MessageView::measure(getMessageRange(shownText(m)));
    return sizeList_[key];
}

bool MessageTableViewController::showsTime(int row) const {
    // The first row shows its time, and any other only if at least kTimeLabelStep has passed since
    // the message before it. The height and the cell both ask here and must agree, or the row
    // would be too low for its label.
    if (row <= 0) return true;
    const auto r = static_cast<std::size_t>(row);
    return contents_[r].timeOrder - contents_[r - 1].timeOrder >= kTimeLabelStep;
}

int MessageTableViewController::tableViewNumberOfRowsInSection(ui::TableView&, int) {
    return static_cast<int>(contents_.size());
}

std::optional<double> MessageTableViewController::tableViewHeightForRowAtIndexPath(ui::TableView&,
                                                                                   const ui::IndexPath& ip) {
    // The table may still ask for a row that a reload has taken away.
    if (ip.row < 0 || ip.row >= static_cast<int>(contents_.size())) return std::nullopt;
    return MessageCell::rowHeight(getContentSize(ip).height, showsTime(ip.row));
}

ui::TableViewCellPtr MessageTableViewController::tableViewCellForRowAtIndexPath(ui::TableView& table,
                                                                                const ui::IndexPath& ip) {
    // A reused cell already has its delegate and recogniser, so only a new one is set up.
    auto cell = std::dynamic_pointer_cast<MessageCell>(
        table.dequeueReusableCellWithIdentifier(MessageCell::kIdentifier));
    if (!cell) {
        cell = std::make_shared<MessageCell>();
        cell->setDelegate(this);
        // One recogniser per cell, however often the cell is reused.
        auto press = std::make_shared<ui::LongPressGestureRecognizer>(
            this, [this](ui::GestureRecognizer& g) { handleLongPress(g); });
        press->setMinimumPressDuration(kLongPressSeconds);
        press->setDelegate(this);
        cell->addGestureRecognizer(press);
    }
    // A cell has to be returned even for a row that no longer exists; it goes back without new
    // content.
    if (ip.row < 0 || ip.row >= static_cast<int>(contents_.size())) return cell;
    const MsgContent& m = contents_[static_cast<std::size_t>(ip.row)];
    // The separate name label stays off in this list, as the cell's group flag is not set; in
    // groups the name comes inside the text, from groupContent.
    cell->setshowtime(showsTime(ip.row));
    cell->setMessageModel(m);
    cell->setSelectionStyle(ui::TableViewCellSelectionStyle::None);
    cell->setMsgArray(getMessageRange(shownText(m)));
    // The same measurement that gave the row its height, so bubble and row fit together.
    cell->setTxtSize(getContentSize(ip));
    return cell;
}

// ---------------------------------------------------------------- pull to refresh

void MessageTableViewController::scrollViewDidScroll(ui::ScrollView& sv) { pull_.scrolled(sv); }

void MessageTableViewController::scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool) {
    // The header needs the release as well as the scrolling; whether the list goes on gliding
    // makes no difference to it.
    pull_.endedDragging(sv);
}

#pragma once
// The chat screen ("MessageTableView"): one conversation of the student, with a class
// group (groupType 2) or with one person (0), read only from the store: the latest page,
// oldest at the top. Pulling down pages back (one-to-one from the store; a group from the
// store, or from the server's history when the store holds too few). The input bar at the
// bottom holds the emoticon key, the text field and the send button; a message is stored
// before it is sent and shows at once. A long press on a row copies or deletes it. In a
// group the bar button opens the member list, and the group's room is joined while the
// screen is shown.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ChatOpening.h"
#include "app/ScreenKit.h"
#include "app/TableViewBaseViewController.h"
#include "messaging/screens/ChatRoom.h"
#include "messaging/screens/FaceBoard.h"
#include "messaging/screens/MessageCell.h"
#include "messaging/screens/MsgContent.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/TextField.h"
#include "store/SqliteConnection.h"
#include "store/records/GroupMemberXMPP.h"
#include "store/records/GroupXMPP.h"

class MessageTableViewController : public TableViewBaseViewController,
                                   public ChatOpening,
                                   public FaceBoardDelegate,
                                   public ui::TextFieldDelegate,
                                   public ui::ActionSheetDelegate,
                                   public ui::GestureRecognizerDelegate,
                                   public ChatRoomDelegate,
                                   public MessageCellDelegate {
public:
    static constexpr const char* kPersonalSendKey = "s_interflow_personal_send";
    static constexpr const char* kGroupSendKey = "s_interflow_group_send";
    static constexpr const char* kGroupMemberKey = "s_interflow_group_member";
    static constexpr const char* kMemberListTitle = "群成员";
    static constexpr const char* kSendTitle = "发送";
    static constexpr const char* kDelete = "删除";
    static constexpr const char* kCopy = "复制";
    static constexpr const char* kCancel = "取消";
    static constexpr const char* kOwnLastMessagePrefix = "我:";  // the group's row after an own message
    static constexpr const char* kFaceKeyImage = "shishengjiaoliuemoj.png";
    static constexpr const char* kKeyboardKeyImage = "shishengjiaoliu2.png";
    static constexpr const char* kFaceKeyLabel = "表情";    // the emoticon key's words
    static constexpr const char* kFieldLabel = "输入消息";  // the text field's words
    static constexpr const char* kFieldBackground = "input_text_bg.png";
    static constexpr const char* kSendBackground = "shishengjiaoliu4.png";
    static constexpr const char* kToolbarBackground = "shishengjiaoliuT.png";
    static constexpr const char* kMemberButtonImage = "shishengjiaoliu1.png";
    static constexpr const char* kMemberButtonLabel = "群成员";
    static constexpr int kPageSize = 20;
    static constexpr int kHistoryCount = 10;
    static constexpr double kTimeLabelStep = 600;  // in the "yyyyMMddHHmmss" number
    static constexpr double kPullDelay = screenkit::PullToRefresh::kLoadDelay;
    static constexpr double kLongPressSeconds = 0.7;

    MessageTableViewController();
    ~MessageTableViewController() override;

    // ChatOpening: set by the opener before the push.
    void setGroupType(unsigned type) override { groupType_ = type; }
    void setM_group(const GroupXMPP& group) override { m_group_ = group; }
    void setM_groupMember(const GroupMemberXMPP& member) override { m_groupMember_ = member; }
    unsigned groupType() const { return groupType_; }
    const std::optional<GroupXMPP>& m_group() const { return m_group_; }
    const std::optional<GroupMemberXMPP>& m_groupMember() const { return m_groupMember_; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // Loading and paging.
    void updateView();
    void getP2PMessage();
    void getIMHistoryByPage();
    void receiveExpansion7Message();
    void getLastestMessage();
    void reJoinRoom();

    // Sending.
    void sendMessage(const std::string& text);
    static std::string contentMessageForSend(const std::string& text);
    void messageCellResendFaildMessage(const MsgContent& message) override;
    void clickSendMessage();
    bool textFieldShouldReturn(ui::TextField& field) override;

    // Copy and delete.
    void handleLongPress(ui::GestureRecognizer& recognizer);
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    void clickUpdateMessage();
    void clickBackGround();

    // Keyboards.
    void clickFaceMessage() { faceBoardClick(*faceButton_); }
    void faceBoardClick(ui::Button& key);
    void scrollViewForKeyboardUp(const fnd::Notification& note, bool up);
    void scrollViewForKeyboardDown();
    void keyboardWillShow(const fnd::Notification& note);
    void keyboardWillHide(const fnd::Notification& note);
    void keyboardDidHide(const fnd::Notification& note);

    // The room.
    void chatRoomDidJoin(ChatRoom& room) override;
    void chatRoomDidLeave(ChatRoom& room) override;

    // Rows.
    static std::vector<std::string> getMessageRange(const std::string& text);
    ui::Size getContentSize(const ui::IndexPath& ip);
    bool showsTime(int row) const;
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override;
    std::optional<double> tableViewHeightForRowAtIndexPath(ui::TableView&, const ui::IndexPath& ip) override;
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& table, const ui::IndexPath& ip) override;

    // Pull to refresh.
    void scrollViewDidScroll(ui::ScrollView& sv) override;
    void scrollViewDidEndDraggingWillDecelerate(ui::ScrollView& sv, bool decelerate) override;

    // Rows of the store as bubbles.
    static MsgContent headlineContent(const HeadLineXMPP& row, std::int64_t partner);
    // A group row of the latest page or of an older page (std::nullopt for one the user removed).
    static std::optional<MsgContent> latestGroupContent(const GroupMsgXMPP& row);
    static std::optional<MsgContent> olderGroupContent(const GroupMsgXMPP& row);
    // What a row draws: the text, and beside it an own message's read count.
    static std::string shownText(const MsgContent& message);

    const std::vector<MsgContent>& contents() const { return contents_; }
    const std::optional<std::string>& currentMessageId() const { return currentMessageId_; }
    const std::shared_ptr<ChatRoom>& room() const { return room_; }
    const std::shared_ptr<ui::TextField>& textField() const { return textField_; }
    const std::shared_ptr<FaceBoard>& faceBoard() const { return faceBoard_; }
    const std::shared_ptr<ui::Button>& faceButton() const { return faceButton_; }
    const std::shared_ptr<ui::Button>& sendButton() const { return sendButton_; }
    const std::shared_ptr<ZEBRefreshTableHeaderView>& refreshTable() const { return pull_.header(); }
    bool isLoading() const { return pull_.isRefreshing(); }
    double originToolBarY() const { return originToolBarY_; }

private:
    // The newest message in the middle of the list, or as near as the list's end allows (so
    // shown whole), without animation.
    void showNewestMessage();
    // The room at the list's foot that the keyboard or the emoticon panel covers.
    void setListFoot(double covered);
    // The emoticon key's picture and state: the keyboard's while the panel is up.
    void showFaceKeyFor(bool panelUp);
    std::int64_t groupId() const { return m_group_ ? m_group_->groupid : 0; }
    std::int64_t partnerId() const { return m_groupMember_ ? m_groupMember_->umcid : 0; }
    // The user's conversation row of the partner or group, when there is one: the last
    // message and its time, not counted as unread. false when there is no row.
    bool updateConversation(std::int64_t toumcid, std::int64_t type, const std::string& content,
                            const std::string& sendtime);
    void makeRoom();
    void leaveRoom();
    void endPull();
    // What a pull asks for: the room's earlier history, or earlier messages of a chat.
    void loadEarlier();
    void buildInputBar();
    std::shared_ptr<ui::Toolbar> toolbar();
    std::optional<std::size_t> rowOf(const MsgContent& message) const;
    // The lowest server-given data id among the rows shown.
    std::optional<std::int64_t> lowestShownDataId() const;
    // Where the next older page ends: below the rows shown and below the removed rows that
    // earlier pages passed.
    std::optional<std::int64_t> pagingCursor() const;
    bool pullsBelowCursor() const;
    // Merges the stored page below the cursor of the last pull; true when it showed nothing
    // new but passed removed rows, so the pull should look further down.
    bool mergeOlderPage();
    void deleteMessage(const MsgContent& message);
    // A one-to-one row's message, from its own side of the conversation.
    void deleteHeadLine(const MsgContent& message);

    unsigned groupType_ = 0;
    std::optional<GroupXMPP> m_group_;
    std::optional<GroupMemberXMPP> m_groupMember_;
    std::vector<MsgContent> contents_;
    std::shared_ptr<ChatRoom> room_;
    std::optional<std::string> currentMessageId_;
    std::optional<std::int64_t> pagedDownTo_;  // the lowest data id older pages passed
    std::map<std::string, ui::Size> sizeList_;
    std::size_t selectedRow_ = 0;
    std::optional<MsgContent> pressed_;  // the message a long press began on
    std::shared_ptr<ui::TextField> textField_;
    std::shared_ptr<ui::Button> faceButton_, sendButton_;
    std::shared_ptr<FaceBoard> faceBoard_;
    bool keyboardUp_ = false;
    double originTableViewY_ = 0, originToolBarY_ = 0;
    bool isFirstShowKeyboard_ = true, isButtonClicked_ = false, isKeyboardShowing_ = false, isSystemBoardShow_ = false,
         isFaceBoardClick_ = false;
    std::vector<fnd::ObserverToken> observers_;
    screenkit::PullToRefresh pull_{*this, [this] { loadEarlier(); }, screenkit::PullToRefresh::Trigger::OnRelease,
                                   screenkit::PullToRefresh::Offline::Load};
};

#pragma once
// One message of the chat screen: an optional time label, the sender's round avatar and a
// stretched bubble holding the message view; the user's own messages sit on the right with
// their delivery state beside the bubble (a spinner while sending, a failed mark that offers
// to send again), other users' on the left.
#include <memory>
#include <string>
#include <vector>

#include "messaging/screens/MessageView.h"
#include "messaging/screens/MsgContent.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class MessageCellDelegate : public virtual ui::Object {
public:
    virtual void messageCellResendFaildMessage(const MsgContent& message) = 0;
};

class MessageCell : public ui::TableViewCell, public ui::ActionSheetDelegate {
public:
    static constexpr const char* kIdentifier = "MessageCellIdentifier";
    static constexpr const char* kOwnBubble = "shishengjiaoliu5.png";
    static constexpr const char* kOtherBubble = "shishengjiaoliu6.png";
    static constexpr const char* kTimePanel = "bk_time_panel.png";
    static constexpr const char* kSendFailed = "icon_send_fail.png";
    static constexpr const char* kSendFailedLabel = "发送失败";  // the failed mark's words
    static constexpr const char* kDefaultIcon = "default_icon.png";
    static constexpr const char* kResend = "重发";
    static constexpr const char* kCancel = "取消";
    static constexpr double kTimeTop = 36, kNoTimeTop = 10;
    static constexpr double kMinHeightWithTime = 86, kMinHeight = 60;
    static constexpr double kMarkMinX = 2;  // the delivery mark's leftmost place

    MessageCell();

    // The part of the row above the bubble: 36 with the time label, else 10.
    static double getHeightFromMessageModelIsShowTimeIsGroupChat(const MsgContent& model, bool showTime,
                                                                 bool groupChat);
    // The row's height for a measured content height.
    static double rowHeight(double contentHeight, bool showTime);

    const MsgContent& messageModel() const { return messageModel_; }
    void setMessageModel(MsgContent m) {
        messageModel_ = std::move(m);
        setNeedsLayout();
    }
    bool isShowTime() const { return isShowTime_; }
    void setshowtime(bool show) {
        isShowTime_ = show;
        setNeedsLayout();
    }
    bool isGroupChat() const { return isGroupChat_; }
    void setGroupChat(bool group) { isGroupChat_ = group; }
    const std::vector<std::string>& msgArray() const { return msgArray_; }
    void setMsgArray(std::vector<std::string> pieces) {
        msgArray_ = std::move(pieces);
        setNeedsLayout();
    }
    ui::Size txtSize() const { return txtSize_; }
    void setTxtSize(ui::Size size) {
        txtSize_ = size;
        setNeedsLayout();
    }
    std::shared_ptr<MessageCellDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(MessageCellDelegate* d) { delegate_.reset(d); }
    bool isSender() const { return isSender_; }

    void layoutSubviews() override;
    // The failed mark's action: offers "重发".
    void resendMessage();
    void actionSheetClickedButtonAtIndex(ui::ActionSheet& sheet, int buttonIndex) override;

    const std::shared_ptr<ui::ImageView>& headImage() const { return headImage_; }
    const std::shared_ptr<ui::Label>& messageSenderName() const { return messageSenderName_; }
    const std::shared_ptr<ui::ImageView>& messageBackground() const { return messageBackground_; }
    const std::shared_ptr<MessageView>& messageView() const { return messageView_; }
    const std::shared_ptr<ui::Label>& messageTime() const { return messageTime_; }
    const std::shared_ptr<ui::ImageView>& messageTimeBackground() const { return messageTimeBackground_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& messageSendingIndicatorView() const { return spinner_; }
    const std::shared_ptr<ui::Button>& messageSendFaildButton() const { return failedMark_; }

private:
    void loadCell();
    void loadAvatar(const std::string& userId);

    MsgContent messageModel_;
    bool isShowTime_ = false, isGroupChat_ = false, isSender_ = false;
    std::vector<std::string> msgArray_;
    ui::Size txtSize_;
    ui::Weak<MessageCellDelegate> delegate_;
    std::shared_ptr<ui::ImageView> headImage_;
    std::shared_ptr<ui::Label> messageSenderName_;
    std::shared_ptr<ui::ImageView> messageBackground_;
    std::shared_ptr<MessageView> messageView_;
    std::shared_ptr<ui::Label> messageTime_;
    std::shared_ptr<ui::ImageView> messageTimeBackground_;
    std::shared_ptr<ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<ui::Button> failedMark_;
    std::string avatarURL_;
};

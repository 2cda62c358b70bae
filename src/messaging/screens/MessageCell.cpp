/*
 * Builds a chat row's views once and places them anew on each layout pass. The setters only store
 * values, and those for the model, time flag, pieces and size also ask for a layout;
 * layoutSubviews then derives frames, pictures and visibility from what is stored. Because cells
 * are reused, each pass sets or hides what the previous message may have left. The table asks
 * rowHeight for the height separately, so both work from the same top offsets, 36 and 10.
 */
#include "messaging/screens/MessageCell.h"

#include <algorithm>

#include "common/widgets/HexStringToColor.h"
#include "messaging/screens/ChatState.h"
#include "platform/image/ViewImageLoading.h"
#include "platform/ui/Screen.h"

namespace {
// The bubble picture's outer 19 and 16 points keep their shape; only the middle stretches to the
// message's size.
constexpr ui::EdgeInsets kBubbleCaps{19, 16, 19, 16};
}

MessageCell::MessageCell() : ui::TableViewCell(ui::TableViewCellStyle::Subtitle, kIdentifier) { loadCell(); }

double MessageCell::getHeightFromMessageModelIsShowTimeIsGroupChat(const MsgContent&, bool showTime, bool) {
    return showTime ? kTimeTop : kNoTimeTop;
}

// The minimum leaves room for the 50 point avatar under the top part: 36 + 50 = 86 and 10 + 50 =
// 60. A content height of 30 without a time label gives 10 + 30 = 40 and is raised to 60.
double MessageCell::rowHeight(double contentHeight, bool showTime) {
    const double h = getHeightFromMessageModelIsShowTimeIsGroupChat({}, showTime, false) + contentHeight;
    return std::max(h, showTime ? kMinHeightWithTime : kMinHeight);
}

void MessageCell::loadCell() {
    setBackgroundColor(ui::Color::clear());
    const auto& content = contentView();
    content->setBackgroundColor(std::nullopt);

    headImage_ = std::make_shared<ui::ImageView>();
    // Half of the 50 point side set in layoutSubviews, so the clipped picture is a circle; change
    // both together.
    headImage_->layer().cornerRadius = 25;
    headImage_->setClipsToBounds(true);
    content->addSubview(headImage_);

    messageSenderName_ = std::make_shared<ui::Label>();
    messageSenderName_->setFont(ui::Font::systemFont(13));
    messageSenderName_->setTextColor(ui::Color::white(1.0 / 3));
    messageSenderName_->setBackgroundColor(std::nullopt);
    content->addSubview(messageSenderName_);

    // Added before the message view, so the bubble lies behind the text.
    messageBackground_ = std::make_shared<ui::ImageView>();
    content->addSubview(messageBackground_);

    messageView_ = std::make_shared<MessageView>();
    messageView_->setBackgroundColor(std::nullopt);
    content->addSubview(messageView_);

    messageTimeBackground_ = std::make_shared<ui::ImageView>();
    if (auto panel = ui::Image::named(kTimePanel))
        messageTimeBackground_->setImage(panel->resizableImageWithCapInsets({0, 10, 0, 10}));
    content->addSubview(messageTimeBackground_);

    messageTime_ = std::make_shared<ui::Label>();
    messageTime_->setTextAlignment(ui::TextAlignment::Center);
    messageTime_->setFont(ui::Font::systemFont(12));
    messageTime_->setTextColor(pelxTextCenterColor());
    messageTime_->setBackgroundColor(std::nullopt);
    content->addSubview(messageTime_);

    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    spinner_->setColor(ui::Color::white(1.0 / 3));
    content->addSubview(spinner_);

    failedMark_ = std::make_shared<ui::Button>(ui::ButtonType::Custom);
    failedMark_->setImageForState(ui::Image::named(kSendFailed), ui::ControlStateNormal);
    failedMark_->setAccessibilityLabel(kSendFailedLabel);
    failedMark_->addTarget(
        this, [this](ui::Control&) { resendMessage(); }, ui::ControlEventTouchUpInside);
    content->addSubview(failedMark_);
}

void MessageCell::loadAvatar(const std::string& userId) {
    const auto user = chatscreens::user();
    const std::string url = (user ? user->schoolBase : std::string()) + "head/" + userId + ".jpg";
    // A reused cell keeps its picture when it shows the same person again.
    if (url == avatarURL_) return;
    // Only the address is compared on reuse, not whether its picture arrived.
    avatarURL_ = url;
    net::setImageWithURL(*headImage_, url, ui::Image::named(kDefaultIcon));
}

void MessageCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double W = ui::Screen::mainScreen().bounds().width();
    const double w = txtSize_.width, h = txtSize_.height;
    double y0 = kNoTimeTop;
    messageTime_->setHidden(!isShowTime_);
    messageTimeBackground_->setHidden(!isShowTime_);
    if (isShowTime_) {
        // Centred on the screen's width: at 320 the label runs from 85 to 235.
        const ui::Rect timeFrame{(W - 150) / 2, 10, 150, 16};
        messageTimeBackground_->setFrame(timeFrame);
        messageTime_->setFrame(timeFrame);
        messageTime_->setText(messageModel_.sendtime.value_or(""));
        y0 = kTimeTop;
    }
    // All three start hidden and the branches below show what this message needs; a reused cell
    // would otherwise keep the last one's name or mark.
    messageSenderName_->setHidden(true);
    failedMark_->setHidden(true);
    spinner_->setHidden(true);

    isSender_ = messageModel_.type == 1;
    if (isSender_) {
        const auto user = chatscreens::user();
        loadAvatar(user ? std::to_string(user->umcid) : std::string());
        headImage_->setFrame({W - 60, y0, 50, 50});
        if (auto bubble = ui::Image::named(kOwnBubble))
            messageBackground_->setImage(bubble->resizableImageWithCapInsets(kBubbleCaps));
        // With W = 320 and w = 100 the bubble runs from 120 to 250, ten points short of the avatar
        // at 260, and the text starts 15 points inside it.
        messageBackground_->setFrame({W - 100 - w, y0, w + 30, h});
        messageView_->setFrame({W - 85 - w, y0, w + 30, h});
        // Left of the bubble, but never past the screen's edge: a wide bubble would push
        // the failed mark, the only way to resend, off it.
        const ui::Rect mark{std::max(W - 130 - w, kMarkMinX), y0 + h / 2, 20, 20};
        // State 2 is a failed message and 0 one still on its way; any other value shows no mark.
        if (messageModel_.state == 2) {
            spinner_->stopAnimating();
            spinner_->setHidden(true);
            failedMark_->setHidden(false);
            failedMark_->setFrame(mark);
            failedMark_->sizeToFit();
        } else if (messageModel_.state == 0) {
            failedMark_->setHidden(true);
            spinner_->setFrame(mark);
            spinner_->sizeToFit();
            spinner_->setHidden(false);
            spinner_->startAnimating();
        } else {
            spinner_->stopAnimating();
            spinner_->setHidden(true);
        }
    } else {
        if (isGroupChat_) {
            messageSenderName_->setHidden(false);
            messageSenderName_->setText(messageModel_.senderName.value_or(""));
            messageSenderName_->setFrame({80, y0 + 3, 50, 15});
            messageSenderName_->sizeToFit();
        }
        spinner_->stopAnimating();
        spinner_->setHidden(true);
        loadAvatar(messageModel_.sender.value_or(""));
        headImage_->setFrame({10, y0, 50, 50});
        if (auto bubble = ui::Image::named(kOtherBubble))
            messageBackground_->setImage(bubble->resizableImageWithCapInsets(kBubbleCaps));
        // Mirror of the own side: the avatar ends at 60, the bubble starts at 70 and the text at
        // 90.
        messageBackground_->setFrame({70, y0, w + 30, h});
        messageView_->setFrame({90, y0, w + 30, h});
    }
    // The pieces are laid out again only when they changed or nothing is shown yet, since layout
    // passes also come for other reasons.
    if (messageView_->data() != msgArray_ || messageView_->subviews().empty()) messageView_->showMessage(msgArray_);
}

void MessageCell::resendMessage() {
    auto sheet = std::make_shared<ui::ActionSheet>("", this, kCancel, "", std::vector<std::string>{kResend});
    sheet->showInView(contentView());
}

void MessageCell::actionSheetClickedButtonAtIndex(ui::ActionSheet&, int buttonIndex) {
    // Only index 0 leads to a resend; any other choice leaves the message as it is.
    if (buttonIndex != 0) return;
    if (auto d = delegate()) d->messageCellResendFaildMessage(messageModel_);
}

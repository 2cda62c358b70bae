/*
 * Builds the row's subviews once in the constructor and refills them for each conversation the row
 * comes to show. A fill picks the avatar, turns codes and dates into text through the static
 * helpers, sets the badge and asks for a new layout. The layout pass then places everything from
 * the content view's size, the measured time label and the badge picture, so text and pictures
 * have to be set before it runs. The last avatar URL is kept between fills, which lets a reused
 * row skip a load it has already asked for.
 */
#include "messaging/screens/RecentListCell.h"

#include <cstdio>

#include "messaging/screens/ChatState.h"
#include "messaging/screens/FaceCodes.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/image/ViewImageLoading.h"
#include "platform/ui/Screen.h"

namespace {

// A pattern with one number ignores b, since surplus arguments do no harm to snprintf. Text past
// 63 bytes would be cut, and the patterns used here stay well below that.
std::string format(const char* pattern, int a, int b = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, pattern, a, b);
    return buf;
}

}  // namespace

RecentListCell::RecentListCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    const ui::Color lightGrey = ui::Color::white(2.0 / 3);
    userHead_ = std::make_shared<ui::ImageView>();
    // Half of the 50-point side given in layoutSubviews, which makes the picture a circle; the
    // clipping below is what cuts the corners off.
    userHead_->layer().cornerRadius = 25;
    userHead_->setClipsToBounds(true);
    userHead_->setBackgroundColor(std::nullopt);

    userNickname_ = std::make_shared<ui::Label>();
    userNickname_->setFont(ui::Font::boldSystemFont(15));
    userNickname_->setBackgroundColor(std::nullopt);

    messageConent_ = std::make_shared<ui::Label>();
    messageConent_->setFont(ui::Font::systemFont(15));
    messageConent_->setTextColor(lightGrey);
    messageConent_->setBackgroundColor(std::nullopt);

    timeLable_ = std::make_shared<ui::Label>();
    timeLable_->setFont(ui::Font::systemFont(15));
    timeLable_->setTextColor(lightGrey);
    timeLable_->setBackgroundColor(std::nullopt);
    timeLable_->setAutoresizingMask(ui::AutoresizingFlexibleRightMargin);

    bageView_ = std::make_shared<ui::ImageView>();
    if (auto badge = ui::Image::named(kBadgeSmall))
        bageView_->setImage(badge->stretchableImageWithLeftCapWidthTopCapHeight(5, 5));
    bageNumber_ = std::make_shared<ui::Label>();
    bageNumber_->setFont(ui::Font::boldSystemFont(12));
    bageNumber_->setTextColor(ui::Color::white());
    bageNumber_->setTextAlignment(ui::TextAlignment::Center);
    bageNumber_->setBackgroundColor(std::nullopt);
    bageNumber_->setText("1");
    bageView_->addSubview(bageNumber_);

    cellBkg_ = std::make_shared<ui::ImageView>();
    if (auto line = ui::Image::named(kSeparator)) cellBkg_->setImage(line->resizableImageWithCapInsets({}));
    setBackgroundView(cellBkg_);
    cellBackTouch_ = std::make_shared<ui::ImageView>(ui::Image::named(kBackTouch));

    const auto& content = contentView();
    content->addSubview(userHead_);
    content->addSubview(userNickname_);
    content->addSubview(messageConent_);
    content->addSubview(timeLable_);
    content->addSubview(bageView_);
}

// Kinds other than 0, 1 and 3 share the default picture, among them the -2 of a row made by an
// arriving or sent message.
std::string RecentListCell::groupPicture(std::int64_t btype) {
    switch (btype) {
    case 0: return "sk_shishengjiaoliu_xzb.png";
    case 1: return "sk_shishengjiaoliu_jxb.png";
    case 3: return "groupgg.png";
    default: return "groupxz.png";
    }
}

// A type that is neither a person nor a group leaves the picture as it was.
void RecentListCell::setHeadImageType(const std::string& image, std::int64_t type) {
    if (type == RecentCommon::kPersonConversation) {
        // A reused row keeps its picture when it shows the same person again.
        if (image == avatar_) return;
        // Noted when the load starts, not when it ends, so a refill during the load does not start
        // it again.
        avatar_ = image;
        net::setImageWithURL(*userHead_, image, ui::Image::named(kDefaultIcon));
    } else if (type == RecentCommon::kGroupConversation) {
        // A person's picture still on its way would otherwise land on the group's row. Forgetting
        // the URL makes the same person load again when the row goes back to them.
        net::cancelCurrentImageLoad(*userHead_);
        avatar_.clear();
        userHead_->setImage(ui::Image::named(image));
    }
}

std::string RecentListCell::preview(const std::optional<std::string>& detail) {
    return detail && !detail->empty() ? FaceCodes::namesForCodes(*detail) : std::string();
}

// Goes from coarse to fine and compares calendar fields, not elapsed time: at 14:05 a message of
// 12:50 the same day gives 14 - 12 = 2 hours, and at 00:10 one of 23:50 the evening before counts
// as yesterday.
std::string RecentListCell::convertTime(const std::string& time) {
    // One parser for every row: making one costs more than the rest of a cell.
    thread_local const fnd::DateFormatter parser("yyyy-MM-dd HH:mm:ss");
    const auto when = parser.parse(time);
    // Text that does not parse is shown as it came.
    if (!when) return time;
    const fnd::DateParts now = fnd::dateParts(fnd::Clock::current().now());
    const fnd::DateParts t = fnd::dateParts(*when);
    // A change of month is tested before the days are subtracted, as day numbers compare only
    // within one month: on 1 May, 30 April shows as "4-30".
    if (now.month != t.month) return format("%d-%02d", t.month, t.day);
    const int days = now.day - t.day;
    if (days == 1) return format(kYesterdayFormat, t.hour, t.minute);
    if (days != 0) return format(kDaysAgoFormat, days);
    const int hours = now.hour - t.hour;
    if (hours != 0) return format(kHoursAgoFormat, hours);
    const int minutes = now.minute - t.minute;
    return minutes >= 1 ? format(kMinutesAgoFormat, minutes) : std::string(kJustNow);
}

void RecentListCell::setRecentCommonObject(const RecentCommon& recent) {
    if (recent.type == RecentCommon::kGroupConversation) {
        setHeadImageType(groupPicture(recent.btype), recent.type);
    } else if (recent.type == RecentCommon::kPersonConversation) {
        const auto user = chatscreens::user();
        const std::string base = user ? user->schoolBase : std::string();
        // User 42 gives the school's base address followed by "head/42.jpg".
        setHeadImageType(base + "head/" + std::to_string(static_cast<std::int32_t>(recent.toID)) + ".jpg", recent.type);
    }
    messageConent_->setText(preview(recent.detail));
    userNickname_->setText(recent.name.value_or(""));
    timeLable_->setText(recent.sendtime && !recent.sendtime->empty() ? convertTime(*recent.sendtime) : std::string());
    // layoutSubviews reads this width to place the time and to end the name before it.
    timeLable_->sizeToFit();

    const std::int64_t unread = recent.newmsgflag;
    // A count of zero or less only hides the badge; its picture and number stay until the next
    // positive count replaces them.
    bageView_->setHidden(unread <= 0);
    if (unread > 0) {
        // 9 gets the small picture, 10 to 99 the large one with the number, and from 100 on the
        // large one with "99+".
        auto badge = ui::Image::named(unread < 10 ? kBadgeSmall : kBadgeLarge);
        if (badge) bageView_->setImage(badge->stretchableImageWithLeftCapWidthTopCapHeight(5, 5));
        bageNumber_->setText(unread < 100 ? std::to_string(unread) : std::string(kManyUnread));
    }
    setNeedsLayout();
}

void RecentListCell::layoutSubviews() {
    // The base class lays out first, so that the frames set below are the ones that stay.
    ui::TableViewCell::layoutSubviews();
    const ui::Rect c = contentView()->bounds();
    const double W = c.width(), H = c.height();
    // With a content height of 65, top is 7.5 and half 20.5: the name spans 7.5 to 28 and the
    // preview, 8 points lower, 36 to 56.5, both within the avatar's 7.5 to 57.5.
    const double top = (H - 50) / 2, half = (H - 24) / 2;
    const double timeWidth = timeLable_->frame().width();
    timeLable_->setFrame({W - timeWidth - 10, top, timeWidth, half});
    userHead_->setFrame({8, top, 50, 50});
    // The 74 is the name's left edge of 66 and a gap of 8: with the time at x 250 the name is 176
    // wide and ends at 242.
    userNickname_->setFrame({66, top, timeLable_->frame().x() - 74, half});
    messageConent_->setFrame({66, top + userNickname_->frame().height() + 8, W - 74, half});
    const ui::Size badge = bageView_->image() ? bageView_->image()->size() : ui::Size{};
    // The badge keeps its picture's own size and overlaps the avatar, whose right edge is at 58.
    bageView_->setFrame({46, 1, badge.width, badge.height});
    bageNumber_->sizeToFit();
    const ui::Size n = bageNumber_->frame().size;
    bageNumber_->setFrame({(badge.width - n.width) / 2, (badge.height - n.height) / 2, n.width, n.height});
    cellBkg_->setFrame({0, frame().height() - 1, ui::Screen::mainScreen().bounds().width(), 1});
}

#pragma once
// One row of the conversation list (and of the member list): the round avatar, the name,
// a preview of the last message with emoticon codes shown as their names, a relative time
// and the unread badge.
#include <memory>
#include <string>

#include "messaging/screens/RecentCommon.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class RecentListCell : public ui::TableViewCell {
public:
    static constexpr const char* kIdentifier = "RecentCell";
    static constexpr const char* kBadgeSmall = "sendbox_num_bg1";
    static constexpr const char* kBadgeLarge = "sendbox_num_bg2";
    static constexpr const char* kSeparator = "sep_line.png";
    static constexpr const char* kBackTouch = "cellBackTouch";
    static constexpr const char* kDefaultIcon = "default_icon.png";
    static constexpr const char* kManyUnread = "99+";
    static constexpr const char* kYesterdayFormat = "昨天%d:%02d";
    static constexpr const char* kDaysAgoFormat = "%d天前";
    static constexpr const char* kHoursAgoFormat = "%d小时前";
    static constexpr const char* kMinutesAgoFormat = "%d分钟前";
    static constexpr const char* kJustNow = "刚刚";
    static constexpr double kRowHeight = 65;

    explicit RecentListCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                            std::string reuseIdentifier = kIdentifier);

    void setRecentCommonObject(const RecentCommon& recent);
    // A URL (type 113, through the image cache) or a picture of the bundle (type 112).
    void setHeadImageType(const std::string& image, std::int64_t type);
    // "yyyy-MM-dd HH:mm:ss" as the list says how long ago it was.
    static std::string convertTime(const std::string& time);
    // The preview of a last message: known codes become their names, the rest stays.
    static std::string preview(const std::optional<std::string>& detail);
    // The group picture of a group kind.
    static std::string groupPicture(std::int64_t btype);

    void layoutSubviews() override;

    const std::shared_ptr<ui::ImageView>& userHead() const { return userHead_; }
    const std::shared_ptr<ui::Label>& userNickname() const { return userNickname_; }
    const std::shared_ptr<ui::Label>& messageConent() const { return messageConent_; }
    const std::shared_ptr<ui::Label>& timeLable() const { return timeLable_; }
    const std::shared_ptr<ui::ImageView>& bageView() const { return bageView_; }
    const std::shared_ptr<ui::Label>& bageNumber() const { return bageNumber_; }

private:
    std::shared_ptr<ui::ImageView> userHead_;
    std::shared_ptr<ui::Label> userNickname_, messageConent_, timeLable_;
    std::shared_ptr<ui::ImageView> bageView_;
    std::shared_ptr<ui::Label> bageNumber_;
    std::shared_ptr<ui::ImageView> cellBkg_, cellBackTouch_;
    std::string avatar_;
};

#pragma once
// The rows of the today list, 87 points high: the time in a rounded band at the top, the
// kind's round icon at the left and the text in a white box beside it. ScheduleCell shows
// a course or an exam of today or tomorrow, ScheduleNoticeCell a lecture or an activity
// going on now.
#include <memory>
#include <optional>
#include <string>

#include "facade/NewsRecords.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "store/records/SchoolNotifyXMPP.h"

class TimelineCell : public ui::TableViewCell {
public:
    static constexpr double kRowHeight = 87;

    TimelineCell(ui::TableViewCellStyle style, std::string reuseIdentifier);
    void layoutSubviews() override;

protected:
    // The band's label, the icon and the white box the row's own views go in.
    const std::shared_ptr<ui::Label>& timeBand() const { return timeBand_; }
    const std::shared_ptr<ui::ImageView>& icon() const { return icon_; }
    const ui::ViewPtr& box() const { return box_; }

private:
    std::shared_ptr<ui::Label> timeBand_;
    std::shared_ptr<ui::ImageView> icon_;
    ui::ViewPtr box_;
};

class ScheduleCell : public TimelineCell {
public:
    static constexpr const char* kIdentifier = "ScheduleCell";
    static constexpr int kCourse = 0;
    static constexpr int kExam = 2;
    static constexpr const char* kCourseIcon = "benzhoukechen4.png";
    static constexpr const char* kTomorrowIcon = "mingri7.png";
    static constexpr const char* kExamIcon = "kaoshi7.png";
    static constexpr const char* kArrowImage = "schedule_arrow.png";

    explicit ScheduleCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                          std::string reuseIdentifier = kIdentifier);

    // An item without a course id is an exam; every other item a course.
    static int typeOf(const TodayItem& item) { return item.isExam() ? kExam : kCourse; }

    const TodayItem& dataSourse() const { return dataSourse_; }
    // Fills every part of the row from the item (a reused cell shows nothing of its last).
    void setDataSourse(TodayItem item);

    int type = kCourse;
    const std::shared_ptr<ui::Label>& time_title() const { return timeBand(); }
    const std::shared_ptr<ui::Label>& contextLabel() const { return contextLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::ImageView>& headImageView() const { return icon(); }
    const std::shared_ptr<ui::ImageView>& accessImage() const { return accessImage_; }

    void layoutSubviews() override;

private:
    TodayItem dataSourse_;
    std::shared_ptr<ui::Label> contextLabel_, contentLabel_;
    std::shared_ptr<ui::ImageView> accessImage_;
};

class ScheduleNoticeCell : public TimelineCell {
public:
    static constexpr const char* kIdentifier = "NoticeCell";
    static constexpr const char* kLectureIcon = "xinxizhongxin4.png";
    static constexpr const char* kActivityIcon = "xinxizhongxin5.png";
    static constexpr const char* kNewImage = "notice_new.png";
    static constexpr const char* kReplyImage = "notice_reply.png";

    explicit ScheduleNoticeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = kIdentifier);

    // Fills the row from the notification: its begin time, the kind's icon, its title, the
    // new mark unless it was read (state 1), the reply mark while a receipt is asked (multif 3).
    void setNotify(const SchoolNotifyXMPP& notify);
    const std::optional<SchoolNotifyXMPP>& notify() const { return notify_; }

    const std::shared_ptr<ui::Label>& n_timeLabel() const { return timeBand(); }
    const std::shared_ptr<ui::ImageView>& n_headImage() const { return icon(); }
    const std::shared_ptr<ui::Label>& n_contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::ImageView>& msgNewImage() const { return msgNewImage_; }
    const std::shared_ptr<ui::ImageView>& responseImage() const { return responseImage_; }

    void layoutSubviews() override;

private:
    std::optional<SchoolNotifyXMPP> notify_;
    std::shared_ptr<ui::Label> contentLabel_;
    std::shared_ptr<ui::ImageView> msgNewImage_, responseImage_;
};

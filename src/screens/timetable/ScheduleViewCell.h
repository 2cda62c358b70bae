#pragma once
// A small timetable row: a vertical line down the left with the course icon on it and the
// course's name beside them. Only the name of the three texts is shown.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class ScheduleViewCell : public ui::TableViewCell {
public:
    static constexpr const char* kLineImage = "benzhoukechen3.png";

    explicit ScheduleViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                              std::string reuseIdentifier = "ScheduleViewCell");

    std::string courseNameStr, courseContentStr, courseStateStr;

    const std::shared_ptr<ui::ImageView>& leftLineImageView() const { return leftLineImageView_; }
    const std::shared_ptr<ui::ImageView>& leftIconImageView() const { return leftIconImageView_; }
    const std::shared_ptr<ui::Label>& courseNameLabel() const { return courseNameLabel_; }
    const std::shared_ptr<ui::Label>& courseContentLabel() const { return courseContentLabel_; }
    const std::shared_ptr<ui::Label>& courseStateLabel() const { return courseStateLabel_; }

    void layoutSubviews() override;

private:
    std::shared_ptr<ui::ImageView> leftLineImageView_, leftIconImageView_;
    std::shared_ptr<ui::Label> courseNameLabel_, courseContentLabel_, courseStateLabel_;
};

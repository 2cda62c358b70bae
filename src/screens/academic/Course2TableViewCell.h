#pragma once
// A course card of fixed layout (320 by 145): the name, its mark, the total and the chosen
// counts, three lines of details, and a tick button that only shows the state. A course
// already in the student's list is greyed and shows the tick whatever the button holds.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class Course2TableViewCellDelegate {
public:
    virtual ~Course2TableViewCellDelegate() = default;
    virtual void selectButtonClick(bool selected, std::int32_t cellId) = 0;
};

class Course2TableViewCell : public ui::TableViewCell {
public:
    static constexpr double kHeight = 145;

    explicit Course2TableViewCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                  std::string reuseIdentifier = {});

    std::string courseName, courseMark, totalCount, selectCount, infoDetail, courseId, courseBeiZhu;
    bool isCourseSelected = false;
    bool isInCourseList = false;
    std::int32_t cellId = 0;
    // Held weakly: a list that owns its cells is usually their delegate.
    std::weak_ptr<Course2TableViewCellDelegate> delegate;

    // Ticks or unticks the button (and notes the course as in the list or not).
    void setIsSelected(bool selected);
    void setIsShowBtn(bool shown);
    bool btnSelect() const { return btnSelect_; }
    // The button's action: flips the tick and tells the delegate.
    void selectBtnClicked();

    void layoutSubviews() override;
    void awakeFromNib() override {}

    const std::shared_ptr<ui::Label>& courseNameLabel() const { return courseNameLabel_; }
    const std::shared_ptr<ui::Label>& markLabel() const { return markLabel_; }
    const std::shared_ptr<ui::Label>& totalCountLabel() const { return totalCountLabel_; }
    const std::shared_ptr<ui::Label>& selectCountLabel() const { return selectCountLabel_; }
    const std::shared_ptr<ui::Label>& infoLabel() const { return infoLabel_; }
    const std::shared_ptr<ui::Label>& idLabel() const { return idLabel_; }
    const std::shared_ptr<ui::Label>& beizhuLabel() const { return beizhuLabel_; }
    const std::shared_ptr<ui::Button>& selectButton() const { return selectButton_; }
    const std::shared_ptr<ui::View>& grayView() const { return grayView_; }

private:
    bool btnSelect_ = false;
    std::shared_ptr<ui::View> card_, grayView_;
    std::shared_ptr<ui::Label> courseNameLabel_, markLabel_, totalCountLabel_, selectCountLabel_, infoLabel_, idLabel_,
        beizhuLabel_;
    std::shared_ptr<ui::ImageView> markImageView_, totalCountImageView_, selectCountImageView_, infoImageView_,
        idImageView_, beizhuImageView_;
    std::shared_ptr<ui::Button> selectButton_;
};

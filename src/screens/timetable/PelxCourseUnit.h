#pragma once
// The two views of the week grids: a lesson block, placed in the grid by its weekday, first
// period and number of periods and coloured by its weekday, which reports a tap; and a
// period row, its number at the left edge and a line along its bottom (red under period 4,
// where the morning ends).
#include <cstdint>
#include <memory>

#include "facade/NewsRecords.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/View.h"

class PelxCourseUnit;

class PelxCourseUnitDelegate : public virtual ui::Object {
public:
    virtual void pelxCourseUnitClicked(PelxCourseUnit& unit) = 0;
};

class PelxCourseUnit : public ui::View {
public:
    // The grid: a 19-point column of period numbers, then columns 43 wide, rows 46 high.
    static constexpr double kNumberColumn = 19;
    static constexpr double kDayWidth = 43;
    static constexpr double kPeriodHeight = 46;
    static constexpr const char* kFontName = "Helvetica-Bold";

    PelxCourseUnit() : PelxCourseUnit(ui::Rect{}) {}
    explicit PelxCourseUnit(ui::Rect frame);

    // Whether a lesson row can be placed: a weekday from 1 to 7 and at least one period.
    static bool isPlaceable(const CourseTableRow& row);
    // Where the block of a lesson goes in the grid's content.
    static ui::Rect frameFor(const CourseTableRow& row);
    // The weekday's colour ("#DAA653" for Monday ...); weekends repeat Tuesday and Wednesday.
    static const char* colourOf(std::int64_t weekday);
    // "name@room", or the name alone without a room.
    static std::string textOf(const CourseTableRow& row);

    std::shared_ptr<PelxCourseUnitDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(PelxCourseUnitDelegate* d) { delegate_.reset(d); }
    const CourseTableRow& dataSourse() const { return dataSourse_; }
    void setDataSourse(CourseTableRow row);
    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }

    void cellClicked();
    void layoutSubviews() override;
    std::string displayedText() const override { return titleLabel_->text(); }

private:
    ui::Weak<PelxCourseUnitDelegate> delegate_;
    CourseTableRow dataSourse_;
    std::shared_ptr<ui::Label> titleLabel_;
};

class PelxCourseCell : public ui::TableViewCell {
public:
    static constexpr const char* kLunchLineColour = "#EE6A50";
    static constexpr std::int64_t kLastMorningPeriod = 4;

    explicit PelxCourseCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Subtitle,
                            std::string reuseIdentifier = {});

    std::int64_t index() const { return index_; }
    void setIndex(std::int64_t index);
    const std::shared_ptr<ui::Label>& headLabel() const { return headLabel_; }
    // The line along the bottom of the row.
    const ui::ViewPtr& bottomLine() const { return bottomLine_; }

    void layoutSubviews() override;
    void prepareForReuse() override;
    // A period row never shows as selected.
    void setSelectedAnimated(bool selected, bool animated) override;

private:
    std::int64_t index_ = 0;
    std::shared_ptr<ui::Label> headLabel_;
    ui::ViewPtr bottomLine_;
};

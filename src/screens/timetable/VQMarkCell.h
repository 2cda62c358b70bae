#pragma once
// One grade on a page of the grades screen: a white card with the course name, the course
// id, the English name, the credit and the kind, a large mark at the right and the remark
// at the bottom. Lines without a value collapse. The screen sets the seven texts; the cell
// lays them out whenever the table lays it out.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VQMarkCell : public ui::TableViewCell {
public:
    static constexpr const char* kLineIcon = "chenjidan4.png";
    static constexpr const char* kKindIcon = "chenjidan5.png";
    static constexpr const char* kNameFont = "TrebuchetMS-Bold";
    static constexpr const char* kMarkFont = "Helvetica-Bold";
    static constexpr double kNameSize = 17;
    static constexpr double kLineSize = 16;
    static constexpr double kMarkSize = 30;
    static constexpr double kLongMarkSize = 24;
    static constexpr std::size_t kLongMark = 5;  // characters from which the mark is set smaller
    static constexpr double kMarkColumn = 60;    // from the card's right edge to the mark's left
    static constexpr double kCardInset = 5;      // what every line keeps from the card's edges
    static constexpr double kMarkWidth = kMarkColumn - kCardInset, kMarkHeight = 60;
    static constexpr double kLeastMarkSize = 12;  // smaller is no longer read at a glance

    // The mark's font: "Helvetica-Bold" 30, or the system font 24 from five characters on,
    // made smaller (not below 12) until the mark fits the width on one line (its label's, so
    // it stops short of the card's edge).
    static ui::Font markFont(const std::string& mark, double width = kMarkWidth);

    explicit VQMarkCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                        std::string reuseIdentifier = {});

    std::string courseName, courseId, enName, courseXueFen, typeStr, courseMark, courseBeiZhu;

    // The height of a course name and of a remark laid out at a width, in their fonts.
    static double nameHeight(const std::string& name, double width);
    static double remarkHeight(const std::string& remark, double width);

    // The white card (the row's content, a subview of the cell itself).
    const ui::ViewPtr& cardView() const { return cardView_; }
    const std::shared_ptr<ui::Label>& courseNameLabel() const { return courseNameLabel_; }
    const std::shared_ptr<ui::ImageView>& idImageView() const { return idImageView_; }
    const std::shared_ptr<ui::ImageView>& enNameImageView() const { return enNameImageView_; }
    const std::shared_ptr<ui::ImageView>& xueFenImageView() const { return xueFenImageView_; }
    const std::shared_ptr<ui::ImageView>& typeImageView() const { return typeImageView_; }
    const std::shared_ptr<ui::Label>& idLabel() const { return idLabel_; }
    const std::shared_ptr<ui::Label>& enNameLabel() const { return enNameLabel_; }
    const std::shared_ptr<ui::Label>& xueFenLabel() const { return xueFenLabel_; }
    const std::shared_ptr<ui::Label>& typeLabel() const { return typeLabel_; }
    const std::shared_ptr<ui::Label>& markLabel() const { return markLabel_; }
    const std::shared_ptr<ui::Label>& beizhuLabel() const { return beizhuLabel_; }

    void layoutSubviews() override;

private:
    ui::ViewPtr cardView_;
    std::shared_ptr<ui::Label> courseNameLabel_;
    std::shared_ptr<ui::ImageView> idImageView_, enNameImageView_, xueFenImageView_, typeImageView_;
    std::shared_ptr<ui::Label> idLabel_, enNameLabel_, xueFenLabel_, typeLabel_, markLabel_, beizhuLabel_;
};

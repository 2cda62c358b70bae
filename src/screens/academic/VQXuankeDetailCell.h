#pragma once
// The course cards of the course lists: a white card holding the course name, lines of
// details each behind a small icon, and a marker at the right. Three layouts: selection
// (six lines), re-study registration (four) and grade exams (four). The list fills them.
#include <array>
#include <memory>
#include <string>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VQCourseCardCell : public ui::TableViewCell {
public:
    static constexpr const char* kBackgroundImage = "xkbackground_1.png";
    static constexpr const char* kMarkerImage = "chenjidan1.png";

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    // Icons 1 to 6 (index 0 to 5); a layout without the icon leaves it null.
    const std::shared_ptr<ui::ImageView>& iconsImageView(int number) const { return icons_[number - 1]; }
    const std::shared_ptr<ui::Label>& contentLabel1() const { return contentLabel1_; }
    const std::shared_ptr<ui::Label>& contentLabel1_1() const { return contentLabel1_1_; }
    const std::shared_ptr<ui::Label>& contentLabel2() const { return contentLabel2_; }
    const std::shared_ptr<ui::Label>& contentLabel2_1() const { return contentLabel2_1_; }
    const std::shared_ptr<ui::Label>& contentLabel3() const { return contentLabel3_; }
    const std::shared_ptr<ui::Label>& contentLabel4() const { return contentLabel4_; }
    const std::shared_ptr<ui::Label>& contentLabel4_1() const { return contentLabel4_1_; }
    const std::shared_ptr<ui::Label>& contentLabel5() const { return contentLabel5_; }
    const std::shared_ptr<ui::Label>& contentLabel6() const { return contentLabel6_; }
    const std::shared_ptr<ui::View>& bgView() const { return bgView_; }
    const std::shared_ptr<ui::View>& marker() const { return marker_; }

    void layoutSubviews() override;

protected:
    // The card's margins in the cell, the title's height, the icons (1-based) and labels
    // the layout has.
    struct Layout {
        double inset;  // the card's top and bottom margin
        double titleHeight;
        std::initializer_list<int> icons;
    };
    VQCourseCardCell(ui::TableViewCellStyle style, std::string reuseIdentifier, Layout layout, bool markerButton);
    // Places the icons and labels on the card of width b.
    virtual void placeLines(double b) = 0;

    void placeIcon(int number, double y);
    static void place(const std::shared_ptr<ui::Label>& label, double x, double y, double w, double h);
    std::shared_ptr<ui::Label> makeLabel(bool lines = false);

    std::shared_ptr<ui::Label> contentLabel1_, contentLabel1_1_, contentLabel2_, contentLabel2_1_, contentLabel3_,
        contentLabel4_, contentLabel4_1_, contentLabel5_, contentLabel6_;

private:
    double inset_, titleHeight_;
    std::shared_ptr<ui::View> bgView_;
    std::shared_ptr<ui::ImageView> bgImageView_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::array<std::shared_ptr<ui::ImageView>, 6> icons_;
    std::shared_ptr<ui::View> marker_;
};

// Selected and open courses of a selection stage.
class VQXuankeDetailCell : public VQCourseCardCell {
public:
    explicit VQXuankeDetailCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                std::string reuseIdentifier = {});

protected:
    void placeLines(double b) override;
};

// Re-study registrations made and open.
class VQBaoMingDetailCell : public VQCourseCardCell {
public:
    explicit VQBaoMingDetailCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = {});

protected:
    void placeLines(double b) override;
};

// Grade-exam registrations made and open.
class VQKaoJiDetailCell : public VQCourseCardCell {
public:
    explicit VQKaoJiDetailCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                               std::string reuseIdentifier = {});

protected:
    void placeLines(double b) override;
};

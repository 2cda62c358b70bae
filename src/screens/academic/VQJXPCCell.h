#pragma once
// The row of a course to evaluate (its layout "VQJXPCCell"): the course on top, its number,
// teacher, total score, batch and period under it, and at the right what a tap does.
#include <memory>
#include <string>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VQJXPCCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "VQJXPCCell";

    explicit VQJXPCCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                        std::string reuseIdentifier = {});
    void awakeFromNib() override;
    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& titleLael() const { return titleLael_; }
    const std::shared_ptr<ui::Label>& content1Lael() const { return content1Lael_; }
    const std::shared_ptr<ui::Label>& content2Lael() const { return content2Lael_; }
    const std::shared_ptr<ui::Label>& content3Lael() const { return content3Lael_; }
    const std::shared_ptr<ui::Label>& content4Lael() const { return content4Lael_; }
    const std::shared_ptr<ui::Label>& content5Lael() const { return content5Lael_; }
    const std::shared_ptr<ui::Label>& jumpLael() const { return jumpLael_; }
    const std::shared_ptr<ui::ImageView>& jumpImageView() const { return jumpImageView_; }

private:
    std::shared_ptr<ui::View> card_;
    std::shared_ptr<ui::Label> titleLael_, content1Lael_, content2Lael_, content3Lael_, content4Lael_, content5Lael_,
        jumpLael_;
    std::shared_ptr<ui::ImageView> jumpImageView_;
};

// A criterion of an evaluation given (its layout "VQJXPCJGCell"): its name and the level chosen.
class VQJXPCJGCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "VQJXPCJGCell";

    explicit VQJXPCJGCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                          std::string reuseIdentifier = {});
    void awakeFromNib() override;
    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& content1Label() const { return content1Label_; }
    const std::shared_ptr<ui::Label>& valueLabel() const { return valueLabel_; }

private:
    std::shared_ptr<ui::View> card_;
    std::shared_ptr<ui::Label> titleLabel_, content1Label_, valueLabel_;
};

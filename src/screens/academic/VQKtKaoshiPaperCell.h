#pragma once
// The row of a quiz paper (its layout "VQKtKaoshiPaperCell"): the paper's title over its
// chapter and start time. The content and mark labels are part of the layout but stay
// empty.
#include <memory>
#include <string>

#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"

class VQKtKaoshiPaperCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "VQKtKaoshiPaperCell";

    explicit VQKtKaoshiPaperCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                                 std::string reuseIdentifier = {});
    void layoutSubviews() override;

    const std::shared_ptr<ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<ui::Label>& contentLabel() const { return contentLabel_; }
    const std::shared_ptr<ui::Label>& timeLabel() const { return timeLabel_; }
    const std::shared_ptr<ui::Label>& markLabel() const { return markLabel_; }

private:
    std::shared_ptr<ui::Label> titleLabel_, contentLabel_, timeLabel_, markLabel_;
};

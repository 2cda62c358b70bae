#pragma once
// A notification row laid out in code rather than from the layout "NoticeCell": a white card
// with the kind's icon, the text and the time along its foot in white. It fills itself as
// NoticeCell does; the new mark sits on the icon's corner, and the reply mark is a plain
// picture under the card's corner.
#include <memory>
#include <optional>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "store/records/SchoolNotifyXMPP.h"

class VQNoticeCell : public ui::TableViewCell {
public:
    static constexpr const char* kReplyImage = "cell_mark_back.png";
    static constexpr const char* kNewImage = "notice_new.png";
    static constexpr double kCardHeight = 67;

    explicit VQNoticeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                          std::string reuseIdentifier = "VQNoticeCell");

    const std::optional<SchoolNotifyXMPP>& notify() const { return notify_; }
    // As NoticeCell's; the time is white, and the reply mark starts hidden.
    void setNotify(const std::optional<SchoolNotifyXMPP>& notify);

    const std::shared_ptr<ui::View>& cardView() const { return card_; }
    const std::shared_ptr<ui::ImageView>& n_headImage() const { return n_headImage_; }
    const std::shared_ptr<ui::Label>& n_timeLabel() const { return n_timeLabel_; }
    const std::shared_ptr<ui::Label>& n_contentLabel() const { return n_contentLabel_; }
    // The new mark, shown until the caller hides it (as NoticeCell's).
    const std::shared_ptr<ui::ImageView>& msgNewImage() const { return msgNewImage_; }
    const std::shared_ptr<ui::ImageView>& responseImage() const { return responseImage_; }

private:
    std::optional<SchoolNotifyXMPP> notify_;
    std::shared_ptr<ui::View> card_;
    std::shared_ptr<ui::ImageView> n_headImage_, msgNewImage_, responseImage_;
    std::shared_ptr<ui::Label> n_timeLabel_, n_contentLabel_;
};

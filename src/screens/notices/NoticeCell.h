#pragma once
// One notification row of the notices pages (and of the timetable's today list): the kind's
// icon, the time, the text, a new mark while unread and a reply mark while a receipt is
// asked for. Made from the layout "NoticeCell".
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "screens/notices/NoticeRow.h"
#include "store/records/SchoolNotifyXMPP.h"

class NoticeCell : public ui::TableViewCell {
public:
    static constexpr const char* kNibName = "NoticeCell";
    static constexpr double kRowHeight = 100;

    // The kind's icon, or nothing for a kind the client does not know.
    static const char* iconForKind(const std::string& spname);

    // Fills a notification row's time, text and kind icon (sized to its picture): what every
    // notification row cell shows the same way, of a record or of a listed row.
    static void fillRow(ui::ImageView& icon, ui::Label& time, ui::Label& text, const SchoolNotifyXMPP& notify);
    static void fillRow(ui::ImageView& icon, ui::Label& time, ui::Label& text, const NoticeRow& row);
    // Whether two records show the same row (a cell handed the same one again does nothing).
    static bool showsSame(const SchoolNotifyXMPP& a, const SchoolNotifyXMPP& b);

    explicit NoticeCell(ui::TableViewCellStyle style = ui::TableViewCellStyle::Default,
                        std::string reuseIdentifier = kNibName);

    // Shows the row; handing it a row that shows what it shows does nothing, so callers hand
    // it nothing first to make it redraw.
    void setNotify(const NoticeRow* row);

    const std::shared_ptr<ui::ImageView>& n_headImage() const { return n_headImage_; }
    const std::shared_ptr<ui::Label>& n_timeLabel() const { return n_timeLabel_; }
    const std::shared_ptr<ui::Label>& n_contentLabel() const { return n_contentLabel_; }
    const std::shared_ptr<ui::ImageView>& msgNewImage() const { return msgNewImage_; }
    const std::shared_ptr<ui::ImageView>& responseImage() const { return responseImage_; }

    void awakeFromNib() override;
    void layoutSubviews() override;

private:
    // What the cell shows, kept: the row's texts last only as long as its list.
    struct Shown {
        std::int64_t rowid;
        int kind;
        std::string text, begintime;
        bool read, receiptAsked;
    };
    std::optional<Shown> notify_;
    std::shared_ptr<ui::ImageView> n_headImage_, msgNewImage_, responseImage_;
    std::shared_ptr<ui::Label> n_timeLabel_, n_contentLabel_;
    ui::ViewPtr card_;  // the white card the text stands in
};

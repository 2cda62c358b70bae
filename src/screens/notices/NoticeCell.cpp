/*
 * Draws one notification row: a stored record or a listed row is reduced to a kind number and
 * plain texts, which one shared routine puts into the views. Handing the cell a row compares it
 * with a kept copy, refills the views only on a difference and asks for layout. Layout then
 * measures the time and places the card and marks around the icon's frame, which the filling step
 * sized to its picture.
 */
#include "screens/notices/NoticeCell.h"

#include <iterator>
#include <string>
#include <tuple>

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextMetrics.h"

namespace {

// Each kind's icon, in the order of noticekinds::kNames.
constexpr const char* kIcons[] = {"xinxizhongxin1.png", "xinxizhongxin2.png", "xinxizhongxin3.png",
                                  "xinxizhongxin4.png", "xinxizhongxin5.png"};
// Kinds index this array, so a name added without an icon must stop the build; the order is not
// checked.
static_assert(std::size(kIcons) == noticekinds::kNames.size());

// Takes kUnknown or a valid index; nothing here checks the range.
const char* iconOf(int kind) { return kind == noticekinds::kUnknown ? nullptr : kIcons[kind]; }

bool same(const SchoolNotifyXMPP& a, const SchoolNotifyXMPP& b) {
    const auto fields = [](const SchoolNotifyXMPP& n) {
        // Ties references, so comparing two records copies no text.
        return std::tie(n.conid, n.spno, n.spname, n.content, n.title, n.begintime, n.state, n.multif, n.expire);
    };
    return fields(a) == fields(b);
}

void fill(ui::ImageView& icon, ui::Label& time, ui::Label& text, int kind, std::string_view shown,
          std::string_view begintime) {
    time.layer().cornerRadius = 8;
    time.setClipsToBounds(true);
    time.setFont(ui::Font::systemFont(13));
    time.setTextColor(ui::Color::black());
    time.setBackgroundColor(pelxLowGrayColor());
    time.setTextAlignment(ui::TextAlignment::Center);
    time.setText(std::string(begintime));
    text.setFont(ui::Font::systemFont(15));
    text.setNumberOfLines(0);
    text.setLineBreakMode(ui::LineBreakMode::CharWrap);
    text.setTextColor(ui::Color::white(1.0 / 3));
    text.setBackgroundColor(ui::Color::white());
    // A kind the client does not know shows no text rather than the last row's, and no icon.
    text.setText(kind == noticekinds::kUnknown ? std::string() : std::string(shown));
    // Cleared first, or a reused cell with an unknown kind would keep its last icon.
    icon.setImage(nullptr);
    if (const char* name = iconOf(kind)) icon.setImage(ui::Image::named(name));
    if (const auto& image = icon.image()) {
        // Only the size changes; the layout later hangs the new mark on this frame.
        const ui::Rect f = icon.frame();
        icon.setFrame({f.origin.x, f.origin.y, image->size().width, image->size().height});
    }
}

// The layout: the time centred on top, the icon at the left, the text in a white card,
// kept off the card's edges (a label draws its text flush on its frame).
constexpr double kTimeTop = 6, kTimeHeight = 20;
constexpr double kIconLeft = 10, kIconTop = 34;
constexpr double kCardLeft = 62, kCardTop = 32, kCardRight = 10, kCardHeight = 60;
constexpr double kTextInset = 8;

}  // namespace

const char* NoticeCell::iconForKind(const std::string& spname) { return iconOf(noticekinds::indexOf(spname)); }

NoticeCell::NoticeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    // 40 by 40 holds only until a picture is found for the row's kind.
    n_headImage_ = std::make_shared<ui::ImageView>(ui::Rect{kIconLeft, kIconTop, 40, 40});
    n_timeLabel_ = std::make_shared<ui::Label>();
    n_contentLabel_ = std::make_shared<ui::Label>();
    card_ = std::make_shared<ui::View>();
    card_->setBackgroundColor(ui::Color::white());
    card_->addSubview(n_contentLabel_);
    msgNewImage_ = std::make_shared<ui::ImageView>(ui::Image::named("notice_new.png"));
    responseImage_ = std::make_shared<ui::ImageView>(ui::Image::named("notice_reply.png"));
    // Later views draw over earlier ones, so both marks come after the icon and card they overlap.
    for (const ui::ViewPtr& v :
         std::initializer_list<ui::ViewPtr>{n_timeLabel_, n_headImage_, card_, msgNewImage_, responseImage_})
        contentView()->addSubview(v);
}

void NoticeCell::awakeFromNib() {
    ui::TableViewCell::awakeFromNib();
    setBackgroundColor(ui::Color::clear());
}

bool NoticeCell::showsSame(const SchoolNotifyXMPP& a, const SchoolNotifyXMPP& b) { return same(a, b); }

void NoticeCell::fillRow(ui::ImageView& icon, ui::Label& time, ui::Label& text, const SchoolNotifyXMPP& notify) {
    const int kind = noticekinds::indexOf(notify.spname.value_or(""));
    const auto& shown = noticekinds::showsTitle(kind) ? notify.title : notify.content;
    // The temporary strings live until the call returns, and the labels get copies.
    fill(icon, time, text, kind, shown.value_or(""), notify.begintime.value_or(""));
}

void NoticeCell::fillRow(ui::ImageView& icon, ui::Label& time, ui::Label& text, const NoticeRow& row) {
    fill(icon, time, text, row.kind, row.text, row.begintime);
}

void NoticeCell::setNotify(const NoticeRow* row) {
    // Forgets the row but leaves the views as they are; the next row then always redraws.
    if (!row) {
        notify_.reset();
        return;
    }
    const auto shows = [&](const Shown& s) {
        return std::tie(s.rowid, s.kind, s.text, s.begintime, s.read, s.receiptAsked) ==
               std::tie(row->rowid, row->kind, row->text, row->begintime, row->read, row->receiptAsked);
    };
    if (notify_ && shows(*notify_)) return;
    // Copies the texts, since the row only views characters owned elsewhere.
    notify_ = Shown{row->rowid, row->kind,        std::string(row->text), std::string(row->begintime),
                    row->read,  row->receiptAsked};
    fillRow(*n_headImage_, *n_timeLabel_, *n_contentLabel_, *row);
    // A redraw hides the reply mark and leaves the new mark alone, so a caller shows the reply
    // mark after this call, as an earlier setting would be lost.
    responseImage_->setHidden(true);
    setNeedsLayout();
}

void NoticeCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    // 20 more than the text leaves 10 at each side: a text 100 wide gives 120, starting at 100 in
    // a row 320 wide.
    const double timeWidth = ui::TextMetrics::widthOf(n_timeLabel_->text(), n_timeLabel_->font()) + 20;
    n_timeLabel_->setFrame({(width - timeWidth) / 2, kTimeTop, timeWidth, kTimeHeight});
    // Without text the padding alone would still show as a gray patch.
    n_timeLabel_->setHidden(n_timeLabel_->text().empty());
    card_->setFrame({kCardLeft, kCardTop, width - kCardLeft - kCardRight, kCardHeight});
    // Measured in the card's own coordinates: a row 320 wide gives a card of 248 and a text of
    // 232.
    n_contentLabel_->setFrame({kTextInset, 0, card_->bounds().width() - 2 * kTextInset, kCardHeight});
    // The new mark sits on the icon's top right corner, the reply mark in the card's corner.
    const ui::Rect icon = n_headImage_->frame();
    const ui::Size mark = msgNewImage_->image() ? msgNewImage_->image()->size() : ui::Size{};
    // Centred on the corner: for an icon 40 wide at 10, 34, a 10 by 10 mark starts at 45, 29.
    msgNewImage_->setFrame({icon.maxX() - mark.width / 2, icon.minY() - mark.height / 2, mark.width, mark.height});
    const ui::Size reply = responseImage_->image() ? responseImage_->image()->size() : ui::Size{};
    const ui::Rect card = card_->frame();
    responseImage_->setFrame({card.maxX() - reply.width, card.maxY() - reply.height, reply.width, reply.height});
}

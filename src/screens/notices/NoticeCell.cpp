#include "screens/notices/NoticeCell.h"

#include <tuple>

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/TextMetrics.h"

namespace {

struct Kind {
    const char* spname;
    const char* icon;
    bool showsTitle;  // lectures and activities show their title, the others their text
};
const Kind kKinds[] = {{"通知", "xinxizhongxin1.png", false},
                       {"调研", "xinxizhongxin2.png", false},
                       {"投票", "xinxizhongxin3.png", false},
                       {"讲座", "xinxizhongxin4.png", true},
                       {"会议及活动", "xinxizhongxin5.png", true}};

const Kind* kindOf(const std::optional<std::string>& spname) {
    for (const auto& k : kKinds)
        if (spname && *spname == k.spname) return &k;
    return nullptr;
}

bool same(const SchoolNotifyXMPP& a, const SchoolNotifyXMPP& b) {
    const auto fields = [](const SchoolNotifyXMPP& n) {
        return std::tie(n.conid, n.spno, n.spname, n.content, n.title, n.begintime, n.state, n.multif, n.expire);
    };
    return fields(a) == fields(b);
}

// The layout: the time centred on top, the icon at the left, the text in a white card,
// kept off the card's edges (a label draws its text flush on its frame).
constexpr double kTimeTop = 6, kTimeHeight = 20;
constexpr double kIconLeft = 10, kIconTop = 34;
constexpr double kCardLeft = 62, kCardTop = 32, kCardRight = 10, kCardHeight = 60;
constexpr double kTextInset = 8;

}  // namespace

const char* NoticeCell::iconForKind(const std::string& spname) {
    const Kind* k = kindOf(spname);
    return k ? k->icon : nullptr;
}

NoticeCell::NoticeCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    n_headImage_ = std::make_shared<ui::ImageView>(ui::Rect{kIconLeft, kIconTop, 40, 40});
    n_timeLabel_ = std::make_shared<ui::Label>();
    n_contentLabel_ = std::make_shared<ui::Label>();
    card_ = std::make_shared<ui::View>();
    card_->setBackgroundColor(ui::Color::white());
    card_->addSubview(n_contentLabel_);
    msgNewImage_ = std::make_shared<ui::ImageView>(ui::Image::named("notice_new.png"));
    responseImage_ = std::make_shared<ui::ImageView>(ui::Image::named("notice_reply.png"));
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
    time.layer().cornerRadius = 8;
    time.setClipsToBounds(true);
    time.setFont(ui::Font::systemFont(13));
    time.setTextColor(ui::Color::black());
    time.setBackgroundColor(pelxLowGrayColor());
    time.setTextAlignment(ui::TextAlignment::Center);
    time.setText(notify.begintime.value_or(""));
    text.setFont(ui::Font::systemFont(15));
    text.setNumberOfLines(0);
    text.setLineBreakMode(ui::LineBreakMode::CharWrap);
    text.setTextColor(ui::Color::white(1.0 / 3));
    text.setBackgroundColor(ui::Color::white());
    icon.setImage(nullptr);
    // A kind the client does not know shows no text rather than the last row's.
    text.setText("");
    if (const Kind* k = kindOf(notify.spname)) {
        text.setText((k->showsTitle ? notify.title : notify.content).value_or(""));
        icon.setImage(ui::Image::named(k->icon));
    }
    if (const auto& image = icon.image()) {
        const ui::Rect f = icon.frame();
        icon.setFrame({f.origin.x, f.origin.y, image->size().width, image->size().height});
    }
}

void NoticeCell::setNotify(const std::optional<SchoolNotifyXMPP>& notify) {
    if (notify && notify_ && same(*notify, *notify_)) return;
    notify_ = notify;
    if (!notify) return;
    fillRow(*n_headImage_, *n_timeLabel_, *n_contentLabel_, *notify);
    responseImage_->setHidden(true);
    setNeedsLayout();
}

void NoticeCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    const double width = contentView()->bounds().width();
    const double timeWidth = ui::TextMetrics::widthOf(n_timeLabel_->text(), n_timeLabel_->font()) + 20;
    n_timeLabel_->setFrame({(width - timeWidth) / 2, kTimeTop, timeWidth, kTimeHeight});
    n_timeLabel_->setHidden(n_timeLabel_->text().empty());
    card_->setFrame({kCardLeft, kCardTop, width - kCardLeft - kCardRight, kCardHeight});
    n_contentLabel_->setFrame({kTextInset, 0, card_->bounds().width() - 2 * kTextInset, kCardHeight});
    // The new mark sits on the icon's top right corner, the reply mark in the card's corner.
    const ui::Rect icon = n_headImage_->frame();
    const ui::Size mark = msgNewImage_->image() ? msgNewImage_->image()->size() : ui::Size{};
    msgNewImage_->setFrame({icon.maxX() - mark.width / 2, icon.minY() - mark.height / 2, mark.width, mark.height});
    const ui::Size reply = responseImage_->image() ? responseImage_->image()->size() : ui::Size{};
    const ui::Rect card = card_->frame();
    responseImage_->setFrame({card.maxX() - reply.width, card.maxY() - reply.height, reply.width, reply.height});
}

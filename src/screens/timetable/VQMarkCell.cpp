/*
 * Lays out one grade as a white card, working from plain string fields. The constructor creates
 * the views once with their fonts and colours; layoutSubviews then copies the strings into the
 * labels and places them from top to bottom, each line's position depending on the heights above
 * it. Setting a string therefore shows nothing until the next layout. The card takes its size from
 * the cell's frame and does not grow with its content, so the row height must already leave room
 * for a long name or remark.
 */
#include "screens/timetable/VQMarkCell.h"

#include <algorithm>
#include <cmath>

#include "common/widgets/HexStringToColor.h"
#include "platform/ui/TextMetrics.h"

namespace {

std::shared_ptr<ui::Label> label(ui::Font font, ui::Color colour) {
    auto l = std::make_shared<ui::Label>();
    l->setFont(std::move(font));
    l->setTextColor(colour);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

std::shared_ptr<ui::ImageView> icon(const char* name) {
    auto v = std::make_shared<ui::ImageView>(ui::Rect{0, 0, 20, 20});
    v->setImage(ui::Image::named(name));
    return v;
}

// Shows a line's icon and label with the text at their frames, or collapses both.
void placeLine(ui::ImageView& icon, ui::Label& label, const std::string& text, ui::Rect iconFrame,
               ui::Rect labelFrame) {
    // The empty frame matters as well as the hiding: layoutSubviews reads the label's height to
    // place the line below.
    const bool shown = !text.empty();
    icon.setHidden(!shown);
    label.setHidden(!shown);
    icon.setFrame(shown ? iconFrame : ui::Rect{});
    label.setFrame(shown ? labelFrame : ui::Rect{});
    label.setText(text);
}

}  // namespace

VQMarkCell::VQMarkCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier)) {
    setBackgroundColor(ui::Color::clear());
    cardView_ = std::make_shared<ui::View>();
    cardView_->setBackgroundColor(ui::Color::white());
    addSubview(cardView_);

    courseNameLabel_ = label(ui::Font::named(kNameFont, kNameSize), pelxTextHighColor());
    courseNameLabel_->setNumberOfLines(0);
    idImageView_ = icon(kLineIcon);
    enNameImageView_ = icon(kLineIcon);
    xueFenImageView_ = icon(kLineIcon);
    typeImageView_ = icon(kKindIcon);
    idLabel_ = label(ui::Font::systemFont(kLineSize), pelxTextCenterColor());
    enNameLabel_ = label(ui::Font::systemFont(kLineSize), pelxTextCenterColor());
    xueFenLabel_ = label(ui::Font::systemFont(kLineSize), pelxTextCenterColor());
    typeLabel_ = label(ui::Font::systemFont(kLineSize), pelxTextCenterColor());
    markLabel_ = label(ui::Font::named(kMarkFont, kMarkSize), pelxThemeBlueColor());
    beizhuLabel_ = label(ui::Font::systemFont(kLineSize), pelxTextLowColor());
    beizhuLabel_->setNumberOfLines(0);
    enNameImageView_->setHidden(true);
    enNameLabel_->setHidden(true);
    beizhuLabel_->setHidden(true);
    for (const ui::ViewPtr& v : {ui::ViewPtr(courseNameLabel_), ui::ViewPtr(idImageView_), ui::ViewPtr(idLabel_),
                                 ui::ViewPtr(enNameImageView_), ui::ViewPtr(enNameLabel_),
                                 ui::ViewPtr(xueFenImageView_), ui::ViewPtr(xueFenLabel_), ui::ViewPtr(typeImageView_),
                                 ui::ViewPtr(typeLabel_), ui::ViewPtr(markLabel_), ui::ViewPtr(beizhuLabel_)})
        cardView_->addSubview(v);
}

// Measures with the same font as the name label, so that the height agrees with the wrapping on
// screen; remarkHeight does the same for the remark.
double VQMarkCell::nameHeight(const std::string& name, double width) {
    return ui::TextMetrics::measure(name, ui::Font::named(kNameFont, kNameSize), width).height;
}

double VQMarkCell::remarkHeight(const std::string& remark, double width) {
    return ui::TextMetrics::measure(remark, ui::Font::systemFont(kLineSize), width).height;
}

ui::Font VQMarkCell::markFont(const std::string& mark, double width) {
    // Counts decoded characters, not bytes: a mark of two Chinese characters takes six bytes in
    // UTF-8 but stays in the large font.
    ui::Font font = ui::decodeUtf8(mark).size() >= kLongMark ? ui::Font::systemFont(kLongMarkSize)
                                                             : ui::Font::named(kMarkFont, kMarkSize);
    // Widths grow with the size: start at the size that should fit, then step down by
    // half points to be sure.
    const double wide = ui::TextMetrics::widthOf(mark, font);
    if (wide <= width) return font;
    // A mark 80 wide at size 30 for a width of 55 starts at 30 * 55 / 80 = 20.625, rounded down to
    // 20.5. The early return above ensures that the width divided by is larger than the target, so
    // this only shrinks.
    font.pointSize = std::max(kLeastMarkSize, std::floor(font.pointSize * width / wide * 2) / 2);
    while (font.pointSize > kLeastMarkSize && ui::TextMetrics::widthOf(mark, font) > width) font.pointSize -= 0.5;
    return font;
}

void VQMarkCell::layoutSubviews() {
    ui::TableViewCell::layoutSubviews();
    cardView_->setFrame({5, 5, frame().width() - 10, frame().height() - 10});
    const double C = cardView_->frame().width();

    // A short name still gets 30, which puts the id line at 30 + 10 = 40: 5 above the name and 5
    // below it.
    const double nameH = std::max(30.0, nameHeight(courseName, C - 10));
    courseNameLabel_->setFrame({5, 5, C - 10, nameH});
    courseNameLabel_->setText(courseName);
    const double y1 = nameH + 10;

    // The id, credit and kind lines keep their icons and places even when their text is empty;
    // only the English name and the remark collapse.
    idImageView_->setFrame({5, y1, 20, 20});
    idLabel_->setFrame({25, y1, C - 90, 20});
    idLabel_->setText(courseId);

    placeLine(*enNameImageView_, *enNameLabel_, enName, {5, y1 + 25, 20, 20}, {25, y1 + 25, C - 90, 20});
    // With an English name this is y1 + 50; without one the label's height is 0 and the line moves
    // up to y1 + 30.
    const double y2 = y1 + 25 + enNameLabel_->frame().height() + 5;

    // On a card 300 wide this is 120: the credit label runs from 25 to 115, and the kind icon
    // starts 5 further on.
    const double half = (C - 60) * 0.5;
    xueFenImageView_->setFrame({5, y2, 20, 20});
    xueFenLabel_->setFrame({25, y2, half - 30, 20});
    xueFenLabel_->setText(courseXueFen);
    typeImageView_->setFrame({half, y2, 20, 20});
    typeLabel_->setFrame({half + 25, y2, C * 0.5 - 30, 20});
    typeLabel_->setText(typeStr);

    // The mark is the row's one datum: it is set small enough to show whole, and one still
    // too wide at the least size wraps rather than losing its end.
    markLabel_->setFrame({C - kMarkColumn, y1, kMarkWidth, kMarkHeight});
    markLabel_->setText(courseMark);
    // Chosen again at each layout, since a reused cell may still carry the smaller font of an
    // earlier mark.
    markLabel_->setFont(markFont(courseMark));
    const bool fits = ui::TextMetrics::widthOf(courseMark, markLabel_->font()) <= kMarkWidth;
    // Both modes are set in either case, so wrapping left by an earlier long mark is undone for a
    // short one.
    markLabel_->setNumberOfLines(fits ? 1 : 0);
    markLabel_->setLineBreakMode(fits ? ui::LineBreakMode::TruncatingTail : ui::LineBreakMode::CharWrap);

    // The remark has no icon: only its label collapses.
    const bool remark = !courseBeiZhu.empty();
    beizhuLabel_->setHidden(!remark);
    // The measuring width equals the label's width, C - 10; a different one would give a height
    // for other line breaks. One short line still gets 20.
    beizhuLabel_->setFrame(remark ? ui::Rect{5, y2 + 25, C - 10, std::max(20.0, remarkHeight(courseBeiZhu, C - 10))}
                                  : ui::Rect{});
    beizhuLabel_->setText(courseBeiZhu);
}

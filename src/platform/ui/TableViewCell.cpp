/*
 * Builds a table row and arranges its parts. The content view holds the labels and the image view,
 * which are made when first asked for; the accessory and background views hang on the cell itself.
 * Adding a label, an image view or an accessory requests layout, and layoutSubviews then gives the
 * accessory its room, the content view what is left, and the image and labels their places inside
 * that. Selection and highlight are two separate flags whose look is pushed to the labels and
 * image views found in the content view.
 */
#include "platform/ui/TableViewCell.h"

#include "platform/ui/Display.h"

namespace ui {

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, 44)), reuseIdentifier_(std::move(reuseIdentifier)), style_(style) {
    setBackgroundColor(Color::white());
    contentView_ = std::make_shared<View>(bounds());
    contentView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(contentView_);
}

TableViewCell::~TableViewCell() = default;

// Asking makes the label, adds it to the content view and requests layout, so code that just wants
// the text should use displayedText(), which creates nothing.
const std::shared_ptr<Label>& TableViewCell::textLabel() {
    if (!textLabel_) {
        textLabel_ = std::make_shared<Label>();
        textLabel_->setBackgroundColor(std::nullopt);
        textLabel_->setFont(Font::systemFont(18));
        textLabel_->setHighlightedTextColor(Color::white());
        contentView_->addSubview(textLabel_);
        setNeedsLayout();
    }
    return textLabel_;
}

// Returned by value, not by reference as textLabel() does, because the default style has no member
// to refer to and gives null; callers must check for it.
std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (style_ == TableViewCellStyle::Default) return nullptr;
    if (!detailTextLabel_) {
        detailTextLabel_ = std::make_shared<Label>();
        detailTextLabel_->setBackgroundColor(std::nullopt);
        detailTextLabel_->setFont(Font::systemFont(style_ == TableViewCellStyle::Subtitle ? 12 : 17));
        detailTextLabel_->setTextColor(style_ == TableViewCellStyle::Value1 ? Color::rgb(142, 142, 147)
                                                                            : Color::black());
        detailTextLabel_->setHighlightedTextColor(Color::white());
        contentView_->addSubview(detailTextLabel_);
        setNeedsLayout();
    }
    return detailTextLabel_;
}

const std::shared_ptr<ImageView>& TableViewCell::imageView() {
    if (!imageView_) {
        imageView_ = std::make_shared<ImageView>();
        contentView_->addSubview(imageView_);
        setNeedsLayout();
    }
    return imageView_;
}

// Null just takes the old view away. Layout is requested either way, since the content view's
// width depends on the accessory.
void TableViewCell::setAccessoryView(ViewPtr v) {
    if (accessoryView_) accessoryView_->removeFromSuperview();
    accessoryView_ = std::move(v);
    if (accessoryView_) addSubview(accessoryView_);
    setNeedsLayout();
}

void TableViewCell::setBackgroundView(ViewPtr v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (backgroundView_) {
        backgroundView_->setFrame(bounds());
        backgroundView_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // Index 0 keeps it behind the content view and the accessory.
        insertSubviewAtIndex(backgroundView_, 0);
    }
}

void TableViewCell::setSelectedAnimated(bool selected, bool) {
    display::mark();
    // Kept even when the selection style is None, so isSelected() reports it though the labels do
    // not light up for it.
    selected_ = selected;
    bool show = selected && selectionStyle_ != TableViewCellSelectionStyle::None;
    for (const auto& l : findViews<Label>(contentView_)) l->setHighlighted(show || highlighted_);
    for (const auto& i : findViews<ImageView>(contentView_)) i->setHighlighted(show || highlighted_);
}

void TableViewCell::setHighlightedAnimated(bool highlighted, bool) {
    display::mark();
    highlighted_ = highlighted;
    // Both flags count, so ending a touch highlight leaves a selected cell's labels lit.
    bool show = (highlighted || selected_) && selectionStyle_ != TableViewCellSelectionStyle::None;
    for (const auto& l : findViews<Label>(contentView_)) l->setHighlighted(show);
    for (const auto& i : findViews<ImageView>(contentView_)) i->setHighlighted(show);
}

void TableViewCell::setFrame(Rect frame) { View::setFrame(frame); }

void TableViewCell::layoutSubviews() {
    // An accessory view wins over the accessory type's fixed 33 points. One 20 points wide takes
    // 35 with its margin: in a 320-point cell the content view is 285 wide and the accessory
    // starts at x 285.
    double accessoryWidth = accessoryView_                                       ? accessoryView_->frame().width() + 15
                            : accessoryType_ != TableViewCellAccessoryType::None ? 33
                                                                                 : 0;
    Rect b = bounds();
    contentView_->setFrame(Rect(0, 0, b.width() - accessoryWidth, b.height()));
    if (accessoryView_) {
        Rect a = accessoryView_->frame();
        accessoryView_->setFrame(
            Rect(b.width() - a.width() - 15, (b.height() - a.height()) / 2, a.width(), a.height()));
    }
    if (backgroundView_) backgroundView_->setFrame(b);
    double x = 15;
    Rect c = contentView_->bounds();
    if (imageView_ && imageView_->image()) {
        Size s = imageView_->image()->size();
        imageView_->setFrame(Rect(x, (c.height() - s.height) / 2, s.width, s.height));
        x += s.width + 15;
    }
    // The labels keep 15 points from the cell's edge; beside an accessory they run to the
    // content view's edge, which already leaves the accessory its room, as the phone's do.
    const double trailing = accessoryWidth > 0 ? 0 : 15;
    double w = std::max(0.0, c.width() - x - trailing);
    if (textLabel_) {
        // A subtitle cell with nothing to say under its title centres the title, as the
        // platform's does.
        if (style_ == TableViewCellStyle::Subtitle && detailTextLabel_ && !detailTextLabel_->text().empty()) {
            // In a 44-point row the title spans 2 to 24 and the detail 24 to 40.
            textLabel_->setFrame(Rect(x, c.height() / 2 - 20, w, 22));
            detailTextLabel_->setFrame(Rect(x, c.height() / 2 + 2, w, 16));
        } else if (style_ == TableViewCellStyle::Value1 && detailTextLabel_) {
            // The detail is measured first and keeps its full width; the title gets the rest less
            // a 10-point gap. With w 290 and a 60-point detail in a 320-point cell, the detail
            // starts at 245 and the title, 220 wide, ends at 235.
            Size d = TextMetrics::measure(detailTextLabel_->text(), detailTextLabel_->font());
            detailTextLabel_->setFrame(
                Rect(c.width() - trailing - d.width, (c.height() - d.height) / 2, d.width, d.height));
            textLabel_->setFrame(Rect(x, 0, std::max(0.0, w - d.width - 10), c.height()));
        } else {
            textLabel_->setFrame(Rect(x, 0, w, c.height()));
        }
    }
}

std::string TableViewCell::displayedText() const { return textLabel_ ? textLabel_->text() : std::string(); }

}  // namespace ui

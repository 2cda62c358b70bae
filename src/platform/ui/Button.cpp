/*
 * Keeps the values of a button per state and shows those that apply now through a label and an
 * image view. The setters change one map entry and call refresh(), which resolves the current
 * state through lookup(), pushes the results into the two subviews and asks for layout. Changes of
 * the enabled, selected or highlighted flag take the same path once Control has stored the flag.
 * layoutSubviews() then places image and title from what refresh() left in the label, so the text
 * has to be refreshed before it is measured.
 */
#include "platform/ui/Button.h"

#include <algorithm>

#include "platform/ui/Display.h"

namespace ui {

Button::Button(ButtonType type) : Button(Rect(), type) {}

Button::Button(Rect frame, ButtonType type) : Control(frame), type_(type) {
    titleLabel_ = std::make_shared<Label>();
    titleLabel_->setBackgroundColor(std::nullopt);
    titleLabel_->setFont(Font::systemFont(type == ButtonType::Custom ? 15 : 15));
    titleLabel_->setTextAlignment(TextAlignment::Center);
    // The label takes no touches of its own, as the button is what handles them.
    titleLabel_->setUserInteractionEnabled(false);
    imageView_ = std::make_shared<ImageView>();
    addSubview(imageView_);
    addSubview(titleLabel_);
    if (type == ButtonType::System || type == ButtonType::RoundedRect)
        titleColors_[ControlStateNormal] = Color::rgb(0, 122, 255);
    else titleColors_[ControlStateNormal] = Color::white();
    refresh();
}

template <class T>
std::optional<T> Button::lookup(const std::map<unsigned, T>& m, unsigned state) {
    // The exact bit set is tried first, then Selected if it is one of several bits, then Normal.
    // Selected and highlighted (5) tries 5, 4, 0; highlighted and disabled (3) tries 3, 0.
    if (auto it = m.find(state); it != m.end()) return it->second;
    if ((state & ControlStateSelected) && state != ControlStateSelected)
        if (auto it = m.find(ControlStateSelected); it != m.end()) return it->second;
    if (auto it = m.find(ControlStateNormal); it != m.end()) return it->second;
    return std::nullopt;
}

void Button::setTitleForState(std::optional<std::string> title, unsigned state) {
    display::mark();
    // Nullopt removes the entry and brings the fallback back, whereas an empty string is stored
    // and hides the fallback's title.
    if (title) titles_[state] = *title;
    else titles_.erase(state);
    refresh();
}

std::optional<std::string> Button::titleForState(unsigned state) const { return lookup(titles_, state); }

void Button::setTitleColorForState(std::optional<Color> color, unsigned state) {
    display::mark();
    if (color) titleColors_[state] = *color;
    else titleColors_.erase(state);
    refresh();
}

std::optional<Color> Button::titleColorForState(unsigned state) const { return lookup(titleColors_, state); }

void Button::setTitleShadowColorForState(std::optional<Color> color, unsigned state) {
    display::mark();
    if (color) shadowColors_[state] = *color;
    else shadowColors_.erase(state);
    refresh();
}

std::optional<Color> Button::titleShadowColorForState(unsigned state) const { return lookup(shadowColors_, state); }

void Button::setImageForState(ImagePtr image, unsigned state) {
    display::mark();
    // This has to come before the move below, which leaves the pointer empty.
    Image::tellPixelsGiven(image);
    if (image) images_[state] = std::move(image);
    else images_.erase(state);
    refresh();
}

ImagePtr Button::imageForState(unsigned state) const { return lookup(images_, state).value_or(nullptr); }

void Button::setBackgroundImageForState(ImagePtr image, unsigned state) {
    display::mark();
    Image::tellPixelsGiven(image);
    if (image) backgrounds_[state] = std::move(image);
    else backgrounds_.erase(state);
    refresh();
}

ImagePtr Button::backgroundImageForState(unsigned state) const { return lookup(backgrounds_, state).value_or(nullptr); }

std::string Button::currentTitle() const { return titleForState(state()).value_or(""); }
std::optional<Color> Button::currentTitleColor() const { return titleColorForState(state()); }
ImagePtr Button::currentImage() const { return imageForState(state()); }
ImagePtr Button::currentBackgroundImage() const { return backgroundImageForState(state()); }

void Button::setEnabled(bool e) {
    display::mark();
    // The flag is stored before refresh(), which reads state(); the other way round the button
    // would show the look of its previous state.
    Control::setEnabled(e);
    refresh();
}

void Button::setSelected(bool s) {
    display::mark();
    Control::setSelected(s);
    refresh();
}

void Button::setHighlighted(bool h) {
    display::mark();
    Control::setHighlighted(h);
    refresh();
}

void Button::refresh() {
    titleLabel_->setText(currentTitle());
    // With no colour for the state the label keeps its last one. The shadow colour is handed over
    // even when absent, which clears it.
    if (auto c = currentTitleColor()) titleLabel_->setTextColor(*c);
    titleLabel_->setShadowColor(titleShadowColorForState(state()));
    imageView_->setImage(currentImage());
    setNeedsLayout();
}

namespace {

// An element's edge insets move it from where the image and title, side by side, were
// placed: by the whole inset on the side it is aligned to, by half their difference where
// it is centred. What the insets leave of the content rectangle is the element's room: it
// is kept inside it, and made smaller only where it is larger than its room.
Rect moveByInsets(Rect r, const EdgeInsets& in, const Rect& content, ContentHorizontalAlignment align) {
    // Center and Fill share the half difference: a left inset of 10 alone moves a centred element
    // by 5, a left-aligned one by 10 and a right-aligned one not at all.
    double dx = (in.left - in.right) / 2;
    if (align == ContentHorizontalAlignment::Left) dx = in.left;
    else if (align == ContentHorizontalAlignment::Right) dx = -in.right;
    const Rect room = insetRect(content, in);
    const double w = std::min(r.width(), std::max(0.0, room.width()));
    const double h = std::min(r.height(), std::max(0.0, room.height()));
    // The inner max keeps the upper bound from falling below the lower, which std::clamp does not
    // allow, when the insets exceed the content. With content 0 to 100, a centred title 40 wide at
    // x 30 and a left inset of 80, the room is 80 to 100, so the title is cut to 20 and placed at
    // 80.
    const double x = std::clamp(r.x() + dx, room.x(), std::max(room.x(), room.maxX() - w));
    const double y = std::clamp(r.y() + (in.top - in.bottom) / 2, room.y(), std::max(room.y(), room.maxY() - h));
    return Rect(x, y, w, h);
}

}  // namespace

void Button::layoutSubviews() {
    // Image then title, side by side, placed in the content rectangle by the alignment; the
    // title gives way to the image where both do not fit.
    Rect content = insetRect(bounds(), contentInsets_);
    Size img = currentImage() ? currentImage()->size() : Size{};
    Size txt = TextMetrics::measure(titleLabel_->text(), titleLabel_->font());
    // With content 100 wide and an image of 30, a text of 90 is cut to 70; an image wider than the
    // content leaves the text 0, never a negative width.
    txt.width = std::min(txt.width, std::max(0.0, content.width() - img.width));
    double total = img.width + txt.width;
    double x = content.x();
    switch (contentHorizontalAlignment()) {
    case ContentHorizontalAlignment::Left: break;
    case ContentHorizontalAlignment::Right: x = content.maxX() - total; break;
    default: x = content.x() + (content.width() - total) / 2; break;
    }
    const auto align = contentHorizontalAlignment();
    imageView_->setFrame(moveByInsets(Rect(x, content.y() + (content.height() - img.height) / 2, img.width, img.height),
                                      imageInsets_, content, align));
    titleLabel_->setFrame(
        moveByInsets(Rect(x + img.width, content.y() + (content.height() - txt.height) / 2, txt.width, txt.height),
                     titleInsets_, content, align));
}

// The proposed size is ignored. Title and image insets do not count, since they only move elements
// within the content. The background image sets a minimum: an image of 20x20, text of 50x18 and
// content insets of 5 need 80x30, and a 100x28 background raises that to 100x30.
Size Button::sizeThatFits(Size) const {
    Size img = currentImage() ? currentImage()->size() : Size{};
    Size txt = TextMetrics::measure(titleLabel_->text(), titleLabel_->font());
    Size bg = currentBackgroundImage() ? currentBackgroundImage()->size() : Size{};
    double w = img.width + txt.width + contentInsets_.left + contentInsets_.right;
    double h = std::max(img.height, txt.height) + contentInsets_.top + contentInsets_.bottom;
    return Size{std::max(w, bg.width), std::max(h, bg.height)};
}

}  // namespace ui

/*
 * Wraps a text field and acts as its delegate, passing the field's editing events on to the bar's
 * own delegate with the bar as sender. Questions about editing are answered yes when there is no
 * delegate. Text and placeholder are kept in the field alone, while the look starts from the
 * shared appearance.
 */
#include "platform/ui/SearchBar.h"

#include "platform/ui/Display.h"

namespace ui {

SearchBar::SearchBar() : SearchBar(Rect(0, 0, 320, 44)) {}

SearchBar::SearchBar(Rect frame) : View(frame) {
    // The shared appearance is read during construction, so it should be set up before bars are
    // made.
    const auto& look = appearance();
    icons_ = look.iconImages;
    background_ = look.backgroundImage;
    scopeBackground_ = look.scopeBarBackgroundImage;
    barTint_ = look.barTintColor;
    // Leaves an 8-point margin on each side: the default 320 × 44 bar gets a 304 × 28 field. The
    // flexible width lets the field follow the bar's width.
    field_ = std::make_shared<TextField>(Rect(8, 8, frame.width() - 16, frame.height() - 16));
    field_->setAutoresizingMask(AutoresizingFlexibleWidth);
    field_->setReturnKeyType(ReturnKeyType::Search);
    field_->setDelegate(this);
    // Text changes arrive through this control event, after the edit; the field's delegate method
    // further down asks before it.
    field_->addTarget(
        this,
        [this](Control&) {
            if (auto d = delegate_.lock()) d->searchBarTextDidChange(*this, field_->text());
        },
        ControlEventEditingChanged);
    addSubview(field_);
}

SearchBarAppearance& SearchBar::appearance() {
    static SearchBarAppearance a;
    return a;
}

std::string SearchBar::text() const { return field_->text(); }
void SearchBar::setText(std::string t) { field_->setText(std::move(t)); }
const std::string& SearchBar::placeholder() const { return field_->placeholder(); }
void SearchBar::setPlaceholder(std::string p) { field_->setPlaceholder(std::move(p)); }

void SearchBar::setImageForSearchBarIconState(ImagePtr image, SearchBarIcon icon, unsigned state) {
    display::mark();
    icons_[{icon, state}] = std::move(image);
}

ImagePtr SearchBar::imageForSearchBarIconState(SearchBarIcon icon, unsigned state) const {
    // Icons are looked up by the exact pair of icon and state; a pair without an image gives null,
    // with no fallback to another state.
    auto it = icons_.find({icon, state});
    return it == icons_.end() ? nullptr : it->second;
}

void SearchBar::pressSearchButton() {
    if (auto d = delegate_.lock()) d->searchBarSearchButtonClicked(*this);
}

void SearchBar::pressCancelButton() {
    // A cancel press counts only while the button is shown.
    if (!showsCancel_) return;
    if (auto d = delegate_.lock()) d->searchBarCancelButtonClicked(*this);
}

bool SearchBar::textFieldShouldBeginEditing(TextField&) {
    auto d = delegate_.lock();
    return !d || d->searchBarShouldBeginEditing(*this);
}

void SearchBar::textFieldDidBeginEditing(TextField&) {
    if (auto d = delegate_.lock()) d->searchBarTextDidBeginEditing(*this);
}

bool SearchBar::textFieldShouldEndEditing(TextField&) {
    auto d = delegate_.lock();
    return !d || d->searchBarShouldEndEditing(*this);
}

void SearchBar::textFieldDidEndEditing(TextField&) {
    if (auto d = delegate_.lock()) d->searchBarTextDidEndEditing(*this);
}

bool SearchBar::textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range r, const std::string& s) {
    auto d = delegate_.lock();
    return !d || d->searchBarShouldChangeTextInRangeReplacementText(*this, r, s);
}

bool SearchBar::textFieldShouldReturn(TextField&) {
    // The keyboard's return key takes the same path as the search button, so the delegate handles
    // both in one callback.
    pressSearchButton();
    return true;
}

}  // namespace ui

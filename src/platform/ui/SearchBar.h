/*
 * Wraps a text field in a view and describes its editing to a delegate in terms of the bar. The
 * bar inherits the field's delegate interface privately, so field events come in through the
 * private textField overrides, for which SearchBarDelegate has counterparts. Keyboard type and
 * focus are kept by the field, while colours, images and the cancel flag are kept by the bar. The
 * inline forwards dereference field_ without a null test, so it has to exist before they are
 * called.
 */
#pragma once
// A search bar: a text field with a search icon, an optional cancel button and a
// delegate. New instances take their images from the appearance registry.
#include <map>
#include <memory>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/TextAttributes.h"
#include "platform/ui/TextField.h"

namespace ui {

class SearchBar;

// Every method has a default body, so a delegate overrides just the events it cares about. The
// yes/no questions default to true, which lets editing go ahead when a delegate has no opinion.
class SearchBarDelegate : public virtual Object {
public:
    virtual bool searchBarShouldBeginEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidBeginEditing(SearchBar&) {}
    virtual bool searchBarShouldEndEditing(SearchBar&) { return true; }
    virtual void searchBarTextDidEndEditing(SearchBar&) {}
    virtual void searchBarTextDidChange(SearchBar&, const std::string& /*searchText*/) {}
    virtual bool searchBarShouldChangeTextInRangeReplacementText(SearchBar&, Range, const std::string&) { return true; }
    virtual void searchBarSearchButtonClicked(SearchBar&) {}
    virtual void searchBarCancelButtonClicked(SearchBar&) {}
};

enum class SearchBarIcon { Search, Clear, Bookmark, ResultsList };

// Icons are keyed by icon and control state together, so one icon can have a different image for
// each state.
struct SearchBarAppearance {
    std::map<std::pair<SearchBarIcon, unsigned>, ImagePtr> iconImages;
    ImagePtr backgroundImage;
    ImagePtr scopeBarBackgroundImage;
    std::optional<Color> barTintColor;
};

class SearchBar : public View, private TextFieldDelegate {
public:
    SearchBar();
    explicit SearchBar(Rect frame);
    // Hands out a mutable reference, so a write through it changes the shared registry and not one
    // bar.
    static SearchBarAppearance& appearance();

    std::string text() const;
    void setText(std::string t);
    const std::string& placeholder() const;
    void setPlaceholder(std::string p);
    bool showsCancelButton() const { return showsCancel_; }
    void setShowsCancelButton(bool s) { display::change(showsCancel_, s); }
    // The animated flag is ignored: the effect is that of setShowsCancelButton.
    void setShowsCancelButtonAnimated(bool s, bool /*animated*/) { display::change(showsCancel_, s); }
    BarStyle barStyle() const { return barStyle_; }
    void setBarStyle(BarStyle s) { display::change(barStyle_, s); }
    std::optional<Color> barTintColor() const { return barTint_; }
    void setBarTintColor(std::optional<Color> c) { display::change(barTint_, c); }
    const ImagePtr& backgroundImage() const { return background_; }
    void setBackgroundImage(ImagePtr i) { display::change(background_, std::move(i)); }
    const ImagePtr& scopeBarBackgroundImage() const { return scopeBackground_; }
    void setScopeBarBackgroundImage(ImagePtr i) { display::change(scopeBackground_, std::move(i)); }
    void setImageForSearchBarIconState(ImagePtr image, SearchBarIcon icon, unsigned state);
    ImagePtr imageForSearchBarIconState(SearchBarIcon icon, unsigned state) const;
    KeyboardType keyboardType() const { return field_->keyboardType(); }
    void setKeyboardType(KeyboardType k) { field_->setKeyboardType(k); }

    std::shared_ptr<SearchBarDelegate> delegate() const { return delegate_.lock(); }
    // Takes a raw pointer and keeps it as a Weak, so the bar does not own its delegate; the caller
    // must keep the delegate alive elsewhere. delegate() locks it, and its result needs a null
    // test before use.
    void setDelegate(SearchBarDelegate* d) { delegate_.reset(d); }

    // The field inside the bar (the UI driver types into it).
    const std::shared_ptr<TextField>& searchField() const { return field_; }
    // Focus goes to the inner field, not to the bar, and the result is the field's own answer.
    bool becomeFirstResponder() override { return field_->becomeFirstResponder(); }
    bool resignFirstResponder() override { return field_->resignFirstResponder(); }
    // The user's buttons.
    void pressSearchButton();
    void pressCancelButton();

    std::string displayedText() const override { return text(); }

private:
    // Private overrides: the field reaches them through its delegate interface, but other code
    // cannot call them on a SearchBar.
    bool textFieldShouldBeginEditing(TextField&) override;
    void textFieldDidBeginEditing(TextField&) override;
    bool textFieldShouldEndEditing(TextField&) override;
    void textFieldDidEndEditing(TextField&) override;
    bool textFieldShouldChangeCharactersInRangeReplacementString(TextField&, Range, const std::string&) override;
    bool textFieldShouldReturn(TextField&) override;

    std::shared_ptr<TextField> field_;
    bool showsCancel_ = false;
    BarStyle barStyle_ = BarStyle::Default;
    std::optional<Color> barTint_;
    ImagePtr background_, scopeBackground_;
    // This bar's own images, with the same key type as SearchBarAppearance::iconImages, so the two
    // maps can be copied one to the other.
    std::map<std::pair<SearchBarIcon, unsigned>, ImagePtr> icons_;
    Weak<SearchBarDelegate> delegate_;
};

}  // namespace ui

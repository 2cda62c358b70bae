/*
 * Declares a control that resolves its look from maps keyed by state bits and shows it through a
 * label and an image view it owns. Callers set values per state, the current… getters answer for
 * the present state(), and the overridden state setters refresh the subviews. Layout and size both
 * work from the current image, the label's text and the insets.
 */
#pragma once
// A button with a title, title colours, images and background images per state.
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Control.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace ui {

// The constructor starts System and RoundedRect with a blue normal title colour and the other
// kinds with white.
enum class ButtonType { Custom, System, RoundedRect, DetailDisclosure, InfoLight, InfoDark, ContactAdd };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom);
    explicit Button(Rect frame, ButtonType type = ButtonType::Custom);
    static std::shared_ptr<Button> buttonWithType(ButtonType type) { return std::make_shared<Button>(type); }

    ButtonType buttonType() const { return type_; }

    // Per-state values: a state without its own value shows that of the selected state
    // (for selected and highlighted) and then that of the normal state.
    void setTitleForState(std::optional<std::string> title, unsigned state);
    // Nullopt means that neither the state nor its fallbacks have a title; currentTitle() turns
    // that into an empty string.
    std::optional<std::string> titleForState(unsigned state) const;
    void setTitleColorForState(std::optional<Color> color, unsigned state);
    std::optional<Color> titleColorForState(unsigned state) const;
    void setTitleShadowColorForState(std::optional<Color> color, unsigned state);
    std::optional<Color> titleShadowColorForState(unsigned state) const;
    void setImageForState(ImagePtr image, unsigned state);
    // Absence is reported as a null pointer here, not as an optional.
    ImagePtr imageForState(unsigned state) const;
    void setBackgroundImageForState(ImagePtr image, unsigned state);
    ImagePtr backgroundImageForState(unsigned state) const;

    // What the button shows in its current state.
    std::string currentTitle() const;
    std::optional<Color> currentTitleColor() const;
    ImagePtr currentImage() const;
    ImagePtr currentBackgroundImage() const;

    // The label and image view that show the current title and image.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    // Changes made directly to the image view's image or the label's text last until the next
    // refresh(), which overwrites them from the maps.
    const std::shared_ptr<ImageView>& imageView() const { return imageView_; }

    EdgeInsets contentEdgeInsets() const { return contentInsets_; }
    void setContentEdgeInsets(EdgeInsets i) { display::change(contentInsets_, i); }
    EdgeInsets titleEdgeInsets() const { return titleInsets_; }
    void setTitleEdgeInsets(EdgeInsets i) { display::change(titleInsets_, i); }
    EdgeInsets imageEdgeInsets() const { return imageInsets_; }
    void setImageEdgeInsets(EdgeInsets i) { display::change(imageInsets_, i); }
    bool adjustsImageWhenHighlighted() const { return adjustsImage_; }
    void setAdjustsImageWhenHighlighted(bool a) { adjustsImage_ = a; }
    bool showsTouchWhenHighlighted() const { return showsTouch_; }
    void setShowsTouchWhenHighlighted(bool s) { showsTouch_ = s; }

    // These overrides exist to refresh the subviews; the flags themselves stay in Control.
    void setEnabled(bool e) override;
    void setSelected(bool s) override;
    void setHighlighted(bool h) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;

    std::string displayedText() const override { return currentTitle(); }

private:
    template <class T>
    static std::optional<T> lookup(const std::map<unsigned, T>& m, unsigned state);
    void refresh();

    ButtonType type_;
    // Keys are whole ControlState bit sets, not single bits, so selected and highlighted together
    // have an entry of their own. A missing key means "use the fallback", which is why the setters
    // erase instead of storing an empty value.
    std::map<unsigned, std::string> titles_;
    std::map<unsigned, Color> titleColors_, shadowColors_;
    std::map<unsigned, ImagePtr> images_, backgrounds_;
    // Both are created in the constructor and not replaced afterwards, so the code uses them
    // without null checks.
    std::shared_ptr<Label> titleLabel_;
    std::shared_ptr<ImageView> imageView_;
    // Content insets shrink the area for layout and add to the fitting size; the other two move
    // the title or image inside that area.
    EdgeInsets contentInsets_, titleInsets_, imageInsets_;
    bool adjustsImage_ = true, showsTouch_ = false;
};

}  // namespace ui

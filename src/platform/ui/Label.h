/*
 * Keeps a label's text, font and look in private fields beside a cache of its lines. The inline
 * setters hand the field and the new value to display::change rather than assigning, so a property
 * added here should go the same way. Size and line breaking are queries over that state:
 * sizeThatFits takes its width from the caller, while displayedLines works within the label's own
 * bounds.
 */
#pragma once
// A text label measured by TextMetrics.
#include <optional>
#include <string>

#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"

namespace ui {

class Label : public View {
public:
    Label();
    explicit Label(Rect frame);

    // Returns a reference into the label: copy the string if it must outlive the label or a later
    // setText.
    const std::string& text() const { return text_; }
    void setText(std::string t);
    const Font& font() const { return font_; }
    void setFont(Font f);
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { display::change(textColor_, c); }
    std::optional<Color> highlightedTextColor() const { return highlightedTextColor_; }
    void setHighlightedTextColor(std::optional<Color> c) { display::change(highlightedTextColor_, c); }
    bool isHighlighted() const { return highlighted_; }
    // Changes the flag alone; highlightedTextColor_ stays as set, so the two can be set in either
    // order.
    void setHighlighted(bool h) { display::change(highlighted_, h); }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool e) { display::change(enabled_, e); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { display::change(alignment_, a); }
    LineBreakMode lineBreakMode() const { return lineBreak_; }
    void setLineBreakMode(LineBreakMode m) { display::change(lineBreak_, m); }
    int numberOfLines() const { return numberOfLines_; }
    // The count is passed on unchecked, so zero and negative values are handed over as given.
    void setNumberOfLines(int n) { display::change(numberOfLines_, n); }
    std::optional<Color> shadowColor() const { return shadowColor_; }
    void setShadowColor(std::optional<Color> c) { display::change(shadowColor_, c); }
    Size shadowOffset() const { return shadowOffset_; }
    void setShadowOffset(Size s) { display::change(shadowOffset_, s); }
    bool adjustsFontSizeToFitWidth() const { return adjustsFont_; }
    void setAdjustsFontSizeToFitWidth(bool a) { display::change(adjustsFont_, a); }
    double minimumScaleFactor() const { return minimumScale_; }
    void setMinimumScaleFactor(double s) { display::change(minimumScale_, s); }
    double preferredMaxLayoutWidth() const { return preferredMaxWidth_; }
    void setPreferredMaxLayoutWidth(double w) { display::change(preferredMaxWidth_, w); }

    // The text's size within the given width (the label's line count applies).
    Size sizeThatFits(Size size) const override;
    // The text as broken into lines within the label's bounds (what the renderer draws).
    std::vector<std::string> displayedLines() const;

    // Gives the whole of text_, not the lines from displayedLines, so wrapping and truncation do
    // not show in it.
    std::string displayedText() const override { return text_; }

private:
    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    std::optional<Color> highlightedTextColor_;
    bool highlighted_ = false;
    bool enabled_ = true;
    TextAlignment alignment_ = TextAlignment::Left;
    LineBreakMode lineBreak_ = LineBreakMode::TruncatingTail;
    int numberOfLines_ = 1;
    std::optional<Color> shadowColor_;
    // Has a value even while shadowColor_ is empty, so setting a colour alone completes the
    // shadow.
    Size shadowOffset_{0, -1};
    bool adjustsFont_ = false;
    double minimumScale_ = 0;
    double preferredMaxWidth_ = 0;
    LineCache lines_;
};

}  // namespace ui

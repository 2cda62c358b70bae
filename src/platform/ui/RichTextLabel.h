#pragma once
// A label whose text is markup (platform/ui/Markup.h): sizes, colours and bold by stretch.
// Lines break by word wrap within the label's width, as tall as their tallest font, with
// the line spacing between them, and are drawn from the top. Paragraph breaks in the text
// may be replaced by other text (the empty text joins the paragraphs into one). Measured by
// TextMetrics, as every label is.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/View.h"

namespace ui {

class RichTextLabel : public View {
public:
    RichTextLabel();
    explicit RichTextLabel(Rect frame);

    // The markup shown. Text from outside must go in through escapeMarkup.
    const std::string& text() const { return text_; }
    void setText(std::string markup);
    // The look of text outside any tag.
    const Font& font() const { return font_; }
    void setFont(Font font);
    Color textColor() const { return textColor_; }
    void setTextColor(Color color);
    // Extra points between two lines.
    double lineSpacing() const { return lineSpacing_; }
    void setLineSpacing(double spacing) { display::change(lineSpacing_, spacing); }
    // What stands for each paragraph break (\n, \r\n, \r, U+2029); none: they break lines.
    const std::optional<std::string>& paragraphReplacement() const { return paragraphReplacement_; }
    void setParagraphReplacement(std::optional<std::string> replacement);

    // The text's runs as shown (markup read, paragraph breaks replaced).
    const std::vector<TextRun>& runs() const { return runs_; }
    // The lines within the label's width, what the renderer draws.
    std::vector<RunLine> displayedLines() const;
    // The size the text needs within the label's width: the widest line, and the lines'
    // heights with the spacing between them.
    Size optimumSize() const;
    Size sizeThatFits(Size size) const override;

    // The text as it reads, without markup.
    std::string displayedText() const override;

private:
    void reparse();
    // The runs broken into lines within `width`, kept for the last two widths asked.
    std::shared_ptr<const std::vector<RunLine>> linesWithin(double width) const;

    std::string text_;
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    double lineSpacing_ = 0;
    std::optional<std::string> paragraphReplacement_;
    std::vector<TextRun> runs_;
    struct Laid {
        double width = 0;
        std::shared_ptr<const std::vector<RunLine>> lines;
    };
    mutable std::vector<Laid> laid_;
};

}  // namespace ui

#pragma once
// A multi-line editable text area (a scroll view): its content is its text's lines within
// the text container's insets, and while it has the focus it scrolls to keep the caret in
// view as the text is typed or the caret moved.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/Font.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TextInput.h"
#include "platform/ui/TextMetrics.h"

namespace ui {

class TextView;

class TextViewDelegate : public ScrollViewDelegate {
public:
    virtual bool textViewShouldBeginEditing(TextView&) { return true; }
    virtual void textViewDidBeginEditing(TextView&) {}
    virtual bool textViewShouldEndEditing(TextView&) { return true; }
    virtual void textViewDidEndEditing(TextView&) {}
    virtual bool textViewShouldChangeTextInRangeReplacementText(TextView&, Range, const std::string&) { return true; }
    virtual void textViewDidChange(TextView&) {}
    virtual void textViewDidChangeSelection(TextView&) {}
};

inline constexpr const char* kTextViewTextDidChangeNotification = "UITextViewTextDidChangeNotification";

class TextView : public ScrollView {
public:
    TextView();
    explicit TextView(Rect frame);
    ~TextView() override;

    const std::string& text() const { return text_; }
    // From code: the caret goes to the end.
    void setText(std::string t);
    const Font& font() const { return font_; }
    void setFont(Font f);
    Color textColor() const { return textColor_; }
    void setTextColor(Color c) { display::change(textColor_, c); }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment a) { display::change(alignment_, a); }
    bool isEditable() const { return editable_; }
    void setEditable(bool e) { editable_ = e; }
    bool isSelectable() const { return selectable_; }
    void setSelectable(bool s) { selectable_ = s; }
    Range selectedRange() const { return selection_.range(); }
    void setSelectedRange(Range r) { select(TextSelection{r.location, r.location + r.length}); }
    EdgeInsets textContainerInset() const { return textInset_; }
    void setTextContainerInset(EdgeInsets i);

    TextInputTraits& traits() { return traits_; }
    KeyboardType keyboardType() const { return traits_.keyboardType; }
    void setKeyboardType(KeyboardType k) { traits_.keyboardType = k; }
    ReturnKeyType returnKeyType() const { return traits_.returnKeyType; }
    void setReturnKeyType(ReturnKeyType r) { traits_.returnKeyType = r; }
    const ViewPtr& inputView() const { return inputView_; }
    void setInputView(ViewPtr v) { inputView_ = std::move(v); }
    void reloadInputViews();

    std::shared_ptr<TextViewDelegate> textViewDelegate() const { return delegate_.lock(); }
    // Also the scroll view's delegate.
    void setDelegate(TextViewDelegate* d);

    bool canBecomeFirstResponder() const override { return editable_ || selectable_; }
    bool becomeFirstResponder() override;
    bool resignFirstResponder() override;
    // A tap that nothing inside took gives it the keyboard focus.
    bool tapped(View&, Point) override { return becomeFirstResponder(); }

    // The user's edits (the UI driver, a keyboard); each asks the delegate first.
    // insertText replaces the selection; deleteBackward takes it, or the character
    // before the caret.
    bool insertText(const std::string& text);
    bool deleteBackward();
    // Moves the caret by characters, or puts it at a position (snapped to a character
    // boundary); extending (Shift) moves the selection's moving end instead.
    void moveCaret(int characters, bool extend = false);
    void placeCaret(std::size_t position, bool extend = false);
    // Moves the caret by lines (negative: up) to the character nearest the column it stood
    // at when the line moves began; above the first line to the start, below the last to the
    // end. Without extending, a selection first collapses to its end on that side.
    void moveCaretByLines(int lines, bool extend = false);
    // Moves the caret to the start or the end of its line as drawn. A wrapped line's end is the
    // next line's start, where the caret then stands at the end of the line it came along
    // (drawn there, and Home goes to that line's start) until it moves again. Without
    // extending, a selection first collapses to its end on that side.
    void moveCaretToLineEdge(bool end, bool extend = false);
    // Scrolls a page of whole lines up (negative) or down and moves the caret as many lines.
    void moveCaretByPages(int pages, bool extend = false);
    void selectWordAt(std::size_t position);
    void selectAll();
    std::string selectedText() const;
    // What an input method is composing, shown at the caret (see TextField).
    const std::string& markedText() const { return marked_; }
    void setMarkedText(std::string text);

    // Where the caret and the selection are drawn, in the bounds (the content's
    // coordinates), on the lines of the text container; what is composed stands at the caret.
    Rect caretRect() const;
    std::vector<Rect> selectionRects() const;
    // The character boundary nearest a point of the bounds (on the line at its height);
    // with `within`, the start of the character under the point instead.
    std::size_t closestPositionToPoint(Point p, bool within = false) const;

    Size sizeThatFits(Size size) const override;
    // The text as broken into lines within the text container (what the renderer draws).
    std::vector<std::string> displayedLines() const;
    // The lines that show whole in the bounds, [first, end): the renderer draws no line cut.
    std::pair<std::size_t, std::size_t> shownLines() const;
    std::string displayedText() const override { return text_; }

protected:
    void boundsSizeChanged(Size oldSize) override;
    // It comes to rest on whole lines: the first that shows stands at the top inset.
    Point restingOffset(Point p) const override;

private:
    bool replace(Range r, const std::string& s);
    // The user's move of the selection (the column of line moves is forgotten).
    void select(TextSelection s);
    // The content's size kept to the lines (and the offset inside it).
    void fitContent();
    // While editing, the least scroll that shows the caret's line with the container's insets.
    void scrollToCaret();
    // The text container's box: its left edge, top and width.
    Rect containerRect() const;
    // The offset of the last line's rest, in lines: its last line whole at the bottom.
    double lastRestingLine() const;
    std::size_t lineCount() const;

    std::string text_, marked_;
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Left;
    bool editable_ = true, selectable_ = true;
    TextSelection selection_;
    std::optional<double> column_;  // the x that line moves keep to
    // The caret at a wrap stands at the end of the line before it (End put it there), not at
    // the next line's start.
    bool caretAtLineEnd_ = false;
    EdgeInsets textInset_{8, 0, 8, 0};
    TextInputTraits traits_;
    ViewPtr inputView_;
    Weak<TextViewDelegate> delegate_;
    LineCache lines_;
};

}  // namespace ui

// Editing in text fields and text views as a desktop user does it: the caret and the
// selection on character boundaries, selections replaced by typing, words by ICU's rules,
// points read as positions on the line as drawn, and a long field or text view scrolled to
// its caret.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextView.h"
#include "support/ui/UiDriver.h"

namespace {

using namespace ui;

TEST(TextEditingTest, CharactersAreGraphemeClustersAndWordsFollowIcu) {
    struct Case {
        std::string text;
        std::vector<std::size_t> boundaries;
    };
    const Case cases[] = {
        {"", {0}},
        {"a中b", {0, 1, 2, 3}},
        {"a😀b", {0, 1, 3, 4}},                  // a surrogate pair
        {"e\u0301x", {0, 2, 3}},                // a letter and its accent
        {"👍🏽!", {0, 4, 5}},               // an emoji and its skin tone
        {"\U0001F1E8\U0001F1F3中", {0, 4, 5}},  // a flag of two regional indicators
    };
    for (const Case& c : cases) EXPECT_EQ(characterBoundaries(c.text), c.boundaries) << c.text;

    const std::string line = "学号 20260001, hello world";
    EXPECT_EQ(wordRangeAt(line, 5), (Range{3, 8}));    // inside the number
    EXPECT_EQ(wordRangeAt(line, 15), (Range{13, 5}));  // "hello"
    EXPECT_EQ(wordRangeAt(line, 24), (Range{19, 5}));  // at the end: the last word
    EXPECT_EQ(wordRangeAt(line, 2), (Range{2, 1}));    // a space is a word of its own
    EXPECT_EQ(wordRangeAt("", 0), (Range{}));
}

// The caret stands where the text is drawn: after an emoji sequence, one picture further.
TEST(TextEditingTest, TheCaretStepsOverAnEmojiSequenceByItsPicture) {
    test::UiEnvironment env;
    auto field = std::make_shared<TextField>(Rect(0, 0, 300, 30));
    field->setFont(Font::systemFont(20));
    const std::string sequences[] = {"👍🏽", "\U0001F1E8\U0001F1F3", "👨\u200D👩\u200D👧", "1\uFE0F\u20E3"};
    const double a = TextMetrics::advance(U'a', field->font());
    const double picture = TextMetrics::widthOf("😀", field->font());
    for (const std::string& s : sequences) {
        SCOPED_TRACE(s);
        field->setText("a" + s + "b");
        const std::size_t after = 1 + utf16Length(s);
        field->placeCaret(after);
        EXPECT_NEAR(field->caretRect().midX() - field->textRect().x(), a + picture, 1e-9);
        EXPECT_EQ(field->closestPositionToPoint(Point{field->textRect().x() + a + picture * 0.8, 15}), after);
        field->deleteBackward();
        EXPECT_EQ(field->text(), "ab");
    }
}

TEST(TextEditingTest, LineRangesAreTheLinesAsDrawn) {
    const Font font = Font::systemFont(10);
    for (const std::string text :
         {"今天有 3 节课，明天有 2 节课。Remember the lecture at 14:00 in room B204.",
          "第一行\n\nthird line after an empty one\n", "a😀b verylongwordthatbreaksbetweencharacters"}) {
        const auto lines = TextMetrics::lines(text, font, 60);
        const auto ranges = TextMetrics::lineRanges(text, font, 60);
        ASSERT_EQ(ranges.size(), lines.size()) << text;
        for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(substringUtf16(text, ranges[i]), lines[i]) << text;
    }
    EXPECT_EQ(TextMetrics::lineRanges("", font, 60), std::vector<Range>{Range{}});
}

// A field with its selection after each step: shift moves stretch it, plain moves collapse
// it, typing and backspace replace it, and nothing stops inside a character.
TEST(TextEditingTest, AFieldsSelectionMovesStretchesAndIsReplaced) {
    test::UiEnvironment env;
    auto field = std::make_shared<TextField>(Rect(10, 100, 300, 30));
    env.window()->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    field->insertText("a👍🏽b张三");  // 1 + 4 + 1 + 1 + 1 units
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string text;
        Range selected;
        std::size_t caret;
    };
    const Step steps[] = {
        {"shift+left twice", [&] { field->moveCaret(-2, true); }, "a👍🏽b张三", Range{6, 2}, 6},
        {"shift+left over the emoji", [&] { field->moveCaret(-2, true); }, "a👍🏽b张三", Range{1, 7}, 1},
        {"shift+right", [&] { field->moveCaret(1, true); }, "a👍🏽b张三", Range{5, 3}, 5},
        {"left collapses to the start", [&] { field->moveCaret(-1); }, "a👍🏽b张三", Range{5, 0}, 5},
        {"shift+end", [&] { field->moveCaretToEnd(true); }, "a👍🏽b张三", Range{5, 3}, 8},
        {"typing replaces it", [&] { field->insertText("X"); }, "a👍🏽X", Range{6, 0}, 6},
        {"a click inside the emoji", [&] { field->placeCaret(3); }, "a👍🏽X", Range{1, 0}, 1},
        {"shift+click", [&] { field->placeCaret(5, true); }, "a👍🏽X", Range{1, 4}, 5},
        {"backspace takes it", [&] { field->deleteBackward(); }, "aX", Range{1, 0}, 1},
        {"select all", [&] { field->selectAll(); }, "aX", Range{0, 2}, 2},
        {"right collapses to the end", [&] { field->moveCaret(1); }, "aX", Range{2, 0}, 2},
        {"typing the emoji back", [&] { field->insertText("👍🏽"); }, "aX👍🏽", Range{6, 0}, 6},
        {"backspace takes the whole emoji", [&] { field->deleteBackward(); }, "aX", Range{2, 0}, 2},
        {"from code: the caret at the end", [&] { field->setText("学号 20260001"); }, "学号 20260001", Range{11, 0},
         11},
        {"a word", [&] { field->selectWordAt(4); }, "学号 20260001", Range{3, 8}, 11},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(field->text(), s.text);
        EXPECT_EQ(field->selectedRange(), s.selected);
        EXPECT_EQ(field->caretPosition(), s.caret);
    }
    EXPECT_EQ(field->selectedText(), "20260001");
    field->setSecureTextEntry(true);
    EXPECT_EQ(field->selectedText(), "");  // a secret is never handed out
}

// The caret at a point: each position's own caret is read back as that position, points
// past either end give the ends, and the line scrolls to keep the caret in view.
TEST(TextEditingTest, AFieldReadsPointsOnItsLineAndScrollsToItsCaret) {
    test::UiEnvironment env;
    auto field = std::make_shared<TextField>(Rect(10, 100, 150, 30));
    field->setFont(Font::systemFont(10));
    field->setBorderStyle(TextBorderStyle::RoundedRect);  // 7 points of padding
    auto icon = std::make_shared<ImageView>(Rect(0, 0, 20, 20));
    field->setLeftView(icon);
    field->setLeftViewMode(TextFieldViewMode::WhileEditing);
    env.window()->addSubview(field);
    field->setText("a😀中b");
    EXPECT_EQ(field->textRect(), Rect(7, 0, 136, 30));  // the icon shows only while editing
    ASSERT_TRUE(field->becomeFirstResponder());
    EXPECT_EQ(field->textRect(), Rect(20, 0, 123, 30));
    for (std::size_t position : {0u, 1u, 3u, 4u, 5u}) {
        field->placeCaret(position);
        const Rect caret = field->caretRect();
        field->placeCaret(0);
        EXPECT_EQ(field->closestPositionToPoint(Point{caret.midX() + 1, 15}), position);
    }
    EXPECT_EQ(field->closestPositionToPoint(Point{0, 15}), 0u);
    EXPECT_EQ(field->closestPositionToPoint(Point{149, 15}), 5u);
    // Within: the character under the point, not the nearer boundary after it.
    field->placeCaret(3);
    const double before = field->caretRect().midX();
    field->placeCaret(4);
    const Point rightHalf{before + (field->caretRect().midX() - before) * 0.7, 15};  // of "中"
    field->placeCaret(0);
    EXPECT_EQ(field->closestPositionToPoint(rightHalf, true), 3u);
    EXPECT_EQ(field->closestPositionToPoint(rightHalf), 4u);

    // A line longer than the room: typed at the end, the end shows and the caret with it.
    field->setText("");
    field->insertText(std::string(40, 'x'));  // 200 points in 123
    const Rect box = field->textRect();
    EXPECT_LE(field->caretRect().maxX(), box.maxX());
    EXPECT_NEAR(field->editingLineRect().maxX(), box.maxX() - 2, 1e-9);
    // Going left moves the caret, not the text, until it reaches the left edge.
    const double scrolled = field->editingLineRect().x();
    field->moveCaret(-10);
    EXPECT_EQ(field->editingLineRect().x(), scrolled);
    field->moveCaret(-30);
    EXPECT_EQ(field->editingLineRect().x(), box.x());
    EXPECT_EQ(field->caretRect().midX(), box.x());
    // A click reads the scrolled line: the caret goes under the pointer.
    field->moveCaretToEnd();
    const std::size_t at = field->closestPositionToPoint(Point{box.x() + 1, 15});
    EXPECT_NEAR(field->editingLineRect().x() + 5.0 * static_cast<double>(at), box.x(), 2.5);
    // Deleting from the end leaves no gap after it.
    for (int i = 0; i < 10; ++i) field->deleteBackward();
    EXPECT_NEAR(field->editingLineRect().maxX(), box.maxX() - 2, 1e-9);
}

TEST(TextEditingTest, ATextViewReadsPointsOnItsWrappedLines) {
    test::UiEnvironment env;
    auto view = std::make_shared<TextView>(Rect(0, 0, 70, 200));  // 60 points of line, inset 8 at the top
    view->setFont(Font::systemFont(10));                          // lines of 12 points
    env.window()->addSubview(view);
    view->setText("一二三四五六七八\nab");  // six ideographs a line: wrapped after 六
    ASSERT_TRUE(view->becomeFirstResponder());
    struct Case {
        Point at;
        std::size_t position;
    };
    const Case cases[] = {
        {Point{5, 14}, 0}, {Point{26, 14}, 2},   {Point{64, 14}, 6},  // the first line's end
        {Point{5, 26}, 6}, {Point{27, 26}, 8},                        // the second, after the wrap
        {Point{7, 38}, 9}, {Point{60, 38}, 11},                       // "ab"
        {Point{27, 0}, 2}, {Point{20, 190}, 11},                      // above and below the lines
    };
    for (const Case& c : cases) EXPECT_EQ(view->closestPositionToPoint(c.at), c.position) << c.at.x << "," << c.at.y;

    // The caret at the wrap stands at the start of the next line.
    view->placeCaret(6);
    EXPECT_EQ(view->caretRect(), Rect(4, 20, 2, 12));
    // A selection over three lines is a band on each.
    view->setSelectedRange(Range{4, 6});
    const std::vector<Rect> bands = view->selectionRects();
    const double a = TextMetrics::widthOf("a", Font::systemFont(10));
    EXPECT_EQ(bands, (std::vector<Rect>{Rect(45, 8, 20, 12), Rect(5, 20, 20, 12), Rect(5, 32, a, 12)}));
    EXPECT_EQ(view->selectedText(), "五六七八\na");
    view->insertText("和");
    EXPECT_EQ(view->text(), "一二三四和b");
}

// Whether the caret's line shows whole inside what the view shows of its content.
bool caretShows(const TextView& view) {
    const Rect caret = view.caretRect(), shown = view.bounds();
    return caret.y() >= shown.y() && caret.maxY() <= shown.maxY();
}

// A text view taller in text than its box: its content is its lines within the insets, and
// while it edits it scrolls just far enough to keep the caret's line in view, with the
// insets, as the text grows, as the caret goes back and as the text shrinks.
TEST(TextEditingTest, ATextViewScrollsToItsCaretAsItIsTypedAndMoved) {
    test::UiEnvironment env;
    auto view = std::make_shared<TextView>(Rect(0, 0, 70, 60));  // three lines of 12 show between the insets
    view->setFont(Font::systemFont(10));
    env.window()->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    const std::u32string typed = U"一二三四五六七八九十甲乙丙丁戊己庚辛子丑寅卯辰巳午未申酉戌亥";  // five lines of six
    for (std::size_t i = 0; i < typed.size(); ++i) {
        ASSERT_TRUE(view->insertText(encodeUtf8(typed.substr(i, 1))));
        const double lines = static_cast<double>(i / 6 + 1);
        EXPECT_EQ(view->contentSize().height, 8 + 12 * lines + 8) << i;
        EXPECT_TRUE(caretShows(*view)) << i;
    }
    EXPECT_EQ(view->contentOffset().y, 12);  // a line up: the last shows whole
    view->placeCaret(15);                    // on the third line, which shows: nothing moves
    EXPECT_EQ(view->contentOffset().y, 12);
    view->placeCaret(3);
    EXPECT_EQ(view->contentOffset().y, 0);
    view->insertText("\n\n\n\n");  // down to the fifth line: the least move that shows it
    EXPECT_TRUE(caretShows(*view));
    EXPECT_EQ(view->contentOffset().y, 12);
    // Taken away, the text leaves no room below its end.
    view->selectAll();
    view->deleteBackward();
    EXPECT_EQ(view->contentSize().height, 28);
    EXPECT_EQ(view->contentOffset().y, 0);

    // Without the focus a text from code does not move what shows.
    view->resignFirstResponder();
    view->setText(encodeUtf8(typed));
    EXPECT_EQ(view->contentOffset().y, 0);
    EXPECT_EQ(view->contentSize().height, 76);
    // Narrowed, its lines are more.
    view->setFrame(Rect(0, 0, 40, 60));
    EXPECT_EQ(view->contentSize().height, 8 + 12 * 10 + 8);
}

// End on a wrapped line puts the caret at the end of that line, drawn there, where typing
// goes; Home then goes to that line's start; on a line that does not wrap End goes after its
// last character. Six ideographs of 10 points fill a line.
TEST(TextEditingTest, EndOnAWrappedLineStaysOnItWhereTypingGoes) {
    test::UiEnvironment env;
    auto view = std::make_shared<TextView>(Rect(0, 0, 70, 200));
    view->setFont(Font::systemFont(10));  // lines of 12 points from y 8, from x 5
    env.window()->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    enum Step { End, Home, Down };
    struct Case {
        const char* what;
        std::string text;
        std::size_t caret;
        std::vector<Step> steps;
        std::size_t at;     // the caret after the steps
        int row;            // the line it is drawn on
        bool atLineEnd;     // drawn at that line's right end (else at its start or inside)
        std::string typed;  // the text once "C" is typed there
    };
    const std::string eight = "一二三四五六七八";            // 一二三四五六 | 七八
    const std::string two = "好老师\n一二三四五六七";        // 好老师 | 一二三四五六 | 七
    const std::string three = "一二三四五六七八九十甲乙丙";  // three lines: 6, 6, 1
    const Case cases[] = {
        {"end on a wrapped line", eight, 2, {End}, 6, 0, true, "一二三四五六C七八"},
        {"end, home: the same line's start", eight, 2, {End, Home}, 0, 0, false, "C一二三四五六七八"},
        {"end, home, end", eight, 2, {End, Home, End}, 6, 0, true, "一二三四五六C七八"},
        {"end twice stays", eight, 2, {End, End}, 6, 0, true, "一二三四五六C七八"},
        {"end on the last line", eight, 7, {End}, 8, 1, false, "一二三四五六七八C"},
        {"home on the line after a wrap", eight, 7, {Home}, 6, 1, false, "一二三四五六C七八"},
        {"end on another paragraph's wrapped line", two, 5, {End}, 10, 1, true, "好老师\n一二三四五六C七"},
        {"end, home there", two, 5, {End, Home}, 4, 1, false, "好老师\nC一二三四五六七"},
        {"end on a paragraph that does not wrap", two, 1, {End}, 3, 0, false, "好老师C\n一二三四五六七"},
        {"end on a middle line", three, 8, {End}, 12, 1, true, "一二三四五六七八九十甲乙C丙"},
        {"end on a middle line, home", three, 8, {End, Home}, 6, 1, false, "一二三四五六C七八九十甲乙丙"},
        {"end, then down keeps the column", three, 1, {End, Down}, 11, 1, false, "一二三四五六七八九十甲C乙丙"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        view->setText(c.text);
        view->placeCaret(c.caret);
        for (const Step step : c.steps) {
            if (step == Down) view->moveCaretByLines(1);
            else view->moveCaretToLineEdge(step == End);
        }
        EXPECT_EQ(view->selectedRange(), (Range{c.at, 0}));
        const Rect caret = view->caretRect();
        EXPECT_EQ(caret.y(), 8 + 12 * c.row);
        if (c.atLineEnd) {
            EXPECT_EQ(caret.midX(), 65);
        } else if (view->selectedRange().location == 0 || c.steps.back() == Home) {
            EXPECT_EQ(caret.midX(), 5);
        }
        view->insertText("C");
        EXPECT_EQ(view->text(), c.typed);
    }
    // Shift+End from inside a wrapped line selects up to its end.
    view->setText(eight);
    view->placeCaret(2);
    view->moveCaretToLineEdge(true, true);
    EXPECT_EQ(view->selectedText(), "三四五六");
    EXPECT_EQ(view->caretRect().y(), 8);
}

// A text view comes to rest on whole lines: the first that shows stands at the top inset and
// only lines that show whole are drawn, however it was scrolled (a drag, a slow release, the
// caret followed), the last line whole at the end; Page Up and Page Down turn a page of the
// lines that show and move the caret as many lines.
TEST(TextEditingTest, ATextViewScrollsByWholeLinesAndThePageKeysMoveTheCaret) {
    test::UiEnvironment env;
    fnd::ScopedManualClock clock;
    auto view = std::make_shared<TextView>(Rect(0, 0, 70, 57));  // four lines of 12 show whole
    view->setFont(Font::systemFont(10));
    env.window()->addSubview(view);
    ASSERT_TRUE(view->becomeFirstResponder());
    std::string text;
    for (int i = 0; i < 10; ++i) text += (i ? "\n" : "") + std::string("第") + std::to_string(i) + "行";
    view->insertText(text);  // ten lines, the caret at the end
    const auto whole = [&] {
        const double y = view->contentOffset().y;
        const auto [first, end] = view->shownLines();
        EXPECT_EQ(std::fmod(y, 12), 0) << y;
        EXPECT_EQ(end - first, 4u) << y;
        EXPECT_GE(8 + 12.0 * static_cast<double>(first), y);
        EXPECT_LE(8 + 12.0 * static_cast<double>(end), y + 57);
        return first;
    };
    EXPECT_EQ(whole(), 6u);  // the last four
    EXPECT_EQ(view->contentOffset().y, 72);
    for (const double to : {17.0, 30.0, 41.9, 200.0, -20.0}) {
        SCOPED_TRACE(to);
        view->beginDragging();
        view->dragTo(Point{0, to});
        view->endDragging(false);
        whole();
        view->beginDragging();
        view->dragTo(Point{0, to});
        view->endDraggingWithVelocity(Point{0, 1});
        test::advance(1);
        whole();
    }
    EXPECT_EQ(view->contentOffset().y, 0);

    view->placeCaret(utf16Length(text));  // back at the end
    EXPECT_EQ(whole(), 6u);
    const auto caretRow = [&] { return static_cast<int>((view->caretRect().y() - 8) / 12); };
    view->moveCaretByPages(-1);
    EXPECT_EQ(whole(), 2u);
    EXPECT_EQ(caretRow(), 5);
    view->moveCaretByPages(-1);
    EXPECT_EQ(whole(), 0u);
    EXPECT_EQ(caretRow(), 1);
    view->moveCaretByPages(-1);  // at the top: to the text's start
    EXPECT_EQ(view->selectedRange(), (Range{0, 0}));
    view->moveCaretByPages(1, true);
    EXPECT_EQ(whole(), 4u);
    EXPECT_EQ(caretRow(), 4);
    EXPECT_EQ(view->selectedRange().location, 0u);
}

}  // namespace

// The rich-text label: its markup, the escaping of outside text, and its measurement.
#include <gtest/gtest.h>

#include "platform/ui/Markup.h"
#include "platform/ui/RichTextLabel.h"

namespace {

using namespace ui;

// Turns marked-up strings into styled runs and escapes outside text for use in them, then checks
// the label that lays such runs out in lines. The parser tests compare either whole runs or only
// their joined text. The label tests set the text first and then read lines, shown text or size,
// so a changed property such as the paragraph replacement has to act on text already set. The base
// font and black passed to the parser are the look that untagged text keeps.
const Font kBase = Font::systemFont(17);
const Color kGrey = Color::rgb(0x31, 0x34, 0x40);

// The defaults repeat kBase and black, so a case names only what its tags change. If kBase changes
// size, the default here must follow.
TextRun run(std::string text, double size = 17, Color color = Color::black(), bool bold = false) {
    return TextRun{std::move(text), bold ? Font::boldSystemFont(size) : Font::systemFont(size), color};
}

// Whole runs are compared, so wrong splitting fails as well as a wrong look. A closing tag brings
// back the look from before its opening tag: "d" is size 20 and black again after the red "c". A
// closing font tag also ends a bold tag still open inside it, so "out" is plain, and neighbours
// with the same look join, as in "same look".
TEST(MarkupTest, FontTagsSetSizeAndColourAndBoldTagsBold) {
    const Color red = Color::rgb(255, 0, 0), green = Color::rgb(0, 255, 0);
    struct Case {
        const char* markup;
        std::vector<TextRun> runs;
    } cases[] = {
        {"plain", {run("plain")}},
        {"<font size=17 color='#313440'>3.西湖</font>", {run("3.西湖", 17, kGrey)}},
        {"a<font size=20>b<font color=\"#FF0000\">c</font>d</font>e",
         {run("a"), run("b", 20), run("c", 20, red), run("d", 20), run("e")}},
        {"x<b>y</b>z", {run("x"), run("y", 17, Color::black(), true), run("z")}},
        {"<FONT SIZE=13.5 COLOR=#00ff00>k</FONT>", {run("k", 13.5, green)}},
        {"<font size=9><b>in</font>out", {run("in", 9, Color::black(), true), run("out")}},
        {"<font>same</font> look", {run("same look")}},
        // Values that do not read leave the look as it was; sizes are capped.
        {"<font size=abc color='#12' face=x>t</font>", {run("t")}},
        {"<font size=-3 color='#GG0000'>t</font>", {run("t")}},
        {"<font size=5000>t</font>", {run("t", kMaxMarkupFontSize)}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parseMarkup(c.markup, kBase, Color::black()), c.runs) << c.markup;
}

// 20013 and x4E2D are the same character, in decimal and hexadecimal. The last case holds
// references that must stay as typed: zero, a surrogate (xD800), and 1114112, one past the last
// Unicode code point, 1114111.
TEST(MarkupTest, EntitiesAreReadAndWhatIsNotMarkupShowsAsTyped) {
    struct Case {
        const char* markup;
        const char* shown;
    } cases[] = {
        {"&lt;&amp;&gt;&quot;&apos;&#20013;&#x4E2D;", "<&>\"'中中"},
        {"a < b && c > d", "a < b && c > d"},
        {"<i>x</i> <br/> <fontx> <b2>", "<i>x</i> <br/> <fontx> <b2>"},
        {"</font>no tag open</b>", "</font>no tag open</b>"},
        {"<font size=3", "<font size=3"},
        {"<font color='#ff0000>x", "<font color='#ff0000>x"},
        {"<b x=1>bold?</b>", "<b x=1>bold?</b>"},
        {"&unknown; &#0; &#xD800; &#1114112; &#; &#x; &lt", "&unknown; &#0; &#xD800; &#1114112; &#; &#x; &lt"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const TextRun& r : parseMarkup(c.markup, kBase, Color::black())) shown += r.text;
        EXPECT_EQ(shown, c.shown) << c.markup;
    }
}

// A name is placed inside a font tag and must come back in one run with that tag's look. Were a
// "<" in it read as markup, the run would split or change colour; were "&" left unescaped,
// "&lt;already&gt;" would show as "<already>".
TEST(MarkupTest, EscapedOutsideTextShowsExactlyAsGivenInTheTagsLook) {
    for (const std::string& name :
         std::vector<std::string>{"西湖", "A<B", "Tom & Jerry", "</font><font size=99 color='#ff0000'>x",
                                  "&lt;already&gt;", "it's \"quoted\"", "<b>", std::string("\xff\xfe bytes")}) {
        SCOPED_TRACE(name);
        auto runs = parseMarkup("<font size=17 color='#313440'>3." + escapeMarkup(name) + "</font>", kBase,
                                Color::black());
        EXPECT_EQ(runs, std::vector<TextRun>{run("3." + name, 17, kGrey)});
    }
}

TEST(RichTextLabelTest, BestFitSizeWrapsWithinTheWidthWithTheLineSpacing) {
    RichTextLabel label(Rect(0, 0, 100, 300));
    label.setLineSpacing(3);
    // Twelve ideographs of 10 points in 100 points: two lines of ceil(1.2 × 10) = 12.
    label.setText("<font size=10>中文字符测试中文字符测试</font>");
    // Ten ideographs fill the 100 points and two wrap. Spacing counts only between lines, so the
    // height is 27, not 30.
    EXPECT_EQ(label.optimumSize(), (Size{100, 12 + 3 + 12}));
    // A line is as high as its tallest font, and as wide as its pieces (11.2 + 20, up).
    label.setText("<font size=10>ab</font><font size=20>中</font>");
    ASSERT_EQ(label.displayedLines().size(), 1u);
    EXPECT_EQ(label.displayedLines()[0].height, 24);
    EXPECT_EQ(label.optimumSize(), (Size{32, 24}));
    // "ab" fits in 15 points and the 20-point ideograph goes to a line of its own; the width
    // reported stays at the 15 offered.
    EXPECT_EQ(label.sizeThatFits(Size{15, 0}), (Size{15, 12 + 3 + 24}));
    label.setText("");
    EXPECT_EQ(label.optimumSize(), (Size{0, 0}));
}

TEST(RichTextLabelTest, ParagraphBreaksAreReplacedOrBreakLines) {
    RichTextLabel label(Rect(0, 0, 300, 300));
    label.setText("<font size=10>ab\ncd\r\nef\rgh\u2029ij</font>");
    // Four breaks make five lines: "\r\n" counts as one break, or an empty sixth line would
    // appear.
    EXPECT_EQ(label.displayedLines().size(), 5u);
    EXPECT_EQ(label.displayedText(), "ab\ncd\nef\ngh\nij");
    label.setParagraphReplacement("");
    EXPECT_EQ(label.displayedLines().size(), 1u);
    EXPECT_EQ(label.displayedText(), "abcdefghij");
    EXPECT_EQ(label.optimumSize(), (Size{47, 12}));  // ten letters of the face, 46.5 points
    label.setParagraphReplacement(" / ");
    EXPECT_EQ(label.displayedText(), "ab / cd / ef / gh / ij");
}

}  // namespace

// The text-metrics model that views and the renderer share.
#include <gtest/gtest.h>
#include <unicode/brkiter.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/unistr.h>
#include <unicode/usetiter.h>

#include <cmath>
#include <memory>
#include <set>

#include "platform/ui/Label.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextView.h"

namespace {

using namespace ui;

TEST(TextMetricsTest, WidthsAreTheDrawingFontsAdvances) {
    // At 10 points a character is as wide as the face draws it (its advance in 1/2048 em):
    // "i" narrower than "m", "+" as wide as a digit. What the face lacks: an emoji is as wide
    // as the emoji font's pictures (2550/2048 em), what draws nothing takes no room, any
    // other gets a guess: an em for a wide character, a third for a control, 0.6 for others.
    const Font f = Font::systemFont(10);
    const auto em = [](double units) { return units / 2048 * 10; };
    struct Case {
        const char* text;
        double width;
    } cases[] = {
        {"", 0},         {"a", em(1087)}, {"A", em(1245)}, {"1", em(1128)},
        {" ", em(532)},  {"\t", em(532)}, {".", em(549)},  {"i", em(530)},
        {"m", em(1835)}, {"+", em(1128)}, {"%", em(1690)}, {"é", em(1096)},
        {"中", 10},      {"。", 10},      {"“", 10},       {"ab中", em(1087 + 1200) + 10},
        {"😀", em(2550)}, {"\u05D0", 6},   {"\x01", 3.3},   {"\u200B\uFE0F", 0},
    };
    for (const auto& c : cases) EXPECT_NEAR(TextMetrics::widthOf(c.text, f), c.width, 1e-9) << c.text;
    EXPECT_EQ(TextMetrics::lineHeight(Font::systemFont(14)), 17);
    // Bold is the face drawn heavier, at its advances: a course name of 17 ideographs in bold
    // 17 points is 289 points wide and one line in 300.
    for (const Font& bold : {Font::boldSystemFont(10), Font::named("Helvetica-Bold", 10)})
        for (const auto& c : cases) EXPECT_NEAR(TextMetrics::widthOf(c.text, bold), c.width, 1e-9) << c.text;
    const std::string course = "高等数学与线性代数及概率论基础实验";
    EXPECT_EQ(TextMetrics::measure(course, Font::boldSystemFont(17), 300), (Size{289, 21}));
}

TEST(TextMetricsTest, WrapsMeasuresAndTruncates) {
    Font f = Font::systemFont(10);
    EXPECT_EQ(TextMetrics::lines("aaaa bbbb", f, 30), (std::vector<std::string>{"aaaa", "bbbb"}));
    EXPECT_EQ(TextMetrics::lines("中文字符测试", f, 35), (std::vector<std::string>{"中文字", "符测试"}));
    EXPECT_EQ(TextMetrics::lines("aaaaaaaaaa", f, 20), (std::vector<std::string>{"aaa", "aaa", "aaa", "a"}));
    EXPECT_EQ(TextMetrics::lines("a\n\nb", f, 100), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(TextMetrics::measure("中文字符测试", f, 35), (Size{30, 24}));
    EXPECT_EQ(TextMetrics::measure("中文字符测试", f, 35, 1), (Size{30, 12}));
    EXPECT_EQ(TextMetrics::sizeWithFontConstrainedToSize("中文字符测试", f, Size{35, 20}), (Size{30, 12}));
    EXPECT_EQ(TextMetrics::truncate("abcdefgh", f, 26), "abc\u2026");
    EXPECT_EQ(TextMetrics::truncate("abcdefgh", f, 26, LineBreakMode::TruncatingHead), "\u2026fgh");
    EXPECT_EQ(TextMetrics::truncate("abc", f, 26), "abc");
}

// An emoji sequence is one character, drawn as one picture: as wide as one emoji, never cut
// by "…" or a line, and taken whole by a backspace.
TEST(TextMetricsTest, AnEmojiSequenceIsOneCharacterAsWideAsOnePicture) {
    const Font f = Font::systemFont(10), bold = Font::boldSystemFont(10);
    const double picture = TextMetrics::widthOf("😀", f), ellipsis = TextMetrics::advance(U'\u2026', f);
    const std::string sequences[] = {
        "👍🏽",                                                                // a skin tone
        "\U0001F1E8\U0001F1F3",                                                    // a flag
        "👨\u200D👩\u200D👧",                                                         // a family joined
        "1\uFE0F\u20E3",                                                           // a keycap
        "\u2764\uFE0F",                                                            // a heart asked for as an emoji
        "\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F",  // a flag of tags
        // ICU lists none of these, but the emoji font draws each as one picture.
        "1\uFE0F",                                     // a digit asked for as an emoji
        "\u2764\u200D\U0001F525",                      // joined without the heart's selector
        "\U0001F1E6\U0001F1E6",                        // two letters that name no country
        "\U0001F9D1\u200D\U0001F9D1\u200D\U0001F9D2",  // a family newer than ICU's list
    };
    for (const std::string& s : sequences) {
        SCOPED_TRACE(s);
        EXPECT_DOUBLE_EQ(TextMetrics::widthOf(s, f), picture);
        EXPECT_DOUBLE_EQ(TextMetrics::widthOf(s, bold), picture);
        EXPECT_EQ(TextMetrics::pieces(decodeUtf8(s), f).size(), 1u);
        EXPECT_EQ(TextMetrics::advances(decodeUtf8("a" + s), f)[1], picture);
        const std::string three = s + s + s;
        const double oneAndAHalf = 1.5 * picture;
        EXPECT_EQ(TextMetrics::truncate(three, f, oneAndAHalf + ellipsis), s + "\u2026");
        EXPECT_EQ(TextMetrics::truncate(three, f, oneAndAHalf + ellipsis, LineBreakMode::TruncatingHead), "\u2026" + s);
        EXPECT_EQ(TextMetrics::truncate(three, f, oneAndAHalf + ellipsis, LineBreakMode::TruncatingMiddle),
                  s + "\u2026");
        EXPECT_EQ(TextMetrics::truncate(three, f, oneAndAHalf, LineBreakMode::Clip), s);
        EXPECT_EQ(TextMetrics::lines(three, f, oneAndAHalf, LineBreakMode::CharWrap),
                  (std::vector<std::string>{s, s, s}));
        EXPECT_EQ(TextMetrics::measure(s + "\n" + s, f), (Size{std::ceil(picture), 24}));
        EXPECT_EQ(lastCharacterRange("a" + s), (Range{1, utf16Length(s)}));
    }
    // So is every other sequence ICU lists as an emoji, wherever it stands.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet listed;
    listed.applyIntPropertyValue(UCHAR_RGI_EMOJI, 1, status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    std::size_t checked = 0, wrong = 0;
    for (icu::UnicodeSetIterator it(listed); it.next();) {
        if (!it.isString()) continue;  // one code point
        std::string s;
        it.getString().toUTF8String(s);
        ++checked;
        const std::vector<TextPiece> pieces = TextMetrics::pieces(decodeUtf8("中" + s + "a"), f);
        if ((pieces.size() != 3 || pieces[1].advance != picture) && ++wrong <= 10) ADD_FAILURE() << s;
    }
    EXPECT_GT(checked, 2000u);
    EXPECT_EQ(wrong, 0u);
}

// A character of several code points that the emoji font draws as no one picture is drawn
// as its parts: it is as wide as they are, and as any character never parted by "…", a line
// or a backspace.
TEST(TextMetricsTest, ACharacterThatIsNoEmojiSequenceIsMeasuredAsItsParts) {
    const Font f = Font::systemFont(20);
    const double picture = TextMetrics::widthOf("😀", f), ellipsis = TextMetrics::advance(U'\u2026', f);
    struct Case {
        std::string text;
        std::vector<std::string> parts;
        double width;
    } cases[] = {
        {"\u2615🏽", {"\u2615", "🏽"}, 2 * picture},                    // a cup takes no skin tone
        {"👨\u200D🦀", {"👨", "\u200D", "🦀"}, 2 * picture},           // no picture joins a man and a crab
        {"1🏽", {"1", "🏽"}, TextMetrics::advance(U'1', f) + picture},  // nor a digit and a skin tone
        {"👍🏽🏽", {"👍🏽", "🏽"}, 2 * picture},                // the sequence, then a second tone
        // Asked for as text: drawn by a text font, the selector telling pango so.
        {"\u2764\uFE0E", {"\u2764\uFE0E"}, TextMetrics::advance(U'\u2764', f)},
        {"\u4E2D\uFE0F", {"\u4E2D", "\uFE0F"}, 20},  // a selector after what is no emoji
        // A keycap without the selector: a digit, and the keycap's frame as a picture.
        {"1\u20E3", {"1", "\u20E3"}, TextMetrics::advance(U'1', f) + picture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::u32string text = decodeUtf8(c.text);
        std::vector<std::string> parts;
        for (const TextPiece& p : TextMetrics::pieces(text, f))
            parts.push_back(encodeUtf8(text.substr(p.begin, p.length)));
        EXPECT_EQ(parts, c.parts);
        EXPECT_NEAR(TextMetrics::widthOf(c.text, f), c.width, 1e-9);
        const std::vector<TextPiece> characters = TextMetrics::characters(text, f);
        ASSERT_EQ(characters.size(), 1u);
        EXPECT_NEAR(characters[0].advance, c.width, 1e-9);
        const std::string three = c.text + c.text + c.text, five = three + c.text + c.text;
        const double oneAndAHalf = 1.5 * c.width;
        EXPECT_EQ(TextMetrics::truncate(five, f, oneAndAHalf + ellipsis), c.text + "\u2026");
        EXPECT_EQ(TextMetrics::truncate(five, f, oneAndAHalf + ellipsis, LineBreakMode::TruncatingHead),
                  "\u2026" + c.text);
        EXPECT_EQ(TextMetrics::lines(three, f, oneAndAHalf, LineBreakMode::CharWrap),
                  (std::vector<std::string>{c.text, c.text, c.text}));
        EXPECT_EQ(lastCharacterRange("a" + c.text), (Range{1, utf16Length(c.text)}));
    }
}

TEST(TextMetricsTest, WordWrapBreaksWhereTheLocalesRulesAllow) {
    // At 10 points an ideograph or full-width mark is 10 wide, a digit 5.5, a lower-case
    // letter about 5, an upper-case one about 6, a space 2.6, an emoji (drawn by the emoji
    // font) 12.45.
    const auto word = LineBreakMode::WordWrap, character = LineBreakMode::CharWrap;
    struct Case {
        const char* text;
        double width;
        LineBreakMode mode;
        std::vector<std::string> lines;
    } cases[] = {
        // A closing mark never starts a line: the ideograph before it goes along.
        {"阅览室暂停开放。", 70, word, {"阅览室暂停开", "放。"}},
        {"第八周至第九周进行，请各学院", 90, word, {"第八周至第九周进", "行，请各学院"}},
        {"请查看「成绩单」。", 70, word, {"请查看「成绩", "单」。"}},
        // An opening mark never ends one.
        {"请参加（期末）考试", 40, word, {"请参加", "（期末）", "考试"}},
        {"栈的插入和删除操作在（  ）进行。", 100, word, {"栈的插入和删除操作在", "（  ）进行。"}},
        // Latin words and numbers in Chinese text stay whole.
        {"请登录WebVPN系统查看", 60, word, {"请登录", "WebVPN系统", "查看"}},
        {"日期：2026-12-13", 70, word, {"日期：", "2026-12-13"}},
        {"2026-12-13 08:00", 60, word, {"2026-12-13", "08:00"}},
        // A no-break space holds its neighbours together.
        {"满分100\u00A0分", 45, word, {"满分", "100\u00A0分"}},
        {"满分100 分", 45, word, {"满分100", "分"}},
        // A long address breaks after its slashes, and between letters where a piece is
        // longer than the line.
        {"详见https://jw.school.example/notice/2026/12/13",
         80,
         word,
         {"详见https://", "jw.school.exampl", "e/notice/", "2026/12/13"}},
        {"Hello, world. It's me.", 40, word, {"Hello,", "world.", "It's me."}},
        // An emoji keeps its modifier and the parts of a sequence stay together.
        {"好的👍🏻收到", 22, word, {"好的", "👍🏻", "收到"}},
        {"家庭👨\u200D👩\u200D👧合影", 22, word, {"家庭", "👨\u200D👩\u200D👧", "合影"}},
        // Char wrap breaks between any two characters, but not inside one, and as word wrap
        // never before a closing mark or after an opening one; only marks: between them.
        {"阅览室暂停开放。", 70, character, {"阅览室暂停开", "放。"}},
        {"请查看「成绩单」。", 70, character, {"请查看「成绩", "单」。"}},
        {"请参加（期末）考试", 40, character, {"请参加", "（期末）", "考试"}},
        {"。。。。", 20, character, {"。。", "。。"}},
        {"请登录WebVPN系统查看", 60, character, {"请登录WebV", "PN系统查看"}},
        {"好的👍🏻收到", 22, character, {"好的", "👍🏻", "收到"}},
        {"家庭👨\u200D👩\u200D👧合影", 22, character, {"家庭", "👨\u200D👩\u200D👧", "合影"}},
        // Every mandatory break breaks, CR LF once.
        {"a\r\nb\rc\u2028d\ne", 0, word, {"a", "b", "c", "d", "e"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextMetrics::lines(c.text, Font::systemFont(10), c.width, c.mode), c.lines)
            << c.text << " in " << c.width << (c.mode == character ? " by character" : " by word");
}

// Every line TextMetrics ends is one ICU's own walk through the text ends there too (or,
// where ICU allows no break in a line, one between characters), and no line could have
// taken the next piece: for each text at every width from 20 to 200 points.
TEST(TextMetricsTest, WordWrapEndsLinesAtTheLastBreakIcuAllows) {
    const char* texts[] = {
        "为进一步提升餐饮服务质量，后勤服务中心开展本学期食堂满意度调查，请同学们如实选择。",
        "寒假期间图书馆每天8:30至17:00开放，借还书请走东门，阅览室暂停开放。",
        "第十二届校园十佳歌手决赛网络投票开始啦，最多可选三位你喜欢的选手：张晓雨《追光者》、李想《平凡之路》。",
        "本周六 0:00-6:00 校园网认证系统维护（期间可能无法登录），详见“网络中心”https://net.school.example/a?b=1。",
        "Mixed text: 数据结构 (Data Structures) 第3-16周, room A101 😀👍🏻 ok.",
    };
    const Font font = Font::systemFont(10);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> icuLines(icu::BreakIterator::createLineInstance(icu::Locale("zh_CN"), status));
    ASSERT_TRUE(U_SUCCESS(status));
    for (const char* text : texts) {
        const std::u32string t = decodeUtf8(text);
        // ICU's boundaries, as character indexes.
        std::set<std::size_t> allowed;
        const icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
        icuLines->setText(u);
        for (std::int32_t at = icuLines->first(); at != icu::BreakIterator::DONE; at = icuLines->next())
            allowed.insert(static_cast<std::size_t>(u.countChar32(0, at)));
        const auto width = [&](std::size_t a, std::size_t b) {
            while (b > a && t[b - 1] == U' ') --b;
            return TextMetrics::widthOf(encodeUtf8(t.substr(a, b - a)), font);
        };
        for (double w = 20; w <= 200; w += 1) {
            SCOPED_TRACE(std::string(text) + " in " + std::to_string(w));
            std::size_t start = 0;
            for (const std::string& line : TextMetrics::lines(text, font, w)) {
                const std::u32string l = decodeUtf8(line);
                ASSERT_EQ(t.substr(start, l.size()), l);
                std::size_t next = start + l.size();
                while (next < t.size() && t[next] == U' ') ++next;
                if (next == t.size()) break;
                const auto inside = allowed.upper_bound(start);
                if (*inside <= next) {
                    EXPECT_TRUE(allowed.count(next))
                        << "a break ICU does not allow before " << encodeUtf8(t.substr(next));
                    EXPECT_GT(width(start, *allowed.upper_bound(next)), w) << line << " could take more";
                } else {
                    EXPECT_GT(width(start, next + 1), w) << line << " could take more";
                }
                start = next;
            }
        }
    }
}

TEST(TextMetricsTest, EveryWrappingViewBreaksItsTextTheSameWay) {
    const std::string text = "第八周至第九周进行，请各学院";
    const std::vector<std::string> lines{"第八周至第九周进", "行，请各学院"};
    Label label(Rect(0, 0, 90, 100));
    label.setFont(Font::systemFont(10));
    label.setNumberOfLines(0);
    label.setText(text);
    EXPECT_EQ(label.displayedLines(), lines);
    // The text container keeps five points each side.
    TextView view(Rect(0, 0, 100, 100));
    view.setFont(Font::systemFont(10));
    view.setText(text);
    EXPECT_EQ(view.displayedLines(), lines);
    EXPECT_EQ(view.sizeThatFits(Size{100, 0}), (Size{100, 2 * 12 + 16}));
    // A cell's text label, at the width the cell's layout leaves it (15 points each side).
    TableViewCell cell;
    cell.setFrame(Rect(0, 0, 120, 44));
    cell.textLabel()->setFont(Font::systemFont(10));
    cell.textLabel()->setNumberOfLines(0);
    cell.textLabel()->setText(text);
    cell.layoutIfNeeded();
    EXPECT_EQ(cell.textLabel()->displayedLines(), lines);
    RichTextLabel rich(Rect(0, 0, 90, 100));
    rich.setText("<font size=10>第八周至第九周进行</font><b>，</b><font size=10>请各学院</font>");
    const std::vector<RunLine> runLines = rich.displayedLines();
    ASSERT_EQ(runLines.size(), 2u);
    EXPECT_EQ(runLines[0].runs, (std::vector<TextRun>{TextRun{"第八周至第九周进", Font::systemFont(10)}}));
    EXPECT_EQ(runLines[1].runs,
              (std::vector<TextRun>{TextRun{"行", Font::systemFont(10)}, TextRun{"，", Font::boldSystemFont(17)},
                                    TextRun{"请各学院", Font::systemFont(10)}}));
}

// A label keeps its lines between measuring and drawing; whatever changes what they are
// gives new ones.
TEST(TextMetricsTest, LabelLinesFollowItsTextFontModeAndWidth) {
    Label label(Rect(0, 0, 70, 100));
    label.setFont(Font::systemFont(10));
    label.setNumberOfLines(0);
    label.setText("阅览室暂停开放。");
    EXPECT_EQ(label.sizeThatFits(Size{70, 0}), (Size{60, 24}));
    EXPECT_EQ(label.displayedLines(), (std::vector<std::string>{"阅览室暂停开", "放。"}));
    label.setText("请登录WebVPN系统查看");
    label.setFrame(Rect(0, 0, 60, 100));
    EXPECT_EQ(label.displayedLines(), (std::vector<std::string>{"请登录", "WebVPN系统", "查看"}));
    label.setLineBreakMode(LineBreakMode::CharWrap);
    EXPECT_EQ(label.displayedLines(), (std::vector<std::string>{"请登录WebV", "PN系统查看"}));
    label.setText("阅览室暂停开放。");
    label.setFrame(Rect(0, 0, 70, 100));
    label.setFont(Font::systemFont(20));
    EXPECT_EQ(label.displayedLines(), (std::vector<std::string>{"阅览室", "暂停开", "放。"}));
    label.setFrame(Rect(0, 0, 100, 100));
    EXPECT_EQ(label.displayedLines(), (std::vector<std::string>{"阅览室暂停", "开放。"}));
    label.setText("借还书请走东门");
    EXPECT_EQ(label.displayedLines(), (std::vector<std::string>{"借还书请走", "东门"}));
    // Lines beyond the label's count still end in an ellipsis; one line is cut as before.
    label.setLineBreakMode(LineBreakMode::TruncatingTail);
    label.setFont(Font::systemFont(10));
    label.setFrame(Rect(0, 0, 40, 100));
    label.setNumberOfLines(2);
    label.setText("请参加（期末）考试");
    EXPECT_EQ(label.displayedLines(), (std::vector<std::string>{"请参加", "（期末\u2026"}));
    label.setNumberOfLines(1);
    EXPECT_EQ(label.displayedLines(), (std::vector<std::string>{"请参加\u2026"}));
}

TEST(TextMetricsTest, LabelSizesToFitItsLines) {
    Label l(Rect(0, 0, 35, 100));
    l.setFont(Font::systemFont(10));
    l.setText("中文字符测试");
    EXPECT_EQ(l.sizeThatFits(Size{35, 0}), (Size{60, 12}));  // one line by default
    l.setNumberOfLines(0);
    EXPECT_EQ(l.sizeThatFits(Size{35, 0}), (Size{30, 24}));
    EXPECT_EQ(l.displayedLines(), (std::vector<std::string>{"中文字", "符测试"}));
}

TEST(TextMetricsTest, Utf16RangesAsTheTextInputsCount) {
    EXPECT_EQ(utf16Length("a中😀"), 4u);
    EXPECT_EQ(replaceUtf16Range("a中😀b", Range{2, 2}, "x"), "a中xb");
    EXPECT_EQ(replaceUtf16Range("ab", Range{5, 3}, "c"), "abc");
    EXPECT_EQ(decodeUtf8("\xff"
                         "a"),
              std::u32string(U"\uFFFDa"));
    // A backspace takes both units of a character beyond the basic plane.
    EXPECT_EQ(lastCharacterRange("a中😀"), (Range{2, 2}));
    EXPECT_EQ(lastCharacterRange("a中"), (Range{1, 1}));
    EXPECT_EQ(lastCharacterRange(""), (Range{0, 0}));
}

}  // namespace

// The chat rows: measuring a message (one line, wrapping, emoticons), the row heights, the
// bubble's place for own and other messages, the delivery marks and the resend question.
#include <gtest/gtest.h>

#include "ChatScreensTestSupport.h"
#include "messaging/screens/FaceBoard.h"
#include "messaging/screens/FaceCodes.h"
#include "messaging/screens/MessageCell.h"
#include "messaging/screens/MessageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TextMetrics.h"

namespace {

// Cuts the text into pieces before measuring, the same two steps a row goes through, so the
// expected sizes below also hold for rows.
ui::Size measure(const std::string& text) { return MessageView::measure(FaceCodes::pieces(text)); }
// Characters as the font draws them.
double width(const std::string& text) { return ui::TextMetrics::widthOf(text, MessageView::font()); }

class MessageRowsTest : public chatscreenstest::ChatScreensTest {
protected:
    void SetUp() override {
        ChatScreensTest::SetUp();
        std::make_shared<FaceBoard>()->init();  // keeps "FaceMap" in the user defaults
    }
    // The order matters: the size is measured from the pieces the cell already holds, and layout
    // comes last because it places the bubble by that size. Missing content is treated as empty
    // text.
    std::shared_ptr<MessageCell> cell(const MsgContent& m, bool showTime = false) {
        auto c = std::make_shared<MessageCell>();
        c->setFrame({0, 0, 320, 100});
        c->setshowtime(showTime);
        c->setMessageModel(m);
        c->setMsgArray(FaceCodes::pieces(m.content.value_or("")));
        c->setTxtSize(MessageView::measure(c->msgArray()));
        ui.window()->addSubview(c);
        c->layoutIfNeeded();
        return c;
    }
    // Type 1 is the user's own message and type 0 one from somebody else. State 0 shows the
    // spinner, 2 the failed mark and 1 neither, and the last two only matter for own messages.
    static MsgContent message(std::int64_t type, std::int64_t state, const std::string& content = "hello") {
        MsgContent m;
        m.type = type;
        m.state = state;
        m.content = content;
        m.sendtime = "2026-03-02 10:04:00";
        m.sender = "346";
        return m;
    }
};

TEST_F(MessageRowsTest, MessagesMeasureByTheirCharactersAndWrapAtTheirWidths) {
    struct Case {
        std::string text;
        ui::Size size;
    };
    // A line starts at x 16 and the width adds 16 on the right. Nine ideographs of 16 points end
    // at 160, giving 176. A tenth would start at 160, beyond 158, so it wraps: the width becomes
    // the full 198 and the height grows by 24 to 64. Emoticons of 20 points have a later limit:
    // after eight ideographs they start at 144 and 164, and the third, at 184, is past 166.
    const std::vector<Case> cases = {
        {"abcde", {16 + width("abcde") + 16, 40}},  // x ends after the five letters
        {"", {32, 40}},
        {"一二三四五六七八九", {176, 40}},    // x 160: the last character still on the line
        {"一二三四五六七八九十", {198, 64}},  // the tenth starts after x 158: a second line
        {std::string(30, 'a') + "一二三四五六七八九十一二",
         {198, 112}},                             // lines: 17 letters; 13 and 2 ideographs; 9; 1
        {"fine", {16 + width("fine") + 16, 40}},  // no emoticon: plain characters
        {"f003", {52, 40}},                       // one emoticon of 20 points
        {"一二三四五六七八af003", {16 + 8 * 16 + width("a") + 20 + 16, 40}},  // on its line until x 166, as drawn
        {"一二三四五六七八f000f001f002", {198, 64}},  // the third emoticon starts after x 166 and wraps
        // A cup with a skin tone is no emoji sequence: drawn as a cup and a swatch, and as
        // one character it starts its line where the cup does.
        {"\u2615\U0001F3FD", {16 + width("\u2615") + width("\U0001F3FD") + 16, 40}},
        {"一二三四五六七八\u2615\U0001F3FD", {16 + 8 * 16 + 2 * width("\u2615") + 16, 40}},
    };
    for (const auto& c : cases) EXPECT_EQ(measure(c.text), c.size) << c.text;
}

// Drawing and measuring must agree on where a line breaks, or the bubble would be a line too tall
// or too short. The emoticon here starts a little after 144, the end of eight ideographs, and both
// have to keep it on the first line.
TEST_F(MessageRowsTest, AnEmoticonStartingAfterX146IsMeasuredOnTheLineItIsDrawnOn) {
    const auto pieces = FaceCodes::pieces("一二三四五六七八af003");
    auto view = std::make_shared<MessageView>();
    view->showMessage(pieces);
    auto faces = ui::findViews<ui::ImageView>(view);
    ASSERT_EQ(faces.size(), 1u);
    EXPECT_EQ(faces[0]->frame(), (ui::Rect{16 + 8 * 16 + width("a"), 8, 20, 20}));
    EXPECT_EQ(faces[0]->image()->name, "f003");
    // The view reports emoticons by name, although the message holds the code.
    EXPECT_EQ(view->displayedText(), "一二三四五六七八a[流泪]");
    EXPECT_EQ(MessageView::measure(pieces).height, 40);  // one line, as drawn
}

// Without a time label the row is the text height plus 10, but at least 60: 64 gives 74, while 40
// would give 50 and is raised. With the label both the sum and the floor grow by 26: 64 gives 100,
// and 40 gives 86.
TEST_F(MessageRowsTest, RowHeightsFollowTheTimeLabelWithTheirFloors) {
    EXPECT_EQ(MessageCell::rowHeight(40, false), 60);
    EXPECT_EQ(MessageCell::rowHeight(40, true), 86);
    EXPECT_EQ(MessageCell::rowHeight(64, false), 74);
    EXPECT_EQ(MessageCell::rowHeight(64, true), 100);
}

TEST_F(MessageRowsTest, OwnMessagesSitRightWithTheirStateOthersLeftWithout) {
    const double W = ui::Screen::mainScreen().bounds().width();
    auto own = cell(message(1, 1, "abcde"), true);
    // The bubble is 30 points wider than the measured text; the failed mark further down is placed
    // from this width as well.
    const double bubble = measure("abcde").width + 30;
    EXPECT_FALSE(own->messageTime()->isHidden());
    EXPECT_EQ(own->messageTime()->text(), "2026-03-02 10:04:00");
    EXPECT_EQ(own->messageTime()->frame(), (ui::Rect{(W - 150) / 2, 10, 150, 16}));
    EXPECT_EQ(own->headImage()->frame(), (ui::Rect{W - 60, 36, 50, 50}));
    // With the time shown, everything below the label starts at y 36 instead of 10. The bubble
    // ends 10 points before the picture, and the text view is shifted 15 to the right of the
    // bubble's edge.
    EXPECT_EQ(own->messageBackground()->frame(), (ui::Rect{W - 70 - bubble, 36, bubble, 40}));
    EXPECT_EQ(own->messageBackground()->image()->name, "shishengjiaoliu5.png");
    EXPECT_EQ(own->messageView()->frame(), (ui::Rect{W - 55 - bubble, 36, bubble, 40}));

    auto other = cell(message(0, 1, "abcde"));
    EXPECT_TRUE(other->messageTime()->isHidden());
    EXPECT_TRUE(other->messageSenderName()->isHidden());
    EXPECT_EQ(other->headImage()->frame(), (ui::Rect{10, 10, 50, 50}));
    EXPECT_EQ(other->messageBackground()->frame(), (ui::Rect{70, 10, bubble, 40}));
    EXPECT_EQ(other->messageBackground()->image()->name, "shishengjiaoliu6.png");
    // On the left side the text view is shifted by 20 points from the bubble's edge, not by 15 as
    // for own messages.
    EXPECT_EQ(other->messageView()->frame(), (ui::Rect{90, 10, bubble, 40}));
}

// A message from somebody else shows no mark even with state 0 or 2, so type is tested together
// with state.
TEST_F(MessageRowsTest, TheStateMarkShowsSendingAndFailedOnlyForOwnMessages) {
    struct Case {
        std::int64_t type, state;
        bool spinner, failed;
    };
    const std::vector<Case> cases = {
        {1, 0, true, false}, {1, 2, false, true}, {1, 1, false, false}, {0, 0, false, false}, {0, 2, false, false},
    };
    const double W = ui::Screen::mainScreen().bounds().width();
    const double bubble = measure("abcde").width + 30;
    for (const auto& c : cases) {
        auto row = cell(message(c.type, c.state, "abcde"));
        EXPECT_EQ(!row->messageSendingIndicatorView()->isHidden(), c.spinner) << c.type << "/" << c.state;
        // Hiding the spinner is not enough: it must also stop animating in the rows that do not
        // show it.
        EXPECT_EQ(row->messageSendingIndicatorView()->isAnimating(), c.spinner);
        EXPECT_EQ(!row->messageSendFaildButton()->isHidden(), c.failed) << c.type << "/" << c.state;
        if (c.failed) {
            // The mark sits 30 points left of the bubble, and its top is at half the text height:
            // 10 + 40 / 2 = 30.
            EXPECT_EQ(row->messageSendFaildButton()->frame(), (ui::Rect{W - 100 - bubble, 30, 20, 20}));
        }
    }
}

TEST_F(MessageRowsTest, TheFailedMarkOfALongMessageStaysOnTheScreen) {
    // A bubble of 198 points would put the mark at x = −8.
    auto wide = cell(message(1, 2, std::string(30, 'a')));
    ASSERT_EQ(wide->txtSize().width, 198);
    // The mark is held at x = 2. It is 20 wide and so ends at 22, exactly where the bubble starts:
    // 320 - 70 - 228 = 22. Any further to the right it would cover the bubble.
    EXPECT_EQ(wide->messageSendFaildButton()->frame(), (ui::Rect{2, 10 + wide->txtSize().height / 2, 20, 20}));
    EXPECT_LE(wide->messageSendFaildButton()->frame().maxX(), wide->messageBackground()->frame().x());
    auto spinning = cell(message(1, 0, std::string(30, 'a')));
    // The spinner stands on the same side of the bubble, so it needs a limit at the screen's edge
    // as well.
    EXPECT_GE(spinning->messageSendingIndicatorView()->frame().x(), 0);
    auto narrower = cell(message(1, 2, "一二三四五六七八九"));
    // The 130 is the usual offset of 100 plus the 30 the bubble adds to its text. On a screen 320
    // wide that gives 320 - 130 - 176 = 14, so the limit does not apply.
    EXPECT_EQ(narrower->messageSendFaildButton()->frame().x(),
              ui::Screen::mainScreen().bounds().width() - 130 - 176);  // room enough: where it always was
}

// Keeps the content of each message it is asked to resend, so a test can tell no call from one
// call and from several.
class RecordingResend : public MessageCellDelegate {
public:
    void messageCellResendFaildMessage(const MsgContent& m) override { resent.push_back(m.content.value_or("")); }
    std::vector<std::string> resent;
};

TEST_F(MessageRowsTest, TheFailedMarkAsksBeforeSendingAgain) {
    auto delegate = std::make_shared<RecordingResend>();
    auto row = cell(message(1, 2, "再试一次"));
    // The row is given a plain pointer, so the test's own shared pointer has to keep the delegate
    // alive while the row can still call it.
    row->setDelegate(delegate.get());
    ASSERT_TRUE(ui::test::tapText(ui.window(), "发送失败"));
    auto sheet = ui::test::frontActionSheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->buttonTitleAtIndex(0), "重发");
    EXPECT_EQ(sheet->buttonTitleAtIndex(sheet->cancelButtonIndex()), "取消");
    ASSERT_TRUE(ui::test::pressActionSheetButton("取消"));
    // Cancel must not reach the delegate, and the mark has to stay usable: the next tap asks
    // again, and only the resend button leads to exactly one call.
    EXPECT_TRUE(delegate->resent.empty());
    ASSERT_TRUE(ui::test::tapText(ui.window(), "发送失败"));
    ASSERT_TRUE(ui::test::pressActionSheetButton("重发"));
    EXPECT_EQ(delegate->resent, (std::vector<std::string>{"再试一次"}));
}

// Missing content becomes one empty piece, which measures as the two margins of 16 and the height
// of a single line, so the row still gets a valid size.
TEST_F(MessageRowsTest, ARowWithoutContentIsLaidOutEmpty) {
    MsgContent m = message(0, 1);
    m.content.reset();
    auto row = cell(m);
    EXPECT_EQ(row->txtSize(), (ui::Size{32, 40}));
    EXPECT_EQ(row->messageView()->displayedText(), "");
}

}  // namespace

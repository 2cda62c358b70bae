// Emoticons: splitting texts into codes and text, codes to names and back, the three
// property lists of the bundle, and the keyboard's buttons, delete key and page dots.
#include <gtest/gtest.h>

#include <filesystem>

#include "ChatScreensTestSupport.h"
#include "messaging/screens/FaceBoard.h"
#include "messaging/screens/FaceCodes.h"
#include "platform/foundation/Paths.h"

namespace {

using Pieces = std::vector<std::string>;

// A piece begins at an "f" and takes up to four characters, whatever they are; a second "f" inside
// it starts nothing new. So "xff000" is cut into "x", "ff00" and "0". A short rest such as "f01"
// stays one piece, and empty text gives one empty piece, not none.
TEST(FaceCodesTest, EveryFStartsAFourCharacterPiece) {
    const std::vector<std::pair<std::string, Pieces>> cases = {
        {"abf003c", {"ab", "f003", "c"}}, {"f01", {"f01"}},
        {"xff000", {"x", "ff00", "0"}},   {"", {""}},
        {"f003f004", {"f003", "f004"}},   {"你好f017", {"你好", "f017"}},
        {"no code", {"no code"}},         {"ab f", {"ab ", "f"}},
    };
    for (const auto& [text, pieces] : cases) EXPECT_EQ(FaceCodes::pieces(text), pieces) << text;
}

// Unlike pieces(), the search for names goes on at the next character when an "f" starts no known
// code: "ff000" becomes "f" and [微笑], where pieces() would cut off "ff00". "f999" has the right
// form but no name, so it stays.
TEST(FaceCodesTest, CodesShowAsNamesAndNamesAreSentAsCodes) {
    // Only real codes become names; typed text with an "f" in it stays as typed.
    const std::vector<std::pair<std::string, std::string>> shown = {
        {"abf003c", "ab[流泪]c"},
        {"f000f017", "[微笑][蛋糕]"},
        {"feel fine", "feel fine"},
        {"wifi ok", "wifi ok"},
        {"xf0", "xf0"},
        {"f0f003", "f0[流泪]"},
        {"ff000", "f[微笑]"},
        {"f999", "f999"},
        {"", ""},
    };
    for (const auto& [text, names] : shown) EXPECT_EQ(FaceCodes::namesForCodes(text), names) << text;

    // Only known names become codes; anything else, an unclosed "[" too, goes as typed.
    const std::vector<std::pair<std::string, std::string>> sent = {
        {"ab[流泪]c", "abf003c"},
        {"ab[流泪", "ab[流泪"},
        {"看第[3章", "看第[3章"},
        {"[微笑][蛋糕]", "f000f017"},
        {"[不存在]好", "[不存在]好"},
        {"[[流泪]", "[f003"},
        {"看第[3章[微笑]", "看第[3章f000"},
        {"a]b", "a]b"},
        {"", ""},
    };
    // An opening bracket that leads to no known name is passed through and the search continues
    // behind it, so "[[流泪]" gives "[f003".
    for (const auto& [text, codes] : sent) EXPECT_EQ(FaceCodes::codesForNames(text), codes) << text;
}

// Follows each emoticon once round the lists: picture to code, code to name, and name back to the
// same code. A gap in one list would make an emoticon that can be sent but not shown, or the
// reverse.
TEST(FaceCodesTest, TheThreeListsAgreeAndEveryPictureIsThere) {
    const auto& pictures = FaceCodes::bundleList(FaceCodes::kFaceCN);
    const auto& names = FaceCodes::bundleList(FaceCodes::kFaceNamePlist);
    const auto& codes = FaceCodes::bundleList(FaceCodes::kFaceSendStr);
    // The sizes are asserted first. With equal sizes and each lookup below succeeding, no list can
    // hold an extra entry that the loop never reaches.
    ASSERT_EQ(pictures.size(), 18u);
    ASSERT_EQ(names.size(), 18u);
    ASSERT_EQ(codes.size(), 18u);
    for (int i = 0; i < FaceCodes::kCount; ++i) {
        const std::string picture = FaceCodes::pictureName(i);
        const std::string code = pictures.at(picture).textOr();
        EXPECT_EQ(code, picture);  // each button inserts the code of its own picture
        const std::string name = names.at(code).textOr();
        EXPECT_EQ(codes.at(name).textOr(), code) << name;
        EXPECT_EQ(name.front(), '[');
        EXPECT_EQ(name.back(), ']');
        EXPECT_TRUE(std::filesystem::exists(fnd::Paths::resources() + "/images/" + picture + "@2x.png")) << picture;
    }
}

// Board and text field are both put into the window, so that taps travel the same way as on the
// screen and the inserted text can be read from the field.
class FaceBoardTest : public chatscreenstest::ChatScreensTest {
protected:
    void SetUp() override {
        // The base class has to run first, since the window used below belongs to it.
        ChatScreensTest::SetUp();
        board = std::make_shared<FaceBoard>();
        board->init();
        field = std::make_shared<ui::TextField>(ui::Rect{0, 300, 200, 30});
        board->setInputTextField(field);
        ui.window()->addSubview(board);
        ui.window()->addSubview(field);
    }
    // Button indexes start at 1 while picture numbers start at 0, so button(4) carries picture 3.
    // Null when no button has the index.
    std::shared_ptr<FaceButton> button(int index) {
        for (const auto& b : ui::findViews<FaceButton>(board))
            if (b->buttonIndex() == index) return b;
        return nullptr;
    }
    std::shared_ptr<FaceBoard> board;
    std::shared_ptr<ui::TextField> field;
};

TEST_F(FaceBoardTest, EighteenButtonsOnOnePageAndTheMapInTheUserDefaults) {
    EXPECT_EQ(board->frame(), (ui::Rect{0, 0, 320, 216}));
    const auto buttons = ui::findViews<FaceButton>(board);
    ASSERT_EQ(buttons.size(), 18u);
    // Five columns 60 points apart and four rows 44 apart. Button 18 has m = 17, which is column
    // 17 % 5 = 2 and row 17 / 5 = 3, so it sits at (126, 140); the last row is only partly filled.
    const double xs[] = {6, 66, 126, 186, 246}, ys[] = {8, 52, 96, 140};
    for (int i = 1; i <= 18; ++i) {
        const int m = i - 1;
        auto b = button(i);
        ASSERT_TRUE(b) << i;
        EXPECT_EQ(b->frame(), (ui::Rect{xs[m % 5], ys[m / 5], 60, 44})) << i;
        EXPECT_EQ(b->currentImage()->name, FaceCodes::pictureName(m));
    }
    EXPECT_EQ(board->deleteButton()->frame(), (ui::Rect{272, 182, 38, 28}));
    EXPECT_EQ(board->deleteButton()->currentTitle(), "删除");
    EXPECT_EQ(board->facePageControl()->frame(), (ui::Rect{110, 190, 100, 20}));
    EXPECT_EQ(board->facePageControl()->numberOfPages(), 1);
    // One dot, the current page's picture.
    auto dots = ui::findViews<ui::ImageView>(board->facePageControl());
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0]->image()->name, "inactive_page_image");
    // Creating the board stores the picture list under "FaceMap"; the chat row tests create a
    // board for just this effect.
    EXPECT_EQ(fnd::UserDefaults::standard().object("FaceMap"), fnd::Value(FaceCodes::bundleList("FaceCN")));
}

// The name is appended to the end and the text before it is not parsed again. Even "xf003", which
// ends in a real code, keeps its letters and does not turn into an emoticon.
TEST_F(FaceBoardTest, AnEmoticonGoesInAsItsNameAfterTheTextAsTyped) {
    const std::vector<std::tuple<std::string, int, std::string>> cases = {
        {"", 1, "[微笑]"},       {"", 18, "[蛋糕]"},          {"ab", 4, "ab[流泪]"},
        {"pdf", 1, "pdf[微笑]"}, {"wifi", 1, "wifi[微笑]"},   {"of course", 1, "of course[微笑]"},
        {"f0", 4, "f0[流泪]"},   {"xf003", 1, "xf003[微笑]"},  // what the student typed is not touched
    };
    for (const auto& [before, index, after] : cases) {
        field->setText(before);
        ASSERT_TRUE(ui::test::tap(button(index)));
        EXPECT_EQ(field->text(), after) << before << " + " << index;
    }
}

// Only a code at the end goes as a whole: "xf003" leaves "x". A name in brackets is plain text to
// this key, so "ab[流泪]" loses just its closing bracket. "好" goes in one press although it takes
// three bytes in UTF-8, and an empty field stays empty.
TEST_F(FaceBoardTest, TheDeleteKeyTakesACodeWholeAndOtherwiseOneCharacter) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"abc", "ab"}, {"xf003", "x"}, {"ab[流泪]", "ab[流泪"}, {"f003", ""}, {"ab", "a"}, {"", ""}, {"好", ""},
    };
    for (const auto& [before, after] : cases) {
        field->setText(before);
        ASSERT_TRUE(ui::test::tap(board->deleteButton()));
        EXPECT_EQ(field->text(), after) << before;
    }
}

}  // namespace

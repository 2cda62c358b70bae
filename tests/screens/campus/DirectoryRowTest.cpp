// A row of the telephone directory: the card as tall as the name, the numbers line shown
// only for a named department with numbers, and what the call button does.
#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "screens/campus/VQShoolPhoneCell.h"
#include "support/ui/UiDriver.h"

namespace {

// Keeps the strings in call order and unsplit, so a test can tell one call with two numbers from
// two calls with one each.
class RecordingDelegate : public VQShoolPhoneCellDelegate {
public:
    void callThePhone(const std::string& numbers) override { calls.push_back(numbers); }
    std::vector<std::string> calls;
};

class DirectoryRowTest : public ::testing::Test {
protected:
    // The first call in a test makes the cell and later calls refill that same one, so whatever a
    // previous department left behind would show up in the checks. The layout is requested
    // explicitly because the frame may not have changed since the last call.
    std::shared_ptr<VQShoolPhoneCell> row(const std::string& name, const std::string& numbers, double height = 75) {
        auto cell = laid ? laid : std::make_shared<VQShoolPhoneCell>(ui::TableViewCellStyle::Subtitle, "Cell");
        cell->setFrame({0, 0, 320, height});
        cell->vqPhoneName = name;
        cell->vqPhoneNumber = numbers;
        cell->setDelegate(delegate.get());
        cell->setNeedsLayout();
        cell->layoutIfNeeded();
        return laid = cell;
    }
    std::vector<std::string> opened() { return ui::Application::sharedApplication().openedURLs(); }

    ui::test::UiEnvironment ui;
    // Declared before the cell, so it is destroyed after it; the cell is only given the raw
    // pointer.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    std::shared_ptr<VQShoolPhoneCell> laid;
};

}  // namespace

TEST_F(DirectoryRowTest, TheCardIsThirtyFivePointsTallerThanTheName) {
    auto cell = row("教务处", "010-62000021");
    EXPECT_EQ(cell->phoneNameLabel()->frame(), (ui::Rect{5, 5, 235, 25}));
    // With a name 25 high the card is 25 + 35 = 60, the numbers line starts at 25 + 10 = 35, and
    // the button, 50 high, sits at 60 / 2 - 25 = 5. The row's default height of 75 is likewise the
    // name plus 50.
    EXPECT_EQ(cell->cardView()->frame(), (ui::Rect{10, 5, 300, 60}));
    EXPECT_EQ(cell->phoneNumberImageView()->frame(), (ui::Rect{5, 35, 20, 20}));
    EXPECT_EQ(cell->phoneNumberLabel()->frame(), (ui::Rect{28, 35, 122, 20}));
    EXPECT_EQ(cell->callButton()->frame(), (ui::Rect{245, 5, 50, 50}));
    EXPECT_EQ(cell->phoneNumberLabel()->text(), "010-62000021");
    EXPECT_EQ(cell->phoneNumberImageView()->image()->name, "phoneNumber2.png");

    // A name of three lines: the card grows with it and the call button stays in its middle.
    const std::string name = "计算机科学与技术学院研究生教学与培养管理办公室及专业学位研究生招生咨询与服务中心（本部）";
    const double L = VQShoolPhoneCell::nameHeight(name, 320);
    // Stops the test if the name did not wrap, since the checks below would then prove little
    // beyond the first case. The result of the next call is dropped because it is the very object
    // that cell already holds.
    ASSERT_GT(L, 50);
    row(name, "010-62000161", L + 50);
    EXPECT_EQ(cell->phoneNameLabel()->frame().height(), L);
    EXPECT_EQ(cell->cardView()->frame().height(), L + 35);
    EXPECT_EQ(cell->phoneNumberLabel()->frame().y(), L + 10);
    EXPECT_EQ(cell->callButton()->frame().y(), (L + 35) / 2 - 25);
}

TEST_F(DirectoryRowTest, TheNumbersLineNeedsANameAndNumbers) {
    struct Case {
        const char* name;
        const char* numbers;
        bool numbersShown;
        const char* nameShown;
    };
    const Case cases[] = {
        {"图书馆", "010-62000091", true, "图书馆"},
        {"图书馆", "", false, "图书馆"},
        {"", "010-62000091", false, ""},
        {"校医院", "010-62000120,010-62000121", true, "校医院"},
    };
    // One row shows each department in turn, as a reused row does.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "|" + c.numbers);
        auto cell = row(c.name, c.numbers);
        EXPECT_EQ(!cell->phoneNumberLabel()->isHidden(), c.numbersShown);
        EXPECT_EQ(!cell->phoneNumberImageView()->isHidden(), c.numbersShown);
        EXPECT_EQ(cell->phoneNameLabel()->text(), c.nameShown);
        // The call button stays visible in all four cases, even without a name or a number.
        EXPECT_FALSE(cell->callButton()->isHidden());
    }
}

TEST_F(DirectoryRowTest, OneNumberIsDialledAndSeveralGoToTheListWhole) {
    ui.show(std::make_shared<ui::ViewController>());
    const auto call = [&](const std::string& name, const std::string& numbers) {
        auto cell = row(name, numbers);
        ui.window()->addSubview(cell);
        // The button is looked up by its spoken text, 拨打 followed by the name, and the cell has to
        // be in the window for the tap to reach it.
        EXPECT_TRUE(ui::test::tap(ui::test::findReachable(cell, "拨打" + name)));
        cell->removeFromSuperview();
    };
    call("图书馆", "010-62000091");
    EXPECT_EQ(opened(), std::vector<std::string>{"telprompt://010-62000091"});
    call("校医院", "010-62000120,010-62000121");
    EXPECT_EQ(delegate->calls, std::vector<std::string>{"010-62000120,010-62000121"});
    // The list of opened addresses grows through the test, so a size still at 1 shows that the
    // pair of numbers went to the delegate and was not dialled as well.
    EXPECT_EQ(opened().size(), 1u);
    // No number: nothing is dialled, and a number with words in it is dialled without them.
    call("网络信息中心", "");
    call("保卫处", "电话：010-62000110");
    EXPECT_EQ(opened(), (std::vector<std::string>{"telprompt://010-62000091", "telprompt://010-62000110"}));
}

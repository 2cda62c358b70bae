// The course detail: its rows and their heights, the header with or without the teacher's
// button, and the two ways into the chat with what the chat screen is handed.
#include "TimetableTestSupport.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "screens/timetable/VQCourseDetailViewController.h"

using timetabletest::course;
using timetabletest::dataStructures;
using timetabletest::StoredRow;

namespace {

// Each test builds its screen through show(), which replaces detail and nav, so cell(), height()
// and tap() act on the screen shown last. A test that loops over cases therefore gets a new screen
// for each one.
class CourseDetailTest : public timetabletest::TimetableTest {
protected:
    // The row is handed over before the push. The detail is pushed onto a plain root screen,
    // without animation, and the table is laid out at the end so that cells and row frames can be
    // read straight away.
    std::shared_ptr<VQCourseDetailViewController> show(const StoredRow& row) {
        detail = std::make_shared<VQCourseDetailViewController>();
        detail->setDataSourse(timetabletest::read(row));
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        ui.show(nav);
        nav->pushViewControllerAnimated(detail, false);
        ui::test::runUntilIdle();
        detail->tableView()->layoutIfNeeded();
        return detail;
    }
    // Gives null both for a row without a cell and for a cell of another type, so check the result
    // before using it where that could happen.
    std::shared_ptr<VQCourseDetailCell> cell(int row) {
        return std::dynamic_pointer_cast<VQCourseDetailCell>(detail->tableView()->cellForRowAtIndexPath({0, row}));
    }
    double height(int row) { return detail->tableView()->rectForRowAtIndexPath({0, row}).height(); }
    // Looks only inside the detail's own view. Running to idle lets the push and the chat's
    // loading finish before the caller checks anything; assert the result, or a button that was
    // not found looks like one that did nothing.
    bool tap(const std::string& words) {
        const bool tapped = ui::test::tapText(detail->view(), words);
        ui::test::runUntilIdle();
        return tapped;
    }

    std::shared_ptr<VQCourseDetailViewController> detail;
    std::shared_ptr<ui::NavigationController> nav;
};

}  // namespace

TEST_F(CourseDetailTest, ThreeRowsShowTheCourseTheTeacherAndTheArrangement) {
    show(dataStructures());
    EXPECT_EQ(detail->title(), "数据结构");
    ASSERT_EQ(detail->tableView()->numberOfRowsInSection(0), 3);
    const char* const icons[] = {"kechengxiangqing2.png", "kechengxiangqing3.png", "kechengxiangqing4.png"};
    const char* const titles[] = {"课程：", "教师：", "安排："};
    // Each field of the arrangement ends with a line break, the last one too, so the expected text
    // does as well.
    const char* const contents[] = {"数据结构", "陈明", "开始时间:08:00\n教室:教二201\n课程周次:1-16周\n"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        auto c = cell(i);
        ASSERT_TRUE(c);
        EXPECT_EQ(c->cellImageView()->image()->name, icons[i]);
        EXPECT_EQ(c->titleLabel()->text(), titles[i]);
        EXPECT_EQ(c->contentLabel()->text(), contents[i]);
        EXPECT_EQ(c->selectionStyle(), ui::TableViewCellSelectionStyle::None);
    }
    EXPECT_EQ(height(0), 60);
    EXPECT_EQ(height(1), 60);
    // Three lines of 18-point text are taller than 40: their height and 20 more.
    const double lines = VQCourseDetailCell::contentHeight(contents[2], 320 - 125);
    // Guards the two checks after it: with a text of 40 points or less the row would be at its
    // minimum of 60, and the rule of text height plus 20 would go untested.
    EXPECT_GT(lines, 40);
    EXPECT_EQ(height(2), lines + 20);
    // The label starts at 120 and is 320 - 125 = 195 wide, so it ends at 315, 5 points short of
    // the row's right edge.
    EXPECT_EQ(cell(2)->contentLabel()->frame(), (ui::Rect{120, 10, 320 - 125, lines}));
}

TEST_F(CourseDetailTest, TheArrangementHasALineForEachFieldPresent) {
    const std::string longWeeks(40, '1');
    struct Case {
        const char* name;
        StoredRow row;
        std::string text;
        bool sixty;  // row 2 no higher than 40: 60 points
    };
    const Case cases[] = {
        {"none", course({{"Lesson", "体育"}, {"Begintime", ""}, {"Classroom", fnd::Value::null()}}), "", true},
        {"the room alone", course({{"Lesson", "体育"}, {"Classroom", "东区体育馆"}}), "教室:东区体育馆\n", false},
        {"a long week list wraps", course({{"Lesson", "体育"}, {"Weeknum", fnd::Value(longWeeks)}}),
         "课程周次:" + longWeeks + "\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        show(c.row);
        EXPECT_EQ(detail->anPaiContentStr(), c.text);
        const double measured = VQCourseDetailCell::contentHeight(c.text, 320 - 125);
        // The two rules meet without a jump: a text exactly 40 high gives 40 + 20 = 60, the same
        // as the minimum.
        EXPECT_EQ(height(2), c.sixty ? 60 : measured + 20);
        // The label has a minimum of its own, 25, apart from the row's 60, so it keeps a height
        // even with no text to show.
        EXPECT_EQ(cell(2)->contentLabel()->frame().height(), std::max(measured, 25.0));
    }
}

TEST_F(CourseDetailTest, WithoutATeacherToAskOnlyTheGroupIsOffered) {
    struct Case {
        const char* name;
        // A default Value is a field without a value, Value::null() an explicit null and "" an
        // empty text; the three are tried separately because the screen must treat them alike.
        fnd::Value teacher, teacherId;
        bool asked;
    };
    const Case cases[] = {
        {"both", "陈明", "5101", true},
        {"no name", fnd::Value(), "5101", false},
        {"a null name", fnd::Value::null(), "5101", false},
        {"an empty name", "", "5101", false},
        {"no user id", "陈明", fnd::Value(), false},
        {"a null user id", "陈明", fnd::Value::null(), false},
        {"user id 0", "陈明", "0", false},
        {"a negative user id", "陈明", "-5101", false},
        {"a user id with letters", "陈明", "5101a", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto row = dataStructures();
        row["Teacher"] = c.teacher;
        row["Extend3"] = c.teacherId;
        show(row);
        const auto header = detail->tableView()->tableHeaderView();
        // Without the teacher's button the header and the view inside it both lose 65 points. The
        // inner view starts at 10 and ends at 140 or 75, which leaves 10 below it in either case.
        EXPECT_EQ(header->frame().height(), c.asked ? 150 : 85);
        EXPECT_EQ(header->subviews().at(0)->frame(), (ui::Rect{0, 10, 320, c.asked ? 130.0 : 65.0}));
        // The first row has to start where the header ends; a header resized without the table
        // following would leave a gap or an overlap here.
        EXPECT_EQ(detail->tableView()->rectForRowAtIndexPath({0, 0}).y(), c.asked ? 150 : 85);
        EXPECT_EQ(ui::test::findReachable(detail->view(), "向老师提问…") != nullptr, c.asked);
        EXPECT_TRUE(ui::test::findReachable(detail->view(), "和同学，老师聊几句…"));
        // The teacher row is still there without a name, only with nothing in it. text() is tested
        // before it is dereferenced because a missing or null value has none.
        if (!c.teacher.text() || c.teacher.text()->empty()) {
            EXPECT_EQ(cell(1)->contentLabel()->text(), "");
        }
    }
}

TEST_F(CourseDetailTest, TheGroupChatOpensWithTheCourseGroupAfterItsMarkersAreCleared) {
    // Both markers belong to user 345. Group 21301 is the one this course opens; 21302 is there to
    // show that clearing stops at that group.
    store().insertGroupMsgNewGroupid(345, 21301);
    store().insertGroupMsgNewGroupid(345, 21302);
    show(dataStructures());
    // Starts at a count the query cannot give here, so the check for 0 also fails if the chat
    // never loaded.
    std::size_t markersWhenShown = 99;
    // Reads the store while the chat is loading. A check made after the tap would pass even if the
    // markers were cleared too late for the chat to see.
    onChatLoad = [&] { markersWhenShown = store().queryGroupMsgNewByUmcidGroupid(345, 21301).size(); };
    ASSERT_TRUE(tap("和同学，老师聊几句…"));
    ASSERT_EQ(chats.size(), 1u);
    const auto& chat = chats[0];
    EXPECT_EQ(nav->topViewController(), chat);
    EXPECT_EQ(chat->groupType, 2);
    ASSERT_TRUE(chat->group);
    EXPECT_EQ(chat->group->groupid, 21301);
    EXPECT_EQ(chat->group->groupname, "数据结构（计科2班）");
    // intr takes the lesson's name, while groupname and the chat's title take the longer name of
    // the group.
    EXPECT_EQ(chat->group->intr, "数据结构");
    EXPECT_EQ(chat->group->myNickName, "张三");
    EXPECT_FALSE(chat->member);
    EXPECT_EQ(chat->title(), "数据结构（计科2班）");
    EXPECT_TRUE(chat->hidesBottomBarWhenPushed());
    EXPECT_EQ(markersWhenShown, 0u);
    EXPECT_EQ(store().queryGroupMsgNewByUmcidGroupid(345, 21302).size(), 1u);  // other groups keep theirs
    EXPECT_EQ(clicks("s_school_course_information_to_group"), 1u);
    EXPECT_TRUE(alerts().empty());
}

TEST_F(CourseDetailTest, ACourseWithoutAGroupIdOnlyExplains) {
    struct Case {
        const char* name;
        fnd::Value bid;
        // The group id the chat must open with, or nullopt where the alert must come instead.
        // Group id 0 is accepted, unlike user id 0, which takes the teacher's button away.
        std::optional<std::int32_t> opened;
    };
    const Case cases[] = {
        {"missing", fnd::Value(), std::nullopt},
        {"null", fnd::Value::null(), std::nullopt},
        {"empty", "", std::nullopt},
        {"zero is a group", "0", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Alerts and chats pile up over the loop, so both are emptied to keep the counts below
        // exact for each case.
        ui::AlertView::clearShownAlerts();
        chats.clear();
        auto row = dataStructures();
        row["Bid"] = c.bid;
        show(row);
        ASSERT_TRUE(tap("和同学，老师聊几句…"));
        if (c.opened) {
            ASSERT_EQ(chats.size(), 1u);
            EXPECT_EQ(chats[0]->group->groupid, *c.opened);
            EXPECT_TRUE(alerts().empty());
            continue;
        }
        EXPECT_TRUE(chats.empty());
        EXPECT_EQ(nav->topViewController(), detail);
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0]->title(), "提示");
        EXPECT_EQ(alerts()[0]->message(), "获取群组失败，请检查网络并稍后重新刷新获取！");
        ASSERT_EQ(alerts()[0]->numberOfButtons(), 1);
        EXPECT_EQ(alerts()[0]->buttonTitleAtIndex(0), "确定");
    }
    // Clicks are not reset between cases: one in four taps was counted, the one that opened a
    // chat.
    EXPECT_EQ(clicks("s_school_course_information_to_group"), 1u);
}

TEST_F(CourseDetailTest, TheTeacherChatOpensWithTheTeacherAfterTheirMarkersAreCleared) {
    // The same set-up as for the group, keyed by user id: 5101 is this course's teacher, 5102
    // someone whose marker must stay.
    store().insertHeadLineNewToumcid(345, 5101);
    store().insertHeadLineNewToumcid(345, 5102);
    show(dataStructures());
    std::size_t markersWhenShown = 99;
    onChatLoad = [&] { markersWhenShown = store().queryHeadLineNewToumcid(345, 5101).size(); };
    ASSERT_TRUE(tap("向老师提问…"));
    ASSERT_EQ(chats.size(), 1u);
    const auto& chat = chats[0];
    EXPECT_EQ(nav->topViewController(), chat);
    EXPECT_EQ(chat->groupType, 0);
    ASSERT_TRUE(chat->member);
    EXPECT_EQ(chat->member->umcid, 5101);
    EXPECT_EQ(chat->member->cname, "陈明");
    EXPECT_EQ(chat->member->lastmsg, "陈明");
    EXPECT_FALSE(chat->group);
    EXPECT_EQ(chat->title(), "陈明");
    EXPECT_EQ(markersWhenShown, 0u);
    EXPECT_EQ(store().queryHeadLineNewToumcid(345, 5102).size(), 1u);
    EXPECT_EQ(clicks("s_school_course_information_to_personal"), 1u);
    // Each way into the chat counts under its own name, so a tap on the teacher's button must
    // leave the group's count alone.
    EXPECT_EQ(clicks("s_school_course_information_to_group"), 0u);
}

TEST_F(CourseDetailTest, WithoutAChatScreenNothingHappens) {
    // With the registry empty there is no chat scene to create. The buttons are still shown and
    // take the taps, but nothing is pushed, and no click is counted because counting goes with
    // opening a chat.
    ui::Storyboard::resetRegistry();
    show(dataStructures());
    ASSERT_TRUE(tap("和同学，老师聊几句…"));
    ASSERT_TRUE(tap("向老师提问…"));
    EXPECT_EQ(nav->topViewController(), detail);
    EXPECT_EQ(clicks("s_school_course_information_to_group"), 0u);
    EXPECT_EQ(clicks("s_school_course_information_to_personal"), 0u);
}

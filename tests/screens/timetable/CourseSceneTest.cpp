// The plain course screen opened by its scene identifier: its labels, the teacher's avatar
// through the image cache, the lesson-progress panel over the window and its failure alert,
// the two chats; and the small timetable row.
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

#include "TimetableTestSupport.h"
#include "app/ProgressOverlay.h"
#include "platform/image/ImageCache.h"
#include "platform/image/ImageCodec.h"
#include "platform/render/Renderer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextMetrics.h"
#include "screens/timetable/CourseDetailViewController.h"
#include "screens/timetable/ScheduleViewCell.h"
#include "screens/timetable/TimetableScreens.h"
#include "support/render/ImageCompare.h"

using timetabletest::course;
using timetabletest::dataStructures;
using timetabletest::kNewsPath;
using timetabletest::publicStruct;
using timetabletest::rowsAnswer;
using timetabletest::StoredRow;

namespace {

// Unlike a screen made directly, this one comes out of the storyboard, and its progress panel is
// placed on the window. The helpers therefore work on the window as well as on the screen, and
// show() replaces screen and nav each time.
class CourseSceneTest : public timetabletest::TimetableTest {
protected:
    void SetUp() override {
        TimetableTest::SetUp();
        // show() finds the screen by its identifier, so the scenes have to be registered before a
        // test body runs.
        timetable::registerScreens();
    }
    std::shared_ptr<CourseDetailViewController> show(StoredRow row) {
        screen = std::dynamic_pointer_cast<CourseDetailViewController>(
            ui::Storyboard::storyboardWithName(scenes::kStoryboard)
                ->instantiateViewControllerWithIdentifier("CourseDetail"));
        // EXPECT and an early return are used because the ASSERT macros only work in functions
        // that return void.
        EXPECT_TRUE(screen);
        if (!screen) return nullptr;
        screen->setDataSourse(timetabletest::read(row));
        nav = std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>());
        ui.show(nav);
        nav->pushViewControllerAnimated(screen, false);
        ui::test::runUntilIdle();
        return screen;
    }
    // Searches the whole window and not just the screen's view, since the panel and its button
    // hang on the window. The layout comes first so that the tap is aimed at current frames.
    bool tap(const std::string& words) {
        ui.window()->layoutIfNeeded();
        const bool tapped = ui::test::tapText(ui.window(), words);
        ui::test::runUntilIdle();
        return tapped;
    }
    // Waits (real time) for what a download does.
    template <class Pred>
    static bool waitFor(Pred done, int rounds = 400) {
        // Each round drains the queues, lets the interface settle and sleeps 5 ms if the condition
        // does not hold yet. With 400 rounds the sleeps alone come to about 2 seconds before it
        // gives up.
        for (int i = 0; i < rounds && !done(); ++i) {
            fnd::drainQueuesForTesting(0.05);
            ui::test::runUntilIdle();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }
    std::vector<std::string> panelTexts() {
        std::vector<std::string> texts;
        auto table = screen->detailTable();
        table->layoutIfNeeded();
        for (int row = 0; row < table->numberOfRowsInSection(0); ++row)
            texts.push_back(table->cellForRowAtIndexPath({0, row})->textLabel()->text());
        return texts;
    }

    std::shared_ptr<CourseDetailViewController> screen;
    std::shared_ptr<ui::NavigationController> nav;
};

std::string progressRows() {
    // One row with every part, one without its chapter number and one with nothing, so that each
    // way of leaving parts out is seen.
    return publicStruct({{"Occupancy", "1"}, {"Lesson", "绪论与算法分析"}, {"Endtime", "2026-03-15"}}) +
           publicStruct({{"Lesson", "线性表"}, {"Endtime", "2026-03-29"}}) + publicStruct({});
}

TEST_F(CourseSceneTest, TheLabelsShowTheCourse) {
    show(dataStructures());
    EXPECT_EQ(screen->title(), "数据结构");
    EXPECT_EQ(screen->view()->backgroundColor(), ui::Color::white());
    const std::pair<std::shared_ptr<ui::Label>, std::string> labels[] = {
        {screen->c_Lesson(), "数据结构"},      {screen->c_Teacher(), "陈明"},
        {screen->teacherName(), "陈明"},       {screen->c_BeginTime(), "开始时间:08:00"},
        {screen->c_Room(), "教室:教二201"},    {screen->c_Week(), "课程周次:1-16周"},
        {screen->c_GroupID(), "群组ID:21301"}, {screen->c_GroupName(), "群组名称:数据结构（计科2班）"},
    };
    for (const auto& [label, text] : labels) EXPECT_EQ(label->text(), text);
    // The group's id and name are filled in but kept hidden, so their texts can be checked
    // although the user does not see them.
    EXPECT_TRUE(screen->c_GroupID()->isHidden());
    EXPECT_TRUE(screen->c_GroupName()->isHidden());
    // The width is the measured text rounded up to a whole point; rounding down could cut the last
    // character.
    EXPECT_EQ(screen->c_GroupName()->frame().width(),
              std::ceil(ui::TextMetrics::widthOf(screen->c_GroupName()->text(), screen->c_GroupName()->font())));
    EXPECT_FALSE(screen->c_Room()->isHidden());
    EXPECT_TRUE(screen->detailLessonArray().empty());

    // Missing and null values show as nothing.
    show(course({{"Lesson", "体育"}, {"Classroom", fnd::Value::null()}}));
    // A label with a caption keeps the caption when its value is missing or null; the teacher's
    // label has none and ends up empty.
    EXPECT_EQ(screen->c_Room()->text(), "教室:");
    EXPECT_EQ(screen->c_Teacher()->text(), "");
    EXPECT_EQ(screen->c_Week()->text(), "课程周次:");
}

TEST_F(CourseSceneTest, TheTeachersAvatarComesThroughTheImageCacheOnlyForANumericId) {
    const std::string png = net::encodePNG(ui::Image(4, 4, 1.0));
    const std::string url = server.url("/head/5101.jpg");
    // A picture left in the cache would be shown without a download, and the answer queued below
    // would not be used.
    net::ImageCache::shared().removeImageForKey(url);
    server.enqueueFor("/head/5101.jpg", testsupport::Answer::ok(png, "image/png"));
    show(dataStructures());
    EXPECT_EQ(screen->teacherHeadImageURL(), url);
    EXPECT_EQ(screen->teacherHeadImage()->layer().cornerRadius, 4);
    EXPECT_TRUE(screen->teacherHeadImage()->clipsToBounds());
    // The placeholder carries the name "default_icon" while a downloaded picture has no name, so
    // an empty name tells that the download has arrived.
    ASSERT_TRUE(waitFor([&] { return screen->teacherHeadImage()->image()->name.empty(); }));
    EXPECT_EQ(screen->teacherHeadImage()->image()->width, 4);
    // Waited for separately, as the copy on disk may be written after the picture is already on
    // the screen.
    EXPECT_TRUE(waitFor([&] { return net::ImageCache::shared().diskImageExistsWithKey(url); }));

    // Anything but a positive whole number keeps the placeholder and asks for nothing.
    for (const fnd::Value& id :
         {fnd::Value("../345"), fnd::Value("51 01"), fnd::Value("-3"), fnd::Value(""), fnd::Value::null()}) {
        // Drops the requests of earlier screens so that the count of 0 below speaks for this id
        // alone.
        server.clearRequests();
        auto row = dataStructures();
        row["Extend3"] = id;
        show(row);
        EXPECT_EQ(screen->teacherHeadImageURL(), "");
        EXPECT_EQ(screen->teacherHeadImage()->image()->name, "default_icon");
        // The condition never holds, so this simply spends its 10 rounds giving an unwanted
        // download time to reach the server. The result is of no interest.
        waitFor([] { return false; }, 10);
        EXPECT_EQ(server.requestCount(), 0u);
    }
}

TEST_F(CourseSceneTest, TheLessonProgressOpensInAPanelOverTheDimmedWindow) {
    // Queued before the tap, because tap() runs the interface to idle and the call is made within
    // it.
    server.enqueueFor(kNewsPath, rowsAnswer("GetLessonProgressList", progressRows()));
    show(dataStructures());
    ASSERT_TRUE(tap("课程进度"));
    std::vector<std::string> asked;
    // The avatar is fetched from the same server, so the calls for the progress list are picked
    // out by the method name in their body.
    for (const auto& r : server.requests())
        if (r.body.find(":GetLessonProgressList>") != std::string::npos) asked.push_back(r.body);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_NE(asked[0].find(":kcid>CS2101</"), std::string::npos) << asked[0];
    EXPECT_EQ(ui::ProgressHUD::HUDForView(screen->view()), nullptr);
    EXPECT_TRUE(alerts().empty());

    // The dimming over the whole window, the panel in its middle.
    const auto window = ui.window();
    ASSERT_TRUE(screen->blackBgView());
    // Both views are children of the window and not of the screen, which lets the dimming cover
    // the navigation bar too.
    EXPECT_EQ(screen->blackBgView()->superview(), window);
    EXPECT_EQ(screen->blackBgView()->frame(), window->bounds());
    EXPECT_EQ(screen->blackBgView()->alpha(), 0.3);
    ASSERT_TRUE(screen->detailBgView());
    EXPECT_EQ(screen->detailBgView()->superview(), window);
    EXPECT_EQ(screen->detailBgView()->frame().size, (ui::Size{280, 400}));
    EXPECT_EQ(screen->detailBgView()->center(), window->center());

    // A row shows the parts it has; every row is as high as all three lines would be.
    EXPECT_EQ(panelTexts(), (std::vector<std::string>{"第1章\n绪论与算法分析\n结束时间：2026-03-15",
                                                      "线性表\n结束时间：2026-03-29", ""}));
    // Measures as the rows are expected to: 17-point text wrapped by character at the panel's
    // width of 280, plus 10 points.
    const auto height = [](const std::string& text) {
        return ui::TextMetrics::sizeWithFontConstrainedToSize(text, ui::Font::systemFont(17), {280, 10000},
                                                              ui::LineBreakMode::CharWrap)
                   .height +
               10;
    };
    // The measured text is not the one shown. It keeps "第章" although this row has no chapter
    // number, and it has a half-width colon where the shown line has a full-width one; the row
    // shows two lines but gets the height of three.
    EXPECT_EQ(screen->detailTable()->rectForRowAtIndexPath({0, 1}).height(),
              height("第章\n线性表\n结束时间:2026-03-29"));
    // Even the row with nothing to show keeps three lines, the middle one blank.
    EXPECT_EQ(screen->detailTable()->rectForRowAtIndexPath({0, 2}).height(), height("第章\n\n结束时间:"));

    // Only the panel can be used until its button closes it.
    EXPECT_FALSE(ui::test::findReachable(window, "向老师提问…"));
    ASSERT_TRUE(tap("确定"));
    // Closing lets go of both views rather than hiding them, which is why the pointers are null
    // afterwards.
    EXPECT_FALSE(screen->blackBgView());
    EXPECT_FALSE(screen->detailBgView());
    EXPECT_TRUE(ui::test::findReachable(window, "向老师提问…"));

    // Opened again, it goes with the screen.
    server.enqueueFor(kNewsPath, rowsAnswer("GetLessonProgressList", progressRows()));
    ASSERT_TRUE(tap("课程进度"));
    // Holds the view itself, so that it can still be asked for its superview whatever the screen
    // does with its own pointer.
    auto dimming = screen->blackBgView();
    ASSERT_TRUE(dimming);
    // Popping the screen does not by itself remove views that sit on the window; the screen has to
    // take its dimming away when it goes.
    nav->popViewControllerAnimated(false);
    ui::test::runUntilIdle();
    EXPECT_FALSE(dimming->superview());
}

TEST_F(CourseSceneTest, WithoutProgressOnlyAnAlert) {
    for (const auto& answer : {rowsAnswer("GetLessonProgressList", ""), testsupport::Answer::withStatus(500, "fault"),
                               testsupport::Answer::closeWithoutAnswer()}) {
        // An empty list, a server error and a dropped connection must all end in the same single
        // alert, so the alerts of the last round are cleared before counting.
        ui::AlertView::clearShownAlerts();
        server.enqueueFor(kNewsPath, answer);
        show(dataStructures());
        ASSERT_TRUE(tap("课程进度"));
        ASSERT_EQ(alerts().size(), 1u);
        EXPECT_EQ(alerts()[0]->title(), "提示");
        EXPECT_EQ(alerts()[0]->message(), "获取数据失败!");
        ASSERT_EQ(alerts()[0]->numberOfButtons(), 1);
        EXPECT_EQ(alerts()[0]->buttonTitleAtIndex(0), "OK");
        EXPECT_FALSE(screen->blackBgView());
        // The waiting overlay has to go on failure as well, or it would stay on top of the screen.
        EXPECT_EQ(ui::ProgressHUD::HUDForView(screen->view()), nullptr);
        // Closes the alert before the next round puts up a new screen.
        ASSERT_TRUE(ui::test::pressAlertButton("OK"));
    }
}

TEST_F(CourseSceneTest, TheChatsAreThoseOfTheCourseDetail) {
    show(dataStructures());
    ASSERT_TRUE(tap("和同学，老师聊几句…"));
    ASSERT_EQ(chats.size(), 1u);
    ASSERT_TRUE(chats[0]->group);
    EXPECT_EQ(chats[0]->group->groupid, 21301);
    EXPECT_EQ(nav->topViewController(), chats[0]);
    // Goes back to the course screen, whose second button is tapped next. The first chat stays in
    // chats, so the teacher's chat is the one at index 1.
    nav->popViewControllerAnimated(false);
    ui::test::runUntilIdle();
    ASSERT_TRUE(tap("向老师提问…"));
    ASSERT_EQ(chats.size(), 2u);
    ASSERT_TRUE(chats[1]->member);
    EXPECT_EQ(chats[1]->member->umcid, 5101);
    EXPECT_EQ(clicks("s_school_course_information_to_personal"), 1u);

    // A null group id is no group.
    auto row = dataStructures();
    row["Bid"] = fnd::Value::null();
    show(row);
    ASSERT_TRUE(tap("和同学，老师聊几句…"));
    ASSERT_EQ(alerts().size(), 1u);
    EXPECT_EQ(alerts()[0]->message(), "获取群组失败，请检查网络并稍后重新刷新获取！");
    // Still the two chats from before: the null id led to the alert and to no third chat.
    EXPECT_EQ(chats.size(), 2u);
}

TEST_F(CourseSceneTest, TheScreenAndItsPanelLookAsDrawn) {
    server.enqueueFor(kNewsPath, rowsAnswer("GetLessonProgressList", progressRows()));
    auto row = dataStructures();
    row["Extend3"] = "teacher";  // the placeholder, without a download to wait for
    show(row);
    std::set<std::string> missing;
    render::Options options;
    // The same set serves both pictures, so the check at the end covers the images of the screen
    // and of the panel.
    options.missingImages = &missing;
    EXPECT_TRUE(campus_test::matchesReference(render::renderView(ui.window(), options),
                                              CAMPUS_TEST_DATA_DIR "/course-scene.png", "course-scene"));
    ASSERT_TRUE(tap("课程进度"));
    EXPECT_TRUE(campus_test::matchesReference(render::renderView(ui.window(), options),
                                              CAMPUS_TEST_DATA_DIR "/course-progress.png", "course-progress"));
    // The message after << is only evaluated when the check fails, so begin() is not dereferenced
    // on an empty set.
    EXPECT_TRUE(missing.empty()) << *missing.begin();
}

TEST(ScheduleViewCellTest, TheLineTheIconAndTheNameOnlyWhenThereIsOne) {
    auto cell = std::make_shared<ScheduleViewCell>();
    // At this height the 33-point icon, placed at 8, has 8 points above and below it (8 + 33 + 8 =
    // 49), while the line behind runs the full height of the row.
    cell->setFrame({0, 0, 320, 49});
    cell->courseNameStr = "数据结构";
    cell->courseContentStr = "陈明";
    cell->courseStateStr = "进行中";
    cell->layoutIfNeeded();
    EXPECT_EQ(cell->leftLineImageView()->frame(), ui::Rect(22, 0, 4, 49));
    EXPECT_EQ(cell->leftLineImageView()->image()->name, "benzhoukechen3.png");
    EXPECT_EQ(cell->leftIconImageView()->frame(), ui::Rect(8, 8, 33, 33));
    EXPECT_EQ(cell->leftIconImageView()->image()->name, "benzhoukechen4.png");
    EXPECT_EQ(cell->courseNameLabel()->text(), "数据结构");
    EXPECT_EQ(cell->courseNameLabel()->frame(), ui::Rect(50, 8, 200, 18));
    EXPECT_FALSE(cell->courseNameLabel()->isHidden());
    // The other two texts are never shown.
    EXPECT_EQ(cell->courseContentLabel()->text(), "");
    EXPECT_EQ(cell->courseStateLabel()->text(), "");

    cell->courseNameStr.clear();
    // The texts are plain fields read during layout, so a changed one shows only after the cell is
    // marked and laid out again, as when a cell is reused.
    cell->setNeedsLayout();
    cell->layoutIfNeeded();
    EXPECT_TRUE(cell->courseNameLabel()->isHidden());
    EXPECT_FALSE(cell->leftLineImageView()->isHidden());
    EXPECT_FALSE(cell->leftIconImageView()->isHidden());
}

}  // namespace

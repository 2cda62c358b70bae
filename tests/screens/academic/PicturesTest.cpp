// How the evaluation form and a stage's course list look, with every picture they name.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <utility>

#include "AcademicTestSupport.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ImageView.h"
#include "screens/academic/VQJXPCPJViewController.h"
#include "screens/academic/VQXuanKeDetailViewController.h"
#include "screens/academic/VQXuankeDetailCell.h"
#include "support/render/ImageCompare.h"

namespace {

using academictest::success;

class PicturesTest : public academictest::AcademicTest {
protected:
    ::testing::AssertionResult looksLike(const std::string& name) {
        ui.window()->layoutIfNeeded();
        std::set<std::string> missing;
        render::Options options;
        options.missingImages = &missing;
        const ui::Image picture = render::renderView(ui.window(), options);
        if (!missing.empty()) return ::testing::AssertionFailure() << "no picture " << *missing.begin();
        return campus_test::matchesReference(picture, CAMPUS_TEST_DATA_DIR "/" + name + ".png", name);
    }
    // A stage's list of one course, with the stage's header, laid out in the window.
    std::shared_ptr<VQXuanKeDetailViewController> showOneStageCourse() {
        answer(
            academictest::kRegistrationPath, "Kxkc",
            success(R"("kcs":[{"kcmc":"网球入门","zxs":"16","xf":"1","jsxm":"刘强","skdd":"网球场","sj":"周四 9-10节",)"
                    R"("xxrs":"24","xzrs":"18","kcsx":"任选","jfkz":"0","qfje":"0","xnxq":"2026-2027-2",)"
                    R"("xkjd":"第二轮选课","id":"E03"}])"));
        auto list = std::make_shared<VQXuanKeDetailViewController>();
        list->setXkTypes(VQXuanKeDetailViewController::kStageCourses);
        list->setXklbTypes("302");
        show(std::make_shared<NormalBaseViewController>());
        nav->pushViewControllerAnimated(list, false);
        settle();
        ui.window()->layoutIfNeeded();
        return list;
    }
};

TEST_F(PicturesTest, TheEvaluationForm) {
    const std::string scores =
        R"([{"mc":"10分","pj0601id":"1"},{"mc":"8分","pj0601id":"2"},{"mc":"6分","pj0601id":"3"},)"
        R"({"mc":"4分","pj0601id":"4"},{"mc":"2分","pj0601id":"5"}])";
    answer(academictest::kEvaluationPath, "JxpcPjzblb",
           success(R"("pjzbs":[{"pjzbmc":"教学态度认真，备课充分","mxlist":)" + scores +
                   R"(},{"pjzbmc":"讲解清楚，重点突出","mxlist":)" + scores +
                   R"(},{"pjzbmc":"总体评价","mxlist":[{"mc":"非常满意","pj0601id":"6"},{"mc":"满意","pj0601id":"7"},)"
                   R"({"mc":"一般","pj0601id":"8"}]}],"pjjys":[{"jymc":"对本课程的建议","pj03id":"1"}])"));
    JxpcCourseRow row;
    row.kcmc = "数据结构";
    row.skjs = "陈明";
    row.pj01id = "5";
    row.pj0502id = "31";
    auto form = std::make_shared<VQJXPCPJViewController>();
    form->setLessonsDicts(row);
    form->setPjExplain(std::string("请根据实际听课情况客观评价"));
    form->setTitle("评价");
    show(std::make_shared<NormalBaseViewController>());
    nav->pushViewControllerAnimated(form, false);
    settle();
    form->tableView()->layoutIfNeeded();
    settle();
    EXPECT_TRUE(looksLike("evaluation-form"));
}

TEST_F(PicturesTest, AStagesCourses) {
    answer(academictest::kRegistrationPath, "Kxkc",
           success(R"("kcs":[{"kcmc":"中国古典诗词鉴赏","zxs":"32","xf":"2","jsxm":"钱文","skdd":"教一201",)"
                   R"("sj":"2026-03-02 至 2026-03-09","xxrs":"60","xzrs":"58","kcsx":"公选","jfkz":"0","qfje":"0",)"
                   R"("xnxq":"2026-2027-2","xkjd":"第二轮选课","id":"E01"},)"
                   R"({"kcmc":"网球入门","zxs":"16","xf":"1","jsxm":"刘强","skdd":"网球场","sj":"周四 9-10节",)"
                   R"("xxrs":"24","xzrs":"18","kcsx":"任选","jfkz":"1","qfje":"480.5","id":"E03"}])"));
    auto list = std::make_shared<VQXuanKeDetailViewController>();
    list->setXkTypes(VQXuanKeDetailViewController::kStageCourses);
    list->setXklbTypes("302");
    list->setTitle("第二轮选课");
    show(std::make_shared<NormalBaseViewController>());
    nav->pushViewControllerAnimated(list, false);
    settle();
    EXPECT_TRUE(looksLike("stage-courses"));
}

// A window on a 4K screen draws at 3.80 pixels a point.
constexpr double kFourK = 3.8;

// In the device pixels of a picture, the box of the pixels that hold ink of a kind within a
// rectangle of points, in points; none when there is none.
template <class Ink>
std::optional<ui::Rect> inkBox(const ui::Image& picture, ui::Rect r, Ink ink) {
    const auto px = [&](double points) { return static_cast<int>(std::lround(points * picture.scale)); };
    int left = -1, right = -1, top = -1, bottom = -1;
    for (int y = std::max(0, px(r.minY())); y < std::min(picture.height, px(r.maxY())); ++y)
        for (int x = std::max(0, px(r.minX())); x < std::min(picture.width, px(r.maxX())); ++x)
            if (ink(picture.pixel(x, y))) {
                if (left < 0 || x < left) left = x;
                right = std::max(right, x);
                if (top < 0) top = y;
                bottom = y;
            }
    if (left < 0) return std::nullopt;
    const double s = picture.scale;
    return ui::Rect(left / s, top / s, (right + 1 - left) / s, (bottom + 1 - top) / s);
}

// The columns that hold ink of a kind within a rectangle: the first and the last, in points.
template <class Ink>
std::optional<std::pair<double, double>> inkColumns(const ui::Image& picture, ui::Rect r, Ink ink) {
    const auto box = inkBox(picture, r, ink);
    if (!box) return std::nullopt;
    return std::make_pair(box->minX(), box->maxX());
}

bool textInk(const std::uint8_t* p) { return p[0] < 160 && p[1] < 160 && p[2] < 160; }

// The frame of a view in the window.
ui::Rect inWindow(const ui::ViewPtr& v) { return v->convertRectToView(v->bounds(), nullptr); }

// The card a view lies on: the picture behind it in one of its superviews.
std::optional<ui::Rect> cardUnder(const ui::ViewPtr& v) {
    const ui::Rect at = inWindow(v);
    for (ui::ViewPtr up = v->superview(); up; up = up->superview())
        for (const ui::ViewPtr& sibling : up->subviews())
            if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(sibling);
                picture && picture->image() && picture->image()->name == "vqpingjiabg1.png" &&
                inWindow(picture).contains(at.origin))
                return inWindow(picture);
    return std::nullopt;
}

// The form in a 4K window, with the school's long explanation: the explanation is read
// whole in the header, no line wider than its label; each card's heading stands in line
// with what is under it (the options' buttons, the box to type in), its ink well inside the
// card's edge.
TEST_F(PicturesTest, AtFourKTheFormShowsItsExplanationWholeAndItsHeadingsInsideTheCards) {
    const std::string explanation =
        "请根据本学期的实际听课情况，对每门课程的授课教师客观评价。评教结果匿名统计，截止后不可修改。";
    answer(academictest::kEvaluationPath, "JxpcPjzblb",
           success(R"("pjzbs":[{"pjzbmc":"总体评价","mxlist":[{"mc":"非常满意","pj0601id":"6"},)"
                   R"({"mc":"满意","pj0601id":"7"},{"mc":"一般","pj0601id":"8"},{"mc":"不满意","pj0601id":"9"}]}],)"
                   R"("pjjys":[{"jymc":"本课程的优点","pj03id":"1"}])"));
    JxpcCourseRow row;
    row.kcmc = "数据结构";
    row.skjs = "陈明";
    auto form = std::make_shared<VQJXPCPJViewController>();
    form->setLessonsDicts(row);
    form->setPjExplain(explanation);
    show(std::make_shared<NormalBaseViewController>());
    nav->pushViewControllerAnimated(form, false);
    settle();
    ui.window()->layoutIfNeeded();

    const auto& label = form->headerDetailLabel();
    std::string shown;
    for (const std::string& line : label->displayedLines()) {
        EXPECT_LE(ui::TextMetrics::widthOf(line, label->font()), label->bounds().width()) << line;
        shown += line;
    }
    EXPECT_EQ(shown, explanation);
    EXPECT_LE(label->frame().maxY(), label->superview()->bounds().height());

    render::Options options;
    options.scale = kFourK;
    const ui::Image picture = render::renderView(ui.window(), options);
    const auto heading = [&](const std::string& text, const ui::ViewPtr& below) {
        SCOPED_TRACE(text);
        const ui::ViewPtr words = ui::test::findViewWithText(ui.window(), text);
        ASSERT_TRUE(words && below);
        const auto card = cardUnder(words);
        ASSERT_TRUE(card);
        EXPECT_DOUBLE_EQ(inWindow(words).minX(), inWindow(below).minX());
        const auto ink = inkColumns(picture, inWindow(words), textInk);
        ASSERT_TRUE(ink);
        EXPECT_GE(ink->first - card->minX(), 6);
    };
    heading("总体评价", ui::test::findViewWithText(ui.window(), "非常满意")->superview()->viewWithTag(1));
    heading("本课程的优点", ui::test::findViewsOfClass(ui.window(), "TextView").at(0));
}

// A stage's header in a 4K window: its texts start where the 选 badge's picture ends, and
// the badge keeps clear of them.
TEST_F(PicturesTest, AtFourKAStagesHeaderTextStandsClearOfItsBadge) {
    showOneStageCourse();
    render::Options options;
    options.scale = kFourK;
    const ui::Image picture = render::renderView(ui.window(), options);
    ui::ViewPtr badge;
    for (const ui::ViewPtr& v : ui::test::findViewsOfClass(ui.window(), "ImageView"))
        if (auto image = std::static_pointer_cast<ui::ImageView>(v)->image(); image && image->name == "vqxkxz.png")
            badge = v;
    ASSERT_TRUE(badge);
    for (const long tag : {111L, 112L}) {
        SCOPED_TRACE(tag);
        const ui::ViewPtr text = ui::test::findViewWithTag(ui.window(), tag);
        ASSERT_TRUE(text);
        const ui::Rect row = inWindow(text), b = inWindow(badge);
        const ui::Rect beside{b.minX(), row.minY(), row.minX() + 30 - b.minX(), row.height()};
        const auto green = inkColumns(picture, beside, [](const std::uint8_t* p) { return p[1] > p[0] + 40; });
        const auto words = inkColumns(picture, beside, textInk);
        ASSERT_TRUE(green && words);
        EXPECT_GE(words->first - green->second, 2);
    }
}

// A stage's course card in a 1366 × 768 window (1.35 pixels a point): each line's words
// stand level with its icon, in the middle of the line's box, so the lines lie as far apart
// as their boxes put them (32, 40, 32, 24 and 24 points) and no further.
TEST_F(PicturesTest, AtAFractionalScaleACardsLinesStandLevelWithTheirIcons) {
    auto list = showOneStageCourse();
    auto card = std::dynamic_pointer_cast<VQXuankeDetailCell>(list->xkDetailTableView()->cellForRowAtIndexPath({0, 0}));
    ASSERT_TRUE(card);
    render::Options options;
    options.scale = 1.35;
    const ui::Image picture = render::renderView(ui.window(), options);
    const double pixel = 1 / picture.scale;
    const std::shared_ptr<ui::Label> lines[] = {card->contentLabel1(), card->contentLabel2(), card->contentLabel3(),
                                                card->contentLabel4(), card->contentLabel5(), card->contentLabel6()};
    const double gaps[] = {32, 40, 32, 24, 24};
    std::optional<double> above;
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(lines[i]->text());
        const ui::Rect box = inWindow(lines[i]);
        const auto words = inkBox(picture, box, textInk);
        const auto icon = inkBox(picture, inWindow(card->iconsImageView(i + 1)),
                                 [](const std::uint8_t* p) { return p[1] > p[0] + 40; });
        ASSERT_TRUE(words && icon);
        EXPECT_NEAR(words->midY(), box.midY(), pixel);
        EXPECT_NEAR(words->midY(), icon->midY(), pixel);
        if (above) {
            EXPECT_NEAR(words->midY() - *above, gaps[i - 1], pixel);
        }
        above = words->midY();
    }
}

}  // namespace

// How the evaluation form and a stage's course list look, with every picture they name.
#include <gtest/gtest.h>

#include <set>

#include "AcademicTestSupport.h"
#include "platform/render/Renderer.h"
#include "screens/academic/VQJXPCPJViewController.h"
#include "screens/academic/VQXuanKeDetailViewController.h"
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

}  // namespace

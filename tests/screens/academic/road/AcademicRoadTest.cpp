// The academic screens against the local school, as a student uses them: what reaches the
// school is what the screens were given and what the student chose and typed.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "../AcademicTestSupport.h"
#include "local-school/LocalSchool.h"
#include "screens/academic/VQHuanKaoViewController.h"
#include "screens/academic/VQHunaKaoCourseViewController.h"
#include "screens/academic/VQJXPCPJViewController.h"
#include "screens/academic/VQJXPCViewController.h"
#include "screens/academic/VQPKPSPingJiaCell.h"
#include "screens/academic/VQXuanKeBaoMingViewController.h"
#include "screens/academic/VQXuanKeDetailViewController.h"

namespace {

using Fields = std::vector<std::string>;

class AcademicRoadTest : public academictest::AcademicTest {
protected:
    void SetUp() override {
        AcademicTest::SetUp();
        facade->setBname(school.baseURL());
    }
    // Runs the program's work until done() holds, for at most about ten seconds of real time.
    template <class Done>
    static bool until(Done done) {
        for (int i = 0; i < 500 && !done(); ++i) {
            settle();
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return done();
    }
    // The fields of the last request of the operation the school received.
    Fields fieldsOf(const std::string& operation, const char* prefix) const {
        // The school notes a request as it answers: the answer may come first.
        school.waitForOperation(operation, 5);
        const auto bodies = school.requestBodies(operation);
        if (bodies.empty()) return {};
        auto fields = facadetest::sentOperation(bodies.back(), prefix).fields;
        for (auto& f : fields) f = academictest::unescaped(f);
        return fields;
    }
    void pressAlert(const std::string& button) {
        ASSERT_TRUE(until([] { return ui::test::frontAlert() != nullptr; }));
        ASSERT_TRUE(ui::test::pressAlertButton(button)) << lastAlert();
        settle();
    }

    localschool::LocalSchool school;
};

TEST_F(AcademicRoadTest, AnEvaluationReachesTheSchoolAsChosen) {
    auto list = show(std::make_shared<VQJXPCViewController>());
    ASSERT_TRUE(until([&] { return list->pingjiaArray().size() == 3; }));
    ASSERT_TRUE(ui::test::tapRow(list->vqJXPJTableView(), {0, 0}));
    auto form = top<VQJXPCPJViewController>();
    ASSERT_TRUE(form);
    ASSERT_TRUE(
        until([&] { return form->form().scoreCriteria.size() == 4 && form->form().choiceCriteria.size() == 1; }));
    auto table = form->tableView();
    // The first score one level up; the verdict shown (its second option); a suggestion.
    table->scrollToRowAtIndexPath({0, 0}, ui::TableViewScrollPosition::None, false);
    ui::test::tap(std::dynamic_pointer_cast<VQPKPSPingJiaCell>(table->cellForRowAtIndexPath({0, 0}))->jiaBtn());
    table->scrollToRowAtIndexPath({0, 4}, ui::TableViewScrollPosition::None, false);
    std::dynamic_pointer_cast<VQPKPSPingJiaKFCell>(table->cellForRowAtIndexPath({0, 4}))
        ->itemTableView()
        ->layoutIfNeeded();
    table->scrollToRowAtIndexPath({0, 5}, ui::TableViewScrollPosition::None, false);
    auto box = std::dynamic_pointer_cast<ui::TextView>(table->viewWithTag(400 + 5));
    ASSERT_TRUE(box);
    ui::test::type(box, "例题多,讲得清楚");
    // A tap on the prompt puts the keyboard away; then the button under the form.
    ASSERT_TRUE(ui::test::tapText(form->view(), "本课程的优点"));
    EXPECT_FALSE(box->isFirstResponder());
    table->setContentOffset({0, table->contentSize().height - table->bounds().height()});
    ASSERT_TRUE(ui::test::tapText(form->view(), "发表评价"));
    EXPECT_EQ(fieldsOf("JxpcSubmit", "PELXJxpcService"),
              (Fields{"umcid=345", "pj09id=901", "str_pj0601=101,112,122,142,132", "str_pj03=1#例题多，讲得清楚,2#"}));
    pressAlert("确定");

    // Back on the list, which loads again and shows the course evaluated.
    EXPECT_EQ(nav->topViewController(), list);
    ui::test::advance(0.1);
    ASSERT_TRUE(
        until([&] { return school.requestBodies("JxpcXskplb").size() == 2 && list->pingjiaArray()[0].evaluated(); }));
    EXPECT_TRUE(school.unknownOperations().empty());
}

TEST_F(AcademicRoadTest, ACourseIsChosenAndDropped) {
    auto entry = std::make_shared<VQXuanKeBaoMingViewController>();
    entry->setTypes(VQXuanKeBaoMingViewController::kCourseSelection);
    show(entry);
    ASSERT_TRUE(until([&] { return entry->typesArray().size() == 2; }));
    ASSERT_TRUE(ui::test::tapRow(entry->typesTableView(), {0, 1}));
    settle();
    auto stage = top<VQXuanKeDetailViewController>();
    ASSERT_TRUE(stage);
    ASSERT_EQ(stage->courseArray().size(), 20u);
    ASSERT_TRUE(ui::test::tapRow(stage->xkDetailTableView(), {0, 0}));
    pressAlert("是");
    EXPECT_EQ(fieldsOf("Xk_xktj", "Xkbm"),
              (Fields{"umcid=345", "xsid=SE01", "xkjdid=302", "kxkcid=E01", "yx=58", "xx=60", "clfs=1"}));
    EXPECT_EQ(lastAlert(), "提示/选课成功：中国古典诗词鉴赏");
    pressAlert("确定");
    ui::test::advance(0.16);
    settle();
    EXPECT_EQ(stage->courseArray().front().kcmc, "音乐鉴赏");  // the chosen one has left the stage

    nav->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(ui::test::tapRow(entry->typesTableView(), {0, 0}));
    settle();
    auto chosen = top<VQXuanKeDetailViewController>();
    ASSERT_TRUE(chosen);
    ASSERT_EQ(chosen->courseArray().size(), 3u);
    EXPECT_EQ(chosen->courseArray()[2].kcmc, "中国古典诗词鉴赏");
    ASSERT_TRUE(ui::test::tapRow(chosen->xkDetailTableView(), {0, 2}));
    pressAlert("是");
    EXPECT_EQ(fieldsOf("Xkbm_tx", "Xkbm"), (Fields{"umcid=345", "type=9", "kcid=E01", "sfkt=1"}));
    EXPECT_EQ(lastAlert(), "提示/退选成功");
    pressAlert("确定");
    ui::test::advance(0.16);
    settle();
    EXPECT_EQ(chosen->courseArray().size(), 2u);
    EXPECT_TRUE(school.unknownOperations().empty());
}

TEST_F(AcademicRoadTest, ADeferralIsApplied) {
    auto query = show(std::make_shared<VQHuanKaoViewController>());
    ASSERT_TRUE(until([&] { return query->xnxqString().has_value(); }));
    ASSERT_TRUE(ui::test::tapText(query->view(), "查询"));
    auto list = top<VQHunaKaoCourseViewController>();
    ASSERT_TRUE(list);
    ASSERT_TRUE(until([&] { return list->courseArray().size() == 4; }));
    ASSERT_TRUE(ui::test::tapRow(list->vqHuanKaoCourseTableView(), {0, 0}));
    settle();
    auto reason = top<VQHuanKaoResonViewController>();
    ASSERT_TRUE(reason);
    ui::test::type(reason->textView(), "参加全国数学竞赛决赛");
    ASSERT_TRUE(ui::test::tapText(ui.window(), "送审"));
    EXPECT_EQ(fieldsOf("Hkdq_Tjsq", "PELXHksqService"),
              (Fields{"umcid=345", "ksqid=Q101", "hkyy=参加全国数学竞赛决赛"}))
        << lastAlert();
    EXPECT_EQ(lastAlert(), "提示/缓考申请已保存，请确认后送审");
    // Back on the list, which no longer offers the course.
    EXPECT_EQ(nav->topViewController(), list);
    ASSERT_TRUE(until([&] { return list->courseArray().size() == 3; }));
    EXPECT_EQ(school.remembered("hksq.Q101"), "3|参加全国数学竞赛决赛");
    EXPECT_TRUE(school.unknownOperations().empty());
}

}  // namespace

#include "screens/academic/AcademicScreens.h"

#include <functional>

#include "app/Scenes.h"
#include "platform/ui/Storyboard.h"
#include "screens/academic/CourseTableViewController.h"
#include "screens/academic/VQHuanKaoViewController.h"
#include "screens/academic/VQJZQianDaoViewController.h"
#include "screens/academic/VQJXPCViewController.h"
#include "screens/academic/VQKtDianmingViewController.h"
#include "screens/academic/VQKtKaoshiViewController.h"
#include "screens/academic/VQXuanKeBaoMingViewController.h"

namespace academic {

namespace {

void scene(const char* identifier, const char* title, std::function<ui::ViewControllerPtr()> make) {
    ui::Storyboard::registerScene(scenes::kStoryboard, identifier, [title, make = std::move(make)] {
        auto screen = make();
        screen->setTitle(title);
        screen->setHidesBottomBarWhenPushed(true);
        return screen;
    });
}

ui::ViewControllerPtr selection(std::int64_t types) {
    // gcc 12 -O2, unity build: a false -Warray-bounds in the inlined enable_shared_from_this set-up.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    auto screen = std::make_shared<VQXuanKeBaoMingViewController>();
#pragma GCC diagnostic pop
    screen->setTypes(types);
    return screen;
}

}  // namespace

void registerScreens() {
// gcc 12 at -O2 sees make_shared write past another screen's cell through the inlined
// enable_shared_from_this set-up: a false -Warray-bounds.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
    scene(scenes::kEvaluation, "教学评价", [] { return std::make_shared<VQJXPCViewController>(); });
    scene(scenes::kCourseSelection, "空中选课", [] { return selection(VQXuanKeBaoMingViewController::kCourseSelection); });
    scene(scenes::kRestudyRegistration, "重修报名", [] { return selection(VQXuanKeBaoMingViewController::kRestudy); });
    scene(scenes::kGradeExamRegistration, "考级报名", [] { return selection(VQXuanKeBaoMingViewController::kGradeExam); });
    scene(scenes::kExamDeferral, "缓考查询", [] { return std::make_shared<VQHuanKaoViewController>(); });
    scene(scenes::kRollCall, "课堂点名", [] { return std::make_shared<VQKtDianmingViewController>(); });
    scene(scenes::kLectureCheckIn, "讲座签到", [] { return std::make_shared<VQJZQianDaoViewController>(); });
    scene(scenes::kQuiz, "课堂考试", [] { return std::make_shared<VQKtKaoshiViewController>(); });
#pragma GCC diagnostic pop
    // The course and project list: only the storyboard opens it, one scene per mode.
    CourseTableViewController::registerScenes();
}

}  // namespace academic

/*
 * Registers the academic scenes in one call, tying each storyboard identifier to a view controller
 * class, a title and, where a class needs it, a setup callback. Two local helpers serve the
 * classes that stand behind several identifiers: the callback hands the created screen its course
 * type or its list mode, so one class can act as several screens. The remaining classes are
 * registered with just an identifier and a title.
 */
#include "screens/academic/AcademicScreens.h"

#include "app/Scenes.h"
#include "screens/academic/CourseTableViewController.h"
#include "screens/academic/VQHuanKaoViewController.h"
#include "screens/academic/VQJXPCViewController.h"
#include "screens/academic/VQJZQianDaoViewController.h"
#include "screens/academic/VQKtDianmingViewController.h"
#include "screens/academic/VQKtKaoshiViewController.h"
#include "screens/academic/VQXuanKeBaoMingViewController.h"

namespace academic {

namespace {

// The selection and registration screen for the kinds of courses it lists.
void selection(const char* identifier, const char* title, std::int64_t types) {
    // The callback captures types by value, so it stays usable after this function has returned.
    scenes::add<VQXuanKeBaoMingViewController>(identifier, title, scenes::TabBar::Hidden,
                                               [types](VQXuanKeBaoMingViewController& s) { s.setTypes(types); });
}

// The course or project list of one mode: only the storyboard opens it.
void courseList(const char* identifier, const char* mode) {
    // Only the pointer is captured, so the text behind mode must outlive the registration; the
    // callers below pass class constants.
    scenes::add<CourseTableViewController>(identifier, "", scenes::TabBar::Hidden,
                                           [mode](CourseTableViewController& s) { s.setIdentifier(mode); });
}

}  // namespace

void registerScreens() {
    using namespace scenes;
    add<VQJXPCViewController>(kEvaluation, titles::kEvaluation);
    selection(kCourseSelection, titles::kCourseSelection, VQXuanKeBaoMingViewController::kCourseSelection);
    selection(kRestudyRegistration, titles::kRestudyRegistration, VQXuanKeBaoMingViewController::kRestudy);
    selection(kGradeExamRegistration, titles::kGradeExamRegistration, VQXuanKeBaoMingViewController::kGradeExam);
    add<VQHuanKaoViewController>(kExamDeferral, titles::kExamDeferral);
    add<VQKtDianmingViewController>(kRollCall, titles::kRollCall);
    add<VQJZQianDaoViewController>(kLectureCheckIn, titles::kLectureCheckIn);
    add<VQKtKaoshiViewController>(kQuiz, titles::kQuiz);
    courseList(CourseTableViewController::kCourseScene, CourseTableViewController::kCourseMode);
    courseList(CourseTableViewController::kProjectScene, CourseTableViewController::kProjectMode);
}

}  // namespace academic

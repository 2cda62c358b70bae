#pragma once
// The main storyboard and every scene in it, each name spelled here once: the screen folders
// register their factories under these names (ui::Storyboard::registerScene), and the
// openers, the program and its walk open scenes by them.
namespace scenes {

inline constexpr const char* kStoryboard = "MainStoryboard";

// The shell: the login screen (the storyboard's first scene) and the tab container.
inline constexpr const char* kLogin = "PelxLoginViewController";
inline constexpr const char* kMainTabbarVC = "MainTabbarVC";

// Chat.
inline constexpr const char* kMessageTableView = "MessageTableView";
inline constexpr const char* kContactVctr = "contactVctr";

// Account: feedback, about, and the changes no screen opens (the walk opens them).
inline constexpr const char* kSuggestionVctr = "suggestionVctr";
inline constexpr const char* kAboutVctr = "aboutVctr";
inline constexpr const char* kModifyPassword = "PelxModifyPasswordViewController";
inline constexpr const char* kModifyMail = "PelxModifyMailViewController";
inline constexpr const char* kModifyPhone = "PelxModifyPhoneViewController";

// Notices: the notification screens by kind.
inline constexpr const char* kHuoDong = "HuoDong";
inline constexpr const char* kJiangZuo = "JiangZuo";
inline constexpr const char* kTongZhi = "TongZhi";
inline constexpr const char* kTouPiao = "TouPiao";
inline constexpr const char* kDiaoYan = "DiaoYan";

// Timetable: a course's detail, and the grades as the services hub opens them (titled, the
// tab bar hidden).
inline constexpr const char* kCourseDetail = "CourseDetail";
inline constexpr const char* kGrades = "MarkViewController";

// Campus services: the cached list, the free classrooms and the map screens.
inline constexpr const char* kCommonTable = "commonTable";
inline constexpr const char* kClassroom = "ClassroomTableViewController";
inline constexpr const char* kMyPosition = "MyPosition";
inline constexpr const char* kMySchool = "MySchool";
inline constexpr const char* kMyBus = "MyBus";
inline constexpr const char* kNearbySearch = "NearbySearch";

// The academic screens as the services hub opens them (titled, the tab bar hidden), and the
// course and project lists of a selection.
inline constexpr const char* kEvaluation = "JXPJ";
inline constexpr const char* kCourseSelection = "KZXK";
inline constexpr const char* kRestudyRegistration = "CXBM";
inline constexpr const char* kGradeExamRegistration = "KJBM";
inline constexpr const char* kExamDeferral = "HK";
inline constexpr const char* kRollCall = "KTDM";
inline constexpr const char* kLectureCheckIn = "JZQD";
inline constexpr const char* kQuiz = "KTKS";
inline constexpr const char* kSelectedCourses = "courseSelect";
inline constexpr const char* kSelectedProjects = "progectSelect";

}  // namespace scenes

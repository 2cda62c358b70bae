#pragma once
// Names of the main storyboard and of the scenes that screens open by identifier. The
// screens' own folders register factories for them (Storyboard::registerScene).
namespace ui::scenes {

inline constexpr const char* kStoryboard = "MainStoryboard";
// The grades as the services hub opens them (titled, the tab bar hidden).
inline constexpr const char* kGrades = "MarkViewController";

inline constexpr const char* kMainTabbarVC = "MainTabbarVC";
inline constexpr const char* kMessageTableView = "MessageTableView";
inline constexpr const char* kContactVctr = "contactVctr";
inline constexpr const char* kCommonTable = "commonTable";
inline constexpr const char* kHuoDong = "HuoDong";
inline constexpr const char* kJiangZuo = "JiangZuo";
inline constexpr const char* kSuggestionVctr = "suggestionVctr";
inline constexpr const char* kAboutVctr = "aboutVctr";
// The academic screens as the services hub opens them (titled, the tab bar hidden).
inline constexpr const char* kEvaluation = "JXPJ";
inline constexpr const char* kCourseSelection = "KZXK";
inline constexpr const char* kRestudyRegistration = "CXBM";
inline constexpr const char* kGradeExamRegistration = "KJBM";
inline constexpr const char* kExamDeferral = "HK";
inline constexpr const char* kRollCall = "KTDM";
inline constexpr const char* kLectureCheckIn = "JZQD";
inline constexpr const char* kQuiz = "KTKS";

}  // namespace ui::scenes

#pragma once
// The stored format of "teacherCache.sqlite": table names, their creation statements and
// the click-record columns. Only names from these lists ever reach a statement's text.
#include <array>
#include <span>
#include <string>
#include <string_view>

#include "store/records/GroupMemberXMPP.h"
#include "store/records/GroupMsgXMPP.h"
#include "store/records/GroupXMPP.h"
#include "store/records/HeadLineXMPP.h"
#include "store/records/PelxSchoolNewsModel.h"
#include "store/records/PelxStudentMarkModel.h"
#include "store/records/RecentContact.h"
#include "store/records/SchoolNotifyXMPP.h"

namespace StoreSchema {

inline constexpr const char* kDatabaseFileName = "teacherCache.sqlite";

// Cache tables.
inline constexpr const char* kTeacherSchedule = "T_TEACHER_SCHEDUlE";
inline constexpr const char* kTeacherScheduleNext = "T_TEACHER_SCHEDUlE_NEXT";
inline constexpr const char* kNextTermLesson = "T_NEXTTERMLESSON";
inline constexpr const char* kExam = "T_EXAM";
inline constexpr const char* kMark = "T_MARK";
inline constexpr const char* kStudyState = "T_STUDYSTATE";
inline constexpr const char* kStudentJcxx = "T_STUDENTJCXX";
inline constexpr const char* kSec = "T_SEC";
inline constexpr const char* kTodayList = "T_TODAYLIST";
inline constexpr const char* kDeptPhone = "T_DEPTPHONE";
// Click record.
inline constexpr const char* kClickOne = "T_CLICK_ONE";
// Chat tables.
inline constexpr const char* kGroup = "T_GROUP";
inline constexpr const char* kGroupMsg = "T_GROUP_MSG";
inline constexpr const char* kPerson = "T_PERSON";
inline constexpr const char* kHeadlineMsg = "T_HEADLINE_MSG";
inline constexpr const char* kGroupMsgNew = "T_GROUPMSG_NEW";
inline constexpr const char* kHeadlineNew = "T_HEADLINE_NEW";
inline constexpr const char* kRecentContact = "T_RECENT_CONTACT";
// Notification, news and marks tables.
inline constexpr const char* kSchoolNotify = "T_SCHOOL_NOTIFY";
inline constexpr const char* kSchoolReply = "T_SCHOOL_REPLY";
inline constexpr const char* kSchoolNews = "T_SCHOOL_NEWS";
inline constexpr const char* kStudentMarksSelect = "STUDENT_MARKS_SELECT";

// "%@" stands for the table name. A stored record's statement is made from its declaration.
inline constexpr const char* kCacheTableFormat = "CREATE TABLE IF NOT EXISTS %@(content text,time text)";
inline constexpr const char* kGroupFormat = storetable::kCreationFormat<GroupXMPP>.data();
inline constexpr const char* kGroupMsgFormat = storetable::kCreationFormat<GroupMsgXMPP>.data();
inline constexpr const char* kPersonFormat = storetable::kCreationFormat<GroupMemberXMPP>.data();
inline constexpr const char* kHeadlineMsgFormat = storetable::kCreationFormat<HeadLineXMPP>.data();
inline constexpr const char* kGroupMsgNewFormat = "CREATE TABLE IF NOT EXISTS %@(umcid integer, groupid integer)";
inline constexpr const char* kHeadlineNewFormat = "CREATE TABLE IF NOT EXISTS %@(umcid integer, toumcid integer)";
inline constexpr const char* kRecentContactFormat = storetable::kCreationFormat<RecentContact>.data();
inline constexpr const char* kSchoolNotifyFormat = storetable::kCreationFormat<SchoolNotifyXMPP>.data();
inline constexpr const char* kSchoolReplyFormat =
    "CREATE TABLE IF NOT EXISTS %@(umcid integer,content text,sendtime text,conid text)";
// The news table alone has a space before its parenthesis.
inline constexpr auto kSchoolNewsFormatText = storetable::creationFormat<PelxSchoolNewsModel>(
    "CREATE TABLE IF NOT EXISTS %@ (");
inline constexpr const char* kSchoolNewsFormat = kSchoolNewsFormatText.data();
inline constexpr const char* kStudentMarksFormat = storetable::kCreationFormat<PelxStudentMarkModel>.data();

// The 71 click keys in column order; the click table's 72nd column is `time`.
inline constexpr std::array<const char*, 71> kClickKeys = {
    "s_school_loginverifystudent_B",
    "s_school_schedule",
    "s_school_news",
    "s_school_notice",
    "s_interflow",
    "s_school_mycollege",
    "s_school_schedule_today",
    "s_school_schedule_timetable",
    "s_school_schedule_today_to_information",
    "s_school_schedule_timetable_to_information",
    "s_school_course_information_to_group",
    "s_school_course_information_to_personal",
    "s_school_news_click",
    "s_school_notice_notice_all",
    "s_school_notice_notice_notify",
    "s_school_notice_notice_survey",
    "s_school_notice_notice_vote",
    "s_school_notice_notice_lecture",
    "s_school_notice_notice_exercise",
    "s_school_notice_notice_all_to_reply",
    "s_school_notice_notice_notify_to_reply",
    "s_school_notice_notice_survey_to_reply",
    "s_school_notice_notice_vote_to_reply",
    "s_school_notice_notice_lecture_to_reply",
    "s_school_notice_notice_exercise_to_reply",
    "s_school_notice_reply_choice",
    "s_school_notice_reply_choice_send",
    "s_school_notice_reply_all",
    "s_school_notice_reply_all_send",
    "s_interflow_to_group",
    "s_interflow_to_personal",
    "s_interflow_group_member",
    "s_interflow_group_send",
    "s_interflow_group_mic",
    "s_interflow_group_member_to_personal",
    "s_interflow_personal_send",
    "s_interflow_personal_refresh",
    "s_interflow_personal_mic",
    "s_school_sec",
    "s_school_studystate",
    "s_school_nexttermylesson",
    "s_school_mark",
    "s_school_exam",
    "s_school_classroomnextlesoon",
    "s_school_classroomday",
    "s_school_classroommorning",
    "s_school_classroomafternoon",
    "s_school_classroomnight",
    "s_school_classroomnextday",
    "s_school_bm",
    "s_school_xk",
    "s_school_getdeptphonebypage_s",
    "s_school_where",
    "s_school_goschool",
    "s_school_bus",
    "s_school_food",
    "s_school_shopping",
    "s_school_peripheralleisure",
    "s_set",
    "s_set_avatar",
    "s_set_modifyphone",
    "s_set_feedback",
    "s_set_notice",
    "s_set_cancellation",
    "s_set_exit",
    "s_set_modifypassword",
    "s_set_modifymail",
    "s_set_about",
    "s_set_clearcache",
    "s_set_sound",
    "s_set_download",
};
inline constexpr const char* kClickTimeColumn = "time";

struct TableDefinition {
    const char* name;
    const char* format;  // creation statement, "%@" for the name
};

// The 22 tables in creation order: ten caches, the click record, then the others.
std::span<const TableDefinition> tables();
// The 21 tables a logout empties, in order (all but the click record).
std::span<const char* const> tablesEmptiedOnLogout();

bool isKnownTable(std::string_view name);
bool isClickKey(std::string_view name);
// The creation statement format of a known table; nullptr for any other name.
const char* creationFormat(std::string_view table);

// Replaces every "%@" in format by value.
std::string formatName(std::string_view format, std::string_view value);

}  // namespace StoreSchema

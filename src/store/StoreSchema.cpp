/*
 * Holds the fixed list of stored tables with their creation formats and answers name lookups from
 * it. The list is built on the first call, and building it also builds the click table's format.
 * The list keeps only a pointer to that text, so the string must stay static and unchanged. A
 * table counts as known exactly when the list gives it a format, and formatName puts a name into
 * such a format.
 */
#include "store/StoreSchema.h"

#include <algorithm>

namespace StoreSchema {
namespace {

// Filled on first use: the click table's format is built from the key list.
const std::string& clickFormatStorage() {
    static const std::string format = [] {
        std::string s = "CREATE TABLE IF NOT EXISTS %@(";
        for (const char* key : kClickKeys) {
            s += key;
            s += " text,";
        }
        // Each key leaves a comma behind it, so this column has to close the list: "s_set_download
        // text,time text)".
        s += kClickTimeColumn;
        s += " text)";
        return s;
    }();
    return format;
}

const std::array<TableDefinition, 22>& tableList() {
    static const std::array<TableDefinition, 22> list = {{
        {kTeacherSchedule, kCacheTableFormat},
        {kTeacherScheduleNext, kCacheTableFormat},
        {kNextTermLesson, kCacheTableFormat},
        {kExam, kCacheTableFormat},
        {kMark, kCacheTableFormat},
        {kStudyState, kCacheTableFormat},
        {kStudentJcxx, kCacheTableFormat},
        {kSec, kCacheTableFormat},
        {kTodayList, kCacheTableFormat},
        {kDeptPhone, kCacheTableFormat},
        {kClickOne, clickFormatStorage().c_str()},
        {kGroup, kGroupFormat},
        {kGroupMsg, kGroupMsgFormat},
        {kPerson, kPersonFormat},
        {kHeadlineMsg, kHeadlineMsgFormat},
        {kSchoolNotify, kSchoolNotifyFormat},
        {kSchoolReply, kSchoolReplyFormat},
        {kGroupMsgNew, kGroupMsgNewFormat},
        {kHeadlineNew, kHeadlineNewFormat},
        {kRecentContact, kRecentContactFormat},
        {kSchoolNews, kSchoolNewsFormat},
        {kStudentMarksSelect, kStudentMarksFormat},
    }};
    return list;
}

// Kept by hand beside tableList(): a table added there but not here keeps its rows after a logout.
constexpr std::array<const char*, 21> kEmptiedOnLogout = {
    kTeacherSchedule,
    kNextTermLesson,
    kExam,
    kMark,
    kStudyState,
    kStudentJcxx,
    kSchoolNews,
    kSec,
    kDeptPhone,
    kTodayList,
    kGroup,
    kGroupMsg,
    kPerson,
    kHeadlineMsg,
    kSchoolNotify,
    kSchoolReply,
    kGroupMsgNew,
    kHeadlineNew,
    kRecentContact,
    kTeacherScheduleNext,
    kStudentMarksSelect,
};

}  // namespace

std::span<const TableDefinition> tables() { return tableList(); }

std::span<const char* const> tablesEmptiedOnLogout() { return kEmptiedOnLogout; }

// The match is exact and case-sensitive: "T_TEACHER_SCHEDUlE" is found only with its lowercase l.
const char* creationFormat(std::string_view table) {
    for (const auto& t : tableList()) {
        if (table == t.name) return t.format;
    }
    return nullptr;
}

bool isKnownTable(std::string_view name) { return creationFormat(name) != nullptr; }

bool isClickKey(std::string_view name) {
    return std::any_of(kClickKeys.begin(), kClickKeys.end(), [&](const char* k) { return name == k; });
}

// One pass over format that never rescans value, so a "%@" inside value stays as it is, as does a
// lone "%" in format. With "T_EXAM", "%@(content text)" becomes "T_EXAM(content text)".
std::string formatName(std::string_view format, std::string_view value) {
    std::string out;
    out.reserve(format.size() + value.size());
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
            out += value;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

}  // namespace StoreSchema

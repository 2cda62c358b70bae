/*
 * Turns a stored row, given as a value map or as JSON text, into a typed record by walking a table
 * rather than through parsing code per record. NEWS_COLUMNS gives each record a static list
 * pairing row keys with member pointers, and names the layout of its row. The JSON overload parses
 * its text and hands the resulting map to the map overload, which does the copying. The predicates
 * then interpret the texts that were read; those built on filled() treat an empty text like an
 * absent one.
 */
#include "store/records/NewsRecords.h"

#include "platform/foundation/Json.h"

namespace {

// The column lists below must spell their keys as here. What a column means depends on the record:
// "Extend1" is a label in SummaryItem but a count of periods in CourseTableRow. A name can mislead
// too: a timetable course's teacherId comes from "Extend3", and no record reads "TeacherId".
constexpr StoredRowField kServiceRowFields[] = {
    {"myPs", "PELXNewsService_ArrayOfPublicStruct"},
    {"Id_", "NSString"},
    {"XiaoLi_JieCi", "NSString"},
    {"XiaoLi_ShiJian", "NSString"},
    {"XiaoLi_XueNian", "NSString"},
    {"XiaoLi_Count", "NSString"},
    {"XiaoLi_TermStart", "NSString"},
    {"Kcid", "NSString"},
    {"Occupancy", "NSString"},
    {"Lesson", "NSString"},
    {"Teacher", "NSString"},
    {"TeacherId", "NSString"},
    {"Classroom", "NSString"},
    {"Week", "NSString"},
    {"Begintime", "NSString"},
    {"Endtime", "NSString"},
    {"Bid", "NSString"},
    {"Bname", "NSString"},
    {"Weeknum", "NSString"},
    {"State", "NSString"},
    {"Qdztid", "NSString"},
    {"Extend1", "NSString"},
    {"Extend2", "NSString"},
    {"Extend3", "NSString"},
    {"Extend4", "NSString"},
    {"Extend5", "NSString"},
    {"Extend6", "NSString"},
    {"Extend7", "NSString"},
    {"Extend8", "NSString"},
    {"Extend9", "NSString"},
    {"Extend10", "NSString"},
    {"Extend11", "NSString"},
    {"Extend12", "NSString"},
    {"Extend13", "NSString"},
};

constexpr StoredRowField kDirectoryRowFields[] = {
    {"bname", "NSString"},
    {"bid", "NSNumber"},
    {"intr", "NSString"},
};

// The reader copies an empty stored text as it is, so a member can be set and still hold nothing;
// both cases count as not filled.
bool filled(const NewsText& text) { return text && !text->empty(); }

}  // namespace

// Both layouts have external linkage only because the header declares them extern; a
// namespace-scope const is otherwise private to its source file.
const StoredRowLayout kServiceRowLayout{"PELXNewsService_PublicStruct", kServiceRowFields};
const StoredRowLayout kDirectoryRowLayout{"PELXNewsService_GroupName", kDirectoryRowFields};

// A record's columns and its stored row.
#define NEWS_COLUMNS(R, LAYOUT, ...)                               \
    std::span<const NewsColumn<R>> R::columns() {                  \
        static constexpr NewsColumn<R> kColumns[] = {__VA_ARGS__}; \
        return kColumns;                                           \
    }                                                              \
    const StoredRowLayout& R::layout() { return LAYOUT; }

// The columns every timetable row shares.
#define TIMETABLE_COURSE_COLUMNS(R)                                                                              \
    {"Kcid", &R::courseId}, {"Lesson", &R::name}, {"Teacher", &R::teacher}, {"Extend3", &R::teacherId},          \
        {"Classroom", &R::classroom}, {"Begintime", &R::begins}, {"Weeknum", &R::weeks}, {"Bid", &R::groupId}, { \
        "Bname", &R::groupName                                                                                   \
    }

// The shared columns point at members of TimetableCourse; such pointers convert implicitly to
// pointers to members of a derived record, so one macro serves both TodayItem and CourseTableRow.
NEWS_COLUMNS(TodayItem, kServiceRowLayout, TIMETABLE_COURSE_COLUMNS(TodayItem), {"Endtime", &TodayItem::ends},
             {"Id_", &TodayItem::day}, {"Extend1", &TodayItem::rescheduledFrom},
             {"Extend2", &TodayItem::rescheduleNote})
NEWS_COLUMNS(CourseTableRow, kServiceRowLayout, TIMETABLE_COURSE_COLUMNS(CourseTableRow),
             {"Week", &CourseTableRow::week}, {"Occupancy", &CourseTableRow::firstPeriod},
             {"Extend1", &CourseTableRow::periods}, {"XiaoLi_JieCi", &CourseTableRow::period},
             {"XiaoLi_XueNian", &CourseTableRow::schoolYear}, {"XiaoLi_TermStart", &CourseTableRow::termStart},
             {"XiaoLi_Count", &CourseTableRow::periodsPerDay})
NEWS_COLUMNS(CourseChapter, kServiceRowLayout, {"Occupancy", &CourseChapter::number},
             {"Lesson", &CourseChapter::content}, {"Endtime", &CourseChapter::ends})
NEWS_COLUMNS(SummaryItem, kServiceRowLayout, {"Extend1", &SummaryItem::label}, {"Extend2", &SummaryItem::value})
NEWS_COLUMNS(NextTermCourse, kServiceRowLayout, {"Extend1", &NextTermCourse::about}, {"Extend2", &NextTermCourse::name})
NEWS_COLUMNS(ExamArrangement, kServiceRowLayout, {"Extend1", &ExamArrangement::exam},
             {"Extend2", &ExamArrangement::arrangement})
NEWS_COLUMNS(SecondClassroomEntry, kServiceRowLayout, {"Extend1", &SecondClassroomEntry::text})
NEWS_COLUMNS(FreeRoom, kServiceRowLayout, {"Extend1", &FreeRoom::room}, {"Extend2", &FreeRoom::detail})
NEWS_COLUMNS(DirectoryGroup, kDirectoryRowLayout, {"bname", &DirectoryGroup::name},
             {"bid", nullptr, &DirectoryGroup::id}, {"intr", &DirectoryGroup::numbers})
NEWS_COLUMNS(ClassLesson, kServiceRowLayout, {"Lesson", &ClassLesson::course}, {"Teacher", &ClassLesson::teacher},
             {"Weeknum", &ClassLesson::week}, {"Week", &ClassLesson::weekday}, {"XiaoLi_JieCi", &ClassLesson::period},
             {"Classroom", &ClassLesson::classroom}, {"Kcid", &ClassLesson::courseId}, {"Bid", &ClassLesson::classCode},
             {"XiaoLi_XueNian", &ClassLesson::term}, {"State", &ClassLesson::state})
NEWS_COLUMNS(Lecture, kServiceRowLayout, {"Lesson", &Lecture::topic}, {"Teacher", &Lecture::speaker},
             {"Begintime", &Lecture::time}, {"Classroom", &Lecture::place}, {"XiaoLi_XueNian", &Lecture::introduction},
             {"Kcid", &Lecture::number}, {"Qdztid", &Lecture::checkInId}, {"State", &Lecture::state})
NEWS_COLUMNS(QuizPaper, kServiceRowLayout, {"Lesson", &QuizPaper::title}, {"Extend2", &QuizPaper::chapter},
             {"Begintime", &QuizPaper::opens}, {"Kcid", &QuizPaper::id})
NEWS_COLUMNS(QuizQuestion, kServiceRowLayout, {"Bid", &QuizQuestion::id}, {"Extend9", &QuizQuestion::type},
             {"Extend3", &QuizQuestion::text}, {"Extend4", &QuizQuestion::optionA}, {"Extend5", &QuizQuestion::optionB},
             {"Extend6", &QuizQuestion::optionC}, {"Extend7", &QuizQuestion::optionD})

#undef TIMETABLE_COURSE_COLUMNS
#undef NEWS_COLUMNS

bool TodayItem::isExam() const { return !filled(courseId); }
// An absent day gives 0 and so counts as today; "3" gives 3, tomorrow.
bool TodayItem::tomorrow() const { return newsNumber(day) == 3; }
bool TodayItem::rescheduled() const { return filled(rescheduledFrom) && filled(rescheduleNote); }

bool CourseTableRow::isCalendar() const { return filled(schoolYear); }
// The calendar test comes first because a calendar row may carry a name as well. A row with only a
// name is a lesson; the same row with "XiaoLi_JieCi" set to "2" is not.
bool CourseTableRow::isLesson() const { return !isCalendar() && !filled(period) && filled(name); }

const NewsText& QuizQuestion::option(int index) const {
    // Static because the method returns a reference: a local would be gone by the time the caller
    // read it. Index 4 or -1 ends up here.
    static const NewsText none;
    switch (index) {
    case 0: return optionA;
    case 1: return optionB;
    case 2: return optionC;
    case 3: return optionD;
    default: return none;
    }
}

// Walks the record's columns, not the row's keys, so keys the record doesn't list are ignored and
// listed keys the row lacks leave their members unset.
template <class Record>
Record newsRecordFromStored(const fnd::ValueMap& row) {
    Record record;
    for (const NewsColumn<Record>& column : Record::columns()) {
        const auto found = row.find(std::string(column.key));
        if (found == row.end()) continue;
        const fnd::Value& value = found->second;
        // Must be tested before the text branches: a number column such as "bid" has a null text
        // pointer, and writing through that is undefined. A "bid" stored as the text "12" leaves
        // the id absent, since texts aren't converted here.
        if (column.number) {
            record.*column.number = value.isNumber() ? value.real() : std::nullopt;
        } else if (const std::string* text = value.text()) {
            record.*column.text = *text;
        } else if (value.isNumber()) {
            // Lets a row that holds the number 3 under "Id_" still satisfy tomorrow(), which works
            // on text. The isNumber() check is what permits dereferencing real().
            record.*column.text = fnd::numberText(*value.real());
        }
    }
    return record;
}

template <class Record>
Record newsRecordFromStored(std::string_view text) {
    const auto value = fnd::parseJson(text);
    // The map belongs to value, which must therefore outlive the conversion; the record keeps its
    // own copies of the texts. A JSON array such as [1] has no map and yields a blank record,
    // equal to what {} gives.
    const fnd::ValueMap* row = value ? value->map() : nullptr;
    return row ? newsRecordFromStored<Record>(*row) : Record{};
}

// The template bodies exist only in this source file, so both overloads are instantiated
// explicitly for each record. A new record needs a line here as well as its NEWS_COLUMNS entry, or
// callers elsewhere compile but fail to link.
#define NEWS_STORED(R)                                            \
    template R newsRecordFromStored<R>(const fnd::ValueMap& row); \
    template R newsRecordFromStored<R>(std::string_view text);
NEWS_STORED(TodayItem)
NEWS_STORED(CourseTableRow)
NEWS_STORED(CourseChapter)
NEWS_STORED(SummaryItem)
NEWS_STORED(NextTermCourse)
NEWS_STORED(ExamArrangement)
NEWS_STORED(SecondClassroomEntry)
NEWS_STORED(FreeRoom)
NEWS_STORED(DirectoryGroup)
NEWS_STORED(ClassLesson)
NEWS_STORED(Lecture)
NEWS_STORED(QuizPaper)
NEWS_STORED(QuizQuestion)
#undef NEWS_STORED

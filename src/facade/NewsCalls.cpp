// The news and teaching service's calls (NewsCalls): timetable, school news, directory, the
// generic lists, free classrooms and the academic screens; with them the service's one call
// that no screen makes (facade/UnreachedCalls.h).
#include <string_view>
#include <type_traits>

#include "facade/NewsCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "soap/core/SoapRecord.h"
#include "soap/core/SoapValue.h"
#include "soap/news/PELXNewsService.h"

using facade_detail::acceptedIfItHolds;
using facade_detail::forUser;
using facade_detail::listOf;
using facade_detail::refusedByCode;
using facade_detail::userText;

namespace {

// acceptedIfItHolds gets this as the text to look for, so a longer message that holds it passes as
// well. The file has to stay in the encoding the answers are compared in; saved in another, a
// success would read as a refusal.
constexpr const char* kSucceeded = "成功";  // in the message of a check-in or a quiz that went through

using NewsRowList = std::vector<std::shared_ptr<PELXNewsService_PublicStruct>>;

// Takes the PublicStruct list out of its array holder, so that callers work on a plain vector. The
// directory's answer holds GroupName rows instead and calls listOf itself.
Reply<NewsRowList> rowsOf(const Reply<std::shared_ptr<PELXNewsService_ArrayOfPublicStruct>>& holder) {
    return listOf(holder, &PELXNewsService_ArrayOfPublicStruct::PublicStruct);
}

// A record from a row of the service: each member from the field its column names.
template <class Record>
Record recordOf(const SoapRecord& row) {
    // Starts from the record's defaults, and a member keeps its default when no field of the row
    // matches its column. A field that no column names is dropped without notice, so a key
    // misspelt in columns() shows up only as a member left at its default.
    Record record;
    // The visitor's body is compiled once per field type, so the type has to be settled with if
    // constexpr: a plain if would also compile the assignment of a number to a text member and
    // fail. A field that is neither an optional text nor an optional number is passed over.
    soap::visitFields(row, [&record](const soap::FieldDescriptor& field, const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        // The loop does not stop at the first match, so two columns that name the same field are
        // both filled from it.
        for (const NewsColumn<Record>& column : Record::columns()) {
            if (column.key != field.name) continue;
            if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
                // A column has a member pointer for a text and one for a number. The null test
                // skips a column whose key matches but whose member is of the other kind; going
                // through a null member pointer would be undefined.
                if (column.text) record.*column.text = value;
            } else if constexpr (std::is_same_v<Value, std::optional<double>>) {
                if (column.number) record.*column.number = value;
            }
        }
    });
    return record;
}

// The records of an answer's rows, in order.
template <class Record, class Row>
std::vector<Record> recordsOf(const std::vector<std::shared_ptr<Row>>& rows) {
    std::vector<Record> records;
    // An upper bound: null rows are skipped below, so the result can be shorter than the answer,
    // and a record's index need not be its row's index.
    records.reserve(rows.size());
    for (const auto& row : rows)
        if (row) records.push_back(recordOf<Record>(*row));
    return records;
}

// Callers name only Record; the argument picks the overload. A reply holding the array of
// PublicStruct comes here, and a vector of rows of whatever type goes to the one above, as the
// directory's groups do.
template <class Record>
Reply<std::vector<Record>> recordsOf(const Reply<std::shared_ptr<PELXNewsService_ArrayOfPublicStruct>>& holder) {
    return rowsOf(holder).then([](const NewsRowList& rows) { return recordsOf<Record>(rows); });
}

// Whether a text is a whole number and nothing else (an optional sign, then digits).
bool isWholeNumber(const std::string& text) {
    // Steps over one leading sign. "-12" gives 1 and the digits "12" pass; "-" gives 1, which is
    // the text's whole length, so it fails, as does the empty text with 0. "12a" and "1.5" fail on
    // their first character that is no digit.
    const std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return at < text.size() && text.find_first_not_of("0123456789", at) == std::string::npos;
}

// A news item from its row, unread; its id 0 when the row has none that is a whole number.
PelxSchoolNewsModel newsOf(const PELXNewsService_PublicStruct& row) {
    // The service reuses one generic row for many answers, so the field names here do not tell
    // what they carry: Week holds the date, Lesson the description, Teacher the image, Bname the
    // title and Weeknum the address. The whole text of the id is checked before it is read, so
    // "12a" becomes 0 and not 12.
    return {.newsId = row.Id_ && isWholeNumber(*row.Id_) ? fnd::leadingInteger(*row.Id_) : 0,
            .kcid = row.Kcid,
            .newsBigImage = row.Extend1,
            .newsDate = row.Week,
            .newsDescription = row.Lesson,
            .newsImage = row.Teacher,
            .newsPublishDate = row.Begintime,
            .newsTitle = row.Bname,
            .newsUrl = row.Weeknum,
            .hasImage = row.Extend2,
            .hasRead = false};
}

// A grade from its row: each text of the course, "" for one the school left out.
PelxStudentMarkModel markOf(const PELXNewsService_PublicStruct& row) {
    // After this an absent text and an empty one can no longer be told apart. The ExtendN numbers
    // do not run in step with the members: Extend6 is the term, Extend7 the id set last, and
    // Extend8 the English name. The initialisers must stay in the model's declaration order to
    // compile.
    const auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    return {.courseName = text(row.Extend2),
            .courseMark = text(row.Extend3),
            .courseTermCode = text(row.Extend4),
            .courseYear = text(row.Extend5),
            .courseTerm = text(row.Extend6),
            .courseEnName = text(row.Extend8),
            .courseXingZhi = text(row.Extend9),
            .courseXuefen = text(row.Extend10),
            .coureBeiZhu = text(row.Extend11),
            .coureID = text(row.Extend7)};
}

// Removes, in place, every exam without its name.
void removeEmptyExam(std::vector<ExamArrangement>& exams) {
    // Tests whether the name is there, not what it says: an exam whose name came as an empty text
    // stays in the list.
    std::erase_if(exams, [](const ExamArrangement& exam) { return !exam.exam; });
}

}  // namespace

// A news-service operation's result, its rows, or its rows read as records; the URL is the
// session's news address.
#define NEWS_REPLY(op, request) PELX_REPLY(PELXNewsService, op, PELXNewsServiceUrl_Key(), request)
// PELXNewsServiceUrl_Key() is called without an object, so these macros work only inside a class
// that offers that field. They are undefined again at the end of the file.
#define NEWS_ROWS(op, request) rowsOf(NEWS_REPLY(op, request))
#define NEWS_RECORDS(Record, op, request) recordsOf<Record>(NEWS_REPLY(op, request))

// ---------------------------------------------------------------- timetable, news, lists

Reply<std::vector<CourseTableRow>> NewsCalls::getScheduleList() {
    return NEWS_RECORDS(CourseTableRow, GetScheduleList, forUser<PELXNewsService_GetScheduleList>(umcid()));  // no type
}

// Like the other plain lists, this needs no code of its own: the columns of the record type decide
// which fields are read, so a change to what a screen gets belongs in the record's columns().
Reply<std::vector<TodayItem>> NewsCalls::getTodayList() {
    return NEWS_RECORDS(TodayItem, GetTodayList, forUser<PELXNewsService_GetTodayList>(umcid()));
}

// Built with make_shared and not forUser, so no user id is set on the request. Both numbers become
// doubles because the request's fields are doubles, which hold every 32-bit integer exactly; a
// negative topnum passes through with its sign.
Reply<std::vector<PelxSchoolNewsModel>> NewsCalls::getNewsWithNews_idAndTopnum(std::int32_t newsId, int topnum) {
    auto request = std::make_shared<PELXNewsService_GetNewsList>();
    request->news_id = static_cast<double>(newsId);
    request->topnum = static_cast<double>(topnum);
    // Reads the rows by hand with newsOf instead of through columns, because the id needs its
    // whole-number check and hasRead has to start as false.
    return NEWS_ROWS(GetNewsList, request).then([](const NewsRowList& rows) {
        std::vector<PelxSchoolNewsModel> news;
        for (const auto& row : rows)
            if (row) news.push_back(newsOf(*row));
        return news;
    });
}

// Shares SummaryItem, and with it one set of columns, with getStudyState: a column changed for one
// of the two lists changes the other.
Reply<std::vector<SummaryItem>> NewsCalls::getMark() {
    return NEWS_RECORDS(SummaryItem, Mark, forUser<PELXNewsService_Mark>(umcid()));
}

Reply<std::vector<ExamArrangement>> NewsCalls::getExamList() {
    return NEWS_RECORDS(ExamArrangement, Exam, forUser<PELXNewsService_Exam>(umcid()))
        .then([](std::vector<ExamArrangement> exams) {
            // The list was taken by value, so it can be filtered in place and handed on. Callers
            // therefore see fewer exams than the service sent when some came without a name.
            removeEmptyExam(exams);
            return exams;
        });
}

Reply<std::vector<SecondClassroomEntry>> NewsCalls::getSec() {
    return NEWS_RECORDS(SecondClassroomEntry, Sec, forUser<PELXNewsService_Sec>(umcid()));
}

Reply<std::vector<NextTermCourse>> NewsCalls::getNexttermyLesson() {
    return NEWS_RECORDS(NextTermCourse, NexttermyLesson, forUser<PELXNewsService_NexttermyLesson>(umcid()));
}

Reply<std::vector<SummaryItem>> NewsCalls::getStudyState() {
    return NEWS_RECORDS(SummaryItem, StudyState, forUser<PELXNewsService_StudyState>(umcid()));
}

// Free classrooms: the user id and the building.
#define CLASSROOM_WRAPPER(method, op)                                      \
    Reply<std::vector<FreeRoom>> NewsCalls::method(const Text& building) { \
        auto request = forUser<PELXNewsService_##op>(umcid());             \
        request->jsmc = building;                                          \
        return NEWS_RECORDS(FreeRoom, op, request);                        \
    }
// The six calls differ only in their operation; a new period needs one more line here and its
// declaration in the header. The building is passed on as it was given, unset included.
CLASSROOM_WRAPPER(getClassroomMorningOfJsmc, ClassroomMorning)
CLASSROOM_WRAPPER(getClassRoomAfternoonOfJsmc, ClassroomAfternoon)
CLASSROOM_WRAPPER(getClassroomNightOfJsmc, ClassroomNight)
CLASSROOM_WRAPPER(getClassroomDayOfJsmc, ClassroomDay)
CLASSROOM_WRAPPER(getClassroomNextlesoonOfJsmc, ClassroomNextlesoon)
CLASSROOM_WRAPPER(getClassroomnextDayOfJsmc, ClassroomNextday)
#undef CLASSROOM_WRAPPER

Reply<Page<DirectoryGroup>> NewsCalls::getDeptPhoneByPage_S(int page) {
    // The rows are GroupName and not PublicStruct, so NEWS_RECORDS does not fit and the steps are
    // written out. pageUntilEmpty is given the records, after null rows were dropped.
    auto request = forUser<PELXNewsService_GetDeptPhoneByPage_S>(umcid());
    request->page = static_cast<double>(page);
    return listOf(PELX_REPLY(PELXNewsService, GetDeptPhoneByPage_S, PELXNewsServiceUrl_Key(), request),
                  &PELXNewsService_ArrayOfGroupName::GroupName)
        .then([](const auto& groups) { return pageUntilEmpty(recordsOf<DirectoryGroup>(groups)); });
}

// The id goes into the request as given, so none leaves the field unset. The answer's text is
// returned as it came, without being read into a record.
Reply<std::string> PELXWebServiceHelper::Unreached::getNewsDetailWithNewsId(std::optional<double> newsId) {
    auto request = std::make_shared<PELXNewsService_GetNewsDetail>();
    request->newsid = newsId;
    return NEWS_REPLY(GetNewsDetail, request);
}

// ---------------------------------------------------------------- academic screens

Reply<std::vector<CourseTableRow>> NewsCalls::getScheduleListOfWeekType(long type) {
    // The same operation as getScheduleList, which leaves the type unset. The request wants the
    // type as a text, hence numberText.
    auto request = forUser<PELXNewsService_GetScheduleList>(umcid());
    request->type = soap::numberText(static_cast<double>(type));
    return NEWS_RECORDS(CourseTableRow, GetScheduleList, request);
}

// The only input is the course, so the answer cannot depend on which student asks through this
// request.
Reply<std::vector<CourseChapter>> NewsCalls::getLessonProgressListOfKcid(const Text& kcid) {
    auto request = std::make_shared<PELXNewsService_GetLessonProgressList>();
    request->kcid = kcid;  // no user id
    return NEWS_RECORDS(CourseChapter, GetLessonProgressList, request);
}

// Goes through markOf and not through columns, since the model takes "" where the row has no text.
Reply<std::vector<PelxStudentMarkModel>> NewsCalls::studentAllTermMarkList() {
    return NEWS_ROWS(GetMyGrades, forUser<PELXNewsService_GetMyGrades>(umcid())).then([](const NewsRowList& rows) {
        std::vector<PelxStudentMarkModel> marks;
        for (const auto& row : rows)
            if (row) marks.push_back(markOf(*row));
        return marks;
    });
}

// The roll call, lecture and quiz calls from here on pass the user id through userText, while the
// calls above hand umcid() over as it is.
Reply<std::vector<ClassLesson>> NewsCalls::ketDianMingGetScheduList() {
    return NEWS_RECORDS(ClassLesson, GetDmScheduList, forUser<PELXNewsService_GetDmScheduList>(userText(umcid())));
}

// To be called before the roll call's check-in, which needs the id this returns. The two codes
// become refusals here, so a caller that gets a text can use it as the id without comparing it
// first.
Reply<std::string> NewsCalls::ketDianMingDmStuGetStateOfKcidBidWeeknumWeekJieciXnxq(const Text& kcid, const Text& bid,
                                                                                    const Text& weeknum,
                                                                                    const Text& week, const Text& jieci,
                                                                                    const Text& xnxq) {
    auto request = forUser<PELXNewsService_DmStuGetState>(userText(umcid()));
    request->kcid = kcid;
    request->bid = bid;
    request->weeknum = weeknum;
    request->week = week;
    request->jieci = jieci;
    request->xnxq = xnxq;
    return refusedByCode(NEWS_REPLY(DmStuGetState, request), {kCheckInNotStarted, kCheckInEnded});
}

Reply<void> NewsCalls::ketDianMingCheckin_stuOfAuthcodeQdztid(const Text& authcode, const Text& qdztid) {
    auto request = forUser<PELXNewsService_Checkin_stu>(userText(umcid()));
    request->authcode = authcode;
    request->qdztid = qdztid;
    // The message has done its work once it was accepted, so only the fact of success is passed
    // on; a refused check-in still carries the message as its reason.
    return acceptedIfItHolds(NEWS_REPLY(Checkin_stu, request), kSucceeded).then([](const std::string&) {
        return Done{};
    });
}

Reply<std::vector<Lecture>> NewsCalls::jiangZGetJzlb() {
    return NEWS_RECORDS(Lecture, GetJzlb, forUser<PELXNewsService_GetJzlb>(userText(umcid())));
}

// Tests the same two codes as the roll call's state, but drops the text of a yes: the caller
// learns only that the check-in is open.
Reply<void> NewsCalls::jiangZJzStuGetStateOfJzbh(const Text& jzbh) {
    auto request = forUser<PELXNewsService_JzStuGetState>(userText(umcid()));
    request->jzbh = jzbh;
    return refusedByCode(NEWS_REPLY(JzStuGetState, request), {kCheckInNotStarted, kCheckInEnded})
        .then([](const std::string&) { return Done{}; });
}

Reply<void> NewsCalls::jiangZJz_checkinOfAuthcodeQdztid(const Text& authcode, const Text& qdztid) {
    auto request = forUser<PELXNewsService_jz_checkin>(userText(umcid()));
    request->authcode = authcode;
    request->qdztid = qdztid;
    return acceptedIfItHolds(NEWS_REPLY(jz_checkin, request), kSucceeded).then([](const std::string&) {
        return Done{};
    });
}

Reply<std::vector<ClassLesson>> NewsCalls::KetKaoshiGetKsScheduList() {
    return NEWS_RECORDS(ClassLesson, GetKsScheduList, forUser<PELXNewsService_GetKsScheduList>(userText(umcid())));
}

// The first of the quiz's three steps after the lesson list: the papers by jxbcode, then the
// questions by paperid, then the commit of the answers.
Reply<std::vector<QuizPaper>> NewsCalls::KetKaoshiKsStuPaperlistOfJxbcode(const Text& jxbcode) {
    auto request = forUser<PELXNewsService_KsStuPaperlist>(userText(umcid()));
    request->jxbcode = jxbcode;
    return NEWS_RECORDS(QuizPaper, KsStuPaperlist, request);
}

Reply<std::vector<QuizQuestion>> NewsCalls::KetKaoshiKsStuSubjectlistOfPaperid(const Text& paperid) {
    auto request = forUser<PELXNewsService_KsStuSubjectlist>(userText(umcid()));
    request->paperid = paperid;
    return NEWS_RECORDS(QuizQuestion, KsStuSubjectlist, request);
}

// Unlike the check-ins, this returns the accepted message itself, so there is no step that turns
// it into Done.
Reply<std::string> NewsCalls::KetKaoshiKsStuAnswerCommitOfVerifycodePsId_(const Text& verifycode, const Text& ps,
                                                                          const Text& id) {
    auto request = forUser<PELXNewsService_KsStuAnswerCommit>(userText(umcid()));
    request->verifycode = verifycode;
    request->ps = ps;
    request->id_ = id;
    return acceptedIfItHolds(NEWS_REPLY(KsStuAnswerCommit, request), kSucceeded);
}

#undef NEWS_REPLY
#undef NEWS_ROWS
#undef NEWS_RECORDS

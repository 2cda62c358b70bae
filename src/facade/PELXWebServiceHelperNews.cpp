// The news and teaching service's wrappers: timetable, news, the generic lists, free
// classrooms, the telephone directory and the academic screens; with them the row
// filters and the main-service content and weather texts.
#include <string_view>
#include <type_traits>

#include "facade/FormatText.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "soap/core/SoapRecord.h"
#include "soap/core/SoapValue.h"
#include "soap/main/PELXMainService.h"
#include "soap/news/PELXNewsService.h"

using facade_detail::acceptedIfItHolds;
using facade_detail::fillFormat;
using facade_detail::forUser;
using facade_detail::listOf;
using facade_detail::refusedByCode;
using facade_detail::userText;

namespace {

// Turns the news service's generic rows into typed records, and splits some main-service texts
// into lines. Most list wrappers take one path: forUser starts the request, NEWS_REPLY sends it,
// rowsOf unwraps the list, and recordOf fills a record through the column table its own type
// supplies. News items and grades are mapped by hand in newsOf and markOf instead. Check-in and
// quiz calls get a text back and must find in it whether they succeeded. The row filters run last,
// so that screens receive rows with the member they depend on.
constexpr const char* kContentKeysByFullStop[] = {"schooltraininfo", "masterexaminfo", "goabroadinfo"};
constexpr const char* kStudyStateKey = "studystate";
constexpr const char* kFullStop = "。";
constexpr const char* kComma = "，";
constexpr const char* kStarBar = "|*";
constexpr const char* kBar = "|";
constexpr const char* kCityLine = "所在城市: %@";
constexpr const char* kTodayLine = "今日天气: %@ 气温: %@ 风力: %@";
constexpr const char* kTomorrowLine = "明日天气: %@ 气温: %@ 风力: %@";
constexpr const char* kDayAfterLine = "后天天气: %@ 气温: %@ 风力: %@";
// One more than 19, the highest position reformatWeather reads; the two must change together.
constexpr std::size_t kWeatherItems = 20;
constexpr const char* kSucceeded = "成功";  // in the message of a check-in or a quiz that went through

using NewsRowList = std::vector<std::shared_ptr<PELXNewsService_PublicStruct>>;

Reply<NewsRowList> rowsOf(const Reply<std::shared_ptr<PELXNewsService_ArrayOfPublicStruct>>& holder) {
    return listOf(holder, &PELXNewsService_ArrayOfPublicStruct::PublicStruct);
}

// A record from a row of the service: each member from the field its column names.
template <class Record>
Record recordOf(const SoapRecord& row) {
    // Members whose column is not among the row's fields keep their default value.
    Record record;
    soap::visitFields(row, [&record](const soap::FieldDescriptor& field, const auto& value) {
        using Value = std::decay_t<decltype(value)>;
        // The search does not stop at the first match, so one field may fill several members that
        // name the same column.
        for (const NewsColumn<Record>& column : Record::columns()) {
            if (column.key != field.name) continue;
            // The branch is chosen at compile time because text and number members have different
            // pointer types, and the wrong assignment would not compile. Fields of other types are
            // passed over.
            if constexpr (std::is_same_v<Value, std::optional<std::string>>) {
                // A column declared for a number has no text pointer; a text arriving for it is
                // skipped, not converted.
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
    // Room for all rows, though null ones are skipped, so the result can be shorter than the
    // answer and positions need not match.
    records.reserve(rows.size());
    for (const auto& row : rows)
        if (row) records.push_back(recordOf<Record>(*row));
    return records;
}

template <class Record>
Reply<std::vector<Record>> recordsOf(const Reply<std::shared_ptr<PELXNewsService_ArrayOfPublicStruct>>& holder) {
    // Naming Record alone selects the overload above, which works out the row type from the list.
    return rowsOf(holder).then([](const NewsRowList& rows) { return recordsOf<Record>(rows); });
}

// Whether a text is a whole number and nothing else (an optional sign, then digits).
bool isWholeNumber(const std::string& text) {
    // Skips one leading sign. "-12" passes; "-" fails because no digit follows, "" fails the same
    // length test, and "12a" fails on its last character.
    const std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    return at < text.size() && text.find_first_not_of("0123456789", at) == std::string::npos;
}

// A news item from its row, unread; its id 0 when the row has none that is a whole number.
PelxSchoolNewsModel newsOf(const PELXNewsService_PublicStruct& row) {
    // The whole text is tested before it is converted, so "12a" gives 0 and not the number at its
    // front. The row's field names do not describe a news item: the image comes from Teacher, the
    // title from Bname and the address from Weeknum.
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
    const auto text = [](const std::optional<std::string>& value) { return value.value_or(""); };
    // The source fields do not run in step with the members: the English name is in Extend8, and
    // the ID, set last, comes from Extend7. Designated initialisers must keep the order in which
    // the members are declared.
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

}  // namespace

// A news-service operation's result, its rows, or its rows read as records; the URL is the
// session's news address.
#define NEWS_REPLY(op, request) PELX_REPLY(PELXNewsService, op, PELXNewsServiceUrl_Key(), request)
#define NEWS_ROWS(op, request) rowsOf(NEWS_REPLY(op, request))
#define NEWS_RECORDS(Record, op, request) recordsOf<Record>(NEWS_REPLY(op, request))

// ---------------------------------------------------------------- timetable, news, lists

Reply<std::vector<CourseTableRow>> PELXWebServiceHelper::getScheduleList() {
    return NEWS_RECORDS(CourseTableRow, GetScheduleList, forUser<PELXNewsService_GetScheduleList>(umcid()));  // no type
}

Reply<std::vector<TodayItem>> PELXWebServiceHelper::getTodayList() {
    return NEWS_RECORDS(TodayItem, GetTodayList, forUser<PELXNewsService_GetTodayList>(umcid()));
}

Reply<std::vector<PelxSchoolNewsModel>> PELXWebServiceHelper::getNewsWithNews_idAndTopnum(std::int32_t newsId,
                                                                                        int topnum) {
    auto request = std::make_shared<PELXNewsService_GetNewsList>();
    // The request holds its numbers as doubles, which represent any 32-bit id exactly.
    request->news_id = static_cast<double>(newsId);
    request->topnum = static_cast<double>(topnum);
    return NEWS_ROWS(GetNewsList, request).then([](const NewsRowList& rows) {
        std::vector<PelxSchoolNewsModel> news;
        for (const auto& row : rows)
            if (row) news.push_back(newsOf(*row));
        return news;
    });
}

Reply<std::vector<SummaryItem>> PELXWebServiceHelper::getMark() {
    return NEWS_RECORDS(SummaryItem, Mark, forUser<PELXNewsService_Mark>(umcid()));
}

Reply<std::vector<ExamArrangement>> PELXWebServiceHelper::getExamList() {
    return NEWS_RECORDS(ExamArrangement, Exam, forUser<PELXNewsService_Exam>(umcid()))
        .then([](std::vector<ExamArrangement> exams) {
            // Rows without an exam are removed here, so screens need not test for them.
            removeEmptyExam(exams);
            return exams;
        });
}

Reply<std::vector<SecondClassroomEntry>> PELXWebServiceHelper::getSec() {
    return NEWS_RECORDS(SecondClassroomEntry, Sec, forUser<PELXNewsService_Sec>(umcid()));
}

Reply<std::vector<NextTermCourse>> PELXWebServiceHelper::getNexttermyLesson() {
    return NEWS_RECORDS(NextTermCourse, NexttermyLesson, forUser<PELXNewsService_NexttermyLesson>(umcid()));
}

Reply<std::vector<SummaryItem>> PELXWebServiceHelper::getStudyState() {
    return NEWS_RECORDS(SummaryItem, StudyState, forUser<PELXNewsService_StudyState>(umcid()));
}

// Free classrooms: the user id and the building.
#define CLASSROOM_WRAPPER(method, op)                                                       \
    Reply<std::vector<FreeRoom>> PELXWebServiceHelper::method(const Text& building) {      \
        auto request = forUser<PELXNewsService_##op>(umcid());                              \
        request->jsmc = building;                                                           \
        return NEWS_RECORDS(FreeRoom, op, request);                                         \
    }
// The six wrappers differ in the operation alone. A new one needs a request type that has a jsmc
// field and takes the user id through forUser. An absent building is sent as absent.
CLASSROOM_WRAPPER(getClassroomMorningOfJsmc, ClassroomMorning)
CLASSROOM_WRAPPER(getClassRoomAfternoonOfJsmc, ClassroomAfternoon)
CLASSROOM_WRAPPER(getClassroomNightOfJsmc, ClassroomNight)
CLASSROOM_WRAPPER(getClassroomDayOfJsmc, ClassroomDay)
CLASSROOM_WRAPPER(getClassroomNextlesoonOfJsmc, ClassroomNextlesoon)
CLASSROOM_WRAPPER(getClassroomnextDayOfJsmc, ClassroomNextday)
#undef CLASSROOM_WRAPPER

Reply<Page<DirectoryGroup>> PELXWebServiceHelper::getDeptPhoneByPage_S(int page) {
    auto request = forUser<PELXNewsService_GetDeptPhoneByPage_S>(umcid());
    request->page = static_cast<double>(page);
    // Written out because NEWS_ROWS expects a list of PublicStruct, and this answer holds
    // GroupName items. They are turned into records before the page is built, so null groups are
    // already gone.
    return listOf(PELX_REPLY(PELXNewsService, GetDeptPhoneByPage_S, PELXNewsServiceUrl_Key(), request),
                  &PELXNewsService_ArrayOfGroupName::GroupName)
        .then([](const auto& groups) { return pageUntilEmpty(recordsOf<DirectoryGroup>(groups)); });
}

Reply<std::string> PELXWebServiceHelper::Unreached::getNewsDetailWithNewsId(std::optional<double> newsId) {
    auto request = std::make_shared<PELXNewsService_GetNewsDetail>();
    // No user id goes with this request, and a missing news id is passed on as missing.
    request->newsid = newsId;
    return NEWS_REPLY(GetNewsDetail, request);
}

// ---------------------------------------------------------------- main-service texts and lists

Reply<PELXWebServiceHelper::Unreached::MainGroupList> PELXWebServiceHelper::Unreached::viewDepartmentPhone() {
    auto request = std::make_shared<PELXMainService_getDeptPhone_S>();
    request->mcid = umcid();
    return listOf(PELX_REPLY(PELXMainService, getDeptPhone_S, PELXMainServiceUrl_ORCL(), request),
                  &PELXMainService_ArrayOfGroupName::GroupName)
        .then([this](MainGroupList groups) {
            removeEmptyPhoneGroup(groups);
            return groups;
        });
}

std::vector<std::string> PELXWebServiceHelper::Unreached::splitContent(const std::string& key, const std::string& text) {
    // The key decides the separator. Three keys split at the Chinese full stop and the study state
    // at the Chinese comma, both matched as whole multi-byte texts.
    for (const char* fullStopKey : kContentKeysByFullStop)
        if (key == fullStopKey) return fnd::split(text, kFullStop);
    if (key == kStudyStateKey) return fnd::split(text, kComma);
    // The longer mark is looked for first because it contains the shorter: "a|*b|c" gives "a" and
    // "b|c", where a split at the bar would leave a stray "*b". A text such as "a|b" has no star
    // and splits at the bar.
    return fnd::split(text, text.find(kStarBar) != std::string::npos ? kStarBar : kBar);
}

Reply<PELXWebServiceHelper::Unreached::Lines> PELXWebServiceHelper::Unreached::viewContentMcid(const Text& key,
                                                                                              Id) {
    auto request = std::make_shared<PELXMainService_viewContent>();
    request->mcid = umcid();  // the server knows the student by the user id, whatever was passed
    request->key = key;
    // An absent key is split like an empty one, by the bar rule. The callback refers to the
    // caller's key, so the key has to live until then has run it.
    return PELX_REPLY(PELXMainService, viewContent, PELXMainServiceUrl_Key(), request)
        .then([&key](const std::string& text) { return splitContent(key.value_or(""), text); });
}

Reply<PELXWebServiceHelper::Unreached::Lines> PELXWebServiceHelper::Unreached::viewContent(const Text& key) {
    // The id is there to fit the signature; the method called ignores it and reads umcid() itself.
    return viewContentMcid(key, umcid());
}

std::vector<std::string> PELXWebServiceHelper::Unreached::reformatWeather(const std::vector<std::string>& items) {
    // A short answer gives no lines at all, because the fixed positions below would run past its
    // end.
    if (items.size() < kWeatherItems) return {};
    // Within a day the source has the temperature before the weather, so the positions are swapped
    // to suit the line: 6, 5, 7 for today, and likewise 13, 12, 14 and 18, 17, 19.
    std::vector<std::string> lines{
        fillFormat(kCityLine, {items[1]}),
        items[10],
        fillFormat(kTodayLine, {items[6], items[5], items[7]}),
        fillFormat(kTomorrowLine, {items[13], items[12], items[14]}),
        fillFormat(kDayAfterLine, {items[18], items[17], items[19]}),
    };
    // Item 11 may hold several lines, which follow the five fixed ones: "x\ny" makes seven lines
    // in all.
    for (auto& piece : fnd::split(items[11], "\n")) lines.push_back(std::move(piece));
    return lines;
}

Reply<PELXWebServiceHelper::Unreached::Lines> PELXWebServiceHelper::Unreached::viewWeather(const Text& city) {
    auto request = std::make_shared<PELXMainService_viewWeather>();
    request->city = city;
    return listOf(PELX_REPLY(PELXMainService, viewWeather, PELXMainServiceUrl_M(), request),
                  &PELXMainService_ArrayOfString::string)
        .then(&reformatWeather);
}

Reply<PELXWebServiceHelper::Unreached::Lines> PELXWebServiceHelper::Unreached::getStudyViewContent(
    std::optional<double> id) {
    auto request = std::make_shared<PELXMainService_viewContent>();
    // Unlike viewContentMcid, this sends the id it was given, and it splits at the star-bar mark,
    // not at the comma splitContent uses for the same key.
    request->mcid = id;
    request->key = kStudyStateKey;
    return PELX_REPLY(PELXMainService, viewContent, PELXMainServiceUrl_Key(), request)
        .then([](const std::string& text) { return fnd::split(text, kStarBar); });
}

// ---------------------------------------------------------------- row filters

void PELXWebServiceHelper::Unreached::removeEmptyStudent(ProgList& rows) {
    // Asks for the lid alone, a looser test than the one searchStudentsContentPage applies to its
    // rows.
    facade_detail::removeRows(rows, [](const auto& row) { return !row.lid; });
}

void PELXWebServiceHelper::Unreached::removeEmptyPhoneGroup(MainGroupList& rows) {
    facade_detail::removeRows(rows, [](const auto& row) { return !row.bid; });
}

void PELXWebServiceHelper::removeEmptyExam(std::vector<ExamArrangement>& exams) {
    // Works on the caller's list in place and keeps the order of the exams that remain.
    std::erase_if(exams, [](const ExamArrangement& exam) { return !exam.exam; });
}

// ---------------------------------------------------------------- academic screens

Reply<std::vector<CourseTableRow>> PELXWebServiceHelper::getScheduleListOfWeekType(long type) {
    auto request = forUser<PELXNewsService_GetScheduleList>(umcid());
    // The request takes the type as text, so the number is formatted first. getScheduleList sends
    // the same request with the type left unset.
    request->type = soap::numberText(static_cast<double>(type));
    return NEWS_RECORDS(CourseTableRow, GetScheduleList, request);
}

Reply<std::vector<CourseChapter>> PELXWebServiceHelper::getLessonProgressListOfKcid(const Text& kcid) {
    auto request = std::make_shared<PELXNewsService_GetLessonProgressList>();
    request->kcid = kcid;  // no user id
    return NEWS_RECORDS(CourseChapter, GetLessonProgressList, request);
}

Reply<std::vector<PelxStudentMarkModel>> PELXWebServiceHelper::studentAllTermMarkList() {
    // Goes through markOf and not NEWS_RECORDS, so a field the school left out arrives as an empty
    // text and the screen has no optional to test.
    return NEWS_ROWS(GetMyGrades, forUser<PELXNewsService_GetMyGrades>(umcid())).then([](const NewsRowList& rows) {
        std::vector<PelxStudentMarkModel> marks;
        for (const auto& row : rows)
            if (row) marks.push_back(markOf(*row));
        return marks;
    });
}

Reply<std::vector<ClassLesson>> PELXWebServiceHelper::ketDianMingGetScheduList() {
    // This request and the check-in, lecture and quiz requests below take the user id as text,
    // hence userText around it.
    return NEWS_RECORDS(ClassLesson, GetDmScheduList, forUser<PELXNewsService_GetDmScheduList>(userText(umcid())));
}

Reply<std::string> PELXWebServiceHelper::ketDianMingDmStuGetStateOfKcidBidWeeknumWeekJieciXnxq(
    const Text& kcid, const Text& bid, const Text& weeknum, const Text& week, const Text& jieci, const Text& xnxq) {
    auto request = forUser<PELXNewsService_DmStuGetState>(userText(umcid()));
    request->kcid = kcid;
    request->bid = bid;
    request->weeknum = weeknum;
    request->week = week;
    request->jieci = jieci;
    request->xnxq = xnxq;
    // The answer is one text that may be a state or one of two codes. The codes are sorted out as
    // refusals here, so a caller does not mistake one for a state.
    return refusedByCode(NEWS_REPLY(DmStuGetState, request), {kCheckInNotStarted, kCheckInEnded});
}

Reply<void> PELXWebServiceHelper::ketDianMingCheckin_stuOfAuthcodeQdztid(const Text& authcode, const Text& qdztid) {
    auto request = forUser<PELXNewsService_Checkin_stu>(userText(umcid()));
    request->authcode = authcode;
    request->qdztid = qdztid;
    // Success is recognised by a word within the server's message, not by a flag. Once it is found
    // the message is dropped, and the caller learns just that the check-in went through.
    return acceptedIfItHolds(NEWS_REPLY(Checkin_stu, request), kSucceeded).then([](const std::string&) { return Done{}; });
}

Reply<std::vector<Lecture>> PELXWebServiceHelper::jiangZGetJzlb() {
    return NEWS_RECORDS(Lecture, GetJzlb, forUser<PELXNewsService_GetJzlb>(userText(umcid())));
}

Reply<void> PELXWebServiceHelper::jiangZJzStuGetStateOfJzbh(const Text& jzbh) {
    auto request = forUser<PELXNewsService_JzStuGetState>(userText(umcid()));
    request->jzbh = jzbh;
    // The same two codes refuse as in the class check-in, but the state text is discarded: the
    // caller learns whether the lecture's check-in is open, not what the server wrote.
    return refusedByCode(NEWS_REPLY(JzStuGetState, request), {kCheckInNotStarted, kCheckInEnded})
        .then([](const std::string&) { return Done{}; });
}

Reply<void> PELXWebServiceHelper::jiangZJz_checkinOfAuthcodeQdztid(const Text& authcode, const Text& qdztid) {
    auto request = forUser<PELXNewsService_jz_checkin>(userText(umcid()));
    request->authcode = authcode;
    request->qdztid = qdztid;
    return acceptedIfItHolds(NEWS_REPLY(jz_checkin, request), kSucceeded).then([](const std::string&) { return Done{}; });
}

Reply<std::vector<ClassLesson>> PELXWebServiceHelper::KetKaoshiGetKsScheduList() {
    // Quiz lessons are read into the same record as the roll-call lessons, so a change to the
    // columns of ClassLesson affects both lists.
    return NEWS_RECORDS(ClassLesson, GetKsScheduList, forUser<PELXNewsService_GetKsScheduList>(userText(umcid())));
}

Reply<std::vector<QuizPaper>> PELXWebServiceHelper::KetKaoshiKsStuPaperlistOfJxbcode(const Text& jxbcode) {
    auto request = forUser<PELXNewsService_KsStuPaperlist>(userText(umcid()));
    // The quiz calls narrow step by step: a jxbcode gives the papers, a paperid gives the
    // questions of one paper, and the commit then sends an answer.
    request->jxbcode = jxbcode;
    return NEWS_RECORDS(QuizPaper, KsStuPaperlist, request);
}

Reply<std::vector<QuizQuestion>> PELXWebServiceHelper::KetKaoshiKsStuSubjectlistOfPaperid(const Text& paperid) {
    auto request = forUser<PELXNewsService_KsStuSubjectlist>(userText(umcid()));
    request->paperid = paperid;
    return NEWS_RECORDS(QuizQuestion, KsStuSubjectlist, request);
}

Reply<std::string> PELXWebServiceHelper::KetKaoshiKsStuAnswerCommitOfVerifycodePsId_(const Text& verifycode,
                                                                                     const Text& ps, const Text& id) {
    auto request = forUser<PELXNewsService_KsStuAnswerCommit>(userText(umcid()));
    request->verifycode = verifycode;
    request->ps = ps;
    request->id_ = id;
    // Judged by the same word as the check-ins, but here the message is kept and returned, so the
    // caller can show it.
    return acceptedIfItHolds(NEWS_REPLY(KsStuAnswerCommit, request), kSucceeded);
}

#undef NEWS_REPLY
#undef NEWS_ROWS
#undef NEWS_RECORDS

// The news and teaching service's wrappers: timetable, news, the generic lists, free
// classrooms, the telephone directory and the academic screens; with them the row
// filters and the main-service content and weather texts.
#include <string_view>

#include "facade/FormatText.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ServiceCall.h"
#include "facade/UnreachedCalls.h"
#include "soap/core/SoapValue.h"
#include "soap/main/PELXMainService.h"
#include "soap/news/PELXNewsService.h"

using facade_detail::fillFormat;
using facade_detail::forUser;
using facade_detail::listOf;
using facade_detail::userText;

namespace {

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
constexpr std::size_t kWeatherItems = 20;

Reply<PELXWebServiceHelper::NewsRowList> rowsOf(const Reply<std::shared_ptr<PELXNewsService_ArrayOfPublicStruct>>& holder) {
    return listOf(holder, &PELXNewsService_ArrayOfPublicStruct::PublicStruct);
}

}  // namespace

// A news-service operation's result, or its rows; the URL is the session's news address.
#define NEWS_REPLY(op, request) PELX_REPLY(PELXNewsService, op, PELXNewsServiceUrl_Key(), request)
#define NEWS_ROWS(op, request) rowsOf(NEWS_REPLY(op, request))

// ---------------------------------------------------------------- timetable, news, lists

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::getScheduleList() {
    return NEWS_ROWS(GetScheduleList, forUser<PELXNewsService_GetScheduleList>(umcid()));  // no type
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::getTodayList() {
    return NEWS_ROWS(GetTodayList, forUser<PELXNewsService_GetTodayList>(umcid()));
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::getNewsWithNews_idAndTopnum(std::int32_t newsId,
                                                                                 int topnum) {
    auto request = std::make_shared<PELXNewsService_GetNewsList>();
    request->news_id = static_cast<double>(newsId);
    request->topnum = static_cast<double>(topnum);
    return NEWS_ROWS(GetNewsList, request);
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::getMark() {
    return NEWS_ROWS(Mark, forUser<PELXNewsService_Mark>(umcid()));
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::getExamList() {
    return NEWS_ROWS(Exam, forUser<PELXNewsService_Exam>(umcid())).then([this](NewsRowList rows) {
        removeEmptyExam(rows);
        return rows;
    });
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::getSec() {
    return NEWS_ROWS(Sec, forUser<PELXNewsService_Sec>(umcid()));
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::getNexttermyLesson() {
    return NEWS_ROWS(NexttermyLesson, forUser<PELXNewsService_NexttermyLesson>(umcid()));
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::getStudyState() {
    return NEWS_ROWS(StudyState, forUser<PELXNewsService_StudyState>(umcid()));
}

// Free classrooms: the user id and the building.
#define CLASSROOM_WRAPPER(method, op)                                           \
    Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::method(const Text& building) { \
        auto request = forUser<PELXNewsService_##op>(umcid());                  \
        request->jsmc = building;                                               \
        return NEWS_ROWS(op, request);                                          \
    }
CLASSROOM_WRAPPER(getClassroomMorningOfJsmc, ClassroomMorning)
CLASSROOM_WRAPPER(getClassRoomAfternoonOfJsmc, ClassroomAfternoon)
CLASSROOM_WRAPPER(getClassroomNightOfJsmc, ClassroomNight)
CLASSROOM_WRAPPER(getClassroomDayOfJsmc, ClassroomDay)
CLASSROOM_WRAPPER(getClassroomNextlesoonOfJsmc, ClassroomNextlesoon)
CLASSROOM_WRAPPER(getClassroomnextDayOfJsmc, ClassroomNextday)
#undef CLASSROOM_WRAPPER

Reply<Page<PELXWebServiceHelper::PhoneGroupList::value_type>> PELXWebServiceHelper::getDeptPhoneByPage_S(int page) {
    auto request = forUser<PELXNewsService_GetDeptPhoneByPage_S>(umcid());
    request->page = static_cast<double>(page);
    return listOf(PELX_REPLY(PELXNewsService, GetDeptPhoneByPage_S, PELXNewsServiceUrl_Key(), request),
                  &PELXNewsService_ArrayOfGroupName::GroupName)
        .then(pageUntilEmpty<PhoneGroupList::value_type>);
}

Reply<std::string> PELXWebServiceHelper::Unreached::getNewsDetailWithNewsId(std::optional<double> newsId) {
    auto request = std::make_shared<PELXNewsService_GetNewsDetail>();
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
    for (const char* fullStopKey : kContentKeysByFullStop)
        if (key == fullStopKey) return fnd::split(text, kFullStop);
    if (key == kStudyStateKey) return fnd::split(text, kComma);
    return fnd::split(text, text.find(kStarBar) != std::string::npos ? kStarBar : kBar);
}

Reply<PELXWebServiceHelper::Unreached::Lines> PELXWebServiceHelper::Unreached::viewContentMcid(const Text& key,
                                                                                              Id) {
    auto request = std::make_shared<PELXMainService_viewContent>();
    request->mcid = umcid();  // the server knows the student by the user id, whatever was passed
    request->key = key;
    return PELX_REPLY(PELXMainService, viewContent, PELXMainServiceUrl_Key(), request)
        .then([&key](const std::string& text) { return splitContent(key.value_or(""), text); });
}

Reply<PELXWebServiceHelper::Unreached::Lines> PELXWebServiceHelper::Unreached::viewContent(const Text& key) {
    return viewContentMcid(key, umcid());
}

std::vector<std::string> PELXWebServiceHelper::Unreached::reformatWeather(const std::vector<std::string>& items) {
    if (items.size() < kWeatherItems) return {};
    std::vector<std::string> lines{
        fillFormat(kCityLine, {items[1]}),
        items[10],
        fillFormat(kTodayLine, {items[6], items[5], items[7]}),
        fillFormat(kTomorrowLine, {items[13], items[12], items[14]}),
        fillFormat(kDayAfterLine, {items[18], items[17], items[19]}),
    };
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
    request->mcid = id;
    request->key = kStudyStateKey;
    return PELX_REPLY(PELXMainService, viewContent, PELXMainServiceUrl_Key(), request)
        .then([](const std::string& text) { return fnd::split(text, kStarBar); });
}

// ---------------------------------------------------------------- row filters

void PELXWebServiceHelper::Unreached::removeEmptyStudent(ProgList& rows) {
    facade_detail::removeRows(rows, [](const auto& row) { return !row.lid; });
}

void PELXWebServiceHelper::Unreached::removeEmptyPhoneGroup(MainGroupList& rows) {
    facade_detail::removeRows(rows, [](const auto& row) { return !row.bid; });
}

void PELXWebServiceHelper::removeEmptyExam(NewsRowList& rows) {
    facade_detail::removeRows(rows, [](const auto& row) { return !row.Extend1; });
}

// ---------------------------------------------------------------- academic screens

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::getScheduleListOfWeekType(long type) {
    auto request = forUser<PELXNewsService_GetScheduleList>(umcid());
    request->type = soap::numberText(static_cast<double>(type));
    return NEWS_ROWS(GetScheduleList, request);
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::getLessonProgressListOfKcid(const Text& kcid) {
    auto request = std::make_shared<PELXNewsService_GetLessonProgressList>();
    request->kcid = kcid;  // no user id
    return NEWS_ROWS(GetLessonProgressList, request);
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::studentAllTermMarkList() {
    return NEWS_ROWS(GetMyGrades, forUser<PELXNewsService_GetMyGrades>(umcid()));
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::ketDianMingGetScheduList() {
    return NEWS_ROWS(GetDmScheduList, forUser<PELXNewsService_GetDmScheduList>(userText(umcid())));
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
    return NEWS_REPLY(DmStuGetState, request);
}

Reply<std::string> PELXWebServiceHelper::ketDianMingCheckin_stuOfAuthcodeQdztid(const Text& authcode,
                                                                                         const Text& qdztid) {
    auto request = forUser<PELXNewsService_Checkin_stu>(userText(umcid()));
    request->authcode = authcode;
    request->qdztid = qdztid;
    return NEWS_REPLY(Checkin_stu, request);
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::jiangZGetJzlb() {
    return NEWS_ROWS(GetJzlb, forUser<PELXNewsService_GetJzlb>(userText(umcid())));
}

Reply<std::string> PELXWebServiceHelper::jiangZJzStuGetStateOfJzbh(const Text& jzbh) {
    auto request = forUser<PELXNewsService_JzStuGetState>(userText(umcid()));
    request->jzbh = jzbh;
    return NEWS_REPLY(JzStuGetState, request);
}

Reply<std::string> PELXWebServiceHelper::jiangZJz_checkinOfAuthcodeQdztid(const Text& authcode,
                                                                                   const Text& qdztid) {
    auto request = forUser<PELXNewsService_jz_checkin>(userText(umcid()));
    request->authcode = authcode;
    request->qdztid = qdztid;
    return NEWS_REPLY(jz_checkin, request);
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::KetKaoshiGetKsScheduList() {
    return NEWS_ROWS(GetKsScheduList, forUser<PELXNewsService_GetKsScheduList>(userText(umcid())));
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::KetKaoshiKsStuPaperlistOfJxbcode(const Text& jxbcode) {
    auto request = forUser<PELXNewsService_KsStuPaperlist>(userText(umcid()));
    request->jxbcode = jxbcode;
    return NEWS_ROWS(KsStuPaperlist, request);
}

Reply<PELXWebServiceHelper::NewsRowList> PELXWebServiceHelper::KetKaoshiKsStuSubjectlistOfPaperid(const Text& paperid) {
    auto request = forUser<PELXNewsService_KsStuSubjectlist>(userText(umcid()));
    request->paperid = paperid;
    return NEWS_ROWS(KsStuSubjectlist, request);
}

Reply<std::string> PELXWebServiceHelper::KetKaoshiKsStuAnswerCommitOfVerifycodePsId_(const Text& verifycode,
                                                                                              const Text& ps,
                                                                                              const Text& id) {
    auto request = forUser<PELXNewsService_KsStuAnswerCommit>(userText(umcid()));
    request->verifycode = verifycode;
    request->ps = ps;
    request->id_ = id;
    return NEWS_REPLY(KsStuAnswerCommit, request);
}

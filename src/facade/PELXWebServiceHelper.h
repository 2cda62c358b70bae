#pragma once
// The one object through which the client talks to the school's services: the student's
// session (StudentSession, kept in "data.plist" across launches), the login (SchoolLogin)
// and the blocking service calls. The alerts it shares with many screens go through the
// presenter that the app installs; the facade itself shows nothing.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "facade/SchoolLogin.h"
#include "facade/StudentSession.h"
#include "platform/foundation/Value.h"
#include "soap/core/XsdBoolean.h"
#include "store/SqliteConnection.h"
#include "soap/evaluation/JXPCRecords.h"
#include "soap/main/PELXMainServiceRecords.h"
#include "soap/selection/PELXBmServiceRecords.h"
#include "soap/selection/PELXMutualServiceRecords.h"
#include "soap/news/PELXNewsServiceRecords.h"

class AlertPresenter;
class ChatSessionLink;

class PELXWebServiceHelper : public std::enable_shared_from_this<PELXWebServiceHelper> {
public:
    using Text = StudentSession::Text;
    using Number = StudentSession::Number;
    using Id = StudentSession::Id;
    using Session = StudentSession::Fields;

    // Texts of the system.
    static constexpr const char* kSessionFileName = StudentSession::kSessionFileName;
    static constexpr const char* kPasswordSecretName = StudentSession::kPasswordSecretName;
    static constexpr const char* kAutologinYes = StudentSession::kAutologinYes;
    static constexpr const char* kAutologinNo = StudentSession::kAutologinNo;
    static constexpr const char* kClientKind = SchoolLogin::kClientKind;
    static constexpr const char* kNoticeTitle = "提示";
    static constexpr const char* kReminderTitle = "温馨提示";
    static constexpr const char* kOfflineMessage = "网络连接失败,请检查网络";

    // The shared facade, created on first use.
    static std::shared_ptr<PELXWebServiceHelper> getSingletonInstance();
    // Creates a facade and makes it the shared one, replacing any earlier.
    static std::shared_ptr<PELXWebServiceHelper> alloc();

    // The chat session that reconnect and logout drive (held weakly; set by its owner).
    static void setChatSessionLink(std::weak_ptr<ChatSessionLink> link);
    static std::shared_ptr<ChatSessionLink> chatSessionLink();
    // Who shows the facade's alerts (the app's presenter; none: they go to the console).
    static void setAlertPresenter(std::shared_ptr<AlertPresenter> presenter);

    // The fixed addresses on the school's server (setting "school.host").
    static std::string loginServiceURL() { return SchoolLogin::loginServiceURL(); }
    static std::string mainServiceURL() { return SchoolLogin::mainServiceURL(); }

    ~PELXWebServiceHelper();

    // The session's fields: mcid() / setMcid(...), one pair per field.
#define PELX_SESSION_FORWARDERS(name, Name, Type)             \
    Type name() const { return session_.name(); }            \
    void set##Name(Type value) { session_.set##Name(std::move(value)); }
    PELX_SESSION_FIELDS(PELX_SESSION_FORWARDERS)
#undef PELX_SESSION_FORWARDERS

    Session session() const { return session_.fields(); }

    // The session file.
    std::string dataFilePath() const { return session_.dataFilePath(); }
    void saveUserData() { session_.save(); }
    bool loadUserData() { return session_.load(); }
    void emptyUserData() { session_.removeSavedCopy(); }

    // The current date as "YYYY-MM-dd" (week-based year) in the device's zone.
    std::string today() const;
    // The host of the fixed address on the school's network (nothing calls it).
    std::string getServerAddress() const;

    // The login of the version-2 login service, with the account and password the student
    // typed; see SchoolLogin.
    LoginOutcome login(const LoginCredentials& credentials);
    // The same with the saved session's account and password (the automatic login).
    LoginOutcome loginAgain();
    // The device-information text sent with a login ("model|ture|version|").
    std::string loginInfo() const { return SchoolLogin::loginInfo(isWifi()); }
    // Older logins against the main service, and handing the push token to it (nothing
    // in the client calls them).
    LoginOutcome loginStudent(const LoginCredentials& credentials);
    LoginOutcome loginInstructor(const LoginCredentials& credentials);
    LoginOutcome loginTeacher(const LoginCredentials& credentials);
    std::optional<XsdBoolean> sendDeviceToken(const std::string& token);

    // The one-button alert "确定".
    void showResultShowMessage(const std::string& title, const std::string& message);
    // The question whether to reconnect the chat session.
    void showXMPPOfflineAlert();
    // Closes the chat stream and, with a user id, connects it again.
    void reconnect();
    // Forgets the saved session: the file goes, logined false, autologin "NO". The session
    // ends: the tokens taken before are refused from now on.
    void Logout() { session_.forget(); }
    // A token of the session, taken on the main thread by work started for its student
    // (a background load, a receipt, a chat batch). The store's writes of that work take it
    // and refuse it, inside their transaction, once the session has ended (a logout, or
    // another user id), so nothing lands after a logout emptied the store.
    SessionToken sessionToken() const { return session_.token(); }
    void showOfflineAlert();

    // The main service's version check: item 0 the newest version, 1 the text to show,
    // 2 "True" for a forced update. Nothing without an answer.
    std::optional<std::vector<std::string>> versionUpdateNew();
    // Uploads the click record (the first row of "T_CLICK_ONE"); true when the server took
    // it. The row that was read is handed back in *sent, so that the caller removes only
    // those stamps and keeps the ones recorded while the call was under way.
    bool submitClickRecord(DBRow* sent = nullptr);
    // The upload text of a click row: "key|stamp|" per stamp in column order, the last
    // "|" dropped; nothing when a column holds NULL.
    static std::optional<std::string> clickRecordText(const DBRow& row);

    // ---- Service wrappers. Each call makes its own binding on a session address, sends one
    // request and blocks until the answer is in; the result is that of the answer's first
    // response part, or nothing (no address yet, no answer, a fault, an HTTP error, a
    // time-out, an unreadable answer). None shows anything.
    using NewsRow = std::shared_ptr<PELXNewsService_PublicStruct>;
    using NewsRowList = std::vector<NewsRow>;
    using NewsRows = std::optional<NewsRowList>;
    using Texts = std::optional<std::vector<std::string>>;
    using PhoneGroupList = std::vector<std::shared_ptr<PELXNewsService_GroupName>>;
    using MainGroupList = std::vector<std::shared_ptr<PELXMainService_GroupName>>;
    using ObjList = std::vector<std::shared_ptr<PELXMainService_Obj>>;
    using ProgList = std::vector<std::shared_ptr<PELXMainService_Prog>>;
    static constexpr const char* kHeadImageKeyFormat = "%@head/%@.jpg";
    static constexpr const char* kNetworkTroubleMessage = "网络异常，请稍后再试";

    // News and teaching service: timetable, news, lists, free classrooms, directory.
    NewsRows getScheduleList();
    NewsRows getTodayList();
    NewsRows getNewsWithNews_idAndTopnum(std::optional<double> newsId, std::optional<double> topnum);
    NewsRows getMark();
    NewsRows getExamList();  // rows without Extend1 removed
    NewsRows getSec();
    NewsRows getNexttermyLesson();
    NewsRows getStudyState();
    NewsRows getClassroomMorningOfJsmc(const Text& building);
    NewsRows getClassRoomAfternoonOfJsmc(const Text& building);
    NewsRows getClassroomNightOfJsmc(const Text& building);
    NewsRows getClassroomDayOfJsmc(const Text& building);
    NewsRows getClassroomNextlesoonOfJsmc(const Text& building);
    NewsRows getClassroomnextDayOfJsmc(const Text& building);
    std::optional<PhoneGroupList> getDeptPhoneByPage_S(std::optional<double> page);
    Text getNewsDetailWithNewsId(std::optional<double> newsId);
    std::optional<MainGroupList> viewDepartmentPhone();  // groups without bid removed
    // The content text of a key, split by the key's rule; mcid is not used.
    Texts viewContentMcid(const Text& key, Id mcid);
    Texts viewContent(const Text& key);
    Texts viewWeather(const Text& city);

    // Row filters: remove, in place, every row whose named field is absent.
    void removeEmptyStudent(ProgList& rows);            // lid
    void removeEmptyPhoneGroup(MainGroupList& rows);    // bid
    void removeEmptyExam(NewsRowList& rows);            // Extend1
    // The display lines of a weather answer (at least 20 items; fewer give nothing).
    static std::vector<std::string> reformatWeather(const std::vector<std::string>& items);
    // A content text cut by the rule of the key it was asked for.
    static std::vector<std::string> splitContent(const std::string& key, const std::string& text);

    // News and teaching service: the academic screens.
    NewsRows getScheduleListOfWeekType(long type);
    NewsRows getLessonProgressListOfKcid(const Text& kcid);
    NewsRows studentAllTermMarkList();
    NewsRows ketDianMingGetScheduList();
    Text ketDianMingDmStuGetStateOfKcidBidWeeknumWeekJieciXnxq(const Text& kcid, const Text& bid, const Text& weeknum,
                                                              const Text& week, const Text& jieci, const Text& xnxq);
    Text ketDianMingCheckin_stuOfAuthcodeQdztid(const Text& authcode, const Text& qdztid);
    NewsRows jiangZGetJzlb();
    Text jiangZJzStuGetStateOfJzbh(const Text& jzbh);
    Text jiangZJz_checkinOfAuthcodeQdztid(const Text& authcode, const Text& qdztid);
    NewsRows KetKaoshiGetKsScheduList();
    NewsRows KetKaoshiKsStuPaperlistOfJxbcode(const Text& jxbcode);
    NewsRows KetKaoshiKsStuSubjectlistOfPaperid(const Text& paperid);
    Text KetKaoshiKsStuAnswerCommitOfVerifycodePsId_(const Text& verifycode, const Text& ps, const Text& id);

    // Teaching evaluation, first service: each call answers one JSON text (read with
    // soap/evaluation/documents), on bname + kEvaluationServicePath made at each call.
    static constexpr const char* kEvaluationServicePath = "KEY/PELXJxpcService.asmx";
    Text JxpcXskplbOfPagenow(long page);  // the page is not sent: the list is one page
    Text JxpcPjzblbOfpj01idPj0502id(const Text& pj01id, const Text& pj0502id);
    Text JxpcSubmitOfpj09idStr_pj0601Str_pj03(const Text& pj09id, const Text& str_pj0601, const Text& str_pj03);
    Text JxpcXsckOfpj09id(const Text& pj09id);
    // Evaluation calls that no screen makes.
    Text JxpcKplb();
    Text JxpcPjkclb();
    Text JxpcPjjgOfxnxq(const Text& xnxq);
    Text JxpcPjjgjskcOfxnxq(const Text& xnxq);
    Text JxpcPjzbmxlbOfpj06id(const Text& pj06id);
    Text JxpcPjmxOfpj11id(const Text& pj11id);
    Text Jxpcxnjy();

    // Teaching evaluation, second service (nothing calls these): rows on PELXEvaluationUrl,
    // the student named by xhsid.
    using EvaluationRow = std::shared_ptr<JXPC_Evaluation_result>;
    using EvaluationRows = std::optional<std::vector<EvaluationRow>>;
    static constexpr const char* kSubmitFailedText = "提交失败!";
    EvaluationRows getNotEvaluationLessons();
    EvaluationRows getNotEvaluationTeacherOfLesson(const EvaluationRow& lesson);
    // Keys "lessonCode", "teacherGh", "index1Option" ... "index5Option", "remark"; a missing
    // key leaves its field out. kSubmitFailedText when no answer came.
    Text uploadEvaluationDataOfInfoDic(const std::map<std::string, std::string>& info);
    EvaluationRows getAlreadyEvaluationLessons();
    EvaluationRows getAlreadyEvaluationTeacherOfLesson(const EvaluationRow& lesson);

    // Course registration (bname + kRegistrationServicePath) and exam deferral (bname +
    // kDeferralServicePath), both made at each call: one JSON text per call (read with
    // soap/selection/documents), the user named by the id as text. A page below 1 means
    // "no more" and is never asked for: nothing is sent and nothing comes back.
    static constexpr const char* kRegistrationServicePath = "KEY/PelxXkbmService.asmx";
    static constexpr const char* kDeferralServicePath = "KEY/PelxhksqService.asmx";
    Text Xk_xfyq();
    Text KxkcOftypeXklbPagenowPagesize(const Text& type, const Text& xklb, const Text& pagenow, const Text& pagesize);
    Text YxkcOftypeXklbPagenowPagesize(const Text& type, const Text& xklb, const Text& pagenow, const Text& pagesize);
    Text Xk_xktjOfxsidXkjdidKxkcidYxXxClfs(const Text& xsid, const Text& xkjdid, const Text& kxkcid, long yx, long xx,
                                           long clfs);
    Text Xk_kctxOfkcidTypeSfkt(const Text& kcid, const Text& type, long sfkt);
    Text Cxbm_tjxqOfIdBmzt(const Text& id, const Text& bmzt);
    Text kjbm_tjxqOfsjidXsidKslxPxlxLxdh(const Text& sjid, const Text& xsid, const Text& kslx, const Text& pxlx,
                                        const Text& lxdh);
    Text Hksq_hdmcshzt();  // "xnxq" always present and empty
    Text Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(const Text& xnxq, const Text& cjid, const Text& kcmc,
                                                    const Text& dmmc, long pagenow, long pagesize);
    Text Hkdq_TjsqOfksqidHkyy(const Text& ksqid, const Text& hkyy);
    // hkyy is not sent: a deletion has no reason.
    Text Hkdq_DelDssOfksqidXnxqHkyyDmmcKcmcCjidPagenowPagesize(const Text& ksqid, const Text& xnxq, const Text& hkyy,
                                                              const Text& dmmc, const Text& kcmc, const Text& cjid,
                                                              long pagenow, long pagesize);

    // Project registration, on PELXBmServiceUrl, the user id as a number in "mcid". The rows
    // come as they are: project rows are not course rows, so no course-row filter applies.
    using ProjectRow = std::shared_ptr<PELXBmService_Prog>;
    using ProjectRows = std::optional<std::vector<ProjectRow>>;
    ProjectRows viewProjectList(long page);
    ProjectRows viewSelectedProjectList();
    bool submitSelectedProjectList(const Text& lBox);  // true when the answer holds its response

    // Course selection, on PELXMutualServiceUrl, the student named by xhsid. Nothing calls
    // these; the list calls drop rows without "xkkh".
    using CourseRow = std::shared_ptr<PELXMutualService_Prog_XK>;
    using CourseRowList = std::vector<CourseRow>;
    using CourseRows = std::optional<CourseRowList>;
    CourseRows getNotSelectCourses(const Text& pagenum);
    CourseRows getYesSelectCourses();
    Text submitSelectCoursesOfCourseId(const Text& xkkh);
    Text deleteSelectCoursesOfCourseId(const Text& xkkh);
    CourseRows getXXNotSelectCoursesDay(const Text& pagenum, const Text& week);
    CourseRows getXXYesSelectCourses();
    Text submitXXSelectCoursesOfCourseId(const Text& xkkhlbox);
    Text deleteXXSelectCoursesOfCourseId(const Text& xkkh);
    Text showXXSelectCoursesInfoOfkcdm(const Text& kcdm);
    // What the course lists call. The school's course list has no operation behind them,
    // so they send nothing: no rows, and false for the submission.
    CourseRows viewLessonList(long page);
    CourseRows viewSelectedLessonList();
    bool submitSelectedLessonList(const Text& choice);
    void removeEmptyItem(CourseRowList& rows);  // xkkh

    // Main service: account, profile, feedback, avatar, notification answers.
    // True only when the server answered true.
    bool uploadHeadImageWithBinDataAndFileName(const Text& binData, const Text& fileName);
    std::shared_ptr<PELXMainService_pelxSmsRecv> savePelxSmsRecvVlause(Id id, const Text& value);
    std::shared_ptr<PELXMainService_pelxSmsRecv> getPelxSmsRecv(Id id);
    bool addOpinion(const Text& text);
    // bid of the answer (1 or more: changed, -1: wrong old password, -3: server being
    // upgraded); kPasswordNoAnswer (0, read as a time-out) when no answer came.
    static constexpr int kPasswordNoAnswer = 0;
    int modifyPassworkdNewPassword(const Text& oldPassword, const Text& newPassword);
    Text submitSelInfoPhoneQQ(const Text& mail, const Text& phone, const Text& qq);
    std::string modifyMailNewMailPassWord(const Text& oldMail, const Text& newMail, const Text& password);
    bool modifyPhoneNumPassword(const Text& newPhone, const Text& password);
    // Wrappers that no screen calls.
    std::optional<fnd::Bytes> downLoadFileOfPic();
    bool replyMessagePhonenoDestaddrTime(const Text& content, const Text& phone, const Text& destaddr, const Text& time);
    std::optional<ObjList> getAllClaimedClass();
    bool deleteClaimedClassSchoolIP(const Text& classId, const Text& schoolIp);
    std::optional<ObjList> getAcedemyClassesPage(const Text& collegeCode, long page);
    bool submitClaimedClass(const Text& text);
    std::optional<ObjList> getClaimedClass();
    Text getClassInfo(const Text& classCode);
    std::optional<ProgList> searchStudentsContentPage(const Text& type, const Text& content, long page);
    Texts getStudyViewContent(std::optional<double> id);
    bool modifyIntr(const Text& text);
    Texts versionUpdate();

    // The avatar's address on the school's server and its image-cache key.
    std::string headImageKey() const;
    // The avatar upload of the settings and profile screens (a worker's call): the picture,
    // already a JPEG, goes up in Base64 as "<umcid>.jpg"; true when the server took it.
    bool uploadHeadImageJpeg(const std::string& jpeg);

private:
    PELXWebServiceHelper();

    // The rows of a course-selection list, those without "xkkh" removed.
    CourseRows coursesOf(const std::shared_ptr<PELXMutualService_ArrayOfProg_XK>& list);

    StudentSession session_;
};

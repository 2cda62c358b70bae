#pragma once
// The facade's calls that nothing in the client makes. The school's services offer them and
// they behave as the facade's other calls, but no screen reaches them, so they are kept
// apart from the calls the screens use: facade->unreached().getClassInfo(...).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "facade/FacadePart.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/Reply.h"
#include "facade/SelectionRecords.h"
#include "platform/foundation/Value.h"

struct JXPC_Evaluation_result;
struct PELXMainService_GroupName;
struct PELXMainService_Obj;
struct PELXMainService_Prog;
struct PELXMutualService_ArrayOfProg_XK;

class PELXWebServiceHelper::Unreached : public FacadePart {
public:
    explicit Unreached(PELXWebServiceHelper& facade) : FacadePart(facade) {}

    // Older logins against the main service, and handing the push token to it (the school's
    // yes or no in the last answer part of the operation's kind).
    LoginOutcome loginStudent(const LoginCredentials& credentials);
    LoginOutcome loginInstructor(const LoginCredentials& credentials);
    LoginOutcome loginTeacher(const LoginCredentials& credentials);
    Reply<void> sendDeviceToken(const std::string& token);
    // The host of the fixed address on the school's network.
    std::string getServerAddress() const;
    // The current date as "YYYY-MM-dd" (week-based year) in the device's zone.
    std::string today() const;

    // News and teaching service.
    Reply<std::string> getNewsDetailWithNewsId(std::optional<double> newsId);

    // Main service.
    using MainGroupList = std::vector<std::shared_ptr<PELXMainService_GroupName>>;
    using ObjList = std::vector<std::shared_ptr<PELXMainService_Obj>>;
    using ProgList = std::vector<std::shared_ptr<PELXMainService_Prog>>;
    using Lines = std::vector<std::string>;
    Reply<MainGroupList> viewDepartmentPhone();  // groups without bid removed
    // The content text of a key, split by the key's rule; mcid is not used.
    Reply<Lines> viewContentMcid(const Text& key, Id mcid);
    Reply<Lines> viewContent(const Text& key);
    Reply<Lines> viewWeather(const Text& city);
    Reply<fnd::Bytes> downLoadFileOfPic();
    Reply<void> replyMessagePhonenoDestaddrTime(const Text& content, const Text& phone, const Text& destaddr,
                                                const Text& time);
    // The claimed-class lists drop items without a code or a name.
    Reply<ObjList> getAllClaimedClass();
    Reply<void> deleteClaimedClassSchoolIP(const Text& classId, const Text& schoolIp);
    Reply<ObjList> getAcedemyClassesPage(const Text& collegeCode, long page);
    Reply<void> submitClaimedClass(const Text& text);
    Reply<ObjList> getClaimedClass();
    Reply<std::string> getClassInfo(const Text& classCode);
    // Students without a name, an id or a class are dropped.
    Reply<ProgList> searchStudentsContentPage(const Text& type, const Text& content, long page);
    Reply<Lines> getStudyViewContent(std::optional<double> id);
    Reply<void> modifyIntr(const Text& text);
    Reply<Lines> versionUpdate();

    // Row filters: remove, in place, every row whose named field is absent.
    void removeEmptyStudent(ProgList& rows);          // lid
    void removeEmptyPhoneGroup(MainGroupList& rows);  // bid
    // The display lines of a weather answer (at least 20 items; fewer give nothing).
    static std::vector<std::string> reformatWeather(const std::vector<std::string>& items);
    // A content text cut by the rule of the key it was asked for.
    static std::vector<std::string> splitContent(const std::string& key, const std::string& text);

    // Teaching evaluation, first service: the school's JSON text as it came.
    Reply<std::string> JxpcKplb();
    Reply<std::string> JxpcPjkclb();
    Reply<std::string> JxpcPjjgOfxnxq(const Text& xnxq);
    Reply<std::string> JxpcPjjgjskcOfxnxq(const Text& xnxq);
    Reply<std::string> JxpcPjzbmxlbOfpj06id(const Text& pj06id);
    Reply<std::string> JxpcPjmxOfpj11id(const Text& pj11id);
    Reply<std::string> Jxpcxnjy();

    // Teaching evaluation, second service: rows on PELXEvaluationUrl, the student named by
    // xhsid.
    using EvaluationRow = std::shared_ptr<JXPC_Evaluation_result>;
    using EvaluationRowList = std::vector<EvaluationRow>;
    Reply<EvaluationRowList> getNotEvaluationLessons();
    Reply<EvaluationRowList> getNotEvaluationTeacherOfLesson(const EvaluationRow& lesson);
    // Keys "lessonCode", "teacherGh", "index1Option" ... "index5Option", "remark"; a missing
    // key leaves its field out. The school's text.
    Reply<std::string> uploadEvaluationDataOfInfoDic(const std::map<std::string, std::string>& info);
    Reply<EvaluationRowList> getAlreadyEvaluationLessons();
    Reply<EvaluationRowList> getAlreadyEvaluationTeacherOfLesson(const EvaluationRow& lesson);

    // Course selection, on PELXMutualServiceUrl, the student named by xhsid; the list calls
    // read their rows into courses and drop those without "xkkh". The other calls answer
    // the school's text as it is.
    Reply<std::vector<ElectiveCourse>> getNotSelectCourses(const Text& pagenum);
    Reply<std::vector<ElectiveCourse>> getYesSelectCourses();
    Reply<std::string> submitSelectCoursesOfCourseId(const Text& xkkh);
    Reply<std::string> deleteSelectCoursesOfCourseId(const Text& xkkh);
    Reply<std::vector<ElectiveCourse>> getXXNotSelectCoursesDay(const Text& pagenum, const Text& week);
    Reply<std::vector<ElectiveCourse>> getXXYesSelectCourses();
    Reply<std::string> submitXXSelectCoursesOfCourseId(const Text& xkkhlbox);
    Reply<std::string> deleteXXSelectCoursesOfCourseId(const Text& xkkh);
    Reply<std::string> showXXSelectCoursesInfoOfkcdm(const Text& kcdm);
    void removeEmptyItem(std::vector<ElectiveCourse>& courses);  // xkkh

private:
    // The rows of a course-selection list, those without "xkkh" removed.
    Reply<std::vector<ElectiveCourse>> coursesOf(const Reply<std::shared_ptr<PELXMutualService_ArrayOfProg_XK>>& list);
};

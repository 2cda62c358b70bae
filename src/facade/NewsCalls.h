#pragma once
// The news and teaching service's calls (facade->news()): the timetable, the school news,
// the directory, the cached lists of the campus services, the free classrooms, and the
// academic screens' course progress, grades, roll call, lecture check-in and in-class quiz;
// all on the session's news address.
// Each answer's rows are read into the records of facade/NewsRecords.h.
#include <cstdint>
#include <string>
#include <vector>

#include "facade/FacadePart.h"
#include "facade/NewsRecords.h"
#include "facade/Page.h"
#include "facade/Reply.h"

class NewsCalls : public FacadePart {
public:
    explicit NewsCalls(PELXWebServiceHelper& facade) : FacadePart(facade) {}

    // The week's timetable and the latest arrangements, as the caches keep them.
    Reply<std::vector<CourseTableRow>> getScheduleList();
    Reply<std::vector<TodayItem>> getTodayList();
    // The news around a news id: the newest `topnum` from id 0, or `-topnum` before the id;
    // each item unread, its id its row's whole number (0 for none or anything else).
    Reply<std::vector<PelxSchoolNewsModel>> getNewsWithNews_idAndTopnum(std::int32_t newsId, int topnum);
    // The directory's departments, every group as it came (one without an id included); the
    // directory ends with its first empty page.
    Reply<Page<DirectoryGroup>> getDeptPhoneByPage_S(int page);
    // The cached lists of the campus services, and the free rooms of a period.
    Reply<std::vector<SummaryItem>> getMark();
    Reply<std::vector<ExamArrangement>> getExamList();  // exams without their name removed
    Reply<std::vector<SecondClassroomEntry>> getSec();
    Reply<std::vector<NextTermCourse>> getNexttermyLesson();
    Reply<std::vector<SummaryItem>> getStudyState();
    Reply<std::vector<FreeRoom>> getClassroomMorningOfJsmc(const Text& building);
    Reply<std::vector<FreeRoom>> getClassRoomAfternoonOfJsmc(const Text& building);
    Reply<std::vector<FreeRoom>> getClassroomNightOfJsmc(const Text& building);
    Reply<std::vector<FreeRoom>> getClassroomDayOfJsmc(const Text& building);
    Reply<std::vector<FreeRoom>> getClassroomNextlesoonOfJsmc(const Text& building);
    Reply<std::vector<FreeRoom>> getClassroomnextDayOfJsmc(const Text& building);

    // The academic screens.
    Reply<std::vector<CourseTableRow>> getScheduleListOfWeekType(long type);
    Reply<std::vector<CourseChapter>> getLessonProgressListOfKcid(const Text& kcid);
    // The grades of every term, each with its course's texts ("" for one the school left
    // out); the term's label and the time of the fetch are the screen's to set.
    Reply<std::vector<PelxStudentMarkModel>> studentAllTermMarkList();
    Reply<std::vector<ClassLesson>> ketDianMingGetScheduList();
    Reply<std::vector<Lecture>> jiangZGetJzlb();
    Reply<std::vector<ClassLesson>> KetKaoshiGetKsScheduList();
    Reply<std::vector<QuizPaper>> KetKaoshiKsStuPaperlistOfJxbcode(const Text& jxbcode);
    Reply<std::vector<QuizQuestion>> KetKaoshiKsStuSubjectlistOfPaperid(const Text& paperid);
    // A check-in's state: refused with kCheckInNotStarted (the school's "-1") or kCheckInEnded
    // ("-2"), exactly those texts; a lecture's check-in refuses both outside its time. Any
    // other text is a yes: the roll call's check-in id, which its check-in sends back.
    static constexpr long kCheckInNotStarted = -1;
    static constexpr long kCheckInEnded = -2;
    Reply<std::string> ketDianMingDmStuGetStateOfKcidBidWeeknumWeekJieciXnxq(const Text& kcid, const Text& bid,
                                                                             const Text& weeknum, const Text& week,
                                                                             const Text& jieci, const Text& xnxq);
    Reply<void> jiangZJzStuGetStateOfJzbh(const Text& jzbh);
    // The check-ins and the quiz's answers: done when the school's message holds "成功"; any
    // other message is its refusal, with the message as the reason. The quiz keeps the
    // message of a success too.
    Reply<void> ketDianMingCheckin_stuOfAuthcodeQdztid(const Text& authcode, const Text& qdztid);
    Reply<void> jiangZJz_checkinOfAuthcodeQdztid(const Text& authcode, const Text& qdztid);
    Reply<std::string> KetKaoshiKsStuAnswerCommitOfVerifycodePsId_(const Text& verifycode, const Text& ps,
                                                                   const Text& id);
};

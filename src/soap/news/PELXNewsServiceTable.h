/*
 * Describes the news service as macro tables that the including code expands with its own row
 * macros: records first, then operations, then the fields of each request. Most operations answer
 * a list of one generic row, PublicStruct, so which columns are filled depends on the operation
 * and not on the type; the others answer a text, a directory list or a student list. Each
 * operation finds its fields by the pasted name, so every row needs a matching macro, even an
 * empty one. Member names stand for element names and are case-sensitive, so near-equal spellings
 * must not be made uniform.
 */
#pragma once
// The news and teaching service (SOAP 1.1): its records and its 59 operations, in wire
// and binding order. Names are the service's own, odd spellings included
// (NexttermyLesson, ClassroomNextlesoon, GetTeacherinvigilate, KsStuPaperlist ...).

#define PELXNewsService_RECORDS(RECORD, LIST, S)                                              \
    RECORD(S, PublicStruct)                                                                   \
    LIST(S, ArrayOfPublicStruct, PublicStruct, PELXNewsService_PublicStruct, addPublicStruct) \
    RECORD(S, GroupName)                                                                      \
    LIST(S, ArrayOfGroupName, GroupName, PELXNewsService_GroupName, addGroupName)             \
    RECORD(S, Prog)                                                                           \
    LIST(S, ArrayOfProg, Prog, PELXNewsService_Prog, addProg)

// The generic result row: 33 text columns and a nested list of rows. The member names are
// also the keys of rows cached as JSON, so they must not change.
#define PELXNewsService_PublicStruct_FIELDS(F)   \
    F(myPs, PELXNewsService_ArrayOfPublicStruct) \
    F(Id_, Text) /* element "Id" */              \
    F(XiaoLi_JieCi, Text)                        \
    F(XiaoLi_ShiJian, Text)                      \
    F(XiaoLi_XueNian, Text)                      \
    F(XiaoLi_Count, Text)                        \
    F(XiaoLi_TermStart, Text)                    \
    F(Kcid, Text)                                \
    F(Occupancy, Text)                           \
    F(Lesson, Text)                              \
    F(Teacher, Text)                             \
    F(TeacherId, Text)                           \
    F(Classroom, Text)                           \
    F(Week, Text)                                \
    F(Begintime, Text)                           \
    F(Endtime, Text)                             \
    F(Bid, Text)                                 \
    F(Bname, Text)                               \
    F(Weeknum, Text)                             \
    F(State, Text)                               \
    F(Qdztid, Text)                              \
    F(Extend1, Text)                             \
    F(Extend2, Text)                             \
    F(Extend3, Text)                             \
    F(Extend4, Text)                             \
    F(Extend5, Text)                             \
    F(Extend6, Text)                             \
    F(Extend7, Text)                             \
    F(Extend8, Text)                             \
    F(Extend9, Text)                             \
    F(Extend10, Text)                            \
    F(Extend11, Text)                            \
    F(Extend12, Text)                            \
    F(Extend13, Text)

// A row of the department telephone directory (also cached as JSON under these names).
#define PELXNewsService_GroupName_FIELDS(F) \
    F(bname, Text)                          \
    F(bid, Number)                          \
    F(intr, Text)

// A row of the student search.
#define PELXNewsService_Prog_FIELDS(F) \
    F(mc, Text)                        \
    F(lb, Text)                        \
    F(zh, Text)                        \
    F(sfyx, Text)                      \
    F(djksyq, Text)                    \
    F(mxdx, Text)                      \
    F(xzdx, Text)                      \
    F(bz, Text)                        \
    F(sfbk, Text)                      \
    F(lname, Text)                     \
    F(lid, Text)                       \
    F(describe, Text)                  \
    F(ch, Number)                      \
    F(sfzh, Text)                      \
    F(sfjf, Text)                      \
    F(yzkzh, Text)                     \
    F(ydjc, Text)                      \
    F(yddg, Text)                      \
    F(blcjlx, Text)

// The group headings inside the list are block comments because the backslashes join all its lines
// into one before comments are removed; a double-slash comment would swallow every row after it.
// The state queries come in pairs whose results differ: DmStuGetState and JzStuGetState answer a
// text, DmTeaGetState and JzTeaGetState a list of rows, so student and teacher code cannot share a
// reader.
#define PELXNewsService_OPERATIONS(OP, S)                                     \
    /* roll call */                                                           \
    OP(S, REQ, GetDmScheduList, PELXNewsService_ArrayOfPublicStruct)          \
    OP(S, REQ, GetqdAuthCode, PELXNewsService_ArrayOfPublicStruct)            \
    OP(S, REQ, DmStuGetState, Text)                                           \
    OP(S, REQ, DmTeaGetState, PELXNewsService_ArrayOfPublicStruct)            \
    OP(S, REQ, Checkin_stu, Text)                                             \
    OP(S, REQ, CloseDmqd, Text)                                               \
    OP(S, REQ, DmStatistics, Text)                                            \
    OP(S, REQ, Checkin_dm_plqd, Text)                                         \
    OP(S, REQ, DmResign, PELXNewsService_ArrayOfPublicStruct)                 \
    OP(S, REQ, GetUnsignedStu, PELXNewsService_ArrayOfPublicStruct)           \
    /* lecture check-in */                                                    \
    OP(S, REQ, GetJzlb, PELXNewsService_ArrayOfPublicStruct)                  \
    OP(S, REQ, GetjzAuthCode, PELXNewsService_ArrayOfPublicStruct)            \
    OP(S, REQ, JzStuGetState, Text)                                           \
    OP(S, REQ, JzTeaGetState, PELXNewsService_ArrayOfPublicStruct)            \
    OP(S, REQ, jz_checkin, Text)                                              \
    OP(S, REQ, CloseJzqd, Text)                                               \
    OP(S, REQ, JzStatistics, Text)                                            \
    OP(S, REQ, JzResign, PELXNewsService_ArrayOfPublicStruct)                 \
    /* in-class quizzes */                                                    \
    OP(S, REQ, GetKsScheduList, PELXNewsService_ArrayOfPublicStruct)          \
    OP(S, REQ, KsStuPaperlist, PELXNewsService_ArrayOfPublicStruct)           \
    OP(S, REQ, KsStuSubjectlist, PELXNewsService_ArrayOfPublicStruct)         \
    OP(S, REQ, KsStuAnswerCommit, Text)                                       \
    OP(S, REQ, KsTeaPaperList, PELXNewsService_ArrayOfPublicStruct)           \
    OP(S, REQ, KsTeaPaperGetState, PELXNewsService_ArrayOfPublicStruct)       \
    OP(S, REQ, KsTeaCreateauthcode, PELXNewsService_ArrayOfPublicStruct)      \
    OP(S, REQ, KsEnd, Text)                                                   \
    OP(S, REQ, KsTeaUncommittedList, PELXNewsService_ArrayOfPublicStruct)     \
    OP(S, REQ, KsTeaStudentBk, Text)                                          \
    /* calendar, guide, news, timetable, records, classrooms */               \
    OP(S, REQ, GetSchoolCalendar, PELXNewsService_ArrayOfPublicStruct)        \
    OP(S, REQ, GetWorkGuid, PELXNewsService_ArrayOfPublicStruct)              \
    OP(S, REQ, GetNewsDetail, Text)                                           \
    OP(S, REQ, GetNewsList, PELXNewsService_ArrayOfPublicStruct)              \
    OP(S, REQ, GetScheduleList, PELXNewsService_ArrayOfPublicStruct)          \
    OP(S, REQ, Exam, PELXNewsService_ArrayOfPublicStruct)                     \
    OP(S, REQ, Mark, PELXNewsService_ArrayOfPublicStruct)                     \
    OP(S, REQ, GetMyGrades, PELXNewsService_ArrayOfPublicStruct)              \
    OP(S, REQ, GetCampus, PELXNewsService_ArrayOfPublicStruct)                \
    OP(S, REQ, ClassroomMorning, PELXNewsService_ArrayOfPublicStruct)         \
    OP(S, REQ, ClassroomAfternoon, PELXNewsService_ArrayOfPublicStruct)       \
    OP(S, REQ, ClassroomNight, PELXNewsService_ArrayOfPublicStruct)           \
    OP(S, REQ, ClassroomDay, PELXNewsService_ArrayOfPublicStruct)             \
    OP(S, REQ, ClassroomNextday, PELXNewsService_ArrayOfPublicStruct)         \
    OP(S, REQ, ClassroomNextlesoon, PELXNewsService_ArrayOfPublicStruct)      \
    OP(S, REQ, StudyState, PELXNewsService_ArrayOfPublicStruct)               \
    OP(S, REQ, NexttermyLesson, PELXNewsService_ArrayOfPublicStruct)          \
    OP(S, REQ, GetDeptPhoneByPage_S, PELXNewsService_ArrayOfGroupName)        \
    OP(S, REQ, Sec, PELXNewsService_ArrayOfPublicStruct)                      \
    OP(S, REQ, GetTodayList, PELXNewsService_ArrayOfPublicStruct)             \
    /* teacher queries */                                                     \
    OP(S, REQ, TeacherSec, PELXNewsService_ArrayOfPublicStruct)               \
    OP(S, REQ, GetTeacherNextLesson, PELXNewsService_ArrayOfPublicStruct)     \
    OP(S, REQ, GetTeacherinvigilate, PELXNewsService_ArrayOfPublicStruct)     \
    OP(S, REQ, GetTeacherNextTermLesson, PELXNewsService_ArrayOfPublicStruct) \
    OP(S, REQ, GetTeacherWorkHour, PELXNewsService_ArrayOfPublicStruct)       \
    OP(S, REQ, Getjiaopingxinxi, PELXNewsService_ArrayOfPublicStruct)         \
    OP(S, REQ, GetTeacherTermLesson, PELXNewsService_ArrayOfPublicStruct)     \
    OP(S, REQ, GetTeachExamPlan, PELXNewsService_ArrayOfPublicStruct)         \
    /* student search, progress, test */                                      \
    OP(S, REQ, SearchStudent, PELXNewsService_ArrayOfProg)                    \
    OP(S, REQ, GetLessonProgressList, PELXNewsService_ArrayOfPublicStruct)    \
    OP(S, REQ, Ceshi, PELXNewsService_ArrayOfPublicStruct)

// Request fields. In roll call, lecture check-in and quizzes the user id travels as
// text; everywhere else as a number.

#define PELXNewsService_GetDmScheduList_FIELDS(F) F(umcid, Text)
// Sends names together with ids, eight texts in all. The user id goes under teacher_id here, not
// under umcid as in the other roll-call requests that carry one. Since every field is a text, an
// id and a name put in each other's place would not be noticed by the compiler.
#define PELXNewsService_GetqdAuthCode_FIELDS(F) \
    F(lesson_id, Text)                          \
    F(lesson_name, Text)                        \
    F(jxb_id, Text)                             \
    F(jxb_name, Text)                           \
    F(teacher_id, Text)                         \
    F(teacher_name, Text)                       \
    F(jc, Text)                                 \
    F(dd, Text)
// No single id names the lesson here: it is picked out by kcid, bid, weeknum, week, jieci and xnxq
// together, so a caller needs all of them at hand. weeknum and week are separate elements.
#define PELXNewsService_DmStuGetState_FIELDS(F) \
    F(umcid, Text)                              \
    F(kcid, Text)                               \
    F(bid, Text)                                \
    F(weeknum, Text)                            \
    F(week, Text)                               \
    F(jieci, Text)                              \
    F(xnxq, Text)
// Takes over the student query's seven fields by passing F on, so an edit to that list changes
// both requests. The element names are shared, but the answer is a list of rows and not a text.
#define PELXNewsService_DmTeaGetState_FIELDS(F) PELXNewsService_DmStuGetState_FIELDS(F)
// PublicStruct has a Qdztid column, so an answered row can supply the qdztid sent here. jz_checkin
// has the same three fields in the same order, but it belongs to the lecture check-in, so the
// operation name decides which kind of check-in is made.
#define PELXNewsService_Checkin_stu_FIELDS(F) \
    F(authcode, Text)                         \
    F(qdztid, Text)                           \
    F(umcid, Text)
// The second field is qdid here and in DmStatistics, while the lecture counterparts CloseJzqd and
// JzStatistics send qdztid. Code shared between the two groups has to choose the element by
// operation.
#define PELXNewsService_CloseDmqd_FIELDS(F) F(umcid, Text) F(qdid, Text)
#define PELXNewsService_DmStatistics_FIELDS(F) F(umcid, Text) F(qdid, Text)
// studentlist is one text for the whole list, so the caller joins the entries beforehand in the
// form the server expects. The last field is spelled qd_tid, different from both qdid and qdztid
// in the neighbouring requests.
#define PELXNewsService_Checkin_dm_plqd_FIELDS(F) \
    F(umcid, Text)                                \
    F(studentlist, Text)                          \
    F(qd_tid, Text)
// Sends no user id, only qdztid, and answers rows where CloseDmqd answers a text.
#define PELXNewsService_DmResign_FIELDS(F) F(qdztid, Text)
// Adds bjbh to the user id and qdztid. The answer is the generic row list, so an empty list has to
// be handled as a normal result.
#define PELXNewsService_GetUnsignedStu_FIELDS(F) \
    F(umcid, Text)                               \
    F(qdztid, Text)                              \
    F(bjbh, Text)

#define PELXNewsService_GetJzlb_FIELDS(F) F(umcid, Text)
// Far shorter than GetqdAuthCode: the lecture is named by jzbh alone, and the same two fields
// serve both lecture state queries.
#define PELXNewsService_GetjzAuthCode_FIELDS(F) F(umcid, Text) F(jzbh, Text)
#define PELXNewsService_JzStuGetState_FIELDS(F) F(umcid, Text) F(jzbh, Text)
#define PELXNewsService_JzTeaGetState_FIELDS(F) F(umcid, Text) F(jzbh, Text)
#define PELXNewsService_jz_checkin_FIELDS(F) \
    F(authcode, Text)                        \
    F(qdztid, Text)                          \
    F(umcid, Text)
// Uses qdztid, as jz_checkin and JzResign do, so one value can be carried through the later
// lecture calls.
#define PELXNewsService_CloseJzqd_FIELDS(F) F(umcid, Text) F(qdztid, Text)
#define PELXNewsService_JzStatistics_FIELDS(F) F(umcid, Text) F(qdztid, Text)
#define PELXNewsService_JzResign_FIELDS(F) F(qdztid, Text)

#define PELXNewsService_GetKsScheduList_FIELDS(F) F(umcid, Text)
// jxbcode is one of several close spellings in the quiz requests: KsTeaCreateauthcode sends jxbid
// and KsTeaStudentBk sends jxb_code. Each is a different element to the server.
#define PELXNewsService_KsStuPaperlist_FIELDS(F) F(umcid, Text) F(jxbcode, Text)
// Takes a paperid, so the paper has to be known first; KsStuPaperlist is the call that answers a
// student's list of papers.
#define PELXNewsService_KsStuSubjectlist_FIELDS(F) F(umcid, Text) F(paperid, Text)
// The answers travel as one text in ps, although PublicStruct has a nested list named myPs; the
// caller has to write them out as a string first. The member is id_, while the element has no
// underscore.
#define PELXNewsService_KsStuAnswerCommit_FIELDS(F) \
    F(ps, Text)                                     \
    F(umcid, Text)                                  \
    F(verifycode, Text)                             \
    F(id_, Text) /* element "id" */
#define PELXNewsService_KsTeaPaperList_FIELDS(F) F(umcid, Text)
// Writes bid in lower case, while KsTeaCreateauthcode, KsEnd and KsTeaStudentBk write Bid. XML
// treats these as two different names, so the capital has to be kept as it stands in each request.
#define PELXNewsService_KsTeaPaperGetState_FIELDS(F) \
    F(umcid, Text)                                   \
    F(bid, Text)                                     \
    F(jxbcode, Text)
// Four texts that do not reveal a swap: Bid, jxbid and tpid are all ids of the same kind to the
// compiler. tpid is also the only field of KsTeaUncommittedList.
#define PELXNewsService_KsTeaCreateauthcode_FIELDS(F) \
    F(umcid, Text)                                    \
    F(Bid, Text)                                      \
    F(jxbid, Text)                                    \
    F(tpid, Text)
#define PELXNewsService_KsEnd_FIELDS(F) F(umcid, Text) F(Bid, Text)
#define PELXNewsService_KsTeaUncommittedList_FIELDS(F) F(tpid, Text)
// The user id comes last here, not first as in the other teacher requests of the quiz group that
// carry one. studentlist is again a single text, and expiretime is a text too, so the caller does
// the formatting of both.
#define PELXNewsService_KsTeaStudentBk_FIELDS(F) \
    F(studentlist, Text)                         \
    F(Bid, Text)                                 \
    F(expiretime, Text)                          \
    F(jxb_code, Text)                            \
    F(umcid, Text)

// Deliberately empty: the operation is still marked REQ, so it has a request record with no
// fields, unlike the main service's UpdatePass, which is marked NOREQ. Without this line the
// pasted macro name would stay unexpanded and the build would break.
#define PELXNewsService_GetSchoolCalendar_FIELDS(F)
// The user id is not sent; role is the only thing about the user that the server gets from these
// fields, so the caller has to supply it.
#define PELXNewsService_GetWorkGuid_FIELDS(F) F(page, Number) F(role, Text)
// Spelled newsid here and news_id in GetNewsList. This operation answers the detail as one text,
// while the list answers rows, whose Id_ column is a text and needs converting before it can be
// sent as this number.
#define PELXNewsService_GetNewsDetail_FIELDS(F) F(newsid, Number)
#define PELXNewsService_GetNewsList_FIELDS(F) F(news_id, Number) F(topnum, Number)
// From here on umcid is a number, so a caller that keeps the id as text for roll call has to
// convert it. An id with leading zeros would not survive: 0012 becomes 12.
#define PELXNewsService_GetScheduleList_FIELDS(F) F(umcid, Number) F(type, Text)
#define PELXNewsService_Exam_FIELDS(F) F(umcid, Number)
#define PELXNewsService_Mark_FIELDS(F) F(umcid, Number)
#define PELXNewsService_GetMyGrades_FIELDS(F) F(umcid, Number)
#define PELXNewsService_GetCampus_FIELDS(F) F(umcid, Number)
// The six classroom operations have identical fields and answer the same row list. The period
// asked for is given by the operation name alone, so picking the wrong one yields a valid answer
// for another time. Each has its own macro, and a new field would have to be added six times.
#define PELXNewsService_ClassroomMorning_FIELDS(F) F(umcid, Number) F(jsmc, Text)
#define PELXNewsService_ClassroomAfternoon_FIELDS(F) F(umcid, Number) F(jsmc, Text)
#define PELXNewsService_ClassroomNight_FIELDS(F) F(umcid, Number) F(jsmc, Text)
#define PELXNewsService_ClassroomDay_FIELDS(F) F(umcid, Number) F(jsmc, Text)
#define PELXNewsService_ClassroomNextday_FIELDS(F) F(umcid, Number) F(jsmc, Text)
#define PELXNewsService_ClassroomNextlesoon_FIELDS(F) F(umcid, Number) F(jsmc, Text)
// Sends only the numeric user id. The main service's GetStudyState sends a text, bjdm, and answers
// a text, so the two are not interchangeable in spite of their names.
#define PELXNewsService_StudyState_FIELDS(F) F(umcid, Number)
#define PELXNewsService_NexttermyLesson_FIELDS(F) F(umcid, Number)
// The one operation here that answers GroupName rows. The main service's getDeptPhoneByPage_S asks
// by mcid where this asks by umcid, and it differs in the case of its first letter.
#define PELXNewsService_GetDeptPhoneByPage_S_FIELDS(F) F(umcid, Number) F(page, Number)
#define PELXNewsService_Sec_FIELDS(F) F(umcid, Number)
#define PELXNewsService_GetTodayList_FIELDS(F) F(umcid, Number)

// The eight teacher queries send the same single number and answer the same row type, so only the
// operation name tells them apart. A reader has to know which query it serves to know which
// columns to expect.
#define PELXNewsService_TeacherSec_FIELDS(F) F(umcid, Number)
#define PELXNewsService_GetTeacherNextLesson_FIELDS(F) F(umcid, Number)
#define PELXNewsService_GetTeacherinvigilate_FIELDS(F) F(umcid, Number)
#define PELXNewsService_GetTeacherNextTermLesson_FIELDS(F) F(umcid, Number)
#define PELXNewsService_GetTeacherWorkHour_FIELDS(F) F(umcid, Number)
#define PELXNewsService_Getjiaopingxinxi_FIELDS(F) F(umcid, Number)
#define PELXNewsService_GetTeacherTermLesson_FIELDS(F) F(umcid, Number)
#define PELXNewsService_GetTeachExamPlan_FIELDS(F) F(umcid, Number)

// The id is called mcid here, not umcid as in the other requests of this service that carry a user
// id under either name. The fields equal those of the main service's SearchStudent, but the rows
// are this service's Prog with its 19 fields.
#define PELXNewsService_SearchStudent_FIELDS(F) \
    F(mcid, Number)                             \
    F(type, Text)                               \
    F(xh_or_xm, Text)
// Asks by kcid and sends no user id. kcid is a text, as the Kcid column of PublicStruct is, so a
// value from a row can be sent back unchanged.
#define PELXNewsService_GetLessonProgressList_FIELDS(F) F(kcid, Text)
// Empty for the same reason as GetSchoolCalendar: a request without fields still needs its macro.
#define PELXNewsService_Ceshi_FIELDS(F)

// Every operation of the news and teaching service: its records, its calls, what goes out
// and what is read back, checked against the service's operation list typed out by hand.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "soap/core/SoapNamespaceRegistry.h"
#include "soap/news/PELXNewsService.h"
#include "support/http/FakeHttpServer.h"
#include "support/soap/OperationTable.h"

namespace {

using testsupport::ListedField;
using testsupport::ListedOperation;

// The third member of a list entry gives the result kind: either the word "text" or the name of an
// array class such as this one. GetDeptPhoneByPage_S and SearchStudent name array classes of their
// own, so a row result is not a reason to put kRows in a new entry unchecked.
const char* const kRows = "PELXNewsService_ArrayOfPublicStruct";
// The same parameter is text in the earlier entries, up to KsTeaStudentBk, and a number from
// GetScheduleList on. The two constants keep that difference visible; using one for the other
// changes the expected field type.
const ListedField kUmcidText{"umcid", "text"};
const ListedField kUmcidNumber{"umcid", "number"};

// The service's operation list, in binding order.
const std::vector<ListedOperation>& listedOperations() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid between tests. Spelling and field order are part of what is expected:
    // KsTeaPaperGetState has "bid" where KsTeaCreateauthcode has "Bid", and umcid comes last in
    // Checkin_stu but first in CloseDmqd. Don't even them out. Empty braces, as in
    // GetSchoolCalendar and Ceshi, list an operation without parameters. KsStuAnswerCommit has the
    // one field with a third string, "id" beside "id_".
    static const std::vector<ListedOperation> ops = {
        {"GetDmScheduList", {kUmcidText}, kRows},
        {"GetqdAuthCode",
         {{"lesson_id", "text"},
          {"lesson_name", "text"},
          {"jxb_id", "text"},
          {"jxb_name", "text"},
          {"teacher_id", "text"},
          {"teacher_name", "text"},
          {"jc", "text"},
          {"dd", "text"}},
         kRows},
        {"DmStuGetState",
         {kUmcidText,
          {"kcid", "text"},
          {"bid", "text"},
          {"weeknum", "text"},
          {"week", "text"},
          {"jieci", "text"},
          {"xnxq", "text"}},
         "text"},
        {"DmTeaGetState",
         {kUmcidText,
          {"kcid", "text"},
          {"bid", "text"},
          {"weeknum", "text"},
          {"week", "text"},
          {"jieci", "text"},
          {"xnxq", "text"}},
         kRows},
        {"Checkin_stu", {{"authcode", "text"}, {"qdztid", "text"}, kUmcidText}, "text"},
        {"CloseDmqd", {kUmcidText, {"qdid", "text"}}, "text"},
        {"DmStatistics", {kUmcidText, {"qdid", "text"}}, "text"},
        {"Checkin_dm_plqd", {kUmcidText, {"studentlist", "text"}, {"qd_tid", "text"}}, "text"},
        {"DmResign", {{"qdztid", "text"}}, kRows},
        {"GetUnsignedStu", {kUmcidText, {"qdztid", "text"}, {"bjbh", "text"}}, kRows},
        {"GetJzlb", {kUmcidText}, kRows},
        {"GetjzAuthCode", {kUmcidText, {"jzbh", "text"}}, kRows},
        {"JzStuGetState", {kUmcidText, {"jzbh", "text"}}, "text"},
        {"JzTeaGetState", {kUmcidText, {"jzbh", "text"}}, kRows},
        {"jz_checkin", {{"authcode", "text"}, {"qdztid", "text"}, kUmcidText}, "text"},
        {"CloseJzqd", {kUmcidText, {"qdztid", "text"}}, "text"},
        {"JzStatistics", {kUmcidText, {"qdztid", "text"}}, "text"},
        {"JzResign", {{"qdztid", "text"}}, kRows},
        {"GetKsScheduList", {kUmcidText}, kRows},
        {"KsStuPaperlist", {kUmcidText, {"jxbcode", "text"}}, kRows},
        {"KsStuSubjectlist", {kUmcidText, {"paperid", "text"}}, kRows},
        {"KsStuAnswerCommit", {{"ps", "text"}, kUmcidText, {"verifycode", "text"}, {"id_", "text", "id"}}, "text"},
        {"KsTeaPaperList", {kUmcidText}, kRows},
        {"KsTeaPaperGetState", {kUmcidText, {"bid", "text"}, {"jxbcode", "text"}}, kRows},
        {"KsTeaCreateauthcode", {kUmcidText, {"Bid", "text"}, {"jxbid", "text"}, {"tpid", "text"}}, kRows},
        {"KsEnd", {kUmcidText, {"Bid", "text"}}, "text"},
        {"KsTeaUncommittedList", {{"tpid", "text"}}, kRows},
        {"KsTeaStudentBk",
         {{"studentlist", "text"}, {"Bid", "text"}, {"expiretime", "text"}, {"jxb_code", "text"}, kUmcidText},
         "text"},
        {"GetSchoolCalendar", {}, kRows},
        {"GetWorkGuid", {{"page", "number"}, {"role", "text"}}, kRows},
        {"GetNewsDetail", {{"newsid", "number"}}, "text"},
        {"GetNewsList", {{"news_id", "number"}, {"topnum", "number"}}, kRows},
        {"GetScheduleList", {kUmcidNumber, {"type", "text"}}, kRows},
        {"Exam", {kUmcidNumber}, kRows},
        {"Mark", {kUmcidNumber}, kRows},
        {"GetMyGrades", {kUmcidNumber}, kRows},
        {"GetCampus", {kUmcidNumber}, kRows},
        {"ClassroomMorning", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"ClassroomAfternoon", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"ClassroomNight", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"ClassroomDay", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"ClassroomNextday", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"ClassroomNextlesoon", {kUmcidNumber, {"jsmc", "text"}}, kRows},
        {"StudyState", {kUmcidNumber}, kRows},
        {"NexttermyLesson", {kUmcidNumber}, kRows},
        {"GetDeptPhoneByPage_S", {kUmcidNumber, {"page", "number"}}, "PELXNewsService_ArrayOfGroupName"},
        {"Sec", {kUmcidNumber}, kRows},
        {"GetTodayList", {kUmcidNumber}, kRows},
        {"TeacherSec", {kUmcidNumber}, kRows},
        {"GetTeacherNextLesson", {kUmcidNumber}, kRows},
        {"GetTeacherinvigilate", {kUmcidNumber}, kRows},
        {"GetTeacherNextTermLesson", {kUmcidNumber}, kRows},
        {"GetTeacherWorkHour", {kUmcidNumber}, kRows},
        {"Getjiaopingxinxi", {kUmcidNumber}, kRows},
        {"GetTeacherTermLesson", {kUmcidNumber}, kRows},
        {"GetTeachExamPlan", {kUmcidNumber}, kRows},
        {"SearchStudent", {{"mcid", "number"}, {"type", "text"}, {"xh_or_xm", "text"}}, "PELXNewsService_ArrayOfProg"},
        {"GetLessonProgressList", {{"kcid", "text"}}, kRows},
        {"Ceshi", {}, kRows},
    };
    return ops;
}

// No function argument mentions Binding, so the compiler cannot deduce it and callers have to name
// it, as in offeredOperations<PELXNewsServiceSoapBinding>().
template <class Binding>
std::vector<testsupport::OfferedOperation<Binding>> offeredOperations() {
    // The macro itself declares the vector called offered, which the next line returns; the name
    // passed here and the returned name must stay the same.
    SOAP_TEST_OFFERED(PELXNewsService, offered)
    return offered;
}

// Prefix, binding name, SOAP version, path and time-out in seconds, in that order. The path has
// "/key/" in small letters while the default address checked in the last test ends in
// "/KEY/PELXNewsService.asmx"; the two are written separately, so a change to one does not carry
// over to the other.
const testsupport::ServiceUnderTest kNewsService{"PELXNewsService", "PELXNewsServiceSoapBinding",
                                                 soap::SoapVersion::Soap11, "/key/PELXNewsService.asmx", 10.0};

}  // namespace

TEST(NewsServiceOperations, RecordsAndResultKindsFollowTheOperationList) {
    // Counting first makes an entry lost from the typed list show up as a plain wrong number, and
    // the ASSERT leaves the test before any comparison runs. Adding or removing an operation means
    // changing this number together with the list.
    ASSERT_EQ(listedOperations().size(), 59u);
    // The left side comes from the binding through the macro and the right side is typed by hand.
    // Filling one from the other would leave the comparison with nothing to prove.
    testsupport::expectTableMatchesList(offeredOperations<PELXNewsServiceSoapBinding>(), listedOperations(),
                                        "PELXNewsService");
}

// Each operation, blocking and then non-blocking, against a server: the action and the
// Body that go out, and the response element that is read back.
TEST(NewsServiceOperations, EveryOperationGoesOutAndComesBack) {
    testsupport::expectEveryOperationGoesOutAndComesBack(offeredOperations<PELXNewsServiceSoapBinding>(),
                                                         listedOperations(), kNewsService);
}

TEST(NewsServiceOperations, ServiceClassMakesBindingsOnTheDefaultAddress) {
    auto binding = PELXNewsService::PELXNewsServiceSoapBinding();
    // Has to be an ASSERT: the lines below dereference both the binding and its address, and a
    // null in either must end the test here. The && checks the pointer before the address is asked
    // for.
    ASSERT_TRUE(binding && binding->address());
    EXPECT_EQ(binding->address()->substr(0, 7), "http://");
    // ends_with compares case, so "/key/" would not pass here. The host in front of the path is
    // left unchecked.
    EXPECT_TRUE(binding->address()->ends_with("/KEY/PELXNewsService.asmx"));
    EXPECT_EQ(binding->defaultTimeout(), 10.0);
    EXPECT_FALSE(binding->logXMLInOut());
    EXPECT_FALSE(binding->cookies());
    // The registry is one shared instance, asked here after the binding has been made. It must map
    // the service's namespace to the same prefix that kNewsService carries.
    EXPECT_EQ(SoapNamespaceRegistry::sharedInstance().prefixForNamespace(soap::kServiceNamespaceURI),
              "PELXNewsService");
    EXPECT_EQ(SoapNamespaceRegistry::sharedInstance().prefixForNamespace("http://www.w3.org/2001/XMLSchema"), "xsd");
}

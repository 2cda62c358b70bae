// The course-registration, exam-deferral, project-registration and course-selection clients
// against their operation lists typed out by hand: every operation goes out and comes back,
// every failure carries the binding's own domain, each waits its own time-out, and each
// writes the console lines its service keeps.
#include <gtest/gtest.h>

#include "platform/foundation/Log.h"
#include "soap/selection/PELXBmService.h"
#include "soap/selection/PELXHksqService.h"
#include "soap/selection/PELXMutualService.h"
#include "soap/selection/Xkbm.h"
#include "support/soap/OperationTable.h"

using testsupport::Answer;
using testsupport::ListedField;
using testsupport::ListedOperation;
using testsupport::ServiceUnderTest;

namespace {

// In these four lists umcid is text wherever it occurs, unlike the news service, where some
// operations take it as a number. The project service takes mcid, a number, and the
// course-selection service mostly takes xh.
const ListedField kUmcid{"umcid", "text"};
const ListedField kXh{"xh", "text"};
const char* const kCourseRows = "PELXMutualService_ArrayOfProg_XK";
const char* const kProjects = "PELXBmService_ArrayOfProg";

// The time-out given here is the one the silence test expects, the version picks the content type
// of the answers, and the path is where the test server queues them.
const ServiceUnderTest kXkbm{"Xkbm", "XkbmSoapBinding", soap::SoapVersion::Soap11, "/KEY/PelxXkbmService.asmx", 10.0};
const ServiceUnderTest kHksq{"PELXHksqService", "PELXHksqServiceSoapBinding", soap::SoapVersion::Soap11,
                             "/KEY/PelxhksqService.asmx", 10.0};
// Stands apart from the other three: it waits 30 seconds instead of 10 and writes no console
// lines. Its path here also differs from the class's default address, which ends in
// "/pelxwebservice/pelxbmservice.asmx", so neither can be derived from the other.
const ServiceUnderTest kBm{"PELXBmService", "PELXBmServiceSoapBinding", soap::SoapVersion::Soap12,
                           "/Key/PELXBmService.asmx", 30.0};
const ServiceUnderTest kMutual{"PELXMutualService", "PELXMutualServiceSoapBinding", soap::SoapVersion::Soap12,
                               "/Key/PELXMutualService.asmx", 10.0};

const std::vector<ListedOperation>& xkbmOperations() {
    // Paging fields are text in Kxkc and Yxkc, while Hkdq_Kclb below lists the same names as
    // numbers. The types belong to the single service and should not be copied across lists.
    static const std::vector<ListedOperation> ops = {
        {"Kxkc", {kUmcid, {"type", "text"}, {"xklb", "text"}, {"pagenow", "text"}, {"pagesize", "text"}}, "text"},
        {"Yxkc", {kUmcid, {"type", "text"}, {"xklb", "text"}, {"pagenow", "text"}, {"pagesize", "text"}}, "text"},
        {"Xkbm_tx", {kUmcid, {"type", "text"}, {"kcid", "text"}, {"sfkt", "number"}}, "text"},
        {"Cxbm_bmsjkz", {kUmcid}, "text"},
        {"Cxbm_tjxq", {kUmcid, {"id_", "text", "id"}, {"bmzt", "text"}}, "text"},
        {"Xk_xfyq", {kUmcid}, "text"},
        {"Xk_xktj",
         {kUmcid,
          {"xsid", "text"},
          {"xkjdid", "text"},
          {"kxkcid", "text"},
          {"yx", "number"},
          {"xx", "number"},
          {"clfs", "number"}},
         "text"},
        {"kjbm_tjxq",
         {kUmcid, {"sjid", "text"}, {"xsid", "text"}, {"kslx", "text"}, {"pxlx", "text"}, {"lxdh", "text"}},
         "text"},
    };
    return ops;
}

const std::vector<ListedOperation>& hksqOperations() {
    // Hkdq_DelDss takes the fields of Hkdq_Kclb with ksqid put in after umcid. The first operation
    // begins with Hksq_ and the others with Hkdq_; both spellings are expected as they stand.
    static const std::vector<ListedOperation> ops = {
        {"Hksq_hdmcshzt", {kUmcid, {"xnxq", "text"}}, "text"},
        {"Hkdq_Kclb",
         {kUmcid,
          {"xnxq", "text"},
          {"cjid", "text"},
          {"dmmc", "text"},
          {"kcmc", "text"},
          {"pagenow", "number"},
          {"pagesize", "number"}},
         "text"},
        {"Hkdq_Tjsq", {kUmcid, {"ksqid", "text"}, {"hkyy", "text"}}, "text"},
        {"Hkdq_DelDss",
         {kUmcid,
          {"ksqid", "text"},
          {"xnxq", "text"},
          {"cjid", "text"},
          {"dmmc", "text"},
          {"kcmc", "text"},
          {"pagenow", "number"},
          {"pagesize", "number"}},
         "text"},
    };
    return ops;
}

const std::vector<ListedOperation>& bmOperations() {
    static const std::vector<ListedOperation> ops = {
        {"studentBMView", {{"mcid", "number"}, {"pagenow", "number"}}, kProjects},
        {"studentBMDO", {{"mcid", "number"}, {"lBox", "text"}}, ""},
        {"studentBMOK", {{"mcid", "number"}}, kProjects},
    };
    return ops;
}

const std::vector<ListedOperation>& mutualOperations() {
    // The page field is pagenum here, not pagenow, and XK_XxkCourseDo takes xkkhlbox where its
    // neighbours take xkkh.
    static const std::vector<ListedOperation> ops = {
        {"XK_GetTykCourseTo", {kXh, {"pagenum", "text"}}, kCourseRows},
        {"XK_TykCourseDo", {kXh, {"xkkh", "text"}}, "text"},
        {"XK_GetTykCourseOk", {kXh}, kCourseRows},
        {"XK_TykCourseExDo", {kXh, {"xkkh", "text"}}, "text"},
        {"XK_GetXxkCourseTo", {kXh, {"week", "text"}, {"pagenum", "text"}}, kCourseRows},
        {"XK_GETKCJJ", {{"kcdm", "text"}}, "text"},
        {"XK_XxkCourseDo", {kXh, {"xkkhlbox", "text"}}, "text"},
        {"XK_GetXxkCourseOk", {kXh}, kCourseRows},
        {"XK_XxkCourseExDo", {kXh, {"xkkh", "text"}}, "text"},
    };
    return ops;
}

// Four functions of the same shape follow, one for each service, because the service is written
// into the macro call as a name. Binding appears in no argument, so callers must spell it out.
template <class Binding>
std::vector<testsupport::OfferedOperation<Binding>> xkbmOffered() {
    SOAP_TEST_OFFERED(Xkbm, offered)
    return offered;
}
template <class Binding>
std::vector<testsupport::OfferedOperation<Binding>> hksqOffered() {
    SOAP_TEST_OFFERED(PELXHksqService, offered)
    return offered;
}
template <class Binding>
std::vector<testsupport::OfferedOperation<Binding>> bmOffered() {
    SOAP_TEST_OFFERED(PELXBmService, offered)
    return offered;
}
template <class Binding>
std::vector<testsupport::OfferedOperation<Binding>> mutualOffered() {
    SOAP_TEST_OFFERED(PELXMutualService, offered)
    return offered;
}

// One call of each service, for the cases every operation shares.
testsupport::Response xkbmCall(const std::string& url) {
    XkbmSoapBinding b(url);
    // Logging is switched on before the call, since the console test compares the lines this very
    // call writes. The parameter record is passed with no field set. The binding lives only for
    // this call, so no setting carries over to the next.
    b.setLogXMLInOut(true);
    return b.KxkcUsingParameters(std::make_shared<Xkbm_Kxkc>());
}
testsupport::Response hksqCall(const std::string& url) {
    PELXHksqServiceSoapBinding b(url);
    b.setLogXMLInOut(true);
    return b.Hkdq_TjsqUsingParameters(std::make_shared<PELXHksqService_Hkdq_Tjsq>());
}
testsupport::Response bmCall(const std::string& url) {
    PELXBmServiceSoapBinding b(url);
    // Logging is on here too, so the silence expected of this service comes from the service and
    // not from a switch left off.
    b.setLogXMLInOut(true);
    return b.studentBMDOUsingParameters(std::make_shared<PELXBmService_studentBMDO>());
}
testsupport::Response mutualCall(const std::string& url) {
    PELXMutualServiceSoapBinding b(url);
    b.setLogXMLInOut(true);
    return b.XK_GETKCJJUsingParameters(std::make_shared<PELXMutualService_XK_GETKCJJ>());
}

// Lets the shared tests run one loop over four unrelated binding classes: the plain function
// pointer hides the class, so each helper above must keep exactly this signature. The service is
// held by reference and has to outlive the entry, which the constants above do.
struct Client {
    const ServiceUnderTest& service;
    testsupport::Response (*call)(const std::string& url);
    const char* operation;  // the one call's operation
};
// The operation named must be the one its helper calls, because the console test builds the
// answer's response element from this name. Changing a helper's call means changing the string
// beside it.
const Client kClients[] = {{kXkbm, xkbmCall, "Kxkc"},
                           {kHksq, hksqCall, "Hkdq_Tjsq"},
                           {kBm, bmCall, "studentBMDO"},
                           {kMutual, mutualCall, "XK_GETKCJJ"}};

}  // namespace

TEST(SelectionServiceOperations, RecordsFollowTheirLists) {
    testsupport::expectTableMatchesList(xkbmOffered<XkbmSoapBinding>(), xkbmOperations(), "Xkbm");
    testsupport::expectTableMatchesList(hksqOffered<PELXHksqServiceSoapBinding>(), hksqOperations(), "PELXHksqService");
    testsupport::expectTableMatchesList(bmOffered<PELXBmServiceSoapBinding>(), bmOperations(), "PELXBmService");
    testsupport::expectTableMatchesList(mutualOffered<PELXMutualServiceSoapBinding>(), mutualOperations(),
                                        "PELXMutualService");
}

TEST(SelectionServiceOperations, EveryOperationGoesOutAndComesBack) {
    testsupport::expectEveryOperationGoesOutAndComesBack(xkbmOffered<XkbmSoapBinding>(), xkbmOperations(), kXkbm);
    testsupport::expectEveryOperationGoesOutAndComesBack(hksqOffered<PELXHksqServiceSoapBinding>(), hksqOperations(),
                                                         kHksq);
    testsupport::expectEveryOperationGoesOutAndComesBack(bmOffered<PELXBmServiceSoapBinding>(), bmOperations(), kBm);
    testsupport::expectEveryOperationGoesOutAndComesBack(mutualOffered<PELXMutualServiceSoapBinding>(),
                                                         mutualOperations(), kMutual);
}

TEST(SelectionServiceOperations, FailuresCarryEachBindingsDomains) {
    for (const auto& client : kClients) {
        // Names the binding in a failure message; without it a failure inside the loop would not
        // tell which of the four clients it belongs to.
        SCOPED_TRACE(client.service.bindingName);
        testsupport::expectFailuresInOwnDomains(client.service, client.call);
    }
}

TEST(SelectionServiceOperations, EachBindingWaitsItsOwnTimeOut) {
    for (const auto& client : kClients) {
        SCOPED_TRACE(client.service.bindingName);
        // The expected wait comes from the service constant: 30 seconds for the project service,
        // 10 for the others.
        testsupport::expectSilenceEndsAfterTheTimeout(client.service, client.call);
    }
}

// Success: the request's headers and body, the answer's status, headers and body. A refused
// type: the same up to the answer's headers, then the error, no body. Not XML: the five
// lines of a success and no error line. The project service writes nothing at all.
TEST(SelectionServiceOperations, ConsoleLinesInTheirOrder) {
    const std::vector<std::string> success{"OutputHeaders", "OutputBody", "ResponseStatus", "ResponseHeaders",
                                           "ResponseBody"};
    // Differs from the success list only in its last entry, where ResponseError takes the place of
    // ResponseBody.
    const std::vector<std::string> refused{"OutputHeaders", "OutputBody", "ResponseStatus", "ResponseHeaders",
                                           "ResponseError"};
    testsupport::FakeHttpServer server;
    for (const auto& client : kClients) {
        SCOPED_TRACE(client.service.bindingName);
        const bool silent = client.service.prefix == "PELXBmService";
        // Chosen by SOAP version, so that the first and third answers arrive with a type that fits
        // the client. Only the "text/html" answer is meant to be refused for its type.
        const std::string type = testsupport::contentTypeOf(client.service.version);
        const struct {
            Answer answer;
            // A reference to one of the two lists above, which therefore have to be declared
            // before the cases and outlive them.
            const std::vector<std::string>& lines;
        } cases[] = {
            {Answer::ok(testsupport::soapAnswer(client.service.version, client.operation, ""), type), success},
            {Answer::ok("<html><body>Server Error</body></html>", "text/html"), refused},
            {Answer::ok("not xml", type), success},
        };
        for (const auto& c : cases) {
            // One answer is queued for the one call that follows, so nothing is left over for the
            // next case on the shared server. Queue it before calling, as the call blocks until it
            // is answered.
            server.enqueueFor(client.service.path, c.answer);
            // Created afresh for each case and before the call, so it holds that call's lines and
            // none from the case before.
            fnd::LogCapture log;
            client.call(server.url(client.service.path));
            std::vector<std::string> heads;
            // Keeps only the label: "ResponseStatus: 200" would become "ResponseStatus". A line
            // without a colon is kept whole, because find then returns npos and substr runs to the
            // end.
            for (const auto& line : log.lines()) heads.push_back(line.substr(0, line.find(':')));
            // The empty vector is spelled out because bare braces cannot stand in a conditional
            // expression. The full log is printed only when the lists differ.
            EXPECT_EQ(heads, silent ? std::vector<std::string>{} : c.lines) << log.joined();
        }
    }
}

TEST(SelectionServiceOperations, ServiceClassesMakeBindingsOnTheirDefaultAddresses) {
    const struct {
        // Held as the common base type, so four different bindings fit in one array. Since a
        // unique_ptr cannot be copied, the loop below takes its elements by reference.
        std::unique_ptr<soap::BindingCore> binding;
        const char* path;
        double timeout;
    } cases[] = {
        {Xkbm::XkbmSoapBinding(), "/KEY/PelxXkbmService.asmx", 10},
        {PELXHksqService::PELXHksqServiceSoapBinding(), "/KEY/PelxhksqService.asmx", 10},
        {PELXBmService::PELXBmServiceSoapBinding(), "/pelxwebservice/pelxbmservice.asmx", 30},
        {PELXMutualService::PELXMutualServiceSoapBinding(), "/Key/PELXMutualService.asmx", 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // Guards the dereference on the next line. A missing address ends the whole test, so the
        // services after it are not checked in that run.
        ASSERT_TRUE(c.binding->address());
        EXPECT_TRUE(c.binding->address()->ends_with(c.path));
        EXPECT_EQ(c.binding->defaultTimeout(), c.timeout);
    }
}

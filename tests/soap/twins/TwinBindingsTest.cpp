// The nine twin bindings: each sends what its binding sends, logs as it logs and reads the
// same records, and differs only in its error domains and, for the first evaluation
// service, its time-out. Its cookies are its own, and its factory makes a new one each time.
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/Log.h"
#include "platform/net/Cookie.h"
#include "soap/evaluation/JXPC.h"
#include "soap/evaluation/PELXJxpcService.h"
#include "soap/main/PELXMainService.h"
#include "soap/main/PELXMainServiceV2.h"
#include "soap/news/PELXNewsService.h"
#include "soap/selection/PELXBmService.h"
#include "soap/selection/PELXHksqService.h"
#include "soap/selection/PELXMutualService.h"
#include "soap/selection/Xkbm.h"
#include "support/soap/OperationTable.h"

using testsupport::Answer;
using testsupport::Response;

namespace {

const std::string kPath = "/svc.asmx";

struct TwinSpec {
    std::string service;
    soap::SoapVersion version;
    double bindingTimeout, twinTimeout;
};

// The heads of the console lines a call wrote ("OutputBody", "ResponseBody", ...).
std::vector<std::string> linesOf(const std::function<void()>& call) {
    fnd::LogCapture log;
    call();
    std::vector<std::string> heads;
    for (const auto& line : log.lines()) heads.push_back(line.substr(0, line.find(':')));
    return heads;
}

std::vector<std::string> cookieNames(const soap::BindingCore& b) {
    std::vector<std::string> names;
    if (b.cookies())
        for (const auto& c : *b.cookies()) names.push_back(c.name);
    return names;
}

template <class Binding, class Twin, class Send>
void expectTwin(const TwinSpec& spec, const std::string& operation, Send send, std::unique_ptr<Twin> (*factory)(),
                std::string (*defaultAddress)()) {
    SCOPED_TRACE(spec.service);
    net::CookieStorage::shared().clear();
    const std::string twinName = spec.service + "Soap12Binding";
    const std::string answer = testsupport::soapAnswer(spec.version, operation, "");
    testsupport::FakeHttpServer server;
    server.enqueueFor(kPath, Answer::ok(answer, testsupport::contentTypeOf(spec.version)).header("Set-Cookie", "b=1"));
    server.enqueueFor(kPath, Answer::ok(answer, testsupport::contentTypeOf(spec.version)).header("Set-Cookie", "t=2"));

    Binding binding(server.url(kPath));
    Twin twin(server.url(kPath));
    EXPECT_EQ(binding.defaultTimeout(), spec.bindingTimeout);
    EXPECT_EQ(twin.defaultTimeout(), spec.twinTimeout);
    binding.setLogXMLInOut(true);
    twin.setLogXMLInOut(true);
    Response fromBinding, fromTwin;
    const auto bindingLines = linesOf([&] { fromBinding = send(binding); });
    EXPECT_EQ(cookieNames(binding), std::vector<std::string>{"b"});
    EXPECT_FALSE(twin.cookies());
    const auto twinLines = linesOf([&] { fromTwin = send(twin); });
    EXPECT_EQ(twinLines, bindingLines);
    EXPECT_EQ(cookieNames(twin), std::vector<std::string>{"t"});
    EXPECT_EQ(cookieNames(binding), std::vector<std::string>{"b"});

    // The same records read back.
    ASSERT_TRUE(fromBinding && fromBinding->bodyParts && fromTwin && fromTwin->bodyParts);
    ASSERT_EQ(fromTwin->bodyParts->size(), 1u);
    EXPECT_EQ(fromTwin->bodyParts->at(0)->typeName(), fromBinding->bodyParts->at(0)->typeName());

    // The same request, byte for byte, with the same action and type.
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].body, requests[0].body);
    EXPECT_EQ(requests[1].header("SOAPAction"), std::string(soap::kServiceNamespaceURI) + operation);
    EXPECT_EQ(requests[1].header("SOAPAction"), requests[0].header("SOAPAction"));
    EXPECT_EQ(requests[1].header("Content-Type"), testsupport::contentTypeOf(spec.version));

    // The failures in the twin's own domains, and its own time-out.
    const testsupport::ServiceUnderTest asTwin{spec.service, twinName, spec.version, kPath, spec.twinTimeout};
    const auto sendOnTwin = [&](const std::string& url) {
        Twin t(url);
        return send(t);
    };
    testsupport::expectFailuresInOwnDomains(asTwin, sendOnTwin);
    testsupport::expectSilenceEndsAfterTheTimeout(asTwin, sendOnTwin);

    // The factory: a new twin on the default address each time.
    auto first = factory();
    auto second = factory();
    ASSERT_TRUE(first && second);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->address(), defaultAddress());
    EXPECT_EQ(first->defaultTimeout(), spec.twinTimeout);
    EXPECT_FALSE(first->logXMLInOut());
}

// One service's twin against its binding, sending operation op with every field set.
#define EXPECT_TWIN(S, op, version, bindingTimeout, twinTimeout)            \
    expectTwin<S##SoapBinding, S##Soap12Binding>(                           \
        {#S, soap::SoapVersion::version, bindingTimeout, twinTimeout}, #op, \
        [](auto& binding) {                                                 \
            auto request = std::make_shared<S##_##op>();                    \
            testsupport::fillRequest(*request);                             \
            return binding.op##UsingParameters(request);                    \
        },                                                                  \
        &S::S##Soap12Binding, &S::defaultAddress)

}  // namespace

TEST(TwinBindings, EachTwinActsAsItsBindingUnderItsOwnName) {
    EXPECT_TWIN(PELXMainService, ververify_B, Soap11, 30, 30);
    EXPECT_TWIN(PELXMainServiceV2, loginverifystudent_V2, Soap12, 10, 10);
    EXPECT_TWIN(PELXNewsService, GetTodayList, Soap11, 10, 10);
    EXPECT_TWIN(PELXJxpcService, JxpcXsck, Soap11, 40, 10);
    EXPECT_TWIN(JXPC, App_EvaluationLessonsList, Soap12, 10, 10);
    EXPECT_TWIN(Xkbm, Kxkc, Soap11, 10, 10);
    EXPECT_TWIN(PELXHksqService, Hkdq_Tjsq, Soap11, 10, 10);
    EXPECT_TWIN(PELXMutualService, XK_GETKCJJ, Soap12, 10, 10);
    EXPECT_TWIN(PELXBmService, studentBMView, Soap12, 30, 30);
}

// What the twins write is the binding's: nothing at all for the project service, only the
// listed answer bodies for the main service.
TEST(TwinBindings, TwinsLogAsTheirBindings) {
    testsupport::FakeHttpServer server;
    const auto call = [&](auto twin, auto send, const std::string& op, soap::SoapVersion version) {
        server.enqueueFor(kPath,
                          Answer::ok(testsupport::soapAnswer(version, op, ""), testsupport::contentTypeOf(version)));
        twin.setLogXMLInOut(true);
        return linesOf([&] { send(twin); });
    };
    EXPECT_TRUE(call(
                    PELXBmServiceSoap12Binding(server.url(kPath)),
                    [](auto& t) { t.studentBMViewUsingParameters(std::make_shared<PELXBmService_studentBMView>()); },
                    "studentBMView", soap::SoapVersion::Soap12)
                    .empty());
    EXPECT_EQ(call(
                  PELXMainServiceSoap12Binding(server.url(kPath)),
                  [](auto& t) { t.ververify_BUsingParameters(std::make_shared<PELXMainService_ververify_B>()); },
                  "ververify_B", soap::SoapVersion::Soap11),
              std::vector<std::string>{"ResponseBody"});
    EXPECT_TRUE(call(
                    PELXMainServiceSoap12Binding(server.url(kPath)),
                    [](auto& t) { t.AddOpinion_BUsingParameters(std::make_shared<PELXMainService_AddOpinion_B>()); },
                    "AddOpinion_B", soap::SoapVersion::Soap11)
                    .empty());
}

#undef EXPECT_TWIN

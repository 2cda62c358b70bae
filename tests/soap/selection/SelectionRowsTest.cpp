// The record answers of the project and course-selection services as the school sends
// them, and what the course lists make of a course row's selection number and link.
#include <gtest/gtest.h>

#include "soap/selection/PELXBmService.h"
#include "soap/selection/PELXMutualService.h"
#include "support/http/FakeHttpServer.h"
#include "support/soap/OperationTable.h"

using testsupport::Answer;

namespace {

// This is the SOAP 1.2 media type, and askOnce also wraps its answer for Soap12, so envelope and
// header agree.
const std::string kSoap12Type = "application/soap+xml; charset=utf-8";

// Binding and Request are deduced from the member pointer, so a caller gives just the operation,
// the result's inner XML and the method. The request goes out with no field set, because these
// tests look at the answer. The server lives for this one call, so its single queued answer has to
// be in place before the send, and the returned response is read after the server has gone.
template <class Binding, class Request>
testsupport::Response askOnce(const std::string& op, const std::string& inner,
                              testsupport::Response (Binding::*send)(std::shared_ptr<Request>)) {
    testsupport::FakeHttpServer server;
    server.enqueue(Answer::ok(testsupport::soapAnswer(soap::SoapVersion::Soap12, op, inner), kSoap12Type));
    Binding binding(server.url("/svc.asmx"));
    return (binding.*send)(std::make_shared<Request>());
}

// A null argument leaves the field unset, which is how the table below tells an absent value from
// a text such as "0".
PELXMutualService_Prog_XK courseWith(const char* xkkh, const char* txkg) {
    PELXMutualService_Prog_XK row;
    if (xkkh) row.xkkh = xkkh;
    if (txkg) row.txkg = txkg;
    return row;
}

}  // namespace

TEST(SelectionRows, ProjectRowsKeepTheirNumbersAndAnEmptyListIsAList) {
    auto response = askOnce(
        "studentBMView",
        "<studentBMViewResult><Prog><lname>机器人竞赛</lname><lid>L7</lid><describe>校级项目</describe>"
        "<ch>3</ch><type/><xktype>2</xktype></Prog><Prog><lname>数学建模</lname></Prog>"
        "</studentBMViewResult>",
        &PELXBmServiceSoapBinding::studentBMViewUsingParameters);
    auto part = response->firstBodyPart<PELXBmService_studentBMViewResponse>();
    // The fatal check stops the test before the next lines dereference a missing part or result.
    ASSERT_TRUE(part && part->studentBMViewResult);
    const auto& rows = part->studentBMViewResult->Prog;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->lname, "机器人竞赛");
    EXPECT_EQ(rows[0]->describe, "校级项目");
    EXPECT_EQ(rows[0]->ch, 3.0);
    EXPECT_EQ(rows[0]->type, 0.0);  // an empty number reads as 0
    EXPECT_FALSE(rows[1]->ch);      // a missing one stays missing

    // The self-closed result element still has to give a result object with no rows in it, so "no
    // projects" differs from "no result".
    auto empty = askOnce("studentBMOK", "<studentBMOKResult/>", &PELXBmServiceSoapBinding::studentBMOKUsingParameters);
    auto emptyPart = empty->firstBodyPart<PELXBmService_studentBMOKResponse>();
    ASSERT_TRUE(emptyPart && emptyPart->studentBMOKResult);
    EXPECT_TRUE(emptyPart->studentBMOKResult->Prog.empty());
}

TEST(SelectionRows, CourseRowsAreReadByLocalNameWithTheLastValueKept) {
    // The first row carries kcgs under a foreign prefix and xf twice, 1 and then 2. The prefix is
    // ignored, and the later xf replaces the earlier one.
    auto response = askOnce("XK_GetTykCourseTo",
                            "<XK_GetTykCourseToResult xmlns:p=\"urn:other\"><Prog_XK><xkkh>2</xkkh><kcmc>网球</kcmc>"
                            "<p:kcgs>初级</p:kcgs><xf>1</xf><xf>2</xf><kcxz>公选</kcxz><txkg>-4</txkg></Prog_XK>"
                            "<Prog_XK><kcmc>no number</kcmc><xkkh/></Prog_XK></XK_GetTykCourseToResult>",
                            &PELXMutualServiceSoapBinding::XK_GetTykCourseToUsingParameters);
    auto part = response->firstBodyPart<PELXMutualService_XK_GetTykCourseToResponse>();
    ASSERT_TRUE(part && part->XK_GetTykCourseToResult);
    const auto& rows = part->XK_GetTykCourseToResult->Prog_XK;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]->kcgs, "初级");
    EXPECT_EQ(rows[0]->xf, "2");
    EXPECT_EQ(rows[0]->txkg, "-4");
    EXPECT_FALSE(rows[1]->xkkh);  // an empty text element reads as absent
}

TEST(SelectionRows, SelectionNumberAndLinkMeanings) {
    using G = courserow::Group::Kind;
    using L = courserow::Link::Kind;
    // One text fills both fields, so a line checks group and link together. "-2" keeps its sign as
    // the group value but links to main 2. "  1abc" skips the blanks and stops at the letter,
    // giving 1, while "x7" has no leading number and ends up like an absent value.
    const struct {
        const char* text;
        G group;
        std::int64_t value;
        L link;
        std::int64_t main;
    } cases[] = {
        {"3", G::Limited, 3, L::Main, 3},
        {"  1abc", G::Limited, 1, L::Main, 1},
        {"-2", G::AlreadyChosen, -2, L::Dependent, 2},
        {"0", G::Unlimited, 0, L::Alone, 0},
        {"x7", G::Unlimited, 0, L::Alone, 0},
        {nullptr, G::Unlimited, 0, L::Alone, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(absent)");
        const auto row = courseWith(c.text, c.text);
        const auto group = courserow::groupOf(row);
        EXPECT_EQ(group.kind, c.group);
        EXPECT_EQ(group.value, c.value);
        const auto link = courserow::linkOf(row);
        EXPECT_EQ(link.kind, c.link);
        EXPECT_EQ(link.main, c.main);
    }
}

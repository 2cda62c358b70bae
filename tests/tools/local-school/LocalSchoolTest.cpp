// The local school against the client's own facade and service bindings: the settings it
// writes are accepted, the sample student logs in, and the week's timetable comes back.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "facade/PELXWebServiceHelper.h"
#include "local-school/LocalSchool.h"
#include "platform/device/SecretStore.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/net/NetworkReachability.h"
#include "soap/news/PELXNewsService.h"
#include "support/ui/UiDriver.h"

namespace {

class LocalSchoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        std::filesystem::remove(fnd::Paths::inDocuments(PELXWebServiceHelper::kSessionFileName), ec);
        device::SecretStore::shared().removeSecret(PELXWebServiceHelper::kPasswordSecretName);
        const auto path = fnd::Paths::inDocuments("local-school.json");
        std::ofstream(path) << school.settingsJSON();
        std::string error;
        ASSERT_TRUE(fnd::Settings::instance().load(path, &error)) << error;
        facade = PELXWebServiceHelper::alloc();
    }
    void TearDown() override { fnd::Settings::instance().reset(); }

    bool loginAs(const std::string& name, const std::string& password) {
        facade->setLoginname(name);
        facade->setLoginpass(password);
        return facade->loginStudentV();
    }

    localschool::LocalSchool school;
    net::ScopedScriptedReachability route{net::NetworkStatus::ReachableViaWiFi};
    ui::test::UiEnvironment ui;
    std::shared_ptr<PELXWebServiceHelper> facade;
};

TEST_F(LocalSchoolTest, TheSampleStudentLogsInAndReadsTheWeeksTimetable) {
    const auto data = localschool::sampleData();
    ASSERT_TRUE(loginAs(data.loginname, data.password));
    EXPECT_EQ(facade->loginusername(), "张三");
    EXPECT_EQ(facade->umcid(), 345.0);
    EXPECT_EQ(facade->PELXNewsServiceUrl_Key(), school.baseURL() + "key/PELXNewsService.asmx");
    EXPECT_TRUE(ui::AlertView::shownAlerts().empty());

    PELXNewsService::initialize();
    PELXNewsServiceSoapBinding binding(*facade->PELXNewsServiceUrl_Key());
    auto request = std::make_shared<PELXNewsService_GetScheduleList>();
    request->umcid = facade->umcid();
    const auto response = binding.GetScheduleListUsingParameters(request);
    ASSERT_TRUE(response);
    const auto part = response->firstBodyPart<PELXNewsService_GetScheduleListResponse>();
    ASSERT_TRUE(part && part->GetScheduleListResult);
    const auto& rows = part->GetScheduleListResult->PublicStruct;
    ASSERT_EQ(rows.size(), data.newsRows.at("GetScheduleList").size());
    EXPECT_EQ(rows[0]->XiaoLi_XueNian, "2026-2027-1");
    EXPECT_EQ(rows[1]->Lesson, "高等数学");
    EXPECT_EQ(rows[1]->Classroom, "教一101");
    EXPECT_EQ(rows[1]->Week, "1");
    EXPECT_EQ(rows[1]->Weeknum, "1-16周");
}

TEST_F(LocalSchoolTest, AWrongPasswordIsRefusedAsTheSchoolRefusesIt) {
    EXPECT_FALSE(loginAs(localschool::sampleData().loginname, "wrong"));
    ASSERT_EQ(ui::AlertView::shownAlerts().size(), 1u);
    EXPECT_EQ(ui::AlertView::shownAlerts()[0]->message(), "账号或密码错误");
}

TEST(LocalSchoolAnswers, TextsAreEscapedTwiceAsTheSchoolsServersDo) {
    localschool::SampleData data;
    data.newsTexts["GetNewsDetail"] = "<p>a & b</p>";
    bool soap12 = true;
    const auto answer = localschool::answerFor(
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
        "<PELXNewsService:GetNewsDetail><PELXNewsService:newsid>1</PELXNewsService:newsid>"
        "</PELXNewsService:GetNewsDetail></soap:Body></soap:Envelope>",
        "http://h/", data, &soap12);
    EXPECT_FALSE(soap12);
    EXPECT_NE(answer.find("<GetNewsDetailResult>&amp;lt;p&amp;gt;a &amp;amp; b&amp;lt;/p&amp;gt;</GetNewsDetailResult>"),
              std::string::npos)
        << answer;
}

}  // namespace

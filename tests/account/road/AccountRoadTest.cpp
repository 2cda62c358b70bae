// The change screens against the local school: what the student types reaches the school
// exactly as the main service's client writes the request, and the school's answer shows.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "account/AccountScreens.h"
#include "account/PelxModifyViewController.h"
#include "app/Scenes.h"
#include "facade/PELXWebServiceHelper.h"
#include "local-school/LocalSchool.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/Storyboard.h"
#include "soap/main/PELXMainService.h"
#include "store/DBManager.h"
#include "support/ui/UiDriver.h"

namespace {

// The envelope the main service's client writes for a request record.
std::string envelopeOf(const std::string& operation, const SoapRecord& request) {
    // The list holds the address of the request, not a copy, so the record must live until this
    // call returns. The empty first list means no header elements.
    return PELXMainServiceSoapBinding_envelope::sharedInstance().serializedFormUsingHeaderElementsBodyElements(
        {}, {{operation, &request}});
}

// One login serves all three forms: they run in turn against the same local school, and each
// request is compared as a whole string with what the client's serializer gives for a record
// filled in by hand.
TEST(AccountRoad, ChangesReachTheSchoolAsTheMainServiceClientWritesThem) {
    const auto data = localschool::sampleData();
    localschool::LocalSchool school(data);
    std::string error;
    const std::string settingsPath = fnd::Paths::inDocuments("settings.json");
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before load() reads it.
    std::ofstream(settingsPath) << school.settingsJSON();
    ASSERT_TRUE(fnd::Settings::instance().load(settingsPath, &error)) << error;
    ui::test::UiEnvironment ui;
    ui::Storyboard::resetRegistry();
    // Must follow resetRegistry(), which would otherwise drop these scenes, and precede the
    // storyboard lookups in the loop.
    account::registerScreens();
    auto facade = PELXWebServiceHelper::alloc();
    ASSERT_TRUE(facade->login({data.loginname, data.password}).accepted());

    PELXMainService_pelxverifymod_B password;
    password.tgname = data.loginname;
    password.tgpass = data.password;
    // The new name equals the old one, so this request changes the password alone.
    password.tgnamenew = data.loginname;
    password.tgpassnew = "abc12345";
    password.mcid = 12;
    PELXMainService_InformationMailUpdate_B mail;
    mail.mid = 12;
    mail.newmail = "zhangsan@mail.school.edu";
    mail.pass = data.password;
    PELXMainService_InformationPhoneUpdate_B phone;
    phone.mid = 12;
    phone.oldmphone = "";
    phone.newmphone = "13900139000";
    phone.pass = data.password;

    // The typed texts go into field 0, 1 and 2 in that order. The request points at one of the
    // records above, which must outlive the table.
    struct ChangeCase {
        const char* scene;
        std::vector<std::string> typed;
        const char* operation;
        const SoapRecord* request;
        std::string toast;
    };
    // The mail and phone cases still type the original password after the first case has asked for
    // abc12345, and their expected records carry it too.
    const ChangeCase cases[] = {
        {"PelxModifyPasswordViewController",
         {data.password, "abc12345", "abc12345"},
         "pelxverifymod_B",
         &password,
         "修改密码成功"},
        {"PelxModifyMailViewController",
         {"zhangsan@mail.school.edu", "zhangsan@mail.school.edu", data.password},
         "InformationMailUpdate_B",
         &mail,
         "修改邮箱成功"},
        {"PelxModifyPhoneViewController",
         {"13900139000", "13900139000", data.password},
         "InformationPhoneUpdate_B",
         &phone,
         "修改手机号成功"},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.scene);
        auto form = std::dynamic_pointer_cast<PelxModifyViewController>(
            ui::Storyboard::storyboardWithName(scenes::kStoryboard)->instantiateViewControllerWithIdentifier(c.scene));
        // The cast gives null when the scene yields another type, and the test stops here before
        // the form is used.
        ASSERT_TRUE(form);
        auto nav = std::make_shared<ui::NavigationController>(form);
        ui.show(nav);
        ui::test::runUntilIdle();
        for (int i = 0; i < 3; ++i) ui::test::type(form->field(i), c.typed[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(ui::test::tapText(ui.window(), "提交"));

        ASSERT_TRUE(school.waitForOperation(c.operation, 5));  // kept once the answer has gone out
        const auto bodies = school.requestBodies(c.operation);
        // Each operation belongs to one case, so a form that sends twice gives 2 and fails here.
        // The check also guards the bodies[0] below.
        ASSERT_EQ(bodies.size(), 1u);
        EXPECT_EQ(bodies[0], envelopeOf(c.operation, *c.request));
        const auto toast = ui::ProgressHUD::HUDForView(form->view());
        ASSERT_TRUE(toast);
        EXPECT_EQ(toast->labelText(), c.toast);
    }
    EXPECT_TRUE(school.unknownOperations().empty());
    // The store and the settings are process-wide, so both are reset lest later tests in the same
    // process inherit this school's.
    DBManager::resetSharedInstanceForTesting();
    fnd::Settings::instance().reset();
}

}  // namespace

// The local school's academic services as the client reads them: the facade's calls against
// the school, their answers read by the documents' readers the screens use.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "facade/PELXWebServiceHelper.h"
#include "local-school/LocalSchool.h"
#include "platform/device/SecretStore.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/net/NetworkReachability.h"
#include "soap/evaluation/documents/EvaluationDocuments.h"
#include "support/ui/UiDriver.h"

namespace {

class AcademicSchoolTest : public ::testing::Test {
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
        facade->setLoginname(data.loginname);
        facade->setLoginpass(data.password);
        ASSERT_TRUE(facade->loginStudentV());
    }
    void TearDown() override {
        fnd::Settings::instance().reset();
        EXPECT_TRUE(school.unknownOperations().empty());
    }

    localschool::SampleData data = localschool::sampleData();
    localschool::LocalSchool school{data};
    net::ScopedScriptedReachability route{net::NetworkStatus::ReachableViaWiFi};
    ui::test::UiEnvironment ui;
    std::shared_ptr<PELXWebServiceHelper> facade;
};

template <class T>
T read(std::optional<T> (*reader)(const ResultDocument&), const PELXWebServiceHelper::Text& text) {
    auto document = ResultDocument::read(text);
    EXPECT_TRUE(document && document->succeeded()) << text.value_or("(nothing)");
    auto payload = document ? reader(*document) : std::nullopt;
    EXPECT_TRUE(payload);
    return payload.value_or(T{});
}

}  // namespace

TEST_F(AcademicSchoolTest, ACourseIsEvaluatedOnceAndItsResultShowsWhatWasChosen) {
    auto list = read(readJxpcCourseList, facade->JxpcXskplbOfPagenow(1));
    ASSERT_EQ(list.rows.size(), 3u);
    EXPECT_FALSE(list.explanation.empty());
    EXPECT_TRUE(list.rows[2].evaluated());
    const JxpcCourseRow course = list.rows[0];
    ASSERT_FALSE(course.evaluated());

    auto form = read(+[](const ResultDocument& d) { return EvaluationForm::read(d); },
                     facade->JxpcPjzblbOfpj01idPj0502id(course.pj01id, course.pj0502id));
    EXPECT_EQ(form.scoreCriteria.size(), 4u);
    ASSERT_EQ(form.choiceCriteria.size(), 1u);
    EXPECT_EQ(form.prompts.size(), 2u);
    ASSERT_TRUE(EvaluationForm::choose(form.scoreCriteria[0], 0));
    ASSERT_TRUE(EvaluationForm::choose(form.choiceCriteria[0], 1));
    form.prompts[1].answer = "多讲例题, 少念课件#";

    auto submitted = ResultDocument::read(
        facade->JxpcSubmitOfpj09idStr_pj0601Str_pj03(course.pj09id, form.str_pj0601(), form.str_pj03()));
    ASSERT_TRUE(submitted && submitted->succeeded());
    EXPECT_FALSE(submitted->errorMsg().value_or("").empty());
    auto again = ResultDocument::read(
        facade->JxpcSubmitOfpj09idStr_pj0601Str_pj03(course.pj09id, form.str_pj0601(), form.str_pj03()));
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->succeeded());

    list = read(readJxpcCourseList, facade->JxpcXskplbOfPagenow(1));
    EXPECT_TRUE(list.rows[0].evaluated());
    auto result = read(readEvaluationResult, facade->JxpcXsckOfpj09id(course.pj09id));
    ASSERT_GE(result.rows.size(), 5u);
    EXPECT_EQ(result.rows[0].pjzbmc, "10分");
    ASSERT_TRUE(result.suggestion);
    EXPECT_EQ(result.suggestion->xsjy, "多讲例题， 少念课件＃");
}

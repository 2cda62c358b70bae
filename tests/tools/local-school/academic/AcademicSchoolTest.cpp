// The local school's academic services as the client reads them: the facade's calls against
// the school, their answers read by the documents' readers the screens use.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "facade/AcademicRecords.h"
#include "facade/DeferralCalls.h"
#include "facade/EvaluationCalls.h"
#include "facade/PELXWebServiceHelper.h"
#include "facade/ProjectCalls.h"
#include "facade/RegistrationCalls.h"
#include "facade/ResultReaders.h"
#include "local-school/LocalSchool.h"
#include "platform/device/SecretStore.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/net/NetworkReachability.h"
#include "support/ui/UiDriver.h"

namespace {

// Drives the facade through whole student errands and checks each step by listing again
// afterwards, so a change is judged by what the school then reports and not only by its reply. The
// fixture gives every test a new school and a new logged-in facade, so evaluations, choices and
// deletions don't carry over from one test to the next. Within a test the order matters: later
// steps use ids and rows taken from earlier answers. Replies are either asserted directly, where a
// refusal is expected or its reason matters, or unwrapped by a helper that reports the refusal.
class AcademicSchoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        // A session file or password left by an earlier run is removed first, so the login below
        // rests on the sample credentials alone. The error code overload keeps a file that isn't
        // there from throwing.
        std::filesystem::remove(fnd::Paths::inDocuments(PELXWebServiceHelper::kSessionFileName), ec);
        device::SecretStore::shared().removeSecret(PELXWebServiceHelper::kPasswordSecretName);
        const auto path = fnd::Paths::inDocuments("local-school.json");
        // The stream is a temporary, closed at the end of this statement, so the settings are
        // fully on disk before load() reads them.
        std::ofstream(path) << school.settingsJSON();
        std::string error;
        ASSERT_TRUE(fnd::Settings::instance().load(path, &error)) << error;
        facade = PELXWebServiceHelper::alloc();
        ASSERT_TRUE(facade->login({data.loginname, data.password}).accepted());
    }
    void TearDown() override {
        // Settings is shared by the whole process; without the reset the next test would start
        // with this school's settings.
        fnd::Settings::instance().reset();
        // Fails a test whose own checks passed if the client called an operation the school
        // doesn't know.
        EXPECT_TRUE(school.unknownOperations().empty());
    }

    // Members are built in this order: the school needs the data before it, and the facade,
    // declared last, is released first, while the school still exists.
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

// The record of a reply that the school answered.
template <class T>
T answered(const Reply<T>& reply) {
    // The reason is read only from a refused reply; a reply that failed otherwise is reported as
    // "no answer".
    EXPECT_TRUE(reply) << (reply.refused() ? reply.refusal().reason : "no answer");
    // EXPECT doesn't stop the test, so a failed reply continues as an empty record; callers assert
    // on its contents before indexing.
    return reply.valueOr(T{});
}

}  // namespace

TEST_F(AcademicSchoolTest, ACourseIsEvaluatedOnceAndItsResultShowsWhatWasChosen) {
    auto list = facade->evaluation().JxpcXskplbOfPagenow(1);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->rows.size(), 3u);
    EXPECT_FALSE(list->explanation.empty());
    EXPECT_TRUE(list->rows[2].evaluated());
    // A copy, since list is assigned anew after the submission and a reference into its rows would
    // dangle.
    const JxpcCourseRow course = list->rows[0];
    ASSERT_FALSE(course.evaluated());

    auto listed = facade->evaluation().JxpcPjzblbOfpj01idPj0502id(course.pj01id, course.pj0502id);
    ASSERT_TRUE(listed);
    EXPECT_TRUE(listed->criteriaListed && listed->promptsListed);
    EvaluationForm form = listed->form;
    EXPECT_EQ(form.scoreCriteria.size(), 4u);
    ASSERT_EQ(form.choiceCriteria.size(), 1u);
    EXPECT_EQ(form.prompts.size(), 2u);
    ASSERT_TRUE(EvaluationForm::choose(form.scoreCriteria[0], 0));
    ASSERT_TRUE(EvaluationForm::choose(form.choiceCriteria[0], 1));
    // Typed with a half-width comma and hash; the result at the end shows both full-width, with
    // the space after the comma kept.
    form.prompts[1].answer = "多讲例题, 少念课件#";

    auto submitted = facade->evaluation().JxpcSubmitOfpj09idStr_pj0601Str_pj03(course.pj09id, form.str_pj0601(),
                                                                               form.str_pj03());
    ASSERT_TRUE(submitted);
    EXPECT_FALSE(submitted->empty());
    auto again = facade->evaluation().JxpcSubmitOfpj09idStr_pj0601Str_pj03(course.pj09id, form.str_pj0601(),
                                                                           form.str_pj03());
    // The same answers a second time must be refused, and with a reason other than
    // kNoResultHeader.
    ASSERT_TRUE(again.refused());
    EXPECT_FALSE(again.refusedWith(kNoResultHeader));

    list = facade->evaluation().JxpcXskplbOfPagenow(1);
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->rows[0].evaluated());
    auto result = facade->evaluation().JxpcXsckOfpj09id(course.pj09id);
    ASSERT_TRUE(result);
    // Four score criteria and one choice criterion make at least five rows.
    ASSERT_GE(result->rows.size(), 5u);
    EXPECT_EQ(result->rows[0].pjzbmc, "10分");
    ASSERT_TRUE(result->suggestion);
    EXPECT_EQ(result->suggestion->xsjy, "多讲例题， 少念课件＃");
}

TEST_F(AcademicSchoolTest, ACourseIsChosenInTheOpenStageAndDroppedAgain) {
    using T = PELXWebServiceHelper::Text;
    auto overview = answered(facade->registration().Xk_xfyq());
    ASSERT_EQ(overview.stages.size(), 1u);
    ASSERT_TRUE(overview.credits);
    const T stage = overview.stages[0].xkjdid;

    // A full first page of 20 with more to come, then a second page that isn't empty and is the
    // last: the sample holds 21 to 40 such courses.
    auto first = answered(facade->registration().KxkcOftypeXklbPagenowPagesize(T("9"), stage, 1, 20));
    ASSERT_EQ(first.rows.size(), 20u);
    EXPECT_TRUE(first.more);
    auto second = answered(facade->registration().KxkcOftypeXklbPagenowPagesize(T("9"), stage, 2, 20));
    ASSERT_FALSE(second.rows.empty());
    EXPECT_FALSE(second.more);

    const auto blocked = std::find_if(first.rows.begin(), first.rows.end(),
                                      [](const auto& r) { return r.blockedByArrears(); });
    EXPECT_NE(blocked, first.rows.end());
    // Needs a row that is free of arrears and whose xzrs is still below its xxrs.
    const auto open = std::find_if(first.rows.begin(), first.rows.end(),
                                   [](const auto& r) { return !r.blockedByArrears() && r.xzrs < r.xxrs; });
    ASSERT_NE(open, first.rows.end());
    auto chosen = facade->registration().Xk_xktjOfxsidXkjdidKxkcidYxXxClfs(open->xsid, stage, open->id, open->xzrs,
                                                                           open->xxrs, open->clfs);
    ASSERT_TRUE(chosen);
    EXPECT_FALSE(chosen->empty());

    const auto& selected = RegistrationList::of(RegistrationList::Kind::SelectedCourses);
    auto mine = answered(
        facade->registration().YxkcOftypeXklbPagenowPagesize(T(selected.type), T(selected.xklb), 1, 20));
    // Matched by kcmc, because dropping needs the kcid of the row in this list, not the ids used
    // for choosing.
    const auto it = std::find_if(mine.rows.begin(), mine.rows.end(),
                                 [&](const auto& r) { return r.kcmc == open->kcmc; });
    ASSERT_NE(it, mine.rows.end());
    const auto fixed = std::find_if(mine.rows.begin(), mine.rows.end(), [](const auto& r) { return !r.mayDrop(); });
    ASSERT_NE(fixed, mine.rows.end());

    auto dropped = facade->registration().Xk_kctxOfkcidTypeSfkt(it->kcid, T(selected.actionType), it->sfktValue());
    ASSERT_TRUE(dropped);
    // Sent although mayDrop() is false for this row, to show that the call itself is refused, with
    // a reason.
    auto refused = facade->registration().Xk_kctxOfkcidTypeSfkt(fixed->kcid, T(selected.actionType), 0);
    ASSERT_TRUE(refused.refused());
    EXPECT_FALSE(refused.refusal().reason.empty());
}

TEST_F(AcademicSchoolTest, ADeferralIsAppliedForSentOnAndAnotherDeleted) {
    using T = PELXWebServiceHelper::Text;
    auto query = answered(facade->deferral().Hksq_hdmcshzt());
    ASSERT_TRUE(query.term);
    ASSERT_FALSE(query.activities.empty());
    // Takes the dmmc of the first state with that action, or an empty Text when none has it.
    auto stateFor = [&](DeferralAction action) {
        for (const auto& s : query.states)
            if (s.action() == action) return s.dmmc;
        return T();
    };
    const T cjid = query.activities[0].cjid, open = stateFor(DeferralAction::Apply),
            onRecord = stateFor(DeferralAction::SendOnOrDelete);
    // Asks the school afresh at each call, so the same lambda shows the list before and after a
    // change.
    auto list = [&](const T& state) {
        return answered(
            facade->deferral().Hkdq_KclbOfxnxqCjidKcmcDmmcPagenowPagesize(query.term, cjid, T(""), state, 1, 20));
    };
    auto applicable = list(open);
    ASSERT_GE(applicable.rows.size(), 2u);
    const auto saved = list(onRecord);
    ASSERT_EQ(saved.rows.size(), 1u);

    auto applied = facade->deferral().Hkdq_TjsqOfksqidHkyy(applicable.rows[0].ksqid, T("家中急事"));
    ASSERT_TRUE(applied);
    EXPECT_FALSE(applied->empty());
    ASSERT_EQ(list(onRecord).rows.size(), 2u);

    // Sending on the row saved earlier takes it off this list, which goes from 1 to 2 with the new
    // application and back to 1; the row left is the one just applied for.
    ASSERT_TRUE(facade->deferral().Hkdq_TjsqOfksqidHkyy(saved.rows[0].ksqid, saved.rows[0].hkyy));
    const auto row = list(onRecord).rows.at(0);
    // The delete call answers with the list for the filter it was given, so it must now be empty.
    auto afterDelete = answered(facade->deferral().Hkdq_DelDssOfksqidXnxqHkyyDmmcKcmcCjidPagenowPagesize(
        row.ksqid, row.xnxq, row.hkyy, onRecord, T(""), cjid, 1, 20));
    EXPECT_TRUE(afterDelete.rows.empty());
    // The deleted application can be applied for again, which brings the open list back to its
    // first count.
    EXPECT_EQ(list(open).rows.size(), applicable.rows.size());
}

TEST_F(AcademicSchoolTest, ProjectsAreRegisteredTogether) {
    const auto open = facade->projects().viewProjectList(1);
    ASSERT_TRUE(open && open->rows.size() >= 2);
    EXPECT_TRUE(facade->projects().viewProjectList(2)->rows.empty());
    EXPECT_FALSE(facade->projects().viewProjectList(2)->more);
    // Each lid is followed by a slash, the last one too: lids 7 and 9 would go as "7/9/".
    ASSERT_TRUE(facade->projects().submitSelectedProjectList(*open->rows[0].lid + "/" + *open->rows[1].lid + "/"));
    const auto mine = facade->projects().viewSelectedProjectList();
    ASSERT_TRUE(mine);
    EXPECT_EQ(mine->size(), 3u);  // with the one the sample student had registered before
}

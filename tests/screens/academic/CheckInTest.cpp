// The roll call and the lecture check-in against the fake school: the lists (loaded once
// while empty, offline and empty pictures, the refresh button), what a tap asks and opens,
// the detail's rows and button, the submit's guards in their order, and what a success
// does over two seconds. Both kinds run the same cases where they behave alike.
#include <gtest/gtest.h>

#include <functional>

#include "AcademicTestSupport.h"
#include "common/widgets/HexStringToColor.h"
#include "platform/ui/ProgressHUD.h"
#include "screens/academic/VQJZQianDaoViewController.h"
#include "screens/academic/VQKtDianmingViewController.h"

namespace {

using Fields = std::vector<std::string>;
using Columns = std::vector<std::pair<const char*, std::string>>;

// The list, state and check-in answers of both kinds are queued on this one path, so a test queues
// each answer just before the step that asks for it.
const std::string kNewsPath = "/key/PELXNewsService.asmx";

// Values go in without escaping, so a sample holding "&" or "<" would break the answer's XML. An
// empty value still writes its element, which is how an empty column differs from a missing one.
std::string publicStruct(const Columns& columns) {
    std::string xml = "<PublicStruct>";
    for (const auto& [name, value] : columns) xml += std::string("<") + name + ">" + value + "</" + name + ">";
    return xml + "</PublicStruct>";
}

// State decides much in the cases below: "0" is a row open for check-in, "1" one already done, and
// "-1" stops a roll call tap before anything is asked.
const Columns kLesson = {{"Lesson", "数据结构"}, {"Teacher", "陈明"},     {"Weeknum", "7"},
                         {"Week", "三"},         {"XiaoLi_JieCi", "1-2"}, {"Classroom", "教二201"},
                         {"Kcid", "CS2101"},     {"Bid", "21301"},        {"XiaoLi_XueNian", "2026-2027-1"},
                         {"State", "0"}};
// Lectures reuse the lesson's column names with other meanings: XiaoLi_XueNian holds the
// introduction shown after "简介:", Kcid goes out as jzbh when the state is asked, and Qdztid goes
// out as the check-in id.
const Columns kLecture = {{"Lesson", "人工智能的前沿"},
                          {"Teacher", "林志远"},
                          {"Begintime", "2026-12-12 19:00"},
                          {"Classroom", "报告厅"},
                          {"XiaoLi_XueNian", "大模型"},
                          {"Kcid", "JZ2603"},
                          {"Qdztid", "JQ2603"},
                          {"State", "0"}};

// Gives a changed copy, leaving the shared sample as it was. A nullopt takes the column out
// altogether, while "" keeps it with no text. A replaced column moves to the end, which does no
// harm as the rows are read by name.
Columns with(Columns columns, const char* name, std::optional<std::string> value) {
    // The names are plain character pointers, so one side is made a std::string; comparing them
    // directly would compare addresses instead of text.
    std::erase_if(columns, [&](const auto& c) { return std::string(c.first) == name; });
    if (value) columns.emplace_back(name, *value);
    return columns;
}

// The record of a row with these columns.
template <class Record>
Record row(const Columns& columns) {
    // Builds the record from stored fields without a request, so a detail can be tested without
    // loading its list first. A column left out stays absent from the map, and the record decides
    // what that means.
    fnd::ValueMap fields;
    for (const auto& [name, value] : columns) fields[name] = value;
    return newsRecordFromStored<Record>(fields);
}

// What the two kinds are called by, and what they answer with.
struct Kind {
    const char* name;
    std::function<std::shared_ptr<CheckInListViewController>()> list;
    // The second argument is what the school answered when the state was asked. The roll call
    // detail sends it on as its check-in id; the lecture's maker ignores it.
    std::function<std::shared_ptr<CheckInDetailController>(const Columns&, std::optional<std::string> stateAnswer)>
        detail;
    const char *listOp, *stateOp, *checkInOp;
    Columns sample;
};

// The sample is copied from kLesson during static initialization, which follows the order of
// definition within a file, so this must stay below kLesson. Tests tell the kinds apart by address
// (k == &kRollCall), so pass them by pointer or reference and never compare a copy.
const Kind kRollCall{"roll call",
                     [] { return std::make_shared<VQKtDianmingViewController>(); },
                     [](const Columns& c, std::optional<std::string> answer) {
                         auto d = std::make_shared<VQKtDianmingDetailController>();
                         d->setKtLessonsStruct(row<ClassLesson>(c));
                         d->setVqQdbhStr(std::move(answer));
                         return d;
                     },
                     "GetDmScheduList",
                     "DmStuGetState",
                     "Checkin_stu",
                     kLesson};
const Kind kLectures{"lecture",
                     [] { return std::make_shared<VQJZQianDaoViewController>(); },
                     [](const Columns& c, std::optional<std::string>) {
                         // No state answer is handed over here, because a lecture's check-in id
                         // comes from its own row, in Qdztid.
                         auto d = std::make_shared<VQJZQianDaoDetailController>();
                         d->setJzLessonsStruct(row<Lecture>(c));
                         return d;
                     },
                     "GetJzlb",
                     "JzStuGetState",
                     "jz_checkin",
                     kLecture};

class CheckInTest : public academictest::AcademicTest {
protected:
    // The base goes first: it logs the student in and makes 404 the default, so a request without
    // a queued answer fails instead of seeming to succeed.
    void SetUp() override {
        AcademicTest::SetUp();
        facade->setPELXNewsServiceUrl_Key(server.url(kNewsPath));
    }

    // Joins the rows into one result text. With no rows the result is empty, which is the school's
    // "nothing there" and not a failed call.
    void answerRows(const std::string& op, const std::vector<Columns>& rows) {
        std::string xml;
        for (const auto& r : rows) xml += publicStruct(r);
        answer(kNewsPath, op, xml);
    }
    void answerText(const std::string& op, const std::string& text) { answer(kNewsPath, op, text); }
    // A state answer, or (nullopt) none at all.
    void answerState(const std::string& op, const std::optional<std::string>& text) {
        // An empty text is still a successful answer, whereas nullopt becomes an HTTP 500. The
        // cases keep the two apart to show that both let a tap open the detail.
        if (text) answerText(op, *text);
        else answerNothing(kNewsPath);
    }

    // The fields of the last request of the operation, in wire order. The base's sent() decodes
    // the prefixes of other services, so these requests need their own reader. The "<not sent>"
    // mark keeps a request that never went out from looking like one without fields.
    Fields sentNews(const std::string& operation) const {
        std::vector<Fields> all;
        for (const auto& r : server.requests()) {
            auto op = facadetest::sentOperation(r.body, "PELXNewsService");
            if (op.name != operation) continue;
            for (auto& f : op.fields) f = academictest::unescaped(f);
            all.push_back(op.fields);
        }
        return all.empty() ? Fields{"<not sent>"} : all.back();
    }

    // The list shown with the rows given, as the hub pushes it.
    std::shared_ptr<CheckInListViewController> listWith(const Kind& k, const std::vector<Columns>& rows) {
        // Queued before the list is shown, since appearing is what sets off the load. Each call
        // puts the new list on a fresh navigation stack, so cases in a loop share no screen.
        answerRows(k.listOp, rows);
        auto list = show(k.list());
        settle();
        return list;
    }
    // The detail on top of a plain screen, as the list pushes it.
    std::shared_ptr<CheckInDetailController> detailOf(const Kind& k, const Columns& columns,
                                                      std::optional<std::string> stateAnswer = std::string("QD01")) {
        // The plain root gives the pop after a success somewhere to land, and lets a test see from
        // the top of the stack whether the detail is still there.
        show(std::make_shared<ui::ViewController>());
        auto d = k.detail(columns, std::move(stateAnswer));
        nav->pushViewControllerAnimated(d, false);
        settle();
        // Lays the table out now, so that the cells and row heights a test reads next are there.
        d->tableView()->layoutIfNeeded();
        return d;
    }
    static std::string backgroundOf(const std::shared_ptr<ui::TableView>& table) {
        auto image = std::dynamic_pointer_cast<ui::ImageView>(table->backgroundView());
        return image && image->image() ? image->image()->name : "<none>";
    }
    static std::string cellText(ui::TableView& table, int r, bool detail) {
        auto cell = table.cellForRowAtIndexPath({0, r});
        if (!cell) return "<no cell>";
        return (detail ? cell->detailTextLabel() : cell->textLabel())->text();
    }
    // Taps the list's first row: the alert it shows ("" for none), else the detail it
    // opens, titled as the list.
    std::shared_ptr<CheckInDetailController> tapFirstRow(const std::shared_ptr<CheckInListViewController>& list,
                                                         const std::string& alert) {
        // The alert and the detail exclude each other: when an alert is expected the list must
        // still be on top, so the cast to the detail gives null, and null is what the caller gets
        // back.
        EXPECT_TRUE(ui::test::tapRow(list->vqScheduTableView(), {0, 0}));
        settle();
        auto detail = top<CheckInDetailController>();
        if (!alert.empty()) {
            EXPECT_EQ(lastAlert(), alert);
            EXPECT_FALSE(detail);
        } else {
            EXPECT_TRUE(alerts().empty()) << lastAlert();
            EXPECT_TRUE(detail);
            EXPECT_EQ(detail ? detail->title() : "<none>", list->kind().title);
        }
        // Alerts pile up over a test, so they are dismissed here; otherwise the next case in a
        // loop would read this one's.
        clearAlerts();
        return detail;
    }
    // The answer to the check-in has to be queued before this is called, because settle() lets the
    // call finish. An empty code leaves the field untouched.
    void submitWith(CheckInDetailController& d, const std::string& code) {
        if (!code.empty()) ui::test::type(d.codeField(), code);
        ui::test::tap(d.submitButton());
        settle();
    }
};

// ---- the lists

TEST_F(CheckInTest, AListLoadsOnlyWhileEmptyAndOnlineAndTheButtonReplacesItOnlyWithRows) {
    for (const Kind* k : {&kRollCall, &kLectures}) {
        SCOPED_TRACE(k->name);
        server.clearRequests();
        // Offline: the picture says so and nothing is asked.
        app->setIsNetConnected(false);
        auto list = show(k->list());
        EXPECT_EQ(backgroundOf(list->vqScheduTableView()), "vq_no_net_error_bg.png");
        EXPECT_EQ(requestsTo(k->listOp), 0u);
        // Back online, the next appearance loads the still empty list.
        app->setIsNetConnected(true);
        // Two rows, so that the later steps can be told apart by count alone: 2 after this load,
        // still 2 after the empty refresh, 1 after the refresh that brings a row.
        answerRows(k->listOp, {k->sample, with(k->sample, "Lesson", "第二行")});
        // Covering the list with another screen and popping it is how these tests make it appear
        // again. The answer above must already be queued, since the pop sets off the load.
        nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
        settle();
        nav->popViewControllerAnimated(false);
        settle();
        ASSERT_TRUE(list->vqScheduList());
        EXPECT_EQ(list->vqScheduTableView()->numberOfRowsInSection(0), 2);
        // Coming back does not load again; the refresh button does, and an empty answer
        // keeps the rows.
        nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
        settle();
        nav->popViewControllerAnimated(false);
        settle();
        // Still one request after three appearances: the offline one asked nothing, the second
        // loaded, and the third found rows.
        EXPECT_EQ(requestsTo(k->listOp), 1u);
        answerRows(k->listOp, {});
        ASSERT_TRUE(ui::test::tapRightBarButton(list));
        settle();
        EXPECT_EQ(requestsTo(k->listOp), 2u);
        EXPECT_EQ(list->vqScheduTableView()->numberOfRowsInSection(0), 2);
        answerRows(k->listOp, {with(k->sample, "Lesson", "新的一行")});
        ASSERT_TRUE(ui::test::tapRightBarButton(list));
        settle();
        EXPECT_EQ(list->vqScheduTableView()->numberOfRowsInSection(0), 1);
        EXPECT_EQ(cellText(*list->vqScheduTableView(), 0, false), "新的一行");
        clearAlerts();
    }
}

// Failing differs from being offline: here the list also stays null, yet the next appearance asks
// nothing. So a null vqScheduList alone does not bring a new load, and the count stays at the one
// request that failed.
TEST_F(CheckInTest, AFirstLoadWithoutAnswerLeavesNoListAndLaterAppearancesDoNotAsk) {
    answerNothing(kNewsPath);
    auto list = show(std::make_shared<VQKtDianmingViewController>());
    EXPECT_FALSE(list->vqScheduList());
    EXPECT_EQ(backgroundOf(list->vqScheduTableView()), "vq_no_data_error_bg.png");
    nav->pushViewControllerAnimated(std::make_shared<ui::ViewController>(), false);
    settle();
    nav->popViewControllerAnimated(false);
    settle();
    EXPECT_EQ(requestsTo("GetDmScheduList"), 1u);
    EXPECT_TRUE(alerts().empty());
    // An empty answer is no rows either: the same picture.
    auto lectures = listWith(kLectures, {});
    EXPECT_EQ(backgroundOf(lectures->vqScheduTableView()), "vq_no_data_error_bg.png");
}

TEST_F(CheckInTest, ListLinesFillTheirPlacesAndShowAnEmptyClassroomAsNone) {
    struct Case {
        const Kind* kind;
        Columns columns;
        std::string title, line;
    };
    const Case cases[] = {
        {&kRollCall, kLesson, "数据结构", "第7周;星期三;第1-2节;教室:教二201"},
        {&kRollCall, with(with(kLesson, "Classroom", std::nullopt), "XiaoLi_JieCi", std::nullopt), "数据结构",
         "第7周;星期三;第节;教室:暂无"},
        {&kRollCall, with(with(kLesson, "Weeknum", ""), "Week", ""), "数据结构", "第周;星期;第1-2节;教室:教二201"},
        {&kLectures, kLecture, "人工智能的前沿", "主讲人:林志远;时间:2026-12-12 19:00;地点:报告厅"},
        {&kLectures, with(with(with(kLecture, "Classroom", ""), "Teacher", std::nullopt), "Begintime", std::nullopt),
         "人工智能的前沿", "主讲人:;时间:;地点:暂无"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto list = listWith(*c.kind, {c.columns});
        auto& table = *list->vqScheduTableView();
        EXPECT_EQ(cellText(table, 0, false), c.title);
        EXPECT_EQ(cellText(table, 0, true), c.line);
        EXPECT_EQ(table.rectForRowAtIndexPath({0, 0}).height(), 50);
        auto accessory = std::dynamic_pointer_cast<ui::ImageView>(table.cellForRowAtIndexPath({0, 0})->accessoryView());
        ASSERT_TRUE(accessory);
        EXPECT_EQ(accessory->image()->name, "ketangdianming.png");
    }
}

// ---- a tap on a row

TEST_F(CheckInTest, ARollCallTapAsksTheStateWithTheRowsSixColumnsAndOpensOnAnyOtherAnswer) {
    struct Case {
        std::string state;                  // the row's
        std::optional<std::string> answer;  // the school's; nullopt: no answer
        std::string alert;                  // "" when the detail opens
        bool asks;
    };
    // The first row never reaches the school, so its answer is not queued. Of the school's answers
    // only "-1" and "-2" stop the tap; "0", an id, an empty text and no answer at all open the
    // detail.
    const Case cases[] = {
        {"-1", "QD01", "提示/当前不在签到时间内～", false},
        {"0", "-1", "提示/点名签到尚未开始～", true},
        {"0", "-2", "提示/点名签到已经结束～", true},
        {"0", "0", "", true},
        {"1", "QD0901", "", true},
        {"0", "", "", true},
        {"0", std::nullopt, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state + " " + c.answer.value_or("<none>"));
        server.clearRequests();
        auto list = listWith(kRollCall, {with(kLesson, "State", c.state)});
        if (c.asks) answerState("DmStuGetState", c.answer);
        const auto detail = tapFirstRow(list, c.alert);
        EXPECT_EQ(requestsTo("DmStuGetState"), c.asks ? 1u : 0u);
        if (detail) {
            // The list keeps the answer as the check-in id for the detail. Missing and empty
            // compare as equal here; the difference does not matter, as the submit refuses both.
            EXPECT_EQ(list->vqQdbh().value_or(""), c.answer.value_or(""));
        }
    }
    // Reads the last case's request, the earlier ones having been cleared. The student's number
    // goes first, then the six columns, among them XiaoLi_JieCi as jieci and XiaoLi_XueNian as
    // xnxq.
    EXPECT_EQ(sentNews("DmStuGetState"), (Fields{"umcid=345", "kcid=CS2101", "bid=21301", "weeknum=7", "week=三",
                                                 "jieci=1-2", "xnxq=2026-2027-1"}));
}

TEST_F(CheckInTest, ALectureTapAlwaysAsksWithItsNumberAndBothClosedAnswersGiveOneMessage) {
    struct Case {
        std::string state;
        std::optional<std::string> answer;
        std::string alert;
    };
    // Unlike the roll call, a row in state "-1" is still asked about and opens, so an answer is
    // queued for each case. "-1" and "-2" share one message here, where the roll call tells not
    // yet begun from already ended.
    const Case cases[] = {
        {"-1", "0", ""},  // the row's state is not looked at
        {"0", "-1", "提示/当前时间不在讲座签到时间内～"},
        {"1", "-2", "提示/当前时间不在讲座签到时间内～"},
        {"1", "JQ2603", ""},
        {"0", "", ""},
        {"0", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state + " " + c.answer.value_or("<none>"));
        server.clearRequests();
        auto list = listWith(kLectures, {with(kLecture, "State", c.state)});
        answerState("JzStuGetState", c.answer);
        tapFirstRow(list, c.alert);
        EXPECT_EQ(sentNews("JzStuGetState"), (Fields{"umcid=345", "jzbh=JZ2603"}));
    }
}

// ---- the detail

TEST_F(CheckInTest, TheDetailShowsItsRowsArrangementAndFooterAsItsKindSays) {
    struct Case {
        const Kind* kind;
        Columns columns;
        Fields rows;  // title and content of the three rows
        std::string placeholder;
        ui::Color button;
        double contentFont;
    };
    // The fallbacks differ from those of the list line. An empty Weeknum reads "暂无" here but
    // leaves a gap in the list, and an empty XiaoLi_JieCi reads "第0节" instead of "第节". Begintime
    // and the introduction fall back to "暂无" as well.
    const Case cases[] = {
        {&kRollCall,
         kLesson,
         {"课程：", "数据结构", "教师：", "陈明", "安排：", "课程周次:7\n日期:周三\n课时:第1-2节\n教室:教二201"},
         "输入验证码...",
         pelxThemeBlueColor(),
         18},
        {&kRollCall,
         with(with(with(with(with(kLesson, "Lesson", ""), "Teacher", std::nullopt), "Weeknum", ""), "XiaoLi_JieCi", ""),
              "Classroom", std::nullopt),
         {"课程：", "暂无", "教师：", "暂无", "安排：", "课程周次:暂无\n日期:周三\n课时:第0节\n教室:暂无"},
         "输入验证码...",
         pelxThemeBlueColor(),
         18},
        {&kLectures,
         kLecture,
         {"主题：", "人工智能的前沿", "主讲人：", "林志远", "安排：",
          "时间:2026-12-12 19:00\n地点:报告厅\n简介:大模型"},
         "输入验证码..",
         pelxThemeGreenColor(),
         16},
        {&kLectures,
         with(with(kLecture, "Begintime", ""), "XiaoLi_XueNian", std::nullopt),
         {"主题：", "人工智能的前沿", "主讲人：", "林志远", "安排：", "时间:暂无\n地点:报告厅\n简介:暂无"},
         "输入验证码..",
         pelxThemeGreenColor(),
         16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[5]);
        auto d = detailOf(*c.kind, c.columns);
        auto table = d->tableView();
        Fields rows;
        // Each row adds its title and then its content, so the arrangement of row 2 ends up at
        // index 5, which the checks below rely on.
        for (int r = 0; r < 3; ++r) {
            auto cell = std::dynamic_pointer_cast<CheckInDetailCell>(table->cellForRowAtIndexPath({0, r}));
            ASSERT_TRUE(cell);
            cell->layoutIfNeeded();
            rows.push_back(cell->titleLabel()->text());
            rows.push_back(cell->contentLabel()->text());
            EXPECT_EQ(cell->contentLabel()->font().pointSize, c.contentFont);
        }
        EXPECT_EQ(rows, c.rows);
        EXPECT_EQ(d->anPaiContentStr(), c.rows[5]);
        // Rows 0 and 1 are 60 high; the arrangement its height in the rows' font plus 20.
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 0}).height(), 60);
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 1}).height(), 60);
        // The expected height comes from the cell class's own contentHeight for the table's width
        // less 125, so this ties the row to that helper and does not pin a fixed number. Change
        // the width in both places together.
        EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}).height(),
                  CheckInDetailCell::contentHeight(c.rows[5], table->bounds().width() - 125) + 20);
        EXPECT_EQ(d->codeField()->placeholder(), c.placeholder);
        EXPECT_EQ(d->submitButton()->backgroundColor(), c.button);
        EXPECT_EQ(d->submitButton()->currentTitle(), "提交");
        EXPECT_TRUE(d->submitButton()->isEnabled());
    }
}

TEST_F(CheckInTest, ARowAlreadyCheckedInHasTheDisabledDoneButton) {
    for (const Kind* k : {&kRollCall, &kLectures}) {
        SCOPED_TRACE(k->name);
        auto d = detailOf(*k, with(k->sample, "State", "1"));
        EXPECT_FALSE(d->submitButton()->isEnabled());
        EXPECT_EQ(d->submitButton()->currentTitle(), "已经签到完成");
    }
}

// ---- submitting

TEST_F(CheckInTest, TheSubmitGuardsStopInTheirOrderBeforeAnythingIsSent) {
    struct Case {
        const Kind* kind;
        bool online;
        std::optional<std::string> state;
        std::optional<std::string> stateAnswer;
        std::string code;
        std::string alert;  // "" for none
        bool focused;       // the code field has the keyboard afterwards
    };
    // Each case also breaks a later guard where it can, which is what proves the order: offline,
    // then the roll call's state, then the code, then the roll call's id. For example, state "1"
    // with an empty code gives no alert, so the state is checked first; an empty code with a
    // missing id gives the code's alert, so the id comes last.
    const Case cases[] = {
        // Offline: nothing at all, before the code is even looked at.
        {&kRollCall, false, "0", "QD01", "", "", false},
        {&kLectures, false, "0", std::nullopt, "", "", false},
        // The roll call wants the row open.
        {&kRollCall, true, "1", "QD01", "", "", false},
        {&kRollCall, true, std::nullopt, "QD01", "6208", "", false},
        // An empty code: the alert, and the field takes the keyboard again.
        {&kRollCall, true, "0", std::nullopt, "", "提示/验证码不可为空..", true},
        {&kLectures, true, "1", std::nullopt, "", "提示/验证码不可为空..", true},
        // The roll call's check-in id: missing or empty.
        {&kRollCall, true, "0", std::nullopt, "6208", "提示/签到出错请返回重新获取课程..", false},
        {&kRollCall, true, "0", "", "6208", "提示/签到出错请返回重新获取课程..", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind->name) + " " + c.state.value_or("<none>") + " " + c.code);
        server.clearRequests();
        app->setIsNetConnected(c.online);
        auto d = detailOf(*c.kind, with(c.kind->sample, "State", c.state), c.stateAnswer);
        d->submitButton()->setEnabled(true);  // the guards stand behind the button's own state
        if (!c.code.empty()) ui::test::type(d->codeField(), c.code);
        // Called directly and not through a tap, so that the guards themselves are tested. No
        // answer is queued, as none of the cases may send anything.
        d->submit();
        settle();
        EXPECT_EQ(requestsTo(c.kind->checkInOp), 0u);
        EXPECT_EQ(c.alert.empty() ? "<none>" : c.alert, alerts().empty() ? "<none>" : lastAlert());
        if (c.focused) {
            EXPECT_TRUE(d->codeField()->isFirstResponder());
        }
        EXPECT_EQ(top<CheckInDetailController>(), d);
        clearAlerts();
    }
}

TEST_F(CheckInTest, TheCodeGoesOutAsTypedWithItsKindsCheckInId) {
    struct Case {
        const Kind* kind;
        std::optional<std::string> qdztid;  // the lecture row's
        std::string code;
        Fields sent;
    };
    // Nothing is trimmed, so three spaces count as a code and pass the empty check. A lecture
    // without Qdztid is still sent, with the qdztid field left out, whereas the roll call stops at
    // a missing id with an alert.
    const Case cases[] = {
        {&kRollCall, std::nullopt, "6208", {"authcode=6208", "qdztid=QD01", "umcid=345"}},
        {&kRollCall, std::nullopt, "   ", {"authcode=   ", "qdztid=QD01", "umcid=345"}},
        {&kLectures, "JQ2603", " 33 91", {"authcode= 33 91", "qdztid=JQ2603", "umcid=345"}},
        {&kLectures, std::nullopt, "3391", {"authcode=3391", "umcid=345"}},  // a missing id goes as missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind->name) + " '" + c.code + "'");
        server.clearRequests();
        auto columns = c.kind == &kLectures ? with(kLecture, "Qdztid", c.qdztid) : kLesson;
        auto d = detailOf(*c.kind, columns);
        answerText(c.kind->checkInOp, "验证码错误，请核对后重新输入");
        submitWith(*d, c.code);
        EXPECT_EQ(sentNews(c.kind->checkInOp), c.sent);
        // Refused: the school's words, and the detail stays with the code as typed.
        EXPECT_EQ(lastAlert(), "提示/验证码错误，请核对后重新输入");
        EXPECT_EQ(top<CheckInDetailController>(), d);
        EXPECT_EQ(d->codeField()->text(), c.code);
        clearAlerts();
    }
    // No answer at all: an empty message.
    auto d = detailOf(kRollCall, kLesson);
    // The failed call gives no text to show, so the alert has its title and an empty message:
    // lastAlert() joins the two with "/", which leaves "提示/".
    answerNothing(kNewsPath);
    submitWith(*d, "6208");
    EXPECT_EQ(lastAlert(), "提示/");
}

TEST_F(CheckInTest, ASuccessShowsItsNoticeForTwoSecondsAndThenPops) {
    for (const Kind* k : {&kRollCall, &kLectures}) {
        SCOPED_TRACE(k->name);
        auto d = detailOf(*k, k->sample);
        answerText(k->checkInOp, "签到成功");
        submitWith(*d, "6208");
        EXPECT_TRUE(alerts().empty()) << lastAlert();
        auto huds = ui::ProgressHUD::allHUDsForView(d->view());
        // Exactly one overlay, so no loading overlay is left beside the notice. Holding on to the
        // list lets the notice be asked again after the detail has been popped.
        ASSERT_EQ(huds.size(), 1u);
        EXPECT_EQ(huds[0]->mode(), ui::ProgressHUDMode::Text);
        EXPECT_EQ(huds[0]->labelText(),
                  k == &kRollCall ? "点名签到成功,返回上级页面.." : "讲座签到成功,返回上级页面..");
        // Stops just short of the two seconds to show that nothing goes early; the further 0.1
        // reaches 2.0, when the notice and the detail both go.
        ui::test::advance(1.9);
        EXPECT_TRUE(huds[0]->isShowing());
        EXPECT_EQ(top<CheckInDetailController>(), d);
        ui::test::advance(0.1);
        settle();
        EXPECT_FALSE(huds[0]->isShowing());
        EXPECT_NE(nav->topViewController(), d);
        EXPECT_EQ(nav->viewControllers().size(), 1u);
    }
}

TEST_F(CheckInTest, TheDelayedPopNeverTouchesADetailThatHasGone) {
    // Left by the back button: the pop does not take the list with it.
    auto d = detailOf(kRollCall, kLesson);
    answerText("Checkin_stu", "签到成功");
    submitWith(*d, "6208");
    // Goes back before the two seconds are over. The test still holds d, so this detail is alive
    // but off the stack when its time comes, unlike the second part, where it is destroyed.
    ASSERT_TRUE(ui::test::tapBackButton(nav));
    settle();
    ASSERT_EQ(nav->viewControllers().size(), 1u);
    ui::test::advance(2.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);

    // Gone altogether: its timer went with it.
    std::weak_ptr<CheckInDetailController> gone;
    {
        auto other = detailOf(kLectures, kLecture);
        gone = other;
        answerText("jz_checkin", "讲座签到成功");
        submitWith(*other, "3391");
        // Takes the detail off the stack without a pop. Once the block ends, the test's own
        // reference is gone too, so the weak pointer expires only if the pending timer and the
        // finished call hold no strong reference to the detail.
        nav->setViewControllers({nav->viewControllers().front()}, false);
        settle();
    }
    EXPECT_TRUE(gone.expired());
    // Runs past the moment of the pop, which must do nothing now that the detail is gone.
    ui::test::advance(2.5);
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(CheckInTest, TheReturnKeySubmitsOnlyTheLectureEvenWhenItsButtonIsDisabled) {
    for (const Kind* k : {&kRollCall, &kLectures}) {
        SCOPED_TRACE(k->name);
        server.clearRequests();
        // State "1" disables the button, so a check-in sent from here can only come from the
        // return key, which does not look at the button.
        auto d = detailOf(*k, with(k->sample, "State", "1"));
        // The roll call queues no answer because its return key only puts the keyboard away. The
        // lecture's answer is not a success, so it ends in an alert, cleared below.
        if (k == &kLectures) answerText(k->checkInOp, "您已签到");
        ui::test::type(d->codeField(), "3391");
        ui::test::pressReturn(d->codeField());
        settle();
        EXPECT_FALSE(d->codeField()->isFirstResponder());
        EXPECT_EQ(requestsTo(k->checkInOp), k == &kLectures ? 1u : 0u);
        clearAlerts();
    }
    // A tap on a row only puts the keyboard away.
    auto d = detailOf(kRollCall, kLesson);
    ui::test::type(d->codeField(), "1");
    ASSERT_TRUE(ui::test::tapRow(d->tableView(), {0, 1}));
    EXPECT_FALSE(d->codeField()->isFirstResponder());
    EXPECT_TRUE(alerts().empty());
}

}  // namespace

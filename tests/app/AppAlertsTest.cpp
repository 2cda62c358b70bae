// The facade's reconnect question as the app shows it, a failed call's alert, and the
// no-network banner.
#include "app/AppAlerts.h"
#include "app/ScreenKit.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/facade/FacadeTestSupport.h"

namespace drive = ui::test;

namespace {

class AppAlertsTest : public facadetest::FacadeTest {
protected:
    void SetUp() override {
        FacadeTest::SetUp();
        AppAlerts::install();
    }
};

std::vector<ui::ViewPtr> bannersIn(const ui::ViewPtr& view) {
    std::vector<ui::ViewPtr> out;
    for (const auto& v : view->subviews())
        if (v->tag() == AppAlerts::kNoNetworkBannerTag) out.push_back(v);
    return out;
}

ui::ViewPtr screenView() {
    auto view = std::make_shared<ui::View>(ui::Rect{ui::Point{0, 0}, ui::Size{320, 480}});
    return view;
}

}  // namespace

TEST_F(AppAlertsTest, AFailedCallUsesTheOneButtonAlert) {
    // The screen's words, or the school's reason where the screen leaves the refusal's empty.
    const screenkit::FailureTexts fixed{"提示", "被拒绝", "无应答"};
    const screenkit::FailureTexts schools{"信息提交失败", {}, "无应答"};
    struct Case {
        Reply<void> reply;
        const screenkit::FailureTexts& texts;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        {Refusal{"邮箱格式有误"}, fixed, "提示", "被拒绝"},
        {Refusal{"邮箱格式有误"}, schools, "信息提交失败", "邮箱格式有误"},
        {NoAnswer::TimedOut, schools, "信息提交失败", "无应答"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(screenkit::tell(c.reply, c.texts));
        const auto alert = drive::frontAlert();
        ASSERT_TRUE(alert) << c.message;
        EXPECT_EQ(alert->title(), c.title);
        EXPECT_EQ(alert->message(), c.message);
        EXPECT_TRUE(drive::pressAlertButton("确定"));
    }
    EXPECT_TRUE(screenkit::tell(Reply<void>(), fixed));
    EXPECT_FALSE(drive::frontAlert());
}

TEST_F(AppAlertsTest, NoNetworkBannerSlidesInWaitsAndSlidesOut) {
    auto view = screenView();
    view->addSubview(std::make_shared<ui::View>());
    AppAlerts::showNetDisconnetAlertInView(view);

    auto banners = bannersIn(view);
    ASSERT_EQ(banners.size(), 1u);
    auto banner = std::dynamic_pointer_cast<ui::Button>(banners[0]);
    ASSERT_TRUE(banner);
    EXPECT_EQ(view->subviews().back(), banner);  // on top of the view's others
    EXPECT_EQ(banner->currentTitle(), "网络不可用，请检查网络设置！");
    EXPECT_DOUBLE_EQ(banner->alpha(), 0.8);
    EXPECT_EQ(banner->titleLabel()->font(), ui::Font::systemFont(15));
    EXPECT_EQ(banner->titleEdgeInsets(), (ui::EdgeInsets{0, 5, 0, 41}));
    EXPECT_EQ(banner->imageEdgeInsets(), (ui::EdgeInsets{0, 260, 0, 5}));
    ASSERT_TRUE(banner->backgroundImageForState(ui::ControlStateNormal));
    EXPECT_EQ(banner->backgroundImageForState(ui::ControlStateNormal)->name, "night_alert_subscribe_btn.png");
    EXPECT_EQ(banner->backgroundImageForState(ui::ControlStateHighlighted)->name, "night_alert_subscribe_btn_hl.png");
    EXPECT_EQ(banner->imageForState(ui::ControlStateNormal)->name, "toast_close.png");

    const ui::Rect shown{ui::Point{5, 5}, ui::Size{310, 45}};
    const ui::Rect hidden{ui::Point{5, -45}, ui::Size{310, 45}};
    EXPECT_EQ(banner->frame(), shown);
    drive::advance(1.5);
    EXPECT_EQ(banner->frame(), shown);
    drive::advance(0.1);
    EXPECT_EQ(banner->frame(), hidden);
    drive::advance(5);
    EXPECT_EQ(banner->frame(), hidden);
    EXPECT_EQ(bannersIn(view).size(), 1u);  // it stays in its view, out of sight
}

TEST_F(AppAlertsTest, NoNetworkBannerIsOnePerViewAndRestartsOnEachCall) {
    auto first = screenView();
    auto second = screenView();
    AppAlerts::showNetDisconnetAlertInView(first);
    drive::advance(1.0);
    AppAlerts::showNetDisconnetAlertInView(first);  // while it is still showing
    AppAlerts::showNetDisconnetAlertInView(second);
    ASSERT_EQ(bannersIn(first).size(), 1u);
    ASSERT_EQ(bannersIn(second).size(), 1u);
    EXPECT_NE(bannersIn(first)[0], bannersIn(second)[0]);

    // The first cycle was cut short: the banner stays for the whole new cycle.
    drive::advance(1.0);
    EXPECT_EQ(bannersIn(first)[0]->frame().origin.y, 5);
    drive::advance(0.6);
    EXPECT_EQ(bannersIn(first)[0]->frame().origin.y, -45);
    EXPECT_EQ(bannersIn(second)[0]->frame().origin.y, -45);
}

TEST_F(AppAlertsTest, TappingTheBannerHidesItAtOnce) {
    auto view = screenView();
    ui.window()->addSubview(view);
    AppAlerts::showNetDisconnetAlertInView(view);
    auto banner = bannersIn(view).at(0);
    ASSERT_EQ(banner->frame().origin.y, 5);
    EXPECT_TRUE(drive::tap(banner));
    EXPECT_EQ(banner->frame(), (ui::Rect{ui::Point{5, -45}, ui::Size{310, 45}}));
    drive::advance(2);  // the pending slide-up changes nothing visible
    EXPECT_EQ(banner->frame(), (ui::Rect{ui::Point{5, -45}, ui::Size{310, 45}}));
}

// Drawn at 1.35 pixels a point (a 1366 × 768 window), the banner shows its whole sentence
// and, at its right end and apart from the words, its close mark: both are white on the
// banner's dark ground.
TEST_F(AppAlertsTest, TheBannerShowsItsWholeSentenceAndItsCloseMark) {
    render::Options options;
    options.scale = 1.35;
    const auto px = [&](double points) { return static_cast<int>(points * options.scale); };
    // The columns between x0 and x1 (pixels) with white in the rows between the points y0 and y1.
    const auto inkColumns = [&](const ui::Image& picture, int x0, int x1, double y0, double y1) {
        std::vector<int> columns;
        for (int x = x0; x < x1; ++x)
            for (int y = px(y0); y < px(y1); ++y)
                if (const auto* p = picture.pixel(x, y); p[0] > 160 && p[1] > 160 && p[2] > 160) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    };

    // How wide the sentence's ink is, drawn by a label of its own.
    auto ground = std::make_shared<ui::View>(ui::Rect{0, 0, 320, 45});
    ground->setBackgroundColor(ui::Color::black());
    auto words = std::make_shared<ui::Label>(ui::Rect{10, 0, 300, 45});
    words->setFont(ui::Font::systemFont(15));
    words->setTextColor(ui::Color::white());
    words->setBackgroundColor(ui::Color::clear());
    words->setText(AppAlerts::kNoNetworkBannerTitle);
    ground->addSubview(words);
    options.size = ground->bounds().size;
    const auto sentence = inkColumns(render::renderView(ground, options), 0, px(320), 0, 45);
    ASSERT_FALSE(sentence.empty());

    auto view = screenView();
    view->setBackgroundColor(ui::Color::white());
    ui.window()->addSubview(view);
    AppAlerts::showNetDisconnetAlertInView(view);
    view->layoutIfNeeded();
    options.size = view->bounds().size;
    const ui::Image picture = render::renderView(view, options);
    // Inside the banner (5, 5, 310, 45), clear of its picture's rounded edges; the close mark
    // is drawn in its last 55 points.
    const double markFrom = 5 + 255;
    const auto text = inkColumns(picture, px(10), px(markFrom), 10, 45);
    const auto mark = inkColumns(picture, px(markFrom), px(310), 10, 45);
    ASSERT_FALSE(text.empty());
    EXPECT_NEAR(text.back() - text.front(), sentence.back() - sentence.front(), 2);
    ASSERT_FALSE(mark.empty()) << "no close mark";
    EXPECT_GT(mark.front(), text.back() + 1);
}

TEST_F(AppAlertsTest, ReconnectQuestionReconnectsAfterAPause) {
    facade->setUmcid(345);
    facade->showXMPPOfflineAlert();
    auto alert = drive::frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "温馨提示");
    EXPECT_EQ(alert->message(), "与服务器断开连接，是否重新连接？");
    EXPECT_EQ(alert->buttonTitleAtIndex(0), "取消");
    EXPECT_EQ(alert->buttonTitleAtIndex(1), "重连");
    EXPECT_EQ(alert->tag(), 100);

    ASSERT_TRUE(drive::pressAlertButton("重连"));
    drive::advance(0.29);
    EXPECT_TRUE(chat->calls.empty());
    drive::advance(0.01);
    EXPECT_EQ(chat->calls, (std::vector<std::string>{"reconnect"}));

    // Each call asks again; "取消" leaves the chat alone.
    chat->calls.clear();
    facade->showXMPPOfflineAlert();
    facade->showXMPPOfflineAlert();
    EXPECT_EQ(ui::AlertView::visibleAlerts().size(), 2u);
    ASSERT_TRUE(drive::pressAlertButton("取消"));
    drive::advance(1);
    EXPECT_TRUE(chat->calls.empty());
}

TEST_F(AppAlertsTest, ReconnectWithoutAUserLeavesTheStreamDown) {
    facade->showXMPPOfflineAlert();
    ASSERT_TRUE(drive::pressAlertButton("重连"));
    drive::advance(0.3);
    EXPECT_EQ(chat->calls, (std::vector<std::string>{"teardownStream"}));
}

TEST_F(AppAlertsTest, AReconnectAnsweredAfterItsFacadeHasGoneDoesNothing) {
    facade->setUmcid(345);
    facade->showXMPPOfflineAlert();
    facade = PELXWebServiceHelper::alloc();  // the one that asked is gone
    ASSERT_TRUE(drive::pressAlertButton("重连"));
    drive::advance(0.3);
    EXPECT_TRUE(chat->calls.empty());
}

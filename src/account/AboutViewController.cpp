/*
 * Builds the about screen when its view loads, as one centred column of fixed frames on a layout
 * 320 points wide: the mark, three labels from a shared helper, and a button that serves as the
 * link. The button's title and the page it opens both come from companyAddress(), which reads the
 * setting. The title is read once, at loading, and the address again at each tap.
 */
#include "account/AboutViewController.h"

#include "common/widgets/HexStringToColor.h"
#include "facade/FormatText.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Settings.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

const fnd::SettingKey kCompanyAddress{"about.address", std::string("http://www.pelx.example/"),
                                      "the maker's web site, opened from the about screen"};

constexpr const char* kIntroduction =
    "栖木学苑是校园信息门户的手机客户端：课程表、成绩、考试、学校通知与新闻、"
    "评教选课和同学间的交流，都在这里。";

std::shared_ptr<ui::Label> label(ui::Rect frame, const std::string& text, ui::Font font, ui::Color colour) {
    auto l = std::make_shared<ui::Label>(frame);
    l->setText(text);
    l->setFont(std::move(font));
    l->setTextColor(colour);
    l->setTextAlignment(ui::TextAlignment::Center);
    // Zero lifts the limit on lines, so the long introduction can wrap inside its 260-point box.
    l->setNumberOfLines(0);
    l->setBackgroundColor(ui::Color::clear());
    return l;
}

}  // namespace

std::string AboutViewController::companyAddress() { return kCompanyAddress.text(); }

void AboutViewController::viewDidLoad() {
    // The base class loads first, so the title and background set after it are the ones that
    // stand.
    NormalBaseViewController::viewDidLoad();
    setTitle(kTitle);
    view()->setBackgroundColor(pelxThemeBackgroundColor());

    // The scene: the client's mark, name and version, a few words, and the site's link.
    auto logo = std::make_shared<ui::ImageView>(ui::Rect{110, 40, 100, 100});
    logo->setImage(ui::Image::named("about_logo"));
    view()->addSubview(logo);
    view()->addSubview(label({20, 150, 280, 30}, kName, ui::Font::boldSystemFont(22), pelxThemeGreenColor()));
    view()->addSubview(label({20, 182, 280, 20}, kVersionText, ui::Font::systemFont(14), pelxTextLowColor()));
    view()->addSubview(label({30, 222, 260, 84}, kIntroduction, ui::Font::systemFont(14), pelxTextCenterColor()));

    auto site = std::make_shared<ui::Button>(ui::Rect{20, 320, 280, 40});
    site->setTitleForState(companyAddress(), ui::ControlStateNormal);
    site->setTitleColorForState(pelxThemeBlueColor(), ui::ControlStateNormal);
    site->setTitleColorForState(pelxTextLowColor(), ui::ControlStateHighlighted);
    site->titleLabel()->setFont(ui::Font::systemFont(15));
    // The handler holds a bare this, so the button must not outlive the screen whose view it sits
    // in.
    site->addTarget(
        this, [this](ui::Control&) { goCompanyUrl(); }, ui::ControlEventTouchUpInside);
    view()->addSubview(site);
}

void AboutViewController::goCompanyUrl() {
    // Read once per tap, so the address logged is the address opened.
    const std::string address = companyAddress();
    fnd::Log::line(facade_detail::fillFormat(kOpenLog, {address}));
    ui::Application::sharedApplication().openURL(address);
}

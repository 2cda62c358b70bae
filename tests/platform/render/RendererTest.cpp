#include <fontconfig/fontconfig.h>
#include <glib.h>
#include <gtest/gtest.h>
#include <hb.h>
#include <pango/pangocairo.h>
#include <unicode/uchar.h>
#include <unicode/uniset.h>
#include <unicode/usetiter.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/image/ImageCodec.h"
#include "platform/render/ContentPainters.h"
#include "platform/render/Fonts.h"
#include "platform/render/Layout.h"
#include "platform/render/Occlusion.h"
#include "platform/render/Painter.h"
#include "platform/render/PictureFiles.h"
#include "platform/render/PreparedPictures.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/FontAdvances.h"
#include "platform/ui/ImageSwitch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Markup.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/Window.h"
#include "support/render/ImageCompare.h"
#include "support/store/TempDir.h"

namespace {

using ui::Color;
using ui::Rect;

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Rgb& c) {
    return os << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

// The pixel under a point (scale 2).
Rgb at(const ui::Image& img, double x, double y) {
    const std::uint8_t* p = img.pixel(static_cast<int>(x * img.scale), static_cast<int>(y * img.scale));
    return Rgb{p[0], p[1], p[2]};
}

bool isWhite(const Rgb& c) { return c.r == 255 && c.g == 255 && c.b == 255; }

// A 30 × 20 picture opaque all over, every pixel of it a colour of its own.
ui::Image opaqueBlend() {
    ui::Image image(30, 20, 1);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            std::uint8_t* p = image.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(8 * x);
            p[1] = static_cast<std::uint8_t>(12 * y);
            p[2] = 200;
            p[3] = 255;
        }
    return image;
}

// Columns (in points) that hold any non-white pixel.
std::pair<double, double> inkColumns(const ui::Image& img) {
    int lo = img.width, hi = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const std::uint8_t* p = img.pixel(x, y);
            if (p[0] < 250 || p[1] < 250 || p[2] < 250) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
        }
    return {lo / img.scale, (hi + 1) / img.scale};
}

class RendererTest : public ::testing::Test {
protected:
    void SetUp() override { clearModals(); }
    void TearDown() override { clearModals(); }
    static void clearModals() {
        ui::AlertView::clearShownAlerts();
        ui::ActionSheet::clearShownSheets();
    }

    static ui::ViewPtr canvas(double w = 100, double h = 100) {
        auto v = std::make_shared<ui::View>(Rect(0, 0, w, h));
        v->setBackgroundColor(Color::white());
        return v;
    }
    static ui::Image draw(const ui::ViewPtr& root, double w = 100, double h = 100) {
        render::Options o;
        o.size = ui::Size{w, h};
        return render::renderView(root, o);
    }
    static std::string data(const std::string& name) { return std::string(CAMPUS_TEST_DATA_DIR) + "/" + name; }
};

// A timetable-like screen: navigation bar, table of rows, tab bar with a badge.
class Rows : public ui::TableViewDataSource {
public:
    int tableViewNumberOfRowsInSection(ui::TableView&, int) override { return 30; }
    ui::TableViewCellPtr tableViewCellForRowAtIndexPath(ui::TableView& t, const ui::IndexPath& ip) override {
        auto cell = t.dequeueReusableCellWithIdentifier("row");
        if (!cell) cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Subtitle, "row");
        static const char* courses[] = {"高等数学", "大学英语", "数据结构", "信息中心值班"};
        cell->textLabel()->setText(std::string(courses[ip.row % 4]) + " 第" + std::to_string(ip.row + 1) + "节");
        cell->detailTextLabel()->setText("教学楼 A" + std::to_string(101 + ip.row) + " · 08:00-09:40");
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

TEST_F(RendererTest, ScreenWithBarsTableAndChineseTextMatchesItsReference) {
    auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 568));
    window->setBackgroundColor(Color::white());
    window->makeKeyAndVisible();

    auto bar = std::make_shared<ui::NavigationBar>(Rect(0, 20, 320, 44));
    bar->setBarTintColor(Color::rgb(0x8c, 0xbf, 0x3a));
    ui::TextAttributes title;
    title.textColor = Color::white();
    bar->setTitleTextAttributes(title);
    auto item = std::make_shared<ui::NavigationItem>("日程安排");
    auto settings = std::make_shared<ui::Button>(Rect(0, 0, 32, 32));
    settings->setBackgroundImageForState(ui::Image::named("set.png"), ui::ControlStateNormal);
    item->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(settings));
    auto avatar = std::make_shared<ui::ImageView>(Rect(6, 2, 40, 40));
    avatar->setImage(ui::Image::named("default_icon.png"));
    avatar->layer().cornerRadius = 20;
    avatar->setClipsToBounds(true);
    item->setLeftBarButtonItem(std::make_shared<ui::BarButtonItem>(avatar));
    bar->setItems({item});
    window->addSubview(bar);

    Rows rows;
    auto table = std::make_shared<ui::TableView>(Rect(0, 64, 320, 455));
    table->setRowHeight(56);
    table->setDataSource(&rows);
    window->addSubview(table);
    table->reloadData();

    auto tabs = std::make_shared<ui::TabBar>(Rect(0, 519, 320, 49));
    std::vector<ui::TabBarItemPtr> items;
    for (const char* t : {"日程安排", "校园新闻", "信息中心", "学习交流", "我的大学"})
        items.push_back(std::make_shared<ui::TabBarItem>(t, ui::Image::named(std::string("no-tab-icon-") + t)));
    items[2]->setBadgeValue("new");
    tabs->setItems(items);
    tabs->setSelectedItem(items[0]);
    tabs->setSelectedImageTintColor(Color::rgb(0x8c, 0xbf, 0x3a));
    window->addSubview(tabs);

    ui::Image img = render::renderView(window);
    EXPECT_EQ(img.width, 640);
    EXPECT_EQ(img.height, 1136);
    EXPECT_TRUE(campus_test::matchesReference(img, data("timetable-screen.png"), "timetable-screen"));
}

TEST_F(RendererTest, ControlsMatchTheirReference) {
    auto root = canvas(320, 240);
    auto heading = std::make_shared<ui::Label>(Rect(10, 8, 300, 30));
    heading->setText("信息中心");
    heading->setFont(ui::Font::boldSystemFont(24));
    heading->setTextAlignment(ui::TextAlignment::Center);
    heading->setTextColor(Color::rgb(0x58, 0xb3, 0xdd));
    heading->setShadowColor(Color::rgb(200, 200, 200));
    heading->setShadowOffset(ui::Size{1, 1});
    root->addSubview(heading);

    auto body = std::make_shared<ui::Label>(Rect(10, 40, 300, 54));
    body->setText("今天有 3 节课，明天有 2 节课。Remember the lecture at 14:00 in room B204 and bring your notes.");
    body->setFont(ui::Font::systemFont(14));
    body->setNumberOfLines(0);
    body->setTextColor(Color::rgb(0x66, 0x66, 0x66));
    root->addSubview(body);

    auto name = std::make_shared<ui::TextField>(Rect(10, 100, 145, 32));
    name->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    name->setPlaceholder("请输入学号");
    root->addSubview(name);
    auto password = std::make_shared<ui::TextField>(Rect(165, 100, 145, 32));
    password->setBorderStyle(ui::TextBorderStyle::RoundedRect);
    password->setSecureTextEntry(true);
    password->setText("pa55word");
    root->addSubview(password);

    auto login = std::make_shared<ui::Button>(Rect(10, 142, 145, 40));
    login->setBackgroundColor(Color::rgb(0x8c, 0xbf, 0x3a));
    login->layer().cornerRadius = 6;
    login->setTitleForState("登录", ui::ControlStateNormal);
    root->addSubview(login);

    auto sw = std::make_shared<ui::Switch>(Rect(165, 146, 0, 0));
    sw->setOn(true);
    root->addSubview(sw);
    auto off = std::make_shared<ui::Switch>(Rect(236, 146, 0, 0));
    root->addSubview(off);

    auto seg = std::make_shared<ui::SegmentedControl>(std::vector<std::string>{"本周", "下周", "今日"});
    seg->setFrame(Rect(10, 195, 200, 30));
    seg->setSelectedSegmentIndex(0);
    root->addSubview(seg);

    auto missing = std::make_shared<ui::ImageView>(Rect(230, 190, 40, 40));
    missing->setImage(ui::Image::named("no-such-picture.png"));
    root->addSubview(missing);

    auto bordered = std::make_shared<ui::View>(Rect(280, 190, 30, 40));
    bordered->setBackgroundColor(Color::rgb(0xff, 0xc9, 0x27));
    bordered->layer().borderWidth = 2;
    bordered->layer().borderColor = Color::rgb(0x33, 0x33, 0x33);
    bordered->layer().cornerRadius = 8;
    root->addSubview(bordered);

    EXPECT_TRUE(campus_test::matchesReference(draw(root, 320, 240), data("controls.png"), "controls"));
}

TEST_F(RendererTest, RichTextShowsSizesColoursAndBoldAndOutsideTextAsTyped) {
    // Two result rows of a place list: number and name, distance, address over two lines.
    auto root = canvas(320, 200);
    root->setBackgroundColor(Color::rgb(230, 230, 230));
    struct Place {
        const char* name;
        const char* distance;
        const char* address;
    } places[] = {
        {"西湖 <&> </font>", "<font size=13 color='#9f9f9f'>1.5 km</font>",
         "浙江省杭州市西湖区龙井路1号 <b>全天开放</b>，门票 &amp; 停车另计"},
        {"Caf\u00e9 \"B&B\"", "<font size=13 color='#9f9f9f'>999 m</font>", "文三路 <font color='#d0021b'>12号</font>"},
    };
    double top = 0;
    for (int i = 0; i < 2; ++i) {
        auto label = [&](Rect frame, std::string markup) {
            auto l = std::make_shared<ui::RichTextLabel>(frame);
            l->setLineSpacing(3);
            l->setParagraphReplacement("");
            l->setText(std::move(markup));
            root->addSubview(l);
            return l;
        };
        auto name = label(Rect(15, top + 15, 245, 300), "<font size=17 color='#313440'>" + std::to_string(i + 1) + "." +
                                                            ui::escapeMarkup(places[i].name) + "</font>");
        label(Rect(265, top + 20, 50, 100), places[i].distance);
        auto address = label(Rect(20, 0, 280, 300),
                             std::string("<font size=15 color='#737373'>") + places[i].address + "</font>");
        const double n = name->optimumSize().height, a = address->optimumSize().height;
        name->setFrame(Rect(15, top + 15, 245, std::floor(n) + 5));
        address->setFrame(Rect(20, top + n + 22, 280, std::floor(a) + 5));
        if (i == 0) {
            EXPECT_EQ(name->displayedText(), std::string("1.") + places[0].name);
            EXPECT_EQ(address->displayedLines().size(), 2u);
        }
        top += n + a + 45;
    }
    EXPECT_TRUE(campus_test::matchesReference(draw(root, 320, 200), data("rich-text.png"), "rich-text"));
}

TEST_F(RendererTest, NavigationBarBackButtonFollowsTheStack) {
    auto drawBar = [&](bool hideBack) {
        auto root = canvas(320, 44);
        auto bar = std::make_shared<ui::NavigationBar>(Rect(0, 0, 320, 44));
        bar->setTintColor(Color::rgb(255, 0, 0));
        auto below = std::make_shared<ui::NavigationItem>("信息中心");
        auto top = std::make_shared<ui::NavigationItem>("详情");
        top->setHidesBackButton(hideBack);
        bar->setItems({below, top});
        root->addSubview(bar);
        return draw(root, 320, 44);
    };
    // Red ink (the tint of the chevron and of the back title) in the left third.
    auto redInLeftThird = [](const ui::Image& img) {
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width / 3; ++x) {
                const std::uint8_t* p = img.pixel(x, y);
                if (p[0] > 200 && p[1] < 120 && p[2] < 120) return true;
            }
        return false;
    };
    EXPECT_TRUE(redInLeftThird(drawBar(false)));
    EXPECT_FALSE(redInLeftThird(drawBar(true)));
}

// A custom bar item stands in no view tree: its title must still be laid out, in the
// middle of the bar, not left at the top of the button.
TEST_F(RendererTest, ACustomBarItemIsLaidOutInTheBar) {
    auto root = canvas(320, 44);
    auto bar = std::make_shared<ui::NavigationBar>(Rect(0, 0, 320, 44));
    auto top = std::make_shared<ui::NavigationItem>("缓考原因");
    auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
    button->setFrame(Rect(0, 0, 60, 40));
    button->setTitleForState("送审", ui::ControlStateNormal);
    button->setTitleColorForState(Color::rgb(255, 0, 0), ui::ControlStateNormal);
    top->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
    bar->setItems({top});
    root->addSubview(bar);
    const ui::Image img = draw(root, 320, 44);
    int lo = img.height, hi = -1;
    for (int y = 0; y < img.height; ++y)
        for (int x = img.width / 2; x < img.width; ++x) {
            const std::uint8_t* p = img.pixel(x, y);
            if (p[0] > 200 && p[1] < 120 && p[2] < 120) lo = std::min(lo, y), hi = std::max(hi, y);
        }
    ASSERT_GE(hi, 0) << "the title is not drawn";
    EXPECT_NEAR((lo + hi + 1) / 2.0 / img.scale, 22, 2);
}

TEST_F(RendererTest, TimePickerUnderAToolbarMatchesItsReference) {
    auto root = canvas(320, 260);
    auto bar = std::make_shared<ui::Toolbar>(Rect(0, 0, 320, 44));
    bar->setBarStyle(ui::BarStyle::Black);
    bar->setItems({std::make_shared<ui::BarButtonItem>("取消", ui::BarButtonItemStyle::Bordered),
                   std::make_shared<ui::BarButtonItem>(ui::BarButtonSystemItem::FlexibleSpace),
                   std::make_shared<ui::BarButtonItem>("确定", ui::BarButtonItemStyle::Done)});
    root->addSubview(bar);
    auto picker = std::make_shared<ui::DatePicker>(Rect(0, 44, 320, 216));
    picker->setDatePickerMode(ui::DatePickerMode::Time);
    picker->setTimeZone("Asia/Shanghai");
    picker->setDate(fnd::ManualClock::defaultStart() + std::chrono::minutes(90));  // 09:30 there
    root->addSubview(picker);
    EXPECT_TRUE(campus_test::matchesReference(draw(root, 320, 260), data("time-picker.png"), "time-picker"));
}

TEST_F(RendererTest, HiddenAndTransparentViewsAreNotDrawn) {
    struct Case {
        const char* what;
        bool hideChild, hideParent;
        double alpha;
    };
    for (const Case& c : {Case{"hidden", true, false, 1.0}, Case{"alpha 0", false, false, 0.0},
                          Case{"hidden parent", false, true, 1.0}}) {
        SCOPED_TRACE(c.what);
        auto root = canvas();
        auto parent = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
        auto child = std::make_shared<ui::View>(Rect(25, 25, 50, 50));
        child->setBackgroundColor(Color::rgb(255, 0, 0));
        child->setHidden(c.hideChild);
        child->setAlpha(c.alpha);
        parent->setHidden(c.hideParent);
        parent->addSubview(child);
        root->addSubview(parent);
        EXPECT_EQ(campus_test::compareImages(draw(root), draw(canvas()), 0).differing, 0u);
    }

    // Half alpha blends the whole subtree once, over what lies below.
    auto root = canvas();
    auto half = std::make_shared<ui::View>(Rect(25, 25, 50, 50));
    half->setBackgroundColor(Color::rgb(255, 0, 0));
    half->setAlpha(0.5);
    auto inner = std::make_shared<ui::View>(Rect(0, 0, 25, 50));
    inner->setBackgroundColor(Color::rgb(0, 0, 255));
    half->addSubview(inner);
    root->addSubview(half);
    ui::Image img = draw(root);
    Rgb red = at(img, 60, 50), blue = at(img, 30, 50);
    EXPECT_EQ(red.r, 255);
    EXPECT_NEAR(red.g, 128, 2);
    EXPECT_NEAR(blue.r, 128, 2);
    EXPECT_NEAR(blue.b, 255, 2);
    EXPECT_TRUE(isWhite(at(img, 10, 10)));
}

TEST_F(RendererTest, ClippingAndCornerRadius) {
    auto make = [](bool clips) {
        auto root = canvas();
        auto box = std::make_shared<ui::View>(Rect(20, 20, 40, 40));
        box->setBackgroundColor(Color::rgb(0, 0, 255));
        box->layer().cornerRadius = 20;
        box->setClipsToBounds(clips);
        auto overflow = std::make_shared<ui::View>(Rect(20, 20, 60, 60));
        overflow->setBackgroundColor(Color::rgb(255, 0, 0));
        box->addSubview(overflow);
        root->addSubview(box);
        return draw(root);
    };
    ui::Image clipped = make(true), open = make(false);
    EXPECT_EQ(at(clipped, 50, 50), (Rgb{255, 0, 0}));  // inside the circle
    EXPECT_TRUE(isWhite(at(clipped, 70, 70)));         // outside the box
    EXPECT_TRUE(isWhite(at(clipped, 57, 57)));         // box corner cut off by the radius
    EXPECT_TRUE(isWhite(at(clipped, 22, 22)));
    EXPECT_EQ(at(open, 70, 70), (Rgb{255, 0, 0}));
    EXPECT_TRUE(isWhite(at(open, 22, 22)));  // the background keeps its round corners
}

// A rounded view's subviews that keep clear of its corners are cut by a plain rectangle and
// draw as under the rounded cut (as beside an empty subview over the whole view, which
// keeps the rounded cut), at every scale; a subview that reaches a corner, itself, by a
// subview of its own or by the view's scrolling, has the corner cut off.
TEST_F(RendererTest, SubviewsClearOfRoundedCornersAreDrawnAsUnderTheRoundedCut) {
    struct Case {
        const char* name;
        Rect label;                    // in the rounded view's bounds
        std::optional<Rect> overhang;  // a subview of the label's
        double scrolled;               // the rounded view's bounds moved up so far
        std::optional<ui::Point> cut;  // in the rounded view, outside a corner's arc
    };
    const Case cases[] = {
        {"clear of the corners, down to the bottom edge", Rect(8, 5, 25.3, 55.6), std::nullopt, 0, std::nullopt},
        {"across the top corners", Rect(0, 0, 41.3, 30), std::nullopt, 0, ui::Point{2.5, 1}},
        {"a subview of its own in a corner", Rect(8, 5, 25.3, 40), Rect(-8, 40, 10, 15.6), 0, ui::Point{2.5, 59.6}},
        {"scrolled into a corner", Rect(2, 10, 37.3, 30), std::nullopt, 10, ui::Point{2.5, 1}},
    };
    const ui::Point origin{10.3, 7.7};
    for (const Case& c : cases)
        for (const double scale : {1.0, 2.0, 3.8}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            auto make = [&](bool keepRounded) {
                auto root = canvas();
                auto unit = std::make_shared<ui::View>(Rect(origin.x, origin.y, 41.3, 60.6));
                unit->setBackgroundColor(Color::rgb(0xDA, 0xA6, 0x53));
                unit->setClipsToBounds(true);
                unit->layer().cornerRadius = 8;
                unit->layer().borderWidth = 1;
                unit->layer().borderColor = Color::rgb(221, 228, 220);
                unit->setBounds(Rect(0, c.scrolled, 41.3, 60.6));
                auto label = std::make_shared<ui::Label>(c.label);
                label->setBackgroundColor(Color::rgb(0x7F, 0xB4, 0xCF));
                label->setNumberOfLines(0);
                label->setTextColor(Color::white());
                label->setText("高等数学@教学楼 A101");
                if (c.overhang) {
                    auto overhang = std::make_shared<ui::View>(*c.overhang);
                    overhang->setBackgroundColor(Color::rgb(255, 0, 0));
                    label->addSubview(overhang);
                }
                unit->addSubview(label);
                if (keepRounded) unit->addSubview(std::make_shared<ui::View>(Rect(0, c.scrolled, 41.3, 60.6)));
                root->addSubview(unit);
                render::Options o;
                o.size = ui::Size{100, 100};
                o.scale = scale;
                return render::renderView(root, o);
            };
            const ui::Image picture = make(false);
            const auto difference = campus_test::compareImages(picture, make(true), 0);
            ASSERT_TRUE(difference.sameSize);
            EXPECT_EQ(difference.maxDelta, 0);
            if (c.cut) {
                EXPECT_TRUE(isWhite(at(picture, origin.x + c.cut->x, origin.y + c.cut->y)));
            }
        }
}

// A background under opaque subviews is left out, and the canvas's white where the screen
// covers it, yet every pixel of a frame drawn into memory that held the last one is drawn
// anew: what shows between, beside and round the subviews is the colour behind them, at any
// scale, the screen's last fraction of a pixel included.
TEST_F(RendererTest, AFrameDrawnOverTheLastOneShowsWhatLiesBetweenOpaqueViews) {
    auto root = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
    root->setBackgroundColor(Color::rgb(0, 160, 0));
    auto list = std::make_shared<ui::ScrollView>(Rect(0, 10, 100, 80));
    list->setBackgroundColor(Color::rgb(0, 0, 200));
    list->setContentSize(ui::Size{100, 400});
    list->setContentOffset(ui::Point{0, 30});
    for (double y : {30.0, 52.0, 100.0}) {  // rows with a gap, the last partly shown
        auto row = std::make_shared<ui::View>(Rect(0, y, 100, 20));
        row->setBackgroundColor(Color::rgb(250, 250, 0));
        list->addSubview(row);
    }
    root->addSubview(list);
    for (double scale : {2.0, 1.35, 3.8}) {
        SCOPED_TRACE(scale);
        render::Options o;
        o.size = ui::Size{101, 100};  // a canvas a point wider than the screen
        o.scale = scale;
        const ui::Size px = render::pixelSize(o);
        const int w = static_cast<int>(px.width), h = static_cast<int>(px.height);
        std::vector<unsigned char> memory(static_cast<std::size_t>(w) * h * 4, 0x5A);  // the last frame
        ASSERT_TRUE(render::renderInto(root, o, render::Pixels{memory.data(), w, h, w * 4}));
        auto pixel = [&](double x, double y) {
            const unsigned char* p = memory.data() +
                                     (static_cast<int>(y * scale) * w + static_cast<int>(x * scale)) * 4;
            return Rgb{p[2], p[1], p[0]};
        };
        EXPECT_EQ(pixel(50, 5), (Rgb{0, 160, 0}));     // above the list
        EXPECT_EQ(pixel(50, 15), (Rgb{250, 250, 0}));  // the first row
        EXPECT_EQ(pixel(50, 31), (Rgb{0, 0, 200}));    // between two rows: the list's own
        EXPECT_EQ(pixel(50, 40), (Rgb{250, 250, 0}));
        EXPECT_EQ(pixel(50, 65), (Rgb{0, 0, 200}));    // below the rows
        EXPECT_EQ(pixel(50, 85), (Rgb{250, 250, 0}));  // the last row, cut by the list's end
        EXPECT_EQ(pixel(50, 95), (Rgb{0, 160, 0}));    // below the list
        const Rgb beside = pixel(100.5, 50);           // the canvas beyond the screen
        EXPECT_TRUE(isWhite(beside)) << beside;
    }
}

// Trees of stacked, clipping, rounded, translucent, turned, scrolled and hidden views with
// text and pictures, on fractional frames, 100 x 100 points.
std::vector<ui::ViewPtr> stackedTrees() {
    // Our own generator, its numbers drawn one statement at a time (the order a call's
    // arguments are worked out in is the compiler's): the same trees on every library and
    // from every compiler.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    auto point = [&next](double most) { return static_cast<double>(next(static_cast<std::uint32_t>(most * 8))) / 8; };
    ui::Image picture(6, 4, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x) {
            std::uint8_t* p = picture.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(40 * x);
            p[1] = static_cast<std::uint8_t>(60 * y);
            p[2] = 200;
            p[3] = x == 5 ? 128 : 255;  // one column translucent
        }
    const auto image = std::make_shared<const ui::Image>(picture);
    const Color colours[] = {Color::rgb(250, 250, 0), Color::rgb(0, 0, 200), Color::white(), Color::rgb(200, 30, 30),
                             Color{0, 0.6, 0, 0.5}};
    std::function<void(ui::View&, int)> fill = [&](ui::View& parent, int depth) {
        const int count = static_cast<int>(next(depth == 0 ? 6 : 4));
        for (int i = 0; i < count; ++i) {
            ui::ViewPtr v;
            const double x = point(80) - 10, y = point(80) - 10, w = point(70) + 1, h = point(70) + 1;
            const Rect frame(x, y, w, h);
            switch (next(6)) {
            case 0: {
                auto label = std::make_shared<ui::Label>(frame);
                label->setText(next(2) ? "课程 12" : "数据结构@教二201");
                label->setNumberOfLines(0);
                v = label;
                break;
            }
            case 1: v = std::make_shared<ui::ImageView>(frame); break;
            case 2: v = std::make_shared<ui::ScrollView>(frame); break;
            default: v = std::make_shared<ui::View>(frame); break;
            }
            if (auto picture = std::dynamic_pointer_cast<ui::ImageView>(v)) picture->setImage(image);
            if (next(4)) v->setBackgroundColor(colours[next(5)]);
            if (next(4) == 0) v->layer().cornerRadius = point(12);
            if (next(5) == 0) v->layer().borderWidth = 1;
            v->setClipsToBounds(next(2) == 0);
            if (next(8) == 0) v->setAlpha(0.5);
            if (next(12) == 0) v->setHidden(true);
            if (next(12) == 0) v->setTransform(ui::AffineTransform::rotation(0.3));
            if (next(4) == 0) {
                const double bx = point(20), by = point(20);
                v->setBounds(Rect(bx, by, frame.width(), frame.height()));
            }
            parent.addSubview(v);
            if (depth < 3) fill(*v, depth + 1);
        }
    };
    // A screen over another wholly (the one it replaced, left in the tree), its width a
    // fraction of a pixel short of the canvas's at 3.8.
    std::vector<ui::ViewPtr> trees;
    {
        auto root = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
        auto below = std::make_shared<ui::ScrollView>(Rect(0, 0, 100, 100));
        below->setBackgroundColor(Color::rgb(0, 0, 200));
        auto row = std::make_shared<ui::Label>(Rect(0, 20, 100, 20));
        row->setText("登录");
        below->addSubview(row);
        auto above = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
        above->setBackgroundColor(Color::rgb(250, 250, 0));
        root->addSubview(below);
        root->addSubview(above);
        trees.push_back(root);
    }
    // Round corners over a view: a rounded view clipping an opaque one that fills it, and a
    // rounded opaque one; what is under their corners shows.
    for (bool clips : {true, false}) {
        auto root = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
        auto below = std::make_shared<ui::View>(Rect(10.3, 10.3, 80, 80));
        below->setBackgroundColor(Color::rgb(200, 30, 30));
        auto round = std::make_shared<ui::View>(Rect(10.3, 10.3, 80, 80));
        round->layer().cornerRadius = 30;
        round->setClipsToBounds(clips);
        if (clips) {
            auto inner = std::make_shared<ui::View>(Rect(-5, -5, 90, 90));
            inner->setBackgroundColor(Color::rgb(0, 0, 200));
            round->addSubview(inner);
        } else {
            round->setBackgroundColor(Color::rgb(0, 0, 200));
        }
        root->addSubview(below);
        root->addSubview(round);
        trees.push_back(root);
    }
    // A lesson block: round corners cutting a label of the block's colour that covers all
    // but a ring of it and reaches its foot, so its background shows only round the label.
    {
        auto root = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
        root->setBackgroundColor(Color::white());
        auto block = std::make_shared<ui::View>(Rect(21.1, 10.3, 39, 88));
        block->layer().cornerRadius = 4;
        block->layer().borderWidth = 1;
        block->setClipsToBounds(true);
        block->setBackgroundColor(Color::rgb(218, 166, 83));
        auto label = std::make_shared<ui::Label>(Rect(5, 5, 29, 83));
        label->setBackgroundColor(Color::rgb(218, 166, 83));
        label->setNumberOfLines(0);
        label->setText("数据结构@教二201");
        block->addSubview(label);
        root->addSubview(block);
        trees.push_back(root);
    }
    // Trees at random.
    for (int i = 0; i < 40; ++i) {
        auto root = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
        if (next(2)) root->setBackgroundColor(Color::rgb(0, 160, 0));
        fill(*root, 0);
        trees.push_back(root);
    }
    return trees;
}

// The largest difference in levels between two frames of w pixels a row, and the pixel
// where it lies.
std::string largestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b, int w,
                              int* worst) {
    *worst = 0;
    std::size_t at = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (const int d = std::abs(a[i] - b[i]); d > *worst) *worst = d, at = i / 4;
    return "at pixel " + std::to_string(at % static_cast<std::size_t>(w)) + ", " +
           std::to_string(at / static_cast<std::size_t>(w));
}

// The tree's frame drawn whole and drawn with what is covered left out, each into memory a
// window would give (not cleared first): their largest difference in levels; where, in `at`.
int leftOutAgainstWhole(const ui::ViewPtr& root, render::Options o, std::string* at) {
    const ui::Size px = render::pixelSize(o);
    const int w = static_cast<int>(px.width), h = static_cast<int>(px.height);
    auto frame = [&](bool skipCovered) {
        std::vector<unsigned char> memory(static_cast<std::size_t>(w) * h * 4, 0x5A);  // the last frame
        o.skipCovered = skipCovered;
        EXPECT_TRUE(render::renderInto(root, o, render::Pixels{memory.data(), w, h, w * 4}));
        return memory;
    };
    int worst = 0;
    *at = largestDifference(frame(false), frame(true), w, &worst);
    return worst;
}

// What views drawn later cover is left out of a frame. Trees of stacked, clipping, rounded,
// translucent, turned, scrolled and hidden views with text and pictures, on fractional
// frames, are drawn at several scales into memory holding a stale frame, with and without
// leaving out, and must come out the same: a view wrongly taken for hidden shows as a hole,
// a pixel nobody drew as the stale frame. (A part of a background is painted through a clip
// of whole pixels, whose edges cairo may cover a shade differently: a few levels.)
TEST_F(RendererTest, LeavingOutWhatOpaqueViewsCoverLeavesNoHoleAndNoStalePixel) {
    const auto trees = stackedTrees();
    for (std::size_t t = 0; t < trees.size(); ++t)
        for (double scale : {1.0, 1.35, 2.0, 3.8}) {
            SCOPED_TRACE("tree " + std::to_string(t) + " at " + std::to_string(scale));
            render::Options o;
            o.size = ui::Size{100.3, 100};
            o.scale = scale;
            std::string at;
            EXPECT_LE(leftOutAgainstWhole(trees[t], o, &at), 12) << at;
        }
}

// A view a painter covers with opaque content (a page's ground) is cover, as an opaque
// background is: what is under it is left out, its subviews still show, and the frame is
// the one drawn whole.
struct Ground : ui::View {
    using ui::View::View;
};

TEST_F(RendererTest, APaintersOpaqueContentCoversWhatIsUnderItAsABackgroundDoes) {
    static const bool painting = [] {
        render::addOpaqueContent([](const ui::View& v) { return dynamic_cast<const Ground*>(&v) != nullptr; });
        render::addContentPainter([](ui::View& v, cairo_t* cr, ui::Rect b, bool) {
            if (!dynamic_cast<Ground*>(&v)) return false;
            cairo_set_source_rgb(cr, 0.2, 0.5, 0.9);
            cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
            cairo_fill(cr);
            return true;
        });
        return true;
    }();
    (void)painting;
    auto root = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
    root->setBackgroundColor(Color::rgb(200, 30, 30));
    auto ground = std::make_shared<Ground>(Rect(10.5, 20.5, 60, 50));
    ground->setClipsToBounds(true);
    auto dot = std::make_shared<ui::View>(Rect(5, 5, 10, 10));
    dot->setBackgroundColor(Color::rgb(0, 160, 0));
    ground->addSubview(dot);
    root->addSubview(ground);

    render::Options o;
    o.size = ui::Size{100, 100};
    o.scale = 2;
    auto frame = [&](bool skipCovered) {
        std::vector<unsigned char> memory(200 * 200 * 4, 0x5A);  // the last frame
        o.skipCovered = skipCovered;
        EXPECT_TRUE(render::renderInto(root, o, render::Pixels{memory.data(), 200, 200, 800}));
        return memory;
    };
    const auto whole = frame(false), lessCovered = frame(true);
    EXPECT_EQ(whole, lessCovered);
    const auto at = [&](int x, int y) { return lessCovered[static_cast<std::size_t>(y * 200 + x) * 4 + 1]; };
    EXPECT_EQ(at(60, 100), 128);  // the ground's green, 0.5
    EXPECT_EQ(at(40, 60), 160);   // the dot over it

    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 200);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, 2, 2);
    render::detail::Occlusion occlusion(*root, 2, 200, 200);
    const auto* verdict = occlusion.verdict(*root, cr);
    ASSERT_TRUE(verdict);
    ASSERT_EQ(verdict->background.part, render::detail::Shown::Part::Some);
    const cairo_rectangle_int_t under{21, 41, 120, 100}, beside{0, 0, 20, 100};
    EXPECT_EQ(cairo_region_contains_rectangle(verdict->background.pixels.get(), &under), CAIRO_REGION_OVERLAP_OUT);
    EXPECT_EQ(cairo_region_contains_rectangle(verdict->background.pixels.get(), &beside), CAIRO_REGION_OVERLAP_IN);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// A view's own picture that is opaque all over is cover where it lies, as an opaque
// background is (the login's background over the window's white): what is under it is left
// out and the frame is the one drawn whole; a picture with one translucent pixel, or one
// that lies in part of its view, covers nothing more than it takes.
TEST_F(RendererTest, AnOpaquePictureCoversWhatIsUnderItWhereItLies) {
    const auto pictureOf = [](bool opaque) {
        auto image = std::make_shared<ui::Image>(opaqueBlend());
        if (!opaque) image->pixel(29, 19)[3] = 254;
        return std::static_pointer_cast<const ui::Image>(image);
    };
    struct Case {
        const char* name;
        bool opaque;
        ui::ContentMode mode;
        bool button;
        bool coversUnder;  // the view's middle leaves the root's ground out
    };
    const Case cases[] = {
        {"stretched", true, ui::ContentMode::ScaleToFill, false, true},
        {"filled beyond its view", true, ui::ContentMode::ScaleAspectFill, false, true},
        {"fitted inside its view", true, ui::ContentMode::ScaleAspectFit, false, true},
        {"at its own size", true, ui::ContentMode::Center, false, true},
        {"a button's ground", true, ui::ContentMode::ScaleToFill, true, true},
        {"one pixel translucent", false, ui::ContentMode::ScaleToFill, false, false},
    };
    for (const Case& c : cases)
        for (double scale : {1.35, 2.0, 3.8}) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(scale));
            auto root = std::make_shared<ui::View>(Rect(0, 0, 100, 100));
            root->setBackgroundColor(Color::rgb(200, 30, 30));
            ui::ViewPtr view;
            const Rect frame(10.3, 20.6, 70.2, 30.1);
            if (c.button) {
                auto button = std::make_shared<ui::Button>(frame);
                button->setBackgroundImageForState(pictureOf(c.opaque), ui::ControlStateNormal);
                view = button;
            } else {
                auto imageView = std::make_shared<ui::ImageView>(frame);
                imageView->setImage(pictureOf(c.opaque));
                imageView->setContentMode(c.mode);
                view = imageView;
            }
            root->addSubview(view);
            render::Options o;
            o.size = ui::Size{100, 100};
            o.scale = scale;
            const int w = static_cast<int>(render::pixelSize(o).width);
            auto frameOf = [&](bool skipCovered) {
                std::vector<unsigned char> memory(static_cast<std::size_t>(w) * w * 4, 0x5A);  // the last frame
                o.skipCovered = skipCovered;
                EXPECT_TRUE(render::renderInto(root, o, render::Pixels{memory.data(), w, w, w * 4}));
                return memory;
            };
            EXPECT_TRUE(frameOf(false) == frameOf(true));

            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, w);
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, scale, scale);
            render::detail::Occlusion occlusion(*root, scale, w, w);
            const auto* verdict = occlusion.verdict(*root, cr);
            ASSERT_TRUE(verdict);
            // The view's middle, and the ground beside it.
            const cairo_rectangle_int_t middle{static_cast<int>(45 * scale), static_cast<int>(35 * scale), 2, 2},
                beside{0, 0, static_cast<int>(9 * scale), w};
            const auto shows = [&](const cairo_rectangle_int_t& r) {
                return verdict->background.part == render::detail::Shown::Part::All ||
                       cairo_region_contains_rectangle(verdict->background.pixels.get(), &r) !=
                           CAIRO_REGION_OVERLAP_OUT;
            };
            EXPECT_EQ(shows(middle), !c.coversUnder);
            EXPECT_TRUE(shows(beside));
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
}

// An alert's box and a sheet's group and cancel button are opaque: what lies under them (the
// screen, and the backdrop they dim it with) is left out, and the frame is the one drawn
// whole (but for the few levels of a covered view's edge), one overlay over another too.
TEST_F(RendererTest, WhatAnAlertOrASheetCoversIsLeftOutUnderIt) {
    auto root = std::make_shared<ui::View>(Rect(0, 0, 320, 568));
    root->setBackgroundColor(Color::rgb(240, 200, 120));
    for (int i = 0; i < 6; ++i) {
        auto row = std::make_shared<ui::Label>(Rect(10, 40 + 90.0 * i, 140, 80));
        row->setBackgroundColor(Color::rgb(30 * i, 120, 200));
        row->setText("第" + std::to_string(i) + "行");
        root->addSubview(row);
    }
    auto alert = std::make_shared<ui::AlertView>("提示", "网络不可用，请检查网络设置！", nullptr, "确定");
    auto sheet = std::make_shared<ui::ActionSheet>("", nullptr, "取消", "注销",
                                                   std::vector<std::string>{"拍照", "从相册选择"});
    struct Shown {
        bool alert, sheet;
    };
    for (const Shown shown : {Shown{true, false}, Shown{false, true}, Shown{true, true}}) {
        if (shown.sheet) sheet->showInView(root);
        if (shown.alert) alert->show();
        for (double scale : {1.35, 2.0, 3.8}) {
            SCOPED_TRACE(std::string(shown.alert ? "alert " : "") + (shown.sheet ? "sheet " : "") + "at " +
                         std::to_string(scale));
            render::Options o;
            o.size = ui::Size{320, 568};
            o.scale = scale;
            // A few levels apart at most, where a view left out under another's edge changes
            // how cairo covers the edge's pixels (as for any covered view).
            std::string at;
            EXPECT_LE(leftOutAgainstWhole(root, o, &at), 12) << at;
            const ui::Size px = render::pixelSize(o);
            const int w = static_cast<int>(px.width), h = static_cast<int>(px.height);

            std::vector<std::vector<ui::Rect>> overlays;
            if (shown.sheet) overlays.push_back(render::sheetCover(*sheet, o.size.value()));
            if (shown.alert) overlays.push_back(render::alertCover(*alert, o.size.value()));
            render::detail::Occlusion occlusion(*root, scale, w, h, overlays);
            cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
            cairo_t* cr = cairo_create(surface);
            cairo_scale(cr, scale, scale);
            const auto* verdict = occlusion.verdict(*root, cr);
            ASSERT_TRUE(verdict);
            const auto leaves = [scale](const render::detail::Shown& s, double x, double y) {
                const cairo_rectangle_int_t r{static_cast<int>(x * scale), static_cast<int>(y * scale), 2, 2};
                return s.part == render::detail::Shown::Part::None ||
                       (s.part == render::detail::Shown::Part::Some &&
                        cairo_region_contains_rectangle(s.pixels.get(), &r) == CAIRO_REGION_OVERLAP_OUT);
            };
            // Under the alert's box (the middle) and the sheet's cancel button (the bottom).
            EXPECT_EQ(leaves(verdict->background, 160, 284), shown.alert);
            EXPECT_EQ(leaves(verdict->background, 160, 568 - 30), shown.sheet);
            EXPECT_FALSE(leaves(verdict->background, 2, 20));
            // The first overlay's backdrop under the second's box, the last one's beside its own.
            EXPECT_EQ(leaves(occlusion.overlayBackdrop(0), 160, 284), shown.alert);
            EXPECT_FALSE(leaves(occlusion.overlayBackdrop(overlays.size() - 1), 2, 20));
            cairo_destroy(cr);
            cairo_surface_destroy(surface);
        }
        if (shown.alert) alert->dismissWithClickedButtonIndexAnimated(0, false);
        if (shown.sheet) sheet->dismissWithClickedButtonIndexAnimated(0, false);
    }
}

// A window frame is drawn into memory holding the last frame: it must be the snapshot of the
// same tree to the pixel, whatever it holds (text, a rounded clip, a translucent layer, a
// picture at a fractional scale, a bar's custom item, an alert), and the missing pictures
// are told as a snapshot tells them.
TEST_F(RendererTest, AFrameDrawnIntoMemoryIsTheSnapshot) {
    auto trees = stackedTrees();
    {
        auto window = std::make_shared<ui::View>(Rect(0, 0, 320, 568));
        window->setBackgroundColor(Color::white());
        auto bar = std::make_shared<ui::NavigationBar>(Rect(0, 20, 320, 44));
        auto top = std::make_shared<ui::NavigationItem>("日程安排");
        auto button = ui::Button::buttonWithType(ui::ButtonType::Custom);
        button->setFrame(Rect(0, 0, 60, 40));
        button->setTitleForState("送审", ui::ControlStateNormal);
        top->setRightBarButtonItem(std::make_shared<ui::BarButtonItem>(button));
        bar->setItems({top});
        window->addSubview(bar);
        static Rows rows;
        auto table = std::make_shared<ui::TableView>(Rect(0, 64, 320, 455));
        table->setRowHeight(56);
        table->setDataSource(&rows);
        window->addSubview(table);
        table->reloadData();
        auto box = std::make_shared<ui::ImageView>(Rect(8.3, 250.2, 303.4, 70.7));  // across the middle
        box->setImage(ui::Image::named("denglu6.png")->resizableImageWithCapInsets({10, 10, 10, 10}));
        window->addSubview(box);
        auto notice = std::make_shared<ui::RichTextLabel>(Rect(20, 270, 280, 60));
        notice->setText("<font size=20 color='#c00000'>期中教学检查</font>的通知 ☕🏽 abc");
        notice->setAlpha(0.7);
        window->addSubview(notice);
        auto round = std::make_shared<ui::View>(Rect(100.4, 260.6, 120, 50));
        round->layer().cornerRadius = 12;
        round->setClipsToBounds(true);
        round->setBackgroundColor(Color::rgb(90, 160, 200));
        window->addSubview(round);
        for (double y : {270.0, 500.0}) {  // one across the middle, one below it
            auto missing = std::make_shared<ui::ImageView>(Rect(10, y, 40, 40));
            missing->setImage(ui::Image::named("no-such-picture.png"));
            window->addSubview(missing);
        }
        trees.push_back(window);
    }
    auto alert = std::make_shared<ui::AlertView>("提示", "网络不可用，请检查网络设置！", nullptr, "确定");
    for (std::size_t t = 0; t < trees.size(); ++t) {
        const bool screen = t + 1 == trees.size();
        if (screen) alert->show();
        for (double scale : {1.35, 2.0, 3.8}) {
            SCOPED_TRACE("tree " + std::to_string(t) + " at " + std::to_string(scale));
            render::Options o;
            o.size = screen ? ui::Size{320, 568} : ui::Size{100.3, 100};
            o.scale = scale;
            const ui::Size px = render::pixelSize(o);
            const int w = static_cast<int>(px.width), h = static_cast<int>(px.height);
            std::vector<unsigned char> memory(static_cast<std::size_t>(w) * h * 4, 0x5A);  // the last frame
            std::set<std::string> missingFrame, missingSnapshot;
            o.missingImages = &missingFrame;
            EXPECT_TRUE(render::renderInto(trees[t], o, render::Pixels{memory.data(), w, h, w * 4}));
            o.missingImages = &missingSnapshot;
            const ui::Image snapshot = render::renderView(trees[t], o);
            ASSERT_EQ(snapshot.width, w);
            ASSERT_EQ(snapshot.height, h);
            int differing = 0;
            for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i) {
                const unsigned char* f = memory.data() + i * 4;  // native-endian ARGB
                const std::uint8_t* p = snapshot.rgba.data() + i * 4;
                differing += f[2] != p[0] || f[1] != p[1] || f[0] != p[2] || f[3] != 255;
            }
            EXPECT_EQ(differing, 0);
            EXPECT_EQ(missingFrame, missingSnapshot);
            if (screen) {
                EXPECT_EQ(missingFrame, std::set<std::string>{"no-such-picture.png"});
            }
        }
    }
}

// Parts of a frame drawn again into memory holding something else: within them every pixel
// is the whole frame's and outside them nothing is touched. Parts at the canvas's edges and
// across views of every kind, at whole and fractional scales. (Where a part cuts a shape
// whose edge falls inside a pixel, cairo may cover that pixel through its trapezoids, which
// sample 15 rows a pixel, in one frame and exactly in the other: up to 17 levels.)
TEST_F(RendererTest, DrawingPartsOfAFrameRedrawsThemAsTheWholeFrameAndLeavesTheRestAlone) {
    const auto trees = stackedTrees();
    for (std::size_t t = 0; t < trees.size(); ++t)
        for (double scale : {1.35, 2.0, 3.8}) {
            SCOPED_TRACE("tree " + std::to_string(t) + " at " + std::to_string(scale));
            render::Options o;
            o.size = ui::Size{100.3, 100};
            o.scale = scale;
            const ui::Size px = render::pixelSize(o);
            const int w = static_cast<int>(px.width), h = static_cast<int>(px.height);
            std::vector<unsigned char> whole(static_cast<std::size_t>(w) * h * 4, 0x5A);
            ASSERT_TRUE(render::renderInto(trees[t], o, render::Pixels{whole.data(), w, h, w * 4}));
            const std::vector<render::PixelRect> parts{
                {0, 0, 9, 7}, {w / 3, h / 4, w / 5, h / 3}, {w / 2 + 3, h / 5, 11, 13}, {w - 13, h - 5, 13, 5}};
            std::vector<unsigned char> memory(whole.size(), 0x5A);
            ASSERT_TRUE(render::renderPartsInto(trees[t], o, render::Pixels{memory.data(), w, h, w * 4}, parts));
            int worst = 0, touched = 0;
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 4;
                    const bool inside = std::any_of(parts.begin(), parts.end(), [&](const render::PixelRect& p) {
                        return x >= p.x && x < p.x + p.width && y >= p.y && y < p.y + p.height;
                    });
                    for (std::size_t c = i; c < i + 4; ++c) {
                        if (inside) worst = std::max(worst, std::abs(memory[c] - whole[c]));
                        else touched += memory[c] != 0x5A;
                    }
                }
            EXPECT_LE(worst, 17);
            EXPECT_EQ(touched, 0);
        }
}

// A snapshot shows a spinner as it starts, whatever the time, so the same screen gives the
// same picture; a window's frame, given its time, shows it as far into its turn as it is
// then, clockwise, and is told the pixels it covers where it shows (turned, translucent or
// cut by what holds it) and when it next changes: nothing outside them changes.
TEST_F(RendererTest, ASpinnerIsDrawnAsFarIntoItsTurnAsAFramesTimeAndASnapshotAsItStarts) {
    fnd::ScopedManualClock clock;
    struct Case {
        const char* what;
        double alpha = 1, turned = 0;
        bool cut = false;
    };
    for (const Case& c : {Case{"plain"}, Case{"in a translucent, turned holder", 0.6, 0.4},
                          Case{"half out of a holder that clips", 1, 0, true}}) {
        SCOPED_TRACE(c.what);
        auto root = canvas();
        auto holder = std::make_shared<ui::View>(Rect(20.3, 20.6, 60, c.cut ? 30 : 60));
        holder->setAlpha(c.alpha);
        holder->setTransform(ui::AffineTransform::rotation(c.turned));
        holder->setClipsToBounds(c.cut);
        root->addSubview(holder);
        auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
        spinner->setColor(Color::black());
        spinner->setFrame(Rect(11.5, 11.5, 37, 37));
        holder->addSubview(spinner);
        spinner->startAnimating();
        const fnd::MonoTime start = fnd::Clock::current().monotonic();
        render::Options o;
        o.size = ui::Size{100, 100};
        const ui::Image started = render::renderView(root, o);
        clock->advance(0.5);
        EXPECT_TRUE(render::renderView(root, o) == started);

        std::vector<render::Turning> turning;
        o.turning = &turning;
        o.time = start;
        EXPECT_TRUE(render::renderView(root, o) == started);
        ASSERT_EQ(turning.size(), 1u);
        const render::PixelRect covered = turning[0].pixels;
        EXPECT_EQ(turning[0].nextStep, start + ui::spinner::kStep);
        turning.clear();
        o.time = fnd::Clock::current().monotonic();
        const ui::Image later = render::renderView(root, o);
        ASSERT_EQ(turning.size(), 1u);
        EXPECT_EQ(turning[0].pixels, covered);
        EXPECT_EQ(turning[0].nextStep, start + 7 * ui::spinner::kStep);  // half a second is six steps
        int changed = 0, outside = 0;
        for (int y = 0; y < later.height; ++y)
            for (int x = 0; x < later.width; ++x) {
                if (std::memcmp(later.pixel(x, y), started.pixel(x, y), 4) == 0) continue;
                ++changed;
                outside += x < covered.x || x >= covered.x + covered.width || y < covered.y ||
                           y >= covered.y + covered.height;
            }
        EXPECT_GT(changed, 0);
        EXPECT_EQ(outside, 0);
        if (c.cut) {
            EXPECT_LE(covered.y + covered.height, std::ceil((20.6 + 30) * 2));
        }
    }

    // A step after its start the spoke right of the top is the darkest, the top one next,
    // and the one right of that, which it reaches last, the palest.
    auto root = canvas();
    auto spinner = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::WhiteLarge);
    spinner->setColor(Color::black());
    spinner->setFrame(Rect(31.5, 31.5, 37, 37));
    root->addSubview(spinner);
    spinner->startAnimating();
    render::Options o;
    o.size = ui::Size{100, 100};
    o.time = fnd::Clock::current().monotonic() + ui::spinner::kStep;
    const ui::Image frame = render::renderView(root, o);
    auto spoke = [&](int i) {
        const double a = i * M_PI / 6 - M_PI / 2;
        return at(frame, 50 + std::cos(a) * 18.5 * 0.75, 50 + std::sin(a) * 18.5 * 0.75).r;
    };
    EXPECT_LT(spoke(1), spoke(0));
    EXPECT_LT(spoke(0), spoke(11));
    EXPECT_LT(spoke(11), spoke(2));
    EXPECT_LT(spoke(3), spoke(2));
}

TEST_F(RendererTest, RotationAboutTheCentreAndScrolledContent) {
    // A 60 x 10 bar turned a quarter about its centre stands 10 x 60 at the same centre.
    auto root = canvas();
    auto bar = std::make_shared<ui::View>(Rect(20, 45, 60, 10));
    bar->setBackgroundColor(Color::rgb(0, 0, 255));
    bar->setTransform(ui::AffineTransform::rotation(M_PI / 2));
    root->addSubview(bar);
    ui::Image turned = draw(root);
    EXPECT_EQ(at(turned, 50, 25), (Rgb{0, 0, 255}));
    EXPECT_EQ(at(turned, 50, 75), (Rgb{0, 0, 255}));
    EXPECT_TRUE(isWhite(at(turned, 25, 50)));
    EXPECT_TRUE(isWhite(at(turned, 75, 50)));

    // Content scrolled down by 50 points shows a row at y 60 at y 10.
    root = canvas();
    auto scroll = std::make_shared<ui::ScrollView>(Rect(0, 0, 100, 100));
    scroll->setContentSize(ui::Size{100, 300});
    auto row = std::make_shared<ui::View>(Rect(0, 60, 100, 10));
    row->setBackgroundColor(Color::rgb(255, 0, 0));
    scroll->addSubview(row);
    scroll->setContentOffset(ui::Point{0, 50});
    root->addSubview(scroll);
    ui::Image scrolled = draw(root);
    EXPECT_EQ(at(scrolled, 50, 15), (Rgb{255, 0, 0}));
    EXPECT_TRUE(isWhite(at(scrolled, 50, 65)));
}

TEST_F(RendererTest, ImagesAndThePlaceholderForMissingOnes) {
    campus_test::TempDir dir;
    ui::Image blue(4, 4, 2);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = blue.pixel(x, y);
            p[2] = p[3] = 255;
        }
    {
        std::ofstream(dir.file("blue-dot@2x.png"), std::ios::binary) << net::encodePNG(blue);
        std::ofstream(dir.file("broken.png"), std::ios::binary) << "\x89PNG\r\n\x1a\n not really a picture";
    }
    ui::Image::addSearchDirectory(dir.path());
    EXPECT_EQ(ui::Image::withContentsOfFile(dir.file("no-such-picture.png")), nullptr);
    EXPECT_EQ(ui::Image::withContentsOfFile(dir.file("blue-dot.png"))->size(), (ui::Size{2, 2}));

    struct Case {
        const char* what;
        ui::ImagePtr image;
        std::optional<Rgb> expected;     // at the middle of the image view; nullopt: nothing drawn
        std::set<std::string> reported;  // names reported missing
    };
    const Rgb placeholder{216, 216, 216};
    for (const Case& c :
         {Case{"resource", ui::Image::named("blue-dot"), Rgb{0, 0, 255}, {}},
          Case{"decoded pixels", std::make_shared<ui::Image>(blue), Rgb{0, 0, 255}, {}},
          Case{"file by its path", ui::Image::withContentsOfFile(dir.file("blue-dot.png")), Rgb{0, 0, 255}, {}},
          Case{"missing file", ui::Image::named("no-such-picture.png"), placeholder, {"no-such-picture.png"}},
          Case{"not a picture", ui::Image::named("broken.png"), placeholder, {"broken.png"}},
          Case{"no image", nullptr, std::nullopt, {}}}) {
        SCOPED_TRACE(c.what);
        auto root = canvas();
        auto iv = std::make_shared<ui::ImageView>(Rect(10, 10, 40, 40));
        iv->setImage(c.image);
        root->addSubview(iv);
        std::set<std::string> missing;
        render::Options options;
        options.size = ui::Size{100, 100};
        options.missingImages = &missing;
        ui::Image img = render::renderView(root, options);
        EXPECT_EQ(missing, c.reported);
        // Off the placeholder's diagonals.
        Rgb mid = at(img, 30, 20);
        if (c.expected) EXPECT_EQ(mid, *c.expected);
        else EXPECT_TRUE(isWhite(mid));
        EXPECT_TRUE(isWhite(at(img, 60, 60)));
    }
    {
        SCOPED_TRACE("missing file in a frame with no room");
        auto root = canvas();
        root->addSubview(std::make_shared<ui::ImageView>(ui::Image::named("no-such-picture.png")));
        std::set<std::string> missing;
        render::Options options;
        options.missingImages = &missing;
        render::renderView(root, options);
        EXPECT_EQ(missing, std::set<std::string>{"no-such-picture.png"});
    }
    ui::Image::clearNamedCache();
}

TEST_F(RendererTest, ImageSwitchSlidesItsTrackUnderTheMaskAndMovesItsThumb) {
    // Points at scale 1: a track twice the switch less the thumb, red then blue; a mask
    // that hides the switch's first five columns; a green thumb.
    auto filled = [](int w, int h, auto colour) {
        auto img = std::make_shared<ui::Image>(w, h, 1);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                std::uint8_t* p = img->pixel(x, y);
                Rgb c = colour(x);
                p[0] = static_cast<std::uint8_t>(c.r);
                p[1] = static_cast<std::uint8_t>(c.g);
                p[2] = static_cast<std::uint8_t>(c.b);
                p[3] = c == Rgb{255, 255, 255} ? 0 : 255;  // white stands for clear
            }
        return img;
    };
    auto track = filled(60, 20, [](int x) { return x < 30 ? Rgb{255, 0, 0} : Rgb{0, 0, 255}; });
    auto mask = filled(40, 20, [](int x) { return x < 5 ? Rgb{255, 255, 255} : Rgb{0, 0, 0}; });
    auto thumb = filled(20, 20, [](int) { return Rgb{0, 255, 0}; });

    struct Case {
        bool on;
        Rgb at2, at12, at25, at35;  // along the switch's middle line; the thumb is not masked
    };
    const Rgb white{255, 255, 255}, red{255, 0, 0}, blue{0, 0, 255}, green{0, 255, 0};
    for (const Case& c : {Case{true, white, red, green, green}, Case{false, green, green, blue, blue}}) {
        SCOPED_TRACE(c.on ? "on" : "off");
        auto root = canvas();
        auto sw = std::make_shared<ui::ImageSwitch>(Rect(10, 10, 40, 20));
        sw->setTrackImage(track);
        sw->setTrackMaskImage(mask);
        sw->setThumbImage(thumb);
        sw->onLabel()->setText("");
        sw->offLabel()->setText("");
        sw->setOn(c.on);
        root->addSubview(sw);
        ui::Image img = draw(root);
        EXPECT_EQ(at(img, 12, 20), c.at2);
        EXPECT_EQ(at(img, 22, 20), c.at12);
        EXPECT_EQ(at(img, 35, 20), c.at25);
        EXPECT_EQ(at(img, 45, 20), c.at35);
    }
}

TEST_F(RendererTest, ResizableImagesKeepTheirCornersAndStretchOrRepeatTheMiddle) {
    // 4 x 4 pixels: green corners, a middle of a red and a blue column, caps of one point.
    ui::Image img(4, 4, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = img.pixel(x, y);
            bool corner = (x == 0 || x == 3) && (y == 0 || y == 3);
            p[0] = !corner && x % 2 == 1 ? 255 : 0;
            p[1] = corner ? 255 : 0;
            p[2] = !corner && x % 2 == 0 ? 255 : 0;
            p[3] = 255;
        }
    auto drawn = [&](ui::ImageResizingMode mode) {
        auto root = canvas();
        auto iv = std::make_shared<ui::ImageView>(Rect(0, 0, 40, 40));
        iv->setImage(img.resizableImageWithCapInsets(ui::EdgeInsets{1, 1, 1, 1}, mode));
        root->addSubview(iv);
        return draw(root);
    };
    auto redder = [](Rgb c) { return c.r > c.b + 80; };
    auto bluer = [](Rgb c) { return c.b > c.r + 80; };
    ui::Image stretched = drawn(ui::ImageResizingMode::Stretch), tiled = drawn(ui::ImageResizingMode::Tile);
    for (const ui::Image* i : {&stretched, &tiled}) {
        EXPECT_EQ(at(*i, 0.25, 0.25), (Rgb{0, 255, 0}));
        EXPECT_EQ(at(*i, 39.75, 39.75), (Rgb{0, 255, 0}));
    }
    EXPECT_TRUE(redder(at(stretched, 5, 20)));
    EXPECT_TRUE(redder(at(stretched, 6, 20)));
    EXPECT_TRUE(bluer(at(stretched, 35, 20)));
    EXPECT_TRUE(redder(at(tiled, 5.5, 20)));
    EXPECT_TRUE(bluer(at(tiled, 6.5, 20)));
    EXPECT_TRUE(redder(at(tiled, 35.5, 20)));
}

// Keeps the worker pool from beginning any task until released: what a frame leaves to the
// workers waits meanwhile.
using WorkersHeld = fnd::GlobalQueueHeldForTesting;

// A news picture in a list scrolled so that it shows only in part, added to the root.
void addScrolledPicture(const ui::ViewPtr& root) {
    auto list = std::make_shared<ui::ScrollView>(Rect(0, 235, 320, 40));
    list->setContentSize(ui::Size{320, 400});
    list->setContentOffset(ui::Point{0, 30});
    auto inList = std::make_shared<ui::ImageView>(Rect(10, 0, 300, 120));
    inList->setImage(ui::Image::named("defaultnews.png"));
    list->addSubview(inList);
    root->addSubview(list);
}

// A frame of the tree drawn into memory a window would give (not cleared first).
std::vector<unsigned char> frameOf(const ui::ViewPtr& root, const render::Options& o) {
    const ui::Size px = render::pixelSize(o);
    const int w = static_cast<int>(px.width), h = static_cast<int>(px.height);
    std::vector<unsigned char> memory(static_cast<std::size_t>(w) * h * 4, 0x5A);
    EXPECT_TRUE(render::renderInto(root, o, render::Pixels{memory.data(), w, h, w * 4}));
    return memory;
}

// Options for a canvas of that size at the scale, with no prepared picture kept and none
// under way.
render::Options withNoPictureKept(ui::Size size, double scale) {
    render::Options o;
    o.size = size;
    o.scale = scale;
    fnd::drainQueuesForTesting();
    render::detail::PreparedPictures::shared().clear();
    return o;
}

// Pictures of every kind that are prepared at a scale they were not drawn for, added to a
// 320 × 330 canvas: shrunk and enlarged, stretchable ones stretched and tiled, a translucent
// one, one that fills a shape with a colour (a tab's icon) and one cut by a scrolled list.
// Where each lies goes to `placed` (the list's and the tab bar's frames for theirs).
void addPicturesOfEveryKind(const ui::ViewPtr& root, std::vector<Rect>* placed = nullptr) {
    ui::Image translucent(24, 16, 2);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            std::uint8_t* p = translucent.pixel(x, y);
            p[0] = static_cast<std::uint8_t>(10 * x);
            p[1] = static_cast<std::uint8_t>(15 * y);
            p[2] = 90;
            p[3] = static_cast<std::uint8_t>(60 + 8 * x);
        }
    const auto picture = [&](ui::ImagePtr image, Rect frame) {
        auto view = std::make_shared<ui::ImageView>(frame);
        view->setImage(std::move(image));
        root->addSubview(view);
        if (placed) placed->push_back(frame);
    };
    const ui::ImagePtr box = ui::Image::named("denglu6.png");
    picture(ui::Image::named("xkbackground_1.png"), Rect(8, 8, 304, 100.3));
    picture(box->resizableImageWithCapInsets({10, 10, 10, 10}), Rect(8, 112, 304, 52));
    picture(box->resizableImageWithCapInsets({10, 10, 10, 10}, ui::ImageResizingMode::Stretch),
            Rect(8.4, 170, 150, 41));
    picture(std::make_shared<ui::Image>(translucent), Rect(170, 170, 100, 60));
    addScrolledPicture(root);
    auto tabs = std::make_shared<ui::TabBar>(Rect(0, 281, 320, 49));
    tabs->setItems({std::make_shared<ui::TabBarItem>("课程", ui::Image::named("denglu1.png"), 0)});
    root->addSubview(tabs);
    if (placed) placed->insert(placed->end(), {Rect(0, 235, 320, 40), tabs->frame()});
}

// At a scale a picture was not drawn for (a window fitted to a laptop's or a 4K screen),
// the first frame draws it straight from the picture and leaves its copy at the device
// size to a worker, for the frames after: the two come out the same to the byte, for
// pictures shrunk and enlarged, stretchable ones stretched and tiled, translucent ones,
// ones that fill a shape with a colour (a tab's icon) and one cut by a scrolled list.
TEST_F(RendererTest, APictureFirstDrawnAtAFractionalScaleIsTheOneItsCopyShowsAfter) {
    auto root = canvas(320, 330);
    root->setBackgroundColor(Color::rgb(240, 200, 120));
    addPicturesOfEveryKind(root);

    for (double scale : {1.35, 3.8}) {
        SCOPED_TRACE(scale);
        render::Options o;
        o.size = ui::Size{320, 330};
        o.scale = scale;
        const auto frame = [&] { return frameOf(root, o); };
        fnd::drainQueuesForTesting();
        render::detail::PreparedPictures::shared().clear();
        std::vector<unsigned char> first;
        {
            WorkersHeld workers;
            first = frame();
            // The frame made no copy itself.
            EXPECT_EQ(render::detail::PreparedPictures::shared().bytes(), 0u);
        }
        fnd::drainQueuesForTesting();
        EXPECT_GT(render::detail::PreparedPictures::shared().bytes(), 0u);
        const auto after = frame();
        std::size_t differing = 0;
        for (std::size_t i = 0; i < first.size(); ++i) differing += first[i] != after[i];
        EXPECT_EQ(differing, 0u);
    }
}

TEST_F(RendererTest, PicturesAskedForBeforeAFrameAreMadeOnWorkersAndTheFrameOnlyCopiesThem) {
    auto root = canvas(320, 330);
    root->setBackgroundColor(Color::rgb(240, 200, 120));
    auto background = std::make_shared<ui::ImageView>(Rect(8, 8, 304, 100.3));
    background->setImage(ui::Image::named("xkbackground_1.png"));
    root->addSubview(background);
    auto box = std::make_shared<ui::ImageView>(Rect(8, 112, 304, 52));
    box->setImage(ui::Image::named("denglu6.png")->resizableImageWithCapInsets({10, 10, 10, 10}));
    root->addSubview(box);
    // Its caps do not fit: its parts shrink.
    auto squeezed = std::make_shared<ui::ImageView>(Rect(200, 170, 100, 30));
    squeezed->setImage(ui::Image::named("denglu6.png")->resizableImageWithCapInsets({20, 20, 20, 20}));
    root->addSubview(squeezed);
    auto name = std::make_shared<ui::Label>(Rect(20, 120, 200, 30));
    name->setText("课程名称");
    root->addSubview(name);
    // Partly scrolled out of sight, and laid out only when the tree is.
    addScrolledPicture(root);

    const render::Options o = withNoPictureKept(ui::Size{320, 330}, 3.8);
    const auto frame = [&] { return frameOf(root, o); };
    auto& kept = render::detail::PreparedPictures::shared();
    std::vector<unsigned char> drawnFirst;
    {
        // Drawn from the pictures themselves, as a first frame is.
        WorkersHeld workers;
        drawnFirst = frame();
    }
    fnd::drainQueuesForTesting();
    const std::size_t all = kept.bytes();
    ASSERT_GT(all, 0u);

    kept.clear();
    {
        WorkersHeld workers;
        render::askForPictures(root, o);
        EXPECT_EQ(kept.bytes(), 0u);  // asked for, not made here
        EXPECT_FALSE(render::waitForPictures(0.02));
    }
    EXPECT_TRUE(render::waitForPictures(5));
    // The workers made every picture the frame draws: it asks for none, and shows the same.
    EXPECT_EQ(kept.bytes(), all);
    const auto copied = frame();
    fnd::drainQueuesForTesting();
    EXPECT_EQ(kept.bytes(), all);
    EXPECT_TRUE(copied == drawnFirst);
}

// A window's frame at a new scale does not wait for the workers: each picture not made at
// the scale yet is drawn from the one kept for the last scale, scaled into its place (a
// stretchable picture from its own at that scale, not from another view's of the same
// file), and one kept at no other scale as it finally shows. Once the workers made them,
// the frame is the snapshot's to the byte; a snapshot never draws a stand-in.
TEST_F(RendererTest, AFrameAtANewScaleDrawsTheLastScalesPicturesInPlaceOfThoseNotMadeYet) {
    auto root = canvas(320, 330);
    root->setBackgroundColor(Color::rgb(240, 200, 120));
    std::vector<Rect> standInsLie;
    addPicturesOfEveryKind(root, &standInsLie);
    // Another view's stretched picture of the same file, of another shape.
    auto box = std::make_shared<ui::ImageView>(Rect(172, 112, 140, 30));
    box->setImage(ui::Image::named("denglu6.png")->resizableImageWithCapInsets({10, 10, 10, 10}));
    root->addSubview(box);
    standInsLie.push_back(box->frame());
    render::Options o = withNoPictureKept(ui::Size{320, 330}, 1.35);
    (void)frameOf(root, o);
    fnd::drainQueuesForTesting();
    // First shown at the new scale: no picture of it is kept.
    auto fresh = std::make_shared<ui::ImageView>(Rect(272, 170, 40, 60));
    fresh->setImage(std::make_shared<ui::Image>(opaqueBlend()));
    root->addSubview(fresh);

    o.scale = 3.8;
    render::Options window = o;
    std::size_t standIns = 0;
    window.standIns = &standIns;
    std::vector<unsigned char> snapshot, standingIn;
    {
        WorkersHeld workers;
        snapshot = frameOf(root, o);
        standingIn = frameOf(root, window);
    }
    EXPECT_EQ(standIns, standInsLie.size());
    // The frame differs, and only where the stand-ins lie.
    const int width = static_cast<int>(render::pixelSize(o).width);
    std::size_t differing = 0, elsewhere = 0;
    for (std::size_t i = 0; i < snapshot.size(); i += 4) {
        if (std::memcmp(&snapshot[i], &standingIn[i], 4) == 0) continue;
        ++differing;
        const ui::Point at{static_cast<double>(i / 4 % width) / o.scale, static_cast<double>(i / 4 / width) / o.scale};
        elsewhere += std::none_of(standInsLie.begin(), standInsLie.end(),
                                  [&](const Rect& r) { return r.insetBy(-1, -1).contains(at); });
    }
    EXPECT_GT(differing, 0u);
    EXPECT_EQ(elsewhere, 0u);

    fnd::drainQueuesForTesting();
    standIns = 0;
    EXPECT_TRUE(frameOf(root, window) == snapshot);
    EXPECT_EQ(standIns, 0u);
}

// The stand-in for a picture is one kept of the same file and layout, its sides (and a
// stretchable one's caps) in proportion, the nearest in size.
TEST_F(RendererTest, AStandInIsTheSamePictureKeptAtTheNearestOtherSize) {
    using render::detail::PictureKey;
    auto& kept = render::detail::PreparedPictures::shared();
    fnd::drainQueuesForTesting();
    kept.clear();
    const auto blank = [](int side) {
        return render::SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side), cairo_surface_destroy);
    };
    const render::SurfacePtr source = blank(40), other = blank(40);
    const auto nothing = [](cairo_t*) {};
    const PictureKey wide{.source = source.get(), .width = 100, .height = 50};
    const PictureKey larger{.source = source.get(), .width = 200, .height = 100};
    const PictureKey tall{.source = source.get(), .width = 40, .height = 60};
    const PictureKey capped{.source = source.get(),
                            .width = 200,
                            .height = 80,
                            .left = 20,
                            .top = 10,
                            .right = 20,
                            .bottom = 10,
                            .nineParts = true};
    PictureKey tiled = capped;
    tiled.tile = 2;
    std::map<const cairo_surface_t*, PictureKey> madeFor;
    for (const PictureKey& key : {wide, larger, tall, capped, tiled})
        madeFor[kept.get(key, source, nothing).surface.get()] = key;

    struct Case {
        const char* what;
        PictureKey wanted;
        std::optional<PictureKey> standIn;
    };
    PictureKey capsOutOfProportion = capped, tiledLarger = tiled;
    capsOutOfProportion.width = 300, capsOutOfProportion.height = 120;
    capsOutOfProportion.left = capsOutOfProportion.right = 10,
    capsOutOfProportion.top = capsOutOfProportion.bottom = 15;
    tiledLarger.width = 300, tiledLarger.height = 120, tiledLarger.left = tiledLarger.right = 30;
    tiledLarger.top = tiledLarger.bottom = 15, tiledLarger.tile = 3;
    PictureKey cappedLarger = tiledLarger;
    cappedLarger.tile = 0;
    const Case cases[] = {
        {"a little larger", PictureKey{.source = source.get(), .width = 104, .height = 52}, wide},
        {"nearer the larger", PictureKey{.source = source.get(), .width = 190, .height = 95}, larger},
        {"smaller, a side rounded", PictureKey{.source = source.get(), .width = 27, .height = 41}, tall},
        {"a shape none has", PictureKey{.source = source.get(), .width = 60, .height = 40}, std::nullopt},
        {"another file", PictureKey{.source = other.get(), .width = 100, .height = 50}, std::nullopt},
        {"stretched, its caps in proportion", cappedLarger, capped},
        {"tiled, its caps in proportion", tiledLarger, tiled},
        {"its caps out of proportion", capsOutOfProportion, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto found = kept.standIn(c.wanted);
        ASSERT_EQ(static_cast<bool>(found), c.standIn.has_value());
        if (found) {
            EXPECT_TRUE(madeFor[found.surface.get()] == *c.standIn);
        }
    }
}

// A worker makes a picture outside the cache's lock: while it does, the drawing thread
// looks pictures up, asks for others and finds a stand-in without waiting for it.
TEST_F(RendererTest, TheDrawingThreadLooksUpPicturesWhileAWorkerMakesOne) {
    using render::detail::PictureKey;
    auto& kept = render::detail::PreparedPictures::shared();
    fnd::drainQueuesForTesting();
    kept.clear();
    const render::SurfacePtr source(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40), cairo_surface_destroy);
    const PictureKey small{.source = source.get(), .width = 20, .height = 20};
    ASSERT_TRUE(kept.get(small, source, [](cairo_t*) {}));
    std::mutex m;
    std::condition_variable cv;
    bool making = false, lookedUp = false;
    ASSERT_TRUE(kept.makeAhead(PictureKey{.source = source.get(), .width = 30, .height = 30}, source,
                               [&](const render::detail::PixelsRef&) {
                                   std::unique_lock lock(m);
                                   making = true;
                                   cv.notify_all();
                                   return cv.wait_for(lock, std::chrono::seconds(5), [&] { return lookedUp; });
                               }));
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(5), [&] { return making; }));
    }
    const PictureKey larger{.source = source.get(), .width = 40, .height = 40};
    EXPECT_TRUE(kept.find(small));
    EXPECT_TRUE(kept.standIn(larger));
    EXPECT_TRUE(kept.makeAhead(larger, source, [](const render::detail::PixelsRef&) { return true; }));
    {
        std::lock_guard lock(m);
        lookedUp = true;
    }
    cv.notify_all();
    fnd::drainQueuesForTesting();
    EXPECT_TRUE(kept.find(PictureKey{.source = source.get(), .width = 30, .height = 30}));
}

namespace keptsource {

using render::SurfacePtr;
using render::detail::PictureKey;
using render::detail::PreparedPictures;

SurfacePtr blankSurface(int side) {
    return SurfacePtr(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side), cairo_surface_destroy);
}

void paintGrey(cairo_t* cr) {
    cairo_set_source_rgb(cr, 0.5, 0.5, 0.5);
    cairo_paint(cr);
}

// A picture made from a source, and a second one made from the first, kept by the cache
// alone; then `letGo` has the cache let the first one go.
void keptPictureThatIsASource(const std::function<void(SurfacePtr&)>& letGo) {
    auto& kept = PreparedPictures::shared();
    SurfacePtr source = blankSurface(40);
    SurfacePtr first = kept.get(PictureKey{source.get(), 20, 20}, source, paintGrey).surface;
    ASSERT_TRUE(first);
    ASSERT_TRUE(kept.get(PictureKey{first.get(), 10, 10}, first, paintGrey));
    first.reset();  // the cache holds the first picture, now a watched source, alone
    letGo(source);
}

// Let go under the cache's lock, the first picture's last reference ran cairo's callback for
// a watched source, which took the same lock again: the thread waited on itself for good.
// Each way in a process of its own, which its alarm ends if so.
[[noreturn]] void lettingGo(const std::function<void(SurfacePtr&)>& letGo) {
    ::alarm(5);
    keptPictureThatIsASource(letGo);
    std::_Exit(PreparedPictures::shared().bytes() == 0 ? 0 : 1);
}

}  // namespace keptsource

TEST_F(RendererTest, AKeptPictureThatIsAlsoASourceIsLetGoWithoutTheCacheWaitingOnItself) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Trimmed to its budget (what clear does with none).
    EXPECT_EXIT(keptsource::lettingGo([](keptsource::SurfacePtr&) { keptsource::PreparedPictures::shared().clear(); }),
                ::testing::ExitedWithCode(0), "");
    // Its own source gone, which takes its pictures with it.
    EXPECT_EXIT(keptsource::lettingGo([](keptsource::SurfacePtr& source) { source.reset(); }),
                ::testing::ExitedWithCode(0), "");
}

// A frame waiting for its memory leaves a picture file no worker has decoded yet to the
// workers, nor waits for it while it asks; it asks for its picture once the file is decoded.
TEST_F(RendererTest, AFileNotDecodedYetIsDecodedOnAWorkerAndItsPictureAskedForAfter) {
    campus_test::TempDir dir;
    const std::string path = dir.file("blend.png");
    std::ofstream(path, std::ios::binary) << net::encodePNG(opaqueBlend());
    auto root = canvas(200, 120);
    auto picture = std::make_shared<ui::ImageView>(Rect(10, 10, 150, 100.3));
    picture->setImage(ui::Image::withContentsOfFile(path));
    root->addSubview(picture);
    const render::Options o = withNoPictureKept(ui::Size{200, 120}, 3.8);
    auto& kept = render::detail::PreparedPictures::shared();
    bool pending = false;
    {
        WorkersHeld workers;
        EXPECT_EQ(render::askForPictures(root, o), std::set<std::string>{path});
        (void)render::detail::decodedSurfaceForFile(path, pending);
        EXPECT_TRUE(pending);  // not decoded here
        EXPECT_FALSE(render::waitForFiles({path}, 0.02));
    }
    EXPECT_TRUE(render::waitForFiles({path}, 5));
    EXPECT_TRUE(render::askForPictures(root, o).empty());
    EXPECT_TRUE(render::waitForPictures(5));
    const std::size_t made = kept.bytes();
    EXPECT_GT(made, 0u);
    const auto shown = frameOf(root, o);
    fnd::drainQueuesForTesting();
    EXPECT_EQ(kept.bytes(), made);  // the frame only copied it
    ASSERT_NE(render::detail::decodedSurfaceForFile(path, pending), nullptr);
    EXPECT_FALSE(pending);
}

// A decoded picture a view is given is made ready to draw on a worker, so the frame that
// first shows it only looks it up; one gone before a worker takes it is not made.
TEST_F(RendererTest, ADecodedPictureGivenToAViewIsMadeReadyOnAWorker) {
    ui::Image::setPixelsGivenHandler([](const ui::ImagePtr& image) { render::detail::surfaceAhead(image); });
    auto root = canvas(60, 40);
    auto view = std::make_shared<ui::ImageView>(Rect(5, 5, 30, 20));
    root->addSubview(view);
    const auto picture = std::make_shared<const ui::Image>(opaqueBlend());
    std::weak_ptr<const ui::Image> gone;
    fnd::drainQueuesForTesting();
    {
        WorkersHeld workers;
        {
            auto brief = std::make_shared<const ui::Image>(opaqueBlend());
            gone = brief;
            view->setImage(brief);
        }
        view->setImage(picture);
        EXPECT_TRUE(gone.expired());
        EXPECT_EQ(render::detail::madeSurfaceForPixels(picture), nullptr);  // left to the workers
    }
    fnd::drainQueuesForTesting();
    ui::Image::setPixelsGivenHandler(nullptr);
    const render::SurfacePtr made = render::detail::madeSurfaceForPixels(picture);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(render::detail::surfaceForPixels(picture), made);
    EXPECT_TRUE(render::isOpaqueSurface(made.get()));
    // Drawn as a picture made by the frame itself is.
    const auto shown = draw(root, 60, 40);
    auto other = canvas(60, 40);
    auto copy = std::make_shared<ui::ImageView>(Rect(5, 5, 30, 20));
    copy->setImage(std::make_shared<const ui::Image>(opaqueBlend()));
    other->addSubview(copy);
    EXPECT_TRUE(shown == draw(other, 60, 40));
}

TEST_F(RendererTest, TextIsPlacedByTheMetricsModel) {
    // Four ideographs at 20 points are 80 points wide in the model.
    struct Case {
        ui::TextAlignment alignment;
        double left, right;
    };
    for (const Case& c : {Case{ui::TextAlignment::Left, 0, 80}, Case{ui::TextAlignment::Center, 60, 140},
                          Case{ui::TextAlignment::Right, 120, 200}}) {
        SCOPED_TRACE(static_cast<int>(c.alignment));
        auto root = canvas(200, 40);
        auto label = std::make_shared<ui::Label>(Rect(0, 0, 200, 40));
        label->setText("日程安排");
        label->setFont(ui::Font::systemFont(20));
        label->setTextAlignment(c.alignment);
        root->addSubview(label);
        auto [lo, hi] = inkColumns(draw(root, 200, 40));
        EXPECT_GE(lo, c.left);
        EXPECT_LE(lo, c.left + 4);
        EXPECT_LE(hi, c.right);
        EXPECT_GE(hi, c.right - 4);
    }
}

// The kit lays text out at the advances the face draws its glyphs at: every character
// the face has, in the face's own units (at a size of one unit a point), at each weight the
// face of that weight as harfbuzz (and so pango) has it.
TEST_F(RendererTest, TheKitMeasuresEveryCharacterAtTheFacesOwnAdvance) {
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        hb_face_t* face = render::fontFace(bold).hbFace;
        ASSERT_TRUE(face);
        const unsigned upem = hb_face_get_upem(face);
        hb_font_t* font = hb_font_create(face);
        hb_set_t* characters = hb_set_create();
        hb_face_collect_unicodes(face, characters);
        const ui::Font kit = bold ? ui::Font::boldSystemFont(upem) : ui::Font::systemFont(upem);
        std::size_t checked = 0, wrong = 0;
        for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(characters, &c);) {
            if (c < 0x20 || (c >= 0x7F && c < 0xA0)) continue;  // never drawn
            hb_codepoint_t glyph = 0;
            if (!hb_font_get_nominal_glyph(font, c, &glyph)) continue;
            const double units = hb_font_get_glyph_h_advance(font, glyph);
            ++checked;
            if (ui::TextMetrics::advance(c, kit) != units && ++wrong <= 10)
                ADD_FAILURE() << std::hex << "U+" << c << std::dec << ": the face " << units << ", the kit "
                              << ui::TextMetrics::advance(c, kit);
        }
        hb_set_destroy(characters);
        hb_font_destroy(font);
        EXPECT_GT(checked, 20000u);
        EXPECT_EQ(wrong, 0u);
    }
}

// Neighbouring glyphs keep apart: each mark of these texts is a blot of its own.
TEST_F(RendererTest, GlyphsSideBySideDoNotRunIntoEachOther) {
    struct Case {
        const char* text;
        bool bold;
        int blots;
    };
    for (const Case& c : {Case{"C++", false, 3}, Case{"mm", false, 2}, Case{"57.3%", false, 5}, Case{"+1%", false, 3},
                          Case{"C++", true, 3}, Case{"7%", true, 2}}) {
        SCOPED_TRACE(std::string(c.text) + (c.bold ? " bold" : ""));
        auto root = canvas(200, 40);
        auto label = std::make_shared<ui::Label>(Rect(10, 0, 190, 40));
        label->setText(c.text);
        label->setFont(c.bold ? ui::Font::boldSystemFont(24) : ui::Font::systemFont(24));
        root->addSubview(label);
        const ui::Image img = draw(root, 200, 40);
        int blots = 0;
        bool inBlot = false;
        for (int x = 0; x < img.width; ++x) {
            bool ink = false;
            for (int y = 0; y < img.height && !ink; ++y) ink = img.pixel(x, y)[0] < 224;
            if (ink && !inBlot) ++blots;
            inBlot = ink;
        }
        EXPECT_EQ(blots, c.blots);
    }
}

// Latin words, digits, "%" and "+" among Chinese in the sizes and weights the screens use.
TEST_F(RendererTest, MixedLatinDigitsAndSignsMatchTheirReference) {
    auto root = canvas(320, 190);
    struct Line {
        const char* text;
        ui::Font font;
    } lines[] = {
        {"C++程序设计 Programming in C++", ui::Font::systemFont(17)},
        {"同意 57.3%（43票）  反对 42.7%（34票）", ui::Font::systemFont(14)},
        {"Data Structures 数据结构 A+ 3.41", ui::Font::systemFont(15)},
        {"2026-12-13 08:00 教学楼A101 +2 −1", ui::Font::systemFont(13)},
        {"WebVPN: https://net.school.example/?q=1&p=100%", ui::Font::systemFont(12)},
        {"总分 92.5% · Rank 3/120 · C++", ui::Font::boldSystemFont(16)},
        {"iiiiii mmmmmm WWWWWW 111111", ui::Font::named("Helvetica-Bold", 17.5)},
    };
    double y = 8;
    for (const Line& l : lines) {
        auto label = std::make_shared<ui::Label>(Rect(10, y, 300, ui::TextMetrics::lineHeight(l.font)));
        label->setText(l.text);
        label->setFont(l.font);
        label->setTextColor(Color::rgb(0x33, 0x33, 0x33));
        root->addSubview(label);
        y += ui::TextMetrics::lineHeight(l.font) + 6;
    }
    EXPECT_TRUE(campus_test::matchesReference(draw(root, 320, 190), data("mixed-latin.png"), "mixed-latin"));
}

TEST_F(RendererTest, TextSitsInTheMiddleOfItsLineAtEveryScale) {
    // Ideographs fill most of their line, centred; the canvas's scale changes nothing.
    std::vector<std::pair<double, double>> inks;
    for (double scale : {1.0, 2.0, 3.0}) {
        SCOPED_TRACE(scale);
        auto root = canvas(100, 40);
        auto label = std::make_shared<ui::Label>(Rect(0, 10, 100, 24));
        label->setText("中国");
        label->setFont(ui::Font::systemFont(20));
        root->addSubview(label);
        render::Options o;
        o.scale = scale;
        o.size = ui::Size{100, 40};
        ui::Image img = render::renderView(root, o);
        int top = -1, bottom = -1;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x)
                if (img.pixel(x, y)[0] < 128) {
                    if (top < 0) top = y;
                    bottom = y;
                }
        ASSERT_GE(top, 0) << "nothing drawn";
        inks.emplace_back(top / scale, (bottom + 1) / scale);
        EXPECT_GE(inks.back().first, 10);
        EXPECT_LE(inks.back().second, 34);
        EXPECT_NEAR((inks.back().first + inks.back().second) / 2, 22, 1.5);
    }
    for (const auto& ink : inks) {
        EXPECT_NEAR(ink.first, inks[0].first, 0.75);
        EXPECT_NEAR(ink.second, inks[0].second, 0.75);
    }
}

TEST_F(RendererTest, CharactersTheFontLacksAreDrawnInTheirAdvanceAllTheSame) {
    // Hebrew and the smiling face are not in the CJK font: another font (or a box) draws
    // them, centred in the advance the metrics model gives them.
    for (const char* text : {"\u05D0", "\u263A"}) {
        SCOPED_TRACE(text);
        auto root = canvas(100, 40);
        auto label = std::make_shared<ui::Label>(Rect(20, 0, 80, 40));
        label->setText(text);
        label->setFont(ui::Font::systemFont(20));
        root->addSubview(label);
        auto [lo, hi] = inkColumns(draw(root, 100, 40));
        ASSERT_LT(lo, hi) << "nothing drawn";
        EXPECT_NEAR((lo + hi) / 2, 20 + ui::TextMetrics::advance(U'\u05D0', label->font()) / 2, 1.5);
    }
    // The CJK font's glyphs after one from elsewhere are the same as without it (compared
    // clear of anything the other glyph may spill over its advance).
    auto mixed = canvas(100, 40), alone = canvas(100, 40);
    auto after = std::make_shared<ui::Label>(Rect(0, 0, 100, 40));
    after->setText("\u05D0中文");
    after->setFont(ui::Font::systemFont(20));
    mixed->addSubview(after);
    const double hebrew = ui::TextMetrics::advance(U'\u05D0', after->font());
    auto plain = std::make_shared<ui::Label>(Rect(hebrew, 0, 100 - hebrew, 40));
    plain->setText("中文");
    plain->setFont(after->font());
    alone->addSubview(plain);
    ui::Image a = draw(mixed, 100, 40), b = draw(alone, 100, 40);
    for (int y = 0; y < a.height; ++y)
        for (int x = static_cast<int>(std::ceil((hebrew + 3) * a.scale)); x < a.width; ++x)
            ASSERT_EQ(at(a, x / a.scale, y / a.scale), at(b, x / b.scale, y / b.scale)) << x << "," << y;
}

// Pango, laying a text out whole as the phone's text system does, is the reference: the kit
// measures each text as wide as pango lays it out, and the renderer draws it where pango
// draws it. An emoji sequence is one picture of the emoji font (no box for a character it
// cannot draw), whether ICU lists it or only the font has it; a character that is no
// sequence is its parts (a cup and a swatch, a man and a crab, a digit and the keycap's
// frame); bold stands at the regular advances.
TEST_F(RendererTest, TextIsMeasuredAndDrawnAsPangoLaysItOut) {
    const ui::Font emoji = ui::Font::systemFont(20);
    const double picture = ui::TextMetrics::widthOf("\U0001F600", emoji);
    struct Case {
        const char* text;
        ui::Font font;
        int pictures;  // of the emoji font
    } cases[] = {
        {"\U0001F600", emoji, 1},                                                              // a face
        {"\U0001F44D\U0001F3FD", emoji, 1},                                                    // a thumb, its skin tone
        {"\U0001F1E8\U0001F1F3", emoji, 1},                                                    // a flag
        {"\U0001F468\u200D\U0001F469\u200D\U0001F467", emoji, 1},                              // a family joined
        {"\U0001F3F4\U000E0067\U000E0062\U000E0065\U000E006E\U000E0067\U000E007F", emoji, 1},  // a flag of tags
        {"1\uFE0F\u20E3", emoji, 1},                                                           // a keycap
        {"\u2764\uFE0F", emoji, 1},                                                            // a heart as an emoji
        {"\u2615\U0001F3FD", emoji, 2},                // a cup takes no skin tone: a cup and a swatch
        {"\U0001F468\u200D\U0001F980", emoji, 2},      // no picture joins a man and a crab
        {"1\U0001F3FD", emoji, 1},                     // a digit and a swatch
        {"\U0001F44D\U0001F3FD\U0001F3FD", emoji, 2},  // a second skin tone
        {"A1\u20E3B", emoji, 1},                       // a keycap without the selector: a digit and the frame
        {"#\u20E3", emoji, 1},
        {"1\uFE0F", emoji, 1},                                     // a digit asked for as an emoji
        {"\u270C", emoji, 1},                                      // a hand, text by default, no font but the emoji's
        {"\u231A\uFE0E", emoji, 1},                                // asked for as text, which no other font has
        {"\u2764\u200D\U0001F525", emoji, 1},                      // joined without the heart's selector
        {"\U0001F441\uFE0F\u200D\U0001F5E8", emoji, 1},            // a selector left out at the end
        {"\U0001F1E6\U0001F1E6", emoji, 1},                        // two letters that name no country
        {"\U0001F9D1\u200D\U0001F9D1\u200D\U0001F9D2", emoji, 1},  // a family the font has, ICU not
        {"\U0001F93C\U0001F3FB", emoji, 1},                        // wrestlers the font gives a skin tone
        {"\U0001F3F4\U000E0075\U000E0073\U000E0063\U000E0061\U000E007F", emoji, 1},  // a flag of tags, the font's
        {"高等数学与线性代数及概率论基础实验", ui::Font::boldSystemFont(17), 0},
        {"数据结构 Programming 101", ui::Font::boldSystemFont(16), 0},
    };
    const double width = 400, height = 40, left = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Pango's layout and drawing of the text, at the renderer's scale.
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width * 2),
                                                              static_cast<int>(height * 2));
        cairo_t* cr = cairo_create(surface);
        cairo_scale(cr, 2, 2);
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        PangoLayout* layout = pango_cairo_create_layout(cr);
        pango_cairo_context_set_font_options(pango_layout_get_context(layout), render::fontOptions());
        pango_context_set_round_glyph_positions(pango_layout_get_context(layout), FALSE);
        pango_layout_context_changed(layout);
        PangoFontDescription* desc = pango_font_description_from_string(render::kFontFamily);
        pango_font_description_set_weight(desc, c.font.isBold() ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_absolute_size(desc, c.font.pointSize * PANGO_SCALE);
        pango_layout_set_font_description(layout, desc);
        pango_layout_set_text(layout, c.text, -1);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        EXPECT_EQ(pango_layout_get_unknown_glyphs_count(layout), 0);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_move_to(cr, left, 0);
        pango_cairo_show_layout(cr, layout);
        cairo_surface_flush(surface);
        ui::Image reference(cairo_image_surface_get_width(surface), cairo_image_surface_get_height(surface), 2);
        for (int y = 0; y < reference.height; ++y)
            for (int x = 0; x < reference.width; ++x) {
                const std::uint32_t word = reinterpret_cast<const std::uint32_t*>(
                    cairo_image_surface_get_data(surface) + y * cairo_image_surface_get_stride(surface))[x];
                std::uint8_t* p = &reference.rgba[(static_cast<std::size_t>(y) * reference.width + x) * 4];
                p[0] = (word >> 16) & 0xFF;
                p[1] = (word >> 8) & 0xFF;
                p[2] = word & 0xFF;
                p[3] = 0xFF;
            }
        pango_font_description_free(desc);
        g_object_unref(layout);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);

        // Measured as wide as pango lays it out, and as many emoji pictures.
        const double measured = ui::TextMetrics::widthOf(c.text, c.font);
        EXPECT_NEAR(measured, logical.width / double(PANGO_SCALE), 0.01);
        const std::u32string text = ui::decodeUtf8(c.text);
        int pictures = 0;
        for (const ui::TextPiece& piece : ui::TextMetrics::pieces(text, c.font))
            pictures += piece.advance == picture * c.font.pointSize / emoji.pointSize ? 1 : 0;
        EXPECT_EQ(pictures, c.pictures);

        // Drawn where pango draws it, with as much ink (a box for a character the font lacks
        // is an outline).
        auto root = canvas(width, height);
        auto label = std::make_shared<ui::Label>(Rect(left, 0, width - left, height));
        label->setText(c.text);
        label->setFont(c.font);
        root->addSubview(label);
        const ui::Image drawn = draw(root, width, height);
        const auto [lo, hi] = inkColumns(drawn);
        const auto [pangoLo, pangoHi] = inkColumns(reference);
        EXPECT_NEAR(lo, pangoLo, 0.5);
        EXPECT_NEAR(hi, pangoHi, 0.5);
        EXPECT_LE(hi, left + measured + 1);
        const auto inked = [](const ui::Image& img) {
            int n = 0;
            for (int y = 0; y < img.height; ++y)
                for (int x = 0; x < img.width; ++x) n += img.pixel(x, y)[0] < 250 || img.pixel(x, y)[2] < 250 ? 1 : 0;
            return n;
        };
        EXPECT_NEAR(inked(drawn), inked(reference), 0.1 * inked(reference));
    }
}

// Every picture of the emoji font is measured as pango lays it out, in text drawn by the face
// and the emoji font alone (what a third font draws as text the kit guesses): each of the
// font's characters alone and with either selector, every sequence ICU lists with and
// without its selectors, every two regional indicators, and every sequence of the kit's
// table (made from the font, so held here to the fonts installed).
TEST_F(RendererTest, EveryPictureOfTheEmojiFontIsMeasuredAsPangoLaysItOut) {
    const ui::Font font = ui::Font::systemFont(20);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    PangoLayout* layout = pango_cairo_create_layout(cr);
    pango_cairo_context_set_font_options(pango_layout_get_context(layout), render::fontOptions());
    pango_context_set_round_glyph_positions(pango_layout_get_context(layout), FALSE);
    pango_layout_context_changed(layout);
    PangoFontDescription* desc = pango_font_description_from_string(render::kFontFamily);
    pango_font_description_set_absolute_size(desc, font.pointSize * PANGO_SCALE);
    pango_layout_set_font_description(layout, desc);
    pango_font_description_free(desc);
    constexpr const char* kEmojiFamily = "Noto Color Emoji";
    // Pango's width of the text, or none where a third font draws some of it.
    const auto pangoWidth = [&](const std::string& text) -> std::optional<double> {
        pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
        bool ours = true;
        PangoLayoutIter* it = pango_layout_get_iter(layout);
        do {
            const PangoLayoutRun* run = pango_layout_iter_get_run_readonly(it);
            if (!run) continue;
            PangoFontDescription* used = pango_font_describe(run->item->analysis.font);
            const std::string family = pango_font_description_get_family(used);
            pango_font_description_free(used);
            ours = ours && (family == render::kFontFamily || family == kEmojiFamily);
        } while (pango_layout_iter_next_run(it));
        pango_layout_iter_free(it);
        PangoRectangle logical;
        pango_layout_get_extents(layout, nullptr, &logical);
        if (!ours) return std::nullopt;
        return logical.width / double(PANGO_SCALE);
    };

    std::vector<std::u32string> texts;
    // The emoji font's characters.
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kEmojiFamily));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    FcChar8* file = nullptr;
    ASSERT_TRUE(match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch);
    hb_blob_t* blob = hb_blob_create_from_file(reinterpret_cast<const char*>(file));
    FcPatternDestroy(match);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    hb_set_t* characters = hb_set_create();
    hb_face_collect_unicodes(face, characters);
    for (hb_codepoint_t c = HB_SET_VALUE_INVALID; hb_set_next(characters, &c);) {
        if (c < 0x20) continue;
        const auto ch = static_cast<char32_t>(c);
        texts.push_back({ch});
        texts.push_back({ch, U'\uFE0E'});
        texts.push_back({ch, U'\uFE0F'});
    }
    hb_set_destroy(characters);
    hb_face_destroy(face);
    // ICU's sequences, with their selectors and without.
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeSet listed;
    listed.applyIntPropertyValue(UCHAR_RGI_EMOJI, 1, status);
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    for (icu::UnicodeSetIterator it(listed); it.next();) {
        if (!it.isString()) continue;
        std::string s;
        it.getString().toUTF8String(s);
        const std::u32string text = ui::decodeUtf8(s);
        std::u32string bare;
        for (char32_t c : text)
            if (c != U'\uFE0F') bare += c;
        texts.push_back(text);
        texts.push_back(bare);
    }
    for (char32_t a = 0x1F1E6; a <= 0x1F1FF; ++a)
        for (char32_t b = 0x1F1E6; b <= 0x1F1FF; ++b) texts.push_back({a, b});
    for (std::size_t i = 0; i < ui::fontadvances::kJoinedCount; ++i) texts.emplace_back(ui::fontadvances::kJoined[i]);

    std::size_t checked = 0, wrong = 0;
    for (const std::u32string& text : texts) {
        const std::string utf8 = ui::encodeUtf8(text);
        const std::optional<double> drawn = pangoWidth(utf8);
        if (!drawn) continue;
        ++checked;
        const double measured = ui::TextMetrics::widthOf(utf8, font);
        if (std::abs(measured - *drawn) > 0.01 && ++wrong <= 10) {
            std::ostringstream points;
            for (char32_t c : text) points << std::hex << std::uppercase << " U+" << static_cast<unsigned>(c);
            ADD_FAILURE() << points.str() << ": pango " << *drawn << ", the kit " << measured;
        }
    }
    g_object_unref(layout);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    EXPECT_GT(checked, 12000u);
    EXPECT_EQ(wrong, 0u);
}

TEST_F(RendererTest, DamagedTextDrawsReplacementGlyphs) {
    // Pango complains (and may drop the text) when handed invalid UTF-8.
    // GLib takes one log writer per process; this test is the only one that sets it.
    static int complaints = 0;
    static bool installed = false;
    if (!installed) {
        installed = true;
        g_log_set_writer_func(
            [](GLogLevelFlags level, const GLogField* fields, gsize n, gpointer data) {
                if (level & (G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL)) ++complaints;
                return g_log_writer_default(level, fields, n, data);
            },
            nullptr, nullptr);
    }
    complaints = 0;
    // A lone surrogate, a code point beyond Unicode and a stray byte.
    for (const char* text : {"\xed\xa0\x80", "\xf4\x90\x80\x80", "\xff"}) {
        auto root = canvas(100, 40);
        auto label = std::make_shared<ui::Label>(Rect(0, 0, 100, 40));
        label->setText(text);
        root->addSubview(label);
        auto [lo, hi] = inkColumns(draw(root, 100, 40));
        EXPECT_LT(lo, hi) << "nothing drawn";
    }
    EXPECT_EQ(complaints, 0);
}

TEST_F(RendererTest, SecureFieldShowsDotsAndAnEmptyFieldItsPlaceholder) {
    auto field = [&](const std::string& text, bool secure, const std::string& placeholder = {}) {
        auto root = canvas(200, 40);
        auto f = std::make_shared<ui::TextField>(Rect(0, 0, 200, 40));
        f->setText(text);
        f->setSecureTextEntry(secure);
        f->setPlaceholder(placeholder);
        root->addSubview(f);
        return draw(root, 200, 40);
    };
    auto same = [](const ui::Image& a, const ui::Image& b) {
        return campus_test::compareImages(a, b, 0).differing == 0;
    };
    EXPECT_TRUE(same(field("abc", true), field("xyz", true)));
    EXPECT_FALSE(same(field("abc", false), field("xyz", false)));
    EXPECT_FALSE(same(field("abc", true), field("abcd", true)));
    EXPECT_FALSE(same(field("", false, "请输入密码"), field("", false)));
    EXPECT_TRUE(same(field("", false), draw(canvas(200, 40), 200, 40)));
}

// A rounded-rect field draws its own border and keeps its text inside it, whatever picture
// it was given (the phone ignores it); a borderless one draws the picture, its text flush.
TEST_F(RendererTest, ARoundedFieldIgnoresItsPictureAndInsetsItsText) {
    auto red = std::make_shared<ui::Image>(4, 4, 1);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            std::uint8_t* p = red->pixel(x, y);
            p[0] = p[3] = 255;
        }
    struct Case {
        ui::TextBorderStyle border;
        bool pictureShown;
        double textLeft;
    };
    for (const Case& c : {Case{ui::TextBorderStyle::RoundedRect, false, 7}, Case{ui::TextBorderStyle::None, true, 0}}) {
        auto root = canvas(220, 40);
        auto field = std::make_shared<ui::TextField>(Rect(10, 4, 200, 32));
        field->setBackground(red);
        field->setBorderStyle(c.border);
        field->setFont(ui::Font::systemFont(17));
        field->setText(std::string(30, 'W'));
        root->addSubview(field);
        EXPECT_EQ(field->textRect().x(), c.textLeft);
        const ui::Image img = draw(root, 220, 40);
        EXPECT_EQ(at(img, 12, 6) == (Rgb{255, 0, 0}), c.pictureShown);
        // The first glyph stands whole inside the text's rect.
        int first = img.width;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                const std::uint8_t* p = img.pixel(x, y);
                if (p[1] < 128 && p[2] < 128 && p[0] < 128) first = std::min(first, x);
            }
        EXPECT_GE(first / img.scale, 10 + c.textLeft);
        EXPECT_LT(first / img.scale, 10 + c.textLeft + 3);
    }
}

// While a field edits, a line longer than it scrolls to show the caret (no "…" at its head)
// and the selection lies on a wash of the tint; at rest a long line is cut at its tail.
// A text view's selection is a band on each of its lines.
TEST_F(RendererTest, EditedTextScrollsToItsCaretAndShowsItsSelection) {
    auto window = std::make_shared<ui::Window>(Rect(0, 0, 320, 200));
    window->setBackgroundColor(Color::rgb(239, 239, 244));
    window->makeKeyAndVisible();
    auto editing = std::make_shared<ui::TextField>(Rect(10, 10, 300, 32));
    auto resting = std::make_shared<ui::TextField>(Rect(10, 52, 300, 32));
    auto notes = std::make_shared<ui::TextView>(Rect(10, 94, 300, 96));
    const std::string line = "请在此输入您的意见和建议 We read every message 2026";
    for (const auto& f : {editing, resting}) {
        f->setBorderStyle(ui::TextBorderStyle::RoundedRect);
        f->setFont(ui::Font::systemFont(17));
        window->addSubview(f);
    }
    resting->setText(line);
    notes->setFont(ui::Font::systemFont(15));
    notes->setText("第一行的意见写在这里，第二行接着写。\nThe last line of the notes.");
    window->addSubview(notes);

    ASSERT_TRUE(editing->becomeFirstResponder());
    editing->insertText(line);
    editing->moveCaret(-4, true);
    const ui::Image field = draw(window, 320, 200);
    ASSERT_TRUE(notes->becomeFirstResponder());
    notes->setSelectedRange(ui::Range{6, 24});
    const ui::Image view = draw(window, 320, 200);
    notes->resignFirstResponder();
    EXPECT_TRUE(campus_test::matchesReference(field, data("field-editing.png"), "field-editing"));
    EXPECT_TRUE(campus_test::matchesReference(view, data("text-view-selection.png"), "text-view-selection"));
}

// Only while the keys reach the program is a caret drawn: in a desktop window whose keyboard
// another window took, a focused field or text view looks as it does at rest.
TEST_F(RendererTest, AFocusedInputDrawsNoCaretWhileTheKeysGoElsewhere) {
    auto root = canvas(320, 120);
    auto field = std::make_shared<ui::TextField>(Rect(10, 10, 300, 32));
    field->setText("20260001");
    auto notes = std::make_shared<ui::TextView>(Rect(10, 50, 300, 60));
    notes->setText("意见");
    root->addSubview(field);
    root->addSubview(notes);
    const ui::Image rest = draw(root, 320, 120);
    struct Restore {
        ~Restore() { ui::Keyboard::setHasKeyboardFocus(true); }
    } restore;
    for (const ui::ViewPtr& input : std::vector<ui::ViewPtr>{field, notes}) {
        ASSERT_TRUE(input->becomeFirstResponder());
        EXPECT_NE(draw(root, 320, 120), rest);
        ui::Keyboard::setHasKeyboardFocus(false);
        EXPECT_EQ(draw(root, 320, 120), rest);
        ui::Keyboard::setHasKeyboardFocus(true);
    }
}

TEST_F(RendererTest, AlertsAndActionSheetsAreLaidOverTheScreen) {
    auto root = canvas(320, 568);
    auto alert = std::make_shared<ui::AlertView>("提示", "网络不可用，请检查网络设置！", nullptr, "确定");
    alert->show();
    render::Options plain;
    plain.overlays = false;

    ui::Image shown = render::renderView(root);
    Rgb corner = at(shown, 5, 5);
    EXPECT_NEAR(corner.r, 153, 2);          // white under 40 % black
    EXPECT_GT(at(shown, 160, 250).r, 230);  // the alert's box in the middle
    EXPECT_TRUE(isWhite(at(render::renderView(root, plain), 5, 5)));

    alert->pressButtonAtIndex(0);
    EXPECT_TRUE(isWhite(at(render::renderView(root), 5, 5)));

    auto owned = std::make_shared<ui::ActionSheet>("", nullptr, "取消", "注销",
                                                   std::vector<std::string>{"拍照", "从相册选择"});
    owned->showInView(root);
    ui::Image withSheet = render::renderView(root);
    EXPECT_NEAR(at(withSheet, 5, 5).r, 153, 2);
    EXPECT_GT(at(withSheet, 160, 568 - 30).r, 230);  // the cancel button's row at the bottom
}

}  // namespace

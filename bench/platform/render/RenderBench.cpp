// How long one full screen takes to draw: a bar, a list of Chinese rows and a tab bar; a
// week's grid of round-cornered lesson blocks, each cutting its wrapped title, at a 4K
// window's scale; a picture over the whole window, and an alert or a sheet over the list, at
// that scale.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"

namespace {

// gcc 12 at -O2 warns wrongly of bounds here (-Warray-bounds: it takes the item's
// shared-from-this set-up for a label's).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
[[gnu::noinline]] ui::TabBarItemPtr tabItem(const char* title) {
    return std::make_shared<ui::TabBarItem>(title, nullptr, 0);
}
#pragma GCC diagnostic pop

ui::ViewPtr screen() {
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
    root->setBackgroundColor(ui::Color::white());
    auto bar = std::make_shared<ui::NavigationBar>(ui::Rect(0, 20, 320, 44));
    bar->setItems({std::make_shared<ui::NavigationItem>("日程安排")});
    root->addSubview(bar);
    for (int i = 0; i < 10; ++i) {
        auto row = std::make_shared<ui::Label>(ui::Rect(15, 64 + 45.0 * i, 290, 44));
        row->setText("高等数学 第" + std::to_string(i + 1) + "节 教学楼 A101 08:00-09:40");
        row->setFont(ui::Font::systemFont(16));
        root->addSubview(row);
    }
    auto tabs = std::make_shared<ui::TabBar>(ui::Rect(0, 519, 320, 49));
    std::vector<ui::TabBarItemPtr> items;
    for (const char* t : {"日程安排", "校园新闻", "信息中心", "学习交流", "我的大学"}) items.push_back(tabItem(t));
    items[2]->setBadgeValue("new");
    tabs->setItems(items);
    root->addSubview(tabs);
    return root;
}

void BM_RenderScreen(benchmark::State& state) {
    (void)fnd::RunLoop::main();
    auto root = screen();
    for (auto _ : state) benchmark::DoNotOptimize(render::renderView(root));
}
BENCHMARK(BM_RenderScreen)->Unit(benchmark::kMillisecond);

void BM_RenderScreenToPNG(benchmark::State& state) {
    (void)fnd::RunLoop::main();
    auto root = screen();
    for (auto _ : state) benchmark::DoNotOptimize(render::renderPNG(root));
}
BENCHMARK(BM_RenderScreenToPNG)->Unit(benchmark::kMillisecond);

// Seven days of five blocks, laid out as the timetable lays its lessons out.
ui::ViewPtr weekOfBlocks() {
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
    root->setBackgroundColor(ui::Color::white());
    for (int day = 0; day < 7; ++day) {
        for (int lesson = 0; lesson < 5; ++lesson) {
            const ui::Rect frame(19 + 43.0 * day + 2, 64 + 92.0 * lesson + 2, 39, 88);
            auto block = std::make_shared<ui::View>(frame);
            block->setClipsToBounds(true);
            block->layer().cornerRadius = 4;
            block->layer().borderWidth = 1;
            block->layer().borderColor = ui::Color::rgb(221, 228, 220);
            const ui::Color colour = ui::Color::rgb(90 + 20 * day, 160, 200 - 10 * lesson);
            block->setBackgroundColor(colour);
            auto title = std::make_shared<ui::Label>(ui::Rect(5, 5, frame.width() - 10, frame.height() - 5));
            title->setNumberOfLines(0);
            title->setFont(ui::Font::systemFont(9));
            title->setTextColor(ui::Color::white());
            title->setBackgroundColor(colour);
            title->setText("大学物理实验@理科楼 B" + std::to_string(100 + lesson));
            block->addSubview(title);
            root->addSubview(block);
        }
    }
    return root;
}

// Window frames of the tree at 3.8 into memory of the canvas's size.
void framesAt4K(benchmark::State& state, const ui::ViewPtr& root) {
    render::Options options;
    options.scale = 3.8;
    const ui::Size size = render::pixelSize(options);
    const int w = static_cast<int>(size.width), h = static_cast<int>(size.height);
    std::vector<unsigned char> memory(static_cast<std::size_t>(w) * h * 4);
    const render::Pixels pixels{memory.data(), w, h, w * 4};
    for (auto _ : state) benchmark::DoNotOptimize(render::renderInto(root, options, pixels));
}

void BM_RoundBlocksAt4K(benchmark::State& state) {
    (void)fnd::RunLoop::main();
    framesAt4K(state, weekOfBlocks());
}
BENCHMARK(BM_RoundBlocksAt4K)->Unit(benchmark::kMillisecond);

// A window frame at 3.8 of the list screen.
void BM_ListScreenAt4K(benchmark::State& state) {
    (void)fnd::RunLoop::main();
    framesAt4K(state, screen());
}
BENCHMARK(BM_ListScreenAt4K)->Unit(benchmark::kMillisecond)->UseRealTime();

// The login's kind of frame at 3.8: a picture over the whole window, its fields over it. An
// opaque picture (0) covers the window's white, which is left out, and is copied; one with
// a single translucent pixel (1) is laid over the white filled first.
void BM_PictureOverTheWindowAt4K(benchmark::State& state) {
    (void)fnd::RunLoop::main();
    auto picture = std::make_shared<ui::Image>(640, 1136, 2);
    for (int y = 0; y < picture->height; ++y)
        for (int x = 0; x < picture->width; ++x) {
            std::uint8_t* p = picture->pixel(x, y);
            p[0] = static_cast<std::uint8_t>(x / 3);
            p[1] = static_cast<std::uint8_t>(y / 5);
            p[2] = 180;
            p[3] = 255;
        }
    if (state.range(0) == 1) picture->pixel(639, 1135)[3] = 254;
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, 320, 568));
    root->setBackgroundColor(ui::Color::white());
    auto ground = std::make_shared<ui::ImageView>(root->bounds());
    ground->setImage(picture);
    root->addSubview(ground);
    for (int i = 0; i < 2; ++i) {
        auto field = std::make_shared<ui::Label>(ui::Rect(40, 220 + 50.0 * i, 240, 36));
        field->setBackgroundColor(ui::Color::white());
        field->setText(i == 0 ? "学号" : "密码");
        root->addSubview(field);
    }
    framesAt4K(state, root);
}
BENCHMARK(BM_PictureOverTheWindowAt4K)
    ->ArgName("translucent")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The list screen at 3.8 under an alert (0) or an action sheet (1): the screen dimmed, the
// alert's box or the sheet's buttons over it.
void BM_OverlayOverTheScreenAt4K(benchmark::State& state) {
    (void)fnd::RunLoop::main();
    auto alert = std::make_shared<ui::AlertView>("提示", "网络不可用，请检查网络设置！", nullptr, "确定");
    auto sheet = std::make_shared<ui::ActionSheet>("", nullptr, "取消", "",
                                                   std::vector<std::string>{"010-62000022", "010-62000023"});
    const ui::ViewPtr root = screen();
    if (state.range(0) == 0) alert->show();
    else sheet->showInView(root);
    framesAt4K(state, root);
    alert->dismissWithClickedButtonIndexAnimated(0, false);
    sheet->dismissWithClickedButtonIndexAnimated(0, false);
}
BENCHMARK(BM_OverlayOverTheScreenAt4K)
    ->ArgName("sheet")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

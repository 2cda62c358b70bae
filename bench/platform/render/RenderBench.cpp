// How long one full screen takes to draw: a bar, a list of Chinese rows and a tab bar.
#include <benchmark/benchmark.h>

#include "platform/foundation/RunLoop.h"
#include "platform/render/Renderer.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TabBar.h"

namespace {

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
    for (const char* t : {"日程安排", "校园新闻", "信息中心", "学习交流", "我的大学"})
        items.push_back(std::make_shared<ui::TabBarItem>(t, nullptr, 0));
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

}  // namespace

BENCHMARK_MAIN();

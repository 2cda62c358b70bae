// The cached list screen with a large telephone directory kept in the store: opening it
// (the load from the store, every row's height, the first screen of cells) and one
// scroll by a screen (the cells coming into view). Each is measured at growing sizes;
// the complexity fit shows whether the work per row stays constant.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/DateFormate.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/NavigationController.h"
#include "screens/campus/CommonTableViewController.h"
#include "store/DBManager.h"
#include "support/ui/UiDriver.h"

namespace {

// A documents folder of its own, a directory of n departments cached just now, and a
// quiet log.
class Directory {
public:
    explicit Directory(int n) {
        (void)fnd::RunLoop::main();
        char tmpl[] = "/tmp/campus-bench-XXXXXX";
        if (const char* made = ::mkdtemp(tmpl)) dir_ = made;
        fnd::Paths::setDocuments(dir_);
        fnd::Log::setSink([](const std::string&) {});
        DBManager::resetSharedInstanceForTesting();
        std::vector<std::string> rows;
        for (int i = 0; i < n; ++i)
            rows.push_back("{\"bname\":\"计算机科学与技术学院第" + std::to_string(i) + "办公室\",\"bid\":\"" +
                           std::to_string(i) + "\",\"intr\":\"010-62000" + std::to_string(i) + ",010-62001" +
                           std::to_string(i) + "\"}");
        DBManager::sharedInstance()->replaceCacheRows("T_DEPTPHONE", rows,
                                                      DateFormate::GetCurrentTime("yyyy-MM-dd HH:mm:ss"));
    }
    ~Directory() {
        DBManager::resetSharedInstanceForTesting();
        fnd::Log::setSink(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

private:
    std::string dir_;
};

std::shared_ptr<CommonTableViewController> open(ui::test::UiEnvironment& ui) {
    auto list = std::make_shared<CommonTableViewController>();
    list->setIdentifier("schoolTelphone");
    ui.show(std::make_shared<ui::NavigationController>(list));
    ui::test::runUntilIdle();
    list->tableView()->layoutIfNeeded();
    return list;
}

void DirectoryOpen(benchmark::State& state) {
    fnd::ScopedManualClock clock;
    Directory directory(static_cast<int>(state.range(0)));
    ui::test::UiEnvironment ui;
    for (auto _ : state) {
        auto list = open(ui);
        if (list->contents().size() != static_cast<std::size_t>(state.range(0))) state.SkipWithError("rows missing");
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DirectoryOpen)->Arg(250)->Arg(500)->Arg(1000)->Arg(2000)->Complexity()->Unit(benchmark::kMillisecond);

void DirectoryScrollOneScreen(benchmark::State& state) {
    fnd::ScopedManualClock clock;
    Directory directory(static_cast<int>(state.range(0)));
    ui::test::UiEnvironment ui;
    auto list = open(ui);
    if (list->contents().size() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("rows missing: the scroll would move over an empty list");
        return;
    }
    auto table = list->tableView();
    const double screen = table->bounds().height();
    double y = 0;
    for (auto _ : state) {
        y += screen;
        if (y > table->contentSize().height - screen) y = 0;
        table->setContentOffset({0, y});
        table->layoutIfNeeded();
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(DirectoryScrollOneScreen)
    ->Arg(250)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Complexity()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// The kit is main-thread only: touching a view, a table or a controller from a worker
// ends the process at once in builds with thread checks.
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/Button.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace {

void onWorker(const std::function<void()>& work) { std::thread(work).join(); }

}  // namespace

TEST(ThreadCheckDeathTest, KitTouchedFromAWorkerAborts) {
    if (!fnd::kThreadChecks) GTEST_SKIP() << "thread checks are compiled out";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto view = std::make_shared<ui::View>(ui::Rect(0, 0, 100, 100));
    auto child = std::make_shared<ui::View>();
    auto button = std::make_shared<ui::Button>();
    auto table = std::make_shared<ui::TableView>(ui::Rect(0, 0, 320, 480));
    auto controller = std::make_shared<ui::ViewController>();
    auto rich = std::make_shared<ui::RichTextLabel>();
    const std::vector<std::pair<const char*, std::function<void()>>> touches = {
        {"ui::View", [&] { view->setFrame(ui::Rect(0, 0, 50, 50)); }},
        {"ui::View", [&] { view->addSubview(child); }},
        {"ui::View", [] { ui::View made; }},
        {"ui::Control", [&] { button->sendActionsForControlEvents(ui::ControlEventTouchUpInside); }},
        {"ui::TableView", [&] { table->reloadData(); }},
        {"ui::ViewController", [&] { (void)controller->view(); }},
        {"ui::RichTextLabel", [&] { rich->setText("<b>x</b>"); }},
    };
    for (const auto& [kind, touch] : touches) {
        SCOPED_TRACE(kind);
        EXPECT_DEATH(onWorker(touch), std::string("thread check failed: ") + kind + " used off the main thread");
    }
    // The same calls on the main thread are fine.
    for (const auto& [kind, touch] : touches) touch();
    EXPECT_EQ(view->frame().width(), 50);
}

#pragma once
// Whether a list scrolled to its end shows that end (its last row and its table footer)
// whole above a bar that lies over the screen's bottom, as the window draws it.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/ui/TabBarController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/View.h"

namespace campus_test {

// `root` as a tab's root stands: at the bottom of a navigation stack, the one tab of a tab
// container.
std::shared_ptr<ui::TabBarController> inTabContainer(const ui::ViewControllerPtr& root);

// Scrolls `list` to its end and draws `window` at `scale`, with `bar` and without it: the
// end lies within what shows of the list and above the bar, and the bar changes none of its
// pixels. On a failure the picture goes to render-output/<name>.png.
::testing::AssertionResult endShowsAboveBar(const ui::ViewPtr& window, ui::TableView& list, ui::View& bar, double scale,
                                            const std::string& name);

}  // namespace campus_test

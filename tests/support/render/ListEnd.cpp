/*
 * Checks the end of a list in two ways: first by geometry, with the end, the list and the bar
 * brought into one coordinate space, then by drawing the window with and without the bar and
 * comparing the rows of the end. The geometry comes first and returns early, so the drawings are
 * made only for an end that should be visible.
 */
#include "support/render/ListEnd.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/Renderer.h"
#include "platform/ui/NavigationController.h"
#include "support/render/ImageCompare.h"

namespace campus_test {

std::shared_ptr<ui::TabBarController> inTabContainer(const ui::ViewControllerPtr& root) {
    auto nav = std::make_shared<ui::NavigationController>(root);
    // The container holds the navigation controller rather than root, so root's tab item has to be
    // handed on to it.
    nav->setTabBarItem(root->tabBarItem());
    auto tabs = std::make_shared<ui::TabBarController>();
    tabs->setViewControllers({nav});
    return tabs;
}

::testing::AssertionResult endShowsAboveBar(const ui::ViewPtr& window, ui::TableView& list, ui::View& bar, double scale,
                                            const std::string& name) {
    list.setContentOffset(list.maximumContentOffset());
    window->layoutIfNeeded();
    list.layoutIfNeeded();
    // Empty sections at the end are passed over: with 3, 2 and 0 rows the last row is row 1 of
    // section 1. The index falls to -1 when no section has a row.
    int section = list.numberOfSections() - 1;
    while (section >= 0 && list.numberOfRowsInSection(section) == 0) --section;
    if (section < 0) return ::testing::AssertionFailure() << "the list has no rows";
    ui::Rect end = list.rectForRowAtIndexPath({section, list.numberOfRowsInSection(section) - 1});
    if (const auto& footer = list.tableFooterView(); footer && footer->frame().maxY() > end.maxY())
        end.size.height = footer->frame().maxY() - end.minY();
    // The footer's frame is measured in the list's own coordinates, so the end is stretched over
    // it before this conversion.
    end = list.convertRectToView(end, nullptr);
    const ui::Rect shown = list.convertRectToView(list.bounds(), nullptr);
    const ui::Rect over = bar.convertRectToView(bar.bounds(), nullptr);
    if (end.maxY() > shown.maxY() + 1e-6)
        return ::testing::AssertionFailure()
               << "the end reaches " << end.maxY() << ", the list shows to " << shown.maxY();
    if (end.maxY() > over.minY() + 1e-6)
        return ::testing::AssertionFailure()
               << "the end reaches " << end.maxY() << ", the bar starts at " << over.minY();

    render::Options options;
    options.scale = scale;
    // Both drawings have every picture made for the scale, not one made meanwhile.
    if (const auto files = render::askForPictures(window, options); !files.empty()) {
        render::waitForFiles(files, 10);
        // Asked again now that the files have been waited for, ahead of the wait for pictures
        // below.
        render::askForPictures(window, options);
    }
    render::waitForPictures(10);
    const ui::Image drawn = render::renderView(window, options);
    // Kept so that the caller gets the bar back as it was, even if it came in hidden.
    const bool hidden = bar.isHidden();
    bar.setHidden(true);
    const ui::Image bare = render::renderView(window, options);
    bar.setHidden(hidden);
    const int top = std::max(0, static_cast<int>(std::floor(end.minY() * drawn.scale)));
    // The pixel row the end shares with the bar's top edge is the bar's too.
    const int bottom = std::min(drawn.height, static_cast<int>(std::floor(end.maxY() * drawn.scale)));
    // At scale 1 an end from 700.5 to 744.5 compares rows 700 to 743. Each row is compared across
    // the full width of the drawing, four bytes a pixel.
    for (int y = top; y < bottom; ++y)
        if (std::memcmp(drawn.pixel(0, y), bare.pixel(0, y), static_cast<std::size_t>(drawn.width) * 4) != 0) {
            writeOutput(drawn, name);
            return ::testing::AssertionFailure() << "the bar covers pixel row " << y << " of the end (rows " << top
                                                 << " to " << bottom << "), drawn as " << outputPathFor(name);
        }
    return ::testing::AssertionSuccess();
}

}  // namespace campus_test

#pragma once
// Page dots; a user's tap moves one page and sends ValueChanged.
#include "platform/ui/Control.h"

namespace ui {

class PageControl : public Control {
public:
    using Control::Control;

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int n);
    int currentPage() const { return current_; }
    void setCurrentPage(int p);
    bool hidesForSinglePage() const { return hidesForSingle_; }
    void setHidesForSinglePage(bool h) { display::change(hidesForSingle_, h); }
    std::optional<Color> pageIndicatorTintColor() const { return tint_; }
    void setPageIndicatorTintColor(std::optional<Color> c) { display::change(tint_, c); }
    std::optional<Color> currentPageIndicatorTintColor() const { return currentTint_; }
    void setCurrentPageIndicatorTintColor(std::optional<Color> c) { display::change(currentTint_, c); }
    // The dots stand this far apart, centred in the bounds.
    static constexpr double kDotSpacing = 16;
    Size sizeForNumberOfPages(int n) const { return Size{n * kDotSpacing, 37}; }

    // The user taps right (forward) or left of the current dot.
    void userTap(bool forward);
    // A touch that ends inside turns a page towards its side of the current dot.
    void touchesEndedInside() override;

private:
    int pages_ = 0, current_ = 0;
    bool hidesForSingle_ = false;
    std::optional<Color> tint_, currentTint_;
};

}  // namespace ui

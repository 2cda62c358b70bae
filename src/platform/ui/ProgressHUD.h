#pragma once
// The progress overlay view: an indeterminate spinner with a label (or text only, or a
// custom view such as an icon), shown over a view while it waits. Hiding can remove it
// from its view; a delayed hide runs on the run loop; the delegate and the completion
// hear when it has gone.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"

namespace ui {

class ProgressHUD;

class ProgressHUDDelegate : public virtual Object {
public:
    virtual void hudWasHidden(ProgressHUD&) {}
};

enum class ProgressHUDMode { Indeterminate, Determinate, AnnularDeterminate, CustomView, Text };

class ProgressHUD : public View {
public:
    // Sized to the view (its bounds); add it yourself, or use showHUDAddedTo.
    explicit ProgressHUD(const ViewPtr& view);
    explicit ProgressHUD(Rect frame);

    static std::shared_ptr<ProgressHUD> showHUDAddedTo(const ViewPtr& view, bool animated);
    // The topmost overlay among the view's direct subviews is hidden (and removed).
    static bool hideHUDForView(const ViewPtr& view, bool animated);
    static int hideAllHUDsForView(const ViewPtr& view, bool animated);
    // The last overlay among the view's direct subviews / all of them, in order.
    static std::shared_ptr<ProgressHUD> HUDForView(const ViewPtr& view);
    static std::vector<std::shared_ptr<ProgressHUD>> allHUDsForView(const ViewPtr& view);

    ProgressHUDMode mode() const { return mode_; }
    void setMode(ProgressHUDMode m) { display::change(mode_, m); }
    const std::string& labelText() const { return labelText_; }
    void setLabelText(std::string t) { display::change(labelText_, std::move(t)); }
    const std::string& detailsLabelText() const { return detailsText_; }
    void setDetailsLabelText(std::string t) { display::change(detailsText_, std::move(t)); }
    const Font& labelFont() const { return labelFont_; }
    void setLabelFont(Font f) { display::change(labelFont_, std::move(f)); }
    const ViewPtr& customView() const { return customView_; }
    void setCustomView(ViewPtr v) { display::change(customView_, std::move(v)); }
    double progress() const { return progress_; }
    void setProgress(double p) { display::change(progress_, p); }
    bool removeFromSuperViewOnHide() const { return removeOnHide_; }
    void setRemoveFromSuperViewOnHide(bool r) { removeOnHide_ = r; }
    bool dimBackground() const { return dim_; }
    void setDimBackground(bool d) { display::change(dim_, d); }
    double margin() const { return margin_; }
    void setMargin(double m) { display::change(margin_, m); }
    double yOffset() const { return yOffset_; }
    void setYOffset(double y) { display::change(yOffset_, y); }
    double minShowTime() const { return minShowTime_; }
    void setMinShowTime(double t) { minShowTime_ = t; }

    std::shared_ptr<ProgressHUDDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(ProgressHUDDelegate* d) { delegate_.reset(d); }
    void setCompletionBlock(std::function<void()> b) { completion_ = std::move(b); }

    void show(bool animated);
    // Hides now: it becomes invisible, leaves its view when asked to, then the delegate
    // and the completion block are told.
    void hide(bool animated);
    // Hides after the delay (on the installed clock); a later show cancels it.
    void hideAfterDelay(bool animated, double delay);
    bool isShowing() const { return showing_; }
    // When it last came to show (the installed clock's), where its spinner's turn begins.
    fnd::MonoTime shownAt() const { return shownAt_; }
    bool wasHidden() const { return finished_; }
    bool lastShowWasAnimated() const { return lastAnimated_; }

    std::string displayedText() const override { return labelText_; }

private:
    ProgressHUDMode mode_ = ProgressHUDMode::Indeterminate;
    std::string labelText_, detailsText_;
    Font labelFont_ = Font::boldSystemFont(16);
    ViewPtr customView_;
    double progress_ = 0;
    bool removeOnHide_ = false, dim_ = false;
    double margin_ = 20, yOffset_ = 0, minShowTime_ = 0;
    bool showing_ = false, finished_ = false, lastAnimated_ = false;
    fnd::MonoTime shownAt_{};
    Weak<ProgressHUDDelegate> delegate_;
    std::function<void()> completion_;
    fnd::TimerToken hideTimer_;
};

}  // namespace ui

#pragma once
// One page laid out and drawn: the markup parsed with the browser's default style sheet,
// laid out at a width, drawn on cairo with the renderer's fonts, and asked where its links
// and anchors are. No script runs, no plugin loads, no form is sent.
#include <cairo.h>

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "platform/image/ImageCache.h"
#include "platform/ui/Error.h"
#include "platform/ui/Geometry.h"
#include "platform/web/Limits.h"

namespace web {

// What building or laying out a page has taken of its budget, measured on the thread that
// does the work (which makes the budget there). The engine asks it as it goes; once over,
// or once `cancelled` is set from another thread, the rest of the work is skipped.
class Budget {
public:
    explicit Budget(PageBudget limits = {}, const std::atomic<bool>* cancelled = nullptr);
    // Whether the work may go on.
    bool proceed();
    void stop(PageErrorCode why);
    bool stopped() const { return stopped_; }
    // Why the work was given up (nullopt while it goes on, or when it was cancelled).
    std::optional<PageErrorCode> reason() const { return reason_; }

private:
    PageBudget limits_;
    const std::atomic<bool>* cancelled_;
    double cpuStart_;
    std::size_t memoryStart_;
    unsigned calls_ = 0;
    bool stopped_ = false;
    std::optional<PageErrorCode> reason_;
};

// Where the page's pictures come from: `loadPicture` is asked once for each address (absolute,
// http or https) and the answer goes to Page::pictureArrived (now or later, on the main thread) with
// the picture or nullptr for one that failed.
class PictureSource {
public:
    virtual void loadPicture(const std::string& url) = 0;

protected:
    ~PictureSource() = default;
};

// The memory the process holds, as a budget measures it.
std::size_t memoryInUse();

class Page {
public:
    // The markup (UTF-8) of the page at `url`, with the text of the style sheets it links
    // by their absolute addresses (and the survey of its markup, when already made). An
    // error when the page passes a cap or its budget (a budget of its own when none is
    // given).
    static std::variant<std::unique_ptr<Page>, ui::Error> make(
        const std::string& html, const std::string& url, PictureSource* pictures,
        const std::map<std::string, std::string>& styleSheets = {}, const PageSurvey* survey = nullptr,
        Budget* budget = nullptr);
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    // Lays the page out for a view of that size (points): scaled to fit, a page lays out
    // at the width its viewport names, else 980, and is drawn at the view's width; else
    // at the view's width, unscaled. An error when the layout went over its budget (the
    // page is not to be shown then).
    std::optional<ui::Error> layout(ui::Size view, bool scalesPageToFit, Budget* budget = nullptr);
    // Points of the view per pixel of the page.
    double zoom() const { return zoom_; }
    int layoutWidth() const { return layoutWidth_; }
    // The page's size in the view's points.
    ui::Size contentSize() const;
    // Draws the part of the page inside `visible` (the view's points, from the page's top
    // left) with the context's origin at the page's top left; with `asking`, its
    // pictures are only asked for (render::drawPicture).
    void paint(cairo_t* cr, ui::Rect visible, bool asking = false) const;
    // Whether the page's own ground (its root's background, the body's carried up to it)
    // paints all of `visible` opaque: then nothing need be painted under it.
    bool paintsItsGround(ui::Rect visible) const;

    // A picture arrived (nullptr: it failed). True when the page's look changed; the page
    // is then laid out again. The same picture again changes nothing.
    bool pictureArrived(const std::string& url, net::ImagePtr image);

    std::optional<std::string> linkAt(ui::Point p) const;
    std::vector<ui::Rect> linksShowing(const std::string& text) const;
    std::optional<ui::Point> anchorPosition(const std::string& fragment) const;
    const std::string& title() const;
    // Absolute addresses of the page's pictures, in the order it asked for them.
    std::vector<std::string> pictureURLs() const;

    struct Impl;

private:
    explicit Page(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
    double zoom_ = 1;
    int layoutWidth_ = 0;
    // What the root's own ground paints opaque, in the view's points, as last laid out.
    std::optional<ui::Rect> ground_;
    ui::Size view_{0, 0};
    bool scales_ = false;
};

// The address `ref` names from a page at `base` (empty when it names none).
std::string resolveURL(const std::string& base, const std::string& ref);
// The scheme of an address, lower-case.
std::string schemeOf(const std::string& url);

// The browser's default style sheet.
extern const char* const kDefaultStyleSheet;

}  // namespace web

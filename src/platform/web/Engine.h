#pragma once
// The engine behind the kit's web views: a page is fetched through the HTTP transport
// (http and https only, a few redirects, the request's time-out and cache policy), read in
// its character set, checked against the caps, laid out, and drawn by the renderer when it
// draws the view; its pictures come through the image cache and are drawn when they arrive.
// Reading, building and laying out a page happen on a worker within the page's budget; the
// main thread takes the page whole when it is ready, so no page holds it.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/ImageCache.h"
#include "platform/net/Http.h"
#include "platform/ui/WebView.h"
#include "platform/web/Page.h"

namespace web {

// Every web view made afterwards gets the engine, and the renderer draws its pages.
void install(net::ImageManager& pictures = net::ImageManager::shared());

class PageEngine final : public ui::WebViewEngine, private PictureSource {
public:
    PageEngine(Host& host, net::ImageManager& pictures);
    ~PageEngine() override;

    void load(const ui::URLRequest& request, Done done) override;
    void loadHTML(const std::string& html, const std::string& baseURL, Done done) override;
    void stop() override;
    void setViewport(ui::Size size, bool scalesPageToFit) override;
    ui::Size contentSize() const override;
    std::optional<std::string> linkAt(ui::Point content) const override;
    std::vector<ui::Rect> linksShowing(const std::string& text) const override;
    std::optional<ui::Point> anchorPosition(const std::string& fragment) const override;

    // The page on show (nullptr before the first one).
    const Page* page() const { return page_.get(); }
    // How many of the page's pictures are still on their way.
    std::size_t picturesLoading() const { return picturesLoading_; }
    // A page is being read, built or laid out on the worker (or about to be laid out again).
    bool isLayingOut() const { return work_ != nullptr || relayoutPosted_; }
    // What each page may take to be built and laid out (tests give a smaller one).
    void setBudget(PageBudget budget) { budget_ = budget; }
    // Runs on the worker before each page is built (tests hold a layout there).
    static void setBuildHookForTesting(std::function<void()> hook);
    // Draws the part of the page inside `visible` (content coordinates, points); with
    // `asking`, its pictures are only asked for (render::drawPicture).
    void paint(cairo_t* cr, ui::Rect visible, bool asking = false) const;

private:
    struct Load;
    struct Source;
    struct Built;
    void loadPicture(const std::string& url) override;
    // Ends the load under way (its done is called once, after the load is cleared).
    void finish(std::optional<ui::Error> error);
    // The same, on the next turn of the run loop, if that load is still the one under way.
    void finishLater(std::optional<ui::Error> error);
    // Reads the page's text in its character set and surveys it, off the main thread.
    void prepare(std::function<std::string()> read);
    void show();
    // Builds and lays out a page on the worker; `then` gets it on the main thread unless
    // the engine has gone or other work has replaced this one.
    void build(std::shared_ptr<const Source> source, bool forLoad, std::function<void(Built)> then);
    // Work under way is dropped: its result is never taken.
    void cancelWork();
    void shown(std::shared_ptr<const Source> source, Built built, bool firstPart);
    // The page on show takes a new layout (pictures came, the view changed).
    void relayout();
    void requestRelayout();
    // Takes a freshly built page for the one on show and asks for its pictures.
    void adopt(std::shared_ptr<const Source> source, Built& built);
    static void discard(std::unique_ptr<Page> page);
    void pictureCame(const std::string& url, net::ImagePtr image);

    Host& host_;
    net::ImageManager& pictures_;
    std::unique_ptr<Load> load_;
    std::unique_ptr<Page> page_;
    std::shared_ptr<const Source> source_;  // what the page on show was built from
    std::map<std::string, net::ImageLoadToken> pictureLoads_;
    ui::Size view_{0, 0};
    bool scales_ = false;
    bool relayoutPosted_ = false;
    // The work on the worker (its flag cancels it), and whether it is a load's.
    std::shared_ptr<std::atomic<bool>> work_;
    bool workForLoad_ = false;
    bool relayoutWanted_ = false;  // asked while a load's work was under way
    PageBudget budget_;
    std::map<std::string, net::ImagePtr> arrived_;  // the page's pictures that came (nullptr: failed)
    int generation_ = 0;
    std::size_t picturesLoading_ = 0;
    // The page's own cookies: nothing a page sets reaches the school's session.
    std::shared_ptr<net::CookieStorage> cookies_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace web

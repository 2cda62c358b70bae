#pragma once
// The engine behind the kit's web views: a page is fetched through the HTTP transport
// (http and https only, a few redirects, the request's time-out and cache policy), read in
// its character set, checked against the caps, laid out, and drawn by the renderer when it
// draws the view; its pictures come through the image cache and are drawn when they arrive.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/Http.h"
#include "platform/image/ImageCache.h"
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
    // Draws the part of the page inside `visible` (content coordinates, points).
    void paint(cairo_t* cr, ui::Rect visible) const;

private:
    struct Load;
    void loadPicture(const std::string& url) override;
    // Ends the load under way (its done is called once, after the load is cleared).
    void finish(std::optional<ui::Error> error);
    // The same, on the next turn of the run loop, if that load is still the one under way.
    void finishLater(std::optional<ui::Error> error);
    void received();
    void show();
    void pictureCame(const std::string& url, net::ImagePtr image);

    Host& host_;
    net::ImageManager& pictures_;
    std::unique_ptr<Load> load_;
    std::unique_ptr<Page> page_;
    std::map<std::string, net::ImageLoadToken> pictureLoads_;
    ui::Size view_{0, 0};
    bool scales_ = false;
    bool relayoutPosted_ = false;
    bool building_ = false;
    std::vector<std::pair<std::string, net::ImagePtr>> arrivedWhileBuilding_;
    std::map<std::string, net::ImagePtr> arrived_;  // the page's pictures that came (nullptr: failed)
    int generation_ = 0;
    std::size_t picturesLoading_ = 0;
    // The page's own cookies: nothing a page sets reaches the school's session.
    std::shared_ptr<net::CookieStorage> cookies_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace web

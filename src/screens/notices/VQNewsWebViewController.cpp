/*
 * Loads one article address into a web view and keeps a spinner in step with it. viewDidLoad
 * builds both views and sends the request; after that the web view calls back: the should-start
 * check lets http and https through and starts the spinner, and the finish and fail callbacks both
 * stop it. The address has to be set before viewDidLoad runs, since it is read there once.
 */
#include "screens/notices/VQNewsWebViewController.h"

#include <cctype>

bool VQNewsWebViewController::isWebAddress(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (scheme == "http" || scheme == "https") && url.compare(colon, 3, "://") == 0;
}

void VQNewsWebViewController::viewDidLoad() {
    NormalBaseViewController::viewDidLoad();
    view()->setBackgroundColor(ui::Color::white());
    const ui::Rect bounds = view()->bounds();
    newsWebView_ = std::make_shared<ui::WebView>(ui::Rect{0, 0, bounds.width(), bounds.height() - 20 - 49});
    // Set before loadRequest, so that the first address goes through the same check as the links.
    newsWebView_->setDelegate(this);
    newsWebView_->setScalesPageToFit(true);
    view()->addSubview(newsWebView_);

    activity_ = std::make_shared<ui::ActivityIndicatorView>(ui::Rect{0, 0, 30, 30});
    activity_->setCenter({160, 150});
    activity_->setStyle(ui::ActivityIndicatorStyle::Gray);
    activity_->setHidesWhenStopped(true);
    view()->addSubview(activity_);

    ui::URLRequest request{vqUrl_, kTimeout};
    request.cachePolicy = ui::URLRequestCachePolicy::ReloadIgnoringLocalCacheData;
    newsWebView_->loadRequest(request);
}

bool VQNewsWebViewController::webViewShouldStartLoadWithRequestNavigationType(ui::WebView&,
                                                                              const ui::URLRequest& request,
                                                                              ui::WebViewNavigationType) {
    // Scripts, local files and other schemes are not news pages.
    if (!isWebAddress(request.url)) return false;
    // Reached only by accepted addresses: a refused one returns above and leaves the spinner as it
    // was.
    if (activity_) activity_->startAnimating();
    return true;
}

void VQNewsWebViewController::webViewDidFinishLoad(ui::WebView&) {
    if (activity_) activity_->stopAnimating();
}

void VQNewsWebViewController::webViewDidFailLoadWithError(ui::WebView&, const ui::Error&) {
    if (activity_) activity_->stopAnimating();
}

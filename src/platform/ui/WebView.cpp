#include "platform/ui/WebView.h"

#include "platform/foundation/RunLoop.h"

namespace ui {

namespace {
WebView::LoadOutcome& outcome() {
    static WebView::LoadOutcome o;
    return o;
}
}  // namespace

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(Rect frame) : View(frame) {
    scroll_ = std::make_shared<ScrollView>(bounds());
    scroll_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(scroll_);
}

void WebView::setLoadOutcome(LoadOutcome o) { outcome() = std::move(o); }

std::optional<URLRequest> WebView::request() const {
    if (index_ < 0 || index_ >= static_cast<int>(history_.size())) return std::nullopt;
    return history_[static_cast<std::size_t>(index_)];
}

void WebView::start(const URLRequest& r, WebViewNavigationType type, bool addToHistory) {
    auto keep = Weak<WebView>(this).lock();
    if (auto d = delegate_.lock(); d && !d->webViewShouldStartLoadWithRequestNavigationType(*this, r, type)) return;
    if (addToHistory) {
        history_.resize(static_cast<std::size_t>(index_ + 1));
        history_.push_back(r);
        index_ = static_cast<int>(history_.size()) - 1;
    }
    log_.push_back(r);
    loading_ = true;
    int generation = ++generation_;
    if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
    Weak<WebView> self(this);
    fnd::RunLoop::current().perform([self, generation, r] {
        auto w = self.lock();
        if (!w || w->generation_ != generation) return;  // stopped or replaced by a newer load
        w->loading_ = false;
        std::optional<Error> err = outcome() ? outcome()(r) : std::nullopt;
        auto d = w->delegate_.lock();
        if (!d) return;
        if (err) d->webViewDidFailLoadWithError(*w, *err);
        else d->webViewDidFinishLoad(*w);
    });
}

void WebView::loadRequest(const URLRequest& request) { start(request, WebViewNavigationType::Other, true); }

void WebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    html_ = html;
    start(URLRequest{baseURL.empty() ? "about:blank" : baseURL}, WebViewNavigationType::Other, true);
}

void WebView::reload() {
    if (auto r = request()) start(*r, WebViewNavigationType::Reload, false);
}

void WebView::stopLoading() {
    ++generation_;
    loading_ = false;
}

void WebView::goBack() {
    if (!canGoBack()) return;
    --index_;
    start(history_[static_cast<std::size_t>(index_)], WebViewNavigationType::BackForward, false);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    ++index_;
    start(history_[static_cast<std::size_t>(index_)], WebViewNavigationType::BackForward, false);
}

}  // namespace ui

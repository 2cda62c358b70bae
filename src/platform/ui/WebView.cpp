/*
 * Shows web pages in a scroll view, loading them through an engine if a factory supplied one, or
 * else reporting a preset outcome. Requests, HTML text, reloads, history moves and tapped links
 * all go through start, which asks the delegate, updates the history and hands the work on;
 * finished reports the result. A generation counter, raised by start and stopLoading, ties each
 * result to its load, so late ones are dropped.
 */
#include "platform/ui/WebView.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/RunLoop.h"

namespace ui {

namespace {

WebView::LoadOutcome& outcome() {
    static WebView::LoadOutcome o;
    return o;
}

WebView::EngineFactory& engineFactory() {
    static WebView::EngineFactory f;
    return f;
}

// The scheme of an address, lower-case ("" when it has none).
std::string schemeOf(const std::string& url) {
    std::string scheme;
    for (char c : url) {
        if (c == ':') return scheme;
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') break;
        scheme += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return {};
}

// The page's scroll view tells the web view when it moved, so the page is drawn again.
class PageScrollView : public ScrollView {
public:
    explicit PageScrollView(Rect frame, WebView* owner) : ScrollView(frame), owner_(owner) {}

protected:
    void contentOffsetChanged() override {
        if (auto o = owner_.lock()) o->setNeedsDisplay();
    }

private:
    Weak<WebView> owner_;
};

}  // namespace

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(Rect frame) : View(frame) {
    scroll_ = std::make_shared<PageScrollView>(bounds(), this);
    scroll_->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(scroll_);
    if (engineFactory()) {
        engine_ = engineFactory()(*this);
        updateViewport();
    }
}

WebView::~WebView() = default;

void WebView::setLoadOutcome(LoadOutcome o) { outcome() = std::move(o); }

// The factory is read only in the constructor, so a new one does not affect web views already
// made.
void WebView::setEngineFactory(EngineFactory factory) { engineFactory() = std::move(factory); }

std::optional<URLRequest> WebView::request() const {
    if (index_ < 0 || index_ >= static_cast<int>(history_.size())) return std::nullopt;
    return history_[static_cast<std::size_t>(index_)].request;
}

void WebView::setScalesPageToFit(bool s) {
    if (s == scales_) return;
    scales_ = s;
    updateViewport();
}

void WebView::boundsSizeChanged(Size oldSize) {
    View::boundsSizeChanged(oldSize);
    updateViewport();
}

void WebView::updateViewport() {
    if (!engine_) return;
    engine_->setViewport(bounds().size, scales_);
    engineContentChanged();
}

void WebView::engineContentChanged() {
    if (engine_) {
        scroll_->setContentSize(engine_->contentSize());
        // A page that became shorter keeps the view inside it.
        const Point at = scroll_->contentOffset();
        const Point mx = scroll_->maximumContentOffset(), mn = scroll_->minimumContentOffset();
        // With a lowest y of 0 and a highest of 200, an offset of 500 becomes 200. std::clamp
        // needs each minimum to be no greater than its maximum.
        const Point kept{std::clamp(at.x, mn.x, mx.x), std::clamp(at.y, mn.y, mx.y)};
        if (kept != at) scroll_->setContentOffset(kept);
    }
    setNeedsDisplay();
}

void WebView::start(const Entry& e, WebViewNavigationType type, bool addToHistory, int historyIndex) {
    // Holds the view through the delegate calls, which may release its last owner.
    auto keep = Weak<WebView>(this).lock();
    if (auto d = delegate_.lock(); d && !d->webViewShouldStartLoadWithRequestNavigationType(*this, e.request, type))
        return;
    // Back and forward move in the history only once the delegate lets them.
    if (historyIndex >= 0) index_ = historyIndex;
    if (addToHistory) {
        // Drops the entries ahead of the current one: with three entries and index_ 1, the resize
        // leaves two, the push makes three again and index_ becomes 2.
        history_.resize(static_cast<std::size_t>(index_ + 1));
        history_.push_back(e);
        index_ = static_cast<int>(history_.size()) - 1;
    }
    log_.push_back(e.request);
    if (e.html) html_ = *e.html;
    loading_ = true;
    // Taken before the delegate hears of the start, so a load or stop made from inside that call
    // changes generation_ and the test below ends this one.
    const int generation = ++generation_;
    if (auto d = delegate_.lock()) d->webViewDidStartLoad(*this);
    if (generation != generation_) return;  // the delegate started another load or stopped this one
    Weak<WebView> self(this);
    if (engine_) {
        auto done = [self, generation](std::optional<Error> error) {
            if (auto w = self.lock()) w->finished(generation, std::move(error));
        };
        if (e.html) engine_->loadHTML(*e.html, e.request.url, done);
        else engine_->load(e.request, done);
        return;
    }
    const URLRequest r = e.request;
    fnd::RunLoop::current().perform([self, generation, r] {
        auto w = self.lock();
        if (!w) return;
        // The outcome is looked up when this runs, not when the load began; with none set, the
        // load succeeds.
        w->finished(generation, outcome() ? outcome()(r) : std::nullopt);
    });
}

void WebView::finished(int generation, std::optional<Error> error) {
    if (generation != generation_ || !loading_) return;  // stopped or replaced by a newer load
    auto keep = Weak<WebView>(this).lock();
    // Cleared before the delegate is told, so a new load it starts from there keeps its own
    // loading_ mark.
    loading_ = false;
    if (!error && engine_) {
        // A new page shows from its top, or from the place its address names.
        Point at = scroll_->minimumContentOffset();
        // For "p.html#notes" the engine is asked for "notes"; an anchor at y 900 in a page that
        // scrolls only to 600 shows at 600. With no position from the engine, the page stays at
        // its top.
        if (auto r = request(); r && r->url.find('#') != std::string::npos)
            if (auto anchor = engine_->anchorPosition(r->url.substr(r->url.find('#') + 1))) {
                at.y = anchor->y;
                at.y = std::clamp(at.y, scroll_->minimumContentOffset().y, scroll_->maximumContentOffset().y);
            }
        scroll_->setContentOffset(at);
    }
    auto d = delegate_.lock();
    if (!d) return;
    if (error) d->webViewDidFailLoadWithError(*this, *error);
    else d->webViewDidFinishLoad(*this);
}

void WebView::loadRequest(const URLRequest& request) {
    start(Entry{request, std::nullopt}, WebViewNavigationType::Other, true);
}

void WebView::loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL) {
    // The HTML stays in the history entry, so a reload or history move can show it again without
    // fetching the base address.
    start(Entry{URLRequest{baseURL.empty() ? "about:blank" : baseURL}, html}, WebViewNavigationType::Other, true);
}

void WebView::reload() {
    if (index_ < 0 || index_ >= static_cast<int>(history_.size())) return;
    // A copy: the delegate may change the history while it is asked.
    const Entry e = history_[static_cast<std::size_t>(index_)];
    start(e, WebViewNavigationType::Reload, false);
}

void WebView::stopLoading() {
    // Raised before the engine is stopped, so a callback made from inside stop() no longer matches
    // and is not reported to the delegate.
    ++generation_;
    loading_ = false;
    if (engine_) engine_->stop();
}

void WebView::goBack() {
    if (!canGoBack()) return;
    const Entry e = history_[static_cast<std::size_t>(index_ - 1)];
    start(e, WebViewNavigationType::BackForward, false, index_ - 1);
}

void WebView::goForward() {
    if (!canGoForward()) return;
    const Entry e = history_[static_cast<std::size_t>(index_ + 1)];
    start(e, WebViewNavigationType::BackForward, false, index_ + 1);
}

bool WebView::tapLinkAt(Point content) {
    if (!engine_) return false;
    auto link = engine_->linkAt(content);
    if (!link) return false;
    // A script or a file of this device is never what a page may open.
    const std::string scheme = schemeOf(*link);
    if (scheme == "javascript" || scheme == "file") return true;
    start(Entry{URLRequest{*link}, std::nullopt}, WebViewNavigationType::LinkClicked, true);
    return true;
}

bool WebView::tapped(View& hit, Point pointInSelf) {
    if (&hit != this && &hit != scroll_.get()) return false;
    // The scroll view's bounds origin is its offset, so with the page scrolled down by 300, a tap
    // at y 40 looks for a link at y 340.
    return tapLinkAt(convertPointToView(pointInSelf, scroll_.get()));
}

std::vector<Rect> WebView::linkRectsShowing(const std::string& text) const {
    std::vector<Rect> out;
    if (!engine_) return out;
    // Converted from page to view coordinates; a link scrolled out of sight is still listed, with
    // a rect outside the bounds.
    for (const Rect& r : engine_->linksShowing(text)) out.push_back(scroll_->convertRectToView(r, this));
    return out;
}

}  // namespace ui

#pragma once
// A web view. The pages are fetched, laid out and drawn by an engine that a layer above the
// kit installs (platform/web, WebView::setEngineFactory); the view keeps what the phone's
// view keeps itself: the delegate's calls in their order (should start, did start, then did
// finish or did fail, once per load), the history for back and forward, the scroll view the
// page scrolls in, and link taps. Without an engine it records what it was asked to load and
// reports the load as a test scripted it (setLoadOutcome): did finish on the next turn, or
// the scripted failure.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Error.h"
#include "platform/ui/ScrollView.h"

namespace ui {

class WebView;

enum class URLRequestCachePolicy { UseProtocolCachePolicy, ReloadIgnoringLocalCacheData, ReturnCacheDataElseLoad };

struct URLRequest {
    std::string url;
    double timeoutInterval = 60;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy;
    std::string method = "GET";
    bool operator==(const URLRequest&) const = default;
};

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

class WebViewDelegate : public virtual Object {
public:
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest&, WebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const Error&) {}
};

// What the view asks of its engine. Every call comes on the main thread.
class WebViewEngine {
public:
    // How a load ended: nothing for a page shown, else the error.
    using Done = std::function<void(std::optional<Error>)>;
    // The view the engine serves. Calls from the engine come on the main thread, never from
    // inside a call of the view's.
    class Host {
    public:
        // The page's size or look changed (laid out again, a picture arrived).
        virtual void engineContentChanged() = 0;

    protected:
        ~Host() = default;
    };

    virtual ~WebViewEngine() = default;
    // Starts a load, replacing the one under way (whose done is then never called); done
    // is called once, later, unless stop() or another load comes first.
    virtual void load(const URLRequest& request, Done done) = 0;
    virtual void loadHTML(const std::string& html, const std::string& baseURL, Done done) = 0;
    virtual void stop() = 0;
    // The view's size in points and whether pages are scaled to fit it.
    virtual void setViewport(Size size, bool scalesPageToFit) = 0;
    // The page's size in the view's points (its scroll view's content size).
    virtual Size contentSize() const = 0;
    // The address of the link under a point of the content (scroll view coordinates).
    virtual std::optional<std::string> linkAt(Point content) const = 0;
    // Where the links whose text is `text` lie, in content coordinates.
    virtual std::vector<Rect> linksShowing(const std::string& text) const = 0;
    // Where the element a fragment names lies, in content coordinates.
    virtual std::optional<Point> anchorPosition(const std::string& fragment) const = 0;
};

class WebView : public View, private WebViewEngine::Host {
public:
    WebView();
    explicit WebView(Rect frame);
    ~WebView() override;

    void loadRequest(const URLRequest& request);
    void loadHTMLStringBaseURL(const std::string& html, const std::string& baseURL);
    void reload();
    void stopLoading();
    void goBack();
    void goForward();
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < static_cast<int>(history_.size()); }
    bool isLoading() const { return loading_; }
    std::optional<URLRequest> request() const;
    const std::string& loadedHTML() const { return html_; }
    // Every request the view started, in order (reloads included).
    const std::vector<URLRequest>& loadLog() const { return log_; }
    bool scalesPageToFit() const { return scales_; }
    void setScalesPageToFit(bool s);
    const std::shared_ptr<ScrollView>& scrollView() const { return scroll_; }

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(WebViewDelegate* d) { delegate_.reset(d); }

    // A tap on a link of the page (content coordinates): the delegate is asked (as a link
    // click) and the link is loaded when it allows. Links to scripts and local files are
    // never followed. False when no link lies there.
    bool tapLinkAt(Point content);
    // Where links whose text is `text` lie, in this view's coordinates (the UI driver's taps).
    std::vector<Rect> linkRectsShowing(const std::string& text) const;
    // The engine drawing the page (nullptr without one).
    WebViewEngine* engine() const { return engine_.get(); }

    // Tests decide how loads end: return an error to fail the load of that request. Only
    // views without an engine use it.
    using LoadOutcome = std::function<std::optional<Error>(const URLRequest&)>;
    static void setLoadOutcome(LoadOutcome outcome);
    // Makes the engine of every web view created afterwards (null: none).
    using EngineFactory = std::function<std::unique_ptr<WebViewEngine>(WebViewEngine::Host&)>;
    static void setEngineFactory(EngineFactory factory);

    bool tapped(View& hit, Point pointInSelf) override;

protected:
    void boundsSizeChanged(Size oldSize) override;

private:
    // A page of the history: a request, or a text loaded with its base address.
    struct Entry {
        URLRequest request;
        std::optional<std::string> html;
    };
    void start(const Entry& e, WebViewNavigationType type, bool addToHistory, int historyIndex = -1);
    void finished(int generation, std::optional<Error> error);
    void engineContentChanged() override;
    void updateViewport();

    std::vector<Entry> history_;
    int index_ = -1;
    std::vector<URLRequest> log_;
    std::string html_;
    bool loading_ = false, scales_ = false;
    int generation_ = 0;
    std::shared_ptr<ScrollView> scroll_;
    Weak<WebViewDelegate> delegate_;
    std::unique_ptr<WebViewEngine> engine_;
};

}  // namespace ui

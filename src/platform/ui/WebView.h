#pragma once
// A web view without an engine: it records what it was asked to load and reports the
// load to its delegate (did start at once, did finish on the next run-loop turn, or the
// failure that a test scripted).
#include <functional>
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
    virtual bool webViewShouldStartLoadWithRequestNavigationType(WebView&, const URLRequest&,
                                                                  WebViewNavigationType) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView&) {}
    virtual void webViewDidFinishLoad(WebView&) {}
    virtual void webViewDidFailLoadWithError(WebView&, const Error&) {}
};

class WebView : public View {
public:
    WebView();
    explicit WebView(Rect frame);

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
    void setScalesPageToFit(bool s) { scales_ = s; }
    const std::shared_ptr<ScrollView>& scrollView() const { return scroll_; }

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(WebViewDelegate* d) { delegate_.reset(d); }

    // Tests decide how loads end: return an error to fail the load of that request.
    using LoadOutcome = std::function<std::optional<Error>(const URLRequest&)>;
    static void setLoadOutcome(LoadOutcome outcome);

    std::string className() const override { return "WebView"; }

private:
    void start(const URLRequest& r, WebViewNavigationType type, bool addToHistory);

    std::vector<URLRequest> history_;
    int index_ = -1;
    std::vector<URLRequest> log_;
    std::string html_;
    bool loading_ = false, scales_ = false;
    int generation_ = 0;
    std::shared_ptr<ScrollView> scroll_;
    Weak<WebViewDelegate> delegate_;
};

}  // namespace ui

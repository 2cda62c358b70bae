#pragma once
// One news article in the in-app web view, loaded once and always from the network, with a
// spinner while a page loads. Only web addresses (http, https) are loaded, the first one
// and every link followed inside the page.
#include <memory>
#include <string>

#include "app/NormalBaseViewController.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/WebView.h"

class VQNewsWebViewController : public NormalBaseViewController, public ui::WebViewDelegate {
public:
    static constexpr double kTimeout = 86400;  // a day

    const std::string& vqUrl() const { return vqUrl_; }
    void setVqUrl(std::string url) { vqUrl_ = std::move(url); }
    // Whether the address is one the reader loads.
    static bool isWebAddress(const std::string& url);

    void viewDidLoad() override;

    bool webViewShouldStartLoadWithRequestNavigationType(ui::WebView&, const ui::URLRequest& request,
                                                         ui::WebViewNavigationType) override;
    void webViewDidStartLoad(ui::WebView&) override {}
    void webViewDidFinishLoad(ui::WebView&) override;
    void webViewDidFailLoadWithError(ui::WebView&, const ui::Error&) override;

    const std::shared_ptr<ui::WebView>& newsWebView() const { return newsWebView_; }
    const std::shared_ptr<ui::ActivityIndicatorView>& activity() const { return activity_; }

private:
    std::string vqUrl_;
    std::shared_ptr<ui::WebView> newsWebView_;
    std::shared_ptr<ui::ActivityIndicatorView> activity_;
};

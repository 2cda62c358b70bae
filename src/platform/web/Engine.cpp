#include "platform/web/Engine.h"

#include "platform/net/TextUtil.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "platform/foundation/RunLoop.h"
#include "platform/render/ContentPainters.h"
#include "platform/ui/Display.h"
#include "platform/web/Charset.h"
#include "platform/web/Limits.h"

namespace web {

using net::detail::lower;

namespace {

ui::Error urlError(long code, const std::string& description) {
    return ui::Error{net::kURLErrorDomain, static_cast<int>(code), description};
}

bool isWebAddress(const std::string& url) {
    const std::string scheme = schemeOf(url);
    return scheme == "http" || scheme == "https";
}

// Whether an address names a host after its scheme ("http://host/...").
bool hasHost(const std::string& url) {
    const std::size_t at = url.find("://");
    return at != std::string::npos && at + 3 < url.size() && url[at + 3] != '/' && url[at + 3] != '?' &&
           url[at + 3] != '#';
}

std::string withoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

std::string escapeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '&') out += "&amp;";
        else out += c;
    }
    return out;
}

// Pages longer than twice this show this much first.
constexpr std::size_t kFirstPartBytes = 24 * 1024;

// Where the first part of a long page ends: after the last end of a paragraph, heading,
// list item, table or division before kFirstPartBytes, outside scripts, styles and
// comments; 0 when there is no such place.
std::size_t firstPartEnd(const std::string& html) {
    const std::string_view head(html.data(), std::min(html.size(), kFirstPartBytes));
    std::size_t best = 0;
    for (const char* end : {"</p>", "</P>", "</table>", "</div>", "</li>", "</h1>", "</h2>", "</h3>", "</h4>"}) {
        const std::size_t at = head.rfind(end);
        if (at != std::string_view::npos) best = std::max(best, at + std::strlen(end));
    }
    if (best == 0) return 0;
    const std::string_view before(html.data(), best);
    for (auto [open, close] : {std::pair{"<script", "</script"}, std::pair{"<style", "</style"}, std::pair{"<!--", "-->"},
                               std::pair{"<textarea", "</textarea"}}) {
        const std::size_t o = before.rfind(open);
        if (o != std::string_view::npos && before.find(close, o) == std::string_view::npos) return 0;
    }
    return best;
}

}  // namespace

struct PageEngine::Load {
    Done done;
    std::string url;  // where the page came from (after redirects)
    std::unique_ptr<net::HttpConnection> connection;
    net::HttpResponse response;
    std::string body;
    bool tooLarge = false;
    std::string html;
    std::optional<PageSurvey> survey;
    // The linked style sheets: their text by address, and the fetches under way.
    std::map<std::string, std::string> sheets;
    std::vector<std::unique_ptr<net::HttpConnection>> sheetFetches;
    std::size_t sheetsPending = 0;
    bool firstPartShown = false;
    bool replacedOld = false;  // the page on show is this load's
};

PageEngine::PageEngine(Host& host, net::ImageManager& pictures)
    : host_(host), pictures_(pictures), cookies_(std::make_shared<net::CookieStorage>()) {}

PageEngine::~PageEngine() = default;

void PageEngine::stop() {
    ++generation_;
    load_.reset();
}

void PageEngine::finish(std::optional<ui::Error> error) {
    if (!load_) return;
    Done done = std::move(load_->done);
    load_.reset();
    if (done) done(std::move(error));
}

void PageEngine::finishLater(std::optional<ui::Error> error) {
    std::weak_ptr<int> alive = alive_;
    const int generation = generation_;
    fnd::RunLoop::current().perform([this, alive, generation, error] {
        if (alive.expired() || generation != generation_) return;
        finish(error);
    });
}

void PageEngine::load(const ui::URLRequest& request, Done done) {
    stop();
    load_ = std::make_unique<Load>();
    load_->done = std::move(done);
    load_->url = request.url;
    // Only the web: any other scheme (a script, this device's files) fails as an address
    // that cannot be loaded.
    if (!isWebAddress(request.url)) {
        finishLater(request.url.empty() || schemeOf(request.url).empty() ? urlError(net::kURLErrorBadURL, "bad URL")
                                                                          : urlError(net::kURLErrorUnsupportedURL, "unsupported URL"));
        return;
    }
    if (!hasHost(request.url)) {
        finishLater(urlError(net::kURLErrorBadURL, "bad URL"));
        return;
    }
    net::HttpRequest http(withoutFragment(request.url));
    http.timeoutSeconds = request.timeoutInterval > 0 ? request.timeoutInterval : 60;
    http.maxRedirects = net::kDownloadMaxRedirects;
    http.cachePolicy = request.cachePolicy == ui::URLRequestCachePolicy::ReloadIgnoringLocalCacheData
                           ? net::CachePolicy::ReloadIgnoringLocalAndRemoteCacheData
                           : net::CachePolicy::UseProtocolCachePolicy;
    http.method = request.method.empty() ? "GET" : request.method;
    http.cookieStorage = cookies_;
    http.useSharedCookieStorage = false;
    http.setHeader("Accept", "text/html,application/xhtml+xml,text/plain;q=0.9,image/*;q=0.8,*/*;q=0.5");
    const int generation = generation_;
    std::weak_ptr<int> alive = alive_;
    auto current = [this, alive, generation] { return !alive.expired() && generation == generation_ && load_; };
    net::HttpHandlers h;
    h.onResponse = [this, current](const net::HttpResponse& head) {
        if (!current()) return;
        load_->response = head;
        if (!head.url.empty()) load_->url = head.url;
        if (head.expectedContentLength > static_cast<long long>(kMaxDocumentBytes) && !load_->tooLarge) {
            load_->tooLarge = true;
            finishLater(pageError(kPageTooLarge));
        }
    };
    h.onData = [this, current](std::string_view bytes) {
        if (!current() || load_->tooLarge) return;
        if (load_->body.size() + bytes.size() > kMaxDocumentBytes) {
            // The connection ends on the next turn, outside its own call.
            load_->tooLarge = true;
            load_->body.clear();
            finishLater(pageError(kPageTooLarge));
            return;
        }
        load_->body.append(bytes);
    };
    h.onFailure = [this, current](const net::HttpError& e) {
        if (!current() || load_->tooLarge) return;
        finish(ui::Error{e.domain, static_cast<int>(e.code), e.description});
    };
    h.onFinish = [this, current] {
        if (!current() || load_->tooLarge) return;
        received();
    };
    load_->connection = net::HttpConnection::start(std::move(http), std::move(h));
}

void PageEngine::loadHTML(const std::string& html, const std::string& baseURL, Done done) {
    stop();
    load_ = std::make_unique<Load>();
    load_->done = std::move(done);
    load_->url = baseURL;
    if (html.size() > kMaxDocumentBytes) {
        finishLater(pageError(kPageTooLarge));
        return;
    }
    load_->html = decodeText(html, "utf-8");
    // Shown on the next turn, as a fetched page would be.
    std::weak_ptr<int> alive = alive_;
    const int generation = generation_;
    fnd::RunLoop::current().perform([this, alive, generation] {
        if (alive.expired() || generation != generation_ || !load_) return;
        show();
    });
}

void PageEngine::received() {
    Load& l = *load_;
    const std::string mime = lower(l.response.mimeType);
    if (mime.empty() || mime == "text/html" || mime == "application/xhtml+xml") {
        l.html = decodeText(l.body, charsetOf(l.body, l.response.textEncodingName));
    } else if (mime == "text/plain") {
        l.html = "<pre>" + escapeText(decodeText(l.body, charsetOf(l.body, l.response.textEncodingName))) + "</pre>";
    } else if (mime.rfind("image/", 0) == 0) {
        // A picture alone is shown as a page holding it (from the image cache's copy).
        l.html = "<body style=\"margin:0\"><img src=\"" + escapeText(l.url) + "\"></body>";
    } else {
        finish(pageError(kPageContentNotShown));
        return;
    }
    l.body.clear();
    l.body.shrink_to_fit();
    show();
}

void PageEngine::show() {
    Load& l = *load_;
    if (!l.survey) {
        l.survey = surveyPage(l.html);
        if (l.survey->error) return finish(*l.survey->error);
        // The linked style sheets first: the page is laid out once, styled.
        const int generation = generation_;
        std::weak_ptr<int> alive = alive_;
        for (const std::string& href : l.survey->styleSheets) {
            const std::string url = withoutFragment(resolveURL(l.url, href));
            if (!isWebAddress(url) || l.sheets.count(url)) continue;
            l.sheets[url];
            ++l.sheetsPending;
            auto body = std::make_shared<std::string>();
            auto status = std::make_shared<int>(0);
            net::HttpRequest http(url);
            http.cookieStorage = cookies_;
            http.useSharedCookieStorage = false;
            http.timeoutSeconds = 30;
            http.maxRedirects = net::kDownloadMaxRedirects;
            auto done = [this, alive, generation, url, body, status](bool ok) {
                if (alive.expired() || generation != generation_ || !load_) return;
                Load& current = *load_;
                if (ok && *status < 400 && body->size() <= kMaxStyleSheetBytes) current.sheets[url] = std::move(*body);
                if (--current.sheetsPending == 0) show();
            };
            net::HttpHandlers h;
            h.onResponse = [status](const net::HttpResponse& head) { *status = head.statusCode; };
            h.onData = [body](std::string_view bytes) {
                if (body->size() <= kMaxStyleSheetBytes) body->append(bytes);
            };
            h.onFailure = [done](const net::HttpError&) { done(false); };
            h.onFinish = [done] { done(true); };
            l.sheetFetches.push_back(net::HttpConnection::start(std::move(http), std::move(h)));
        }
        if (l.sheetsPending > 0) return;
    }
    // A long page shows its first part at once and the whole on the next turn, as browsers
    // draw what came first while they read on.
    std::size_t cut = 0;
    if (!l.firstPartShown && l.html.size() > 2 * kFirstPartBytes) cut = firstPartEnd(l.html);
    // The new page's pictures replace the old page's.
    std::map<std::string, net::ImageLoadToken> oldLoads;
    std::map<std::string, net::ImagePtr> oldArrived;
    const std::size_t oldLoading = picturesLoading_;
    if (!l.replacedOld) {
        oldLoads = std::move(pictureLoads_);
        oldArrived = std::move(arrived_);
        pictureLoads_.clear();
        arrived_.clear();
        picturesLoading_ = 0;
    }
    building_ = true;
    auto made = cut ? Page::make(l.html.substr(0, cut), l.url, this, l.sheets)
                    : Page::make(l.html, l.url, this, l.sheets, &*l.survey);
    building_ = false;
    for (auto& [url, image] : arrivedWhileBuilding_) arrived_[url] = std::move(image);
    arrivedWhileBuilding_.clear();
    if (auto* error = std::get_if<ui::Error>(&made)) {
        if (!l.replacedOld) {
            pictureLoads_ = std::move(oldLoads);
            arrived_ = std::move(oldArrived);
            picturesLoading_ = oldLoading;
        }
        return finish(*error);
    }
    l.replacedOld = true;
    page_ = std::move(std::get<std::unique_ptr<Page>>(made));
    oldLoads.clear();
    for (const auto& [url, image] : arrived_) page_->pictureArrived(url, image);
    page_->layout(view_, scales_);
    host_.engineContentChanged();
    if (cut) {
        l.firstPartShown = true;
        std::weak_ptr<int> alive = alive_;
        const int generation = generation_;
        fnd::RunLoop::current().perform([this, alive, generation] {
            if (alive.expired() || generation != generation_ || !load_) return;
            show();
        });
        return;
    }
    finish(std::nullopt);
}

void PageEngine::loadPicture(const std::string& url) {
    // The whole page asks again for what its first part asked.
    if (pictureLoads_.count(url) || arrived_.count(url)) return;
    std::weak_ptr<int> alive = alive_;
    ++picturesLoading_;
    auto token = pictures_.loadImage(url, nullptr, {}, [this, alive](net::ImagePtr image, const std::string&, const std::string& u) {
        if (!alive.expired()) pictureCame(u, std::move(image));
    });
    pictureLoads_[url] = std::move(token);
}

void PageEngine::pictureCame(const std::string& url, net::ImagePtr image) {
    if (picturesLoading_ > 0) --picturesLoading_;
    // A cache hit comes while the page is being built: it is laid out with it.
    if (building_) {
        arrivedWhileBuilding_.emplace_back(url, std::move(image));
        return;
    }
    arrived_[url] = image;
    if (!page_) return;
    if (!page_->pictureArrived(url, image)) return;
    // The picture is drawn from now on, before the layout below runs.
    ui::display::mark();
    if (relayoutPosted_) return;
    // Pictures arriving together are laid out once.
    relayoutPosted_ = true;
    std::weak_ptr<int> alive = alive_;
    fnd::RunLoop::current().perform([this, alive] {
        if (alive.expired()) return;
        relayoutPosted_ = false;
        if (!page_) return;
        page_->layout(view_, scales_);
        host_.engineContentChanged();
    });
}

void PageEngine::setViewport(ui::Size size, bool scalesPageToFit) {
    if (size == view_ && scalesPageToFit == scales_) return;
    view_ = size;
    scales_ = scalesPageToFit;
    if (page_) page_->layout(view_, scales_);
}

ui::Size PageEngine::contentSize() const { return page_ ? page_->contentSize() : ui::Size{0, 0}; }

std::optional<std::string> PageEngine::linkAt(ui::Point content) const {
    return page_ ? page_->linkAt(content) : std::nullopt;
}

std::vector<ui::Rect> PageEngine::linksShowing(const std::string& text) const {
    return page_ ? page_->linksShowing(text) : std::vector<ui::Rect>{};
}

std::optional<ui::Point> PageEngine::anchorPosition(const std::string& fragment) const {
    return page_ ? page_->anchorPosition(fragment) : std::nullopt;
}

void PageEngine::paint(cairo_t* cr, ui::Rect visible) const {
    // The phone's web view is white under its pages.
    cairo_save(cr);
    cairo_rectangle(cr, visible.x(), visible.y(), visible.width(), visible.height());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
    if (page_) page_->paint(cr, visible);
}

void install(net::ImageManager& pictures) {
    ui::WebView::setEngineFactory([&pictures](ui::WebViewEngine::Host& host) -> std::unique_ptr<ui::WebViewEngine> {
        return std::make_unique<PageEngine>(host, pictures);
    });
    static const bool painting = [] {
        render::addContentPainter([](ui::View& view, cairo_t* cr, ui::Rect bounds) {
            auto* scroll = dynamic_cast<ui::ScrollView*>(&view);
            if (!scroll) return false;
            auto web = std::dynamic_pointer_cast<ui::WebView>(scroll->superview());
            if (!web || web->scrollView().get() != scroll) return false;
            auto* engine = dynamic_cast<PageEngine*>(web->engine());
            if (!engine) return false;
            engine->paint(cr, bounds);
            return true;
        });
        return true;
    }();
    (void)painting;
}

}  // namespace web

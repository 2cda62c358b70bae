#include "platform/web/Engine.h"

#include "platform/net/TextUtil.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

#include "platform/foundation/Allocator.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf8.h"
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
    for (auto [open, close] : {std::pair{"<script", "</script"}, std::pair{"<style", "</style"},
                               std::pair{"<!--", "-->"}, std::pair{"<textarea", "</textarea"}}) {
        const std::size_t o = before.rfind(open);
        if (o != std::string_view::npos && before.find(close, o) == std::string_view::npos) return 0;
    }
    return best;
}

// How much of a page's address a log line shows: enough to tell one article from another.
constexpr std::size_t kUrlShown = 256;

// A page whose layout would have taken more than it may is said once in the log.
void logGivenUp(const std::string& url, const ui::Error& error) {
    if (error.domain == kPageErrorDomain &&
        (error.code == kPageTooSlow || error.code == kPageTooMuchMemory || error.code == kPageTablesTooDeep))
        fnd::Log::line("web: " + fnd::shownInLog(url, kUrlShown) + " given up: " + error.description);
}

std::mutex gBuildHookMutex;
std::function<void()> gBuildHook;

}  // namespace

void PageEngine::setBuildHookForTesting(std::function<void()> hook) {
    std::lock_guard lock(gBuildHookMutex);
    gBuildHook = std::move(hook);
}

struct PageEngine::Load {
    Done done;
    std::string url;  // where the page came from (after redirects)
    std::unique_ptr<net::HttpConnection> connection;
    net::HttpResponse response;
    std::string body;
    bool tooLarge = false;
    std::shared_ptr<const std::string> html;
    std::shared_ptr<const PageSurvey> survey;
    // The linked style sheets: their text by address, and the fetches under way.
    std::map<std::string, std::string> sheets;
    std::shared_ptr<const std::map<std::string, std::string>> sheetsRead;
    std::vector<std::unique_ptr<net::HttpConnection>> sheetFetches;
    std::size_t sheetsPending = 0;
    bool sheetsAsked = false;
    bool firstPartShown = false;
    bool replacedOld = false;  // the page on show is this load's
};

// What a page is built from; kept with the page on show for its later layouts.
struct PageEngine::Source {
    std::shared_ptr<const std::string> html;  // the markup built (a first part or the whole)
    std::string url;
    std::shared_ptr<const std::map<std::string, std::string>> sheets;
    std::shared_ptr<const PageSurvey> survey;  // of that markup; none: made with the page
};

// A page built and laid out on the worker, or why not.
struct PageEngine::Built {
    std::unique_ptr<Page> page;
    std::optional<ui::Error> error;
    std::vector<std::string> pictures;  // the addresses it asked for, in order
    ui::Size view{0, 0};
    bool scales = false;
};

PageEngine::PageEngine(Host& host, net::ImageManager& pictures)
    : host_(host), pictures_(pictures), cookies_(std::make_shared<net::CookieStorage>()) {}

PageEngine::~PageEngine() {
    cancelWork();
    // The pages' building and layout leave what they took free in the serial worker's heap
    // (an article of 200 KB some 25 MB), which glibc keeps: given back once the program is
    // idle. Not at once, nor for each page replaced: the next article's layout would pay
    // again for touching it.
    if (page_) fnd::giveBackFreeMemoryWhenIdle();
    discard(std::move(page_));
}

void PageEngine::discard(std::unique_ptr<Page> page) {
    // Taking a large page apart takes time too: the worker does it.
    if (page) fnd::globalQueue().async([page = std::shared_ptr<Page>(std::move(page))] {});
}

void PageEngine::stop() {
    ++generation_;
    load_.reset();
    // The page on show may still be laid out again; a load's page never comes.
    if (workForLoad_) cancelWork();
}

void PageEngine::cancelWork() {
    if (work_) work_->store(true);
    work_.reset();
    workForLoad_ = false;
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
        finishLater(request.url.empty() || schemeOf(request.url).empty()
                        ? urlError(net::kURLErrorBadURL, "bad URL")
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
        Load& l = *load_;
        const std::string mime = lower(l.response.mimeType);
        auto body = std::make_shared<std::string>(std::move(l.body));
        const std::string charset = l.response.textEncodingName;
        if (mime.empty() || mime == "text/html" || mime == "application/xhtml+xml") {
            prepare([body, charset] { return decodeText(*body, charsetOf(*body, charset)); });
        } else if (mime == "text/plain") {
            prepare([body, charset] {
                return "<pre>" + escapeText(decodeText(*body, charsetOf(*body, charset))) + "</pre>";
            });
        } else if (mime.rfind("image/", 0) == 0) {
            // A picture alone is shown as a page holding it (from the image cache's copy).
            const std::string html = "<body style=\"margin:0\"><img src=\"" + escapeText(l.url) + "\"></body>";
            prepare([html] { return html; });
        } else {
            finish(pageError(kPageContentNotShown));
        }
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
    prepare([html] { return decodeText(html, "utf-8"); });
}

void PageEngine::build(std::shared_ptr<const Source> source, bool forLoad, std::function<void(Built)> then) {
    cancelWork();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    work_ = cancelled;
    workForLoad_ = forLoad;
    // A load's first page starts with none of the old page's pictures.
    std::map<std::string, net::ImagePtr> known;
    if (!forLoad || (load_ && load_->replacedOld)) known = arrived_;
    net::ImageCache* cache = &pictures_.cache();
    const ui::Size view = view_;
    const bool scales = scales_;
    const PageBudget budget = budget_;
    std::weak_ptr<int> alive = alive_;
    // Every page on the one serial worker: what a page's building and layout leave free stays
    // in that thread's heap for the next page, not some 25 MB in the heap of each worker.
    fnd::serialWorkerQueue().async([source, cancelled, cache, view, scales, budget, alive, known = std::move(known),
                                    then = std::move(then)]() mutable {
        std::function<void()> hook;
        {
            std::lock_guard lock(gBuildHookMutex);
            hook = gBuildHook;
        }
        if (hook) hook();
        // The page's own work, here on the worker: nothing of the engine is touched. A page
        // asks for its pictures only while it is built and laid out, so within this job.
        struct Asked final : PictureSource {
            std::vector<std::string> urls;
            void loadPicture(const std::string& url) override { urls.push_back(url); }
        } asked;
        auto built = std::make_shared<Built>();
        built->view = view;
        built->scales = scales;
        Budget spent(budget, cancelled.get());
        auto made = Page::make(*source->html, source->url, &asked, *source->sheets, source->survey.get(), &spent);
        if (auto* error = std::get_if<ui::Error>(&made)) {
            built->error = *error;
        } else {
            auto& page = std::get<std::unique_ptr<Page>>(made);
            // Pictures that came already, or that the image cache holds, are laid out with it.
            for (const std::string& url : asked.urls) {
                auto it = known.find(url);
                if (it != known.end()) page->pictureArrived(url, it->second);
                else if (auto image = cache->imageFromMemoryCacheForKey(url)) page->pictureArrived(url, image);
            }
            built->error = page->layout(view, scales, &spent);
            if (!built->error) built->page = std::move(page);
        }
        built->pictures = std::move(asked.urls);
        fnd::RunLoop::main().perform([alive, cancelled, built, then = std::move(then)] {
            if (alive.expired() || cancelled->load()) return;
            then(std::move(*built));
        });
    });
}

void PageEngine::prepare(std::function<std::string()> read) {
    cancelWork();
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    work_ = cancelled;
    workForLoad_ = true;
    std::weak_ptr<int> alive = alive_;
    // The engine is reached only back on the main thread, while it lives.
    fnd::serialWorkerQueue().async([this, alive, cancelled, read = std::move(read)] {
        auto html = std::make_shared<const std::string>(read());
        auto survey = std::make_shared<const PageSurvey>(surveyPage(*html));
        fnd::RunLoop::main().perform([this, alive, cancelled, html, survey] {
            if (alive.expired() || cancelled->load()) return;
            work_.reset();
            workForLoad_ = false;
            if (!load_) return;
            load_->html = html;
            load_->survey = survey;
            if (survey->error) {
                logGivenUp(load_->url, *survey->error);
                return finish(*survey->error);
            }
            show();
        });
    });
}

void PageEngine::show() {
    Load& l = *load_;
    if (!l.sheetsAsked) {
        l.sheetsAsked = true;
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
    if (!l.sheetsRead) l.sheetsRead = std::make_shared<const std::map<std::string, std::string>>(std::move(l.sheets));
    // A long page shows its first part at once and the whole after it, as browsers draw
    // what came first while they read on.
    std::size_t cut = 0;
    if (!l.firstPartShown && l.html->size() > 2 * kFirstPartBytes) cut = firstPartEnd(*l.html);
    auto source = std::make_shared<Source>();
    source->url = l.url;
    source->sheets = l.sheetsRead;
    if (cut) {
        source->html = std::make_shared<const std::string>(l.html->substr(0, cut));
    } else {
        source->html = l.html;
        source->survey = l.survey;
    }
    build(source, true, [this, source, cut](Built built) { shown(source, std::move(built), cut != 0); });
}

void PageEngine::shown(std::shared_ptr<const Source> source, Built built, bool firstPart) {
    work_.reset();
    workForLoad_ = false;
    if (!load_) return;
    Load& l = *load_;
    if (built.error) {
        logGivenUp(l.url, *built.error);
        return finish(*built.error);
    }
    if (!l.replacedOld) {
        // The new page's pictures replace the old page's.
        pictureLoads_.clear();
        arrived_.clear();
        picturesLoading_ = 0;
        l.replacedOld = true;
    }
    adopt(std::move(source), built);
    if (firstPart) {
        l.firstPartShown = true;
        show();
        return;
    }
    finish(std::nullopt);
}

void PageEngine::adopt(std::shared_ptr<const Source> source, Built& built) {
    discard(std::exchange(page_, std::move(built.page)));
    source_ = std::move(source);
    // Pictures that came while it was being built, and a view changed meanwhile, make a
    // new layout; so does one asked for meanwhile.
    bool stale = relayoutWanted_ || built.view != view_ || built.scales != scales_;
    relayoutWanted_ = false;
    for (const auto& [url, image] : arrived_) stale = page_->pictureArrived(url, image) || stale;
    for (const std::string& url : built.pictures) loadPicture(url);
    host_.engineContentChanged();
    if (stale) requestRelayout();
}

void PageEngine::loadPicture(const std::string& url) {
    // The whole page asks again for what its first part asked.
    if (pictureLoads_.count(url) || arrived_.count(url)) return;
    std::weak_ptr<int> alive = alive_;
    ++picturesLoading_;
    auto token = pictures_.loadImage(url, nullptr, {},
                                     [this, alive](net::ImagePtr image, const std::string&, const std::string& u) {
                                         if (!alive.expired()) pictureCame(u, std::move(image));
                                     });
    pictureLoads_[url] = std::move(token);
}

void PageEngine::pictureCame(const std::string& url, net::ImagePtr image) {
    if (picturesLoading_ > 0) --picturesLoading_;
    arrived_[url] = image;
    if (!page_) return;
    if (!page_->pictureArrived(url, image)) return;
    // The picture is drawn from now on, before the layout that follows it.
    ui::display::mark();
    requestRelayout();
}

void PageEngine::requestRelayout() {
    if (relayoutPosted_) return;
    // Pictures arriving together are laid out once.
    relayoutPosted_ = true;
    std::weak_ptr<int> alive = alive_;
    fnd::RunLoop::current().perform([this, alive] {
        if (alive.expired()) return;
        relayoutPosted_ = false;
        relayout();
    });
}

void PageEngine::relayout() {
    if (!page_ || !source_) return;
    // A load's page under way takes what changed when it comes.
    if (work_ && workForLoad_) {
        relayoutWanted_ = true;
        return;
    }
    build(source_, false, [this](Built built) {
        work_.reset();
        if (built.error) {
            // The page keeps the layout it has.
            fnd::Log::line("web: " + fnd::shownInLog(source_->url, kUrlShown) +
                           " not laid out again: " + built.error->description);
            return;
        }
        adopt(source_, built);
    });
}

void PageEngine::setViewport(ui::Size size, bool scalesPageToFit) {
    if (size == view_ && scalesPageToFit == scales_) return;
    view_ = size;
    scales_ = scalesPageToFit;
    relayout();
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

void PageEngine::paint(cairo_t* cr, ui::Rect visible, bool asking) const {
    if (page_ && page_->paintsItsGround(visible)) return page_->paint(cr, visible, asking);
    // The phone's web view is white under its pages.
    cairo_save(cr);
    cairo_rectangle(cr, visible.x(), visible.y(), visible.width(), visible.height());
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_fill(cr);
    cairo_restore(cr);
    if (page_) page_->paint(cr, visible, asking);
}

namespace {

// The engine whose page a web view's scroll view shows; none for any other view.
PageEngine* engineShownBy(const ui::View& view) {
    const auto* scroll = dynamic_cast<const ui::ScrollView*>(&view);
    if (!scroll) return nullptr;
    auto web = std::dynamic_pointer_cast<ui::WebView>(scroll->superview());
    if (!web || web->scrollView().get() != scroll) return nullptr;
    return dynamic_cast<PageEngine*>(web->engine());
}

}  // namespace

void install(net::ImageManager& pictures) {
    ui::WebView::setEngineFactory([&pictures](ui::WebViewEngine::Host& host) -> std::unique_ptr<ui::WebViewEngine> {
        return std::make_unique<PageEngine>(host, pictures);
    });
    static const bool painting = [] {
        // The page's white ground covers the scroll view's bounds.
        render::addOpaqueContent([](const ui::View& view) { return engineShownBy(view) != nullptr; });
        render::addContentPainter([](ui::View& view, cairo_t* cr, ui::Rect bounds, bool asking) {
            auto* engine = engineShownBy(view);
            if (!engine) return false;
            engine->paint(cr, bounds, asking);
            return true;
        });
        return true;
    }();
    (void)painting;
}

}  // namespace web

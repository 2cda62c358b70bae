/*
 * Puts an avatar into an image view or a button without blocking the main thread. A first download
 * decides whether anything happens at all: if it yields a picture, the cache is asked, then the
 * cache's own loader, and the downloaded picture itself is only the last resort. Control passes
 * from a worker to the main queue and on through callbacks, each holding the view weakly, so a
 * closed screen ends the chain.
 */
#include "app/AvatarImage.h"

#include <functional>

#include "platform/foundation/Dispatch.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ViewImageLoading.h"
#include "platform/net/Http.h"

namespace avatar {

namespace {

// The setImage and load overloads are what the templates below rely on; another kind of view needs
// one of each.
void setImage(ui::ImageView& view, const net::ImagePtr& image) { view.setImage(image); }
void setImage(ui::Button& button, const net::ImagePtr& image) {
    button.setImageForState(image, ui::ControlStateNormal);
}

void load(ui::ImageView& view, const std::string& url, const net::ImagePtr& placeholder,
          net::ImageCompletion completion) {
    net::setImageWithURL(view, url, placeholder, std::move(completion));
}
void load(ui::Button& button, const std::string& url, const net::ImagePtr& placeholder,
          net::ImageCompletion completion) {
    net::setImageWithURLForState(button, url, ui::ControlStateNormal, placeholder, std::move(completion));
}

template <class View>
void showDownloaded(const std::shared_ptr<View>& view, const std::string& url, const net::ImagePtr& placeholder,
                    const net::ImagePtr& downloaded) {
    std::weak_ptr<View> weak = view;
    // The cache's disk is looked at on a worker, not on the main thread.
    net::ImageCache::shared().lookUp(url, [weak, url, placeholder, downloaded](net::ImagePtr cached) {
        auto v = weak.lock();
        if (!v) return;
        // A cached avatar wins over the picture just downloaded, even if the two differ.
        if (cached) {
            setImage(*v, cached);
            return;
        }
        load(*v, url, placeholder,
             [weak, downloaded, url](net::ImagePtr image, const std::string& error, const std::string&) {
                 auto shown = weak.lock();
                 if (!shown) return;
                 // An error text or a missing image both count as failure. The downloaded picture
                 // is then shown but not stored.
                 if (!error.empty() || !image) {
                     setImage(*shown, downloaded);
                     return;
                 }
                 net::ImageCache::shared().storeImage(image, url, true);
             });
    });
}

template <class View>
void fetch(const std::shared_ptr<View>& view, const std::string& url, const net::ImagePtr& placeholder) {
    if (!view) return;
    std::weak_ptr<View> weak = view;
    fnd::globalQueue().async([weak, url, placeholder] {
        net::ImagePtr downloaded;
        if (auto bytes = net::HttpClient::download(url, kTimeout))
            if (auto image = net::decodeImage(*bytes))
                downloaded = std::make_shared<const ui::Image>(std::move(*image));
        // Null after a failed download or after bytes that do not decode; the view is then left
        // untouched, without even the placeholder.
        if (!downloaded) return;
        fnd::mainQueue().async([weak, url, placeholder, downloaded] {
            if (auto v = weak.lock()) showDownloaded(v, url, placeholder, downloaded);
        });
    });
}

}  // namespace

// Passes no placeholder, unlike the button's version.
void show(const std::shared_ptr<ui::ImageView>& view, const std::string& url) { fetch(view, url, nullptr); }

void show(const std::shared_ptr<ui::Button>& button, const std::string& url, net::ImagePtr placeholder) {
    fetch(button, url, placeholder);
}

}  // namespace avatar

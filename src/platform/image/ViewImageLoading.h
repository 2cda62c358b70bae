#pragma once
// Loading a URL into an image view or a button: the placeholder shows at once, the
// picture when it is there (from the memory or disk cache, else downloaded), and the
// optional completion receives it. A view runs one load per slot: a newer load replaces
// the older one, and a view that has gone is never touched.
#include <string>

#include "platform/image/ImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace net {

void setImageWithURL(ui::ImageView& view, const std::string& url, ImagePtr placeholder = nullptr,
                     ImageCompletion completion = {}, ImageLoadOptions options = ImageLoadOptions::Default,
                     ImageManager& manager = ImageManager::shared());

void setImageWithURLForState(ui::Button& button, const std::string& url, unsigned state, ImagePtr placeholder = nullptr,
                             ImageCompletion completion = {}, ImageLoadOptions options = ImageLoadOptions::Default,
                             ImageManager& manager = ImageManager::shared());

void setBackgroundImageWithURLForState(ui::Button& button, const std::string& url, unsigned state,
                                       ImagePtr placeholder = nullptr, ImageCompletion completion = {},
                                       ImageLoadOptions options = ImageLoadOptions::Default,
                                       ImageManager& manager = ImageManager::shared());

// Stops the view's loads (all slots); nothing more is applied or completed.
void cancelCurrentImageLoad(const ui::Object& view);

}  // namespace net

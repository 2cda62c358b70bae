#pragma once
// The student's avatar as the tab roots and the settings header show it. The picture is
// fetched from the school on a worker with a time-out, so a slow server never freezes a
// screen. When one came, on the main thread and only while the view lives: the avatar kept
// in the image cache's disk store is shown if there is one; otherwise the image cache loads
// the address into the view and keeps what it loads under the address, or, should that
// load fail, the fetched picture is shown. Without a picture the view keeps what it shows.
#include <memory>
#include <string>

#include "platform/image/ImageCache.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

namespace avatar {

inline constexpr double kTimeout = 15.0;

void show(const std::shared_ptr<ui::ImageView>& view, const std::string& url);
// Into the button's image for the normal state, the placeholder while the cache loads.
void show(const std::shared_ptr<ui::Button>& button, const std::string& url, net::ImagePtr placeholder);

}  // namespace avatar

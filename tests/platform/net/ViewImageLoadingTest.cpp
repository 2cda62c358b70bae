// Loading URLs into image views and buttons.
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/image/ImageCodec.h"
#include "platform/image/ViewImageLoading.h"
#include "platform/net/TestImages.h"
#include "support/http/FakeHttpServer.h"

using testsupport::Answer;
using testsupport::FakeHttpServer;

using nettest::checker;
using nettest::TempDir;

namespace {

TEST(ViewImageLoading, ImageViewAndButtonShowPlaceholderThenPicture) {
    // Declared first so it is destroyed last: the manager and the cache are gone before their
    // folder is removed.
    TempDir dir;
    FakeHttpServer server;
    const auto picture = checker(4, 4);
    server.setDefault(Answer::ok(net::encodePNG(picture), "image/png"));
    net::ImageCache cache(dir.path + "/cache");
    net::ImageManager manager(cache);
    auto placeholder = std::make_shared<const ui::Image>(ui::Image(1, 1));

    auto view = std::make_shared<ui::ImageView>();
    auto button = std::make_shared<ui::Button>();
    int done = 0;
    // Counts only loads that delivered a picture; a failed one leaves done below 2 and the wait
    // below runs out after 10 seconds.
    auto count = [&](net::ImagePtr i, const std::string&, const std::string&) { done += i ? 1 : 0; };
    net::setImageWithURL(*view, server.url("/head/1.jpg"), placeholder, count, net::ImageLoadOptions::Default, manager);
    net::setBackgroundImageWithURLForState(*button, server.url("/head/2.jpg"), ui::ControlStateNormal, placeholder,
                                           count, net::ImageLoadOptions::Default, manager);
    // The run loop has not turned yet, so this shows the placeholder was set within the call
    // itself. It compares pointers, not pixels.
    EXPECT_EQ(view->image(), placeholder);
    EXPECT_EQ(button->backgroundImageForState(ui::ControlStateNormal), placeholder);
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return done == 2; }, 10.0));
    ASSERT_TRUE(view->image());
    // Compared by value, as the view holds a picture decoded from the reply. PNG is lossless, so
    // the pixels match exactly, and the .jpg in the URL does not matter.
    EXPECT_EQ(*view->image(), picture);
    EXPECT_EQ(*button->backgroundImageForState(ui::ControlStateNormal), picture);
}

TEST(ViewImageLoading, NewerLoadReplacesOlderAndGoneViewIsNotTouched) {
    TempDir dir;
    FakeHttpServer server;
    // The 0.2 s delay lets new.png, requested second, answer first. Widths 2, 3 and 5 tell which
    // picture arrived.
    server.enqueueFor("/old.png", Answer::ok(net::encodePNG(checker(2, 2)), "image/png").delay(0.2));
    server.enqueueFor("/new.png", Answer::ok(net::encodePNG(checker(3, 3)), "image/png"));
    server.enqueueFor("/late.png", Answer::ok(net::encodePNG(checker(5, 5)), "image/png").delay(0.05));
    net::ImageCache cache(dir.path + "/cache");
    net::ImageManager manager(cache);

    auto view = std::make_shared<ui::ImageView>();
    std::vector<std::string> completed;
    // Logs the URL whether or not a picture came, so the list shows which loads completed and in
    // what order.
    auto record = [&](net::ImagePtr, const std::string&, const std::string& url) { completed.push_back(url); };
    net::setImageWithURL(*view, server.url("/old.png"), nullptr, record, net::ImageLoadOptions::Default, manager);
    net::setImageWithURL(*view, server.url("/new.png"), nullptr, record, net::ImageLoadOptions::Default, manager);
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return !completed.empty(); }, 10.0));
    EXPECT_EQ(view->image()->width, 3);

    auto gone = std::make_shared<ui::ImageView>();
    net::setImageWithURL(*gone, server.url("/late.png"), nullptr, record, net::ImageLoadOptions::Default, manager);
    // Drops the test's only reference while the reply is still delayed. The completion must run
    // all the same, without the view.
    gone.reset();
    ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return completed.size() == 2; }, 10.0));
    fnd::RunLoop::current().runOnce(0.3);  // the old load had its chance to arrive
    // old.png is absent: a load replaced by a newer one on the same view neither changes the
    // picture nor calls its completion.
    EXPECT_EQ(completed, (std::vector<std::string>{server.url("/new.png"), server.url("/late.png")}));
    EXPECT_EQ(view->image()->width, 3);
}

}  // namespace

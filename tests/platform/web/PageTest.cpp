// Pages built, laid out and drawn without a network: the engine's look, its scaling, its
// links and its caps.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/render/Renderer.h"
#include "platform/web/Engine.h"
#include "platform/web/Limits.h"
#include "platform/web/Page.h"
#include "support/render/ImageCompare.h"

namespace {

struct NoPictures : web::PictureSource {
    std::vector<std::string> asked;
    void loadPicture(const std::string& url) override { asked.push_back(url); }
};

std::unique_ptr<web::Page> build(const std::string& html, web::PictureSource* pictures = nullptr,
                                 const std::string& url = "http://school.example/news/1.html") {
    auto made = web::Page::make(html, url, pictures);
    if (auto* e = std::get_if<ui::Error>(&made)) ADD_FAILURE() << e->description;
    auto* page = std::get_if<std::unique_ptr<web::Page>>(&made);
    return page ? std::move(*page) : nullptr;
}

ui::Image draw(const web::Page& page, ui::Rect visible, double scale = 2) {
    const int w = static_cast<int>(visible.width() * scale), h = static_cast<int>(visible.height() * scale);
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_scale(cr, scale, scale);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_translate(cr, -visible.x(), -visible.y());
    page.paint(cr, visible);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    ui::Image img(w, h, scale);
    const unsigned char* data = cairo_image_surface_get_data(s);
    const int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const unsigned char* p = data + y * stride + x * 4;
            std::uint8_t* q = img.pixel(x, y);
            q[0] = p[2], q[1] = p[1], q[2] = p[0], q[3] = 255;
        }
    cairo_surface_destroy(s);
    return img;
}

TEST(PageTest, Smoke) {
    auto page = build(R"(<!DOCTYPE html><html><head><meta name="viewport" content="width=device-width">
<title>测试</title><style>h1{color:#2a7}table{border-collapse:collapse}td{border:1px solid #999;padding:4px}</style></head>
<body><h1>我校举办第十二届校园科技文化节</h1><p>为期两周的科技文化节今日开幕，共设学术报告、创新作品展等八个板块。The quick brown fox jumps over the lazy dog.</p>
<ul><li>一</li><li>two <b>bold</b> <i>italic</i></li></ul><table><tr><td>项目</td><td>时间</td></tr><tr><td>开幕式</td><td>周一</td></tr></table>
<p><a href="/news/2.html">下一篇：第二条新闻</a></p><pre>code  here</pre></body></html>)");
    ASSERT_TRUE(page);
    page->layout(ui::Size{320, 480}, true);
    auto t0 = std::chrono::steady_clock::now();
    auto img = draw(*page, ui::Rect(0, 0, 320, 480));
    auto t1 = std::chrono::steady_clock::now();
    std::printf("draw %.2f ms size %g x %g\n", std::chrono::duration<double, std::milli>(t1 - t0).count(),
                page->contentSize().width, page->contentSize().height);
    campus_test::writeOutput(img, "web-smoke");
    auto links = page->linksShowing("下一篇：第二条新闻");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(page->linkAt(ui::Point{links[0].midX(), links[0].midY()}), "http://school.example/news/2.html");
}

}  // namespace
namespace {
struct Instant : web::PictureSource {
    web::Page* page = nullptr;
    std::vector<std::string> asked;
    void loadPicture(const std::string& url) override { asked.push_back(url); }
};
TEST(PageTest, PictureSmoke) {
    Instant src;
    auto page = build(R"(<body><p>a</p><img src="p.png" width="100" height="50"><p>b</p></body>)", &src);
    ASSERT_EQ(src.asked.size(), 1u);
    auto img = std::make_shared<ui::Image>(20, 10);
    for (int y = 0; y < 10; ++y) for (int x = 0; x < 20; ++x) { auto* p = img->pixel(x, y); p[0] = 255; p[1] = 0; p[2] = 0; p[3] = 255; }
    EXPECT_TRUE(page->pictureArrived(src.asked[0], img));
    page->layout(ui::Size{320, 200}, false);
    auto out = draw(*page, ui::Rect(0, 0, 320, 200));
    campus_test::writeOutput(out, "web-picture");
}
}

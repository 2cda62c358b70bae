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

// What the engine draws: text in both scripts, headings, paragraphs, lists, a table, a
// link, a picture, colours, margins, fonts, backgrounds and borders.
TEST(PageTest, APageLooksAsDrawn) {
    NoPictures pictures;
    auto page = build(R"(<!DOCTYPE html><html><head><meta name="viewport" content="width=device-width">
<style>body{margin:10px;background:#fafaf5} h1{color:#2a7a4a;margin:0 0 6px} .note{background:#fff3d6;border:1px solid #e0b050;
border-radius:6px;padding:4px 8px} table{border-collapse:collapse} td,th{border:1px solid #999;padding:3px 6px}
.right{text-align:right;font-size:13px;color:#777}</style></head>
<body><h1>校园科技文化节开幕</h1><p>为期两周的科技文化节今日开幕，共设学术报告、创新作品展等八个板块。The quick brown fox
jumps over the lazy dog.</p><p class="note"><b>注意：</b><i>italic</i>, <u>underlined</u>, <s>struck</s>, <code>mono()</code></p>
<ul><li>学术报告</li><li>作品展<ol><li>一</li><li>二</li></ol></li></ul>
<table><tr><th>项目</th><th>时间</th></tr><tr><td>开幕式</td><td>周一</td></tr></table>
<p><img src="p.png" width="60" height="30"> <a href="/news/2.html">下一篇：第二条新闻</a></p><p class="right">党委宣传部</p>
</body></html>)", &pictures);
    ASSERT_TRUE(page);
    ASSERT_EQ(pictures.asked, (std::vector<std::string>{"http://school.example/news/p.png"}));
    auto picture = std::make_shared<ui::Image>(6, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            std::uint8_t* p = picture->pixel(x, y);
            p[0] = static_cast<std::uint8_t>(40 * x), p[1] = static_cast<std::uint8_t>(120 + 40 * y), p[2] = 200, p[3] = 255;
        }
    EXPECT_TRUE(page->pictureArrived(pictures.asked[0], picture));
    page->layout(ui::Size{320, 460}, true);
    EXPECT_TRUE(campus_test::matchesReference(draw(*page, ui::Rect(0, 0, 320, 460)), CAMPUS_TEST_DATA_DIR "/page.png",
                                              "web-page"));
    // Its link, found by its words and under a finger.
    const auto links = page->linksShowing("下一篇：第二条新闻");
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(page->linkAt(ui::Point{links[0].midX(), links[0].midY()}), "http://school.example/news/2.html");
    EXPECT_FALSE(page->linkAt(ui::Point{links[0].midX(), links[0].midY() - 60}));
}

TEST(PageTest, AddressesResolveAgainstThePage) {
    const std::string base = "http://school.example/news/1.html?x=1";
    struct Case {
        std::string ref, resolved;
    };
    for (const Case& c : {Case{"2.html", "http://school.example/news/2.html"}, Case{"/a/b.png", "http://school.example/a/b.png"},
                          Case{"../up.html", "http://school.example/up.html"}, Case{"//cdn.example/p.png", "http://cdn.example/p.png"},
                          Case{"  \n3.html\t ", "http://school.example/news/3.html"}, Case{"https://other.example/", "https://other.example/"},
                          Case{"JavaScript:x()", "JavaScript:x()"}, Case{"#top", "http://school.example/news/1.html?x=1#top"}}) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(web::resolveURL(base, c.ref), c.resolved);
    }
    EXPECT_EQ(web::schemeOf("JavaScript:x()"), "javascript");
}

}  // namespace

// Pages built, laid out and drawn without a network: the engine's look, its scaling, its
// links and its caps.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <future>

#include <pango/pangocairo.h>

#include "platform/foundation/Dispatch.h"
#include "platform/render/Fonts.h"
#include "platform/render/PreparedPictures.h"
#include "platform/render/Renderer.h"
#include "platform/ui/TextMetrics.h"
#include "platform/web/Engine.h"
#include "platform/web/FallbackText.h"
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
</body></html>)",
                      &pictures);
    ASSERT_TRUE(page);
    ASSERT_EQ(pictures.asked, (std::vector<std::string>{"http://school.example/news/p.png"}));
    auto picture = std::make_shared<ui::Image>(6, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 6; ++x) {
            std::uint8_t* p = picture->pixel(x, y);
            p[0] = static_cast<std::uint8_t>(40 * x), p[1] = static_cast<std::uint8_t>(120 + 40 * y), p[2] = 200,
            p[3] = 255;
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

std::string repeat(const std::string& s, std::size_t n) {
    std::string out;
    out.reserve(s.size() * n);
    for (std::size_t i = 0; i < n; ++i) out += s;
    return out;
}

// The engine reads a span as a plain number: the markup it is given carries the number a
// browser takes, so a huge span cannot make a huge table.
TEST(PageTest, TableSpansAreTheNumbersBrowsersTake) {
    struct Case {
        std::string tag, expected;
    };
    for (const Case& c : {
             Case{"<td colspan=\"2147483647\">", "<td colspan=\"1000\">"},
             Case{"<TH COLSPAN=99999999999999>", "<TH COLSPAN=1000>"},
             Case{"<td colspan='&#49;&#x30;000'>", "<td colspan='1000'>"},  // references are read first
             Case{"<td colspan=\"0\">", "<td colspan=\"1\">"},
             Case{"<td colspan=\"-5\">", "<td colspan=\"1\">"},
             Case{"<td colspan=\" +3abc\">", "<td colspan=\"3\">"},
             Case{"<td colspan=\"\">", "<td colspan=\"1\">"},
             Case{"<td rowspan=\"100000\" colspan=\"2\">", "<td rowspan=\"65534\" colspan=\"2\">"},
             Case{"<td rowspan=\"0\">", "<td rowspan=\"0\">"},  // to the end of its rows
             Case{"<col span=\"5000\"><colgroup span=\"0\">", "<col span=\"1000\"><colgroup span=\"1\">"},
             Case{"<td colspan=2 colspan=99999>", "<td colspan=2 colspan=99999>"},  // the first one counts
             Case{"<td colspan>", "<td colspan>"},
             Case{"<div colspan=\"99999\">", "<div colspan=\"99999\">"},
         }) {
        SCOPED_TRACE(c.tag);
        const std::string html = "<table><tr>" + c.tag + "x</table>";
        const web::PageSurvey survey = web::surveyPage(html);
        EXPECT_EQ(web::withFixes(html, survey.fixes), "<table><tr>" + c.expected + "x</table>");
    }
}

// Pages of a few hundred bytes that the engine's layout would multiply: tables nested in
// tables (by markup or by style) are given up before they are laid out; a table as wide as
// a huge span allows takes no more memory than a plain one; a box placed as far as the
// engine's numbers reach is laid out.
TEST(PageTest, SmallPagesThatWouldExplodeEndRenderedOrGivenUp) {
    struct Case {
        std::string name, html;
        std::optional<int> error;  // none: laid out
    };
    const std::string word = "<p>字</p>";
    for (const Case& c : {
             Case{"8 nested tables", repeat("<table><tr><td>", 8) + word + repeat("</td></tr></table>", 8),
                  std::nullopt},
             Case{"20 nested tables", repeat("<table><tr><td>", 20) + word + repeat("</td></tr></table>", 20),
                  web::kPageTablesTooDeep},
             Case{"100 nested tables", repeat("<table><tr><td>", 100) + word, web::kPageTablesTooDeep},
             Case{"tables by style", repeat("<span style=\"display:inline-table\">", 20) + word,
                  web::kPageTablesTooDeep},
             Case{"a span of 2^31 - 1 columns", "<table><tr><td colspan=\"2147483647\">字</td></tr></table>",
                  std::nullopt},
             // The engine places it at the edge of int: its box's sums must not overflow.
             Case{"a box placed past int's reach",
                  "<p>x</p><div style=\"position:absolute;top:99999999999999px\">abs</div>", std::nullopt},
         }) {
        SCOPED_TRACE(c.name);
        const std::size_t before = web::memoryInUse();
        auto made = web::Page::make(c.html, "http://school.example/news/1.html", nullptr);
        std::optional<ui::Error> error;
        if (auto* e = std::get_if<ui::Error>(&made)) error = *e;
        else error = std::get<std::unique_ptr<web::Page>>(made)->layout(ui::Size{320, 460}, true);
        // Held while the page lives: a table of 2^31 columns took gigabytes.
        EXPECT_LT(web::memoryInUse(), before + 64u * 1024u * 1024u);
        if (c.error) {
            ASSERT_TRUE(error);
            EXPECT_EQ(error->domain, web::kPageErrorDomain);
            EXPECT_EQ(error->code, *c.error);
        } else {
            EXPECT_FALSE(error) << error->description;
        }
    }
}

// A page's work stops where it is once its budget is spent or it is cancelled from another
// thread, and says why.
TEST(PageTest, WorkOverItsBudgetOrCancelledStopsThere) {
    const std::string spans = "<p>" + repeat("<span>词 </span>", 20000) + "</p>";
    web::Budget slow(web::PageBudget{0.05, 1u << 30});
    auto made = web::Page::make(spans, "http://school.example/news/1.html", nullptr, {}, nullptr, &slow);
    ASSERT_TRUE(std::holds_alternative<ui::Error>(made));
    EXPECT_EQ(std::get<ui::Error>(made).code, web::kPageTooSlow);
    EXPECT_EQ(slow.reason(), web::kPageTooSlow);

    std::atomic<bool> cancelled{true};
    web::Budget stopped(web::PageBudget{}, &cancelled);
    EXPECT_TRUE(std::holds_alternative<ui::Error>(
        web::Page::make(spans, "http://school.example/news/1.html", nullptr, {}, nullptr, &stopped)));
    EXPECT_TRUE(stopped.stopped());
    EXPECT_FALSE(stopped.reason());

    // A layout over its budget says so too; the page built within its own.
    auto page = build("<p>" + repeat("<span>词 </span>", 500) + "</p>");
    ASSERT_TRUE(page);
    web::Budget none(web::PageBudget{0, 1u << 30});
    const auto error = page->layout(ui::Size{320, 460}, false, &none);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, web::kPageTooSlow);
}

// A page measures the characters the font lacks on the worker that lays it out, through
// FreeType and never through cairo's fonts, which only the drawing thread takes up: as wide
// as pango through cairo, with the drawing's font options, lays them out. A character no
// font has, which the two would box apart, is told.
TEST(PageTest, CharactersTheFontLacksAreMeasuredOnAWorkerAsWideAsDrawn) {
    const char* const texts[] = {"✌", "😀", "☕🏽", "👨‍👩‍👧", "🇨🇳", "⌘", "∮", "♫", "ℵ", "ﬁ",
                                 "→", "ⓐ", "\uFFFD"};
    const web::detail::FallbackFont fonts[] = {{0, 13}, {1, 16.5}, {2, 23}, {4, 15}, {3, 9.25}};
    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    pango_cairo_context_set_font_options(context, render::fontOptions());
    PangoLayout* drawn = pango_layout_new(context);
    for (const auto& font : fonts) {
        PangoFontDescription* desc = pango_font_description_new();
        pango_font_description_set_family(desc, font.faceIndex & 4 ? "monospace" : render::kFontFamily);
        pango_font_description_set_weight(desc, font.faceIndex & 1 ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
        pango_font_description_set_style(desc, font.faceIndex & 2 ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
        pango_font_description_set_absolute_size(desc, font.size * PANGO_SCALE);
        pango_layout_set_font_description(drawn, desc);
        pango_font_description_free(desc);
        for (const char* text : texts) {
            SCOPED_TRACE(std::string(text) + " in face " + std::to_string(font.faceIndex) + " at " +
                         std::to_string(font.size));
            pango_layout_set_text(drawn, text, -1);
            PangoRectangle logical;
            pango_layout_get_extents(drawn, nullptr, &logical);
            bool unknown = true;
            const double measured = std::async(std::launch::async, [&] {
                                        return web::detail::fallbackWidth(text, font, &unknown);
                                    }).get();
            EXPECT_FALSE(unknown);
            EXPECT_GT(measured, 0);
            EXPECT_DOUBLE_EQ(measured, logical.width / double(PANGO_SCALE));
        }
        bool unknown = false;
        (void)web::detail::fallbackWidth("\U0010FFFD", font, &unknown);  // private use: no font has it
        EXPECT_TRUE(unknown);
    }
    g_object_unref(drawn);
    g_object_unref(context);
}

// A picture shown once, at a scale where the device has no whole number of pixels for each
// of its own, is made once at its device size and copied after (the frame's own pictures
// are kept so); where it has, it is drawn as it is. A pass that only asks for pictures makes
// it on a worker and draws none.
TEST(PageTest, APictureShownOnceIsMadeAtItsDeviceSizeAndCopiedAfter) {
    NoPictures pictures;
    auto page = build(R"(<html><body style="margin:0"><img src="q.png" width="146" height="73"></body></html>)",
                      &pictures);
    ASSERT_TRUE(page);
    ASSERT_EQ(pictures.asked.size(), 1u);
    // A quarter of each colour, so a picture put in the wrong place or at the wrong size shows.
    auto picture = std::make_shared<ui::Image>(292, 146);
    for (int y = 0; y < 146; ++y)
        for (int x = 0; x < 292; ++x) {
            std::uint8_t* p = picture->pixel(x, y);
            const bool right = x >= 146, low = y >= 73;
            p[0] = right ? 0 : 220, p[1] = low ? 180 : 0, p[2] = right ? 200 : 0, p[3] = 255;
        }
    ASSERT_TRUE(page->pictureArrived(pictures.asked[0], picture));
    page->layout(ui::Size{320, 120}, false);
    auto& kept = render::detail::PreparedPictures::shared();
    const ui::Rect visible(0, 0, 320, 120);

    fnd::drainQueuesForTesting();  // no other test's picture still under way
    kept.clear();
    (void)draw(*page, visible, 2);
    fnd::drainQueuesForTesting();
    EXPECT_EQ(kept.bytes(), 0u);  // one device pixel a picture's pixel at 2: drawn as it is

    const ui::Image first = draw(*page, visible, 1.35);
    fnd::drainQueuesForTesting();
    EXPECT_EQ(kept.bytes(), std::size_t{197} * 99 * 4);
    const ui::Image later = draw(*page, visible, 1.35);
    EXPECT_EQ(later.rgba, first.rgba);
    struct Spot {
        int x, y;
        std::array<int, 3> rgb;
    };
    for (const Spot& s :
         {Spot{40, 30, {220, 0, 0}}, Spot{150, 30, {0, 0, 200}}, Spot{40, 80, {220, 180, 0}},
          Spot{150, 80, {0, 180, 200}}, Spot{250, 40, {255, 255, 255}}, Spot{40, 120, {255, 255, 255}}}) {
        SCOPED_TRACE(std::to_string(s.x) + "," + std::to_string(s.y));
        const std::uint8_t* p = later.pixel(s.x, s.y);
        EXPECT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), s.rgb);
    }

    kept.clear();
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    cairo_t* cr = cairo_create(recording);
    cairo_scale(cr, 1.35, 1.35);
    page->paint(cr, visible, true);
    cairo_destroy(cr);
    double x = 0, y = 0, w = 0, h = 0;
    cairo_recording_surface_ink_extents(recording, &x, &y, &w, &h);
    cairo_surface_destroy(recording);
    EXPECT_EQ(w * h, 0);  // asked for, not drawn
    EXPECT_TRUE(kept.waitUntilMade(5));
    EXPECT_EQ(kept.bytes(), std::size_t{197} * 99 * 4);
    // The copy the worker made is what the first frame drew.
    EXPECT_EQ(draw(*page, visible, 1.35).rgba, first.rgba);
    // The page's pictures go with the page, though the picture it was given lives on (once
    // the workers let go of the jobs that made them).
    page.reset();
    fnd::drainQueuesForTesting();
    EXPECT_EQ(kept.bytes(), 0u);
}

// A page paints its own ground where its root's background (the body's, carried up to it)
// is opaque, square and covers what shows; elsewhere the web view's white goes under it.
TEST(PageTest, APagePaintsItsOwnGroundOnlyWhereItsRootsBackgroundCoversWhatShows) {
    struct Case {
        std::string style;
        bool paints;
    };
    for (const Case& c :
         {Case{"", false}, Case{"body{background:#fff}", true}, Case{"html{background:#123}", true},
          Case{"body{background:rgba(255,255,255,0.5)}", false}, Case{"html{margin:8px}body{background:#fff}", false},
          Case{"html{background:#fff;border-radius:6px}", false},
          Case{"body{background:#fff;border-radius:6px}", true},  // the root's corners cut it
          Case{"body{background:url(g.png)}", false}}) {
        SCOPED_TRACE(c.style);
        auto page = build("<html><head><style>" + c.style + "</style></head><body><p>短</p></body></html>");
        ASSERT_TRUE(page);
        page->layout(ui::Size{320, 460}, false);
        EXPECT_EQ(page->paintsItsGround(ui::Rect(0, 0, 320, 460)), c.paints);
    }
}

TEST(PageTest, AddressesResolveAgainstThePage) {
    const std::string base = "http://school.example/news/1.html?x=1";
    struct Case {
        std::string ref, resolved;
    };
    for (const Case& c :
         {Case{"2.html", "http://school.example/news/2.html"}, Case{"/a/b.png", "http://school.example/a/b.png"},
          Case{"../up.html", "http://school.example/up.html"}, Case{"//cdn.example/p.png", "http://cdn.example/p.png"},
          Case{"  \n3.html\t ", "http://school.example/news/3.html"},
          Case{"https://other.example/", "https://other.example/"}, Case{"JavaScript:x()", "JavaScript:x()"},
          Case{"#top", "http://school.example/news/1.html?x=1#top"}}) {
        SCOPED_TRACE(c.ref);
        EXPECT_EQ(web::resolveURL(base, c.ref), c.resolved);
    }
    EXPECT_EQ(web::schemeOf("JavaScript:x()"), "javascript");
}

}  // namespace

// Pages come from any server a link leads to: no markup, style or size may crash the
// engine's parsing, layout or drawing, or run past its caps. Each page has a budget well
// inside the run's time limit for one input, so a page whose cost the budget does not see
// (a step that multiplies unchecked) fails the run as a time-out.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/foundation/RunLoop.h"
#include "platform/web/Charset.h"
#include "platform/web/Page.h"

// Fontconfig keeps its patterns behind offset-encoded pointers, which the leak checker
// cannot follow; what it holds is reported as lost although it is not.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

namespace {

// Pictures answer at once: some arrive (a small one), the rest fail.
struct Pictures : web::PictureSource {
    std::vector<std::string> asked;
    void loadPicture(const std::string& url) override { asked.push_back(url); }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        (void)fnd::RunLoop::main();
        return true;
    }();
    (void)ready;
    if (size < 2) return 0;
    const unsigned choice = data[0];
    const double width = 40 + data[1] * 4;
    static const char* const kCharsets[] = {"utf-8", "gbk",          "gb2312", "gb18030",
                                            "",      "windows-1252", "big5",   "nonsense"};
    const std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::string html = web::decodeText(bytes, web::charsetOf(bytes, kCharsets[choice % 8]));
    Pictures pictures;
    web::Budget budget(web::PageBudget{1.0, 512u * 1024u * 1024u});
    auto made = web::Page::make(html, "http://school.example/news/1.html", &pictures, {}, nullptr, &budget);
    auto* page = std::get_if<std::unique_ptr<web::Page>>(&made);
    if (!page) return 0;
    auto picture = std::make_shared<ui::Image>(3, 2);
    for (std::size_t i = 0; i < pictures.asked.size(); ++i)
        (*page)->pictureArrived(pictures.asked[i], (i + choice) % 2 ? picture : nullptr);
    if ((*page)->layout(ui::Size{width, 300}, choice & 8, &budget)) return 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 80, 120);
    cairo_t* cr = cairo_create(surface);
    const ui::Size content = (*page)->contentSize();
    (*page)->paint(cr, ui::Rect(0, (choice & 16) ? content.height / 2 : 0, 80, 120));
    (void)(*page)->linkAt(ui::Point{10, 10});
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return 0;
}

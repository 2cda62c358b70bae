/*
 * Builds a web page with litehtml, lays it out and draws the part in view with cairo. Page::make()
 * checks the markup against the caps, then hands the engine a Container, which answers its calls
 * for fonts, text widths, pictures and style sheets and does its drawing. Building and layout each
 * run under a Budget, which the container and its elements ask through one shared Checks. layout()
 * records the zoom and a tree of block boxes; painting and the lookups by point, link or anchor
 * need them, so it comes first, and again when an arrived picture should take its size.
 */
#include "platform/web/Page.h"

#include "platform/net/TextUtil.h"

// The engine's own header first: its element headers build on it.
#include <litehtml/litehtml.h>

#include <fcntl.h>
#include <litehtml/el_anchor.h>
#include <litehtml/el_base.h>
#include <litehtml/el_body.h>
#include <litehtml/el_break.h>
#include <litehtml/el_div.h>
#include <litehtml/el_font.h>
#include <litehtml/el_image.h>
#include <litehtml/el_link.h>
#include <litehtml/el_para.h>
#include <litehtml/el_script.h>
#include <litehtml/el_style.h>
#include <litehtml/el_table.h>
#include <litehtml/el_td.h>
#include <litehtml/el_title.h>
#include <litehtml/el_tr.h>
#include <litehtml/url.h>
#include <pango/pangocairo.h>
#include <time.h>
#include <unicode/unistr.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <unordered_map>
#include <unordered_set>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang tells of the sanitizer through __has_feature, GCC through __SANITIZE_ADDRESS__. Both end
// in this one macro, which memoryInUse() tests and the end of the file undefines.
#define CAMPUS_WEB_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) && !defined(CAMPUS_WEB_ASAN)
#define CAMPUS_WEB_ASAN 1
#endif
#ifdef CAMPUS_WEB_ASAN
#include <sanitizer/allocator_interface.h>
#endif

#include "platform/foundation/Clock.h"
#include "platform/render/ContentPainters.h"
#include "platform/render/Fonts.h"
#include "platform/render/Renderer.h"
#include "platform/render/Surfaces.h"
#include "platform/ui/TextMetrics.h"
#include "platform/web/FallbackText.h"
#include "platform/web/Limits.h"

namespace web {

using net::detail::lower;

namespace {

// The width in page pixels of a page that is scaled to fit but whose viewport gives no usable
// width.
constexpr int kDefaultLayoutWidth = 980;
constexpr int kDefaultFontSize = 16;
// Far enough to stand for no edge, near enough for cairo's fixed-point coordinates.
constexpr int kFar = 1 << 20;

// The gate for pictures and for a page's base address. schemeOf() gives lower case, so "HTTPS:"
// passes; an address without a scheme gives an empty one and does not.
bool isWebScheme(const std::string& url) {
    const std::string s = schemeOf(url);
    return s == "http" || s == "https";
}

// Code points of UTF-8 text that the decoder made valid; a damaged sequence reads as U+FFFD.
template <class F>
void forEachCodePoint(const char* s, F&& f) {
    // The text must end in a NUL. The lead byte tells how many bytes follow and leaves its low
    // bits in c; each following byte adds six. E4 B8 AD starts as 4, becomes 0x138 and then
    // 0x4E2D.
    const auto* p = reinterpret_cast<const unsigned char*>(s);
    while (*p) {
        char32_t c = *p;
        int extra = 0;
        if (c < 0x80) extra = 0;
        else if ((c & 0xE0) == 0xC0) c &= 0x1F, extra = 1;
        else if ((c & 0xF0) == 0xE0) c &= 0x0F, extra = 2;
        else if ((c & 0xF8) == 0xF0) c &= 0x07, extra = 3;
        else c = 0xFFFD, extra = 0;
        ++p;
        for (int i = 0; i < extra; ++i) {
            // The closing NUL is no continuation byte either, so a sequence cut short at the end
            // of the text stops here and is not read past. p stays on the byte that did not fit,
            // which is then read as the start of the next character.
            if ((*p & 0xC0) != 0x80) {
                c = 0xFFFD;
                break;
            }
            c = (c << 6) | (*p & 0x3F);
            ++p;
        }
        f(c);
    }
}

bool isBlank(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// Characters a line may break before and after: CJK ideographs, kana, hangul, fullwidth forms.
bool breaksAround(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FA1F);
}

// Punctuation that never starts a line: it stays with what comes before.
bool closesPhrase(char32_t c) {
    // split_text() asks this before breaksAround(), because many of these marks also lie in its
    // ranges (U+3002 is between 0x2E80 and 0x9FFF) and would otherwise begin a word of their own.
    switch (c) {
    case U'，':
    case U'。':
    case U'、':
    case U'；':
    case U'：':
    case U'？':
    case U'！':
    case U'）':
    case U'》':
    case U'」':
    case U'』':
    case U'”':
    case U'’':
    case U'】':
    case U'…':
    case U'·':
    case ',':
    case '.':
    case ';':
    case ':':
    case '!':
    case '?':
    case ')': return true;
    default: return false;
    }
}

using ui::appendUtf8;

// ---- Fonts

struct Glyph {
    // 0 is the face's glyph for a missing character, and stands here for "not in this face".
    unsigned index = 0;
    double advance = 0;  // in font units
};

// The glyphs of one face by character, kept for the thread (pages are built and drawn on
// the main thread).
struct FaceGlyphs {
    // Made by glyphsOf() at first use. While it is null every lookup gives glyph 0, so the text
    // falls to pango.
    hb_font_t* font = nullptr;
    // The 1000 stands when there is no font, so that create_font() still divides by something
    // other than zero.
    double upem = 1000;
    Glyph ascii[128];
    bool asciiReady = false;
    std::unordered_map<char32_t, Glyph> others;

    // A character the face lacks comes back with index 0 and advance 0, and is cached as such by
    // glyph().
    Glyph lookup(char32_t c) {
        Glyph g;
        if (!font) return g;
        hb_codepoint_t index = 0;
        if (hb_font_get_nominal_glyph(font, c, &index)) {
            g.index = index;
            g.advance = hb_font_get_glyph_h_advance(font, index);
        }
        return g;
    }
    Glyph glyph(char32_t c) {
        if (c < 128) {
            // The whole ASCII table is filled at once, so later lookups for Latin text are one
            // array read. Characters from 128 up are looked up one by one as they are met.
            if (!asciiReady) {
                for (char32_t a = 0; a < 128; ++a) ascii[a] = lookup(a);
                asciiReady = true;
            }
            return ascii[c];
        }
        auto it = others.find(c);
        if (it != others.end()) return it->second;
        return others.emplace(c, lookup(c)).first->second;
    }
};

// The index must be 0 to 7, one bit for each trait: 1 is bold, 2 italic, 4 monospaced. Bold and
// monospaced is 5. The same bits are unpacked in Font::face().
FaceGlyphs& glyphsOf(int faceIndex) {
    thread_local FaceGlyphs faces[8];
    FaceGlyphs& g = faces[faceIndex];
    // A face without a HarfBuzz face leaves the font null, so the next call tries again.
    if (!g.font) {
        const render::Face& face = render::fontFace(faceIndex & 1, faceIndex & 2, faceIndex & 4);
        if (face.hbFace) {
            g.font = hb_font_create(face.hbFace);
            g.upem = hb_face_get_upem(face.hbFace);
            // With the scale set to the units per em, HarfBuzz reports advances in font units. One
            // table then serves each size, and a Font multiplies by its own perUnit.
            hb_font_set_scale(g.font, static_cast<int>(g.upem), static_cast<int>(g.upem));
        }
    }
    return g;
}

// One font as the engine asked for it: a shared face, a size and the metrics rounded to whole
// pixels. create_font() fills it in, and measuring and drawing both go through advance().
struct Font {
    int faceIndex = 0;
    double size = kDefaultFontSize;
    unsigned decoration = 0;
    // The size divided by the face's units per em: at 16 pixels and 1000 units it is 0.016, so an
    // advance of 500 units is 8 pixels.
    double perUnit = 0;  // pixels per font unit
    int ascent = 0, descent = 0, xHeight = 0;
    // A character the face lacks as pango measures and draws it; one no font has is shown
    // as U+FFFD.
    struct Fallback {
        double advance = 0;
        std::string drawn;
    };
    // Kept for each font and not for each face, since the widths depend on the size.
    std::unordered_map<char32_t, Fallback> fallbacks;

    const render::Face& face() const { return render::fontFace(faceIndex & 1, faceIndex & 2, faceIndex & 4); }

    // Characters the face lacks are measured and drawn by pango and its fallback fonts.
    detail::FallbackFont fallback() const { return detail::FallbackFont{faceIndex, size}; }

    // Measures a character through pango once and remembers it. The reference stays good while
    // more are added, as an unordered_map does not move its elements.
    const Fallback& fallbackOf(char32_t c) {
        auto it = fallbacks.find(c);
        if (it != fallbacks.end()) return it->second;
        Fallback f;
        // Surrogates are not characters and have no UTF-8 form, so U+FFFD takes their place.
        appendUtf8(f.drawn, c >= 0xD800 && c <= 0xDFFF ? U'\uFFFD' : c);
        bool unknown = false;
        f.advance = detail::fallbackWidth(f.drawn, fallback(), &unknown);
        // The replacement is measured anew, so that the width matches what is drawn and not the
        // character that was asked for.
        if (unknown) f.drawn = "\uFFFD", f.advance = detail::fallbackWidth(f.drawn, fallback());
        return fallbacks.emplace(c, std::move(f)).first->second;
    }

    // Advance of a character in pixels, and its glyph in the face (0: drawn by pango).
    double advance(char32_t c, unsigned* index = nullptr) {
        // A blank that the face lacks does not go to pango: its advance is 0, so a tab or line
        // feed without a glyph takes no width.
        const Glyph g = glyphsOf(faceIndex).glyph(c);
        if (index) *index = g.index;
        if (g.index == 0 && !isBlank(c)) return fallbackOf(c).advance;
        return g.advance * perUnit;
    }

    // The sum of single advances, without kerning or ligatures. draw_text() steps by the same
    // advances, which keeps a drawn word inside the width measured for it, up to rounding.
    double width(const char* text) {
        double w = 0;
        forEachCodePoint(text, [&](char32_t c) { w += advance(c); });
        return w;
    }
};

// ---- Pictures

struct Picture {
    // Null from the time the page asks for the picture until it arrives, and again if it fails.
    net::ImagePtr image;
    bool failed = false;
    // Made from the image at the first draw, which works on a const Picture, hence mutable.
    // pictureArrived() must drop it whenever the image changes.
    mutable render::SurfacePtr surface;

    const render::SurfacePtr& cairoSurface() const {
        if (!surface && image) surface = render::surfaceFromPixels(*image);
        return surface;
    }
};

// ---- Drawing helpers

void setColor(cairo_t* cr, const litehtml::web_color& c) {
    cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, c.alpha / 255.0);
}

// Replaces cairo's current path with the box and leaves it for the caller to clip or stroke. Only
// the horizontal radii are looked at for the plain rectangle; corner() squares a corner that lacks
// either radius.
void roundedPath(cairo_t* cr, const litehtml::position& p, const litehtml::border_radiuses& r) {
    cairo_new_path(cr);
    const double x = p.x, y = p.y, w = p.width, h = p.height;
    if (r.top_left_x <= 0 && r.top_right_x <= 0 && r.bottom_left_x <= 0 && r.bottom_right_x <= 0) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    // Clockwise from the top left, each corner a quarter of an ellipse about its centre.
    auto corner = [&](double cx, double cy, double rx, double ry, double from) {
        // No radius goes past half a side, so neighbouring corners cannot overlap: in a box of 100
        // by 40, radii of 50 become 50 across and 20 down.
        rx = std::clamp(rx, 0.0, w / 2);
        ry = std::clamp(ry, 0.0, h / 2);
        if (rx <= 0 || ry <= 0) {
            cairo_line_to(cr, cx, cy);
            return;
        }
        // The centre lies inwards of the corner. At the top left (from = pi) both signs are 1, so
        // it is right and down; at the bottom right (from = 0) both are -1.
        const double mx = from == M_PI || from == M_PI / 2 ? 1 : -1;  // towards the inside
        const double my = from == M_PI || from == 3 * M_PI / 2 ? 1 : -1;
        // A unit circle drawn under this scale is the ellipse. cairo_restore() brings back the
        // matrix but keeps the path, so a later stroke has an even width and is not stretched with
        // the corner.
        cairo_save(cr);
        cairo_translate(cr, cx + mx * rx, cy + my * ry);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + M_PI / 2);
        cairo_restore(cr);
    };
    corner(x, y, r.top_left_x, r.top_left_y, M_PI);
    corner(x + w, y, r.top_right_x, r.top_right_y, 3 * M_PI / 2);
    corner(x + w, y + h, r.bottom_right_x, r.bottom_right_y, 0);
    corner(x, y + h, r.bottom_left_x, r.bottom_left_y, M_PI / 2);
    cairo_close_path(cr);
}

}  // namespace

// Its heap under the address sanitizer (whose quarantine keeps freed memory resident), else
// its resident pages, which a few system calls read where walking the allocator's free
// lists could take milliseconds.
std::size_t memoryInUse() {
#ifdef CAMPUS_WEB_ASAN
    return __sanitizer_get_current_allocated_bytes();
#else
    // A read that fails gives 0, which proceed() does not take for growth, so a page goes on
    // without a memory check and is not refused.
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return 0;
    text[n] = '\0';
    char* end = nullptr;
    std::strtoull(text, &end, 10);  // the size; the resident pages follow
    const unsigned long long resident = std::strtoull(end, nullptr, 10);
    static const long pageBytes = ::sysconf(_SC_PAGESIZE);
    return static_cast<std::size_t>(resident) * static_cast<std::size_t>(pageBytes > 0 ? pageBytes : 4096);
#endif
}

// CPU time and memory are counted from here and not from the first proceed(), so a budget should
// be made just before its work and on the thread that does it.
Budget::Budget(PageBudget limits, const std::atomic<bool>* cancelled)
    : limits_(limits), cancelled_(cancelled), cpuStart_(fnd::threadCpuSeconds()), memoryStart_(memoryInUse()) {}

// Once it has said no it keeps saying no, which lets deeply nested work unwind without measuring
// again.
bool Budget::proceed() {
    if (stopped_) return false;
    // Cancelling leaves the reason empty, unlike going over a limit. Relaxed order is enough, as
    // nothing but the flag itself is read across threads.
    if (cancelled_ && cancelled_->load(std::memory_order_relaxed)) {
        stopped_ = true;
        return false;
    }
    // The clock every few steps, the memory every few hundred: a step is small.
    if (++calls_ % 16 != 0) return true;
    if (fnd::threadCpuSeconds() - cpuStart_ > limits_.cpuSeconds) {
        stop(kPageTooSlow);
        return false;
    }
    // Only calls that are multiples of 16 come this far, so the memory is read at calls 256, 512
    // and so on. A step that is no multiple of 16 would be reached less often than it says.
    if (calls_ % 256 != 0) return true;
    const std::size_t now = memoryInUse();
    // The sizes are unsigned: without the first test, memory that shrank would wrap round to a
    // huge growth.
    if (now > memoryStart_ && now - memoryStart_ > limits_.memoryBytes) {
        stop(kPageTooMuchMemory);
        return false;
    }
    return true;
}

// The first reason stays. A nested table found after the time ran out does not change the error
// the page reports.
void Budget::stop(PageErrorCode why) {
    if (stopped_) return;
    stopped_ = true;
    reason_ = why;
}

namespace {

// The budget of the work under way on a page (none between its builds and layouts).
struct Checks {
    // Set and cleared by UsingBudget. While it is null, as when painting, proceed() lets each step
    // through.
    Budget* budget = nullptr;
    bool proceed() const { return !budget || budget->proceed(); }
};

bool isTable(litehtml::style_display d) { return d == litehtml::display_table || d == litehtml::display_inline_table; }

// The engine's elements as it makes them, each asking the budget before a costly step
// (matching style rules, styling, laying out, placing a child), so that a page over its
// budget skips the rest and unwinds at once. A table nested too deep in tables (by markup
// or by style) gives the page up before its layout multiplies.
template <class Base>
class Watched final : public Base {
public:
    // The checks are held by reference and live in the Container, so the budget can change between
    // build and layout without touching the elements.
    Watched(const std::shared_ptr<litehtml::document>& doc, const Checks& checks) : Base(doc), checks_(checks) {}

    void apply_stylesheet(const litehtml::css& stylesheet) override {
        if (checks_.proceed()) Base::apply_stylesheet(stylesheet);
    }
    void parse_styles(bool reparse) override {
        if (!checks_.proceed()) return;
        Base::parse_styles(reparse);
        if (!isTable(this->get_display())) return;
        // The table counts itself, so with a cap of 8 the ninth table in a line of nested ones
        // reaches depth 9 and stops the page. The climb ends as soon as the cap is passed.
        int depth = 1;
        for (auto p = this->parent(); p && depth <= kMaxTableDepth; p = p->parent())
            if (isTable(p->get_display())) ++depth;
        if (depth > kMaxTableDepth && checks_.budget) checks_.budget->stop(kPageTablesTooDeep);
    }
    // The 0 given by a stopped step is no real measure. It does no harm because Page::layout()
    // then returns the budget's error and records neither zoom nor boxes from it.
    int render(int x, int y, int maxWidth, bool secondPass) override {
        return checks_.proceed() ? Base::render(x, y, maxWidth, secondPass) : 0;
    }
    int render_inline(const litehtml::element::ptr& container, int maxWidth) override {
        return checks_.proceed() ? Base::render_inline(container, maxWidth) : 0;
    }
    int place_element(const litehtml::element::ptr& el, int maxWidth) override {
        return checks_.proceed() ? Base::place_element(el, maxWidth) : 0;
    }

private:
    // Refers to Container::checks_, so the container has to outlive the element tree.
    const Checks& checks_;
};

// The element the engine would make for a tag, watched. A list item stays the engine's
// own (its class is not one to derive from); what it holds is watched.
std::shared_ptr<litehtml::element> watchedElement(const std::string& tag,
                                                  const std::shared_ptr<litehtml::document>& doc,
                                                  const Checks& checks) {
    using namespace litehtml;
    // With null the engine makes its own element for the tag.
    if (tag == "li") return nullptr;
    if (tag == "br") return std::make_shared<Watched<el_break>>(doc, checks);
    if (tag == "p") return std::make_shared<Watched<el_para>>(doc, checks);
    if (tag == "img") return std::make_shared<Watched<el_image>>(doc, checks);
    if (tag == "table") return std::make_shared<Watched<el_table>>(doc, checks);
    if (tag == "td" || tag == "th") return std::make_shared<Watched<el_td>>(doc, checks);
    if (tag == "tr") return std::make_shared<Watched<el_tr>>(doc, checks);
    if (tag == "a") return std::make_shared<Watched<el_anchor>>(doc, checks);
    if (tag == "link") return std::make_shared<Watched<el_link>>(doc, checks);
    if (tag == "title") return std::make_shared<Watched<el_title>>(doc, checks);
    if (tag == "style") return std::make_shared<Watched<el_style>>(doc, checks);
    if (tag == "script") return std::make_shared<Watched<el_script>>(doc, checks);
    if (tag == "base") return std::make_shared<Watched<el_base>>(doc, checks);
    if (tag == "body") return std::make_shared<Watched<el_body>>(doc, checks);
    if (tag == "div") return std::make_shared<Watched<el_div>>(doc, checks);
    if (tag == "font") return std::make_shared<Watched<el_font>>(doc, checks);
    // Tags without a class of their own get the engine's general element.
    return std::make_shared<Watched<html_tag>>(doc, checks);
}

// ---- The document container

class Container final : public litehtml::document_container {
public:
    Container(std::string url, PictureSource* source, const std::map<std::string, std::string>& sheets)
        : base_(std::move(url)), source_(source), sheets_(sheets) {}

    // Links, pictures and style sheets resolve against it. It starts as the page's own address,
    // and set_base_url() may replace it.
    std::string base_;
    std::string title_;
    Checks checks_;
    PictureSource* source_;
    // The texts given to Page::make(), by absolute address. import_css() looks for exactly what
    // resolve() yields, so a key spelled another way is not found.
    std::map<std::string, std::string> sheets_;
    // A font's handle is its place here plus one, 0 meaning none. Fonts are only added, so handles
    // stay good as long as the page.
    std::vector<std::unique_ptr<Font>> fonts_;
    // By absolute address. The entry is made when the page asks, before there is an image;
    // pictureArrived() turns away addresses that have none.
    std::map<std::string, Picture> pictures_;
    // The addresses in the order first asked for, which the map loses. Those that failed at once
    // are in it too.
    std::vector<std::string> pictureOrder_;
    // What the page sees while it is built. Page::layout() puts the real sizes in their place
    // before each layout.
    int clientWidth_ = kDefaultLayoutWidth, clientHeight_ = 0, deviceWidth_ = 320, deviceHeight_ = 480;

    struct Clip {
        litehtml::position box;
        litehtml::border_radiuses radius;
        // Whether the clip holds across and down. An axis that is false is left open by
        // beginDraw().
        bool x, y;
    };
    // A stack that the engine pushes and pops while it draws; the clips in it hold together.
    std::vector<Clip> clips_;
    // The pass under way only asks for the pictures a frame draws.
    bool asking_ = false;

    std::string resolve(const char* src, const char* baseurl) const {
        if (!src) return {};
        // An address in a style sheet is relative to that sheet, and the sheet's to the page:
        // "../img/a.png" in "css/main.css" is "img/a.png" beside the page.
        std::string base = baseurl && *baseurl ? resolveURL(base_, baseurl) : base_;
        return resolveURL(base.empty() ? base_ : base, src);
    }

    const Picture* picture(const std::string& url) const {
        auto it = pictures_.find(url);
        return it == pictures_.end() ? nullptr : &it->second;
    }

    // Drawing happens inside the clips the page set.
    void beginDraw(cairo_t* cr) const {
        // Each caller has to end with cairo_restore() on every way out, or its clips would stay
        // for what is drawn next.
        cairo_save(cr);
        for (const Clip& c : clips_) {
            litehtml::position box = c.box;
            // The box is stretched over 2 * kFar along an open axis, so clipping to it cuts only
            // on the other one.
            if (!c.x) box.x = -kFar, box.width = 2 * kFar;
            if (!c.y) box.y = -kFar, box.height = 2 * kFar;
            roundedPath(cr, box, c.radius);
            cairo_clip(cr);
        }
    }

    // Null for 0 and for handles past the last font; callers test for it.
    Font* font(litehtml::uint_ptr h) const { return h > 0 && h <= fonts_.size() ? fonts_[h - 1].get() : nullptr; }

    // ---- litehtml::document_container

    litehtml::uint_ptr create_font(const char* faceName, int size, int weight, litehtml::font_style italic,
                                   unsigned int decoration, litehtml::font_metrics* fm) override {
        auto f = std::make_unique<Font>();
        const std::string names = lower(faceName ? faceName : "");
        // The face is chosen by pieces of the lower-cased family list, so "Courier New" and
        // "Consolas" are monospaced. Other names share one proportional face.
        const bool mono = names.find("mono") != std::string::npos || names.find("courier") != std::string::npos ||
                          names.find("consol") != std::string::npos;
        // The bits that glyphsOf() expects: bold italic Courier is 1 + 2 + 4 = 7. Weights from 600
        // up count as bold.
        f->faceIndex = (weight >= 600 ? 1 : 0) | (italic == litehtml::fontStyleItalic ? 2 : 0) | (mono ? 4 : 0);
        // Keeps a size of zero or an enormous one from reaching the metrics below.
        f->size = std::clamp(size, 1, 2000);
        f->decoration = decoration;
        FaceGlyphs& g = glyphsOf(f->faceIndex);
        f->perUnit = f->size / g.upem;
        // Taken when the face has no HarfBuzz font: at 20 pixels, 16 above the baseline and 4
        // below.
        double ascent = f->size * 0.8, descent = f->size * 0.2;
        if (g.font) {
            hb_font_extents_t extents{};
            hb_font_get_h_extents(g.font, &extents);
            ascent = extents.ascender * f->perUnit;
            // HarfBuzz gives the descender as negative below the baseline, while the engine wants
            // a positive depth.
            descent = -extents.descender * f->perUnit;
        }
        f->ascent = static_cast<int>(std::lround(ascent));
        f->descent = static_cast<int>(std::lround(descent));
        // Half the size stands unless the face has an "x" whose height can be measured.
        f->xHeight = static_cast<int>(std::lround(f->size * 0.5));
        if (g.font) {
            hb_glyph_extents_t x{};
            const Glyph gx = g.glyph('x');
            if (gx.index && hb_font_get_glyph_extents(g.font, gx.index, &x))
                f->xHeight = static_cast<int>(std::lround(x.y_bearing * f->perUnit));
        }
        if (fm) {
            fm->ascent = f->ascent;
            fm->descent = f->descent;
            fm->height = f->ascent + f->descent;
            fm->x_height = f->xHeight;
            // A decorated font has its blanks drawn too, so an underline runs through between the
            // words.
            fm->draw_spaces = decoration != 0;
        }
        fonts_.push_back(std::move(f));
        // The count after adding is the new font's place plus one, so a handle is never 0.
        return fonts_.size();
    }

    void delete_font(litehtml::uint_ptr) override {}  // they go with the page

    int text_width(const char* text, litehtml::uint_ptr h) override {
        Font* f = font(h);
        // Measuring words is a large part of building a page, so it counts as a step. Once the
        // budget is spent the widths are 0 and the page is given up anyway.
        if (!checks_.proceed()) return 0;
        return f && text ? static_cast<int>(std::lround(f->width(text))) : 0;
    }

    void draw_text(litehtml::uint_ptr hdc, const char* text, litehtml::uint_ptr h, litehtml::web_color color,
                   const litehtml::position& pos) override {
        Font* f = font(h);
        if (!f || !text || color.alpha == 0) return;
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        beginDraw(cr);
        setColor(cr, color);
        // The box is as high as ascent plus descent, so going up from its bottom by the descent
        // finds the baseline.
        const double baseline = pos.bottom() - f->descent;
        const render::Face& face = f->face();
        if (face.face) {
            cairo_set_font_face(cr, face.face);
            // Slanted by hand where the font has no italic face.
            cairo_matrix_t m;
            // Above the baseline y is negative in cairo, so -0.2 leans the tops to the right: at
            // 20 pixels, a point 10 above the baseline moves 2 to the right.
            cairo_matrix_init(&m, f->size, 0, f->faceIndex & 2 ? -0.2 * f->size : 0, f->size, 0, 0);
            cairo_set_font_matrix(cr, &m);
            cairo_set_font_options(cr, render::fontOptions());
        }
        // Glyphs of the face are gathered and shown in one call after the loop; characters that
        // need pango are drawn as they are met.
        std::vector<cairo_glyph_t> glyphs;
        double x = pos.x;
        forEachCodePoint(text, [&](char32_t c) {
            unsigned index = 0;
            const double advance = f->advance(c, &index);
            if (index != 0 && !isBlank(c)) {
                // Only this copy of the position is moved to the pixel. x goes on by the exact
                // advance, so the rounding of single glyphs does not add up along the line.
                cairo_glyph_t glyph{index, x, baseline};
                render::placeGlyphOnPixel(cr, glyph.x, glyph.y);
                glyphs.push_back(glyph);
            } else if (!isBlank(c)) {
                detail::drawFallback(cr, f->fallbackOf(c).drawn, f->fallback(), x, baseline);
            }
            x += advance;
        });
        if (!glyphs.empty() && face.face) cairo_show_glyphs(cr, glyphs.data(), static_cast<int>(glyphs.size()));
        if (f->decoration) {
            // One pixel up to a size of 23, then growing with the text: 2 at 32 pixels, 3 at 48.
            const double thickness = std::max(1.0, std::round(f->size / 16));
            cairo_set_line_width(cr, thickness);
            // Covers the whole box, blanks included. The 0.5 that callers add puts a line one
            // pixel thick on the middle of a pixel row where the rest of y is whole, so it is not
            // smeared over two.
            auto rule = [&](double y) {
                cairo_move_to(cr, pos.x, y);
                cairo_line_to(cr, pos.right(), y);
                cairo_stroke(cr);
            };
            if (f->decoration & litehtml::font_decoration_underline)
                rule(baseline + std::max(1.0, f->descent / 2.0) + 0.5);
            if (f->decoration & litehtml::font_decoration_linethrough) rule(baseline - f->xHeight / 2.0 + 0.5);
            if (f->decoration & litehtml::font_decoration_overline) rule(pos.y + 0.5);
        }
        cairo_restore(cr);
    }

    // 96 pixels and 72 points to the inch: 12 points are 16 pixels.
    int pt_to_px(int pt) const override { return static_cast<int>(std::lround(pt * 96.0 / 72.0)); }
    int get_default_font_size() const override { return kDefaultFontSize; }
    const char* get_default_font_name() const override { return "sans-serif"; }

    void draw_list_marker(litehtml::uint_ptr hdc, const litehtml::list_marker& marker) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        // A picture marker is drawn as a background that fills the marker's box once. This returns
        // ahead of beginDraw(), since draw_background() saves and restores for itself.
        if (!marker.image.empty()) {
            litehtml::background_paint bg;
            bg.image = marker.image;
            bg.baseurl = marker.baseurl ? marker.baseurl : "";
            bg.clip_box = bg.origin_box = bg.border_box = marker.pos;
            bg.image_size.width = marker.pos.width;
            bg.image_size.height = marker.pos.height;
            bg.position_x = marker.pos.x;
            bg.position_y = marker.pos.y;
            bg.repeat = litehtml::background_repeat_no_repeat;
            bg.color = litehtml::web_color(0, 0, 0, 0);
            draw_background(hdc, bg);
            return;
        }
        beginDraw(cr);
        setColor(cr, marker.color);
        const litehtml::position& p = marker.pos;
        const double cx = p.x + p.width / 2.0, cy = p.y + p.height / 2.0, r = std::max(1.0, p.width / 2.0);
        switch (marker.marker_type) {
        case litehtml::list_style_type_circle:
            cairo_new_path(cr);
            // Half the line's width is taken off the radius, so the outer edge of the ring ends at
            // r like the filled disc.
            cairo_arc(cr, cx, cy, r - 0.5, 0, 2 * M_PI);
            cairo_set_line_width(cr, 1);
            cairo_stroke(cr);
            break;
        case litehtml::list_style_type_square:
            cairo_rectangle(cr, p.x, p.y, p.width, p.height);
            cairo_fill(cr);
            break;
        case litehtml::list_style_type_none: break;
        // The other types that reach this are drawn as a filled disc.
        default:
            cairo_new_path(cr);
            cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
            cairo_fill(cr);
            break;
        }
        cairo_restore(cr);
    }

    void load_image(const char* src, const char* baseurl, bool) override {
        const std::string url = resolve(src, baseurl);
        // An address used many times on a page is asked for once, whether it is still loading, has
        // arrived or has failed.
        if (url.empty() || pictures_.count(url)) return;
        // Reading through the brackets makes the empty entry, without which pictureArrived() would
        // refuse the picture.
        pictures_[url];
        pictureOrder_.push_back(url);
        // Only pictures on the web: a page never reads this device's files.
        if (!isWebScheme(url) || !source_) {
            // This takes in "data:" and "file:" addresses and pages without a source: the entry
            // stays, so the address is not tried again.
            pictures_[url].failed = true;
            return;
        }
        source_->loadPicture(url);
    }

    void get_image_size(const char* src, const char* baseurl, litehtml::size& sz) override {
        // A picture still on its way measures 0 by 0. When it comes, the page needs another layout
        // to give it its own size.
        sz.width = sz.height = 0;
        const Picture* p = picture(resolve(src, baseurl));
        if (p && p->image) {
            sz.width = p->image->width;
            sz.height = p->image->height;
        }
    }

    // The clips are narrowed first, to the rounded border box and then to the clip box. Colour
    // comes next and the picture over it, both inside the same clips.
    void draw_background(litehtml::uint_ptr hdc, const litehtml::background_paint& bg) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        beginDraw(cr);
        // A picture of an <img> comes without its border box.
        if (bg.border_box.width > 0 && bg.border_box.height > 0) {
            roundedPath(cr, bg.border_box, bg.border_radius);
            cairo_clip(cr);
        }
        cairo_rectangle(cr, bg.clip_box.x, bg.clip_box.y, bg.clip_box.width, bg.clip_box.height);
        cairo_clip(cr);
        if (bg.color.alpha > 0) {
            setColor(cr, bg.color);
            cairo_paint(cr);
        }
        const Picture* p = bg.image.empty() ? nullptr : picture(resolve(bg.image.c_str(), bg.baseurl.c_str()));
        // Gives the reference below something to refer to when there is no picture, so the surface
        // is not copied at each draw.
        const render::SurfacePtr none;
        const render::SurfacePtr& picture = p ? p->cairoSurface() : none;
        cairo_surface_t* s = picture.get();
        const bool once = bg.repeat == litehtml::background_repeat_no_repeat;
        // A picture shown once is made at the size it takes on the device and only copied
        // in later frames (a frame scaling it through cairo's filter pays for every pixel).
        if (s && once && bg.image_size.width > 0 && bg.image_size.height > 0 &&
            render::drawPicture(cr, picture,
                                ui::Rect(bg.position_x, bg.position_y, bg.image_size.width, bg.image_size.height),
                                asking_)) {
            cairo_restore(cr);
            return;
        }
        // Reached by a repeating picture and by a single one that drawPicture() did not take.
        if (s && bg.image_size.width > 0 && bg.image_size.height > 0) {
            const double sw = cairo_image_surface_get_width(s), sh = cairo_image_surface_get_height(s);
            const double w = bg.image_size.width, h = bg.image_size.height;
            // A picture that repeats along one side only stays in its band on the other.
            if (bg.repeat == litehtml::background_repeat_repeat_x ||
                bg.repeat == litehtml::background_repeat_no_repeat) {
                // A picture shown once passes both this test and the next, and the two bands cross
                // in just its own box. One that repeats both ways passes neither.
                cairo_rectangle(cr, -kFar, bg.position_y, 2 * kFar, h);
                cairo_clip(cr);
            }
            if (bg.repeat == litehtml::background_repeat_repeat_y ||
                bg.repeat == litehtml::background_repeat_no_repeat) {
                cairo_rectangle(cr, bg.position_x, -kFar, w, 2 * kFar);
                cairo_clip(cr);
            }
            cairo_translate(cr, bg.position_x, bg.position_y);
            // The pattern is in the surface's own pixels: a surface 200 wide shown 50 wide is
            // scaled by 0.25, and each repeat is then 50 wide as well.
            cairo_scale(cr, w / sw, h / sh);
            cairo_pattern_t* pattern = cairo_pattern_create_for_surface(s);
            // Padding repeats the edge pixels outwards, so the filter does not blend the rim with
            // transparency. The two bands above keep that padding from showing outside the
            // picture.
            cairo_pattern_set_extend(
                pattern, bg.repeat == litehtml::background_repeat_no_repeat ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_REPEAT);
            cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
            cairo_set_source(cr, pattern);
            cairo_paint(cr);
            cairo_pattern_destroy(pattern);
        }
        cairo_restore(cr);
    }

    void draw_borders(litehtml::uint_ptr hdc, const litehtml::borders& borders, const litehtml::position& pos,
                      bool) override {
        auto* cr = reinterpret_cast<cairo_t*>(hdc);
        beginDraw(cr);
        // Handles the four sides in two ways: sides that are alike and are rounded or not plain
        // solid become one stroked line, and the others are filled one by one.
        const litehtml::border* sides[4] = {&borders.top, &borders.right, &borders.bottom, &borders.left};
        auto shown = [](const litehtml::border& b) {
            return b.width > 0 && b.style != litehtml::border_style_none && b.style != litehtml::border_style_hidden &&
                   b.color.alpha > 0;
        };
        auto dash = [&](const litehtml::border& b) {
            if (b.style == litehtml::border_style_dotted) {
                // A dash list of one number is used for the line and the gap alike: a dotted
                // border 2 wide has marks and gaps of 2, a dashed one of 6.
                const double d[] = {static_cast<double>(b.width)};
                cairo_set_dash(cr, d, 1, 0);
            } else if (b.style == litehtml::border_style_dashed) {
                const double d[] = {3.0 * b.width};
                cairo_set_dash(cr, d, 1, 0);
            } else {
                cairo_set_dash(cr, nullptr, 0, 0);
            }
        };
        // Only when width, style and colour agree on all four sides can a single stroke stand for
        // them.
        const bool same = std::all_of(std::begin(sides), std::end(sides), [&](const litehtml::border* b) {
            const litehtml::web_color &c = b->color, &t = borders.top.color;
            return b->width == borders.top.width && b->style == borders.top.style && c.red == t.red &&
                   c.green == t.green && c.blue == t.blue && c.alpha == t.alpha;
        });
        const litehtml::border_radiuses& r = borders.radius;
        const bool round = r.top_left_x > 0 || r.top_right_x > 0 || r.bottom_left_x > 0 || r.bottom_right_x > 0;
        if (same && shown(borders.top) && (round || borders.top.style != litehtml::border_style_solid)) {
            // One line all round, along the middle of the border.
            const double w = borders.top.width;
            // A stroke spreads half its width to each side of the path, so the path is set in by
            // that half: a border of 4 round a box 100 wide runs 2 inside it and is 96 wide.
            litehtml::position mid(static_cast<int>(pos.x + w / 2), static_cast<int>(pos.y + w / 2),
                                   static_cast<int>(pos.width - w), static_cast<int>(pos.height - w));
            roundedPath(cr, mid, r);
            setColor(cr, borders.top.color);
            cairo_set_line_width(cr, w);
            dash(borders.top);
            cairo_stroke(cr);
            cairo_restore(cr);
            return;
        }
        // Each side a trapezoid meeting its neighbours at the corners.
        const double x0 = pos.x, y0 = pos.y, x1 = pos.right(), y1 = pos.bottom();
        const double t = borders.top.width, rr = borders.right.width, b = borders.bottom.width, l = borders.left.width;
        // A side that is not shown is skipped, but its width still shapes its neighbours, whose
        // slanted ends stop where it would have been.
        auto quad = [&](const litehtml::border& side, std::initializer_list<std::pair<double, double>> points) {
            if (!shown(side)) return;
            cairo_new_path(cr);
            for (auto [x, y] : points) cairo_line_to(cr, x, y);
            cairo_close_path(cr);
            setColor(cr, side.color);
            cairo_fill(cr);
        };
        // Each slanted end runs from the outer corner to the inner one, so two colours meet along
        // the corner's diagonal.
        quad(borders.top, {{x0, y0}, {x1, y0}, {x1 - rr, y0 + t}, {x0 + l, y0 + t}});
        quad(borders.right, {{x1, y0}, {x1, y1}, {x1 - rr, y1 - b}, {x1 - rr, y0 + t}});
        quad(borders.bottom, {{x0, y1}, {x1, y1}, {x1 - rr, y1 - b}, {x0 + l, y1 - b}});
        quad(borders.left, {{x0, y0}, {x0, y1}, {x0 + l, y1 - b}, {x0 + l, y0 + t}});
        cairo_restore(cr);
    }

    void set_caption(const char* caption) override { title_ = caption ? caption : ""; }

    void set_base_url(const char* base) override {
        const std::string url = resolve(base, nullptr);
        // A base that is not http or https is ignored and the former one stays. Later relative
        // addresses in the page depend on this.
        if (isWebScheme(url)) base_ = url;
    }

    void link(const std::shared_ptr<litehtml::document>&, const litehtml::element::ptr&) override {}
    void on_anchor_click(const char*, const litehtml::element::ptr&) override {}
    void set_cursor(const char*) override {}

    void transform_text(litehtml::tstring& text, litehtml::text_transform tt) override {
        // ICU knows the case of letters outside ASCII, and the result may be longer than the text:
        // a German sharp s becomes "SS" in upper case.
        icu::UnicodeString u = icu::UnicodeString::fromUTF8(text);
        switch (tt) {
        case litehtml::text_transform_uppercase: u.toUpper(); break;
        case litehtml::text_transform_lowercase: u.toLower(); break;
        case litehtml::text_transform_capitalize:
            if (u.length() > 0) u.replace(0, 1, icu::UnicodeString(u, 0, 1).toUpper());
            break;
        // Returns before the text is cleared, which leaves it as it was.
        case litehtml::text_transform_none: return;
        }
        // toUTF8String() appends, so the old text has to go first.
        text.clear();
        u.toUTF8String(text);
    }

    void import_css(litehtml::tstring& text, const litehtml::tstring& url, litehtml::tstring& baseurl) override {
        const std::string absolute = resolve(url.c_str(), baseurl.c_str());
        auto it = sheets_.find(absolute);
        // Nothing is fetched here. A sheet that was not given to Page::make() leaves both strings
        // untouched.
        if (it == sheets_.end()) return;
        text = it->second;
        // From now on addresses in the sheet resolve against the sheet itself and not against the
        // page.
        baseurl = absolute;
    }

    void set_clip(const litehtml::position& pos, const litehtml::border_radiuses& radius, bool x, bool y) override {
        clips_.push_back(Clip{pos, radius, x, y});
    }
    void del_clip() override {
        // A pop without a matching push is ignored.
        if (!clips_.empty()) clips_.pop_back();
    }

    void get_client_rect(litehtml::position& client) const override {
        client = litehtml::position(0, 0, clientWidth_, clientHeight_);
    }

    std::shared_ptr<litehtml::element> create_element(const char* tag, const litehtml::string_map&,
                                                      const std::shared_ptr<litehtml::document>& doc) override {
        return watchedElement(tag ? tag : "", doc, checks_);
    }

    void get_media_features(litehtml::media_features& media) const override {
        media.type = litehtml::media_type_screen;
        media.width = clientWidth_;
        media.height = clientHeight_;
        media.device_width = deviceWidth_;
        media.device_height = deviceHeight_;
        media.color = 8;
        media.color_index = 256;
        media.monochrome = 0;
        // Matches pt_to_px(), which counts 96 pixels to the inch.
        media.resolution = 96;
    }

    void get_language(litehtml::tstring& language, litehtml::tstring& culture) const override {
        language = "zh";
        culture = "zh-CN";
    }

    // Words and blanks: each CJK character is a word of its own, so lines break between
    // them, and closing punctuation stays with what precedes it.
    void split_text(const char* text, const std::function<void(const char*)>& onWord,
                    const std::function<void(const char*)>& onSpace) override {
        // "Hi 你好。" comes out as "Hi", a blank, "你" and "好。": the blank ends the first word, the
        // second ideograph ends the one before it, and the full stop joins what it follows.
        std::string word, blank;
        bool wordIsCJK = false;
        auto flushWord = [&] {
            if (!word.empty()) onWord(word.c_str());
            word.clear();
            wordIsCJK = false;
        };
        auto flushBlank = [&] {
            if (!blank.empty()) onSpace(blank.c_str());
            blank.clear();
        };
        forEachCodePoint(text, [&](char32_t c) {
            if (isBlank(c)) {
                flushWord();
                // A line feed stands alone (preformatted text breaks there); other blanks run together.
                if (c == '\n') {
                    // Blanks gathered before the line feed go out first, so the order of the text
                    // is kept.
                    flushBlank();
                    onSpace("\n");
                } else {
                    appendUtf8(blank, c);
                }
                return;
            }
            flushBlank();
            // Tested ahead of the ranges below, and without ending the word. After a blank there
            // is no word to join, so the mark begins one.
            if (closesPhrase(c)) {
                appendUtf8(word, c);
                return;
            }
            // wordIsCJK ends an ideograph's word before whatever follows it, closing marks aside,
            // so "中a" is two words. Latin letters in a row pass both tests and stay together.
            if (breaksAround(c) || wordIsCJK) flushWord();
            appendUtf8(word, c);
            if (breaksAround(c)) wordIsCJK = true;
        });
        // At most one of the two holds anything here, as each is emptied when the other starts.
        flushWord();
        flushBlank();
    }
};

// The built-in style sheet is parsed once for each thread and shared by its pages. The context is
// never deleted, so a page may be destroyed at any time without losing it.
litehtml::context& sharedContext() {
    thread_local litehtml::context* context = [] {
        auto* c = new litehtml::context;
        c->load_master_stylesheet(kDefaultStyleSheet);
        return c;
    }();
    return *context;
}

// Elements in document order (depth first), the page's depth being capped.
template <class F>
void walk(const litehtml::element::ptr& el, F&& f) {
    // Parents come before their children. The callback cannot end the walk, so callers that want
    // only the first match keep a flag and do nothing after it.
    if (!el) return;
    f(el);
    const std::size_t n = el->get_children_count();
    for (std::size_t i = 0; i < n; ++i) walk(el->get_child(static_cast<int>(i)), f);
}

const char* tagOf(const litehtml::element::ptr& el) {
    // Gives an empty name in place of null, so callers can compare it with strcmp().
    const char* t = el->get_tagName();
    return t ? t : "";
}

// The first box with room that the element or one of its descendants takes.
std::optional<litehtml::position> firstBox(const litehtml::element::ptr& el) {
    std::optional<litehtml::position> found;
    walk(el, [&](const litehtml::element::ptr& e) {
        if (found) return;
        litehtml::position p = e->get_placement();
        if (p.width > 0 && p.height > 0) found = p;
    });
    return found;
}

std::string collapsedText(const litehtml::element::ptr& el) {
    litehtml::tstring text;
    el->get_text(text);
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (std::isspace(static_cast<unsigned char>(c))) {
            // A blank is only noted here and written just before the next character, so leading
            // and trailing ones vanish: "  Sign \n in " becomes "Sign in".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

}  // namespace

// The page's blocks with the box each one's content covers, so that a frame draws only
// the blocks it shows: the engine walks every element at every draw otherwise.
struct Block {
    // Owned by the document's tree, not by the block. Page::layout() makes the blocks anew.
    litehtml::element* element = nullptr;
    litehtml::position box;  // the block and everything in it, in page pixels
    bool keep = false;       // holds positioned content, which may lie anywhere
    // Only blocks in the normal flow. Floats, inline content and positioned elements have no
    // entry, but their boxes are part of this one's.
    std::vector<Block> children;
};

namespace {

// A table may be hidden as a whole, but cover() does not look for blocks inside it: only block and
// list-item boxes are opened up.
bool isBlockLevel(litehtml::style_display d) {
    return d == litehtml::display_block || d == litehtml::display_list_item || d == litehtml::display_table;
}

// A page may place a box as far as the engine's ints reach (top:-5e20px): a box's sums go
// through 64 bits and are held far inside int, so that its right and bottom still fit.
int held(long long v) {
    // A held x plus a held width is at most 2^30. The widest union then runs from -2^29 to 2^30,
    // which is 1,610,612,736 and still under the 2,147,483,647 an int can hold.
    constexpr long long kFar = 1LL << 29;
    return static_cast<int>(std::clamp(v, -kFar, kFar));
}

void unite(litehtml::position& a, const litehtml::position& b) {
    // A box counts as empty only when it has neither width nor height. Empty ones are left out, or
    // an element without size at the page's corner would stretch the union to there.
    if (b.width <= 0 && b.height <= 0) return;
    if (a.width <= 0 && a.height <= 0) {
        a = b;
        return;
    }
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
    a = litehtml::position(x0, y0, x1 - x0, y1 - y0);
}

// The box an element and its descendants cover (page pixels), its blocks gathered in
// `block` when it is a block that holds blocks.
litehtml::position cover(litehtml::element& el, int ox, int oy, Block* block, bool& positioned) {
    // An element's position is that of its content box, relative to its parent's content box. ox
    // and oy are the parent's on the page, and x and y are passed down in turn.
    const litehtml::position& own = el.get_position();
    const int x = held(static_cast<long long>(ox) + own.x), y = held(static_cast<long long>(oy) + own.y);
    // Goes from the content box out to the border: content at 20 with a padding of 10 and a border
    // of 2 starts at 8, and the box is 24 wider than its content if both sides have the same.
    litehtml::position box(held(static_cast<long long>(x) - el.padding_left() - el.border_left()),
                           held(static_cast<long long>(y) - el.padding_top() - el.border_top()),
                           held(static_cast<long long>(own.width) + el.padding_left() + el.padding_right() +
                                el.border_left() + el.border_right()),
                           held(static_cast<long long>(own.height) + el.padding_top() + el.padding_bottom() +
                                el.border_top() + el.border_bottom()));
    if (el.is_positioned()) positioned = true;
    const bool holdsBlocks = block && (el.get_display() == litehtml::display_block ||
                                       el.get_display() == litehtml::display_list_item);
    const std::size_t n = el.get_children_count();
    for (std::size_t i = 0; i < n; ++i) {
        litehtml::element::ptr child = el.get_child(static_cast<int>(i));
        if (!child) continue;
        // Only such children can be left out on their own. Others are measured with a null block,
        // so all below them counts towards this block's box.
        const bool inFlow = holdsBlocks && isBlockLevel(child->get_display()) &&
                            child->get_float() == litehtml::float_none && !child->is_positioned();
        if (inFlow) {
            Block sub;
            sub.element = child.get();
            bool subPositioned = false;
            sub.box = cover(*child, x, y, &sub, subPositioned);
            // The flag also rises to the parent, so each block around positioned content is kept
            // too; hiding an outer one would hide that content with it.
            sub.keep = subPositioned;
            positioned = positioned || subPositioned;
            unite(box, sub.box);
            block->children.push_back(std::move(sub));
        } else {
            // The caller's own flag is passed on here, so positioned content inside inline or
            // floating children marks the block that holds them.
            unite(box, cover(*child, x, y, nullptr, positioned));
        }
    }
    return box;
}

bool intersects(const litehtml::position& a, const litehtml::position& b) {
    // Boxes that only share an edge do not meet: one ending at 100 and one starting at 100 are
    // apart.
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

// Hides the blocks outside the clip for one draw; `hidden` lists them to show again.
void hideOutside(const Block& block, const litehtml::position& clip, std::vector<litehtml::element*>& hidden) {
    for (const Block& child : block.children) {
        // Such a block is drawn whole, and its children are not looked at either.
        if (child.keep) continue;
        if (!intersects(child.box, clip)) {
            // An element that is already skipped is not listed, so paint() shows again only those
            // it hid itself.
            if (!child.element->skip()) {
                child.element->skip(true);
                hidden.push_back(child.element);
            }
        } else {
            // A block partly in view is drawn, but those inside it that are out of view can still
            // be hidden.
            hideOutside(child, clip, hidden);
        }
    }
}

}  // namespace

struct Page::Impl {
    // Stands before the document so that it is destroyed after it: the elements hold references
    // into the container, and the engine calls it while the document goes away.
    std::unique_ptr<Container> container;
    litehtml::document::ptr document;
    // The lower-cased content of the page's first viewport meta tag, kept as text because its
    // width depends on the view given to layout().
    std::optional<std::string> viewport;
    Block blocks;
};

std::string schemeOf(const std::string& url) {
    std::string scheme;
    for (char c : url) {
        if (c == ':') return lower(scheme);
        // A character that no scheme may hold ends the search, so the colon in "page?t=1:2" or
        // "/a:b" is not taken for a scheme's end.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') break;
        scheme += c;
    }
    return {};
}

namespace {

// The path of an address without its "." and ".." segments ("/a/b/../c" is "/a/c").
std::string withoutDotSegments(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const std::size_t start = url.find('/', scheme + 3);
    if (start == std::string::npos) return url;
    // npos is the largest value, so min() picks the "?" or "#" that comes first, or npos when
    // there is neither. What follows is put back unchanged.
    const std::size_t end = std::min(url.find('?', start), url.find('#', start));
    const std::string path = url.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // Most addresses leave here. A name such as "/.config" passes the test but is kept below, as
    // only whole "." and ".." segments are dropped.
    if (path.find("/.") == std::string::npos) return url;
    std::vector<std::string> kept;
    std::size_t i = 1;
    bool trailing = false;
    // The "<=" lets the empty segment after a last slash count, so "/a/./b/" keeps its final
    // slash.
    while (i <= path.size()) {
        std::size_t slash = path.find('/', i);
        if (slash == std::string::npos) slash = path.size();
        const std::string segment = path.substr(i, slash - i);
        // Remembered for the last segment: "/a/b/.." names a folder and becomes "/a/", not "/a".
        trailing = segment == "." || segment == "..";
        if (segment == "..") {
            // A ".." above the root has nothing to remove and is dropped.
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        i = slash + 1;
    }
    std::string out;
    for (const auto& segment : kept) out += "/" + segment;
    if (trailing || out.empty()) out += "/";
    return url.substr(0, start) + out + (end == std::string::npos ? "" : url.substr(end));
}

}  // namespace

std::string resolveURL(const std::string& base, const std::string& ref) {
    std::string r = ref;
    // Blanks around an address and tabs or line feeds inside it do not count.
    r.erase(std::remove_if(r.begin(), r.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }), r.end());
    while (!r.empty() && r.back() == ' ') r.pop_back();
    r.erase(0, r.find_first_not_of(' '));
    // The order of the tests matters: an empty reference means the base itself, one with its own
    // scheme is returned as it stands, and only then is a base needed. Without one the result is
    // empty, which callers take for no address.
    if (r.empty()) return base;
    if (!schemeOf(r).empty()) return r;
    if (base.empty()) return {};
    return withoutDotSegments(litehtml::resolve(litehtml::url(base), litehtml::url(r)).string());
}

namespace {

// The budget that the page's elements and container ask while it is in use.
class UsingBudget {
public:
    // Without a given budget its own default one is used, which counts from this point on.
    UsingBudget(Checks& checks, Budget* given) : checks_(checks), budget_(given ? *given : own_) {
        checks_.budget = &budget_;
    }
    // The budget may live no longer than this object, so the pointer to it must not stay behind in
    // the container.
    ~UsingBudget() { checks_.budget = nullptr; }
    UsingBudget(const UsingBudget&) = delete;
    UsingBudget& operator=(const UsingBudget&) = delete;
    // The error of work that went over the budget (or was cancelled).
    std::optional<ui::Error> error() const {
        if (!budget_.stopped()) return std::nullopt;
        // Cancelled work has no reason of its own and is reported as a page that cannot be shown.
        return pageError(budget_.reason().value_or(kPageContentNotShown));
    }

private:
    Checks& checks_;
    Budget own_;
    Budget& budget_;
};

}  // namespace

std::variant<std::unique_ptr<Page>, ui::Error> Page::make(const std::string& html, const std::string& url,
                                                          PictureSource* pictures,
                                                          const std::map<std::string, std::string>& styleSheets,
                                                          const PageSurvey* surveyed, Budget* budget) {
    // The cheap test of the length comes before the survey reads the markup, and all the caps come
    // before the engine sees the page.
    if (html.size() > kMaxDocumentBytes) return pageError(kPageTooLarge);
    std::optional<PageSurvey> own;
    if (!surveyed) own = surveyPage(html);
    const PageSurvey& survey = surveyed ? *surveyed : *own;
    if (survey.error) return *survey.error;
    // The cap is for all the given sheets together, not for each one.
    std::size_t rules = 0;
    for (const auto& [address, text] : styleSheets) rules += countStyleRules(text);
    if (rules > kMaxStyleRules) return pageError(kPageTooManyStyleRules);
    auto impl = std::make_unique<Impl>();
    impl->container = std::make_unique<Container>(url, pictures, styleSheets);
    // Declared after impl, so it goes first when an error returns. On success the Page owns the
    // same container by then, and clearing the budget still reaches it.
    UsingBudget using_(impl->container->checks_, budget);
    // The engine throws on some malformed style (an "@media (," reads past an empty string);
    // such a page fails like any other it cannot show.
    try {
        const char* text = html.c_str();
        // Stands outside the if because text may point into it until the engine has read the page.
        std::string fixed;
        if (!survey.fixes.empty()) {
            fixed = withFixes(html, survey.fixes);
            text = fixed.c_str();
        }
        impl->document = litehtml::document::createFromUTF8(text, impl->container.get(), &sharedContext());
    } catch (const std::exception&) {
        return pageError(kPageContentNotShown);
    }
    // Asked before the test for a missing document, so a page that was stopped reports why.
    if (auto error = using_.error()) return *error;
    if (!impl->document) return pageError(kPageContentNotShown);
    walk(impl->document->root(), [&](const litehtml::element::ptr& el) {
        // The first viewport tag that has a content is used and later ones are ignored.
        if (impl->viewport || std::strcmp(tagOf(el), "meta") != 0) return;
        const char* name = el->get_attr("name");
        const char* content = el->get_attr("content");
        if (name && content && lower(name) == "viewport") impl->viewport = lower(content);
    });
    return std::unique_ptr<Page>(new Page(std::move(impl)));
}

Page::Page(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Page::~Page() = default;

namespace {

// The width a viewport's text ("width=device-width, initial-scale=1") lays the page out at.
std::optional<double> viewportWidth(const std::string& text, double deviceWidth) {
    // With a device 375 wide, "width=device-width" gives 375, "initial-scale=0.5" alone gives 375
    // / 0.5 = 750, and "width=100" is raised to 200. Of repeated items the last one counts.
    std::optional<double> width, scale;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t end = text.find_first_of(",;", i);
        if (end == std::string::npos) end = text.size();
        std::string item = text.substr(i, end - i);
        // Blanks are dropped so that "width = 600" reads like "width=600". The text has to be in
        // lower case already, as Page::make() stores it.
        item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
        const std::size_t eq = item.find('=');
        if (eq != std::string::npos) {
            const std::string key = item.substr(0, eq), value = item.substr(eq + 1);
            // Text that is no number reads as 0, which counts as not given below, so the scale or
            // the default width is used.
            const double number = std::atof(value.c_str());
            if (key == "width") width = value == "device-width" ? deviceWidth : number;
            if (key == "initial-scale" && number > 0) scale = number;
        }
        i = end + 1;
    }
    // A width wins over a scale. The limits keep the layout from being absurdly narrow or wide and
    // its width from rounding to 0.
    if (width && *width > 0) return std::clamp(*width, 200.0, 10000.0);
    if (scale) return std::clamp(deviceWidth / *scale, 200.0, 10000.0);
    return std::nullopt;
}

}  // namespace

namespace {

// What a laid-out page's root paints opaque with its own ground (its background, the body's
// carried up to it), in the view's points: none unless the root is shown and its ground is
// an opaque colour with square corners. Its content box is the least the ground covers,
// whichever box the ground is cut to.
std::optional<ui::Rect> groundOf(const litehtml::element::ptr& root, double zoom) {
    const litehtml::background* bg = root && root->is_visible() ? root->get_background(false) : nullptr;
    // The colour has to be fully opaque, or what lies under the page would show through.
    if (!bg || bg->m_color.alpha != 255) return std::nullopt;
    // The ground is cut to the root's own round corners.
    for (const char* corner :
         {"border-top-left-radius-x", "border-top-left-radius-y", "border-top-right-radius-x",
          "border-top-right-radius-y", "border-bottom-right-radius-x", "border-bottom-right-radius-y",
          "border-bottom-left-radius-x", "border-bottom-left-radius-y"})
        if (const char* radius = root->get_style_property(corner, false, nullptr);
            radius && std::strtod(radius, nullptr) != 0)
            return std::nullopt;
    const litehtml::position box = root->get_placement();
    return ui::Rect(box.x * zoom, box.y * zoom, box.width * zoom, box.height * zoom);
}

}  // namespace

std::optional<ui::Error> Page::layout(ui::Size view, bool scalesPageToFit, Budget* budget) {
    view_ = view;
    scales_ = scalesPageToFit;
    // A view without width counts as one point wide, so neither the layout width nor the zoom
    // becomes 0.
    const double viewWidth = std::max(1.0, view.width);
    double width = viewWidth;
    if (scalesPageToFit) {
        width = kDefaultLayoutWidth;
        if (impl_->viewport)
            if (auto w = viewportWidth(*impl_->viewport, viewWidth)) width = *w;
    }
    layoutWidth_ = static_cast<int>(std::lround(width));
    Container& c = *impl_->container;
    // Points per page pixel: a view of 490 by 600 with a layout width of 980 has a zoom of 0.5,
    // and the page sees a window 1200 pixels high.
    double zoom = scalesPageToFit ? viewWidth / layoutWidth_ : 1.0;
    // These have to be set before media_changed(), which makes the engine ask for them again
    // through get_media_features().
    c.clientWidth_ = layoutWidth_;
    c.clientHeight_ = static_cast<int>(std::lround(view.height / zoom));
    c.deviceWidth_ = static_cast<int>(std::lround(view.width));
    c.deviceHeight_ = static_cast<int>(std::lround(view.height));
    // Cleared first, so that a layout that fails does not leave the ground of an earlier one
    // behind.
    ground_.reset();
    {
        // The inner scope ends the budget with the engine's work; what follows runs without one.
        UsingBudget using_(c.checks_, budget);
        impl_->document->media_changed();
        impl_->document->render(layoutWidth_);
        if (auto error = using_.error()) return error;
    }
    // A page wider than it was laid out for is shown whole.
    if (scalesPageToFit && impl_->document->width() > layoutWidth_) zoom = viewWidth / impl_->document->width();
    // Set only once the page's real width is known: laid out at 980 in a view of 490 but 1400
    // wide, it goes from 0.5 down to 0.35.
    zoom_ = zoom;
    ground_ = groundOf(impl_->document->root(), zoom_);
    // Boxes of an earlier layout would hide the wrong blocks, so the tree is started afresh.
    impl_->blocks = Block{};
    bool positioned = false;
    if (auto root = impl_->document->root()) {
        impl_->blocks.element = root.get();
        impl_->blocks.box = cover(*root, 0, 0, &impl_->blocks, positioned);
    }
    return std::nullopt;
}

ui::Size Page::contentSize() const {
    // In the view's points, and never narrower than the layout, even if the page's content is.
    const double w = std::max(layoutWidth_, impl_->document->width()) * zoom_;
    const double h = std::max(0, impl_->document->height()) * zoom_;
    return ui::Size{w, h};
}

void Page::paint(cairo_t* cr, ui::Rect visible, bool asking) const {
    // paint() is const but changes state in the container and skip flags in the elements, so two
    // paints of one page must not overlap.
    impl_->container->asking_ = asking;
    cairo_save(cr);
    cairo_scale(cr, zoom_, zoom_);
    // The visible part in whole page pixels, with room to spare for rounding: 10.5 with a width of
    // 100 at zoom 1 becomes 9 with a width of 102, which reaches 111.
    const litehtml::position clip(static_cast<int>(std::floor(visible.x() / zoom_)) - 1,
                                  static_cast<int>(std::floor(visible.y() / zoom_)) - 1,
                                  static_cast<int>(std::ceil(visible.width() / zoom_)) + 2,
                                  static_cast<int>(std::ceil(visible.height() / zoom_)) + 2);
    cairo_rectangle(cr, clip.x, clip.y, clip.width, clip.height);
    cairo_clip(cr);
    // A clip left from an earlier draw would cut this whole frame.
    impl_->container->clips_.clear();
    std::vector<litehtml::element*> hidden;
    hideOutside(impl_->blocks, clip, hidden);
    impl_->document->draw(reinterpret_cast<litehtml::uint_ptr>(cr), 0, 0, &clip);
    // Without this the blocks would stay hidden in later frames, since hideOutside() only ever
    // hides.
    for (litehtml::element* el : hidden) el->skip(false);
    cairo_restore(cr);
}

bool Page::paintsItsGround(ui::Rect visible) const {
    // True only when the ground covers the whole visible part. Before a successful layout there is
    // no ground and the answer is false.
    return ground_ && ground_->minX() <= visible.minX() && ground_->minY() <= visible.minY() &&
           ground_->maxX() >= visible.maxX() && ground_->maxY() >= visible.maxY();
}

// True only when there is a new picture to show. A failed one, one the page did not ask for and
// the same image once more give false.
bool Page::pictureArrived(const std::string& url, net::ImagePtr image) {
    auto& pictures = impl_->container->pictures_;
    auto it = pictures.find(url);
    if (it == pictures.end()) return false;
    // One side is widened before multiplying, as the product of two ints may not fit an int: 65536
    // by 65536 is 2^32.
    if (image && (!image->hasPixels() || static_cast<long long>(image->width) * image->height > kMaxPicturePixels))
        image = nullptr;
    if (image && image == it->second.image) return false;
    it->second.image = image;
    // cairoSurface() keeps a surface once it is made, so the old picture would go on being drawn.
    it->second.surface.reset();
    it->second.failed = !image;
    return image != nullptr;
}

std::vector<std::string> Page::pictureURLs() const { return impl_->container->pictureOrder_; }

const std::string& Page::title() const { return impl_->container->title_; }

std::optional<std::string> Page::linkAt(ui::Point p) const {
    // From the view's points to page pixels, the reverse of the scaling in paint().
    const int x = static_cast<int>(std::floor(p.x / zoom_)), y = static_cast<int>(std::floor(p.y / zoom_));
    litehtml::element::ptr el = impl_->document->root()->get_element_by_point(x, y, x, y);
    // The element hit is often text or a tag inside the link, so the search climbs to its parents.
    // An anchor without href is passed over.
    for (; el; el = el->parent()) {
        if (std::strcmp(tagOf(el), "a") != 0) continue;
        const char* href = el->get_attr("href");
        if (!href) continue;
        // Addresses that carry a scheme come back as the page wrote them, so "mailto:" and the
        // like can be returned too.
        std::string url = resolveURL(impl_->container->base_, href);
        if (!url.empty()) return url;
    }
    return std::nullopt;
}

std::vector<ui::Rect> Page::linksShowing(const std::string& text) const {
    std::vector<ui::Rect> out;
    walk(impl_->document->root(), [&](const litehtml::element::ptr& el) {
        // The whole text has to match, letter case included, with runs of blanks in the link
        // counted as one.
        if (std::strcmp(tagOf(el), "a") != 0 || !el->get_attr("href") || collapsedText(el) != text) return;
        // One rectangle for each link, that of its first box with room; a link that takes no room
        // is left out.
        if (auto box = firstBox(el))
            out.push_back(ui::Rect(box->x * zoom_, box->y * zoom_, box->width * zoom_, box->height * zoom_));
    });
    return out;
}

std::optional<ui::Point> Page::anchorPosition(const std::string& fragment) const {
    if (fragment.empty()) return std::nullopt;
    std::optional<ui::Point> out;
    walk(impl_->document->root(), [&](const litehtml::element::ptr& el) {
        if (out) return;
        const char* id = el->get_attr("id");
        const char* name = std::strcmp(tagOf(el), "a") == 0 ? el->get_attr("name") : nullptr;
        // An id on any element or a name on an anchor will do, compared exactly. The first in
        // document order wins.
        if ((id && fragment == id) || (name && fragment == name)) {
            litehtml::position p = el->get_placement();
            // An empty anchor has no box of its own, so the first one inside it is taken. If there
            // is none, the anchor's own place is used as it is.
            if (p.width <= 0 && p.height <= 0)
                if (auto box = firstBox(el)) p = *box;
            out = ui::Point{p.x * zoom_, p.y * zoom_};
        }
    });
    return out;
}

}  // namespace web

#undef CAMPUS_WEB_ASAN

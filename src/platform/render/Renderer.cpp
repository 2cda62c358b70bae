#include "platform/render/Renderer.h"

#include <cairo.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <fstream>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/image/ImageCodec.h"
#include "platform/map/MapView.h"
#include "platform/render/ContentPainters.h"
#include "platform/render/Fonts.h"
#include "platform/render/Layout.h"
#include "platform/render/PictureFiles.h"
#include "platform/render/PreparedPictures.h"
#include "platform/render/TreePainter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageSwitch.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/RichTextLabel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "platform/ui/Toolbar.h"

namespace render {

namespace {

std::vector<ContentPainter>& contentPainters() {
    static std::vector<ContentPainter> painters;
    return painters;
}

}  // namespace

void addContentPainter(ContentPainter painter) { contentPainters().push_back(std::move(painter)); }

namespace detail {

namespace {

constexpr double kGroupMargin = 4;  // points

ui::Rect unite(ui::Rect a, ui::Rect b) {
    const double x0 = std::min(a.minX(), b.minX()), y0 = std::min(a.minY(), b.minY());
    return ui::Rect(x0, y0, std::max(a.maxX(), b.maxX()) - x0, std::max(a.maxY(), b.maxY()) - y0);
}

std::optional<ui::Rect> drawnExtent(const ui::View& v, int depth = 0);

// Tells `each` where every shown subview of `v` draws with its own subviews (measured at
// `depth`), in `v`'s own coordinates (its frame's origin at 0, 0), until `each` answers
// false; false when `each` did, or a turned subview or a deep tree makes a place unknown.
template <typename Each>
bool eachSubviewExtent(const ui::View& v, int depth, Each each) {
    const ui::Rect b = v.bounds();
    for (const auto& sub : v.subviews()) {
        if (!sub || sub->isHidden() || sub->alpha() <= 0) continue;
        if (!sub->transform().isIdentity()) return false;
        const auto inner = drawnExtent(*sub, depth);
        if (!inner) return false;
        const ui::Rect f = sub->frame();
        if (!each(ui::Rect(inner->x() + f.x() - b.x(), inner->y() + f.y() - b.y(), inner->width(), inner->height())))
            return false;
    }
    return true;
}

// Where the view and its subviews draw, in the view's own coordinates (its frame's origin at
// 0, 0); none when a turned subview or a deep tree makes it unknown.
std::optional<ui::Rect> drawnExtent(const ui::View& v, int depth) {
    const ui::Rect own(0, 0, v.frame().width(), v.frame().height());
    // Subviews are cut to a clipping view's bounds; a text field keeps its side views inside.
    if (v.clipsToBounds() || dynamic_cast<const ui::TextField*>(&v)) return own;
    if (depth > 12) return std::nullopt;
    ui::Rect extent = own;
    const bool known = eachSubviewExtent(v, depth + 1, [&](ui::Rect drawn) {
        extent = unite(extent, drawn);
        return true;
    });
    if (!known) return std::nullopt;
    return extent;
}

// Whether nothing the subviews of a view with rounded corners draw reaches into a corner's
// square: a plain rectangle then cuts them as the rounded one would, and far more cheaply
// (cairo masks every operation under a curved clip).
bool subviewsClearOfCorners(const ui::View& v, ui::Rect local, double radius) {
    if (dynamic_cast<const ui::TextField*>(&v)) return false;  // side views are placed apart
    radius = std::min({radius, local.width() / 2, local.height() / 2});
    const ui::Rect corners[] = {ui::Rect(0, 0, radius, radius), ui::Rect(local.width() - radius, 0, radius, radius),
                                ui::Rect(0, local.height() - radius, radius, radius),
                                ui::Rect(local.width() - radius, local.height() - radius, radius, radius)};
    return eachSubviewExtent(v, 0, [&](ui::Rect drawn) {
        return std::none_of(std::begin(corners), std::end(corners),
                            [&](const ui::Rect& corner) { return !drawn.intersection(corner).isEmpty(); });
    });
}

}  // namespace

void TreePainter::drawView(ui::View& v, std::optional<ui::Point> origin) {
    if (v.isHidden() || v.alpha() <= 0) return;
    cairo_t* cr = p_.cr();
    ui::Rect f = v.frame();
    ui::Point o = origin.value_or(f.origin);
    double w = f.width(), h = f.height();
    cairo_save(cr);
    cairo_translate(cr, o.x, o.y);
    ui::AffineTransform t = v.transform();
    if (!t.isIdentity()) {
        // The phone turns a view about its centre.
        cairo_translate(cr, w / 2, h / 2);
        cairo_matrix_t m;
        cairo_matrix_init(&m, t.a, t.b, t.c, t.d, t.tx, t.ty);
        cairo_transform(cr, &m);
        cairo_translate(cr, -w / 2, -h / 2);
    }
    // A view that cuts what it draws to its bounds and lies wholly outside the clip (a
    // scrolled-away page, the rows past a list's end) draws nothing: its whole tree is
    // passed over rather than laid out in glyphs and pictures that cairo then throws away.
    // So does a plain label, whose lines stand out of its box by at most half a line (one
    // line in a box too low for it) and its shadow's offset.
    double reach = v.clipsToBounds() ? kGroupMargin : -1;
    if (reach < 0 && typeid(v) == typeid(ui::Label) && v.subviews().empty()) {
        const auto& label = static_cast<const ui::Label&>(v);
        reach = kGroupMargin + ui::TextMetrics::lineHeight(label.font()) + std::abs(label.shadowOffset().width) +
                std::abs(label.shadowOffset().height);
    }
    if (reach >= 0) {
        double x0, y0, x1, y1;
        cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
        const ui::Rect drawn(-reach, -reach, w + 2 * reach, h + 2 * reach);
        if (drawn.intersection(ui::Rect(x0, y0, x1 - x0, y1 - y0)).isEmpty()) {
            cairo_restore(cr);
            return;
        }
    }
    // What views drawn later lay over it is not drawn.
    const Verdict* verdict = occlusion_ ? occlusion_->verdict(v, cr) : nullptr;
    if (verdict && verdict->drawn.part == Shown::Part::None) {
        cairo_restore(cr);
        return;
    }
    if (verdict) Occlusion::clipTo(cr, verdict->drawn);
    // A plain view of one colour (a dimming cover) lays its colour over at its alpha
    // directly; anything more is drawn into a translucent layer.
    const bool plainCover = v.alpha() < 1 && typeid(v) == typeid(ui::View) && v.subviews().empty() &&
                            std::as_const(v).layer().borderWidth <= 0;
    bool group = v.alpha() < 1 && !plainCover;
    if (group) {
        // The translucent layer need only be as large as what the view and its subviews draw
        // (a little more for a stroke or a shadow), not the whole canvas.
        if (const auto extent = drawnExtent(v)) {
            cairo_rectangle(cr, extent->x() - kGroupMargin, extent->y() - kGroupMargin,
                            extent->width() + 2 * kGroupMargin, extent->height() + 2 * kGroupMargin);
            cairo_clip(cr);
        }
        cairo_push_group(cr);
    }

    ui::Rect local(0, 0, w, h);
    const ui::Layer& layer = std::as_const(v).layer();
    if (auto bg = v.backgroundColor()) {
        if (plainCover) bg->alpha *= v.alpha();
        Occlusion::paintShown(cr, verdict ? verdict->background : Shown{},
                              [&] { p_.fillRect(local, *bg, layer.cornerRadius); });
    }
    const ui::Rect b = v.bounds();
    const bool rounded = v.clipsToBounds() && layer.cornerRadius > 0;
    // The view's own drawing keeps its rounded corners; its subviews, when none reaches a
    // corner, are cut by the plain rectangle.
    const bool plainForSubviews = rounded && subviewsClearOfCorners(v, local, layer.cornerRadius);
    auto inside = [&](double radius, auto&& draw) {
        cairo_save(cr);
        if (v.clipsToBounds()) {
            p_.roundedRectPath(local, radius);
            cairo_clip(cr);
        }
        cairo_translate(cr, -b.x(), -b.y());
        draw();
        cairo_restore(cr);
    };
    auto drawSubviews = [&] {
        auto subs = v.subviews();
        for (const auto& sub : subs) {
            std::optional<ui::Point> at;
            if (sub && placeSubview(v, *sub, at)) drawView(*sub, at);
        }
    };
    if (plainForSubviews) {
        inside(layer.cornerRadius, [&] { drawContent(v, b); });
        inside(0, drawSubviews);
        inside(layer.cornerRadius, [&] { drawOverContent(v, b); });
    } else {
        inside(layer.cornerRadius, [&] {
            drawContent(v, b);
            drawSubviews();
            drawOverContent(v, b);
        });
    }
    // The border lies inside the bounds, its outer edge on the rounded outline: it needs no
    // cut (under one its edge pixels' cover would count twice).
    if (layer.borderWidth > 0) p_.strokeRect(local, layer.borderColor, layer.borderWidth, layer.cornerRadius);

    if (group) {
        cairo_pop_group_to_source(cr);
        cairo_paint_with_alpha(cr, v.alpha());
    }
    cairo_restore(cr);
}

void TreePainter::drawContent(ui::View& v, ui::Rect b) {
    if (auto* l = dynamic_cast<ui::Label*>(&v)) return drawLabel(*l, b);
    if (auto* rl = dynamic_cast<ui::RichTextLabel*>(&v)) return drawRichTextLabel(*rl, b);
    if (auto* iv = dynamic_cast<ui::ImageView*>(&v)) {
        if (auto img = iv->currentImage()) p_.drawImage(img, b, iv->contentMode());
        return;
    }
    if (auto* bt = dynamic_cast<ui::Button*>(&v)) {
        if (auto bg = bt->currentBackgroundImage()) p_.drawImage(bg, b);
        return;
    }
    if (auto* tf = dynamic_cast<ui::TextField*>(&v)) return drawTextField(*tf, b);
    if (auto* tv = dynamic_cast<ui::TextView*>(&v)) return drawTextView(*tv, b);
    if (auto* sw = dynamic_cast<ui::Switch*>(&v)) return drawSwitch(*sw, b);
    if (auto* sw = dynamic_cast<ui::ImageSwitch*>(&v)) return drawImageSwitch(*sw, b);
    if (auto* dp = dynamic_cast<ui::DatePicker*>(&v)) return drawDatePicker(*dp, b);
    if (auto* pv = dynamic_cast<ui::PickerView*>(&v)) return drawPickerView(*pv, b);
    if (auto* sc = dynamic_cast<ui::SegmentedControl*>(&v)) return drawSegmentedControl(*sc, b);
    if (auto* pc = dynamic_cast<ui::PageControl*>(&v)) return drawPageControl(*pc, b);
    if (auto* ai = dynamic_cast<ui::ActivityIndicatorView*>(&v)) return drawActivityIndicator(*ai, b);
    if (auto* hud = dynamic_cast<ui::ProgressHUD*>(&v)) return drawProgressHUD(*hud, b);
    if (auto* nb = dynamic_cast<ui::NavigationBar*>(&v)) return drawNavigationBar(*nb, b);
    if (auto* tb = dynamic_cast<ui::TabBar*>(&v)) return drawTabBar(*tb, b);
    if (auto* tl = dynamic_cast<ui::Toolbar*>(&v)) return drawToolbar(*tl, b);
    if (auto* sb = dynamic_cast<ui::SearchBar*>(&v)) return drawSearchBar(*sb, b);
    if (auto* cell = dynamic_cast<ui::TableViewCell*>(&v)) return drawCellBackground(*cell, b);
    if (auto* map = dynamic_cast<mapkit::MapView*>(&v)) return drawMapGround(*map, b);
    if (auto* marker = dynamic_cast<mapkit::AnnotationView*>(&v)) return drawAnnotationView(*marker, b);
    for (const auto& painter : contentPainters())
        if (painter(v, p_.cr(), b, p_.asking())) return;
}

void TreePainter::drawOverContent(ui::View& v, ui::Rect b) {
    if (auto* cell = dynamic_cast<ui::TableViewCell*>(&v)) return drawCellAccessory(*cell, b);
    if (auto* table = dynamic_cast<ui::TableView*>(&v)) return drawTableDecorations(*table, b);
    if (auto* map = dynamic_cast<mapkit::MapView*>(&v)) return drawMapOverContent(*map, b);
}

bool TreePainter::placeSubview(ui::View& parent, ui::View& sub, std::optional<ui::Point>& origin) {
    auto* field = dynamic_cast<ui::TextField*>(&parent);
    if (!field) return true;
    // A text field shows its side views by their modes, at its edges.
    if (field->leftView().get() == &sub) {
        if (!field->showsSideView(field->leftViewMode())) return false;
        origin = field->leftViewRect().origin;
    } else if (field->rightView().get() == &sub) {
        if (!field->showsSideView(field->rightViewMode())) return false;
        origin = field->rightViewRect().origin;
    }
    return true;
}

void TreePainter::drawLabel(ui::Label& l, ui::Rect b) {
    TextStyle style;
    style.font = l.font();
    style.color = l.isHighlighted() && l.highlightedTextColor() ? *l.highlightedTextColor() : l.textColor();
    style.alignment = l.textAlignment();
    style.shadowColor = l.shadowColor();
    style.shadowOffset = l.shadowOffset();
    p_.drawLines(l.displayedLines(), style, b);
}

void TreePainter::drawRichTextLabel(ui::RichTextLabel& l, ui::Rect b) {
    // From the top down; lines below the bounds are not drawn.
    double y = b.y();
    for (const ui::RunLine& line : l.displayedLines()) {
        if (y >= b.maxY()) break;
        p_.drawRunLine(line, b.x(), y);
        y += line.height + l.lineSpacing();
    }
}

void TreePainter::drawCellBackground(ui::TableViewCell& cell, ui::Rect b) {
    if (!(cell.isSelected() || cell.isHighlighted()) || cell.selectionStyle() == ui::TableViewCellSelectionStyle::None)
        return;
    if (const auto& sel = cell.selectedBackgroundView(); sel && !sel->frame().isEmpty()) drawView(*sel, b.origin);
    else p_.fillRect(b, palette::kSelectedCell);
}

void TreePainter::drawCellAccessory(ui::TableViewCell& cell, ui::Rect b) {
    if (cell.accessoryView()) return;
    cairo_t* cr = p_.cr();
    double cx = b.maxX() - 15, cy = b.midY();
    ui::Color tint = cell.tintColor().value_or(palette::kTint);
    switch (cell.accessoryType()) {
    case ui::TableViewCellAccessoryType::DisclosureIndicator:
        cairo_move_to(cr, cx - 8, cy - 6.5);
        cairo_line_to(cr, cx - 1.5, cy);
        cairo_line_to(cr, cx - 8, cy + 6.5);
        p_.setColor(palette::kSeparator);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        break;
    case ui::TableViewCellAccessoryType::Checkmark:
        cairo_move_to(cr, cx - 13, cy);
        cairo_line_to(cr, cx - 8, cy + 5);
        cairo_line_to(cr, cx, cy - 6);
        p_.setColor(tint);
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        break;
    case ui::TableViewCellAccessoryType::DetailDisclosureButton:
    case ui::TableViewCellAccessoryType::DetailButton:
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx - 9, cy, 9, 0, 2 * M_PI);
        p_.setColor(tint);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
        p_.drawLines({"i"}, TextStyle{ui::Font::systemFont(13), tint, ui::TextAlignment::Center},
                     ui::Rect(cx - 18, cy - 9, 18, 18));
        break;
    case ui::TableViewCellAccessoryType::None: break;
    }
}

void TreePainter::drawTableDecorations(ui::TableView& table, ui::Rect b) {
    // Separators under the rows on show.
    if (table.separatorStyle() != ui::TableViewCellSeparatorStyle::None) {
        ui::Color c = table.separatorColor().value_or(palette::kSeparator);
        for (const auto& sub : table.subviews()) {
            auto* cell = dynamic_cast<ui::TableViewCell*>(sub.get());
            if (!cell || cell->isHidden()) continue;
            ui::Rect f = cell->frame();
            double y = f.maxY() - 0.25;
            p_.line(ui::Point{f.x() + table.separatorInset().left, y},
                    ui::Point{f.maxX() - table.separatorInset().right, y}, c);
        }
    }
    // Section titles that no header view replaces.
    if (auto ds = table.dataSource()) {
        bool plain = table.style() == ui::TableViewStyle::Plain;
        for (int s = 0; s < table.numberOfSections(); ++s) {
            ui::Rect r = table.rectForHeaderInSection(s);
            if (!r.intersects(b) || table.headerViewForSection(s)) continue;
            auto title = ds->tableViewTitleForHeaderInSection(table, s);
            if (!title || title->empty()) continue;
            if (plain) p_.fillRect(r, palette::kBar);
            TextStyle st{plain ? ui::Font::boldSystemFont(14) : ui::Font::systemFont(14),
                         plain ? ui::Color::black() : ui::Color::rgb(109, 109, 114)};
            std::string line = ui::TextMetrics::truncate(*title, st.font, r.width() - 30);
            p_.drawLines({line}, st, ui::Rect(r.x() + 15, r.y(), r.width() - 30, r.height()));
        }
    }
    // The section index down the right edge.
    const auto& titles = table.sectionIndexTitles();
    if (!titles.empty()) {
        ui::Rect column(b.maxX() - 15, b.y(), 15, b.height());
        if (auto bg = table.sectionIndexBackgroundColor()) p_.fillRect(column, *bg);
        TextStyle st{ui::Font::systemFont(11), table.sectionIndexColor().value_or(palette::kTint),
                     ui::TextAlignment::Center};
        double lh = ui::TextMetrics::lineHeight(st.font);
        double y = b.midY() - lh * static_cast<double>(titles.size()) / 2;
        for (const auto& t : titles) {
            if (t == ui::kTableViewIndexSearch) {
                // The search symbol: a small magnifying glass.
                const double cx = column.midX() - 1, cy = y + lh / 2 - 1;
                cairo_new_sub_path(p_.cr());
                cairo_arc(p_.cr(), cx, cy, 3, 0, 2 * M_PI);
                p_.setColor(st.color);
                cairo_set_line_width(p_.cr(), 1.2);
                cairo_stroke(p_.cr());
                p_.line(ui::Point{cx + 2.1, cy + 2.1}, ui::Point{cx + 4.5, cy + 4.5}, st.color, 1.4);
            } else {
                p_.drawLines({t}, st, ui::Rect(column.x(), y, column.width(), lh));
            }
            y += lh;
        }
    }
}

}  // namespace detail

namespace {

constexpr int kMaxSide = 8192;

// Cairo keeps premultiplied native-endian ARGB; the kit keeps straight RGBA. Screens are
// opaque nearly everywhere, so whole pixels skip the division. The loop reads bytes
// through raw pointers, which stays quick in unoptimised builds too.
ui::Image toImage(cairo_surface_t* s, double scale) {
    constexpr bool little = std::endian::native == std::endian::little;
    constexpr int A = little ? 3 : 0, R = little ? 2 : 1, G = little ? 1 : 2, B = little ? 0 : 3;
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    ui::Image img(w, h, scale);
    std::uint8_t* out = img.rgba.data();
    for (int y = 0; y < h; ++y) {
        const unsigned char* in = data + static_cast<std::size_t>(y) * stride;
        for (const unsigned char* end = in + static_cast<std::size_t>(w) * 4; in < end; in += 4, out += 4) {
            const unsigned a = in[A];
            if (a == 255) {
                out[0] = in[R];
                out[1] = in[G];
                out[2] = in[B];
            } else if (a != 0) {
                out[0] = static_cast<std::uint8_t>(std::min(255u, (in[R] * 255u + a / 2) / a));
                out[1] = static_cast<std::uint8_t>(std::min(255u, (in[G] * 255u + a / 2) / a));
                out[2] = static_cast<std::uint8_t>(std::min(255u, (in[B] * 255u + a / 2) / a));
            }
            out[3] = static_cast<std::uint8_t>(a);
        }
    }
    return img;
}

}  // namespace

namespace {

struct Canvas {
    double scale;
    ui::Size size;
    int width, height;
};

Canvas canvasFor(const Options& options) {
    const ui::Screen& screen = ui::Screen::mainScreen();
    const double scale = options.scale > 0 ? options.scale : (screen.scale() > 0 ? screen.scale() : 2.0);
    const ui::Size size = options.size.value_or(screen.bounds().size);
    return Canvas{scale, size, std::clamp(static_cast<int>(std::lround(size.width * scale)), 1, kMaxSide),
                  std::clamp(static_cast<int>(std::lround(size.height * scale)), 1, kMaxSide)};
}

// The views that stand in no view tree but are drawn in one (a navigation bar's title view
// and its items' custom views): the root's layout does not reach them, and drawing lays
// nothing out.
void layOutHeldViews(ui::View& v) {
    if (v.isHidden()) return;
    if (auto* bar = dynamic_cast<ui::NavigationBar*>(&v); bar && bar->topItem()) {
        const auto& top = bar->topItem();
        if (const auto& title = top->titleView()) title->layoutIfNeeded();
        for (const auto* items : {&top->leftBarButtonItems(), &top->rightBarButtonItems()})
            for (const auto& item : *items)
                if (item && item->customView()) item->customView()->layoutIfNeeded();
    }
    for (const auto& sub : v.subviews())
        if (sub) layOutHeldViews(*sub);
}

// The tree laid out, and what its opaque views cover.
std::optional<detail::Occlusion> prepareTree(const ui::ViewPtr& root, const Options& options, const Canvas& canvas,
                                             bool asking) {
    std::optional<detail::Occlusion> occlusion;
    if (!root) return occlusion;
    root->layoutIfNeeded();
    layOutHeldViews(*root);
    if (!options.skipCovered) return occlusion;
    // The alerts and sheets drawn over the tree, in drawOnto's order.
    std::vector<std::vector<ui::Rect>> overlays;
    if (options.overlays) {
        for (const auto& sheet : ui::ActionSheet::visibleSheets()) overlays.push_back(sheetCover(*sheet, canvas.size));
        for (const auto& alert : ui::AlertView::visibleAlerts()) overlays.push_back(alertCover(*alert, canvas.size));
    }
    occlusion.emplace(*root, canvas.scale, canvas.width, canvas.height, overlays, asking);
    return occlusion;
}

// The tree and the overlays on show drawn onto the surface. The pass that is only `asking`
// for the pictures a frame draws (onto a recording) gives the picture files it left to the
// workers to `leftToWorkers`.
void drawOnto(cairo_surface_t* surface, const ui::ViewPtr& root, const Options& options, const Canvas& canvas,
              bool asking = false, std::set<std::string>* leftToWorkers = nullptr) {
    // One thread draws: cairo's fonts are not safe for two (README).
    FND_CHECK_MAIN_THREAD("render: a view tree drawn");
    auto occlusion = prepareTree(root, options, canvas, asking);
    detail::Occlusion* covered = occlusion ? &*occlusion : nullptr;
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, canvas.scale, canvas.scale);
    // The canvas is white where the screen leaves it uncovered (it holds the last frame).
    cairo_set_source_rgb(cr, 1, 1, 1);
    detail::Occlusion::paintShown(cr, covered ? covered->canvas() : detail::Shown{}, [cr] { cairo_paint(cr); });
    {
        detail::StandIns standIns(asking ? nullptr : options.standIns);
        detail::Painter painter(cr, asking);
        painter.reportMissingImagesTo(options.missingImages);
        painter.reportDecodingTo(leftToWorkers);
        detail::TreePainter tree(painter, covered);
        tree.turnSpinnersAt(options.time, options.turning);
        if (root) tree.drawView(*root);
        if (options.overlays) {
            std::size_t i = 0;
            auto backdrop = [&] { return covered ? covered->overlayBackdrop(i++) : detail::Shown{}; };
            for (const auto& sheet : ui::ActionSheet::visibleSheets())
                tree.drawActionSheet(*sheet, canvas.size, backdrop());
            for (const auto& alert : ui::AlertView::visibleAlerts()) tree.drawAlert(*alert, canvas.size, backdrop());
        }
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

}  // namespace

ui::Image renderView(const ui::ViewPtr& root, const Options& options) {
    const Canvas canvas = canvasFor(options);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, canvas.width, canvas.height);
    drawOnto(surface, root, options, canvas);
    ui::Image out = toImage(surface, canvas.scale);
    cairo_surface_destroy(surface);
    return out;
}

ui::Size pixelSize(const Options& options) {
    const Canvas canvas = canvasFor(options);
    return ui::Size{static_cast<double>(canvas.width), static_cast<double>(canvas.height)};
}

namespace {

// Draws into the caller's memory: all of the canvas, or each of `parts` of it.
bool drawIntoPixels(const ui::ViewPtr& root, const Options& options, const Pixels& pixels,
                    const std::vector<PixelRect>* parts) {
    const Canvas canvas = canvasFor(options);
    if (!pixels.data || pixels.width != canvas.width || pixels.height != canvas.height ||
        pixels.stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, canvas.width))
        return false;
    const std::vector<PixelRect> whole{PixelRect{0, 0, canvas.width, canvas.height}};
    for (const PixelRect& part : parts ? *parts : whole) {
        const int x0 = std::clamp(part.x, 0, canvas.width), x1 = std::clamp(part.x + part.width, 0, canvas.width);
        const int y0 = std::clamp(part.y, 0, canvas.height), y1 = std::clamp(part.y + part.height, 0, canvas.height);
        if (x1 <= x0 || y1 <= y0) continue;
        // A part is a surface of its own over the memory, placed where it lies on the canvas.
        // Glyphs are put on the canvas's pixels (placeGlyphOnPixel): the offset moves none.
        cairo_surface_t* surface = cairo_image_surface_create_for_data(
            pixels.data + static_cast<std::ptrdiff_t>(y0) * pixels.stride + static_cast<std::ptrdiff_t>(x0) * 4,
            CAIRO_FORMAT_ARGB32, x1 - x0, y1 - y0, pixels.stride);
        cairo_surface_set_device_offset(surface, -x0, -y0);
        const bool ok = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
        if (ok) drawOnto(surface, root, options, canvas);
        cairo_surface_destroy(surface);
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool renderInto(const ui::ViewPtr& root, const Options& options, const Pixels& pixels) {
    return drawIntoPixels(root, options, pixels, nullptr);
}

bool renderPartsInto(const ui::ViewPtr& root, const Options& options, const Pixels& pixels,
                     const std::vector<PixelRect>& parts) {
    return drawIntoPixels(root, options, pixels, &parts);
}

std::set<std::string> askForPictures(const ui::ViewPtr& root, const Options& options) {
    const Canvas canvas = canvasFor(options);
    // Drawn onto a recording of the canvas's size, which keeps what is drawn (cut to the
    // canvas, as a frame is) and touches no pixels.
    const cairo_rectangle_t extents{0, 0, static_cast<double>(canvas.width), static_cast<double>(canvas.height)};
    cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
    std::set<std::string> decoding;
    if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS)
        drawOnto(surface, root, options, canvas, true, &decoding);
    cairo_surface_destroy(surface);
    return decoding;
}

bool waitForFiles(const std::set<std::string>& paths, double seconds) {
    return paths.empty() || detail::waitForFiles(paths, seconds);
}

bool waitForPictures(double seconds) { return detail::PreparedPictures::shared().waitUntilMade(seconds); }

void whenPicturesMade(std::function<void()> then) { detail::PreparedPictures::shared().whenMade(std::move(then)); }

std::string renderPNG(const ui::ViewPtr& root, const Options& options) {
    return net::encodePNG(renderView(root, options));
}

void prepareAhead() {
    fnd::globalQueue().async([] {
        // The first frame asks for its pictures all at once: the threads that make them are
        // started here, not by the frame.
        fnd::startGlobalWorkers();
        // Fontconfig's configuration and the faces' files; no scaled font, which only the
        // drawing thread makes.
        loadFaces();
    });
    ui::Image::setFileFoundHandler([](const std::string& path) { detail::decodeAhead(path); });
    ui::Image::setPixelsGivenHandler([](const ui::ImagePtr& image) { detail::surfaceAhead(image); });
}

bool writePNG(const ui::ViewPtr& root, const std::string& path, const Options& options) {
    std::string bytes = renderPNG(root, options);
    if (bytes.empty()) return false;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out.flush());
}

}  // namespace render

// Writes every picture of the client as "<name>@2x.png" into the folder given, at two
// pixels per point. The output is the same bytes on every run on a machine with the same
// cairo, pango and fonts-wqy-microhei.
//   artwork OUTPUT_DIR [NAME...]      (names: only those pictures)
//   artwork --sheet FILE.png DIR [ZOOM]  (the pictures in DIR side by side, twice their pixel
//                                         size unless ZOOM says otherwise, to look at)
#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "Artwork.h"

namespace {

constexpr double kScale = 2;

bool write(const artwork::Picture& picture, const std::filesystem::path& dir) {
    const int w = static_cast<int>(std::lround(picture.width * kScale));
    const int h = static_cast<int>(std::lround(picture.height * kScale));
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, kScale, kScale);
    picture.draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // A name with folders (a resource bundle's pictures) writes into them.
    const std::filesystem::path path = dir / (picture.name + "@2x.png");
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::string file = path.string();
    const bool ok = cairo_surface_write_to_png(surface, file.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok) std::fprintf(stderr, "artwork: cannot write %s\n", file.c_str());
    else std::printf("%s %dx%d\n", file.c_str(), w, h);
    return ok;
}

// Every picture in the folder, zoomed (2: four times its point size), in name order on a
// checkered ground that shows what is transparent, each with its name below.
bool sheet(const std::filesystem::path& dir, const std::string& out, double zoom) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".png") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    const double pad = 12, width = 1400;
    struct Placed {
        cairo_surface_t* s;
        double x, y;
    };
    std::vector<Placed> placed;
    double x = pad, y = pad, rowHeight = 0;
    for (const auto& f : files) {
        cairo_surface_t* s = cairo_image_surface_create_from_png(f.c_str());
        if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) continue;
        double w = cairo_image_surface_get_width(s) * zoom, h = cairo_image_surface_get_height(s) * zoom;
        if (x + w > width && x > pad) {
            x = pad;
            y += rowHeight + pad + 14;
            rowHeight = 0;
        }
        placed.push_back({s, x, y});
        x += std::max(w, 90.0) + pad;
        rowHeight = std::max(rowHeight, h);
    }
    const int height = static_cast<int>(y + rowHeight + pad + 14);
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_RGB24, static_cast<int>(width), height);
    cairo_t* cr = cairo_create(canvas);
    for (int j = 0; j * 8 < height; ++j)
        for (int i = 0; i * 8 < width; ++i) {
            double v = (i + j) % 2 ? 0.8 : 0.9;
            cairo_set_source_rgb(cr, v, v * 0.9, v);
            cairo_rectangle(cr, i * 8, j * 8, 8, 8);
            cairo_fill(cr);
        }
    for (std::size_t k = 0; k < placed.size(); ++k) {
        const auto& p = placed[k];
        cairo_save(cr);
        cairo_translate(cr, p.x, p.y);
        cairo_scale(cr, zoom, zoom);
        cairo_set_source_surface(cr, p.s, 0, 0);
        // Enlarged pixels stay sharp squares; shrunk screens are averaged so text stays legible.
        cairo_pattern_set_filter(cairo_get_source(cr), zoom >= 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_set_font_size(cr, 10);
        cairo_move_to(cr, p.x, p.y + cairo_image_surface_get_height(p.s) * zoom + 11);
        cairo_show_text(cr, files[k].stem().c_str());
        cairo_surface_destroy(p.s);
    }
    cairo_destroy(cr);
    bool ok = cairo_surface_write_to_png(canvas, out.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(canvas);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: artwork OUTPUT_DIR [NAME...]\n");
        return 2;
    }
    if (std::string(argv[1]) == "--sheet") {
        const double zoom = argc == 5 ? std::atof(argv[4]) : 2;
        if ((argc != 4 && argc != 5) || !(zoom > 0 && zoom <= 8)) {
            std::fprintf(stderr, "usage: artwork --sheet FILE.png DIR [ZOOM]\n");
            return 2;
        }
        return sheet(argv[3], argv[2], zoom) ? 0 : 1;
    }
    const std::filesystem::path dir = argv[1];
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    std::set<std::string> only(argv + 2, argv + argc);
    bool ok = true;
    for (const auto& picture : artwork::pictures())
        if (only.empty() || only.count(picture.name)) ok = write(picture, dir) && ok;
    return ok ? 0 : 1;
}

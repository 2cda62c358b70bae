#pragma once
// A font by name and size in points. "System" and "System-Bold" stand for the platform's
// system fonts; other names ("Helvetica-Bold", "HelveticaNeue-Bold") are kept as given.
#include <string>

namespace ui {

inline constexpr const char* kSystemFontName = "System";
inline constexpr const char* kBoldSystemFontName = "System-Bold";

struct Font {
    std::string name = kSystemFontName;
    double pointSize = 17;

    static Font systemFont(double size) { return Font{kSystemFontName, size}; }
    static Font boldSystemFont(double size) { return Font{kBoldSystemFontName, size}; }
    static Font named(std::string name, double size) { return Font{std::move(name), size}; }
    bool isBold() const;        // a bold face by its name ("-Bold", "Bold", "Heavy", "Black")
    double lineHeight() const;  // same as TextMetrics::lineHeight(*this)
    bool operator==(const Font&) const = default;
};

}  // namespace ui

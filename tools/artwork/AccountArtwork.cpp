// The pictures of the account screens: the settings list's arrow and switches, the large
// avatar placeholder, the toasts' success mark, the change and profile forms' icons and
// lines, the profile's avatar frame and pencil, the feedback's check box and the about
// screen's mark.
#include <cmath>

#include "Artwork.h"
#include "Shapes.h"

namespace artwork {

namespace {

using namespace colours;

constexpr double kHair = 0.5;
const char* const kOffRed = "#cb3628";  // the OFF label's shadow, a shade darker than the track

// ---- the settings list

void arrow(cairo_t* cr) { strokePolyline(cr, {{1.5, 1.5}, {7, 7.5}, {1.5, 13.5}}, 1.8, hex(kTextLow)); }

// The setting switches, 70 by 24: a pill-shaped track (green on, red off) cut by the mask,
// and a white thumb whose 30-point picture reaches 3 points past the switch's ends (its
// inset is -3), the knob itself inside them.
void pill(cairo_t* cr, const char* colour) { fillRect(cr, 0, 0, 70, 24, hex(colour), 12); }

void thumb(cairo_t* cr, bool pressed) {
    fillCircle(cr, 15, 15.6, 10.5, Rgb{0, 0, 0, 0.18});  // its shadow
    fillCircle(cr, 15, 15, 10.5, hex(pressed ? kLowGray : kWhite));
    strokeCircle(cr, 15, 15, 10.5 - kHair / 2, kHair, hex(kLine));
}

// ---- avatars

// Behind the profile's avatar button: a light frame around the picture.
void avatarFrame(cairo_t* cr) {
    fillRect(cr, 0, 0, 90, 90, hex(kBackground));
    roundedRect(cr, 2.5, 2.5, 85, 85, 6);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

// The pencil on the avatar's corner: a green dot with a white stroke.
void pencil(cairo_t* cr) {
    fillCircle(cr, 6, 6, 6, hex(kThemeGreen));
    strokeLine(cr, 3.6, 8.4, 8.2, 3.8, 1.6, hex(kWhite));
    fillCircle(cr, 3.3, 8.7, 0.8, hex(kWhite));
}

// ---- toasts

void successIcon(cairo_t* cr) {
    const Rgb white = hex(kWhite);
    strokeCircle(cr, 18.5, 18.5, 16, 2, white);
    strokePolyline(cr, {{10.5, 19}, {16.5, 25}, {27, 13.5}}, 2.6, white);
}

// ---- field icons, green glyphs in a 16-point box at (x, y)

void envelope(cairo_t* cr, double x, double y, Rgb c) {
    roundedRect(cr, x + 1, y + 3.5, 14, 10, 1.5);
    setColour(cr, c);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    cairo_move_to(cr, x + 1.8, y + 4.5);
    cairo_line_to(cr, x + 8, y + 9.5);
    cairo_line_to(cr, x + 14.2, y + 4.5);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
}

void handset(cairo_t* cr, double x, double y, Rgb c) {
    roundedRect(cr, x + 4, y + 1, 8, 14, 1.8);
    setColour(cr, c);
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
    strokeLine(cr, x + 6.8, y + 3.2, x + 9.2, y + 3.2, 1.2, c);
    fillCircle(cr, x + 8, y + 12.4, 1, c);
}

// A QQ number: a speech bubble with "Q".
void qqBubble(cairo_t* cr, double x, double y, Rgb c) {
    roundedRect(cr, x + 1, y + 1.5, 14, 11, 4);
    cairo_move_to(cr, x + 4, y + 12);
    cairo_line_to(cr, x + 3, y + 15.5);
    cairo_line_to(cr, x + 8, y + 12);
    setColour(cr, c);
    cairo_fill(cr);
    centredText(cr, "Q", 9, true, x + 8, y + 7, hex(kWhite));
}

void lock(cairo_t* cr, double x, double y, Rgb c) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 8, y + 6, 3.8, M_PI, 2 * M_PI);
    cairo_line_to(cr, x + 11.8, y + 8);
    cairo_move_to(cr, x + 4.2, y + 8);
    cairo_line_to(cr, x + 4.2, y + 6);
    setColour(cr, c);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    fillRect(cr, x + 1.5, y + 7.5, 13, 8.5, c, 2);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    fillCircle(cr, x + 8, y + 11, 1.4, c);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// A change form's left view, 26 by 20: the glyph and room before the text.
Picture fieldIcon(const char* name, void (*glyph)(cairo_t*, double, double, Rgb)) {
    return Picture{name, 26, 20, [glyph](cairo_t* cr) { glyph(cr, 2, 2, hex(kThemeGreen)); }};
}

// The profile form's icons, 21 by 21.
Picture profileIcon(const char* name, void (*glyph)(cairo_t*, double, double, Rgb)) {
    return Picture{name, 21, 21, [glyph](cairo_t* cr) { glyph(cr, 2.5, 2.5, hex(kThemeGreen)); }};
}

// ---- the feedback's attach check box, 20 by 20

void checkBox(cairo_t* cr, bool ticked) {
    if (ticked) {
        fillRect(cr, 2, 2, 16, 16, hex(kThemeGreen), 3);
        strokePolyline(cr, {{5.5, 10}, {8.8, 13.3}, {14.5, 6.8}}, 2, hex(kWhite));
        return;
    }
    roundedRect(cr, 2.5, 2.5, 15, 15, 3);
    setColour(cr, hex(kTextLow));
    cairo_set_line_width(cr, 1.2);
    cairo_stroke(cr);
}

// ---- the about screen's mark: a green tile with the client's name

void aboutLogo(cairo_t* cr) {
    fillRect(cr, 0, 0, 100, 100, hex(kThemeGreen), 22);
    // A sapling: the grove the name speaks of, two leaves open above a stem.
    const Rgb white = hex(kWhite);
    strokeLine(cr, 50, 70, 50, 42, 4, white);
    for (double side : {-1.0, 1.0}) {
        cairo_save(cr);
        cairo_translate(cr, 50 + side * 11, 35);
        cairo_rotate(cr, side * -0.55);
        cairo_scale(cr, 1, 0.5);
        fillCircle(cr, 0, 0, 12, white);
        cairo_restore(cr);
    }
    centredText(cr, "栖木学苑", 13, true, 50, 84, white);
}

}  // namespace

std::vector<Picture> accountPictures() {
    return {
        // The settings list.
        {"icon_store_arrow", 9, 15, arrow},
        {"switchGreen", 70, 24, [](cairo_t* cr) { pill(cr, kThemeGreen); }},
        {"switchRed", 70, 24, [](cairo_t* cr) { pill(cr, kOffRed); }},
        {"switchMask", 70, 24, [](cairo_t* cr) { pill(cr, "#000000"); }},
        {"switchToggle", 30, 30, [](cairo_t* cr) { thumb(cr, false); }},
        {"switchToggleHigh", 30, 30, [](cairo_t* cr) { thumb(cr, true); }},
        {"default_icon_big", 80, 80, [](cairo_t* cr) { avatarSilhouette(cr, 80); }},  // the settings header's size
        // Toasts.
        {"icon_toast_success", 37, 37, successIcon},
        // The change forms.
        fieldIcon("icon_passcode", lock),
        fieldIcon("icon_mail", envelope),
        fieldIcon("icon_phone", handset),
        // The profile completion.
        profileIcon("icon_complete_email", envelope),
        profileIcon("icon_complete_phone", handset),
        profileIcon("icon_complete_qq", qqBubble),
        {"login_avatar", 90, 90, avatarFrame},
        {"header_write_icon", 12, 12, pencil},
        {"login_textfield_line", 24, 1, [](cairo_t* cr) { fillRect(cr, 0, 0, 24, 1, hex(kLine)); }},
        {"all_bg_small", 12, 12, [](cairo_t* cr) { fillRect(cr, 0, 0, 12, 12, hex(kLoginGrey)); }},
        // Feedback and about.
        {"feedback_check", 20, 20, [](cairo_t* cr) { checkBox(cr, false); }},
        {"feedback_check_selected", 20, 20, [](cairo_t* cr) { checkBox(cr, true); }},
        {"about_logo", 100, 100, aboutLogo},
    };
}

}  // namespace artwork

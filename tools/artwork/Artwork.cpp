#include "Artwork.h"

#include <cmath>

#include "Shapes.h"

namespace artwork {

namespace {

using namespace colours;

// Hairlines are one pixel (half a point), set on pixel centres.
constexpr double kHair = 0.5;
constexpr double kHalfHair = kHair / 2;

// ---- login form

// The form's two boxes are stretched with caps of 10 points and their middles repeat, so
// every border and divider starts inside the caps and runs on unchanged through the middle.
constexpr double kBoxSide = 24;
constexpr double kBoxRadius = 6;

// The account row: the top of the form, rounded above, with the divider to the password row.
void formTop(cairo_t* cr) {
    const double w = kBoxSide, h = kBoxSide;
    roundedRectCorners(cr, 0, 0, w, h + kBoxRadius, kBoxRadius, true, true, false, false);
    setColour(cr, hex(kWhite));
    cairo_fill(cr);
    cairo_move_to(cr, kHalfHair, h);
    cairo_arc(cr, kBoxRadius, kBoxRadius, kBoxRadius - kHalfHair, M_PI, 1.5 * M_PI);
    cairo_arc(cr, w - kBoxRadius, kBoxRadius, kBoxRadius - kHalfHair, 1.5 * M_PI, 2 * M_PI);
    cairo_line_to(cr, w - kHalfHair, h);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, kHair);
    cairo_stroke(cr);
    strokeLine(cr, 10, h - kHalfHair, w - kHair, h - kHalfHair, kHair, hex(kLine), CAIRO_LINE_CAP_BUTT);
}

// The password row: the bottom of the form, rounded below, open above (the row over it
// draws the divider).
void formBottom(cairo_t* cr) {
    const double w = kBoxSide, h = kBoxSide;
    roundedRectCorners(cr, 0, -kBoxRadius, w, h + kBoxRadius, kBoxRadius, false, false, true, true);
    setColour(cr, hex(kWhite));
    cairo_fill(cr);
    cairo_move_to(cr, kHalfHair, 0);
    cairo_arc_negative(cr, kBoxRadius, h - kBoxRadius, kBoxRadius - kHalfHair, M_PI, 0.5 * M_PI);
    cairo_arc_negative(cr, w - kBoxRadius, h - kBoxRadius, kBoxRadius - kHalfHair, 0.5 * M_PI, 0);
    cairo_line_to(cr, w - kHalfHair, 0);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, kHair);
    cairo_stroke(cr);
}

// A middle row of the form: sides and a divider below.
void formMiddle(cairo_t* cr) {
    const double w = kBoxSide, h = kBoxSide;
    fillRect(cr, 0, 0, w, h, hex(kWhite));
    strokeLine(cr, kHalfHair, 0, kHalfHair, h, kHair, hex(kLine), CAIRO_LINE_CAP_BUTT);
    strokeLine(cr, w - kHalfHair, 0, w - kHalfHair, h, kHair, hex(kLine), CAIRO_LINE_CAP_BUTT);
    strokeLine(cr, 10, h - kHalfHair, w - kHair, h - kHalfHair, kHair, hex(kLine), CAIRO_LINE_CAP_BUTT);
}

// Field icons: a 16-point glyph at the left, the rest keeps the text off it.
void person(cairo_t* cr, double x, double y, double size, Rgb c) {
    const double k = size / 16;
    fillCircle(cr, x + 8 * k, y + 4.6 * k, 3.6 * k, c);
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + 8 * k, y + 16 * k, 7 * k, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    setColour(cr, c);
    cairo_fill(cr);
}

void accountIcon(cairo_t* cr) { person(cr, 1, 2, 16, hex(kThemeGreen)); }

void passwordIcon(cairo_t* cr) {
    const Rgb green = hex(kThemeGreen);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 9, 7.5, 3.8, M_PI, 2 * M_PI);
    cairo_line_to(cr, 12.8, 9);
    cairo_move_to(cr, 5.2, 9);
    cairo_line_to(cr, 5.2, 7.5);
    setColour(cr, green);
    cairo_set_line_width(cr, 1.8);
    cairo_stroke(cr);
    fillRect(cr, 2.5, 9, 13, 9, green, 2);
    // The keyhole is cut out of the body.
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    fillCircle(cr, 9, 12.6, 1.5, green);
    strokeLine(cr, 9, 13, 9, 15.4, 1.3, green);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
}

// The show-password switch, 48 by 20: a track seen through a pill-shaped mask, a thumb,
// and a thin rim laid over it all. The track is twice the switch less the thumb: green
// on the left (seen when on), grey on the right (seen when off); both carry the switch's
// white ON / OFF.
void switchTrack(cairo_t* cr) {
    fillRect(cr, 0, 0, 38, 20, hex(kThemeGreen));
    fillRect(cr, 38, 0, 38, 20, hex(kTextLow));
}

void switchOverlay(cairo_t* cr) {
    roundedRect(cr, kHalfHair, kHalfHair, 48 - kHair, 20 - kHair, 10 - kHalfHair);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, kHair);
    cairo_stroke(cr);
}

void switchThumb(cairo_t* cr) {
    // As round as the mask's ends, so no track shows beside it at either end.
    fillCircle(cr, 10, 10, 10, hex(kWhite));
    strokeCircle(cr, 10, 10, 10 - kHalfHair, kHair, hex(kLine));
}

void switchMask(cairo_t* cr) { fillRect(cr, 0, 0, 48, 20, Rgb{0, 0, 0, 1}, 10); }

// The login button fills its row's width; the picture carries its own caption.
void loginButton(cairo_t* cr) {
    fillRect(cr, 0, 11.5, 304, 46, hex(kThemeGreen), 5);
    centredText(cr, "登 录", 18, true, 152, 34.5, hex(kWhite));
}

// Beside "忘记密码?": a question mark in a ring, in the caption's grey.
void forgottenIcon(cairo_t* cr) {
    strokeCircle(cr, 7, 7, 6, 1, hex(kTextLow));
    centredText(cr, "?", 8.5, true, 7, 7, hex(kTextLow));
}

// The error toast's mark, white on the dark overlay.
void errorIcon(cairo_t* cr) {
    const Rgb white = hex(kWhite);
    strokeCircle(cr, 18.5, 18.5, 16, 2, white);
    strokeLine(cr, 12.5, 12.5, 24.5, 24.5, 2.5, white);
    strokeLine(cr, 24.5, 12.5, 12.5, 24.5, 2.5, white);
}

// ---- base screens

// The settings button: a white gear on a green disc, so that it reads on a light bar as
// well as on a green one.
void gear(cairo_t* cr) {
    const Rgb green = hex(kThemeGreen), white = hex(kWhite);
    const double cx = 16, cy = 16;
    fillCircle(cr, cx, cy, 14, green);
    fillCircle(cr, cx, cy, 5.6, white);
    for (int i = 0; i < 8; ++i) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_rotate(cr, i * M_PI / 4);
        fillRect(cr, -1.6, -8.6, 3.2, 4.2, white, 0.6);
        cairo_restore(cr);
    }
    fillCircle(cr, cx, cy, 2.4, green);
}

// The avatar before the student's own picture has loaded; shown clipped to a circle.
void defaultAvatar(cairo_t* cr) { avatarSilhouette(cr, 40); }

// ---- tab items: 30-point line drawings, grey, and green when selected

constexpr double kTabLine = 2;

void stroke(cairo_t* cr, Rgb c, double width = kTabLine) { strokeRound(cr, c, width); }

void calendar(cairo_t* cr, Rgb c) {
    roundedRect(cr, 4, 6, 22, 20, 3);
    stroke(cr, c);
    roundedRectCorners(cr, 4, 6, 22, 6, 3, true, true, false, false);
    setColour(cr, c);
    cairo_fill(cr);
    strokeLine(cr, 10, 3.5, 10, 8, kTabLine, c);
    strokeLine(cr, 20, 3.5, 20, 8, kTabLine, c);
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 3; ++col) fillRect(cr, 8 + col * 5.5, 15 + row * 5, 3, 3, c, 0.5);
}

void newspaper(cairo_t* cr, Rgb c) {
    roundedRect(cr, 4, 5, 22, 20, 2.5);
    stroke(cr, c);
    fillRect(cr, 8, 9, 6.5, 5.5, c, 1);
    for (double y : {10.0, 13.5}) strokeLine(cr, 17.5, y, 22, y, 1.6, c);
    for (double y : {18.0, 21.5}) strokeLine(cr, 8, y, 22, y, 1.6, c);
}

void bell(cairo_t* cr, Rgb c) {
    cairo_new_sub_path(cr);
    cairo_move_to(cr, 8, 19);
    cairo_line_to(cr, 8, 13.5);
    cairo_arc(cr, 15, 13.5, 7, M_PI, 2 * M_PI);
    cairo_line_to(cr, 22, 19);
    cairo_line_to(cr, 24.5, 21.5);
    cairo_line_to(cr, 5.5, 21.5);
    cairo_close_path(cr);
    stroke(cr, c);
    strokeLine(cr, 15, 4, 15, 6.5, kTabLine, c);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 15, 22.5, 3, 0, M_PI);
    stroke(cr, c);
}

void bubbles(cairo_t* cr, Rgb c) {
    // The answer behind, partly hidden by the question in front.
    auto bubble = [&](double x, double y, double w, double h, bool tailLeft) {
        cairo_new_sub_path(cr);
        roundedRect(cr, x, y, w, h, 4);
        // The tail: a small wedge below the near corner.
        const double side = tailLeft ? 1 : -1, edge = tailLeft ? x : x + w;
        cairo_move_to(cr, edge + side * 4, y + h);
        cairo_line_to(cr, edge + side * 2.5, y + h + 4.5);
        cairo_line_to(cr, edge + side * 9, y + h);
    };
    bubble(12, 11, 15, 11, false);
    stroke(cr, c);
    cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    fillRect(cr, 1.5, 3.5, 21, 16, c, 5);
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    bubble(3, 5, 18, 12.5, true);
    stroke(cr, c);
    for (double x : {8.0, 12.0, 16.0}) fillCircle(cr, x, 11.25, 1.3, c);
}

void mortarboard(cairo_t* cr, Rgb c) {
    cairo_move_to(cr, 15, 5.5);
    cairo_line_to(cr, 27.5, 11.5);
    cairo_line_to(cr, 15, 17.5);
    cairo_line_to(cr, 2.5, 11.5);
    cairo_close_path(cr);
    setColour(cr, c);
    cairo_fill(cr);
    cairo_move_to(cr, 8.5, 15);
    cairo_line_to(cr, 8.5, 20.5);
    cairo_curve_to(cr, 11, 23.5, 19, 23.5, 21.5, 20.5);
    cairo_line_to(cr, 21.5, 15);
    stroke(cr, c);
    strokeLine(cr, 25, 12.5, 25, 19.5, 1.5, c);
    fillCircle(cr, 25, 20.5, 1.5, c);
}

Picture tab(std::string name, void (*glyph)(cairo_t*, Rgb), const char* colour) {
    return Picture{std::move(name), 30, 30, [glyph, colour](cairo_t* cr) { glyph(cr, hex(colour)); }};
}

// ---- bars and controls that the application styles once

void toolbarBackground(cairo_t* cr) {
    fillRect(cr, 0, 0, 320, 44, hex(kBackground));
    strokeLine(cr, 0, kHalfHair, 320, kHalfHair, kHair, hex(kLine), CAIRO_LINE_CAP_BUTT);
}

void searchIcon(cairo_t* cr) {
    const Rgb grey = hex(kTextLow);
    strokeCircle(cr, 6, 6, 4.5, 1.5, grey);
    strokeLine(cr, 9.4, 9.4, 12.8, 12.8, 1.8, grey);
}

// Stretched from a left and top cap of 10 points: the column and row after them stretch.
void searchBackground(cairo_t* cr) {
    fillRect(cr, 0, 0, 21, 44, hex(kLowGray));
    strokeLine(cr, 0, 44 - kHalfHair, 21, 44 - kHalfHair, kHair, hex(kLine), CAIRO_LINE_CAP_BUTT);
}

// Segments carry white bold titles; each is its own rounded piece, caps of 5 points.
void segment(cairo_t* cr, const char* colour) { fillRect(cr, 0, 0, 12, 30, hex(colour), 4); }

void segmentDivider(cairo_t* cr) { fillRect(cr, 0, 0, 1, 30, hex(kWhite)); }

// ---- the no-network banner: a dark strip with white text, caps of 5 points

void banner(cairo_t* cr, const char* colour) { fillRect(cr, 0, 0, 12, 12, hex(colour), 4); }

void closeMark(cairo_t* cr) {
    const Rgb white = hex(kWhite);
    strokeCircle(cr, 10, 10, 8.5, 1, hex(kWhite, 0.7));
    strokeLine(cr, 6.8, 6.8, 13.2, 13.2, 1.6, white);
    strokeLine(cr, 13.2, 6.8, 6.8, 13.2, 1.6, white);
}

}  // namespace

const std::vector<Picture>& pictures() {
    static const std::vector<Picture> all{
        // Login form.
        {"denglu1", 26, 20, accountIcon},
        {"denglu2", 26, 20, passwordIcon},
        {"denglu3", 76, 20, switchTrack},
        {"denglu4", 48, 20, switchOverlay},
        {"denglu34", 20, 20, switchThumb},
        {"denglu43", 48, 20, switchMask},
        {"denglu5", 304, 69, loginButton},
        {"denglu6", kBoxSide, kBoxSide, formTop},
        {"denglu7", kBoxSide, kBoxSide, formBottom},
        {"denglu8", 12, 12, [](cairo_t* cr) { fillRect(cr, 0, 0, 12, 12, hex(kLoginGrey)); }},
        {"denglu9", 18, 14, forgottenIcon},
        {"login_textfield_mid", kBoxSide, kBoxSide, formMiddle},
        {"icon_err", 37, 37, errorIcon},
        // The change and profile forms: the login form's boxes and its show-password switch.
        {"top", kBoxSide, kBoxSide, formTop},
        {"middle", kBoxSide, kBoxSide, formMiddle},
        {"bottom", kBoxSide, kBoxSide, formBottom},
        {"Switch_Track", 76, 20, switchTrack},
        {"Switch_Overlay", 48, 20, switchOverlay},
        {"Switch_Thumb", 20, 20, switchThumb},
        {"round_switch_mask", 48, 20, switchMask},
        // Base screens.
        {"set", 32, 32, gear},
        {"default_icon", 40, 40, defaultAvatar},
        // Tab items.
        tab("Daily", calendar, kTextLow),
        tab("DailyS", calendar, kThemeGreen),
        tab("news", newspaper, kTextLow),
        tab("newsS", newspaper, kThemeGreen),
        tab("message", bell, kTextLow),
        tab("messageS", bell, kThemeGreen),
        tab("communication", bubbles, kTextLow),
        tab("communicationS", bubbles, kThemeGreen),
        tab("school", mortarboard, kTextLow),
        tab("schoolS", mortarboard, kThemeGreen),
        // Appearance of bars and segmented controls.
        {"toolbar_bg", 320, 44, toolbarBackground},
        {"searchbar_icon_search", 14, 14, searchIcon},
        {"searchbar_bg", 21, 44, searchBackground},
        {"segmented_bg", 12, 30, [](cairo_t* cr) { segment(cr, kTextLow); }},
        {"segment_btn", 12, 30, [](cairo_t* cr) { segment(cr, kThemeGreen); }},
        {"divider_normal", 1, 30, segmentDivider},
        // No-network banner.
        {"night_alert_subscribe_btn", 12, 12, [](cairo_t* cr) { banner(cr, kTextHigh); }},
        {"night_alert_subscribe_btn_hl", 12, 12, [](cairo_t* cr) { banner(cr, kTextCenter); }},
        {"toast_close", 20, 20, closeMark},
    };
    static const std::vector<Picture> withScreens = [] {
        auto list = all;
        for (auto& p : noticesPictures()) list.push_back(std::move(p));
        for (auto& p : timetablePictures()) list.push_back(std::move(p));
        for (auto& p : campusListsPictures()) list.push_back(std::move(p));
        for (auto& p : mapPictures()) list.push_back(std::move(p));
        for (auto& p : chatPictures()) list.push_back(std::move(p));
        for (auto& p : accountPictures()) list.push_back(std::move(p));
        for (auto& p : academicPictures()) list.push_back(std::move(p));
        for (auto& p : checkInPictures()) list.push_back(std::move(p));
        for (auto& p : collegePictures()) list.push_back(std::move(p));
        for (auto& p : quizPictures()) list.push_back(std::move(p));
        return list;
    }();
    return withScreens;
}

}  // namespace artwork

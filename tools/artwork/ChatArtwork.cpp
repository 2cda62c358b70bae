// The pictures of the chat screens: the eighteen emoticons, the emoticon keyboard's delete
// key and page dots, the input bar (emoticon and keyboard keys, field, send button, bar),
// the bubbles and their time panel, the failed mark, the unread badges, the member button
// and the group pictures of the conversation list.
#include <cmath>

#include "Artwork.h"
#include "Shapes.h"

namespace artwork {

namespace {

using namespace colours;

// Half a point is one pixel at the @2x scale the pictures are saved in. A stroke lies half on each
// side of its path, so a hairline set at kHalfHair covers 0 to 0.5 and fills one pixel row
// exactly, where a path at 0 would lose half its width off the canvas.
constexpr double kHair = 0.5;
constexpr double kHalfHair = kHair / 2;
// The names here belong to this file alone, as they sit in an unnamed namespace;
// CampusListsArtwork.cpp holds its own kBlue and kOrange, and a change to one pair does not reach
// the other.
const char* const kYellow = "#ffc927";
const char* const kFaceLine = "#8a5a00";
const char* const kRed = "#e8543e";
const char* const kPink = "#f27a9b";
const char* const kBlue = "#58b3dd";
const char* const kOrange = "#f5a623";
const char* const kPurple = "#9b7ad8";
const char* const kBrown = "#a0694b";

// ---- emoticons: 28 points, a round yellow face or a small flat object

constexpr double kFace = 28, kMid = 14;

// The rim is centred on the disc's edge, so the face reaches 13 points from the middle and leaves
// one clear point on each side of the 28-point canvas. Call it before the features, as it paints
// over whatever is there.
void faceDisc(cairo_t* cr) {
    fillCircle(cr, kMid, kMid, 12.5, hex(kYellow));
    strokeCircle(cr, kMid, kMid, 12.5, 1, hex(kFaceLine, 0.35));
}

// The eyes sit 4.5 points either side of the middle. Only the height varies, for a face that needs
// room above them.
void dotEyes(cairo_t* cr, double y = 11) {
    fillCircle(cr, 9.5, y, 1.7, hex(kFaceLine));
    fillCircle(cr, 18.5, y, 1.7, hex(kFaceLine));
}

// Angles run clockwise on the canvas because y grows downwards: 0.2 to 0.8 pi passes the bottom
// and curves like a smile, while 1.1 to 1.9 pi passes the top and curves like a frown or a
// laughing eye.
void arc(cairo_t* cr, double cx, double cy, double r, double from, double to, double width, Rgb c) {
    // Without a new sub-path, cairo would join any current point to the arc's start with a
    // straight line.
    cairo_new_sub_path(cr);
    cairo_arc(cr, cx, cy, r, from, to);
    setColour(cr, c);
    cairo_set_line_width(cr, width);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_stroke(cr);
    // The cap is part of the context's state and outlives the stroke, so it is put back for later
    // drawing that sets none itself.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

void smile(cairo_t* cr) {
    faceDisc(cr);
    dotEyes(cr);
    arc(cr, kMid, 14, 6.5, 0.2 * M_PI, 0.8 * M_PI, 1.6, hex(kFaceLine));
}

void laugh(cairo_t* cr) {
    faceDisc(cr);
    arc(cr, 9.5, 11.5, 2, 1.1 * M_PI, 1.9 * M_PI, 1.4, hex(kFaceLine));
    arc(cr, 18.5, 11.5, 2, 1.1 * M_PI, 1.9 * M_PI, 1.4, hex(kFaceLine));
    cairo_new_sub_path(cr);
    // The lower half circle, closed by a straight line along y = 15.5, makes an open mouth with a
    // flat top. The teeth must come after it and lie inside it: they span x 9 to 19, the mouth 7.5
    // to 20.5.
    cairo_arc(cr, kMid, 15.5, 6.5, 0, M_PI);
    cairo_close_path(cr);
    setColour(cr, hex(kFaceLine));
    cairo_fill(cr);
    fillRect(cr, 9, 15.5, 10, 1.6, hex(kWhite));
}

void shy(cairo_t* cr) {
    faceDisc(cr);
    dotEyes(cr);
    fillCircle(cr, 7.5, 16, 2.6, hex(kPink, 0.8));
    fillCircle(cr, 20.5, 16, 2.6, hex(kPink, 0.8));
    arc(cr, kMid, 16, 3, 0.2 * M_PI, 0.8 * M_PI, 1.4, hex(kFaceLine));
}

void tears(cairo_t* cr) {
    faceDisc(cr);
    arc(cr, 9.5, 10, 2, 0.1 * M_PI, 0.9 * M_PI, 1.4, hex(kFaceLine));
    arc(cr, 18.5, 10, 2, 0.1 * M_PI, 0.9 * M_PI, 1.4, hex(kFaceLine));
    // The circle's centre lies low, at y = 22, and only its top is drawn, which turns the mouth
    // down; its highest point is at 22 - 5 = 17.
    arc(cr, kMid, 22, 5, 1.2 * M_PI, 1.8 * M_PI, 1.6, hex(kFaceLine));
    for (double x : {8.0, 20.0}) {
        // Both curves meet at (x, 13), giving a drop with a pointed top and a round foot at 18.5.
        // The curves end where they began, so the fill needs no closing line.
        cairo_move_to(cr, x, 13);
        cairo_curve_to(cr, x - 2.2, 16.5, x - 1.6, 18.5, x, 18.5);
        cairo_curve_to(cr, x + 1.6, 18.5, x + 2.2, 16.5, x, 13);
        setColour(cr, hex(kBlue));
        cairo_fill(cr);
    }
}

void angry(cairo_t* cr) {
    // The same disc and rim as faceDisc, which cannot be used here because its yellow is fixed.
    fillCircle(cr, kMid, kMid, 12.5, hex(kOrange));
    strokeCircle(cr, kMid, kMid, 12.5, 1, hex(kFaceLine, 0.35));
    strokeLine(cr, 6.5, 8, 11.5, 10, 1.6, hex(kFaceLine));
    strokeLine(cr, 21.5, 8, 16.5, 10, 1.6, hex(kFaceLine));
    // Lowered from 11 to 12.5 to clear the brows: the eyes' tops are then at 12.5 - 1.7 = 10.8,
    // where at the default height they would be at 9.3 and run into the brows' inner ends.
    dotEyes(cr, 12.5);
    arc(cr, kMid, 23, 5.5, 1.25 * M_PI, 1.75 * M_PI, 1.6, hex(kFaceLine));
}

void surprised(cairo_t* cr) {
    faceDisc(cr);
    strokeCircle(cr, 9.5, 11, 2.2, 1.3, hex(kFaceLine));
    strokeCircle(cr, 18.5, 11, 2.2, 1.3, hex(kFaceLine));
    fillCircle(cr, kMid, 19, 3, hex(kFaceLine));
}

void tongue(cairo_t* cr) {
    faceDisc(cr);
    fillCircle(cr, 9.5, 11, 1.7, hex(kFaceLine));
    strokeLine(cr, 16.5, 11, 20.5, 11, 1.6, hex(kFaceLine));
    strokeLine(cr, 9, 17, 19, 17, 1.6, hex(kFaceLine));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 16, 18.5, 2.8, 0, M_PI);
    cairo_close_path(cr);
    setColour(cr, hex(kRed));
    cairo_fill(cr);
}

void cool(cairo_t* cr) {
    faceDisc(cr);
    fillRect(cr, 5.5, 9, 7.5, 5, hex(kTextHigh), 2);
    fillRect(cr, 15, 9, 7.5, 5, hex(kTextHigh), 2);
    // The bridge runs one point into each lens (they end at 13 and begin at 15), so no gap opens
    // between them.
    strokeLine(cr, 12, 10, 16, 10, 1.2, hex(kTextHigh));
    arc(cr, kMid, 15, 5.5, 0.25 * M_PI, 0.75 * M_PI, 1.6, hex(kFaceLine));
}

void sleepy(cairo_t* cr) {
    faceDisc(cr);
    arc(cr, 9.5, 10.5, 2, 0.1 * M_PI, 0.9 * M_PI, 1.4, hex(kFaceLine));
    arc(cr, 18.5, 10.5, 2, 0.1 * M_PI, 0.9 * M_PI, 1.4, hex(kFaceLine));
    strokeCircle(cr, kMid, 19, 1.8, 1.3, hex(kFaceLine));
    centredText(cr, "z", 8, true, 23, 5, hex(kBlue));
}

void question(cairo_t* cr) {
    faceDisc(cr);
    dotEyes(cr);
    strokeLine(cr, 10, 18, 17, 17, 1.6, hex(kFaceLine));
    // Painted after the face so that it covers the rim. Its right edge is at 23.5 + 4.5 = 28, the
    // very edge of the canvas, so it cannot grow or move right without being cut.
    fillCircle(cr, 23.5, 5, 4.5, hex(kBlue));
    centredText(cr, "?", 7, true, 23.5, 5, hex(kWhite));
}

void dizzy(cairo_t* cr) {
    faceDisc(cr);
    for (double x : {9.5, 18.5}) {
        strokeLine(cr, x - 2, 9, x + 2, 13, 1.4, hex(kFaceLine));
        strokeLine(cr, x + 2, 9, x - 2, 13, 1.4, hex(kFaceLine));
    }
    strokeCircle(cr, kMid, 19, 2.5, 1.4, hex(kFaceLine));
}

void kiss(cairo_t* cr) {
    faceDisc(cr);
    fillCircle(cr, 9.5, 11, 1.7, hex(kFaceLine));
    arc(cr, 18.5, 11.5, 2, 1.1 * M_PI, 1.9 * M_PI, 1.4, hex(kFaceLine));
    // Two right-hand half circles, 3.5 points apart with a radius of 1.8, just meet at the middle
    // and read as a "3", the puckered lips.
    arc(cr, 13.5, 17, 1.8, 1.5 * M_PI, 2.5 * M_PI, 1.4, hex(kFaceLine));
    arc(cr, 13.5, 20.5, 1.8, 1.5 * M_PI, 2.5 * M_PI, 1.4, hex(kFaceLine));
}

void heartPath(cairo_t* cr, double cx, double top, double size) {
    const double k = size / 24;
    cairo_move_to(cr, cx, top + 22 * k);
    cairo_curve_to(cr, cx - 13 * k, top + 13 * k, cx - 12 * k, top + 1 * k, cx - 5.5 * k, top + 1 * k);
    cairo_curve_to(cr, cx - 2.5 * k, top + 1 * k, cx - 0.5 * k, top + 3 * k, cx, top + 5 * k);
    cairo_curve_to(cr, cx + 0.5 * k, top + 3 * k, cx + 2.5 * k, top + 1 * k, cx + 5.5 * k, top + 1 * k);
    cairo_curve_to(cr, cx + 12 * k, top + 1 * k, cx + 13 * k, top + 13 * k, cx, top + 22 * k);
    cairo_close_path(cr);
}

void heart(cairo_t* cr) {
    heartPath(cr, kMid, 2.5, 24);
    setColour(cr, hex(kRed));
    cairo_fill(cr);
}

void brokenHeart(cairo_t* cr) {
    heartPath(cr, kMid, 2.5, 24);
    setColour(cr, hex(kRed));
    cairo_fill(cr);
    // The crack starts at 7, just above the notch at 7.5, so that it opens the heart's upper edge,
    // and stops at 22, short of the tip.
    cairo_move_to(cr, 14, 7);
    cairo_line_to(cr, 11.5, 12);
    cairo_line_to(cr, 15.5, 15);
    cairo_line_to(cr, 13, 22);
    setColour(cr, hex(kWhite));
    cairo_set_line_width(cr, 1.6);
    cairo_stroke(cr);
}

void rose(cairo_t* cr) {
    // The stem goes first because the petals must hide its upper end.
    strokeLine(cr, kMid, 14, kMid, 26, 1.8, hex(kThemeGreen));
    cairo_move_to(cr, kMid, 21);
    cairo_curve_to(cr, 18, 17, 21, 18, 22, 19);
    cairo_curve_to(cr, 19, 22, 16, 22, kMid, 21);
    setColour(cr, hex(kThemeGreen));
    cairo_fill(cr);
    for (int i = 0; i < 5; ++i) {
        // Five petals 72 degrees apart; subtracting a quarter turn puts the first straight up, its
        // centre at (14, 4.5) and its top at 0.5.
        const double a = i * 2 * M_PI / 5 - M_PI / 2;
        fillCircle(cr, kMid + std::cos(a) * 4.5, 9 + std::sin(a) * 4.5, 4, hex(kRed));
    }
    fillCircle(cr, kMid, 9, 3, hex("#c7382a"));
}

void sun(cairo_t* cr) {
    for (int i = 0; i < 8; ++i) {
        // Rays stand 45 degrees apart and start 9 points out, clear of the disc's radius of 7. For
        // i = 2 the ray points straight down, from y = 23 to 26.5.
        const double a = i * M_PI / 4;
        strokeLine(cr, kMid + std::cos(a) * 9, kMid + std::sin(a) * 9, kMid + std::cos(a) * 12.5,
                   kMid + std::sin(a) * 12.5, 2, hex(kOrange));
    }
    fillCircle(cr, kMid, kMid, 7, hex(kYellow));
}

void coffee(cairo_t* cr) {
    fillRect(cr, 5, 11, 14, 13, hex(kBrown), 3);
    // The ring overlaps the cup's right side at x = 19; both have one colour, so the overlap
    // vanishes and only the handle shows.
    strokeCircle(cr, 20.5, 16.5, 3, 1.8, hex(kBrown));
    fillRect(cr, 7, 11, 10, 2.5, hex("#5c3a24"));
    for (double x : {9.0, 13.0}) {
        cairo_move_to(cr, x, 9);
        cairo_curve_to(cr, x - 2, 7, x + 2, 5, x, 3);
        setColour(cr, hex(kTextLow));
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

void cake(cairo_t* cr) {
    fillRect(cr, 4, 14, 20, 10, hex("#f3d6a4"), 2);
    // The order layers the cake: icing over the sponge's top, the plate over its foot, then the
    // candle, whose foot at 7 + 7 = 14 rests on the icing.
    fillRect(cr, 4, 14, 20, 3.5, hex(kPink), 2);
    fillRect(cr, 3, 23, 22, 2, hex(kLine), 1);
    fillRect(cr, 13, 7, 2, 7, hex(kBlue));
    cairo_move_to(cr, 14, 2.5);
    cairo_curve_to(cr, 11.5, 5.5, 13, 7, 14, 7);
    cairo_curve_to(cr, 15, 7, 16.5, 5.5, 14, 2.5);
    setColour(cr, hex(kOrange));
    cairo_fill(cr);
}

// ---- the keyboard

// The delete key, 38 by 28: a key with a left point and a cross.
void deleteKey(cairo_t* cr, const char* colour) {
    cairo_move_to(cr, 4, 14);
    cairo_line_to(cr, 11, 6);
    cairo_line_to(cr, 33, 6);
    cairo_line_to(cr, 33, 22);
    cairo_line_to(cr, 11, 22);
    cairo_close_path(cr);
    setColour(cr, hex(colour));
    cairo_set_line_width(cr, 1.4);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(cr);
    // The cross is centred on y = 14, level with the key's point and midway between its edges at 6
    // and 22.
    strokeLine(cr, 17, 10.5, 24, 17.5, 1.5, hex(colour));
    strokeLine(cr, 24, 10.5, 17, 17.5, 1.5, hex(colour));
}

// ---- the input bar

// The emoticon key: a face in outline.
void faceKey(cairo_t* cr) {
    const Rgb c = hex(kTextCenter);
    strokeCircle(cr, 16.5, 16.5, 11, 1.6, c);
    fillCircle(cr, 12.5, 13.5, 1.5, c);
    fillCircle(cr, 20.5, 13.5, 1.5, c);
    arc(cr, 16.5, 16.5, 6, 0.2 * M_PI, 0.8 * M_PI, 1.6, c);
}

// The key that brings the system keyboard back: a keyboard in outline.
void keyboardKey(cairo_t* cr) {
    const Rgb c = hex(kTextCenter);
    roundedRect(cr, 5, 9.5, 23, 15, 2.5);
    setColour(cr, c);
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    // Five keys at a pitch of 3.8 run from x = 8 to 25.2, inside the outline's 5 to 28. The second
    // row ends at 18.1, which leaves room for the space bar at 20.
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col) fillRect(cr, 8 + col * 3.8, 12.5 + row * 3.6, 2, 2, c);
    fillRect(cr, 11, 20, 11, 1.8, c);
}

// A white box with a hairline edge (the text field, the send button).
void whiteBox(cairo_t* cr, double x, double y, double w, double h) {
    // The inset keeps the whole edge line inside the box: for a width of 190 the path runs from
    // 0.25 to 189.75.
    roundedRect(cr, x + kHalfHair, y + kHalfHair, w - kHair, h - kHair, 6);
    setColour(cr, hex(kWhite));
    // Keeps the path for the edge stroke below; a plain fill would clear it and leave nothing to
    // stroke.
    cairo_fill_preserve(cr);
    setColour(cr, hex(kLine));
    cairo_set_line_width(cr, kHair);
    cairo_stroke(cr);
}

void barBackground(cairo_t* cr) {
    fillRect(cr, 0, 0, 320, 44, hex(kBackground));
    strokeLine(cr, 0, kHalfHair, 320, kHalfHair, kHair, hex(kLine), CAIRO_LINE_CAP_BUTT);
}

// The member button of a group chat: two people.
void members(cairo_t* cr) {
    const Rgb g = hex(kThemeGreen);
    // The person behind is drawn first and paler, so the opaque one in front overlaps it and the
    // two stay distinct.
    fillCircle(cr, 16, 7, 3.6, hex(kThemeGreen, 0.55));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 16, 19, 6.5, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    setColour(cr, hex(kThemeGreen, 0.55));
    cairo_fill(cr);
    fillCircle(cr, 10, 8, 4, g);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 10, 21, 7.5, M_PI, 2 * M_PI);
    cairo_close_path(cr);
    setColour(cr, g);
    cairo_fill(cr);
}

// ---- bubbles: 40 points square, stretched with caps of 19 (top, bottom) and 16 (sides);
// the tail sits inside the top cap on the sender's side.

void bubble(cairo_t* cr, bool own) {
    const Rgb fill = own ? hex(kWeekGreen) : hex(kWhite);
    const Rgb edge = own ? hex("#b9d68c") : hex(kLine);
    // The save and its restore at the end keep the mirroring from reaching anything drawn
    // afterwards.
    cairo_save(cr);
    if (own) {
        // The shape is described once, with its tail on the left. Moving by 40 and then flipping
        // maps x to 40 - x, so the tail's tip goes from 0.75 to 39.25. The two calls cannot be
        // swapped: flipping first would move the picture off the canvas.
        cairo_translate(cr, 40, 0);
        cairo_scale(cr, -1, 1);
    }
    cairo_new_path(cr);
    roundedRect(cr, 6 + kHalfHair, kHalfHair, 34 - kHair, 40 - kHair, 8);
    // The tail is left open on purpose: a fill closes it by itself, while the stroke follows only
    // its two outer sides. The body's own edge still crosses the root, which is why the patch
    // below must come after the stroke.
    cairo_move_to(cr, 6.5, 11);
    cairo_line_to(cr, kHalfHair + 0.5, 15);
    cairo_line_to(cr, 6.5, 19);
    setColour(cr, fill);
    cairo_fill_preserve(cr);
    setColour(cr, edge);
    cairo_set_line_width(cr, kHair);
    cairo_stroke(cr);
    // The body's edge is not drawn across the tail's root.
    strokeLine(cr, 6.6, 11.4, 6.6, 18.6, 1, fill, CAIRO_LINE_CAP_BUTT);
    cairo_restore(cr);
}

void timePanel(cairo_t* cr) { fillRect(cr, 0, 0, 40, 16, hex(kLowGray), 8); }

void sendFailed(cairo_t* cr) {
    fillCircle(cr, 10, 10, 9, hex(kRed));
    // The mark's bar ends at 12 and its dot begins at 13.8, which keeps the two apart.
    fillRect(cr, 9, 4.5, 2, 7.5, hex(kWhite), 1);
    fillCircle(cr, 10, 15, 1.2, hex(kWhite));
}

// ---- conversation list

// Unread badges: a red disc for one digit, a red pill for more.
void badge(cairo_t* cr, double width) { fillRect(cr, 0, 0, width, 18, hex(kRed), 9); }

// Group pictures, 50 points: a coloured disc with the group kind's character.
Picture groupPicture(const char* name, const char* colour, const char* character) {
    // The drawing keeps the two pointers, not copies of their text, and runs long after this
    // returns, so pass only literals or constants that last as long as the program.
    return Picture{name, 50, 50, [colour, character](cairo_t* cr) {
                       fillCircle(cr, 25, 25, 25, hex(colour));
                       centredText(cr, character, 22, true, 25, 25, hex(kWhite));
                   }};
}

}  // namespace

// Builds a new list on each call; pictures() calls it while filling its own static list and moves
// the entries over. Each row's size is the canvas and is not passed to the drawing, so the two
// must be changed together. A drawing may be smaller than its canvas: the send button's box is 34
// high from y = 2 on a canvas of 38, which leaves 2 clear points above and below.
std::vector<Picture> chatPictures() {
    std::vector<Picture> list{
        {"f000", kFace, kFace, smile},
        {"f001", kFace, kFace, laugh},
        {"f002", kFace, kFace, shy},
        {"f003", kFace, kFace, tears},
        {"f004", kFace, kFace, angry},
        {"f005", kFace, kFace, surprised},
        {"f006", kFace, kFace, tongue},
        {"f007", kFace, kFace, cool},
        {"f008", kFace, kFace, sleepy},
        {"f009", kFace, kFace, question},
        {"f010", kFace, kFace, dizzy},
        {"f011", kFace, kFace, kiss},
        {"f012", kFace, kFace, heart},
        {"f013", kFace, kFace, brokenHeart},
        {"f014", kFace, kFace, rose},
        {"f015", kFace, kFace, sun},
        {"f016", kFace, kFace, coffee},
        {"f017", kFace, kFace, cake},
        {"del_emoji_normal", 38, 28, [](cairo_t* cr) { deleteKey(cr, kTextCenter); }},
        {"del_emoji_select", 38, 28, [](cairo_t* cr) { deleteKey(cr, kThemeGreen); }},
        // The current page's dot is "inactive_page_image" (the keyboard's pair is crossed).
        {"inactive_page_image", 7, 7, [](cairo_t* cr) { fillCircle(cr, 3.5, 3.5, 3.5, hex(kTextCenter)); }},
        {"active_page_image", 7, 7, [](cairo_t* cr) { fillCircle(cr, 3.5, 3.5, 3.5, hex(kLine)); }},
        {"shishengjiaoliuemoj", 33, 33, faceKey},
        {"shishengjiaoliu2", 33, 33, keyboardKey},
        {"input_text_bg", 190, 33, [](cairo_t* cr) { whiteBox(cr, 0, 0, 190, 33); }},
        {"shishengjiaoliu4", 52, 38, [](cairo_t* cr) { whiteBox(cr, 0, 2, 52, 34); }},
        {"shishengjiaoliuT", 320, 44, barBackground},
        {"shishengjiaoliu1", 26, 26, members},
        {"shishengjiaoliu5", 40, 40, [](cairo_t* cr) { bubble(cr, true); }},
        {"shishengjiaoliu6", 40, 40, [](cairo_t* cr) { bubble(cr, false); }},
        {"bk_time_panel", 40, 16, timePanel},
        {"icon_send_fail", 20, 20, sendFailed},
        {"sendbox_num_bg1", 18, 18, [](cairo_t* cr) { badge(cr, 18); }},
        {"sendbox_num_bg2", 22, 18, [](cairo_t* cr) { badge(cr, 22); }},
        groupPicture("sk_shishengjiaoliu_xzb", kThemeGreen, "班"),
        groupPicture("sk_shishengjiaoliu_jxb", kBlue, "课"),
        groupPicture("groupgg", kOrange, "公"),
        groupPicture("groupxz", kPurple, "群"),
    };
    return list;
}

}  // namespace artwork

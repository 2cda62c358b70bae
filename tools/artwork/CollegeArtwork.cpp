// The services hub's item icons (57 points): a rounded tile in the colour of the item's
// group with a white sign. Green for the academic services, blue for the campus lists,
// yellow for the maps and orange for the nearby places.
#include <cmath>
#include <functional>

#include "Artwork.h"
#include "Shapes.h"

namespace artwork {

namespace {

using namespace colours;

// These short names are private to this file's unnamed namespace; MapArtwork.cpp has a kBlue of
// its own with another value, so a change here does not reach the map pictures.
const char* const kBlue = kThemeBlue;
const char* const kYellow = kThemeYellow;
const char* const kOrange = kAccentOrange;
// The side of the square tile. The signs are drawn in the same coordinates, from 0 to 57 with y
// growing downwards, so 28.5 is the middle that many of them are mirrored about.
constexpr double kSide = 57;

// The colour is parsed once, on the first call; the static lives until the program ends, so the
// returned reference stays valid.
const Rgb& white() {
    static const Rgb w = hex(kWhite);
    return w;
}

// Strokes the current path. The join is set back to miter, cairo's default, so that a later plain
// stroke on the same context starts from it.
void strokeWhite(cairo_t* cr, double width) {
    strokeRound(cr, white(), width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
}

// cairo_fill also clears the path, so the next shape can begin with its own move_to and does not
// drag this one along.
void fillWhite(cairo_t* cr) {
    setColour(cr, white());
    cairo_fill(cr);
}

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width = 3) {
    strokeLine(cr, x0, y0, x1, y1, width, white());
}

// The tick begins at its left end (x, y), dips by 0.4 s and rises to 0.45 s above the start, s
// being its whole width. For rollCall's 35, 33, 10 the points are (35, 33), (39, 37) and (45,
// 28.5).
void tick(cairo_t* cr, double x, double y, double s, double width = 3.5) {
    cairo_move_to(cr, x, y);
    cairo_line_to(cr, x + s * 0.4, y + s * 0.4);
    cairo_line_to(cr, x + s, y - s * 0.45);
    strokeWhite(cr, width);
}

// A sheet of paper with lines, its top left at (x, y).
void sheet(cairo_t* cr, double x, double y, double w, double h, int lines) {
    roundedRect(cr, x, y, w, h, 3);
    strokeWhite(cr, 3);
    // The lines are inset by 6 on both sides and spaced 6.5 apart, with no check against h, so the
    // caller must choose a count that fits. In quiz, y = 12 and h = 31 give lines at 21, 27.5 and
    // 34, above the lower edge at 43.
    for (int i = 0; i < lines; ++i) line(cr, x + 6, y + 9 + i * 6.5, x + w - 6, y + 9 + i * 6.5, 2.5);
}

// ---- the academic services

// Teaching evaluation: a clipboard with a star.
void evaluation(cairo_t* cr) {
    roundedRect(cr, 16, 15, 25, 30, 3);
    strokeWhite(cr, 3);
    fillRect(cr, 23, 11.5, 11, 7, white(), 2);
    cairo_save(cr);
    cairo_translate(cr, 28.5, 32);
    // Ten corners, 36 degrees apart, alternate between the outer radius 8 and the inner 3.3. The
    // start at -90 degrees is straight up, so the first corner is (0, -8), which the translation
    // puts at (28.5, 24).
    for (int i = 0; i < 10; ++i) {
        const double r = i % 2 ? 3.3 : 8, a = -M_PI / 2 + i * M_PI / 5;
        if (i == 0) cairo_move_to(cr, r * std::cos(a), r * std::sin(a));
        else cairo_line_to(cr, r * std::cos(a), r * std::sin(a));
    }
    cairo_close_path(cr);
    fillWhite(cr);
    cairo_restore(cr);
}

// Roll call: a person with a tick.
void rollCall(cairo_t* cr) {
    fillCircle(cr, 24, 20, 6.5, white());
    cairo_move_to(cr, 12, 43);
    cairo_curve_to(cr, 12, 32, 17, 29, 24, 29);
    cairo_curve_to(cr, 31, 29, 36, 32, 36, 43);
    cairo_close_path(cr);
    fillWhite(cr);
    tick(cr, 35, 33, 10);
}

// In-class quiz: a sheet and a pencil across it.
void quiz(cairo_t* cr) {
    sheet(cr, 14, 12, 22, 31, 3);
    cairo_save(cr);
    // Translating before rotating makes the pencil turn about (37, 35). Positive angles turn
    // clockwise on the screen, so the point at local (0, 9) ends up at the lower left, near (30.6,
    // 41.4). The gap from 2 to 4 separates the shaft from the point.
    cairo_translate(cr, 37, 35);
    cairo_rotate(cr, M_PI / 4);
    fillRect(cr, -3.5, -16, 7, 18, white(), 1);
    cairo_move_to(cr, -3.5, 4);
    cairo_line_to(cr, 3.5, 4);
    cairo_line_to(cr, 0, 9);
    cairo_close_path(cr);
    fillWhite(cr);
    cairo_restore(cr);
}

// Lecture check-in: a lectern with a microphone.
void lectureCheckIn(cairo_t* cr) {
    cairo_move_to(cr, 14, 27);
    cairo_line_to(cr, 43, 27);
    cairo_line_to(cr, 38, 45);
    cairo_line_to(cr, 19, 45);
    cairo_close_path(cr);
    fillWhite(cr);
    line(cr, 28.5, 27, 28.5, 17, 2.5);
    // The radius is half the width, which makes the ends fully round. The capsule reaches down to
    // 20 and so overlaps the top of the stem at 17.
    fillRect(cr, 25, 9, 7, 11, white(), 3.5);
}

// Course selection: a list with boxes, two ticked.
void courseSelection(cairo_t* cr) {
    for (int i = 0; i < 3; ++i) {
        // The rows start at 15, 25 and 35; adding 3.5, half a box, gives the middle line that the
        // text stroke and the tick share.
        const double y = 15 + i * 10;
        roundedRect(cr, 14, y, 7, 7, 1.5);
        strokeWhite(cr, 2);
        line(cr, 26, y + 3.5, 43, y + 3.5, 3);
        if (i != 1) tick(cr, 15, y + 3.5, 5, 2);
    }
}

// Re-study registration: two arrows chasing each other round.
void restudy(cairo_t* cr) {
    for (int half = 0; half < 2; ++half) {
        // Each arc leaves 0.35 radians free at both ends, so 0.7 lies between one arc's end and
        // the other's start. The arrow head needs that room: its tip, 6 along the tangent at
        // radius 12, takes up about 0.46.
        const double from = half * M_PI + 0.35, to = from + M_PI - 0.7;
        // Without a new sub-path, cairo_arc would draw a straight line from any current point to
        // the start of the arc.
        cairo_new_sub_path(cr);
        cairo_arc(cr, 28.5, 28.5, 12, from, to);
        strokeWhite(cr, 3.5);
        const double hx = 28.5 + 12 * std::cos(to), hy = 28.5 + 12 * std::sin(to);
        const double dx = -std::sin(to), dy = std::cos(to);  // along the turn
        const double nx = std::cos(to), ny = std::sin(to);
        // The tip lies 6 beyond the arc's end along the turn; the base is 10 wide, across the
        // ring. For the first half the arc ends near (17.2, 32.6) and the tip is near (15.2, 27).
        cairo_move_to(cr, hx + dx * 6, hy + dy * 6);
        cairo_line_to(cr, hx + nx * 5, hy + ny * 5);
        cairo_line_to(cr, hx - nx * 5, hy - ny * 5);
        cairo_close_path(cr);
        fillWhite(cr);
    }
}

// Grade-exam registration: steps going up, a flag on the top one.
void gradeExam(cairo_t* cr) {
    // The steps are 8 high and the lower two 10 wide; the top one is 13 wide to carry the flagpole
    // at 38.
    cairo_move_to(cr, 12, 45);
    cairo_line_to(cr, 12, 37);
    cairo_line_to(cr, 22, 37);
    cairo_line_to(cr, 22, 29);
    cairo_line_to(cr, 32, 29);
    cairo_line_to(cr, 32, 21);
    cairo_line_to(cr, 45, 21);
    cairo_line_to(cr, 45, 45);
    cairo_close_path(cr);
    fillWhite(cr);
    line(cr, 38, 21, 38, 9, 2.5);
    cairo_move_to(cr, 38, 9);
    cairo_line_to(cr, 46, 12);
    cairo_line_to(cr, 38, 15);
    cairo_close_path(cr);
    fillWhite(cr);
}

// Exam deferral: an hourglass.
void deferral(cairo_t* cr) {
    line(cr, 17, 12, 40, 12, 3.5);
    line(cr, 17, 45, 40, 45, 3.5);
    // Both sides are open sub-paths, mirrored about 28.5 and stroked together. At the neck they
    // are 3 apart, the same as the stroke width, so the glass closes there.
    cairo_move_to(cr, 20, 13);
    cairo_curve_to(cr, 20, 24, 27, 25, 27, 28.5);
    cairo_curve_to(cr, 27, 32, 20, 33, 20, 44);
    cairo_move_to(cr, 37, 13);
    cairo_curve_to(cr, 37, 24, 30, 25, 30, 28.5);
    cairo_curve_to(cr, 30, 32, 37, 33, 37, 44);
    strokeWhite(cr, 3);
    cairo_move_to(cr, 22.5, 43);
    cairo_line_to(cr, 28.5, 35);
    cairo_line_to(cr, 34.5, 43);
    cairo_close_path(cr);
    fillWhite(cr);
}

// ---- the campus lists

// Study state: rising bars.
void studyState(cairo_t* cr) {
    const double heights[] = {10, 17, 24};
    // y grows downwards, so a bar standing on 43 starts at 43 minus its height: 33, 26 and 19.
    for (int i = 0; i < 3; ++i) fillRect(cr, 15 + i * 10, 43 - heights[i], 7, heights[i], white(), 1.5);
    line(cr, 12, 45, 45, 45, 2.5);
    line(cr, 14, 26, 40, 13, 2.5);
}

// Grades: a rosette with a ribbon.
void grades(cairo_t* cr) {
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, 28.5 + side * 2, 30);
        cairo_line_to(cr, 28.5 + side * 9, 46);
        cairo_line_to(cr, 28.5 + side * 5, 43);
        cairo_line_to(cr, 28.5 + side * 2, 47);
        cairo_line_to(cr, 28.5 - side * 3, 31);
        cairo_close_path(cr);
        fillWhite(cr);
    }
    // The disc comes after the ribbons to cover their upper ends, and the letter comes last, in
    // the tile's colour, so that it looks cut out.
    fillCircle(cr, 28.5, 23, 11.5, white());
    centredText(cr, "A", 14, true, 28.5, 23, hex(kBlue));
}

// Self-study rooms: an open book on a desk.
void classroom(cairo_t* cr) {
    for (double side : {-1.0, 1.0}) {
        cairo_move_to(cr, 28.5, 20);
        cairo_curve_to(cr, 28.5 + side * 5, 16, 28.5 + side * 11, 16, 28.5 + side * 15, 18);
        cairo_line_to(cr, 28.5 + side * 15, 36);
        cairo_curve_to(cr, 28.5 + side * 11, 34, 28.5 + side * 5, 34, 28.5, 38);
        cairo_close_path(cr);
        fillWhite(cr);
    }
    line(cr, 28.5, 20, 28.5, 38, 1.5);
    // The thinner blue line over the white one marks the fold between the pages.
    strokeLine(cr, 28.5, 21, 28.5, 37, 1.2, hex(kBlue));
    line(cr, 11, 43, 46, 43, 3);
}

// Next term's lessons: a calendar page with an arrow onward.
void nextTerm(cairo_t* cr) {
    roundedRect(cr, 13, 15, 26, 27, 3);
    strokeWhite(cr, 3);
    fillRect(cr, 13, 15, 26, 7, white(), 2);
    line(cr, 19, 11, 19, 17, 3);
    line(cr, 33, 11, 33, 17, 3);
    // The disc lies over the page's lower right corner, so it has to follow the page; the arrow on
    // it is in the tile's colour.
    fillCircle(cr, 39, 38, 8.5, white());
    cairo_move_to(cr, 36, 34);
    cairo_line_to(cr, 41, 38);
    cairo_line_to(cr, 36, 42);
    setColour(cr, hex(kBlue));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
}

// The school's telephones: a handset.
void schoolPhone(cairo_t* cr) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 36, 21, 16, M_PI * 0.55, M_PI * 0.95);
    strokeWhite(cr, 6);
    for (const double angle : {-0.25 * M_PI, 0.75 * M_PI}) {
        // The sign of the angle only picks the end of the bow: negative for the upper left,
        // positive for the lower right. The two angles are half a turn apart, so both pieces lie
        // parallel.
        const double px = angle < 0 ? 21.5 : 34.5, py = angle < 0 ? 22 : 35.5;
        cairo_save(cr);
        cairo_translate(cr, px, py);
        cairo_rotate(cr, angle);
        roundedRect(cr, -6.5, -4, 13, 8, 3);
        fillWhite(cr);
        cairo_restore(cr);
    }
}

// ---- the maps

// Where am I: a map pin.
void whereAmI(cairo_t* cr) {
    cairo_move_to(cr, 28.5, 47);
    cairo_curve_to(cr, 24, 40, 17, 33, 17, 24);
    // The arc starts at (17, 24), exactly where the curve ended, and runs over the top to (40,
    // 24), where the next curve takes over; moving the centre or radius means moving those points
    // too.
    cairo_arc(cr, 28.5, 24, 11.5, M_PI, 2 * M_PI);
    cairo_curve_to(cr, 40, 33, 33, 40, 28.5, 47);
    cairo_close_path(cr);
    fillWhite(cr);
    fillCircle(cr, 28.5, 24, 4.5, hex(kYellow));
}

// The way to school: a school house with a flag.
void toSchool(cairo_t* cr) {
    cairo_move_to(cr, 11, 27);
    cairo_line_to(cr, 28.5, 17);
    cairo_line_to(cr, 46, 27);
    cairo_close_path(cr);
    fillWhite(cr);
    fillRect(cr, 14, 28, 29, 17, white());
    fillRect(cr, 25, 34, 7, 11, hex(kYellow));
    line(cr, 28.5, 17, 28.5, 8, 2);
    cairo_move_to(cr, 28.5, 8);
    cairo_line_to(cr, 36, 10.5);
    cairo_line_to(cr, 28.5, 13);
    cairo_close_path(cr);
    fillWhite(cr);
}

// Bus lines: the front of a bus.
void bus(cairo_t* cr) {
    fillRect(cr, 15, 11, 27, 31, white(), 5);
    fillRect(cr, 18.5, 16, 20, 11, hex(kYellow), 2);
    fillCircle(cr, 20.5, 35, 2.5, hex(kYellow));
    fillCircle(cr, 36.5, 35, 2.5, hex(kYellow));
    // The wheels start at 41, inside the body that ends at 42, so no seam shows.
    fillRect(cr, 17, 41, 5, 6, white(), 1.5);
    fillRect(cr, 35, 41, 5, 6, white(), 1.5);
}

// ---- nearby places

// Food: a bowl with chopsticks.
void food(cairo_t* cr) {
    line(cr, 22, 10, 30, 26, 2.5);
    line(cr, 31, 9, 35, 26, 2.5);
    cairo_move_to(cr, 12, 26);
    cairo_line_to(cr, 45, 26);
    // With radius 16.5 about (28.5, 26) the arc begins at the rim's right end, 45, passes through
    // the bottom and returns to 12.
    cairo_arc(cr, 28.5, 26, 16.5, 0, M_PI);
    cairo_close_path(cr);
    fillWhite(cr);
    fillRect(cr, 21, 43, 15, 4, white(), 2);
}

// Shopping: a bag with handles.
void shopping(cairo_t* cr) {
    cairo_move_to(cr, 15, 20);
    cairo_line_to(cr, 42, 20);
    cairo_line_to(cr, 44, 46);
    cairo_line_to(cr, 13, 46);
    cairo_close_path(cr);
    fillWhite(cr);
    cairo_new_sub_path(cr);
    // The half circle is centred on the bag's upper edge, so the handle meets it at 21.5 and 35.5.
    cairo_arc(cr, 28.5, 20, 7, M_PI, 2 * M_PI);
    strokeWhite(cr, 3);
    fillCircle(cr, 22, 26, 1.8, hex(kOrange));
    fillCircle(cr, 35, 26, 1.8, hex(kOrange));
}

// Leisure: a cup with steam.
void leisure(cairo_t* cr) {
    cairo_move_to(cr, 13, 26);
    cairo_line_to(cr, 38, 26);
    cairo_line_to(cr, 36, 41);
    cairo_curve_to(cr, 35, 45, 16, 45, 15, 41);
    cairo_close_path(cr);
    fillWhite(cr);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 39.5, 32, 5, -M_PI / 2, M_PI / 2);
    strokeWhite(cr, 3);
    for (double x : {20.0, 26.0, 32.0}) {
        cairo_move_to(cr, x, 22);
        cairo_curve_to(cr, x - 3, 18, x + 3, 16, x, 11);
        strokeWhite(cr, 2.2);
    }
}

// The tile is painted first and the sign over it, whenever the picture is drawn. The function
// captures the colour as a pointer, not a copy of the text, so the string must live as long as the
// Picture.
Picture icon(const char* name, const char* colour, void (*sign)(cairo_t*)) {
    return Picture{name, kSide, kSide, [colour, sign](cairo_t* cr) {
                       fillRect(cr, 0, 0, kSide, kSide, hex(colour), 13);
                       sign(cr);
                   }};
}

}  // namespace

// Some signs paint details in their tile's colour by name: grades, classroom and nextTerm in
// kBlue, whereAmI, toSchool and bus in kYellow, shopping in kOrange. Giving one of these another
// colour here means changing its drawing too, or the details show as patches.
std::vector<Picture> collegePictures() {
    return {
        icon("wodemishu1", kThemeGreen, evaluation),
        icon("xuexizhuangtai2", kBlue, studyState),
        icon("ketangdianming0", kThemeGreen, rollCall),
        icon("wodechengji4", kBlue, grades),
        icon("kongxianjiaoshi", kBlue, classroom),
        icon("ketangkaoshi", kThemeGreen, quiz),
        icon("xiaxueqike3", kBlue, nextTerm),
        icon("xuexiaodianhua", kBlue, schoolPhone),
        icon("jiangzuoqiandao", kThemeGreen, lectureCheckIn),
        icon("kongzhongxuanke8", kThemeGreen, courseSelection),
        icon("chongxiubaoming", kThemeGreen, restudy),
        icon("kaoji", kThemeGreen, gradeExam),
        icon("huankao", kThemeGreen, deferral),
        icon("wozaina", kYellow, whereAmI),
        icon("quxuexiao", kYellow, toSchool),
        icon("gongjiaoxianlu", kYellow, bus),
        icon("zhoubianmeishi", kOrange, food),
        icon("zhoubiangouwu", kOrange, shopping),
        icon("zhoubianxiuxian", kOrange, leisure),
    };
}

}  // namespace artwork

// Alerts and action sheets, laid over the screen with a dimmed backdrop.
#include <algorithm>

#include "platform/render/Layout.h"
#include "platform/render/LayoutMetrics.h"
#include "platform/render/TreePainter.h"
#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"

namespace render {

namespace {

constexpr ui::Color kDim{0, 0, 0, 0.4};
// Must stay fully opaque: alertCover and sheetCover report boxes of this colour as hiding what
// lies under them.
constexpr ui::Color kSheet{0.97, 0.97, 0.97, 1};
// Shared by the drawing and the cover functions. If the cover used a smaller radius than the
// drawing, corner pixels would count as hidden though nothing paints them.
constexpr double kAlertRadius = 7, kSheetRadius = 4;

// A box with round corners as the two rectangles it fills whole.
void addSolid(std::vector<ui::Rect>& out, ui::Rect box, double radius) {
    // A sheet without a group has an empty box here and adds no cover.
    if (box.width() <= 0 || box.height() <= 0) return;
    // Held to half of each side so that neither rectangle gets a negative size.
    const double r = std::min({radius, box.width() / 2, box.height() / 2});
    // An alert box of 270 by 100 with radius 7 gives 256 by 100 and 270 by 86; together they leave
    // out just the 7-point corner squares.
    out.emplace_back(box.x() + r, box.y(), box.width() - 2 * r, box.height());
    out.emplace_back(box.x(), box.y() + r, box.width(), box.height() - 2 * r);
}

}  // namespace

// Takes the box from the same alertLayout call as drawAlert, so cover and paint cannot drift
// apart.
std::vector<ui::Rect> alertCover(const ui::AlertView& alert, ui::Size screen) {
    std::vector<ui::Rect> out;
    addSolid(out, alertLayout(alert, screen).box, kAlertRadius);
    return out;
}

std::vector<ui::Rect> sheetCover(const ui::ActionSheet& sheet, ui::Size screen) {
    const ActionSheetLayout l = actionSheetLayout(sheet, screen);
    std::vector<ui::Rect> out;
    addSolid(out, l.group, kSheetRadius);
    // Cancel is a box of its own, apart from the group, so the strip between them is not reported
    // as covered.
    if (l.cancel) addSolid(out, l.cancel->frame, kSheetRadius);
    return out;
}

namespace detail {

void TreePainter::drawAlert(ui::AlertView& alert, ui::Size screen, const Shown& backdrop) {
    // The dimming is cut to the pixels that `backdrop` says still show, as the opaque boxes laid
    // over the rest would hide it.
    Occlusion::paintShown(p_.cr(), backdrop, [&] { p_.fillRect(ui::Rect(0, 0, screen.width, screen.height), kDim); });
    const AlertLayout l = alertLayout(alert, screen);
    p_.fillRect(l.box, kSheet, kAlertRadius);
    p_.drawLines(l.titleLines, TextStyle{alertTitleFont(), ui::Color::black(), ui::TextAlignment::Center}, l.titleBox);
    if (!l.messageLines.empty())
        p_.drawLines(l.messageLines, TextStyle{alertMessageFont(), ui::Color::black(), ui::TextAlignment::Center},
                     l.messageBox);
    // The white ground and thin border are laid first, because drawView then draws the field
    // itself over them.
    for (const auto& [field, r] : l.fields) {
        p_.fillRect(r, ui::Color::white());
        p_.strokeRect(r, palette::kSeparator, 0.5);
        drawView(*field, r.origin);
    }
    for (std::size_t k = 0; k < l.buttons.size(); ++k) {
        // `k` is the place in the drawing order, while `index` is the alert's own number for the
        // button; titles and the default button go by `index`.
        const int i = l.buttons[k].index;
        const ui::Rect r = l.buttons[k].frame;
        p_.line(ui::Point{r.x(), r.y()}, ui::Point{r.maxX(), r.y()}, palette::kSeparator);
        // Only the second of two buttons in one row needs an upright line, along its left edge.
        if (l.sideBySide && k == 1) p_.line(ui::Point{r.x(), r.y()}, ui::Point{r.x(), r.maxY()}, palette::kSeparator);
        TextStyle st{i == alert.defaultButtonIndex() ? ui::Font::boldSystemFont(17) : ui::Font::systemFont(17),
                     palette::kTint, ui::TextAlignment::Center};
        // The title is cut to leave 10 points free: a button 270 wide has 260 for its text.
        p_.drawLines({ui::TextMetrics::truncate(alert.buttonTitleAtIndex(i), st.font, r.width() - 10)}, st, r);
    }
}

void TreePainter::drawActionSheet(ui::ActionSheet& sheet, ui::Size screen, const Shown& backdrop) {
    Occlusion::paintShown(p_.cr(), backdrop, [&] { p_.fillRect(ui::Rect(0, 0, screen.width, screen.height), kDim); });
    const ActionSheetLayout l = actionSheetLayout(sheet, screen);
    // Draws the title alone; the ground, pressed or not, must be painted before. Bold and red are
    // decided separately, so a button that is both cancel and destructive gets both.
    auto button = [&](const OverlayButton& b) {
        const bool destructive = b.index == sheet.destructiveButtonIndex();
        TextStyle st{b.index == sheet.cancelButtonIndex() ? ui::Font::boldSystemFont(20) : ui::Font::systemFont(20),
                     destructive ? palette::kRed : palette::kTint, ui::TextAlignment::Center};
        p_.drawLines({ui::TextMetrics::truncate(sheet.buttonTitleAtIndex(b.index), st.font, b.frame.width() - 16)}, st,
                     b.frame);
    };
    // The button the Return key presses shows pressed, as a row held by a finger.
    const int highlighted = sheet.highlightedButtonIndex();
    if (l.group.height() > 0) {
        p_.fillRect(l.group, kSheet, kSheetRadius);
        for (const auto& b : l.buttons)
            if (b.index == highlighted) {
                cairo_t* cr = p_.cr();
                cairo_save(cr);
                // Clipping to the group's outline keeps a pressed first or last row from sticking
                // out at the round corners. The restore lifts the clip again, and separators and
                // titles come later so that they lie over the highlight.
                p_.roundedRectPath(l.group, kSheetRadius);
                cairo_clip(cr);
                p_.fillRect(b.frame, palette::kSelectedCell);
                cairo_restore(cr);
            }
        if (!l.titleLines.empty())
            p_.drawLines(l.titleLines,
                         TextStyle{sheetTitleFont(), ui::Color::rgb(143, 142, 148), ui::TextAlignment::Center},
                         ui::Rect(l.group.x() + 15, l.group.y(), l.group.width() - 30, l.titleHeight));
        for (std::size_t k = 0; k < l.buttons.size(); ++k) {
            const ui::Rect r = l.buttons[k].frame;
            // The top row gets a line only when a title stands above it; otherwise it would run
            // along the group's upper edge.
            if (k > 0 || !l.titleLines.empty())
                p_.line(ui::Point{r.x(), r.y()}, ui::Point{r.maxX(), r.y()}, palette::kSeparator);
            button(l.buttons[k]);
        }
    }
    if (l.cancel) {
        // The pressed colour fills the whole rounded box here, so no clip is needed as it is for
        // the group's rows.
        p_.fillRect(l.cancel->frame, l.cancel->index == highlighted ? palette::kSelectedCell : kSheet, kSheetRadius);
        button(*l.cancel);
    }
}

}  // namespace detail

}  // namespace render

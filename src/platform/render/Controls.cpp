// Text inputs, switches, segmented controls, page dots, spinners and the progress overlay.
#include <algorithm>
#include <cmath>

#include "platform/foundation/DateFormatter.h"
#include "platform/render/TreePainter.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/ImageSwitch.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ProgressHUD.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

namespace render::detail {

namespace {

// What a secure field shows in place of each character.
constexpr const char* kSecureDot = "\u2022";

// Counts decoded characters instead of bytes, so a letter that takes two bytes in UTF-8 gives one
// dot.
std::string secureDots(std::string_view text) {
    std::string dots;
    for (std::size_t i = 0, n = ui::decodeUtf8(text).size(); i < n; ++i) dots += kSecureDot;
    return dots;
}

// Selected text lies on a light wash of the input's tint.
ui::Color selectionColor(ui::Color tint) { return ui::Color{tint.red, tint.green, tint.blue, 0.25}; }

}  // namespace

// Paints from back to front: background or border, then the placeholder or text, then the caret.
// Outside editing the text is shortened to fit the text rectangle; while editing it is drawn in
// full at the field's scrolled position and clipped.
void TreePainter::drawTextField(ui::TextField& field, ui::Rect b) {
    // A background picture replaces the border style altogether, including the white ground of the
    // rounded one.
    if (const auto& bg = field.shownBackground()) {
        p_.drawImage(bg, b);
    } else {
        switch (field.borderStyle()) {
        case ui::TextBorderStyle::RoundedRect:
            p_.fillRect(b, ui::Color::white(), 5);
            p_.strokeRect(b, ui::Color::rgb(204, 204, 204), 0.5, 5);
            break;
        case ui::TextBorderStyle::Line: p_.strokeRect(b, ui::Color::black(), 1); break;
        case ui::TextBorderStyle::Bezel: p_.strokeRect(b, ui::Color::rgb(153, 153, 153), 1); break;
        case ui::TextBorderStyle::None: break;
        }
    }
    const ui::Rect box = field.textRect();
    TextStyle st{field.font(), field.textColor(), field.textAlignment()};
    const bool editing = field.isEditing();
    // The text on either side of the caret, what an input method composes between them.
    const std::string& full = field.text();
    // Positions count UTF-16 units, while the text is UTF-8, so the cuts go through
    // replaceUtf16Range. For "abcd" with the caret at 1, removing units 1 to 3 leaves "a" before
    // it, and removing unit 0 leaves "bcd" after it. The caret must not exceed the length, since
    // the subtraction is unsigned.
    const std::size_t caret = field.caretPosition(), units = ui::utf16Length(full);
    std::string before = ui::replaceUtf16Range(full, ui::Range{caret, units - caret}, "");
    std::string after = ui::replaceUtf16Range(full, ui::Range{0, caret}, "");
    if (field.isSecureTextEntry()) {
        // The dots are made after the split, so the caret's UTF-16 position is applied to the real
        // text and not to the dots.
        before = secureDots(before);
        after = secureDots(after);
    }
    const std::string marked = editing ? field.markedText() : std::string();
    const std::string text = before + marked + after;
    // Composed text counts as text, so the placeholder goes away as soon as an input method starts
    // composing.
    if (text.empty()) {
        if (!field.placeholder().empty()) {
            TextStyle ph = st;
            ph.color = palette::kPlaceholderText;
            // A placeholder that is too long loses its start while editing and its end otherwise.
            p_.drawLines({ui::TextMetrics::truncate(
                             field.placeholder(), st.font, box.width(),
                             editing ? ui::LineBreakMode::TruncatingHead : ui::LineBreakMode::TruncatingTail)},
                         ph, box);
        }
    } else if (!editing) {
        p_.drawLines({ui::TextMetrics::truncate(text, st.font, box.width(), ui::LineBreakMode::TruncatingTail)}, st,
                     box);
    } else {
        // While editing the whole line is drawn where the field scrolled it, cut at the text rect.
        const ui::Rect line = field.editingLineRect();
        cairo_t* cr = p_.cr();
        cairo_save(cr);
        cairo_rectangle(cr, box.x(), box.y(), box.width(), box.height());
        // The line may be wider than the field and start to the left of it; the clip keeps the
        // overhang from being painted outside.
        cairo_clip(cr);
        // The selection goes under the text, so it tints the ground and not the letters.
        if (const ui::Rect sel = field.selectionRect(); sel.width() > 0)
            p_.fillRect(sel, selectionColor(field.tintColor().value_or(palette::kTint)));
        // editingLineRect already holds the place that alignment and scrolling give the line, so
        // aligning again would shift it.
        st.alignment = ui::TextAlignment::Left;
        p_.drawLines({text}, st, line);
        cairo_restore(cr);
        if (!marked.empty()) {
            const double caretX = field.caretRect().midX();
            // The underline runs back from the caret by the width of the composed text, held
            // inside the text rectangle because the clip is gone by now. With the caret at 80 and
            // 30 points of text it spans 50 to 80, or 60 to 80 if the rectangle starts at 60.
            const double from = std::max(box.x(), caretX - ui::TextMetrics::widthOf(marked, st.font));
            const double y = box.midY() + ui::TextMetrics::lineHeight(st.font) / 2 - 1;
            p_.line(ui::Point{from, y}, ui::Point{std::min(caretX, box.maxX()), y}, st.color, 1);
        }
    }
    if (editing && ui::Keyboard::hasKeyboardFocus())
        p_.fillRect(field.caretRect(), field.tintColor().value_or(palette::kTint));
}

// Draws the range of lines the view reports as shown, with the selection below the text and the
// caret above it. Line positions are worked out from the top inset and the line height, so
// selection, text and caret must all use the same origin.
void TreePainter::drawTextView(ui::TextView& view, ui::Rect) {
    const bool editing = view.isFirstResponder() && view.isEditable();
    const std::string& full = view.text();
    // The selection's location is held to the text's length, so the insertion below stays in range
    // if the text is shorter than the selection suggests.
    const std::size_t units = ui::utf16Length(full), caret = std::min(view.selectedRange().location, units);
    const std::string marked = editing ? view.markedText() : std::string();
    // A zero-length range replaces nothing: the composed text is inserted at the caret for
    // display, and the stored text is left alone.
    const std::string text = marked.empty() ? full : ui::replaceUtf16Range(full, ui::Range{caret, 0}, marked);
    // An empty view still goes on while editing, because its caret has to be drawn.
    if (text.empty() && !editing) return;
    ui::EdgeInsets in = view.textContainerInset();
    TextStyle st{view.font(), view.textColor(), view.textAlignment()};
    // Ten points go to a 5-point margin on either side, matching the box's start at in.left + 5. A
    // view 300 wide with insets of 8 wraps at 274; the lower bound of 1 keeps the width positive
    // in a very narrow view.
    double width = std::max(1.0, view.bounds().width() - in.left - in.right - 10);
    // Only the lines that show whole are drawn (it rests on whole lines).
    const double lh = ui::TextMetrics::lineHeight(st.font);
    const auto [first, end] = view.shownLines();
    const double shownTop = in.top + lh * static_cast<double>(first),
                 shownBottom = in.top + lh * static_cast<double>(end);
    // Half a point of slack absorbs rounding, while a rectangle that is really cut by the band is
    // left out.
    const auto shows = [&](const ui::Rect& r) { return r.y() >= shownTop - 0.5 && r.maxY() <= shownBottom + 0.5; };
    // Asks for first responder and not for editing, so text in a read-only view can show its
    // selection too.
    if (view.isFirstResponder())
        for (const ui::Rect& r : view.selectionRects())
            if (shows(r)) p_.fillRect(r, selectionColor(view.tintColor().value_or(palette::kTint)));
    // The stored text keeps its lines; what an input method composes is laid out afresh.
    const std::vector<std::string> lines = marked.empty() ? view.displayedLines()
                                                          : ui::TextMetrics::lines(text, st.font, width,
                                                                                   ui::LineBreakMode::WordWrap);
    // The shown range can reach past the last line. Both ends are held to the line count, and from
    // to at most to, so the iterators below stay valid: 3 lines with a range of 2 to 5 give one
    // line.
    const std::size_t to = std::min(end, lines.size()), from = std::min(first, to);
    const std::vector<std::string> shown(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                         lines.begin() + static_cast<std::ptrdiff_t>(to));
    // The box starts at the first drawn line's place in the whole text, so leaving out earlier
    // lines does not move the rest.
    const ui::Rect box(in.left + 5, in.top + lh * static_cast<double>(from), width,
                       lh * static_cast<double>(shown.size()));
    p_.drawLines(shown, st, box);
    if (!editing) return;
    const ui::Rect caretRect = view.caretRect();
    // With the caret's line outside the band, neither the caret nor the underline is drawn.
    if (!shows(caretRect)) return;
    if (!marked.empty()) {
        const double x = caretRect.midX(), y = caretRect.maxY() - 1;
        // The underline covers the caret's own line. When the composed text has wrapped, its width
        // would reach past the left edge, so the start stops at the box.
        const double from = std::max(box.x(), x - ui::TextMetrics::widthOf(marked, st.font));
        p_.line(ui::Point{from, y}, ui::Point{x, y}, st.color, 1);
    }
    if (ui::Keyboard::hasKeyboardFocus()) p_.fillRect(caretRect, view.tintColor().value_or(palette::kTint));
}

void TreePainter::drawSwitch(ui::Switch& sw, ui::Rect b) {
    double r = b.height() / 2;
    if (sw.isOn()) {
        p_.fillRect(b, sw.onTintColor().value_or(palette::kGreen), r);
    } else {
        p_.fillRect(b, ui::Color::white(), r);
        p_.strokeRect(b, ui::Color::rgb(229, 229, 229), 1.5, r);
    }
    double d = b.height() - 4;
    // The thumb keeps 2 points from the track on all sides. In a switch of 51 by 31 it is 27
    // across and starts at 22 when on and at 2 when off.
    ui::Rect thumb(sw.isOn() ? b.maxX() - 2 - d : b.x() + 2, b.y() + 2, d, d);
    p_.fillRect(thumb, sw.thumbTintColor().value_or(ui::Color::white()), d / 2);
    p_.strokeRect(thumb, ui::Color{0, 0, 0, 0.15}, 0.5, d / 2);
    // Half-transparent white over the finished switch dims track and thumb together, so it has to
    // come last.
    if (!sw.isEnabled()) p_.fillRect(b, ui::Color::white(1, 0.5), r);
}

// Builds the track in a layer so that a mask can cut it in one step, then puts the thumb and the
// overlay on top, outside the mask.
void TreePainter::drawImageSwitch(ui::ImageSwitch& sw, ui::Rect b) {
    cairo_t* cr = p_.cr();
    // The track: a picture per state fills the switch; a single track keeps its own size
    // and slides, its left end showing when on and its right end when off. The mask, when
    // there is one, cuts the track to the switch's shape (and the layer to the switch's box).
    cairo_save(cr);
    // The clip comes before the layer is opened, which limits the layer to the switch's box
    // instead of the whole canvas.
    if (sw.trackMaskImage()) {
        cairo_rectangle(cr, b.x(), b.y(), b.width(), b.height());
        cairo_clip(cr);
    }
    cairo_push_group(cr);
    // One picture for either state is enough to choose this mode; the single sliding track is then
    // ignored, even if the current state has no picture.
    if (sw.trackImageOn() || sw.trackImageOff()) {
        if (auto track = sw.currentTrackImage()) p_.drawImage(track, b);
    } else if (const auto& track = sw.trackImage()) {
        ui::Size s = track->empty() ? b.size : track->size();
        // A track 120 wide in a switch 77 wide starts at 0 when on and at -43 when off, which
        // brings its right end to the switch's right edge.
        double x = sw.isOn() ? b.x() : b.maxX() - s.width;
        p_.drawImage(track, ui::Rect(x, b.midY() - s.height / 2, s.width, s.height));
    }
    cairo_pop_group_to_source(cr);
    if (const auto& mask = sw.trackMaskImage()) p_.paintThroughMask(mask, b);
    else cairo_paint(cr);
    // Ends the clip to the switch's box, so a thumb or overlay larger than the switch is not cut
    // by it.
    cairo_restore(cr);

    // The thumb sits at the right end when on, at the left end when off; the overlay lies
    // over it all. The ON / OFF labels are subviews the switch places.
    if (auto thumb = sw.currentThumbImage()) {
        ui::Size s = thumb->empty() ? ui::Size{b.height(), b.height()} : thumb->size();
        // The inset is measured from whichever end the thumb rests at: with a width of 77, a thumb
        // of 30 and an inset of 2, it starts at 45 when on and at 2 when off.
        double x = sw.isOn() ? b.maxX() - s.width - sw.thumbInsetX() : b.x() + sw.thumbInsetX();
        p_.drawImage(thumb, ui::Rect(x, b.midY() - s.height / 2 + sw.thumbOffsetY(), s.width, s.height));
    }
    if (const auto& overlay = sw.overlayImage()) p_.drawImage(overlay, b);
}

void TreePainter::drawDatePicker(ui::DatePicker& picker, ui::Rect b) {
    // The wheels at rest: the chosen value between two lines across the middle.
    const char* pattern = "yyyy-MM-dd HH:mm";
    // DateAndTime keeps the full pattern set above; the other modes shorten it.
    switch (picker.datePickerMode()) {
    case ui::DatePickerMode::Time:
    case ui::DatePickerMode::CountDownTimer: pattern = "HH:mm"; break;
    case ui::DatePickerMode::Date: pattern = "yyyy-MM-dd"; break;
    case ui::DatePickerMode::DateAndTime: break;
    }
    // The picker's own locale and time zone are used, so the text can differ from what the
    // device's settings would give for the same date.
    std::string text = fnd::DateFormatter(pattern, picker.locale(), picker.timeZone()).format(picker.date());
    const double row = ui::DatePicker::kRowHeight;
    ui::Rect band(b.x(), b.midY() - row / 2, b.width(), row);
    p_.line(ui::Point{band.x(), band.y()}, ui::Point{band.maxX(), band.y()}, palette::kSeparator);
    p_.line(ui::Point{band.x(), band.maxY()}, ui::Point{band.maxX(), band.maxY()}, palette::kSeparator);
    p_.drawLines({text}, TextStyle{ui::Font::systemFont(23), ui::Color::black(), ui::TextAlignment::Center}, band);
}

void TreePainter::drawPickerView(ui::PickerView& picker, ui::Rect b) {
    // Each column at rest: its selected row between two lines across the middle, the rows
    // next to it fading above and below.
    const int columns = picker.numberOfComponents();
    // Returns before the width is divided by the number of columns.
    if (columns == 0) return;
    const double row = ui::PickerView::kRowHeight, width = b.width() / columns;
    ui::Rect band(b.x(), b.midY() - row / 2, b.width(), row);
    p_.line(ui::Point{band.x(), band.y()}, ui::Point{band.maxX(), band.y()}, palette::kSeparator);
    p_.line(ui::Point{band.x(), band.maxY()}, ui::Point{band.maxX(), band.maxY()}, palette::kSeparator);
    for (int c = 0; c < columns; ++c) {
        const int selected = picker.selectedRowInComponent(c);
        // A column without a selected row has nothing to put in the band, so it stays empty.
        if (selected < 0) continue;
        const int rows = picker.numberOfRowsInComponent(c);
        // Counts the rows that fit in half the height, plus one for a row cut by the edge. A
        // height of 216 with 44-point rows gives 2 + 1 = 3.
        const int reach = static_cast<int>(b.height() / 2 / row) + 1;
        for (int r = std::max(0, selected - reach); r < rows && r <= selected + reach; ++r) {
            const int away = std::abs(r - selected);
            ui::Rect slot(b.x() + width * c, band.y() + (r - selected) * row, width, row);
            // Rows wholly outside are skipped, while those cut by the edge are still drawn. In the
            // same example the second row below starts at 174 and is drawn; the third starts at
            // 218 and is not.
            if (slot.maxY() <= b.y() || slot.y() >= b.maxY()) continue;
            // The chosen row is black, its direct neighbours are solid grey, and rows further away
            // are the same grey at 0.6 alpha.
            const ui::Color colour = away == 0 ? ui::Color::black() : ui::Color::white(0.6, away == 1 ? 1.0 : 0.6);
            p_.drawLines({picker.titleForRowForComponent(r, c)},
                         TextStyle{ui::Font::systemFont(away == 0 ? 21 : 18), colour, ui::TextAlignment::Center}, slot);
        }
    }
}

void TreePainter::drawSegmentedControl(ui::SegmentedControl& sc, ui::Rect b) {
    int n = sc.numberOfSegments();
    if (n <= 0) return;
    ui::Color tint = sc.tintColor().value_or(palette::kTint);
    auto normalBg = sc.backgroundImageForStateBarMetrics(ui::ControlStateNormal, ui::BarMetrics::Default);
    auto selectedBg = sc.backgroundImageForStateBarMetrics(ui::ControlStateSelected, ui::BarMetrics::Default);
    // One background picture for either state puts the whole control in picture mode, which drops
    // the tinted fill, the dividers and the outline.
    bool pictures = normalBg || selectedBg;
    double sw = b.width() / n;
    const double radius = 4;
    cairo_t* cr = p_.cr();
    for (int i = 0; i < n; ++i) {
        ui::Rect r(b.x() + sw * i, b.y(), sw, b.height());
        bool selected = i == sc.selectedSegmentIndex();
        if (pictures) {
            // A selected segment without a picture of its own falls back to the normal one.
            if (auto img = selected && selectedBg ? selectedBg : normalBg) p_.drawImage(img, r);
        } else if (selected) {
            cairo_save(cr);
            // The clip is the outline of the whole control and not of the segment, so the first
            // and last segments get rounded outer corners while inner edges stay straight.
            p_.roundedRectPath(b, radius);
            cairo_clip(cr);
            p_.fillRect(r, tint);
            cairo_restore(cr);
        }
        // Each divider stands at a segment's left edge, and the first segment has none: three
        // segments give two dividers.
        if (!pictures && i > 0) p_.line(ui::Point{r.x(), b.y()}, ui::Point{r.x(), b.maxY()}, tint, 1);
        if (auto img = sc.imageForSegmentAtIndex(i)) {
            ui::Size s = img->empty() ? ui::Size{20, 20} : img->size();
            p_.drawImage(img, ui::Rect(r.midX() - s.width / 2, r.midY() - s.height / 2, s.width, s.height));
            // A segment with a picture shows no title, so the text steps below are left out.
            continue;
        }
        TextStyle st{ui::Font::systemFont(13), pictures ? ui::Color::black() : (selected ? ui::Color::white() : tint),
                     ui::TextAlignment::Center};
        if (auto attrs = sc.titleTextAttributesForState(selected ? ui::ControlStateSelected : ui::ControlStateNormal)) {
            st.font = attrs->font.value_or(st.font);
            st.color = attrs->textColor.value_or(st.color);
            st.shadowColor = attrs->shadowColor;
            st.shadowOffset = attrs->shadowOffset.value_or(st.shadowOffset);
        }
        // Fading comes after the attributes are applied, so it also works on a colour they set.
        if (!sc.isEnabledForSegmentAtIndex(i)) st.color.alpha *= 0.35;
        std::string title = ui::TextMetrics::truncate(sc.titleForSegmentAtIndex(i), st.font, r.width() - 8);
        p_.drawLines({title}, st, r);
    }
    // Drawn last so that the selected segment's fill does not cover the inner half of the outline.
    if (!pictures) p_.strokeRect(b, tint, 1, radius);
}

void TreePainter::drawPageControl(ui::PageControl& pc, ui::Rect b) {
    int n = pc.numberOfPages();
    if (n <= 0 || (n == 1 && pc.hidesForSinglePage())) return;
    const double step = ui::PageControl::kDotSpacing, d = 7;
    // Each dot is centred in a slot of width step, and the row of slots is centred in the control.
    // With three dots, a step of 16 and a width of 320, they start at 140.5, 156.5 and 172.5,
    // leaving 140.5 points free at both ends.
    double x = b.midX() - step * n / 2 + (step - d) / 2;
    for (int i = 0; i < n; ++i, x += step) {
        ui::Color c = i == pc.currentPage() ? pc.currentPageIndicatorTintColor().value_or(ui::Color::white())
                                            : pc.pageIndicatorTintColor().value_or(ui::Color::white(1, 0.3));
        p_.fillRect(ui::Rect(x, b.midY() - d / 2, d, d), c, d / 2);
    }
}

// Draws the spokes around a centre, the brightest at the given index and the others dimmer the
// longer ago the turn passed them. A caller with a still spinner passes a fixed index.
void TreePainter::drawSpinner(ui::Point c, double radius, ui::Color color, int brightestSpoke) {
    cairo_t* cr = p_.cr();
    // Round caps are a setting of the shared context, so it is put back to butt caps at the end;
    // otherwise later lines would come out rounded.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < ui::spinner::kSpokes; ++i) {
        // Spoke 0 points straight up, and the angle grows clockwise because y goes down. Steps of
        // a twelfth of a turn close the circle when kSpokes is twelve.
        double a = i * M_PI / 6 - M_PI / 2;
        // It turns clockwise: the spokes it has just left fade behind it.
        const int behind = (brightestSpoke - i + ui::spinner::kSpokes) % ui::spinner::kSpokes;
        ui::Color spoke = color;
        // Alpha falls evenly from the full colour. With twelve spokes, the brightest has 1, the
        // one three behind 0.8125 and the last 0.3125, so no spoke vanishes.
        spoke.alpha *= 0.25 + 0.75 * (ui::spinner::kSpokes - behind) / ui::spinner::kSpokes;
        p_.line(ui::Point{c.x + std::cos(a) * radius * 0.45, c.y + std::sin(a) * radius * 0.45},
                ui::Point{c.x + std::cos(a) * radius, c.y + std::sin(a) * radius}, spoke, radius / 5);
    }
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// Gives the brightest spoke for the frame's time and, where turning_ is set, also records which
// pixels the spinner covers and when its next step is due. It must run with the same transform and
// clip the spokes are drawn with, or the recorded rectangle would not match them.
int TreePainter::spinnerStep(fnd::MonoTime start, ui::Point c, double radius) {
    // Without a frame time the spinner is drawn at rest, with spoke 0 brightest, and nothing is
    // recorded.
    if (!time_) return 0;
    // The asking pass records nothing, so a spinner is not entered by that pass as well as by the
    // drawing one.
    if (turning_ && !p_.asking()) {
        // The canvas's pixels the spokes reach (their round caps a tenth of the radius beyond
        // it), as far as the clip lets them show.
        cairo_t* cr = p_.cr();
        // A radius of 10 gives 11.5: the spoke, a cap of 1 and half a unit of margin.
        const double reach = radius * 1.1 + 0.5;
        // The bounds start inside out, so the first corner sets all four of them.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        // All four corners are transformed because a turned or mirrored context can make any of
        // them the outermost.
        for (const double dx : {-reach, reach})
            for (const double dy : {-reach, reach}) {
                double x = c.x + dx, y = c.y + dy;
                cairo_user_to_device(cr, &x, &y);
                x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
            }
        double cx0, cy0, cx1, cy1;
        cairo_save(cr);
        // Clip extents come back in user space; with the identity matrix they are in device
        // pixels, like the corners above. The restore brings the drawing transform back.
        cairo_identity_matrix(cr);
        cairo_clip_extents(cr, &cx0, &cy0, &cx1, &cy1);
        cairo_restore(cr);
        // Low edges round down and high edges up, so a pixel the spokes touch in part is included.
        const int left = static_cast<int>(std::floor(std::max(x0, cx0)));
        const int top = static_cast<int>(std::floor(std::max(y0, cy0)));
        const int right = static_cast<int>(std::ceil(std::min(x1, cx1)));
        const int bottom = static_cast<int>(std::ceil(std::min(y1, cy1)));
        // A spinner clipped away entirely has no area and asks for no further step.
        if (right > left && bottom > top)
            turning_->push_back(
                Turning{PixelRect{left, top, right - left, bottom - top}, ui::spinner::nextStep(start, *time_)});
    }
    return ui::spinner::brightestSpoke(start, *time_);
}

void TreePainter::drawActivityIndicator(ui::ActivityIndicatorView& ai, ui::Rect b) {
    // A stopped indicator that is not set to hide is still drawn, at rest.
    if (!ai.isAnimating() && ai.hidesWhenStopped()) return;
    bool large = ai.style() == ui::ActivityIndicatorStyle::WhiteLarge;
    ui::Color c = ai.color().value_or(ai.style() == ui::ActivityIndicatorStyle::Gray ? ui::Color::rgb(153, 153, 153)
                                                                                     : ui::Color::white());
    const ui::Point centre{b.midX(), b.midY()};
    const double radius = large ? 18.5 : 10;
    // spinnerStep is skipped for a stopped indicator, so it is not recorded as turning.
    drawSpinner(centre, radius, c, ai.isAnimating() ? spinnerStep(ai.startedAt(), centre, radius) : 0);
}

// Measures first and draws second: indicator, label and details are added up into a box centred on
// the view, and then placed from its top in the same order. The 4-point gaps appear in both halves
// and have to agree, or the text would leave the box.
void TreePainter::drawProgressHUD(ui::ProgressHUD& hud, ui::Rect b) {
    if (!hud.isShowing()) return;
    if (hud.dimBackground()) p_.fillRect(b, ui::Color{0, 0, 0, 0.3});
    double margin = hud.margin();
    // Two margins lie inside the box and two outside. With a width of 320 and margins of 20, text
    // is held to 240 and makes a box of at most 280.
    double maxWidth = std::max(1.0, b.width() - 4 * margin);
    ui::Size indicator;
    switch (hud.mode()) {
    case ui::ProgressHUDMode::Text: break;
    case ui::ProgressHUDMode::CustomView:
        // A custom view's frame sets the size. Without a view the indicator adds no height, and
        // the later steps treat the overlay as text alone.
        if (hud.customView()) indicator = hud.customView()->frame().size;
        break;
    default: indicator = ui::Size{37, 37}; break;
    }
    TextStyle label{hud.labelFont(), ui::Color::white(), ui::TextAlignment::Center};
    TextStyle details{ui::Font::boldSystemFont(12), ui::Color::white(), ui::TextAlignment::Center};
    std::string text = ui::TextMetrics::truncate(hud.labelText(), label.font, maxWidth);
    auto detailLines = hud.detailsLabelText().empty()
                           ? std::vector<std::string>{}
                           : ui::TextMetrics::lines(hud.detailsLabelText(), details.font, maxWidth);
    double lh = ui::TextMetrics::lineHeight(label.font), dlh = ui::TextMetrics::lineHeight(details.font);
    double w = indicator.width, h = indicator.height;
    if (!text.empty()) {
        w = std::max(w, ui::TextMetrics::widthOf(text, label.font));
        // The gap is counted when something stands above the label. An indicator of 37 and a label
        // line of 20 make 61; two detail lines of 15 then add 4 + 30, giving 95 before the
        // margins.
        h += (h > 0 ? 4 : 0) + lh;
    }
    for (const auto& l : detailLines) w = std::max(w, ui::TextMetrics::widthOf(l, details.font));
    if (!detailLines.empty()) h += 4 + dlh * static_cast<double>(detailLines.size());
    // The offset moves the box away from the middle, positive values downwards; the margins widen
    // it equally on all sides.
    ui::Rect box(b.midX() - w / 2 - margin, b.midY() + hud.yOffset() - h / 2 - margin, w + 2 * margin, h + 2 * margin);
    p_.fillRect(box, ui::Color{0, 0, 0, 0.8}, 10);

    double y = box.y() + margin;
    if (hud.mode() == ui::ProgressHUDMode::CustomView && hud.customView()) {
        drawView(*hud.customView(), ui::Point{box.midX() - indicator.width / 2, y});
    } else if (hud.mode() == ui::ProgressHUDMode::Determinate ||
               hud.mode() == ui::ProgressHUDMode::AnnularDeterminate) {
        cairo_t* cr = p_.cr();
        ui::Point c{box.midX(), y + indicator.height / 2};
        cairo_new_sub_path(cr);
        cairo_arc(cr, c.x, c.y, 17, 0, 2 * M_PI);
        p_.setColor(ui::Color::white());
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // Starting at the centre and closing the path makes the arc a filled slice. It begins at
        // the top and runs clockwise, so a progress of 0.25 ends at three o'clock; clamping keeps
        // values outside 0 to 1 from turning it backwards or past a full circle.
        cairo_move_to(cr, c.x, c.y);
        cairo_arc(cr, c.x, c.y, 14, -M_PI / 2, -M_PI / 2 + 2 * M_PI * std::clamp(hud.progress(), 0.0, 1.0));
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (indicator.height > 0) {
        const ui::Point centre{box.midX(), y + indicator.height / 2};
        // The spinner's phase counts from when the overlay was shown, and the same centre and
        // radius go to both calls so that the recorded pixels are the drawn ones.
        drawSpinner(centre, 18.5, ui::Color::white(), spinnerStep(hud.shownAt(), centre, 18.5));
    }
    y += indicator.height;
    if (!text.empty()) {
        // Matches the gap counted in the measurement above, which is likewise left out when there
        // is no indicator.
        if (indicator.height > 0) y += 4;
        p_.drawLines({text}, label, ui::Rect(box.x(), y, box.width(), lh));
        y += lh;
    }
    if (!detailLines.empty())
        p_.drawLines(detailLines, details,
                     ui::Rect(box.x(), y + 4, box.width(), dlh * static_cast<double>(detailLines.size())));
}

}  // namespace render::detail

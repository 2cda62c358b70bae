// Navigation bars, tab bars, tool bars and search bars.
#include <algorithm>
#include <cmath>

#include "platform/render/Layout.h"
#include "platform/render/LayoutMetrics.h"
#include "platform/render/TreePainter.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Control.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TabBar.h"
#include "platform/ui/Toolbar.h"

namespace render::detail {

double TreePainter::barItemWidth(const ui::BarButtonItem& item) { return render::barItemWidth(item); }

// Draws one item by the first of these it has: a custom view, a picture, a title. The caller gives
// the left edge and the bar's rectangle; the width comes from barItemWidth, and everything is
// centred on the bar's height. A custom view 30 points high in a 44-point bar starts 7 points
// down.
void TreePainter::drawBarItem(ui::BarButtonItem& item, double x, ui::Rect bar, ui::Color tint) {
    if (const auto& cv = item.customView()) {
        // Like a title view, a custom item stands in no view tree: laid out before the frame.
        drawView(*cv, ui::Point{x, bar.y() + (bar.height() - cv->frame().height()) / 2});
        return;
    }
    double w = barItemWidth(item);
    // Seven points are left free above and below, so a 44-point bar gives a background 30 points
    // high. The picture or title is drawn over it.
    if (item.backgroundImage()) p_.drawImage(item.backgroundImage(), ui::Rect(x, bar.y() + 7, w, bar.height() - 14));
    if (const auto& img = item.image()) {
        // An empty picture has no size to use, so a 24-point square stands in for it.
        ui::Size s = img->empty() ? ui::Size{24, 24} : img->size();
        const ui::Rect r(x + (w - s.width) / 2, bar.y() + (bar.height() - s.height) / 2, s.width, s.height);
        // A disabled item shows its picture faded, as its title: a layer of the picture's size.
        if (item.isEnabled()) return void(p_.drawImage(img, r));
        cairo_save(p_.cr());
        cairo_rectangle(p_.cr(), r.x(), r.y(), r.width(), r.height());
        cairo_clip(p_.cr());
        // The clip set just before keeps this layer to the picture's rectangle. Drawing into a
        // layer lets the whole picture be faded once, at 0.35, when it is painted back; the
        // restore then drops the clip and the layer as source.
        cairo_push_group(p_.cr());
        p_.drawImage(img, r);
        cairo_pop_group_to_source(p_.cr());
        cairo_paint_with_alpha(p_.cr(), 0.35);
        cairo_restore(p_.cr());
        return;
    }
    const auto& disabled = item.disabledTitleTextAttributes();
    // Attributes given for the disabled state are used as they are. Without them the normal ones
    // apply and the colour's alpha is cut to 0.35 of its value further down, so a title is not
    // faded on top of its own disabled look.
    const bool ownDisabledLook = !item.isEnabled() && disabled;
    const auto& attrs = ownDisabledLook ? *disabled : item.titleTextAttributes();
    // The text colour falls back in steps: the attributes, then the item's own tint, then the
    // bar's tint passed in by the caller.
    TextStyle st{itemFont(item), attrs.textColor.value_or(item.tintColor().value_or(tint)), ui::TextAlignment::Center,
                 attrs.shadowColor, attrs.shadowOffset.value_or(ui::Size{0, -1})};
    if (!item.isEnabled() && !ownDisabledLook) st.color.alpha *= 0.35;
    p_.drawLines({itemTitle(item)}, st, ui::Rect(x, bar.y(), w, bar.height()));
}

void TreePainter::drawNavigationBar(ui::NavigationBar& bar, ui::Rect b) {
    // A bar just under the status bar colours the status bar too, as the phone does.
    ui::Rect fill = b;
    // The taller rectangle serves the two colour fills below; a background image still covers just
    // the bar itself.
    if (bar.frame().y() == ui::Screen::kStatusBarHeight)
        fill = ui::Rect(b.x(), b.y() - ui::Screen::kStatusBarHeight, b.width(),
                        b.height() + ui::Screen::kStatusBarHeight);
    // An image wins over a bar tint, and a tint over the standard colour. A bar with a background
    // colour of its own and neither of the others gets no fill here.
    if (auto img = bar.backgroundImageForBarMetrics(ui::BarMetrics::Default)) p_.drawImage(img, b);
    else if (auto tint = bar.barTintColor()) p_.fillRect(fill, *tint);
    else if (!bar.backgroundColor()) p_.fillRect(fill, palette::kBar);
    // Setting a shadow image, whatever it holds, turns the bottom hairline off.
    if (!bar.shadowImage())
        p_.line(ui::Point{b.x(), b.maxY() - 0.25}, ui::Point{b.maxX(), b.maxY() - 0.25}, palette::kBarLine);

    // Without a top item there is nothing to lay out, and the bar stays a bare background.
    if (!bar.topItem()) return;
    const NavigationBarLayout l = navigationBarLayout(bar, b);
    ui::Color tint = bar.tintColor().value_or(palette::kTint);
    // The arrow is two strokes meeting at the left, 8 points wide and 16 high. Its title starts 18
    // points from the button's left edge, which clears the arrow, and has a third of the bar's
    // width.
    if (l.backButton) {
        cairo_t* cr = p_.cr();
        const double left = l.backButton->x(), cy = b.midY();
        cairo_move_to(cr, left + 10, cy - 8);
        cairo_line_to(cr, left + 2, cy);
        cairo_line_to(cr, left + 10, cy + 8);
        p_.setColor(tint);
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
        if (!l.backTitle.empty())
            p_.drawLines({l.backTitle}, TextStyle{barItemFont(), tint},
                         ui::Rect(left + 18, b.y(), b.width() / 3, b.height()));
    }
    for (const auto* items : {&l.left, &l.right})
        for (const auto& slot : *items) drawBarItem(*slot.item, slot.frame.x(), b, tint);

    // A title view replaces the title text, so the method ends here when the layout placed one.
    if (l.titleView) {
        drawView(*bar.topItem()->titleView(), l.titleView->origin);
        return;
    }
    if (!l.title) return;
    const auto& attrs = bar.titleTextAttributes();
    // The text is aligned left because the layout has already positioned the title's rectangle;
    // centring is decided there.
    TextStyle st{navigationTitleFont(bar), attrs.textColor.value_or(ui::Color::black()), ui::TextAlignment::Left,
                 attrs.shadowColor, attrs.shadowOffset.value_or(ui::Size{0, -1})};
    p_.drawLines({l.titleText}, st, *l.title);
}

void TreePainter::drawTabBar(ui::TabBar& bar, ui::Rect b) {
    if (const auto& img = bar.backgroundImage()) p_.drawImage(img, b);
    else if (auto tint = bar.barTintColor()) p_.fillRect(b, *tint);
    else if (!bar.backgroundColor()) p_.fillRect(b, palette::kBar);
    if (!bar.backgroundImage())
        p_.line(ui::Point{b.x(), b.y() + 0.25}, ui::Point{b.maxX(), b.y() + 0.25}, palette::kBarLine);

    const auto& items = bar.items();
    if (items.empty()) return;
    auto selected = bar.selectedItem();
    // The selected item's tint prefers the colour meant for selected images, then the bar's
    // general tint, then the standard one.
    ui::Color selectedTint = bar.selectedImageTintColor().value_or(bar.tintColor().value_or(palette::kTint));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& item = items[i];
        // An empty entry is skipped but keeps its index, so the items after it stay in their own
        // cells.
        if (!item) continue;
        const ui::Rect cell = tabBarItemFrame(bar, b, i);
        bool isSelected = item == selected;
        if (isSelected && bar.selectionIndicatorImage()) p_.drawImage(bar.selectionIndicatorImage(), cell);
        ui::Color tint = isSelected ? selectedTint : palette::kInactive;
        bool hasTitle = !item->title().empty();

        // Finished images show as drawn; the others are shapes filled with the tint.
        ui::ImagePtr finished = isSelected ? item->finishedSelectedImage() : item->finishedUnselectedImage();
        // A finished picture for the current state comes first. Otherwise a selected item uses its
        // selected image if it has one, and the plain image serves in the remaining cases.
        ui::ImagePtr img = finished ? finished
                                    : (isSelected && item->selectedImage() ? item->selectedImage() : item->image());
        if (img) {
            ui::Size s = img->empty() ? ui::Size{30, 30} : img->size();
            // With a title below, the picture hangs 4 points from the cell's top; alone, it is
            // centred.
            double y = hasTitle ? cell.y() + 4 : cell.midY() - s.height / 2;
            ui::Rect r = ui::insetRect(ui::Rect(cell.midX() - s.width / 2, y, s.width, s.height), item->imageInsets());
            if (finished) p_.drawImage(img, r);
            else p_.drawTinted(img, r, tint);
        }
        if (hasTitle) {
            auto attrs = item->titleTextAttributesForState(isSelected ? ui::ControlStateSelected
                                                                      : ui::ControlStateNormal);
            TextStyle st{ui::Font::systemFont(10), tint, ui::TextAlignment::Center};
            // Attributes override the defaults one by one, so a set without a colour still leaves
            // the title in the item's tint.
            if (attrs) {
                st.font = attrs->font.value_or(st.font);
                st.color = attrs->textColor.value_or(st.color);
                st.shadowColor = attrs->shadowColor;
                st.shadowOffset = attrs->shadowOffset.value_or(st.shadowOffset);
            }
            double lh = ui::TextMetrics::lineHeight(st.font);
            ui::Point adj = item->titlePositionAdjustment();
            std::string title = ui::TextMetrics::truncate(item->title(), st.font, cell.width() - 4);
            // The title's line ends 3 points above the cell's bottom: with a bottom at 49 and a
            // line height of 12 it runs from 34 to 46. The adjustment then moves it, positive y
            // going down.
            p_.drawLines({title}, st, ui::Rect(cell.x() + adj.x, cell.maxY() - 3 - lh + adj.y, cell.width(), lh));
        }
        if (const auto& badge = item->badgeValue()) {
            ui::Font f = ui::Font::systemFont(13);
            // The width is at least the height, so a short badge is a circle: text 7 points wide
            // gives 18, while 22 gives a pill of 32.
            double h = 18, w = std::max(h, ui::TextMetrics::widthOf(*badge, f) + 10);
            ui::Rect r(cell.midX() + 6, cell.y() + 2, w, h);
            p_.fillRect(r, palette::kRed, h / 2);
            p_.drawLines({*badge}, TextStyle{f, ui::Color::white(), ui::TextAlignment::Center}, r);
        }
    }
}

void TreePainter::drawToolbar(ui::Toolbar& bar, ui::Rect b) {
    bool black = bar.barStyle() == ui::BarStyle::Black;
    auto background = bar.backgroundImage(ui::BarPosition::Any, ui::BarMetrics::Default);
    if (background) p_.drawImage(background, b);
    else if (auto tint = bar.barTintColor()) p_.fillRect(b, *tint);
    else if (black) p_.fillRect(b, ui::Color{0, 0, 0, bar.isTranslucent() ? 0.85 : 1});
    else if (!bar.backgroundColor()) p_.fillRect(b, palette::kBar);
    if (!background && !black)
        p_.line(ui::Point{b.x(), b.y() + 0.25}, ui::Point{b.maxX(), b.y() + 0.25}, palette::kBarLine);

    // Items with a custom view are subviews the kit places; the others are drawn centred
    // in the slots the kit's layout gives them.
    const auto& items = bar.items();
    // Slots are matched to items by index, spaces included, so the layout must return one for each
    // item.
    const auto slots = bar.itemSlots();
    ui::Color tint = bar.tintColor().value_or(black ? ui::Color::white() : palette::kTint);
    for (std::size_t k = 0; k < items.size(); ++k) {
        const auto& i = items[k];
        bool drawn = i && i->systemItem() != ui::BarButtonSystemItem::FlexibleSpace && !i->customView() &&
                     i->systemItem() != ui::BarButtonSystemItem::FixedSpace;
        // Slot positions count from the bar's left edge, hence b.x(). An item 30 points wide in a
        // 50-point slot starts 10 points in.
        if (drawn) drawBarItem(*i, b.x() + slots[k].x + (slots[k].width - barItemWidth(*i)) / 2, b, tint);
    }
}

void TreePainter::drawSearchBar(ui::SearchBar& bar, ui::Rect b) {
    if (const auto& img = bar.backgroundImage()) p_.drawImage(img, b);
    else p_.fillRect(b, bar.barTintColor().value_or(ui::Color::rgb(201, 201, 206)));
    // The field's rounded box and the magnifier; the field draws its own text.
    const auto& field = bar.searchField();
    // A missing or hidden field leaves the bare background, without box or magnifier.
    if (!field || field->isHidden()) return;
    ui::Rect f = field->frame();
    p_.fillRect(f, ui::Color::white(), 5);
    ui::Rect icon(f.x() + 6, f.midY() - 7, 14, 14);
    if (auto img = bar.imageForSearchBarIconState(ui::SearchBarIcon::Search, ui::ControlStateNormal)) {
        // A custom icon keeps its own size and is centred on the 14-point square; an empty one
        // takes the square's size.
        ui::Size s = img->empty() ? icon.size : img->size();
        p_.drawImage(img, ui::Rect(icon.midX() - s.width / 2, icon.midY() - s.height / 2, s.width, s.height));
    } else {
        cairo_t* cr = p_.cr();
        // Starting a new sub-path stops cairo from joining an earlier current point to the circle.
        // The handle starts at (9, 9), just outside the circle of radius 4.5 around (5.5, 5.5),
        // and ends at (13, 13).
        cairo_new_sub_path(cr);
        cairo_arc(cr, icon.x() + 5.5, icon.y() + 5.5, 4.5, 0, 2 * M_PI);
        cairo_move_to(cr, icon.x() + 9, icon.y() + 9);
        cairo_line_to(cr, icon.maxX() - 1, icon.maxY() - 1);
        p_.setColor(palette::kInactive);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    }
}

}  // namespace render::detail

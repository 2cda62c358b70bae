/*
 * Works out where the parts of alerts, action sheets, navigation bars and tab bars go, as
 * rectangles and as text already wrapped or cut to fit. Each layout function reads the ui object
 * and the space it is given and returns a new result, changing neither. Widths and line heights
 * are measured in the fonts chosen by the functions in `detail`, so text drawn in another font
 * would no longer fit its box.
 */
#include "platform/render/Layout.h"

#include <algorithm>

#include "platform/render/LayoutMetrics.h"
#include "platform/ui/TextMetrics.h"

namespace render {

namespace detail {

const ui::Font& alertTitleFont() {
    static const ui::Font f = ui::Font::boldSystemFont(17);
    return f;
}
const ui::Font& alertMessageFont() {
    static const ui::Font f = ui::Font::systemFont(13);
    return f;
}
const ui::Font& sheetTitleFont() {
    static const ui::Font f = ui::Font::systemFont(13);
    return f;
}
const ui::Font& barItemFont() {
    static const ui::Font f = ui::Font::systemFont(17);
    return f;
}

// An item of a kind not listed gets an empty title, which then measures as text without
// characters.
std::string systemItemTitle(ui::BarButtonSystemItem item) {
    using S = ui::BarButtonSystemItem;
    switch (item) {
    case S::Done: return "Done";
    case S::Cancel: return "Cancel";
    case S::Edit: return "Edit";
    case S::Save: return "Save";
    case S::Add: return "+";
    case S::Search: return "Search";
    case S::Refresh: return "Refresh";
    default: return {};
    }
}

// A font in the item's own attributes wins over its style; only without one does Done turn the
// title bold.
ui::Font itemFont(const ui::BarButtonItem& item) {
    if (auto f = item.titleTextAttributes().font) return *f;
    return item.style() == ui::BarButtonItemStyle::Done ? ui::Font::boldSystemFont(17) : barItemFont();
}

std::string itemTitle(const ui::BarButtonItem& item) {
    return item.title().empty() ? systemItemTitle(item.systemItem()) : item.title();
}

ui::Font navigationTitleFont(const ui::NavigationBar& bar) {
    return bar.titleTextAttributes().font.value_or(ui::Font::boldSystemFont(17));
}

}  // namespace detail

// Works in two passes: the heights are summed first, because the box is centred on the screen,
// then `y` walks down the box placing each part. The gaps (20, 4, 12, 20) appear in the sum and,
// but for the last, again in the walk, so a change to one must be made in both.
AlertLayout alertLayout(const ui::AlertView& alert, ui::Size screen) {
    AlertLayout l;
    const double width = kAlertWidth, inner = width - 32;
    const ui::Font& titleFont = detail::alertTitleFont();
    const ui::Font& messageFont = detail::alertMessageFont();
    if (!alert.title().empty()) l.titleLines = ui::TextMetrics::lines(alert.title(), titleFont, inner);
    if (!alert.message().empty()) l.messageLines = ui::TextMetrics::lines(alert.message(), messageFont, inner);
    const double tlh = ui::TextMetrics::lineHeight(titleFont), mlh = ui::TextMetrics::lineHeight(messageFont);
    std::vector<std::shared_ptr<ui::TextField>> fields;
    // Stops at the first index without a field, so the indexes are taken to have no holes.
    for (int i = 0; auto f = alert.textFieldAtIndex(i); ++i) fields.push_back(f);

    const int n = alert.numberOfButtons();
    l.sideBySide = n == 2;
    const int rows = l.sideBySide ? 1 : n;
    const double titleHeight = tlh * static_cast<double>(l.titleLines.size());
    const double messageHeight = mlh * static_cast<double>(l.messageLines.size());
    // The gap of 4 belongs to the message and is there even when the title is empty.
    const double textHeight = titleHeight + (l.messageLines.empty() ? 0 : 4 + messageHeight);
    const double fieldsHeight = fields.empty() ? 0 : 12 + 30 * static_cast<double>(fields.size());
    const double height = 20 + textHeight + fieldsHeight + 20 + kOverlayRow * rows;
    l.box = ui::Rect((screen.width - width) / 2, (screen.height - height) / 2, width, height);

    double y = l.box.y() + 20;
    l.titleBox = ui::Rect(l.box.x() + 16, y, inner, titleHeight);
    y += titleHeight;
    if (!l.messageLines.empty()) {
        y += 4;
        l.messageBox = ui::Rect(l.box.x() + 16, y, inner, messageHeight);
        y += messageHeight;
    }
    if (!fields.empty()) {
        y += 12;
        for (const auto& f : fields) {
            // Fields reach to 5 from the box's edges, wider than the text, which keeps 16.
            l.fields.emplace_back(f, ui::Rect(l.box.x() + 5, y, width - 10, 30));
            y += 30;
        }
    }

    // Two buttons side by side in index order; more stacked, the cancel button last.
    std::vector<int> order;
    // With three buttons and cancel at 0 the order is 1, 2, 0. A cancel index out of range holds
    // back no button and adds none. Each entry keeps the button's own index, not its place on the
    // screen.
    for (int i = 0; i < n; ++i)
        if (l.sideBySide || i != alert.cancelButtonIndex()) order.push_back(i);
    if (!l.sideBySide && alert.cancelButtonIndex() >= 0 && alert.cancelButtonIndex() < n)
        order.push_back(alert.cancelButtonIndex());
    // Measured up from the bottom, so the last row ends flush with the box.
    const double top = l.box.maxY() - kOverlayRow * rows;
    for (std::size_t k = 0; k < order.size(); ++k) {
        const double kk = static_cast<double>(k);
        l.buttons.push_back(
            OverlayButton{order[k], l.sideBySide ? ui::Rect(l.box.x() + width / 2 * kk, top, width / 2, kOverlayRow)
                                                 : ui::Rect(l.box.x(), top + kOverlayRow * kk, width, kOverlayRow)});
    }
    return l;
}

// Built from the bottom of the screen up: the cancel button, a margin, then the group with the
// title and the other buttons. Without a cancel button the group itself ends one margin above the
// bottom edge.
ActionSheetLayout actionSheetLayout(const ui::ActionSheet& sheet, ui::Size screen) {
    ActionSheetLayout l;
    const double margin = 8, width = screen.width - 2 * margin;
    const ui::Font& titleFont = detail::sheetTitleFont();
    if (!sheet.title().empty()) l.titleLines = ui::TextMetrics::lines(sheet.title(), titleFont, width - 30);
    const double tlh = ui::TextMetrics::lineHeight(titleFont);
    // Includes 28 of padding around the lines; a sheet without a title has neither.
    l.titleHeight = l.titleLines.empty() ? 0 : 28 + tlh * static_cast<double>(l.titleLines.size());
    const int n = sheet.numberOfButtons(), cancel = sheet.cancelButtonIndex();
    // Any index outside the buttons means no cancel button, and then all of them go into the
    // group.
    const bool hasCancel = cancel >= 0 && cancel < n;
    std::vector<int> others;
    for (int i = 0; i < n; ++i)
        if (i != cancel) others.push_back(i);

    const double cancelTop = screen.height - margin - (hasCancel ? kOverlayRow : 0);
    const double groupHeight = l.titleHeight + kOverlayRow * static_cast<double>(others.size());
    l.group = ui::Rect(margin, cancelTop - (hasCancel ? margin : 0) - groupHeight, width, groupHeight);
    double y = l.group.y() + l.titleHeight;
    for (int i : others) {
        l.buttons.push_back(OverlayButton{i, ui::Rect(l.group.x(), y, width, kOverlayRow)});
        y += kOverlayRow;
    }
    if (hasCancel) l.cancel = OverlayButton{cancel, ui::Rect(margin, cancelTop, width, kOverlayRow)};
    return l;
}

// The first that applies decides: custom view, set width, image, then text. An image that is there
// but empty still takes 24.
double barItemWidth(const ui::BarButtonItem& item) {
    if (item.customView()) return item.customView()->frame().width();
    if (item.width() > 0) return item.width();
    if (item.image()) return item.image()->empty() ? 24 : item.image()->pointWidth();
    return ui::TextMetrics::widthOf(detail::itemTitle(item), detail::itemFont(item));
}

// `left` and `right` start at the bar's margins and move inwards as items are placed; what remains
// between them is the title's. Without a top item the layout comes back empty.
NavigationBarLayout navigationBarLayout(const ui::NavigationBar& bar, ui::Rect b) {
    NavigationBarLayout l;
    auto top = bar.topItem();
    if (!top) return l;
    double left = b.x() + kBarMargin, right = b.maxX() - kBarMargin;
    const bool back = bar.showsBackButton();
    if (back) {
        const double start = left;
        // These 18 points are taken even when the back title is empty, so the button always has a
        // width.
        left += 18;
        std::string title = bar.backButtonTitle();
        if (!title.empty()) {
            // Cut to a third of the bar, so a long back title leaves room for the rest.
            title = ui::TextMetrics::truncate(title, detail::barItemFont(), b.width() / 3);
            left += ui::TextMetrics::widthOf(title, detail::barItemFont());
        }
        l.backTitle = title;
        l.backButton = ui::Rect(start, b.y(), left - start, b.height());
        left += kBarItemGap;
    }
    // A back button takes the place of the left items unless the top item asks for both.
    if (!back || top->leftItemsSupplementBackButton())
        for (const auto& item : top->leftBarButtonItems()) {
            if (!item) continue;
            const double w = barItemWidth(*item);
            l.left.push_back({item, ui::Rect(left, b.y(), w, b.height())});
            left += w + kBarItemGap;
        }
    for (const auto& item : top->rightBarButtonItems()) {
        if (!item) continue;
        const double w = barItemWidth(*item);
        // Placed from the right edge inwards, so the first item in the list is the rightmost.
        l.right.push_back({item, ui::Rect(right - w, b.y(), w, b.height())});
        right -= w + kBarItemGap;
    }

    // The title sits in the middle of the bar unless the items crowd it aside.
    auto centred = [&](double w) { return std::clamp(b.midX() - w / 2, left, std::max(left, right - w)); };
    // `centred` keeps the middle where it can: on a bar from 0 to 320, a width of 100 starts at
    // 110, but at 150 if the left items reach that far. Its inner `max` keeps the upper bound from
    // falling below the lower, which `std::clamp` requires; a title too wide for the gap starts at
    // `left`. A title view keeps its own size and rules out the text title.
    if (const auto& tv = top->titleView()) {
        const ui::Size s = tv->frame().size;
        l.titleView = ui::Rect(centred(s.width), b.y() + (b.height() - s.height) / 2, s.width, s.height);
        return l;
    }
    if (top->title().empty()) return l;
    const ui::Font font = detail::navigationTitleFont(bar);
    // Crowded items can push `left` past `right`, so the room is held at zero or more.
    l.titleText = ui::TextMetrics::truncate(top->title(), font, std::max(0.0, right - left));
    const double w = ui::TextMetrics::widthOf(l.titleText, font);
    l.title = ui::Rect(centred(w), b.y(), w, b.height());
    return l;
}

ui::Rect tabBarItemFrame(const ui::TabBar& bar, ui::Rect b, std::size_t index) {
    // Counting at least one item avoids dividing by zero on an empty bar. With four items on 320
    // points each gets 80, and index 2 starts at 160. The index is not checked against the count.
    const double iw = b.width() / static_cast<double>(std::max<std::size_t>(1, bar.items().size()));
    return ui::Rect(b.x() + iw * static_cast<double>(index), b.y(), iw, b.height());
}

}  // namespace render

/*
 * Keeps a row count and a selected row for each component, both filled by reloadAllComponents from
 * the data source. Until that first runs there are no components, so selecting does nothing.
 * Titles are not stored but asked of the delegate each time.
 */
#include "platform/ui/PickerView.h"

#include <algorithm>

#include "platform/foundation/ThreadCheck.h"
#include "platform/ui/Display.h"

namespace ui {

// The wheel keeps its height, as on the phone.
PickerView::PickerView() : View(Rect(0, 0, 320, 216)) {}
PickerView::PickerView(Rect frame) : View(frame) {}

void PickerView::reloadAllComponents() {
    display::mark();
    FND_CHECK_MAIN_THREAD("ui::PickerView");
    auto source = dataSource();
    // No data source, or a negative count, gives no components and empties both lists.
    const int components = source ? std::max(0, source->numberOfComponentsInPickerView(*this)) : 0;
    rows_.assign(static_cast<std::size_t>(components), 0);
    // Resizing keeps the selection of columns that remain, while new ones start at row 0.
    selected_.resize(static_cast<std::size_t>(components), 0);
    for (int c = 0; c < components; ++c) {
        const int rows = std::max(0, source->pickerViewNumberOfRowsInComponent(*this, c));
        rows_[static_cast<std::size_t>(c)] = rows;
        int& sel = selected_[static_cast<std::size_t>(c)];
        // A selection of 7 with 5 rows left becomes 4. No rows is handled apart, because
        // std::clamp must not get an upper bound of -1.
        sel = rows == 0 ? 0 : std::clamp(sel, 0, rows - 1);
    }
}

// The other methods lean on the 0 returned for a bad component as their index check.
int PickerView::numberOfRowsInComponent(int component) const {
    if (component < 0 || component >= numberOfComponents()) return 0;
    return rows_[static_cast<std::size_t>(component)];
}

int PickerView::selectedRowInComponent(int component) const {
    if (numberOfRowsInComponent(component) == 0) return -1;
    return selected_[static_cast<std::size_t>(component)];
}

void PickerView::selectRowInComponentAnimated(int row, int component, bool) {
    display::mark();
    FND_CHECK_MAIN_THREAD("ui::PickerView");
    const int rows = numberOfRowsInComponent(component);
    if (rows == 0) return;
    selected_[static_cast<std::size_t>(component)] = std::clamp(row, 0, rows - 1);
}

std::string PickerView::titleForRowForComponent(int row, int component) {
    auto d = delegate();
    if (!d) return {};
    // The row is passed on unchecked; a delegate with no title for it gives an empty string.
    return d->pickerViewTitleForRowForComponent(*this, row, component).value_or("");
}

void PickerView::userPickRow(int row, int component) {
    display::mark();
    FND_CHECK_MAIN_THREAD("ui::PickerView");
    const int rows = numberOfRowsInComponent(component);
    if (rows == 0) return;
    const int picked = std::clamp(row, 0, rows - 1);
    // Stored before the delegate is told, so it reads the new row if it asks. Picking the current
    // row again still tells it.
    selected_[static_cast<std::size_t>(component)] = picked;
    if (auto d = delegate()) d->pickerViewDidSelectRowInComponent(*this, picked, component);
}

std::string PickerView::displayedText() const {
    std::string text;
    for (int c = 0; c < numberOfComponents(); ++c) {
        // Columns without rows are skipped along with their space: "Mon", an empty column and "9"
        // give "Mon 9".
        if (numberOfRowsInComponent(c) == 0) continue;
        auto d = delegate_.lock();
        if (!d) break;
        if (!text.empty()) text += ' ';
        text += d->pickerViewTitleForRowForComponent(const_cast<PickerView&>(*this),
                                                     selected_[static_cast<std::size_t>(c)], c)
                    .value_or("");
    }
    return text;
}

}  // namespace ui

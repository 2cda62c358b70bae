/*
 * Matches a table's empty picture to its list, finding the earlier one by tag, so repeated calls
 * never stack copies.
 */
#include "screens/notices/EmptyListPicture.h"

#include "platform/ui/ImageView.h"

void keepEmptyListPicture(ui::TableView& table, bool empty, const std::string& image, long tag) {
    auto shown = table.viewWithTag(tag);
    if (!empty) {
        if (shown) shown->removeFromSuperview();
        return;
    }
    if (shown) return;
    auto picture = std::make_shared<ui::ImageView>(ui::Image::named(image));
    const ui::Size size = picture->image() ? picture->image()->size() : ui::Size{};
    picture->setAlpha(0.5);
    picture->setTag(tag);
    // In a 320 by 400 table a 100 by 80 picture lands at 110, 80.
    picture->setFrame({(table.bounds().width() - size.width) * 0.5, (table.bounds().height() - size.height) * 0.25,
                       size.width, size.height});
    table.addSubview(picture);
}

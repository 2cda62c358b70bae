/*
 * Puts a named picture behind a list, or takes it away when name is null.
 */
#include "screens/academic/KtKaoshiSupport.h"

#include "platform/ui/ImageView.h"

namespace academic {

void showListPicture(ui::TableView& table, const char* name) {
    table.setBackgroundView(name ? std::make_shared<ui::ImageView>(ui::Image::named(name)) : nullptr);
}

}  // namespace academic

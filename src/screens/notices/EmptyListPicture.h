#pragma once
// The picture an empty list shows: added once while the list is empty, half transparent, at
// its own size, centred across and a quarter down; removed when rows come.
#include <string>

#include "platform/ui/TableView.h"

void keepEmptyListPicture(ui::TableView& table, bool empty, const std::string& image, long tag);

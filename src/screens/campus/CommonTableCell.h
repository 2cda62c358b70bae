#pragma once
// A row of the campus services' lists in the value or subtitle style whose labels may take
// several lines. The kit's standard rows give each label one line; here a label that may
// wrap is sized to its text, as the phone's own rows do: the subtitle style stacks title
// and detail in the middle of the row, the value style gives the title the room its text
// needs (at most 40 % when both cannot fit on one line) and the detail the rest, right-aligned.
#include <string>

#include "platform/ui/TableViewCell.h"

class CommonTableCell : public ui::TableViewCell {
public:
    using ui::TableViewCell::TableViewCell;
    void layoutSubviews() override;
};

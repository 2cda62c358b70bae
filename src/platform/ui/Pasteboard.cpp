/*
 * Creates the shared board on first use and returns it thereafter.
 */
#include "platform/ui/Pasteboard.h"

namespace ui {

Pasteboard& Pasteboard::generalPasteboard() {
    static Pasteboard board;
    return board;
}

}  // namespace ui

#pragma once
// Views whose content a layer above this one draws (a web view's page): each painter is
// offered every view the tree walk draws and answers true when it drew that view's content.
// The context is in the view's bounds coordinates, in points; `bounds` is the view's bounds.
#include <cairo.h>

#include <functional>

#include "platform/ui/View.h"

namespace render {

using ContentPainter = std::function<bool(ui::View& view, cairo_t* cr, ui::Rect bounds)>;
// Painters are kept for the process; the main thread adds them before it draws. A window
// frame's bands call them from several threads at once (render::Options::bands).
void addContentPainter(ContentPainter painter);

}  // namespace render

#pragma once
// Views whose content a layer above this one draws (a web view's page): each painter is
// offered every view the tree walk draws and answers true when it drew that view's content.
// The context is in the view's bounds coordinates, in points; `bounds` is the view's bounds.
// With `asking` the pass only asks for the pictures the next frame draws
// (render::askForPictures): a painter hands them to drawPicture, which then draws nothing.
#include <cairo.h>

#include <functional>

#include "platform/render/Surfaces.h"
#include "platform/ui/View.h"

namespace render {

using ContentPainter = std::function<bool(ui::View& view, cairo_t* cr, ui::Rect bounds, bool asking)>;
// Painters are kept for the process; the main thread adds them before it draws.
void addContentPainter(ContentPainter painter);
// Views whose content a painter covers with opaque paint over all their bounds (a page's
// white ground): what lies under them is left out of a frame, as under an opaque background.
// Asked on the main thread as a frame starts.
using OpaqueContent = std::function<bool(const ui::View& view)>;
void addOpaqueContent(OpaqueContent covers);

// A painter's picture, the whole of it into `dst` (user space), as a view's pictures are
// drawn: at a scale where the device has no whole number of pixels for each of the
// picture's, it is made once at its device size (its edges on whole pixels) and copied in
// the frames after. False where it is to be drawn through cairo's filter as it is (a whole
// number of pixels each, a turned context, a picture too large to keep).
bool drawPicture(cairo_t* cr, const SurfacePtr& picture, ui::Rect dst, bool asking);

}  // namespace render

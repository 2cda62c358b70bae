#pragma once
// Picture files (a named picture's PNG) read and decoded once per process. A window has
// them decoded on a worker as soon as a screen asks for them by name (decodeAhead), so the
// frame that first shows them does not read and decode them itself.
#include <string>

#include "platform/render/Surfaces.h"

namespace render::detail {

// The file's picture, decoded here unless it is done or under way on another thread (then
// this waits for it); null when the file cannot be read or decoded.
SurfacePtr surfaceForFile(const std::string& path);
// Has the file decoded on the worker pool, unless it is decoded or asked for already.
void decodeAhead(const std::string& path);

}  // namespace render::detail

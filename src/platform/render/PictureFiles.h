#pragma once
// Picture files (a named picture's PNG) read and decoded once per process, and a decoded
// picture's surface made once for as long as the picture lives. A window has them made on
// a worker as soon as a screen asks for a file by name (decodeAhead) or gives a view a
// decoded picture (surfaceAhead), so the frame that first shows them does not make them.
#include <set>
#include <string>

#include "platform/render/Surfaces.h"

namespace render::detail {

// The file's picture, decoded here unless it is done or under way on another thread (then
// this waits for it); null when the file cannot be read or decoded.
SurfacePtr surfaceForFile(const std::string& path);
// Has the file decoded on the worker pool, unless it is decoded or asked for already.
void decodeAhead(const std::string& path);
// The file's picture if it is decoded (null when it cannot be); else has it decoded on the
// worker pool (decodeAhead), sets `pending` and gives null: never decodes or waits here.
SurfacePtr decodedSurfaceForFile(const std::string& path, bool& pending);
// The surface of a decoded picture's pixels, made here unless it is made or under way on
// another thread (then this waits for it); null without pixels.
SurfacePtr surfaceForPixels(const ui::ImagePtr& image);
// Has it made on the worker pool, unless it is made or asked for already; a picture gone
// before a worker takes it is not made.
void surfaceAhead(const ui::ImagePtr& image);
// The surface if it is made, else null: never makes it or waits.
SurfacePtr madeSurfaceForPixels(const ui::ImagePtr& image);
// Waits up to `seconds` for the files to be decoded (or found undecodable): true when all are.
bool waitForFiles(const std::set<std::string>& paths, double seconds);

}  // namespace render::detail

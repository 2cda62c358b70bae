#pragma once
// Picture files (a named picture's PNG) read and decoded once per process. A window has
// them decoded on a worker as soon as a screen asks for them by name (decodeAhead), so the
// frame that first shows them does not read and decode them itself.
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
// Waits up to `seconds` for the files to be decoded (or found undecodable): true when all are.
bool waitForFiles(const std::set<std::string>& paths, double seconds);

}  // namespace render::detail

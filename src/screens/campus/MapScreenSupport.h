#pragma once
// What the map screens share: their keys over the map, the zoom steps between the levels
// 3 and 19, the overlay they show while they wait for the user's position, and clearing
// the map with its route.
#include <memory>
#include <string>

#include "platform/map/MapView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ViewController.h"
#include "screens/campus/RouteDrawing.h"

namespace mapscreens {

inline constexpr long kZoomInTag = 11;
inline constexpr long kZoomOutTag = 12;
inline constexpr const char* kZoomInLabel = "放大";
inline constexpr const char* kZoomOutLabel = "缩小";
inline constexpr const char* kBackStepLabel = "上一步";
inline constexpr const char* kForwardStepLabel = "下一步";

// A picture key that runs `action` on a tap (touch up inside), told apart by its words.
std::shared_ptr<ui::Button> mapKey(ui::Rect frame, const std::string& image, long tag, const std::string& label,
                                   ui::Object* target, ui::Control::Action action);

// One zoom step by the key's tag (11 in, any other out): the key is disabled at the end of
// the levels (exactly 19 in, 3 out) and the other key, found in `keys`, enabled.
void zoomLevelEx(mapkit::MapView& map, ui::Control& key, const ui::ViewPtr& keys);

// The busy overlay over a screen that waits for the user's position; unlike the service
// calls' overlay, it leaves the back button usable, so no one is held on a screen whose
// position never comes.
void showLocatingOverlay(ui::ViewController& screen, const std::string& label);
void hideOverlay(ui::ViewController& screen);

// The navigation container's drag-back gesture, which the map screens switch off while shown.
void setDragBack(ui::ViewController& screen, bool on);

// Every annotation and overlay off the map; the route's stepping starts over.
void clearMap(mapkit::MapView& map, RouteDrawing& route);

// The user's position on the map: off, following, on again.
void followUser(mapkit::MapView& map);

}  // namespace mapscreens

/*
 * Shared steps for the map screens, written as free functions that work on the view controller,
 * map or route they are given and keep no state of their own between calls. A zoom key carries its
 * direction in its tag, so one action can serve both keys. A screen that calls showLocatingOverlay
 * has to call hideOverlay itself once a position or a failure arrives.
 */
#include "screens/campus/MapScreenSupport.h"

#include "app/ProgressOverlay.h"
#include "platform/ui/NavigationController.h"

namespace mapscreens {

std::shared_ptr<ui::Button> mapKey(ui::Rect frame, const std::string& image, long tag, const std::string& label,
                                   ui::Object* target, ui::Control::Action action) {
    auto key = std::make_shared<ui::Button>(frame, ui::ButtonType::Custom);
    key->setImageForState(ui::Image::named(image), ui::ControlStateNormal);
    key->setTag(tag);
    key->setAccessibilityLabel(label);
    key->addTarget(target, std::move(action), ui::ControlEventTouchUpInside);
    return key;
}

void zoomLevelEx(mapkit::MapView& map, ui::Control& key, const ui::ViewPtr& keys) {
    const bool in = key.tag() == kZoomInTag;
    if (in) map.zoomIn();
    else map.zoomOut();
    // The level is read after the step, so the key goes off on the very tap that reaches the
    // limit.
    key.setEnabled(map.zoomLevel() != (in ? mapkit::MapView::kMaxZoomLevel : mapkit::MapView::kMinZoomLevel));
    // The step has just moved away from the other end, so that key is enabled without a test; a
    // missing view casts to null and is skipped.
    if (auto other = std::dynamic_pointer_cast<ui::Control>(keys->viewWithTag(in ? kZoomOutTag : kZoomInTag)))
        other->setEnabled(true);
}

void showLocatingOverlay(ui::ViewController& screen, const std::string& label) {
    // One overlay at a time: a screen shown again before its position came keeps the one it has.
    if (ui::ProgressHUD::HUDForView(screen.view())) ProgressOverlay::updateHUDLabelLabelAnimated(screen, label, true);
    else ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(screen, label, true);
    screen.navigationItem()->setHidesBackButton(false, false);
}

void hideOverlay(ui::ViewController& screen) { ProgressOverlay::hideHUDForViewControllerAnimated(screen, true); }

void setDragBack(ui::ViewController& screen, bool on) {
    if (auto nav = screen.navigationController()) nav->setCanDragBack(on);
}

void clearMap(mapkit::MapView& map, RouteDrawing& route) {
    map.removeAnnotations(map.annotations());
    map.removeOverlays(map.overlays());
    route.reset();
}

void followUser(mapkit::MapView& map) {
    map.setShowsUserLocation(false);
    map.setUserTrackingMode(mapkit::UserTrackingMode::Follow);
    map.setShowsUserLocation(true);
}

}  // namespace mapscreens

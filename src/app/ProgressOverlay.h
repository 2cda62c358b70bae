#pragma once
// The busy overlay of screens that wait for a blocking service call: showing it over a
// screen also locks what the user could touch (the view, the back button, both bar
// buttons, every tab item); hiding it unlocks them all again, whatever they were before.
// An overlay shown over a screen's own view (the view pair) locks and unlocks that
// screen's bars alike, so no blocking submit leaves a bar button that sends again.
#include <memory>
#include <string>

#include "platform/ui/ProgressHUD.h"
#include "platform/ui/ViewController.h"

class ProgressOverlay {
public:
    using HUD = std::shared_ptr<ui::ProgressHUD>;

    static HUD showHUDAddedToViewControllerLabelAnimated(ui::ViewController& vc, const std::string& label,
                                                         bool animated);
    static HUD updateHUDLabelLabelAnimated(ui::ViewController& vc, const std::string& label, bool animated);
    static HUD showHUDAddedToAnimated(const ui::ViewPtr& view, bool animated);
    static bool hideHUDForViewControllerAnimated(ui::ViewController& vc, bool animated);
    static bool hideHUDForViewAnimated(const ui::ViewPtr& view, bool animated);
    static int hideAllHUDsForViewAnimated(const ui::ViewPtr& view, bool animated);
};

#pragma once
// What the in-class quiz screens share: the pictures a list shows in place of rows, and
// the blocking call made under the progress overlay.
#include <memory>
#include <string>

#include "app/ProgressOverlay.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace academic {

inline constexpr const char* kNoNetPicture = "vq_no_net_error_bg.png";
inline constexpr const char* kNoDataPicture = "vq_no_data_error_bg.png";

// The table shows the picture behind where its rows would be; no name: nothing behind.
void showListPicture(ui::TableView& table, const char* name);

// Runs a blocking call of the facade with the overlay over the screen. The screen stays
// alive for the length of the call (the wait runs the main loop, where it may be popped);
// the caller looks again before it touches the screen's stack.
template <class Call>
auto callUnderOverlay(ui::ViewController& screen, const std::string& label, Call call) {
    const auto keepAlive = ui::Weak<ui::ViewController>(&screen).lock();
    ProgressOverlay::showHUDAddedToViewControllerLabelAnimated(screen, label, true);
    auto result = call();
    ProgressOverlay::hideHUDForViewControllerAnimated(screen, true);
    return result;
}

}  // namespace academic

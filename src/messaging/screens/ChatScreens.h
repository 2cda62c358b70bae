#pragma once

namespace chatscreens {

// The messaging tab's root (tab 3) and the storyboard's "MessageTableView" and "contactVctr".
void registerScreens();

}  // namespace chatscreens

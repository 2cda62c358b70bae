/*
 * Ties the chat screens to tab 3 and to scene identifiers, so that an opener such as the member
 * list can make a chat without linking its class.
 */
#include "messaging/screens/ChatScreens.h"

#include "app/Scenes.h"
#include "messaging/screens/ContactTableViewController.h"
#include "messaging/screens/IMMainTableViewController.h"
#include "messaging/screens/MessageTableViewController.h"

namespace chatscreens {

void registerScreens() {
    scenes::addTabRoot<IMMainTableViewController>(3);
    scenes::add<MessageTableViewController>(scenes::kMessageTableView, "", scenes::TabBar::OpenerDecides);
    scenes::add<ContactTableViewController>(scenes::kContactVctr, "", scenes::TabBar::OpenerDecides);
}

}  // namespace chatscreens

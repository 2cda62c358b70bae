#pragma once
// What an opener hands the activity and lecture screens (the storyboard scenes "HuoDong" and
// "JiangZuo") before it pushes them: the notification they show. Screens that do not link
// them make them by identifier and reach them through this:
//
//     auto vc = storyboard->instantiateViewControllerWithIdentifier("HuoDong");
//     if (auto* event = dynamic_cast<NotifyOpening*>(vc.get())) event->setNotify(notify);
#include "messaging/records/SchoolNotifyXMPP.h"

class NotifyOpening {
public:
    virtual ~NotifyOpening() = default;
    virtual void setNotify(SchoolNotifyXMPP notify) = 0;
};

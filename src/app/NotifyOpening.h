#pragma once
// What an opener hands the activity and lecture screens (the storyboard scenes "HuoDong" and
// "JiangZuo") before it pushes them: the notification they show. Screens that do not link
// them make them by identifier and reach them through this:
//
//     auto vc = storyboard->instantiateViewControllerWithIdentifier("HuoDong");
//     if (auto* event = dynamic_cast<NotifyOpening*>(vc.get())) event->setNotify(notify);
#include <optional>

#include "store/records/SchoolNotifyXMPP.h"

class NotifyOpening {
public:
    virtual ~NotifyOpening() = default;
    virtual void setNotify(SchoolNotifyXMPP notify) = 0;
};

// A screen that shows one notification, so that a scene opened over it by identifier can be
// handed the same one (the program's walk does so).
class NotifyShowing {
public:
    virtual ~NotifyShowing() = default;
    virtual std::optional<SchoolNotifyXMPP> shownNotify() const = 0;
};

#pragma once
// What an opener hands the cached list screen (the storyboard scene "commonTable") before
// it pushes it: the list to show. Screens that do not link it make it by identifier and
// reach it through this; the opener sets the title:
//
//     auto vc = storyboard->instantiateViewControllerWithIdentifier("commonTable");
//     if (auto* list = dynamic_cast<CommonTableOpening*>(vc.get())) list->setIdentifier("courseSelect");
#include <string>

class CommonTableOpening {
public:
    virtual ~CommonTableOpening() = default;
    // The list's mode ("stutyState", "schoolTelphone", "courseSelect", ...).
    virtual void setIdentifier(const std::string& identifier) = 0;
};

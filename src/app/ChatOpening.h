#pragma once
// What an opener hands the chat screen (the storyboard scene "MessageTableView") before it
// pushes it: the kind of conversation and its group or partner; the opener sets the title.
// Screens that do not link the chat screen make it by identifier and reach it through this:
//
//     auto vc = storyboard->instantiateViewControllerWithIdentifier("MessageTableView");
//     if (auto* chat = dynamic_cast<ChatOpening*>(vc.get())) {
//         chat->setGroupType(ChatOpening::kGroup);
//         chat->setM_group(group);
//     }
#include "store/records/GroupMemberXMPP.h"
#include "store/records/GroupXMPP.h"

class ChatOpening {
public:
    static constexpr unsigned kOneToOne = 0;  // with m_groupMember, the partner
    static constexpr unsigned kGroup = 2;     // with m_group, the class group

    virtual ~ChatOpening() = default;
    virtual void setGroupType(unsigned type) = 0;
    virtual void setM_group(const GroupXMPP& group) = 0;
    virtual void setM_groupMember(const GroupMemberXMPP& member) = 0;
};

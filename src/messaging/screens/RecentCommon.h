#pragma once
// One row of the conversation list, built from a stored conversation.
#include <cstdint>
#include <optional>
#include <string>

#include "store/records/RecentContact.h"

struct RecentCommon {
    static constexpr std::int64_t kGroupConversation = RecentContact::kGroupConversation;
    static constexpr std::int64_t kPersonConversation = RecentContact::kPersonConversation;

    std::optional<std::string> name;
    std::int64_t toID = 0;  // group id (112) or partner's user id (113)
    std::optional<std::string> detail;
    std::int64_t type = 0;
    std::int64_t newmsgflag = 0;  // unread count
    std::optional<std::string> sendtime;
    std::int64_t btype = 0;  // -2 for a row made by an arriving or sent message
    std::optional<std::string> myNickNameInRoom;
};

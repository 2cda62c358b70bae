#pragma once
// One chat group (class group) of the user; a row of "T_GROUP".
#include <cstdint>
#include <optional>
#include <string>

struct GroupXMPP {
    std::int32_t groupid = 0;  // only 32 bits, as the group list has always kept it
    std::optional<std::string> groupname;
    std::int64_t btype = 0;
    std::optional<std::string> intr;
    std::int64_t newmsgflag = 0;
    std::optional<std::string> myNickName;  // the user's nickname in the room
};

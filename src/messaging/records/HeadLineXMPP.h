#pragma once
// One message of a one-to-one conversation; a row of "T_HEADLINE_MSG".
#include <cstdint>
#include <optional>
#include <string>

struct HeadLineXMPP {
    std::int64_t umcid = 0;        // the receiver
    std::int64_t umcidsender = 0;  // the sender
    std::optional<std::string> msgid;
    std::optional<std::string> sendtime;
    std::optional<std::string> username;
    std::optional<std::string> content;
    std::int64_t headLineState = 0;  // 0 sending, 1 receipted or received, 2 failed
    std::int64_t sendOrReceive = 0;  // 1 own, 0 received
    double timeOrder = 0;
};

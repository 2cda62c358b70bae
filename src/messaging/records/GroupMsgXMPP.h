#pragma once
// One message of a group conversation; a row of "T_GROUP_MSG".
#include <cstdint>
#include <optional>
#include <string>

struct GroupMsgXMPP {
    std::int64_t groupid = 0;
    std::optional<std::string> dataid;  // the server's sequence number, or the own message's id until echoed
    std::optional<std::string> msgid;
    std::optional<std::string> sendtime;  // "yyyy-MM-dd HH:mm:ss"
    std::int64_t type = 0;
    std::optional<std::string> content;
    std::int64_t groupMsgState = 0;  // 0 sending, 1 sent or received, 2 failed
    std::int64_t sendOrReceive = 0;  // 1 own, 0 received
    std::optional<std::string> receivecount = std::string();
    double timeOrder = 0;  // "yyyyMMddHHmmss" read as a number
    std::optional<std::int64_t> senderid;
    std::optional<std::string> senderName = std::string();
    std::int64_t msgState = 1;  // 1 shown, 0 removed by the user
};

#pragma once
// One bubble of the chat screen, filled from a "T_GROUP_MSG" or "T_HEADLINE_MSG" row.
#include <cstdint>
#include <optional>
#include <string>

struct MsgContent {
    std::optional<std::string> content;       // the message's text: what is copied and sent again
    std::optional<std::string> receiveCount;  // an own group message's read count, shown beside the text
    std::optional<std::string> sendtime;
    std::int64_t type = 0;                // 1 own, 0 received
    std::int64_t state = 0;               // delivery state 0, 1 or 2
    std::optional<std::string> deleteId;  // msgid of a one-to-one row, dataid of a group row
    double timeOrder = 0;
    std::optional<std::string> sender;  // user id as decimal text
    std::optional<std::string> senderName;
    std::optional<std::string> msgID;
    std::int64_t msgState = 0;
};

#pragma once
// One message of a group conversation; a row of "T_GROUP_MSG".
#include "store/table/StoreTable.h"

#define GroupMsgXMPP_COLUMNS(F, C)                                                                             \
    F(groupid, Integer, "groupid integer")                                                                     \
    F(dataid, Text, "dataid integer") /* the server's sequence number, or the own message's id until echoed */ \
    F(msgid, Text, "msgid text")                                                                               \
    F(sendtime, Text, "sendtime text") /* "yyyy-MM-dd HH:mm:ss" */                                             \
    F(type, Integer, "type integer")                                                                           \
    F(content, Text, "content text")                                                                           \
    F(groupMsgState, Integer, "groupmsgState integer") /* 0 sending, 1 sent or received, 2 failed */           \
    F(sendOrReceive, Integer, " sendstate integer")    /* 1 own, 0 received */                                 \
    F(receivecount, Text, " receivecount text", std::string())                                                 \
    F(timeOrder, Real, " timeorder double") /* "yyyyMMddHHmmss" read as a number */                            \
    F(senderid, OptionalInteger, "senderid integer")                                                           \
    F(senderName, Text, "sendername text", std::string())                                                      \
    F(msgState, Integer, "msgState integer", 1) /* 1 shown, 0 removed by the user */

struct GroupMsgXMPP {
    STORE_RECORD(GroupMsgXMPP)
};

// Its insert names the sender before the states, unlike the table.
template <>
inline constexpr auto storetable::kInsertOrder<GroupMsgXMPP> = storetable::insertOrder<GroupMsgXMPP>(
    {"groupid", "dataid", "msgid", "sendtime", "type", "content", "sendername", "senderid", "groupmsgState", "msgState",
     "sendstate", "receivecount", "timeorder"});

#pragma once
// One conversation of the user's list; a row of "T_RECENT_CONTACT".
#include <cstdint>

#include "store/table/StoreTable.h"

#define RecentContact_COLUMNS(F, C)                                                                       \
    F(toumcid, Integer, "toumcid integer") /* the group's id or the partner's user id */                  \
    F(content, Text, " content text")      /* the last message */                                         \
    F(name, Text, "name text")                                                                            \
    F(sendtime, Text, "sendtime text")                                                                    \
    F(umcid, Integer, "umcid integer")             /* the user whose list it is */                        \
    F(type, Integer, "type integer")               /* 112 a group, 113 one-to-one */                      \
    F(btype, Integer, "btype integer")             /* -2 for a row made by an arriving or sent message */ \
    F(newmsgcount, Integer, "newmsgcount integer") /* unread messages */                                  \
    F(mynickname, Text, "mynickname text")

struct RecentContact {
    static constexpr std::int64_t kGroupConversation = 112;
    static constexpr std::int64_t kPersonConversation = 113;

    STORE_RECORD(RecentContact)
};

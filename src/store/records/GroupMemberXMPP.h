#pragma once
// One member of a group, or the partner of a one-to-one chat; a row of "T_PERSON".
#include <string>

#include "store/table/StoreTable.h"

#define GroupMemberXMPP_COLUMNS(F, C)                                                 \
    F(umcid, Integer, "umcid integer")                                                \
    F(groupid, Integer, "groupid integer") /* 0 for a partner opened from a course */ \
    F(cname, Text, "cname text", std::string())                                       \
    F(newmsgflag, Integer, "newmsgflag integer")                                      \
    F(lastmsg, Text, "lastmsg text", std::string())                                   \
    F(information, Text, "information text") /* "initials pinyin name", written by the store */

struct GroupMemberXMPP {
    STORE_RECORD(GroupMemberXMPP)

    // "initials pinyin name" of a name: what the member list searches by.
    static std::string searchText(const std::optional<std::string>& cname);
    // The search text of cname; also written to the console.
    std::string description() const;
};

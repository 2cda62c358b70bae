#pragma once
// One chat group (class group) of the user; a row of "T_GROUP".
#include "store/table/StoreTable.h"

#define GroupXMPP_COLUMNS(F, C)                                                                       \
    F(groupid, Integer32, "groupid text") /* only 32 bits, as the group list has always kept it */    \
    F(groupname, Text, "groupname text")                                                              \
    F(btype, Integer, "btype integer")                                                                \
    F(intr, Text, "intr text")                                                                        \
    F(newmsgflag, Integer, "newmsgflag integer")                                                      \
    C(" umcid integer")                    /* the user whose group list it is: given to the insert */ \
    F(myNickName, Text, "mynickname text") /* the user's nickname in the room */

struct GroupXMPP {
    STORE_RECORD(GroupXMPP)
};

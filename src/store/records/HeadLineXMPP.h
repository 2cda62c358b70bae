#pragma once
// One message of a one-to-one conversation; a row of "T_HEADLINE_MSG".
#include "store/table/StoreTable.h"

#define HeadLineXMPP_COLUMNS(F, C)                                                                        \
    F(umcid, Integer, "umcid integer")             /* the receiver */                                     \
    F(umcidsender, Integer, "umcidsender integer") /* the sender */                                       \
    F(msgid, Text, "msgid text")                                                                          \
    F(sendtime, Text, "sendtime text")                                                                    \
    F(username, Text, "username text")                                                                    \
    F(content, Text, "content text")                                                                      \
    F(headLineState, Integer, "headlinestate integer") /* 0 sending, 1 receipted or received, 2 failed */ \
    F(sendOrReceive, Integer, "sendstate integer")     /* 1 own, 0 received */                            \
    F(timeOrder, Real, " timeorder double")

struct HeadLineXMPP {
    STORE_RECORD(HeadLineXMPP)
};

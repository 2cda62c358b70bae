#pragma once
// One school notification (notice, survey, vote, lecture, meeting or activity), as
// received in a "webchat" message and kept in "T_SCHOOL_NOTIFY". Unset texts are nullopt.
#include "store/table/StoreTable.h"

#define SchoolNotifyXMPP_COLUMNS(F, C)                                                                                 \
    F(conid, OptionalInteger, "conid text") /* the notification's id; the row holds its digits */                      \
    F(content, Text, "content text")                                                                                   \
    F(umcid, Integer, "umcid intger") /* the receiving user */                                                         \
    F(msgtype, Integer, "msgtype intger")                                                                              \
    F(phoneno, Text, "phoneno text")                                                                                   \
    F(sendtime, Text, "sendtime text")                                                                                 \
    F(spname, Text, "spname text") /* "通知", "调研", "投票", "讲座", "会议及活动" */                     \
    F(spno, Text, "spno text")                                                                                         \
    F(answerif, Text, "answerif text")                                                                                 \
    F(begintime, Text, "begintime text")                                                                               \
    F(answerinfo, Text, "answerinfo text") /* "n|text#n|text" */                                                       \
    F(endtime, Text, "endtime text")                                                                                   \
    F(expire, Integer, "expire intger") /* 1 once answered or acknowledged */                                          \
    F(host, Text, "host text")                                                                                         \
    F(media, Text, "media text")                                                                                       \
    F(multif, Integer, "multif intger") /* 0 single, 1 multiple choice, 2 answered, 3 receipt asked, 4 receipt sent */ \
    F(path, Text, "path text")                                                                                         \
    F(replycontent, Text, "replycontent text") /* "n|count#n|count" */                                                 \
    F(source, Text, "source text")                                                                                     \
    F(state, Integer, "state intger") /* 1 once read */                                                                \
    F(title, Text, "title text")                                                                                       \
    F(classroom, Text, "classroom text")                                                                               \
    F(type, Integer, "type intger")

struct SchoolNotifyXMPP {
    STORE_RECORD(SchoolNotifyXMPP)
};

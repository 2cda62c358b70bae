/*
 * Lists the operations and their request fields as macro rows that yield code only when another
 * macro is passed in. Each operation X finds its fields in PELXJxpcService_X_FIELDS. The record
 * list is empty but still defined, since this service has no nested records: every answer is a
 * plain Text.
 */
#pragma once
// The first teaching-evaluation service (SOAP 1.1): thirteen operations in binding order,
// each answering one text (a JSON document for the four the screens send).

#define PELXJxpcService_RECORDS(RECORD, LIST, S)

// Every row needs its own field list below, even an operation that sends nothing, such as
// Jxpcxnjy.
#define PELXJxpcService_OPERATIONS(OP, S) \
    OP(S, REQ, JxpcKplb, Text)            \
    OP(S, REQ, JxpcPjkclb, Text)          \
    OP(S, REQ, JxpcXskplb, Text)          \
    OP(S, REQ, JxpcPjzblb, Text)          \
    OP(S, REQ, JxpcPjzbmxlb, Text)        \
    OP(S, REQ, JxpcPjjg, Text)            \
    OP(S, REQ, JxpcPjjgjskc, Text)        \
    OP(S, REQ, JxpcPjmx, Text)            \
    OP(S, REQ, Jxpcxnjy, Text)            \
    OP(S, REQ, JxpcXsjy, Text)            \
    OP(S, REQ, JxpcPjjy, Text)            \
    OP(S, REQ, JxpcSubmit, Text)          \
    OP(S, REQ, JxpcXsck, Text)

#define PELXJxpcService_JxpcKplb_FIELDS(F) F(umcid, Text)
#define PELXJxpcService_JxpcPjkclb_FIELDS(F) F(umcid, Text)
#define PELXJxpcService_JxpcXskplb_FIELDS(F) F(umcid, Text) /* no page: the list is one page */
// Field names differ between neighbours: this request takes pj01id and pj0502id, the next one
// pj06id.
#define PELXJxpcService_JxpcPjzblb_FIELDS(F) F(umcid, Text) F(pj01id, Text) F(pj0502id, Text)
#define PELXJxpcService_JxpcPjzbmxlb_FIELDS(F) F(umcid, Text) F(pj06id, Text)
#define PELXJxpcService_JxpcPjjg_FIELDS(F) F(umcid, Text) F(xnxq, Text)
#define PELXJxpcService_JxpcPjjgjskc_FIELDS(F) F(umcid, Text) F(xnxq, Text)
#define PELXJxpcService_JxpcPjmx_FIELDS(F) F(umcid, Text) F(pj11id, Text) F(pj09id, Text) F(kch, Text)
#define PELXJxpcService_Jxpcxnjy_FIELDS(F) /* always an empty element, not even umcid */
// The only request with a page; pagenow is also the only Number among this service's fields, all
// others being Text.
#define PELXJxpcService_JxpcXsjy_FIELDS(F) \
    F(umcid, Text)                         \
    F(xnxq, Text)                          \
    F(lesson_code, Text)                   \
    F(pagenow, Number)
#define PELXJxpcService_JxpcPjjy_FIELDS(F) F(umcid, Text) F(pj0502id, Text)
// The two str_ fields are single Text values, so anything with several parts must be joined by the
// caller beforehand.
#define PELXJxpcService_JxpcSubmit_FIELDS(F) \
    F(umcid, Text)                           \
    F(pj09id, Text)                          \
    F(str_pj0601, Text)                      \
    F(str_pj03, Text)
#define PELXJxpcService_JxpcXsck_FIELDS(F) F(umcid, Text) F(pj09id, Text)

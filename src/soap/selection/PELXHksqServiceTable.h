#pragma once
// The exam-deferral service (SOAP 1.1): four operations in binding order, each answering
// one JSON text. The deletion carries no reason element; the application no term or paging.

#define PELXHksqService_RECORDS(RECORD, LIST, S)

#define PELXHksqService_OPERATIONS(OP, S) \
    OP(S, REQ, Hksq_hdmcshzt, Text)       \
    OP(S, REQ, Hkdq_Kclb, Text)           \
    OP(S, REQ, Hkdq_Tjsq, Text)           \
    OP(S, REQ, Hkdq_DelDss, Text)

#define PELXHksqService_Hksq_hdmcshzt_FIELDS(F) F(umcid, Text) F(xnxq, Text)
#define PELXHksqService_Hkdq_Kclb_FIELDS(F) \
    F(umcid, Text)                          \
    F(xnxq, Text)                           \
    F(cjid, Text)                           \
    F(dmmc, Text)                           \
    F(kcmc, Text)                           \
    F(pagenow, Number)                      \
    F(pagesize, Number)
#define PELXHksqService_Hkdq_Tjsq_FIELDS(F) F(umcid, Text) F(ksqid, Text) F(hkyy, Text)
#define PELXHksqService_Hkdq_DelDss_FIELDS(F) \
    F(umcid, Text)                            \
    F(ksqid, Text)                            \
    F(xnxq, Text)                             \
    F(cjid, Text)                             \
    F(dmmc, Text)                             \
    F(kcmc, Text)                             \
    F(pagenow, Number)                        \
    F(pagesize, Number)

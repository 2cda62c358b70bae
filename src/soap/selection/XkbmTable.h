#pragma once
// The course-registration service (SOAP 1.1): eight operations in binding order, each
// answering one JSON text. One operation's name begins with the service's own, so its
// records are Xkbm_Xkbm_tx and Xkbm_Xkbm_txResponse.

#define Xkbm_RECORDS(RECORD, LIST, S)

#define Xkbm_OPERATIONS(OP, S)    \
    OP(S, REQ, Kxkc, Text)        \
    OP(S, REQ, Yxkc, Text)        \
    OP(S, REQ, Xkbm_tx, Text)     \
    OP(S, REQ, Cxbm_bmsjkz, Text) \
    OP(S, REQ, Cxbm_tjxq, Text)   \
    OP(S, REQ, Xk_xfyq, Text)     \
    OP(S, REQ, Xk_xktj, Text)     \
    OP(S, REQ, kjbm_tjxq, Text)

// "pagenow" and "pagesize" are texts here; the four counts are numbers.
#define Xkbm_Kxkc_FIELDS(F) \
    F(umcid, Text)          \
    F(type, Text)           \
    F(xklb, Text)           \
    F(pagenow, Text)        \
    F(pagesize, Text)
#define Xkbm_Yxkc_FIELDS(F) Xkbm_Kxkc_FIELDS(F)
#define Xkbm_Xkbm_tx_FIELDS(F) F(umcid, Text) F(type, Text) F(kcid, Text) F(sfkt, Number)
#define Xkbm_Cxbm_bmsjkz_FIELDS(F) F(umcid, Text)
#define Xkbm_Cxbm_tjxq_FIELDS(F) F(umcid, Text) F(id_, Text) /* element "id" */ F(bmzt, Text)
#define Xkbm_Xk_xfyq_FIELDS(F) F(umcid, Text)
#define Xkbm_Xk_xktj_FIELDS(F) \
    F(umcid, Text)             \
    F(xsid, Text)              \
    F(xkjdid, Text)            \
    F(kxkcid, Text)            \
    F(yx, Number)              \
    F(xx, Number)              \
    F(clfs, Number)
#define Xkbm_kjbm_tjxq_FIELDS(F) \
    F(umcid, Text)               \
    F(sjid, Text)                \
    F(xsid, Text)                \
    F(kslx, Text)                \
    F(pxlx, Text)                \
    F(lxdh, Text)

/*
 * Describes the service once, as macros that take other macros as arguments, so that the same
 * lists can be expanded into different code. The records header builds the structs from them, and
 * groupOf and linkOf read two fields of the resulting course row. Each operation in the list has a
 * field macro carrying its name, so the two are added or renamed together.
 */
#pragma once
// The course-selection service (SOAP 1.2): the course row, and nine operations in binding
// order, two families of four (Tyk and Xxk: open list, chosen list, choice, withdrawal)
// and the course information. Every field is text, the student number too.

#define PELXMutualService_RECORDS(RECORD, LIST, S) \
    RECORD(S, Prog_XK)                             \
    LIST(S, ArrayOfProg_XK, Prog_XK, PELXMutualService_Prog_XK, addProg_XK)

// xkkh and txkg have to stay Text: groupOf and linkOf pass them to valueOf, which takes an
// optional string and reads its leading integer.
#define PELXMutualService_Prog_XK_FIELDS(F) \
    F(xkkh, Text)                           \
    F(kcmc, Text)                           \
    F(kcdm, Text)                           \
    F(jsxm, Text)                           \
    F(sksj, Text)                           \
    F(skdd, Text)                           \
    F(xf, Text)                             \
    F(zxs, Text)                            \
    F(qssjz, Text)                          \
    F(rs, Text)                             \
    F(yl, Text)                             \
    F(kcgs, Text)                           \
    F(kcxz, Text)                           \
    F(xqbs, Text)                           \
    F(kkxy, Text)                           \
    F(xzdx, Text)                           \
    F(mxdx, Text)                           \
    F(xfxz, Text)                           \
    F(kxkg, Text)                           \
    F(txkg, Text)

// The last argument is the answer's type: the open and chosen lists return course rows, the other
// operations one text. XK_GETKCJJ sits inside the Xxk family because the order is the binding's.
#define PELXMutualService_OPERATIONS(OP, S)                         \
    OP(S, REQ, XK_GetTykCourseTo, PELXMutualService_ArrayOfProg_XK) \
    OP(S, REQ, XK_TykCourseDo, Text)                                \
    OP(S, REQ, XK_GetTykCourseOk, PELXMutualService_ArrayOfProg_XK) \
    OP(S, REQ, XK_TykCourseExDo, Text)                              \
    OP(S, REQ, XK_GetXxkCourseTo, PELXMutualService_ArrayOfProg_XK) \
    OP(S, REQ, XK_GETKCJJ, Text)                                    \
    OP(S, REQ, XK_XxkCourseDo, Text)                                \
    OP(S, REQ, XK_GetXxkCourseOk, PELXMutualService_ArrayOfProg_XK) \
    OP(S, REQ, XK_XxkCourseExDo, Text)

#define PELXMutualService_XK_GetTykCourseTo_FIELDS(F) F(xh, Text) F(pagenum, Text)
#define PELXMutualService_XK_TykCourseDo_FIELDS(F) F(xh, Text) F(xkkh, Text)
#define PELXMutualService_XK_GetTykCourseOk_FIELDS(F) F(xh, Text)
#define PELXMutualService_XK_TykCourseExDo_FIELDS(F) F(xh, Text) F(xkkh, Text)
// Unlike the Tyk open list, this one also takes a week.
#define PELXMutualService_XK_GetXxkCourseTo_FIELDS(F) F(xh, Text) F(week, Text) F(pagenum, Text)
#define PELXMutualService_XK_GETKCJJ_FIELDS(F) F(kcdm, Text)
// The field is xkkhlbox here, while XK_TykCourseDo and both withdrawals use xkkh, so the two
// choices' requests are not interchangeable.
#define PELXMutualService_XK_XxkCourseDo_FIELDS(F) F(xh, Text) F(xkkhlbox, Text)
#define PELXMutualService_XK_GetXxkCourseOk_FIELDS(F) F(xh, Text)
#define PELXMutualService_XK_XxkCourseExDo_FIELDS(F) F(xh, Text) F(xkkh, Text)

#pragma once
// The project-registration service (SOAP 1.2, never logs): the project row, and three
// operations in binding order. The user id travels as a number in "mcid".

#define PELXBmService_RECORDS(RECORD, LIST, S) \
    RECORD(S, Prog)                            \
    LIST(S, ArrayOfProg, Prog, PELXBmService_Prog, addProg)

#define PELXBmService_Prog_FIELDS(F) \
    F(lname, Text)                   \
    F(lid, Text)                     \
    F(describe, Text)                \
    F(ch, Number)                    \
    F(type, Number)                  \
    F(xktype, Number)

#define PELXBmService_OPERATIONS(OP, S)                  \
    OP(S, REQ, studentBMView, PELXBmService_ArrayOfProg) \
    OP(S, REQ, studentBMDO) /* no result field */        \
    OP(S, REQ, studentBMOK, PELXBmService_ArrayOfProg)

#define PELXBmService_studentBMView_FIELDS(F) F(mcid, Number) F(pagenow, Number)
#define PELXBmService_studentBMDO_FIELDS(F) F(mcid, Number) F(lBox, Text)
#define PELXBmService_studentBMOK_FIELDS(F) F(mcid, Number)

/*
 * Lists the login service's one record, its operations and their request fields as macros that the
 * including code expands with row macros of its own. Three operations answer the same LoginDataNew
 * record and the fourth a boolean. A field macro is found by the name of its record or operation,
 * so the two must be renamed together.
 */
#pragma once
// The version-2 login service (SOAP 1.2): its records and operations, in wire order.

#define PELXMainServiceV2_RECORDS(RECORD, LIST, S) RECORD(S, LoginDataNew)

// The first nine fields match the main service's LoginDataNew; six numbers and twenty texts
// follow. The kind does not follow from the look of a name: ktdc is a number but ktdm is a text,
// so check each one before use.
#define PELXMainServiceV2_LoginDataNew_FIELDS(F) \
    F(bname, Text)                               \
    F(bid, Number)                               \
    F(umcid, Number)                             \
    F(intr, Text)                                \
    F(isinformation, Number)                     \
    F(ismail, Number)                            \
    F(mail, Text)                                \
    F(sid, Text)                                 \
    F(username, Text)                            \
    F(ktdc, Number)                              \
    F(ttk, Number)                               \
    F(ksap, Number)                              \
    F(jkap, Number)                              \
    F(xzsp, Number)                              \
    F(cjxg, Number)                              \
    F(xmppip, Text)                              \
    F(jxpc, Text)                                \
    F(xxzt, Text)                                \
    F(ktdm, Text)                                \
    F(wdcj, Text)                                \
    F(zxjx, Text)                                \
    F(ktks, Text)                                \
    F(xxqk, Text)                                \
    F(xxdh, Text)                                \
    F(jzqd, Text)                                \
    F(kzxk, Text)                                \
    F(cxbm, Text)                                \
    F(kjbm, Text)                                \
    F(hksq, Text)                                \
    F(wzn, Text)                                 \
    F(qxx, Text)                                 \
    F(gjxl, Text)                                \
    F(zbms, Text)                                \
    F(zbgw, Text)                                \
    F(zbxx, Text)

// The three login operations can share one reader. modifyApns_iphoneid1_B answers only a truth
// value, to be tested apart from the call's error.
#define PELXMainServiceV2_OPERATIONS(OP, S)                                \
    OP(S, REQ, loginverifystudent_V2, PELXMainServiceV2_LoginDataNew)      \
    OP(S, REQ, loginverifyteacherfd_V2, PELXMainServiceV2_LoginDataNew)    \
    OP(S, REQ, loginverifyteacherfd_B_bak, PELXMainServiceV2_LoginDataNew) \
    OP(S, REQ, modifyApns_iphoneid1_B, XsdBoolean)

// Same five texts as the main service's loginverifystudent_B, written out again there and here.
#define PELXMainServiceV2_loginverifystudent_V2_FIELDS(F) \
    F(loginname, Text)                                    \
    F(loginpass, Text)                                    \
    F(tec, Text)                                          \
    F(logininfo, Text)                                    \
    F(strbak, Text)

// Adds type between tec and logininfo, so logininfo is fifth here and fourth for students.
#define PELXMainServiceV2_loginverifyteacherfd_V2_FIELDS(F) \
    F(loginname, Text)                                      \
    F(loginpass, Text)                                      \
    F(tec, Text)                                            \
    F(type, Text)                                           \
    F(logininfo, Text)                                      \
    F(strbak, Text)

// Passes F on to the teacher list, so an edit to that list changes both requests.
#define PELXMainServiceV2_loginverifyteacherfd_B_bak_FIELDS(F) PELXMainServiceV2_loginverifyteacherfd_V2_FIELDS(F)

// The main table repeats these four fields by hand; keep the two lists equal.
#define PELXMainServiceV2_modifyApns_iphoneid1_B_FIELDS(F) \
    F(mcid, Text)                                          \
    F(iphoneid, Text)                                      \
    F(uip, Text)                                           \
    F(uid, Number)

#pragma once
// The main service (SOAP 1.1): its records and operations, in wire and binding order.

#define PELXMainService_RECORDS(RECORD, LIST, S)                   \
    LIST(S, ArrayOfString, string, Text, addString)                \
    RECORD(S, modifyApns_iphoneid1_B)                              \
    RECORD(S, modifyApns_iphoneid1_BResponse)

// Records of the device-token operation of the login service, mirrored here; no
// operation of this binding sends them.
#define PELXMainService_modifyApns_iphoneid1_B_FIELDS(F) \
    F(mcid, Text)                                        \
    F(iphoneid, Text)                                    \
    F(uip, Text)                                         \
    F(uid, Number)
#define PELXMainService_modifyApns_iphoneid1_BResponse_FIELDS(F) \
    F(modifyApns_iphoneid1_BResult, XsdBoolean)

#define PELXMainService_OPERATIONS(OP, S)                              \
    OP(S, REQ, ververify_B, PELXMainService_ArrayOfString)

#define PELXMainService_ververify_B_FIELDS(F) \
    F(type, Text)                             \
    F(tec, Text)                              \
    F(ver, Number)                            \
    F(mcid, Number)

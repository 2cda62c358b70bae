#pragma once
// Expands a service table into its record structs and their descriptors.
// docs/soap-tables.md explains the table format. In short, for a service S:
//
//   #define S_RECORDS(RECORD, LIST, S)            every complex and list record
//     RECORD(S, LoginDataNew)                     fields in S_LoginDataNew_FIELDS
//     LIST(S, ArrayOfString, string, Text, addString)
//   #define S_LoginDataNew_FIELDS(F)  F(bname, Text) F(bid, Number) ...
//   #define S_OPERATIONS(OP, S)                   every operation, in binding order
//     OP(S, REQ, loginverifystudent_V2, S_LoginDataNew)   request fields in S_<op>_FIELDS
//     OP(S, NOREQ, UpdatePass, Text)              no request record
//     OP(S, REQ, loginloginsert_B)                a response record without a field
//
// Kinds: Text, Number, XsdBoolean, Bytes or the full name of a record type of the table.
// SOAP_RECORDS(S) then declares, at global scope, the structs S_<record>, S_<op> and
// S_<op>Response; a member whose name ends in "_" carries the element without it (Id_).
// SOAP_RECORD_DEFINITIONS(S), in one source, defines their descriptors.
#include "soap/core/SoapRecord.h"

#define SOAP_X_STR(x) #x

// Pass 1: forward declarations, so that fields may name records in any order.
#define SOAP_X_FWD_RECORD(S, N) struct S##_##N;
#define SOAP_X_FWD_LIST(S, N, item, K, adder) struct S##_##N;
#define SOAP_X_FWD_OP_REQ(S, op) struct S##_##op;
#define SOAP_X_FWD_OP_NOREQ(S, op)
#define SOAP_X_FWD_OP(S, req, op, ...) SOAP_X_FWD_OP_##req(S, op) struct S##_##op##Response;

// Pass 2: the structs.
#define SOAP_X_MEMBER(name, K) ::soap::Storage<K> name;
#define SOAP_X_COMMON(S, N)                                               \
    static constexpr std::string_view soapTypeName = SOAP_X_STR(S##_##N); \
    static constexpr std::string_view soapPrefix = SOAP_X_STR(S);         \
    static const ::soap::RecordDescriptor& descriptor();                  \
    const ::soap::RecordDescriptor& recordDescriptor() const override;
#define SOAP_X_DEF_RECORD(S, N)                             \
    struct S##_##N final : ::soap::Record<S##_##N> {        \
        S##_##N##_FIELDS(SOAP_X_MEMBER) SOAP_X_COMMON(S, N) \
    };
#define SOAP_X_DEF_LIST(S, N, item, K, adder)                                            \
    struct S##_##N final : ::soap::Record<S##_##N> {                                     \
        std::vector<::soap::Item<K>> item;                                               \
        void adder(const ::soap::Storage<K>& value) { ::soap::appendItem(item, value); } \
        SOAP_X_COMMON(S, N)                                                              \
    };
#define SOAP_X_DEF_OP_REQ(S, op) SOAP_X_DEF_RECORD(S, op)
#define SOAP_X_DEF_OP_NOREQ(S, op)
#define SOAP_X_DEF_OP(S, req, op, ...)                                                                \
    SOAP_X_DEF_OP_##req(S, op) struct S##_##op##Response final : ::soap::Record<S##_##op##Response> { \
        __VA_OPT__(::soap::Storage<__VA_ARGS__> op##Result;)                                          \
        SOAP_X_COMMON(S, op##Response)                                                                \
    };

// Pass 3: the descriptors, out of line (SOAP_RECORD_DEFINITIONS). recordDescriptor() is
// each struct's first out-of-line virtual, so its vtable, the field accessors and the
// make_shared of every record are compiled once, in the service's own source, and not
// again in every file that makes one request.
#define SOAP_X_FIELD(name, K) ::soap::makeField<Self, &Self::name, K, false>(#name),
#define SOAP_X_DESCRIPTOR(S, N, isList, ...)                                               \
    const ::soap::RecordDescriptor& S##_##N::descriptor() {                                \
        using Self = S##_##N;                                                              \
        static const ::soap::RecordDescriptor d{                                           \
            soapTypeName, soapPrefix, isList, {__VA_ARGS__}, &::soap::createRecord<Self>}; \
        return d;                                                                          \
    }                                                                                      \
    const ::soap::RecordDescriptor& S##_##N::recordDescriptor() const { return descriptor(); }
#define SOAP_X_DESC_RECORD(S, N) SOAP_X_DESCRIPTOR(S, N, false, S##_##N##_FIELDS(SOAP_X_FIELD))
#define SOAP_X_DESC_LIST(S, N, item, K, adder) \
    SOAP_X_DESCRIPTOR(S, N, true, ::soap::makeField<Self, &Self::item, K, true>(#item))
#define SOAP_X_DESC_OP_REQ(S, op) SOAP_X_DESC_RECORD(S, op)
#define SOAP_X_DESC_OP_NOREQ(S, op)
#define SOAP_X_DESC_OP(S, req, op, ...)            \
    SOAP_X_DESC_OP_##req(S, op) SOAP_X_DESCRIPTOR( \
        S, op##Response, false,                    \
        __VA_OPT__(::soap::makeField<Self, &Self::op##Result, __VA_ARGS__, false>(SOAP_X_STR(op##Result))))

#define SOAP_RECORDS(S)                                                                 \
    S##_RECORDS(SOAP_X_FWD_RECORD, SOAP_X_FWD_LIST, S) S##_OPERATIONS(SOAP_X_FWD_OP, S) \
        S##_RECORDS(SOAP_X_DEF_RECORD, SOAP_X_DEF_LIST, S) S##_OPERATIONS(SOAP_X_DEF_OP, S)

// In exactly one source of the program per table (the service's own).
#define SOAP_RECORD_DEFINITIONS(S) \
    S##_RECORDS(SOAP_X_DESC_RECORD, SOAP_X_DESC_LIST, S) S##_OPERATIONS(SOAP_X_DESC_OP, S)

/*
 * Describes a service as lists of macro calls: its records, their fields and types, and its
 * operations. The lists share the prefix TestSvc, the name that SOAP_RECORDS is given at the end.
 */
#pragma once
// A small service table that uses every kind of field, for the engine's own tests.
#include "soap/core/SoapTable.h"

#define TestSvc_RECORDS(RECORD, LIST, S)              \
    RECORD(S, Item)                                   \
    LIST(S, ArrayOfItem, Item, TestSvc_Item, addItem) \
    LIST(S, ArrayOfString, string, Text, addString)   \
    RECORD(S, Holder)

#define TestSvc_Item_FIELDS(F) \
    F(Id_, Number)             \
    F(name, Text)              \
    F(flag, XsdBoolean)        \
    F(data, Bytes)             \
    F(size_, Number)

#define TestSvc_Holder_FIELDS(F)      \
    F(title, Text)                    \
    F(items, TestSvc_ArrayOfItem)     \
    F(strings, TestSvc_ArrayOfString) \
    F(first, TestSvc_Item)

#define TestSvc_OPERATIONS(OP, S)      \
    OP(S, REQ, getAll, TestSvc_Holder) \
    OP(S, NOREQ, ping, Text)           \
    OP(S, REQ, touch)

#define TestSvc_getAll_FIELDS(F) \
    F(mcid, Number)              \
    F(key, Text)

// touch sends a request without fields, so its list exists but is empty; ping is marked NOREQ and
// has no field list.
#define TestSvc_touch_FIELDS(F)

SOAP_RECORDS(TestSvc)

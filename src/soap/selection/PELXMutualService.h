#pragma once
// The course-selection service client: PELXMutualServiceSoapBinding (SOAP 1.2, 10-second
// time-out) with one blocking call per operation (XK_GetTykCourseToUsingParameters ...) and
// its non-blocking form, the operation classes, its twin family and the service class; and
// what the course lists make of a row's selection number and link.
#include <cstdint>
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/selection/PELXMutualServiceRecords.h"

SOAP_BINDING(PELXMutualService)
// The twin family PELXMutualServiceSoap12Binding, with its own error domains.
SOAP_TWIN(PELXMutualService, 10.0)

SOAP_SERVICE_CLASS(PELXMutualService)

// What the course lists make of a course row. Both values are the leading integer of the
// row's text (after any blanks), 0 when it does not begin with one.
namespace courserow {

// "xkkh": q >= 1 puts the row in the group of rows with value q, of which at most q may be
// chosen; below 0 marks a kind the student has already chosen, which cannot be chosen again;
// 0 sets no limit.
struct Group {
    enum class Kind { Unlimited, Limited, AlreadyChosen };
    Kind kind = Kind::Unlimited;
    std::int64_t value = 0;  // the group's value and its limit, for Limited
};
Group groupOf(const PELXMutualService_Prog_XK& row);

// "txkg": t > 0 marks a main entry; -t an entry that can be chosen only together with the
// main entry of value t; 0 an entry on its own.
struct Link {
    enum class Kind { Alone, Main, Dependent };
    Kind kind = Kind::Alone;
    std::int64_t main = 0;  // the value of the main entry (its own for Main)
};
Link linkOf(const PELXMutualService_Prog_XK& row);

}  // namespace courserow

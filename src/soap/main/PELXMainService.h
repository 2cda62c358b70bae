#pragma once
// The main service client: PELXMainServiceSoapBinding (SOAP 1.1, 30-second time-out, only
// the answer bodies of five operations on the console) with one blocking call per operation
// (ververify_BUsingParameters ...) and its non-blocking form, the operation classes, its
// twin family and the service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/main/PELXMainServiceRecords.h"

SOAP_BINDING(PELXMainService)
// The twin family PELXMainServiceSoap12Binding, with its own error domains.
SOAP_TWIN(PELXMainService, 30.0)

SOAP_SERVICE_CLASS(PELXMainService)

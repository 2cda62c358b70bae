#pragma once
// The version-2 login service client: PELXMainServiceV2SoapBinding (SOAP 1.2, 10-second
// time-out) with one blocking call per operation (loginverifystudent_V2UsingParameters ...)
// and its non-blocking form, the operation classes, its twin family and the service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/main/PELXMainServiceV2Records.h"

SOAP_BINDING(PELXMainServiceV2)
// The twin family PELXMainServiceV2Soap12Binding, with its own error domains.
SOAP_TWIN(PELXMainServiceV2, 10.0)

SOAP_SERVICE_CLASS(PELXMainServiceV2)

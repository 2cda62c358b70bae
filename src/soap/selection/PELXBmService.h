#pragma once
// The project-registration service client: PELXBmServiceSoapBinding (SOAP 1.2, 30-second
// time-out, no console line at all) with one blocking call per operation
// (studentBMViewUsingParameters ...) and its non-blocking form, the operation classes, its
// twin family and the service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/selection/PELXBmServiceRecords.h"

SOAP_BINDING(PELXBmService)
// The twin family PELXBmServiceSoap12Binding, with its own error domains.
SOAP_TWIN(PELXBmService, 30.0)

SOAP_SERVICE_CLASS(PELXBmService)

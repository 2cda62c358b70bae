#pragma once
// The project-registration service client: PELXBmServiceSoapBinding (SOAP 1.2, 30-second
// time-out, no console line at all) with one blocking call per operation
// (studentBMViewUsingParameters ...) and its non-blocking form, the operation classes, and
// the service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/selection/PELXBmServiceRecords.h"

SOAP_BINDING(PELXBmService)

SOAP_SERVICE_CLASS(PELXBmService)

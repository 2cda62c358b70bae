#pragma once
// The exam-deferral service client: PELXHksqServiceSoapBinding (SOAP 1.1, 10-second
// time-out) with one blocking call per operation (Hkdq_KclbUsingParameters ...) and its
// non-blocking form, the operation classes, its twin family and the service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/selection/PELXHksqServiceRecords.h"

SOAP_BINDING(PELXHksqService)
// The twin family PELXHksqServiceSoap12Binding, with its own error domains.
SOAP_TWIN(PELXHksqService, 10.0)

SOAP_SERVICE_CLASS(PELXHksqService)

#pragma once
// The exam-deferral service client: PELXHksqServiceSoapBinding (SOAP 1.1, 10-second
// time-out) with one blocking call per operation (Hkdq_KclbUsingParameters ...) and its
// non-blocking form, the operation classes, and the service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/selection/PELXHksqServiceRecords.h"

SOAP_BINDING(PELXHksqService)

SOAP_SERVICE_CLASS(PELXHksqService)

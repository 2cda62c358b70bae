#pragma once
// The first teaching-evaluation service client: PELXJxpcServiceSoapBinding (SOAP 1.1,
// 40-second time-out) with one blocking call per operation (JxpcXskplbUsingParameters ...)
// and its non-blocking form, the operation classes, its twin family and the service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/evaluation/PELXJxpcServiceRecords.h"

SOAP_BINDING(PELXJxpcService)
// The twin family PELXJxpcServiceSoap12Binding: its own error domains, and 10 s where the binding waits 40.
SOAP_TWIN(PELXJxpcService, 10.0)

SOAP_SERVICE_CLASS(PELXJxpcService)

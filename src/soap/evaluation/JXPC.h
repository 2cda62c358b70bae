#pragma once
// The second teaching-evaluation service client: JXPCSoapBinding (SOAP 1.2, 10-second
// time-out) with one blocking call per operation (App_EvaluationLessonsListUsingParameters
// ...) and its non-blocking form, the operation classes, its twin family and the service
// class. Unlike the other clients, the facade takes this service's bindings from the
// service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/evaluation/JXPCRecords.h"

SOAP_BINDING(JXPC)
// The twin family JXPCSoap12Binding, with its own error domains.
SOAP_TWIN(JXPC, 10.0)

SOAP_SERVICE_CLASS(JXPC)

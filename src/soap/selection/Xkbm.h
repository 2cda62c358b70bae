#pragma once
// The course-registration service client: XkbmSoapBinding (SOAP 1.1, 10-second time-out)
// with one blocking call per operation (KxkcUsingParameters ...) and its non-blocking form,
// the operation classes, its twin family and the service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/selection/XkbmRecords.h"

SOAP_BINDING(Xkbm)
// The twin family XkbmSoap12Binding, with its own error domains.
SOAP_TWIN(Xkbm, 10.0)

SOAP_SERVICE_CLASS(Xkbm)

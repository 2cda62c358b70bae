#pragma once
// The course-registration service client: XkbmSoapBinding (SOAP 1.1, 10-second time-out)
// with one blocking call per operation (KxkcUsingParameters ...) and its non-blocking form,
// the operation classes, and the service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/selection/XkbmRecords.h"

SOAP_BINDING(Xkbm)

SOAP_SERVICE_CLASS(Xkbm)

#pragma once
// The news and teaching service client: PELXNewsServiceSoapBinding (SOAP 1.1, 10-second
// time-out) with one blocking call per operation (GetTodayListUsingParameters ...) and its
// non-blocking form, the operation classes, its twin family and the service class.
#include <memory>

#include "soap/core/SoapBinding.h"
#include "soap/core/SoapService.h"
#include "soap/news/PELXNewsServiceRecords.h"

SOAP_BINDING(PELXNewsService)
// The twin family PELXNewsServiceSoap12Binding, with its own error domains.
SOAP_TWIN(PELXNewsService, 10.0)

SOAP_SERVICE_CLASS(PELXNewsService)

#pragma once
// The request envelope: the formatted text of one SOAP 1.1 or 1.2 document whose Body
// holds the request record. libxml2 writes it; with no encoding declared every character
// beyond ASCII becomes a character reference.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "soap/core/ServiceTraits.h"
#include "soap/core/SoapRecord.h"

namespace soap {

// Element name to the record written under it, in order.
using ElementList = std::vector<std::pair<std::string, const SoapRecord*>>;

// The envelope text, or "" when the document cannot be created (then logged when
// logFailure is set).
std::string serializeEnvelope(SoapVersion version, std::string_view servicePrefix, const ElementList& headerElements,
                              const ElementList& bodyElements, bool logFailure);

}  // namespace soap

template <class Traits>
class SoapEnvelope {
public:
    // Stateless; one per service for the life of the process.
    static SoapEnvelope& sharedInstance() {
        static SoapEnvelope instance;
        return instance;
    }
    std::string serializedFormUsingHeaderElementsBodyElements(const soap::ElementList& headerElements,
                                                              const soap::ElementList& bodyElements) const {
        return soap::serializeEnvelope(Traits::version, Traits::servicePrefix, headerElements, bodyElements,
                                       Traits::logPolicy == soap::LogPolicy::All);
    }
};

#pragma once
// Reading an answer document: the records of the last SOAP Body, or the XML error.
#include <libxml/tree.h>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "soap/core/SoapRecord.h"

namespace soap {

using BodyParts = std::vector<std::shared_ptr<SoapRecord>>;
using ResponseDecoder = std::function<std::shared_ptr<SoapRecord>(const xmlNode*)>;

struct ParsedAnswer {
    bool wellFormed = false;             // false: no bytes, not XML, a DOCTYPE, or too deep
    bool tooDeep = false;                // elements nested deeper than kMaxDocumentDepth
    std::optional<BodyParts> bodyParts;  // none when no Body was read
};

// Walks the children of the root: for every Body (any namespace), its element children
// named responseElement become decode(child), and Faults whose prefix is the Body's (both
// with a namespace) become SoapFaultRecords; a later Body replaces an earlier one's list.
ParsedAnswer parseAnswer(std::string_view bytes, std::string_view responseElement, const ResponseDecoder& decode);

}  // namespace soap

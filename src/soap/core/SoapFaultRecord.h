#pragma once
// A SOAP fault read from an answer's Body; one type for every service.
#include <libxml/tree.h>

#include "soap/core/SoapRecord.h"

class SoapFaultRecord final : public soap::Record<SoapFaultRecord> {
public:
    std::optional<std::string> faultcode;
    std::optional<std::string> faultstring;
    std::optional<std::string> faultactor;
    std::optional<std::string> detail;

    // The fault string without the server's exception class name and stack trace.
    std::optional<std::string> simpleFaultString() const;

    // Reads a Fault element by its namespace: SOAP 1.1 (faultcode, faultstring,
    // faultactor, detail), SOAP 1.2 (Code/Value, Reason, Node, Detail); empty otherwise.
    static std::shared_ptr<SoapFaultRecord> deserializeNode(const xmlNode* node);

    static constexpr std::string_view soapTypeName = "SoapFaultRecord";
    static constexpr std::string_view soapPrefix = "";
    static const soap::RecordDescriptor& descriptor();
    const soap::RecordDescriptor& recordDescriptor() const override;
};

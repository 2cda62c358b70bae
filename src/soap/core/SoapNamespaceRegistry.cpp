/*
 * Guards one prefix map and one set of seen service prefixes with a single mutex. Lookups hand out
 * copies, so no caller keeps a reference into the map after the lock is released.
 */
#include "soap/core/SoapNamespaceRegistry.h"

#include "soap/core/ServiceTraits.h"
#include "soap/core/SoapXml.h"

SoapNamespaceRegistry& SoapNamespaceRegistry::sharedInstance() {
    static SoapNamespaceRegistry registry;
    return registry;
}

void SoapNamespaceRegistry::setPrefixForNamespace(std::string_view uri, std::string_view prefix) {
    std::lock_guard lock(mutex_);
    entries_[std::string(uri)] = std::string(prefix);
}

std::optional<std::string> SoapNamespaceRegistry::prefixForNamespace(std::string_view uri) const {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(uri);
    if (it == entries_.end()) return std::nullopt;
    return it->second;
}

void SoapNamespaceRegistry::clearForTesting() {
    std::lock_guard lock(mutex_);
    entries_.clear();
    registeredClasses_.clear();
}

void SoapNamespaceRegistry::registerServiceClass(std::string_view servicePrefix) {
    auto& registry = sharedInstance();
    std::lock_guard lock(registry.mutex_);
    // A prefix seen before returns here and does not take the shared URI back: after A, B and A
    // again, the URI still maps to B.
    if (!registry.registeredClasses_.insert(std::string(servicePrefix)).second) return;
    registry.entries_[std::string(soap::kXsdNamespace)] = "xsd";
    registry.entries_[std::string(soap::kServiceNamespaceURI)] = std::string(servicePrefix);
}

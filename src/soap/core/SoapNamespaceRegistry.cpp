#include "soap/core/SoapNamespaceRegistry.h"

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
}

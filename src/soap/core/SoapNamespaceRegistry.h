#pragma once
// The process-wide map from a namespace URI to the type-name prefix of the service that
// registered it last. Read while records are decoded (any thread), written when a service
// class is first used; every access takes the lock.
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

class SoapNamespaceRegistry {
public:
    static SoapNamespaceRegistry& sharedInstance();

    void setPrefixForNamespace(std::string_view uri, std::string_view prefix);
    std::optional<std::string> prefixForNamespace(std::string_view uri) const;
    // Empties the map and forgets which classes were used.
    void clearForTesting();

    // What a service class does when it is first used: "xsd" for the XML Schema namespace
    // and the service's prefix for the shared service namespace. Once per prefix.
    static void registerServiceClass(std::string_view servicePrefix);

private:
    mutable std::mutex mutex_;
    std::map<std::string, std::string, std::less<>> entries_;
    std::set<std::string, std::less<>> registeredClasses_;
};

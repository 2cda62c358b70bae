#pragma once
// What the main service's calls answer with, read from its answers.
#include <string>

// A newer version the school offers.
struct NewVersion {
    std::string version;  // shown as "V<version>"
    std::string message;
    bool forced = false;  // the client may not go on without it

    bool operator==(const NewVersion&) const = default;
};

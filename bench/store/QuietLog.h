#pragma once
// Store operations log their statements; keep the console out of the measurements.
#include <string>

#include "platform/foundation/Log.h"

struct QuietLog {
    QuietLog() {
        previous = fnd::Log::setSink([](const std::string&) {});
    }
    ~QuietLog() { fnd::Log::setSink(previous); }
    fnd::Log::Sink previous;
};

// The programs these tests start end by their watchdog when they have not ended some time
// after --exit-after (a main thread held where no run loop turns). That time is the
// program's for a plain build on a machine of its own; a sanitizer's runtime makes a start
// several times slower, and on two cores the other test programs beside this one halve it
// again. What these tests judge is the program's outcome, not how fast a busy machine
// brought it there, so every program they start gets a grace that follows the build (the
// test of the watchdog itself waits long enough for either).
#include <cstdlib>
#include <string>

#include "support/main/Sanitized.h"

namespace {

constexpr double kProgramsGrace = 6.0;  // the program's own, past --exit-after
constexpr double kBusyMachine = 2.0;    // other test programs on the same cores
constexpr double kSanitizersRuntime = 4.0;

[[maybe_unused]] const bool kGraceSet = [] {
    const double grace = kProgramsGrace * kBusyMachine * (testsupport::kSanitized ? kSanitizersRuntime : 1.0);
    ::setenv("CAMPUS_EXIT_GRACE", std::to_string(grace).c_str(), /*overwrite=*/0);
    return true;
}();

}  // namespace

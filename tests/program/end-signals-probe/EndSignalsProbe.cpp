// end_signals_probe RELEASE: says "ready" once the end signals are taken, "ending" when the
// end begins, and ends with 0 once the file RELEASE exists; until then the end holds.
// end_signals_probe --before-main: asks for the signals before the main run loop exists;
// says why it was refused and ends with 3.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/foundation/EndSignals.h"
#include "platform/foundation/RunLoop.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string argument = argv[1];
    if (argument == "--before-main") {
        try {
            fnd::endOnSignals([] {});
        } catch (const std::logic_error& e) {
            std::printf("refused: %s\n", e.what());
            return 3;
        }
        return 0;
    }
    (void)fnd::RunLoop::main();
    fnd::endOnSignals([argument] {
        std::puts("ending");
        std::fflush(stdout);
        while (!std::filesystem::exists(argument)) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        fnd::RunLoop::main().stop();
    });
    std::puts("ready");
    std::fflush(stdout);
    fnd::RunLoop::main().run();
    return 0;
}

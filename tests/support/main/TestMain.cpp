#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"

int main(int argc, char** argv) {
    // The thread that runs main() is the main thread, as in the program.
    (void)fnd::RunLoop::main();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

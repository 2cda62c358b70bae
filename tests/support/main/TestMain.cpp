#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"

namespace {
// A test's files written on a worker are on the disk before the next test begins, so that
// one never finds another's arriving late.
class FilesWrittenAtEachEnd : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { fnd::FilesWrittenLater::shared().synchronize(); }
};
}  // namespace

int main(int argc, char** argv) {
    // The thread that runs main() is the main thread, as in the program.
    (void)fnd::RunLoop::main();
    // Each test program keeps its files in a fresh folder of its own, never the user's.
    std::string tmpl = (std::filesystem::temp_directory_path() / "campus-test-XXXXXX").string();
    const char* dir = ::mkdtemp(tmpl.data());
    if (dir) fnd::Paths::setDocuments(dir);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FilesWrittenAtEachEnd);
    const int result = RUN_ALL_TESTS();
    if (dir && !std::getenv("CAMPUS_KEEP_TEST_FILES")) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return result;
}

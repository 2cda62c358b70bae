// What the program keeps in the documents folder (messages, grades, settings, the crash
// report, pictures) is the user's only, whatever the umask.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

#include "app/KTFUncaughtExceptionHandler.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Paths.h"
#include "platform/image/ImageCache.h"
#include "store/DBManager.h"
#include "store/SettingHelper.h"

namespace {

TEST(DocumentsFiles, EveryFileTheProgramCreatesThereIsTheUsersOnly) {
    fnd::ScopedManualClock clock;
    char pattern[] = "/tmp/documents-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string previous = fnd::Paths::documents();
    fnd::Paths::setDocuments(dir);
    const mode_t umask = ::umask(022);

    DBManager store(fnd::Paths::inDocuments("teacherCache.sqlite"));
    store.saveClickNumByKey("s_set");  // the write-ahead journal and its index appear beside it
    SettingHelper settings(fnd::Paths::inDocuments(SettingHelper::kFileName));
    settings.sound();          // written with the defaults
    settings.setSound(false);  // written again
    UncaughtExceptionHandler(AppException("E", "reason", std::vector<std::string>{}));
    net::ImageCache(fnd::Paths::caches() + "/ImageCache").storeImageData("picture bytes", nullptr, "http://x/a.png");
    // The settings' file is written on the writer's thread: its temporary file would show
    // beside it for a moment.
    ASSERT_TRUE(fnd::FilesWrittenLater::shared().synchronize(30));

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
        struct stat st {};
        ASSERT_EQ(::lstat(entry.path().c_str(), &st), 0);
        const unsigned expected = S_ISDIR(st.st_mode) ? 0700u : 0600u;
        EXPECT_EQ(st.st_mode & 0777, expected) << entry.path();
        if (S_ISREG(st.st_mode)) files.push_back(entry.path().filename());
    }
    for (const char* name : {"teacherCache.sqlite", "teacherCache.sqlite-wal", "teacherCache.sqlite-shm",
                             "setting.plist", "Exception.txt"})
        EXPECT_NE(std::find(files.begin(), files.end(), name), files.end()) << name;
    EXPECT_EQ(files.size(), 6u);  // and the picture

    ::umask(umask);
    fnd::Paths::setDocuments(previous);
    std::filesystem::remove_all(dir);
}

}  // namespace

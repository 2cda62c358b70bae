#include "store/SettingHelper.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/foundation/FilesWrittenLater.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/PropertyList.h"
#include "support/foundation/PropertyLists.h"
#include "support/store/TempDir.h"

namespace {

using fnd::Value;

class SettingHelperTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    std::string path = dir.file("setting.plist");
    SettingHelper settings{path};

    // The file once the writes on their way to it are done.
    fnd::ValueMap onDisk() const {
        fnd::FilesWrittenLater::shared().synchronize();
        auto v = fnd::readPropertyList(path);
        return v && v->isMap() ? *v->map() : fnd::ValueMap{};
    }
    bool fileThere() const {
        fnd::FilesWrittenLater::shared().synchronize();
        return ::access(path.c_str(), F_OK) == 0;
    }
};

TEST_F(SettingHelperTest, AFreshInstallationReadsTheDefaultsAndWritesTheFile) {
    EXPECT_FALSE(fileThere());
    EXPECT_TRUE(settings.sound());
    EXPECT_EQ(onDisk(),
              (fnd::ValueMap{
                  {"sound", Value(true)}, {"image", Value(true)}, {"sec", Value(false)}, {"secTime", Value("7:30")}}));
    EXPECT_TRUE(settings.loadImage());
    EXPECT_FALSE(settings.sec());
    EXPECT_EQ(settings.secTime(), "7:30");
    std::ifstream in(path);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<plist"), std::string::npos);  // the XML form
}

TEST_F(SettingHelperTest, EachSetterChangesOnlyItsKey) {
    struct Case {
        const char* key;
        std::function<void(SettingHelper&)> set;
        Value stored;
    };
    const std::vector<Case> cases = {
        {"sound", [](SettingHelper& s) { s.setSound(false); }, Value(false)},
        {"image", [](SettingHelper& s) { s.setLoadImage(false); }, Value(false)},
        {"sec", [](SettingHelper& s) { s.setLoadSec(true); }, Value(true)},
        {"secTime", [](SettingHelper& s) { s.setSecTime("21:05"); }, Value("21:05")},
    };
    for (const Case& c : cases) {
        settings.resetDefault();
        c.set(settings);
        fnd::ValueMap expected = SettingHelper::defaults();
        expected[c.key] = c.stored;
        EXPECT_EQ(onDisk(), expected) << c.key;
    }
    EXPECT_EQ(settings.secTime(), "21:05");
    EXPECT_TRUE(settings.sound());
}

TEST_F(SettingHelperTest, ResetDeletesTheFileAndTheNextReadRecreatesIt) {
    settings.setLoadSec(true);
    settings.setSecTime("6:00");
    settings.resetDefault();
    EXPECT_FALSE(fileThere());
    EXPECT_FALSE(settings.sec());
    EXPECT_TRUE(fileThere());
    EXPECT_EQ(settings.secTime(), "7:30");
}

TEST_F(SettingHelperTest, NoTimeRemovesTheKey) {
    settings.setSecTime(std::nullopt);
    EXPECT_EQ(settings.secTime(), std::nullopt);
    EXPECT_EQ(onDisk().count("secTime"), 0u);
    EXPECT_TRUE(settings.sound());
}

// Damaged (nested far deeper than a list is read, or holding a NUL, each of which ended the
// process at the first read): the defaults, with a line naming the file and why.
TEST_F(SettingHelperTest, AnUnreadableFileReadsAsDefaultsAndASetterRepairsIt) {
    auto cases = testsupport::damagedLists();
    cases.push_back({"no property list", "not a property list", "not a property list: line 1: "});
    cases.push_back({"no dictionary", "<?xml version=\"1.0\"?><plist><array/></plist>", "no dictionary"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(path) << c.bytes;
        SettingHelper settings{path};
        fnd::LogCapture log;
        EXPECT_TRUE(settings.sound());
        EXPECT_TRUE(log.contains("SettingHelper: unreadable " + path + ": " + c.reason)) << log.joined();
        EXPECT_TRUE(settings.loadImage());
        EXPECT_FALSE(settings.sec());
        EXPECT_EQ(settings.secTime(), "7:30");
        settings.setLoadSec(true);
        fnd::ValueMap expected = SettingHelper::defaults();
        expected["sec"] = Value(true);
        EXPECT_EQ(onDisk(), expected);
    }
}

// The file is read once: what the helper holds answers every later read, so a list that
// reads a setting for each of its rows opens no file. Nothing but the helper writes it.
TEST_F(SettingHelperTest, TheFileIsReadOnce) {
    fnd::writePropertyList(path, Value(fnd::ValueMap{{"sound", Value(false)}, {"secTime", Value("6:15")}}));
    EXPECT_FALSE(settings.sound());
    fnd::writePropertyList(path, Value(fnd::ValueMap{{"sound", Value(true)}}));
    EXPECT_FALSE(settings.sound());
    EXPECT_EQ(settings.secTime(), "6:15");
    // What it writes is what it held, with the change.
    settings.setLoadSec(true);
    EXPECT_EQ(onDisk(), (fnd::ValueMap{{"sound", Value(false)}, {"secTime", Value("6:15")}, {"sec", Value(true)}}));
}

TEST_F(SettingHelperTest, KeysOfTheWrongKindReadAsOffOrNone) {
    fnd::writePropertyList(path,
                           Value(fnd::ValueMap{{"sound", Value("yes")}, {"image", Value(1)}, {"secTime", Value(730)}}));
    EXPECT_FALSE(settings.sound());
    EXPECT_TRUE(settings.loadImage());  // a number counts
    EXPECT_FALSE(settings.sec());       // missing
    EXPECT_EQ(settings.secTime(), std::nullopt);
}

}  // namespace

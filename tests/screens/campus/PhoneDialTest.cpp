/*
 * Runs a table of phone texts through campus::dial and checks both its return value and the URL
 * the application was asked to open: characters a dial pad lacks are dropped, and a text with
 * nothing left opens nothing.
 */
#include "screens/campus/PhoneDial.h"

#include <gtest/gtest.h>

#include "platform/ui/Application.h"
#include "support/ui/UiDriver.h"

namespace {

TEST(PhoneDial, DialsOnlyWhatADialPadCanType) {
    ui::test::UiEnvironment env;
    struct Case {
        const char* phone;
        const char* opened;  // nullptr: nothing opened
    };
    const Case cases[] = {
        {"010-12345678", "telprompt://010-12345678"},
        {"+86 10 6200 0161", "telprompt://+861062000161"},
        {"010-62000161,62000162", "telprompt://010-62000161,62000162"},
        {"*#06#", "telprompt://*#06#"},
        {"@evil.example/x?y=1", "telprompt://1"},
        {"javascript:alert()", nullptr},
        {"电话：", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        // Each row needs an empty list of opened URLs, since the checks below expect exactly one
        // entry or none.
        ui::Application::reset();
        EXPECT_EQ(campus::dial(c.phone), c.opened != nullptr) << c.phone;
        const auto& opened = ui::Application::sharedApplication().openedURLs();
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1u) << c.phone;
            EXPECT_EQ(opened.front(), c.opened);
        } else {
            EXPECT_TRUE(opened.empty()) << c.phone;
        }
    }
}

}  // namespace

#pragma once
// The start of a road test against the local school: the program's own way in (the settings
// file the school writes, with its chat server when there is one) and a saved session of
// the sample student that asks for the automatic login.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "facade/PELXWebServiceHelper.h"
#include "local-school/LocalSchool.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"

namespace roadtest {

inline ::testing::AssertionResult startAgainst(const localschool::LocalSchool& school,
                                               const localschool::SampleData& data,
                                               const chatserver::ProsodyServer* chat = nullptr) {
    const std::string settingsPath = fnd::Paths::inDocuments("settings.json");
    std::ofstream(settingsPath) << school.settingsJSON(chat);
    std::string error;
    if (!fnd::Settings::instance().load(settingsPath, &error)) return ::testing::AssertionFailure() << error;
    {
        auto saved = PELXWebServiceHelper::alloc();
        saved->setLoginname(data.loginname);
        saved->setLoginpass(data.password);
        saved->setUmcid(345);
        saved->setAutologin(std::string("YES"));
        saved->saveUserData();
    }
    PELXWebServiceHelper::alloc();  // a fresh process's facade, which finds the session
    return ::testing::AssertionSuccess();
}

}  // namespace roadtest

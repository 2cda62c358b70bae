#pragma once
// The about screen ("aboutVctr"): the client's name, version and a few words, and the
// maker's web site, which opens in the system browser. The site's address is the setting
// "about.address".
#include <string>

#include "app/NormalBaseViewController.h"

class AboutViewController : public NormalBaseViewController {
public:
    static constexpr const char* kTitle = "关于";
    static constexpr const char* kName = "栖木学苑";
    static constexpr const char* kVersionText = "版本 2.0.0";
    static constexpr const char* kOpenLog = "Update :::%@";

    AboutViewController() = default;

    void viewDidLoad() override;
    // Opens the maker's web site.
    void goCompanyUrl();

    static std::string companyAddress();
};

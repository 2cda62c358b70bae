#pragma once
// An error as the platform reports it (domain, code, text).
#include <string>

namespace ui {

struct Error {
    std::string domain;
    int code = 0;
    std::string description;
};

}  // namespace ui

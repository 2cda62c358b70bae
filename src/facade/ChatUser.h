#pragma once
// Who the chat works for: a copy of the student's session that the app hands the chat at a
// login (again at each connect) and takes back at the logout. Work the chat starts carries
// the token, so it writes nothing once that login's session has ended.
#include <cstdint>
#include <optional>
#include <string>

#include "store/SessionToken.h"

struct ChatUser {
    std::int64_t umcid = 0;           // the student's user id, also their chat account
    SessionToken session;             // of the login it was handed for
    std::optional<std::string> name;  // the name the student's messages carry
    std::string chatHost;             // the chat server the school named at the login
    std::string schoolBase;           // the school's base address (avatars: "head/<umcid>.jpg")
    std::string deviceToken;          // the push token the platform message carries
};

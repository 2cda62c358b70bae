#pragma once
// One member of a group, or the partner of a one-to-one chat; a row of "T_PERSON".
#include <cstdint>
#include <optional>
#include <string>

struct GroupMemberXMPP {
    std::int64_t umcid = 0;
    std::int64_t groupid = 0;  // 0 for a partner opened from a course
    std::optional<std::string> cname = std::string();
    std::int64_t newmsgflag = 0;
    std::optional<std::string> lastmsg = std::string();
    std::optional<std::string> information;  // "initials pinyin name", written by the store

    // "initials pinyin name" of a name: what the member list searches by.
    static std::string searchText(const std::optional<std::string>& cname);
    // The search text of cname; also written to the console.
    std::string description() const;
};

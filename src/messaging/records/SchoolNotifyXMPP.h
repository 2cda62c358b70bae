#pragma once
// One school notification (notice, survey, vote, lecture, meeting or activity), as
// received in a "webchat" message and kept in "T_SCHOOL_NOTIFY". Unset texts are nullopt.
#include <cstdint>
#include <optional>
#include <string>

struct SchoolNotifyXMPP {
    std::optional<std::string> conid;  // decimal text of the notification id
    std::optional<std::string> content;
    std::int64_t umcid = 0;  // the receiving user
    std::int64_t msgtype = 0;
    std::optional<std::string> phoneno;
    std::optional<std::string> sendtime;
    std::optional<std::string> spname;  // "通知", "调研", "投票", "讲座", "会议及活动"
    std::optional<std::string> spno;
    std::int64_t type = 0;
    std::optional<std::string> media;
    std::optional<std::string> path;
    std::int64_t state = 0;  // 1 once read
    std::optional<std::string> classroom;
    std::optional<std::string> begintime;
    std::optional<std::string> endtime;
    std::optional<std::string> source;
    std::optional<std::string> host;
    std::optional<std::string> answerif;
    std::int64_t multif = 0;  // 0 single, 1 multiple choice, 2 answered, 3 receipt asked, 4 receipt sent
    std::optional<std::string> answerinfo;  // "n|text#n|text"
    std::optional<std::string> title;
    std::int64_t expire = 0;  // 1 once answered or acknowledged
    std::optional<std::string> replycontent;  // "n|count#n|count"
};

#pragma once
// What the chat session and the chat screen change in stored chat rows. A field left unset
// is not written.
#include <cstdint>
#include <optional>
#include <string>

// A group message, named by its group and its msgid.
struct GroupMsgUpdate {
    std::int64_t groupid = 0;
    std::string msgid{};
    std::optional<std::string> dataid{};
    std::optional<std::string> sendtime{};
    std::optional<double> timeOrder{};
    std::optional<std::int64_t> groupMsgState{};  // 2 (failed) applies only while the message is unsent
    std::optional<std::int64_t> msgState{};
};

// One of the student's own one-to-one messages, named by its msgid and the student who sent
// it (a received message is never updated).
struct HeadLineUpdate {
    std::string msgid{};
    std::int64_t umcid = 0;
    std::optional<std::string> sendtime{};
    std::optional<double> timeOrder{};
    std::optional<std::int64_t> headLineState{};  // 2 (failed) applies only while the message is unsent
    std::optional<std::int64_t> sendOrReceive{};
};

// A conversation of the list, named by its partner or group and the user. Unless the stored
// row is newer than sendtime, the texts given replace the stored ones; newmsgcount is always
// written.
struct RecentContactUpdate {
    std::int64_t toumcid = 0;
    std::int64_t umcid = 0;
    std::optional<std::string> content{};
    std::optional<std::string> sendtime{};
    std::optional<std::string> name{};
    std::optional<std::string> mynickname{};
    // Unset: one more than stored for a new message, else 0.
    std::optional<std::int64_t> newmsgcount{};
};

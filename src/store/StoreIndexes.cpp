#include "store/StoreIndexes.h"

#include <array>

#include "store/StoreSchema.h"

namespace StoreSchema {
namespace {

constexpr std::array<IndexDefinition, 12> kIndexes = {{
    // The latest page of a group, older pages by data id, a message found by its data id
    // (an arriving one's duplicate check) and an own one by its message id (its echo).
    {kGroupMsg, "idx_group_msg_group_time", "groupid, timeorder"},
    {kGroupMsg, "idx_group_msg_group_data", "groupid, dataid"},
    {kGroupMsg, "idx_group_msg_data", "dataid"},
    {kGroupMsg, "idx_group_msg_msgid", "msgid"},
    // Own messages still sending, looked for on every keep-alive while one is pending.
    {kGroupMsg, "idx_group_msg_sending", "groupmsgState, sendstate"},
    // A conversation is every message to or from the partner: one index for each side.
    {kHeadlineMsg, "idx_headline_msg_to_time", "umcid, timeorder"},
    {kHeadlineMsg, "idx_headline_msg_from_time", "umcidsender, timeorder"},
    {kHeadlineMsg, "idx_headline_msg_msgid", "msgid"},
    // A student's notifications, and the updates and deletes by notification id.
    {kSchoolNotify, "idx_school_notify_umcid", "umcid"},
    {kSchoolNotify, "idx_school_notify_conid", "conid"},
    // A student's groups (the group list replaces them), and a conversation by its peer
    // (every arriving message, and the group list for each of its groups).
    {kGroup, "idx_group_umcid", "umcid"},
    {kRecentContact, "idx_recent_contact_peer", "toumcid, type, umcid"},
}};

// Indexes older versions made that no lookup uses any more, while every write still keeps
// them: a file that has them loses them when it is opened.
struct RetiredIndex {
    const char* table;
    const char* name;
};
constexpr RetiredIndex kRetired[] = {
    // A page of one kind read its kind alone; the pages share one read of all now
    // (idx_school_notify_umcid is its prefix).
    {kSchoolNotify, "idx_school_notify_umcid_kind"},
};

}  // namespace

std::span<const IndexDefinition> indexes() { return kIndexes; }

std::vector<std::string> indexStatements(std::string_view table) {
    std::vector<std::string> out;
    for (const auto& index : kIndexes)
        if (table == index.table)
            out.push_back(std::string("CREATE INDEX IF NOT EXISTS ") + index.name + " ON " + index.table + "(" +
                          index.columns + ")");
    for (const auto& index : kRetired)
        if (table == index.table) out.push_back(std::string("DROP INDEX IF EXISTS ") + index.name);
    return out;
}

}  // namespace StoreSchema

// The chat tables: groups, group messages, members, one-to-one messages, unread markers
// and the conversation list.
#include <algorithm>
#include <array>

#include "store/records/RecentCommon.h"
#include "platform/foundation/Log.h"
#include "store/DBManager.h"
#include "store/StoreStatement.h"

namespace {

using fnd::Value;

constexpr std::int64_t kStateSending = 0;
constexpr std::int64_t kStateFailed = 2;

const Value* find(const fnd::ValueMap& map, std::string_view key) {
    auto it = map.find(std::string(key));
    return it == map.end() || it->second.isAbsent() ? nullptr : &it->second;
}

// "SET a = ?,b = ?" for the keys of values found in columns, in the columns' order, and
// their values appended to bound.
template <std::size_t N>
std::string assignments(const fnd::ValueMap& values, const std::array<std::string_view, N>& columns,
                        fnd::ValueList& bound) {
    std::string set;
    for (std::string_view column : columns) {
        const Value* v = find(values, column);
        if (!v) continue;
        set += set.empty() ? " SET " : ",";
        set += column;
        set += " = ?";
        bound.push_back(*v);
    }
    return set;
}

// "UPDATE table SET ... WHERE msgid = ?" for the columns that values sets, with their values
// and msgid appended to bound; "" when it sets none. An update that marks the message failed
// must not overwrite a confirmation that won the race, so it applies only while unsent.
template <std::size_t N>
std::string messageUpdate(const char* table, const fnd::ValueMap& values,
                          const std::array<std::string_view, N>& columns, std::string_view stateColumn,
                          const Value& msgid, fnd::ValueList& bound) {
    const std::string set = assignments(values, columns, bound);
    if (set.empty()) return set;
    std::string sql = std::string("UPDATE ") + table + set + " WHERE msgid = ?";
    bound.push_back(msgid);
    const Value* state = find(values, stateColumn);
    if (state && leadingInteger(*state) == kStateFailed) {
        sql += std::string(" AND ") + std::string(stateColumn) + " = ?";
        bound.push_back(Value(kStateSending));
    }
    return sql;
}

}  // namespace

// ---------------------------------------------------------------- T_GROUP

void DBManager::insertGroupTableUmcid(const GroupXMPP& group, std::optional<std::int64_t> umcid) {
    insertRecord(StoreSchema::kGroup, group, {umcid ? Value(*umcid) : Value()});
}

namespace {

// The user's groups as stored (the last row of a group listed twice), numbered as the
// conversation rows number them.
constexpr const char* kLatestGroups =
    "WITH latest AS (SELECT CAST(groupid AS INTEGER) AS gid, groupname, btype, intr, mynickname FROM T_GROUP"
    " WHERE rowid IN (SELECT MAX(rowid) FROM T_GROUP WHERE umcid = ?1 AND groupid IS NOT NULL"
    " GROUP BY CAST(groupid AS INTEGER))) ";

}  // namespace

void DBManager::replaceGroupListUmcid(const std::vector<GroupXMPP>& groups, std::int64_t umcid) {
    const Value user(umcid);
    const std::string group = std::to_string(RecentCommon::kGroupConversation);
    inTransaction([&](SqliteConnection& db) {
        if (!db.execute("DELETE FROM T_GROUP WHERE umcid = ?", {user})) return false;
        for (const GroupXMPP& g : groups) insertGroupTableUmcid(g, umcid);
        // The conversations of groups no longer listed go; those of listed groups take the
        // group's texts (where it has them) and are read; new groups get one.
        return db.execute("DELETE FROM T_RECENT_CONTACT WHERE umcid = ?1 AND type = " + group +
                              " AND toumcid NOT IN (SELECT CAST(groupid AS INTEGER) FROM T_GROUP WHERE umcid = ?1"
                              " AND groupid IS NOT NULL)",
                          {user}) &&
               db.execute(std::string(kLatestGroups) +
                              "UPDATE T_RECENT_CONTACT SET newmsgcount = 0,"
                              " content = COALESCE(latest.intr, T_RECENT_CONTACT.content),"
                              " name = COALESCE(latest.groupname, T_RECENT_CONTACT.name),"
                              " mynickname = COALESCE(latest.mynickname, T_RECENT_CONTACT.mynickname)"
                              " FROM latest WHERE T_RECENT_CONTACT.toumcid = latest.gid AND T_RECENT_CONTACT.type = " +
                              group + " AND T_RECENT_CONTACT.umcid = ?1",
                          {user}) &&
               db.execute(std::string(kLatestGroups) +
                              "INSERT INTO T_RECENT_CONTACT (toumcid, content, name, umcid, sendtime, type, btype,"
                              " mynickname, newmsgcount) SELECT gid, intr, groupname, ?1, '', " +
                              group + ", btype, mynickname, 0 FROM latest WHERE NOT EXISTS (SELECT 1 FROM"
                              " T_RECENT_CONTACT AS r WHERE r.toumcid = latest.gid AND r.type = " +
                              group + " AND r.umcid = ?1)",
                          {user});
    });
}

void DBManager::deleteGroupByUmcid(std::int64_t umcid) { run("DELETE FROM T_GROUP WHERE umcid = ?", {Value(umcid)}); }

DBRows DBManager::queryGroup(std::int64_t umcid) { return rows("SELECT * FROM T_GROUP WHERE umcid = ?", {Value(umcid)}); }

void DBManager::setGroupNewMsgFlagUmcidNewMsgFlag(std::int64_t groupid, std::int64_t umcid, std::int64_t flag) {
    updateTableWithArray("UPDATE T_GROUP SET newmsgflag=? WHERE umcid=? AND groupid=?",
                         fnd::ValueList{Value(flag), Value(umcid), Value(groupid)});
}

// ---------------------------------------------------------------- T_GROUP_MSG

void DBManager::insertGroupMsgTable(const GroupMsgXMPP& m) { insertRecord(StoreSchema::kGroupMsg, m); }

void DBManager::updategroupMsg(const fnd::ValueMap& values) {
    const Value* msgid = find(values, "msgid");
    const Value* groupid = find(values, "groupid");
    if (!msgid || !groupid) return;
    static constexpr auto kColumns =
        storetable::columnNames<GroupMsgXMPP>("dataid", "sendtime", "timeorder", "groupmsgState", "msgState");
    static constexpr auto kState = storetable::columnNames<GroupMsgXMPP>("groupmsgState")[0];
    fnd::ValueList bound;
    const std::string sql = messageUpdate(StoreSchema::kGroupMsg, values, kColumns, kState, *msgid, bound);
    if (sql.empty()) return;
    readThenWrite([&](SqliteConnection& db) {
        const auto stored = db.query("SELECT 1 FROM T_GROUP_MSG WHERE groupid = ? LIMIT 1",
                                     {Value(leadingInteger(*groupid))});
        if (!stored || stored->empty()) return false;
        return db.execute(sql, bound);
    });
}

void DBManager::updategroupMsgReciveCount(const fnd::ValueMap& values) {
    const Value* dataid = find(values, "dataid");
    const Value* count = find(values, "receivecount");
    if (!dataid || !count) return;
    const Value key = dataid->isText() ? *dataid : Value(std::to_string(leadingInteger(*dataid)));
    run("UPDATE T_GROUP_MSG SET receivecount = ? WHERE dataid = ?", {*count, key});
}

void DBManager::deleteGroupMsgByGroupidDataid(std::int64_t groupid, const std::string& dataid) {
    run("DELETE FROM T_GROUP_MSG WHERE groupid = ? AND dataid = ?", {Value(groupid), Value(dataid)});
}

void DBManager::removeGroupMsgByGroupidDataid(std::int64_t groupid, const std::string& dataid) {
    run("UPDATE T_GROUP_MSG SET msgState = 0 WHERE groupid = ? AND dataid = ?", {Value(groupid), Value(dataid)});
}

void DBManager::deleteGroupMsgByGroupid(std::int64_t groupid) {
    run("DELETE FROM T_GROUP_MSG WHERE groupid = ?", {Value(groupid)});
}

DBRows DBManager::queryGroupMessage(std::int64_t groupid) {
    return rows(
        "SELECT * FROM  (SELECT * FROM T_GROUP_MSG WHERE groupid = ? ORDER BY timeorder desc,dataid limit 20) "
        "ORDER BY timeorder",
        {Value(groupid)});
}

DBRows DBManager::queryGroupMessageBydataId(const std::string& dataid) {
    return rows("SELECT * FROM T_GROUP_MSG WHERE dataid = ?", {Value(dataid)});
}

DBRows DBManager::queryGroupMessageByGroupidDataid(std::int64_t groupid, const std::string& dataid) {
    return rows("SELECT * FROM T_GROUP_MSG WHERE groupid = ? AND dataid = ?", {Value(groupid), Value(dataid)});
}

DBRows DBManager::querySendGroupMessageDataId(std::int64_t groupid) {
    return rows("SELECT * FROM T_GROUP_MSG WHERE groupid = ? AND sendstate = 1", {Value(groupid)});
}

DBRows DBManager::queryALLGroupMessage() {
    return rows("SELECT * FROM T_GROUP_MSG WHERE sendstate = 1  AND groupmsgState = 0");
}

DBRows DBManager::queryGroupMsgFromGroupByCurrentIdAndNextId(std::int64_t groupid, std::int64_t upper,
                                                             std::int64_t lower) {
    return rows("SELECT * FROM T_GROUP_MSG WHERE groupid = ? AND dataid < ?  AND dataid >=? ORDER BY timeorder,dataid",
                {Value(groupid), Value(upper), Value(lower)});
}

// ---------------------------------------------------------------- T_PERSON

void DBManager::insertGroupMemberTable(const GroupMemberXMPP& member) {
    GroupMemberXMPP row = member;
    row.information = GroupMemberXMPP::searchText(member.cname);
    insertRecord(StoreSchema::kPerson, row);
}

void DBManager::deleteGroupMember(std::int64_t groupid) {
    run("DELETE FROM T_PERSON WHERE groupid = ?", {Value(groupid)});
}

DBRows DBManager::queryGroupMember(std::int64_t groupid) {
    return rows("SELECT * FROM T_PERSON WHERE groupid = ?", {Value(groupid)});
}

void DBManager::setGroupMemberLastMsgUmcid(const std::optional<std::string>& lastmsg, std::int64_t umcid) {
    updateTableWithArray("UPDATE T_PERSON SET lastmsg=? WHERE umcid=?",
                         fnd::ValueList{lastmsg ? Value(*lastmsg) : Value::null(), Value(umcid)});
}

DBRows DBManager::queryGroupMemberByUmcid(std::int64_t umcid) {
    return rows("SELECT * FROM T_PERSON WHERE umcid = ?", {Value(umcid)});
}

void DBManager::setGroupMemberNewMsgFlagNewMsgFlag(std::int64_t umcid, std::int64_t flag) {
    updateTableWithArray("UPDATE T_PERSON SET newmsgflag=? WHERE umcid=?", fnd::ValueList{Value(flag), Value(umcid)});
}

// ---------------------------------------------------------------- T_HEADLINE_MSG

void DBManager::insertHeadLineMsgTable(const HeadLineXMPP& m) { insertRecord(StoreSchema::kHeadlineMsg, m); }

void DBManager::updateHeadLineMsg(const fnd::ValueMap& values) {
    const Value* msgid = find(values, "msgid");
    if (!msgid) return;
    static constexpr auto kColumns =
        storetable::columnNames<HeadLineXMPP>("sendtime", "timeorder", "headlinestate", "sendstate");
    static constexpr auto kState = storetable::columnNames<HeadLineXMPP>("headlinestate")[0];
    fnd::ValueList bound;
    const std::string sql = messageUpdate(StoreSchema::kHeadlineMsg, values, kColumns, kState, *msgid, bound);
    if (sql.empty()) return;
    run(sql, bound);
}

void DBManager::deleteHeadLineMsgByMsgid(const std::string& msgid) {
    run("DELETE FROM T_HEADLINE_MSG WHERE msgid = ?", {Value(msgid)});
}

void DBManager::deleteHeadLineMsgWithSomeOne(std::int64_t partner) {
    run("DELETE FROM T_HEADLINE_MSG WHERE umcid = ? OR umcidsender = ?", {Value(partner), Value(partner)});
}

DBRows DBManager::queryHeadLineOtherLimitOffset(std::int64_t sender, std::int64_t recipient, int limit, int offset) {
    // Several messages in one second: the row id keeps them in the order they came, within
    // a page and across its edge.
    return rows("SELECT * FROM T_HEADLINE_MSG WHERE rowid IN (SELECT rowid FROM T_HEADLINE_MSG WHERE umcid=? OR "
                "umcidsender=? ORDER BY timeorder DESC, rowid DESC limit ? offset ?) ORDER BY timeorder, rowid",
                {Value(recipient), Value(sender), Value(limit), Value(offset)});
}

DBRows DBManager::queryHeadLineByMsgID(const std::string& msgid) {
    return rows("SELECT * FROM T_HEADLINE_MSG WHERE msgid = ?", {Value(msgid)});
}

// ---------------------------------------------------------------- unread markers

void DBManager::insertGroupMsgNewGroupid(std::optional<std::int64_t> umcid, std::int64_t groupid) {
    InsertBuilder insert(StoreSchema::kGroupMsgNew);
    insert.integer("umcid", umcid).integer("groupid", groupid);
    insertToTableWithArray(insert.statement(), insert.values());
}

void DBManager::deleteGroupMsgNewByUmcidGroupid(std::int64_t umcid, std::int64_t groupid) {
    run("DELETE FROM T_GROUPMSG_NEW WHERE umcid = ? AND groupid = ?", {Value(umcid), Value(groupid)});
}

DBRows DBManager::queryGroupMsgNewByUmcidGroupid(std::int64_t umcid, std::int64_t groupid) {
    return rows("SELECT * FROM T_GROUPMSG_NEW WHERE umcid = ? AND groupid = ?", {Value(umcid), Value(groupid)});
}

void DBManager::insertHeadLineNewToumcid(std::optional<std::int64_t> umcid, std::optional<std::int64_t> toumcid) {
    InsertBuilder insert(StoreSchema::kHeadlineNew);
    insert.integer("umcid", umcid).integer("toumcid", toumcid);
    if (insert.values().empty()) return;  // nothing to insert: "INSERT ... () VALUES ()" is no statement
    insertToTableWithArray(insert.statement(), insert.values());
}

void DBManager::deleteHeadLineNewByUmcidToumcid(std::int64_t umcid, std::int64_t toumcid) {
    run("DELETE FROM T_HEADLINE_NEW WHERE umcid = ? AND toumcid = ?", {Value(umcid), Value(toumcid)});
}

DBRows DBManager::queryHeadLineNewToumcid(std::int64_t umcid, std::int64_t toumcid) {
    return rows("SELECT * FROM T_HEADLINE_NEW WHERE umcid = ? AND toumcid = ?", {Value(umcid), Value(toumcid)});
}

// ---------------------------------------------------------------- T_RECENT_CONTACT

void DBManager::insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(
    std::optional<std::int64_t> toumcid, const std::optional<std::string>& content,
    const std::optional<std::string>& name, const std::optional<std::string>& sendtime,
    std::optional<std::int64_t> umcid, std::optional<std::int64_t> type, std::optional<std::int64_t> btype,
    const std::optional<std::string>& nickname) {
    InsertBuilder insert(StoreSchema::kRecentContact);
    insert.integer("toumcid", toumcid)
        .text("content", content)
        .text("name", name)
        .integer("umcid", umcid)
        .text("sendtime", sendtime)
        .integer("type", type)
        .integer("btype", btype)
        .text("mynickname", nickname)
        .integer("newmsgcount", std::int64_t{0});
    insertToTableWithArray(insert.statement(), insert.values());
}

namespace {

std::int64_t storedNewMessageCount(SqliteConnection& db, const Value& toumcid, const Value& umcid, std::int64_t type) {
    SqliteStatement counts =
        db.prepare("SELECT newmsgcount FROM T_RECENT_CONTACT WHERE  toumcid = ? AND umcid = ? AND type = ?");
    if (!counts || !counts.bind(1, toumcid) || !counts.bind(2, umcid) || !counts.bindInteger(3, type)) return 0;
    std::int64_t last = 0;  // of the last row
    while (counts.step()) last = counts.column(0).integer().value_or(0);
    return last;
}

}  // namespace

void DBManager::updateRecentContactTypeIsNewMessage(fnd::ValueMap& values, std::int64_t type, bool isNewMessage) {
    const Value* toumcid = find(values, "toumcid");
    const Value* umcid = find(values, "umcid");
    if (!toumcid || !umcid) return;
    const Value to = *toumcid, user = *umcid;
    // The count, the comparison and the writes form one step: a message arriving meanwhile
    // cannot be counted twice or lost.
    readThenWrite([&](SqliteConnection& db) {
        if (!find(values, "newmsgcount"))
            values["newmsgcount"] = Value(isNewMessage ? storedNewMessageCount(db, to, user, type) + 1 : 0);
        auto found = db.query("SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = ? AND type = ?", {to, Value(type)});
        if (!found || found->empty()) return false;

        bool rowIsNewer = false;
        const std::string* stored = found->front().at("sendtime").text();
        const Value* given = find(values, "sendtime");
        if (stored && !stored->empty() && given && given->text()) {
            const auto storedTime = sendTimeSeconds(*stored);
            const auto givenTime = sendTimeSeconds(*given->text());
            rowIsNewer = storedTime && givenTime && *givenTime <= *storedTime;
        }
        // The rows are only logged from here on: each is written once, as itself and within
        // the list (the text of a list is its elements' texts joined by ", " in brackets).
        std::string first, list = "[";
        for (DBRow& row : *found) {
            std::string text = Value(std::move(row)).debugString();
            if (list.size() > 1) list += ", ";
            list += text;
            if (first.empty()) first = std::move(text);
        }
        fnd::Log::line(list + "]");
        fnd::Log::line("===" + first);
        fnd::Log::line("===" + Value(values).debugString());

        fnd::ValueList bound;
        std::string set = " SET newmsgcount = ?";
        bound.push_back(values.at("newmsgcount"));
        if (!rowIsNewer) {
            for (const char* column : {"content", "sendtime", "name", "mynickname"}) {
                if (const Value* v = find(values, column)) {
                    set += std::string(",") + column + " = ?";
                    bound.push_back(*v);
                }
            }
        }
        bound.insert(bound.end(), {to, user, Value(type)});
        return db.execute("UPDATE T_RECENT_CONTACT" + set + " WHERE toumcid = ? AND umcid = ? AND type = ?", bound);
    });
}

DBRows DBManager::queryRecentContactByUmcid(std::int64_t umcid) {
    return rows("SELECT * FROM T_RECENT_CONTACT WHERE  umcid = ?", {Value(umcid)});
}

DBRows DBManager::queryRecentContactIsExistUmcidType(std::int64_t toumcid, std::int64_t umcid, std::int64_t type) {
    return rows("SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = ? AND umcid = ? AND type = ?",
                {Value(toumcid), Value(umcid), Value(type)});
}

DBRows DBManager::queryRecentContactItemByIdType(std::int64_t toumcid, std::int64_t type) {
    return rows("SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = ? AND type = ?", {Value(toumcid), Value(type)});
}

std::int64_t DBManager::queryRecentContactNewMessageCountUmcidType(std::int64_t toumcid, std::int64_t umcid,
                                                                   std::int64_t type) {
    std::int64_t count = 0;
    inDatabase([&](SqliteConnection& db) { count = storedNewMessageCount(db, Value(toumcid), Value(umcid), type); });
    return count;
}

void DBManager::deleteRecentContactToUmcidType(std::int64_t umcid, std::int64_t toumcid, std::int64_t type) {
    run("DELETE FROM T_RECENT_CONTACT WHERE  umcid = ? AND toumcid = ? AND type = ?",
        {Value(umcid), Value(toumcid), Value(type)});
}

void DBManager::deleteRemovedRecentGroupTypeGroup(std::int64_t umcid, std::int64_t /*type*/, const DBRows& groups) {
    std::vector<std::int64_t> kept;
    for (const DBRow& group : groups) {
        auto it = group.find("groupid");
        if (it != group.end()) kept.push_back(leadingInteger(it->second));
    }
    inTransaction([&](SqliteConnection& db) {
        const auto conversations = db.query("SELECT * FROM T_RECENT_CONTACT WHERE  umcid = ?", {Value(umcid)});
        if (!conversations) return false;
        for (const DBRow& row : *conversations) {
            if (row.at("type").integer() != RecentCommon::kGroupConversation) continue;
            const std::int64_t toumcid = leadingInteger(row.at("toumcid"));
            if (std::find(kept.begin(), kept.end(), toumcid) != kept.end()) continue;
            db.execute("DELETE FROM T_RECENT_CONTACT WHERE  umcid = ? AND toumcid = ? AND type = ?",
                       {Value(umcid), Value(toumcid), Value(RecentCommon::kGroupConversation)});
        }
        return true;
    });
}

void DBManager::deleteRecentGroupType(std::int64_t umcid, std::int64_t type) {
    run("DELETE FROM T_RECENT_CONTACT WHERE  umcid = ? AND type = ?", {Value(umcid), Value(type)});
}

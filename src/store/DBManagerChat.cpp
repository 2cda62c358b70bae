// The chat tables: groups, group messages, members, one-to-one messages, unread markers
// and the conversation list.
#include <algorithm>
#include <array>

#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"
#include "store/DBManager.h"
#include "store/StoreStatement.h"

namespace {

using fnd::Value;

// The two send states that messageUpdate compares. A change to 2 is let through only for a row
// still at 0, so a row holding another value, or NULL, keeps what it has.
constexpr std::int64_t kStateSending = 0;
constexpr std::int64_t kStateFailed = 2;

// The columns an update sets, as " SET a = ?,b = ?" with their values in bound.
class Assignments {
public:
    // The caller's list is held by reference and receives the values directly, so it must outlive
    // this object. The caller goes on to append the WHERE values to the same list.
    explicit Assignments(fnd::ValueList& bound) : bound_(bound) {}

    // An empty optional leaves the column out, so the stored value stays and NULL cannot be
    // written this way. The order of the calls is the order of the placeholders. T is deduced from
    // an optional, so a plain value has to be wrapped first, as the unread count is further down.
    template <class T>
    Assignments& set(std::string_view column, const std::optional<T>& value) {
        if (!value) return *this;
        // An empty text_ marks the first column here, and later tells messageUpdate that nothing
        // was set.
        text_ += text_.empty() ? " SET " : ",";
        text_ += column;
        text_ += " = ?";
        bound_.push_back(Value(*value));
        // The column is recognised by its name alone: if the stored column were renamed without
        // kWordsColumn, the message's words would go into the list meant for the log. The list
        // handed to the database always gets the real value.
        shown_.push_back(column == kWordsColumn ? Value(fnd::charactersMark(Value(*value).textOr())) : Value(*value));
        return *this;
    }
    const std::string& text() const { return text_; }
    // The values for the console: a message's words only by their length.
    const fnd::ValueList& shown() const { return shown_; }

    // The column of the conversation list that holds the last message.
    static constexpr std::string_view kWordsColumn = "content";

private:
    fnd::ValueList& bound_;
    // Runs in step with the values added through set() only; the ids a caller appends to its own
    // list for the WHERE clause do not appear here.
    fnd::ValueList shown_;
    std::string text_;
};

// "UPDATE table SET ... WHERE msgid = ?" for the columns set, with msgid appended to bound;
// "" when none is set. A one-to-one message is also the student's own (student given: its
// sender): other clients choose ids too, so a classmate's message may share the id. An update that marks the message
// failed must not overwrite a confirmation that won the race, so it applies only while unsent.
std::string messageUpdate(const char* table, const Assignments& set, std::string_view stateColumn,
                          std::optional<std::int64_t> state, const std::string& msgid, fnd::ValueList& bound,
                          std::optional<std::int64_t> student = std::nullopt) {
    // Tested before anything is appended, so the caller's list is left as it was. Without the test
    // the text would read "UPDATE table WHERE ...", which is not valid SQL.
    if (set.text().empty()) return {};
    std::string sql = std::string("UPDATE ") + table + set.text() + " WHERE msgid = ?";
    // From here each value must be appended in the order its placeholder enters the text. With two
    // columns a and b set, student 7 and state 2, the list ends as a, b, msgid, 7, 0 for five
    // placeholders.
    bound.push_back(Value(msgid));
    if (student) {
        // SQLite cannot match a column behind a unary plus to an index, which leaves the one on
        // msgid to be used. The plus also takes away the column's type conversion, so the value
        // bound here has to be an integer, as it is.
        sql += " AND +umcidsender = ?";  // through the id's index
        bound.push_back(Value(*student));
    }
    // An empty state never equals kStateFailed, so updates without a state, or with another one,
    // get no extra condition. The condition holds back the whole UPDATE, not just the state: the
    // other columns stay unchanged too. The WHERE clause sees the stored state, not the one being
    // set.
    if (state == kStateFailed) {
        sql += std::string(" AND ") + std::string(stateColumn) + " = ?";
        bound.push_back(Value(kStateSending));
    }
    return sql;
}

// A column's name, checked when compiling.
template <class R>
consteval std::string_view column(std::string_view name) {
    return R::kColumns[storetable::columnIndex<R>(name)].name;
}

}  // namespace

// ---------------------------------------------------------------- T_GROUP

void DBManager::insertGroupTableUmcid(const GroupXMPP& group, std::optional<std::int64_t> umcid) {
    // The owner is passed beside the record as an extra value; it is not read from the group.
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

// Replaces the user's groups and brings the conversation list in line with them, in one
// transaction. With conversations 5 and 6 stored and groups 6 and 7 given, 5 is deleted, 6 takes
// the new texts and keeps its unread count, and 7 is added with a count of 0. An empty list
// removes all the user's group conversations, because NOT IN over no rows is true.
void DBManager::replaceGroupListUmcid(const std::vector<GroupXMPP>& groups, std::int64_t umcid) {
    const Value user(umcid);
    // Spliced into the SQL as a number, so that ?1, the user, is the one value left to bind
    // however often a statement repeats it.
    const std::string group = std::to_string(RecentContact::kGroupConversation);
    inTransaction([&](SqliteConnection& db) {
        if (!db.execute("DELETE FROM T_GROUP WHERE umcid = ?", {user})) return false;
        // The rows must be in T_GROUP before the statements below, which read that table and not
        // the list. Those statements skip a NULL groupid: a single NULL inside NOT IN would make
        // the test NULL for every conversation no longer listed, and none would be deleted. The &&
        // chain stops at the first statement that fails.
        for (const GroupXMPP& g : groups) insertGroupTableUmcid(g, umcid);
        // The conversations of groups no longer listed go; those of listed groups take the
        // group's texts (where it has them) and keep their unread count; new groups get one.
        return db.execute("DELETE FROM T_RECENT_CONTACT WHERE umcid = ?1 AND type = " + group +
                              " AND toumcid NOT IN (SELECT CAST(groupid AS INTEGER) FROM T_GROUP WHERE umcid = ?1"
                              " AND groupid IS NOT NULL)",
                          {user}) &&
               db.execute(std::string(kLatestGroups) +
                              "UPDATE T_RECENT_CONTACT SET"
                              " content = COALESCE(latest.intr, T_RECENT_CONTACT.content),"
                              " name = COALESCE(latest.groupname, T_RECENT_CONTACT.name),"
                              " mynickname = COALESCE(latest.mynickname, T_RECENT_CONTACT.mynickname)"
                              " FROM latest WHERE T_RECENT_CONTACT.toumcid = latest.gid AND T_RECENT_CONTACT.type = " +
                              group + " AND T_RECENT_CONTACT.umcid = ?1",
                          {user}) &&
               db.execute(std::string(kLatestGroups) +
                              "INSERT INTO T_RECENT_CONTACT (toumcid, content, name, umcid, sendtime, type, btype,"
                              " mynickname, newmsgcount) SELECT gid, intr, groupname, ?1, '', " +
                              group +
                              ", btype, mynickname, 0 FROM latest WHERE NOT EXISTS (SELECT 1 FROM"
                              " T_RECENT_CONTACT AS r WHERE r.toumcid = latest.gid AND r.type = " +
                              group + " AND r.umcid = ?1)",
                          {user});
    });
}

void DBManager::deleteGroupByUmcid(std::int64_t umcid) { run("DELETE FROM T_GROUP WHERE umcid = ?", {Value(umcid)}); }

// Rows come as they are stored: a group stored twice for the user comes twice, whereas
// kLatestGroups keeps just its last row.
std::vector<GroupXMPP> DBManager::queryGroup(std::int64_t umcid) {
    return records("SELECT * FROM T_GROUP WHERE umcid = ?", {Value(umcid)}, storetable::withoutTexts<GroupXMPP>(),
                   storetable::NullText::Unset);
}

void DBManager::setGroupNewMsgFlagUmcidNewMsgFlag(std::int64_t groupid, std::int64_t umcid, std::int64_t flag) {
    // The values follow the placeholders, flag first, and not the order of the parameters.
    updateTableWithArray("UPDATE T_GROUP SET newmsgflag=? WHERE umcid=? AND groupid=?",
                         fnd::ValueList{Value(flag), Value(umcid), Value(groupid)});
}

// ---------------------------------------------------------------- T_GROUP_MSG

void DBManager::insertGroupMsgTable(const GroupMsgXMPP& m) { insertRecord(StoreSchema::kGroupMsg, m); }

// Writes only the fields that are given. The group state has two uses: it is a new column value
// and, through messageUpdate, may add the condition on unsent rows. With only state 2 given for
// message m1, the values are 2, m1, 0.
void DBManager::updategroupMsg(const GroupMsgUpdate& u) {
    using M = GroupMsgXMPP;
    fnd::ValueList bound;
    Assignments set(bound);
    set.set(column<M>("dataid"), u.dataid)
        .set(column<M>("sendtime"), u.sendtime)
        .set(column<M>("timeorder"), u.timeOrder)
        .set(column<M>("groupmsgState"), u.groupMsgState)
        .set(column<M>("msgState"), u.msgState);
    // Must come after the set calls: it reads their finished text and appends its own values
    // behind theirs.
    const std::string sql = messageUpdate(StoreSchema::kGroupMsg, set, column<M>("groupmsgState"), u.groupMsgState,
                                          u.msgid, bound);
    if (sql.empty()) return;
    // When the group has no stored message, or the lookup fails, the step ends before the update
    // is run.
    readThenWrite([&](SqliteConnection& db) {
        const auto stored = db.query("SELECT 1 FROM T_GROUP_MSG WHERE groupid = ? LIMIT 1", {Value(u.groupid)});
        if (!stored || stored->empty()) return false;
        return db.execute(sql, bound);
    });
}

void DBManager::updategroupMsgReciveCount(const std::string& dataid, const std::string& receivecount) {
    run("UPDATE T_GROUP_MSG SET receivecount = ? WHERE dataid = ?", {Value(receivecount), Value(dataid)});
}

void DBManager::deleteGroupMsgByGroupidDataid(std::int64_t groupid, const std::string& dataid) {
    run("DELETE FROM T_GROUP_MSG WHERE groupid = ? AND dataid = ?", {Value(groupid), Value(dataid)});
}

// Only marks the row, where deleteGroupMsgByGroupidDataid takes it out of the table.
// queryGroupMessage passes over a row at msgState 0; the other group message queries here do not
// test msgState and still return it.
void DBManager::removeGroupMsgByGroupidDataid(std::int64_t groupid, const std::string& dataid) {
    run("UPDATE T_GROUP_MSG SET msgState = 0 WHERE groupid = ? AND dataid = ?", {Value(groupid), Value(dataid)});
}

void DBManager::deleteGroupMsgByGroupid(std::int64_t groupid) {
    run("DELETE FROM T_GROUP_MSG WHERE groupid = ?", {Value(groupid)});
}

// The inner SELECT takes the twenty newest in descending order and the outer one turns them round
// for display: of 50 messages with rising times, numbers 31 to 50 come back, oldest first. NULL is
// tested separately because NULL <> 0 is not true in SQL, so rows without a msgState would
// otherwise be missing.
std::vector<GroupMsgXMPP> DBManager::queryGroupMessage(std::int64_t groupid) {
    // Rows the student removed take no place. Messages of one second (a batch without delay
    // stamps) are told apart by the group's own numbers: the newest of them make the page.
    return records(
        "SELECT * FROM  (SELECT * FROM T_GROUP_MSG WHERE groupid = ? AND (msgState IS NULL OR msgState <> 0)"
        " ORDER BY timeorder desc,dataid desc limit 20) ORDER BY timeorder,dataid",
        {Value(groupid)}, storetable::withoutTexts<GroupMsgXMPP>(), storetable::NullText::Unset);
}

std::vector<GroupMsgXMPP> DBManager::queryGroupMessageBydataId(const std::string& dataid) {
    return records("SELECT * FROM T_GROUP_MSG WHERE dataid = ?", {Value(dataid)},
                   storetable::withoutTexts<GroupMsgXMPP>(), storetable::NullText::Unset);
}

std::vector<GroupMsgXMPP> DBManager::queryGroupMessageByGroupidDataid(std::int64_t groupid, const std::string& dataid) {
    return records("SELECT * FROM T_GROUP_MSG WHERE groupid = ? AND dataid = ?", {Value(groupid), Value(dataid)},
                   storetable::withoutTexts<GroupMsgXMPP>(), storetable::NullText::Unset);
}

std::vector<GroupMsgXMPP> DBManager::querySendGroupMessageDataId(std::int64_t groupid) {
    return records("SELECT * FROM T_GROUP_MSG WHERE groupid = ? AND sendstate = 1", {Value(groupid)},
                   storetable::withoutTexts<GroupMsgXMPP>(), storetable::NullText::Unset);
}

// Spans all groups. The state 0 is the one messageUpdate treats as still unsent, so a message
// confirmed or marked failed drops out of this result, as does one whose state is NULL.
std::vector<GroupMsgXMPP> DBManager::queryALLGroupMessage() {
    return records("SELECT * FROM T_GROUP_MSG WHERE sendstate = 1  AND groupmsgState = 0", {},
                   storetable::withoutTexts<GroupMsgXMPP>(), storetable::NullText::Unset);
}

// The range takes in lower and leaves out upper: with upper 120 and lower 100 it covers 100 to
// 119, so a following call with upper 100 repeats nothing. There is no limit on the number of
// rows.
std::vector<GroupMsgXMPP> DBManager::queryGroupMsgFromGroupByCurrentIdAndNextId(std::int64_t groupid,
                                                                                std::int64_t upper,
                                                                                std::int64_t lower) {
    return records(
        "SELECT * FROM T_GROUP_MSG WHERE groupid = ? AND dataid < ?  AND dataid >=? ORDER BY timeorder,dataid",
        {Value(groupid), Value(upper), Value(lower)}, storetable::withoutTexts<GroupMsgXMPP>(),
        storetable::NullText::Unset);
}

// ---------------------------------------------------------------- T_PERSON

void DBManager::insertGroupMemberTable(const GroupMemberXMPP& member) {
    GroupMemberXMPP row = member;
    // The search text is always rebuilt from cname, replacing whatever the caller put in
    // information. The copy is needed because the member passed in is const.
    row.information = GroupMemberXMPP::searchText(member.cname);
    insertRecord(StoreSchema::kPerson, row);
}

void DBManager::deleteGroupMember(std::int64_t groupid) {
    run("DELETE FROM T_PERSON WHERE groupid = ?", {Value(groupid)});
}

std::vector<GroupMemberXMPP> DBManager::queryGroupMember(std::int64_t groupid) {
    return records("SELECT * FROM T_PERSON WHERE groupid = ?", {Value(groupid)}, GroupMemberXMPP{},
                   storetable::NullText::Unset);
}

// An empty lastmsg is bound as NULL and clears the stored text, unlike Assignments, which would
// leave the column alone. The person's rows in all groups are changed, since no group is given.
void DBManager::setGroupMemberLastMsgUmcid(const std::optional<std::string>& lastmsg, std::int64_t umcid) {
    updateTableWithArray("UPDATE T_PERSON SET lastmsg=? WHERE umcid=?",
                         fnd::ValueList{lastmsg ? Value(*lastmsg) : Value::null(), Value(umcid)});
}

// A person who is in several groups comes back once for each stored row.
std::vector<GroupMemberXMPP> DBManager::queryGroupMemberByUmcid(std::int64_t umcid) {
    return records("SELECT * FROM T_PERSON WHERE umcid = ?", {Value(umcid)}, GroupMemberXMPP{},
                   storetable::NullText::Unset);
}

void DBManager::setGroupMemberNewMsgFlagNewMsgFlag(std::int64_t umcid, std::int64_t flag) {
    updateTableWithArray("UPDATE T_PERSON SET newmsgflag=? WHERE umcid=?", fnd::ValueList{Value(flag), Value(umcid)});
}

// ---------------------------------------------------------------- T_HEADLINE_MSG

bool DBManager::insertHeadLineMsgTable(const HeadLineXMPP& m) { return insertRecord(StoreSchema::kHeadlineMsg, m); }

// Works like updategroupMsg, but umcid is passed on as the sender, so a row with the same message
// id from someone else is not touched. With a sendtime and state 2 given, the values run sendtime,
// 2, msgid, umcid, 0.
void DBManager::updateHeadLineMsg(const HeadLineUpdate& u) {
    using H = HeadLineXMPP;
    fnd::ValueList bound;
    Assignments set(bound);
    set.set(column<H>("sendtime"), u.sendtime)
        .set(column<H>("timeorder"), u.timeOrder)
        .set(column<H>("headlinestate"), u.headLineState)
        .set(column<H>("sendstate"), u.sendOrReceive);
    const std::string sql = messageUpdate(StoreSchema::kHeadlineMsg, set, column<H>("headlinestate"), u.headLineState,
                                          u.msgid, bound, u.umcid);
    if (sql.empty()) return;
    run(sql, bound);
}

// All three ids must match, so a message with the same id going the other way between the two
// stays.
void DBManager::deleteHeadLineMsgByMsgid(const std::string& msgid, std::int64_t sender, std::int64_t receiver) {
    // Through the message id's index, as hasHeadLineMsgFromTo.
    run("DELETE FROM T_HEADLINE_MSG WHERE msgid = ? AND +umcidsender = ? AND +umcid = ?",
        {Value(msgid), Value(sender), Value(receiver)});
}

void DBManager::deleteHeadLineMsgWithSomeOne(std::int64_t umcid, std::int64_t partner) {
    // Numbered parameters let two values serve both directions: what the partner sent to the user
    // and what the user sent to the partner.
    run("DELETE FROM T_HEADLINE_MSG WHERE (umcid = ?1 AND umcidsender = ?2) OR (umcid = ?2 AND umcidsender = ?1)",
        {Value(umcid), Value(partner)});
}

// The offset counts back from the newest message: limit 20 with offset 20 picks the 21st to 40th
// newest, and the outer SELECT returns them oldest first. The recipient is bound before the
// sender, against the order of the parameters.
std::vector<HeadLineXMPP> DBManager::queryHeadLineOtherLimitOffset(std::int64_t sender, std::int64_t recipient,
                                                                   int limit, int offset) {
    // Several messages in one second: the row id keeps them in the order they came, within
    // a page and across its edge.
    return records(
        "SELECT * FROM T_HEADLINE_MSG WHERE rowid IN (SELECT rowid FROM T_HEADLINE_MSG WHERE umcid=? OR "
        "umcidsender=? ORDER BY timeorder DESC, rowid DESC limit ? offset ?) ORDER BY timeorder, rowid",
        {Value(recipient), Value(sender), Value(limit), Value(offset)}, HeadLineXMPP{}, storetable::NullText::Unset);
}

std::vector<HeadLineXMPP> DBManager::queryHeadLineByMsgID(const std::string& msgid) {
    return records("SELECT * FROM T_HEADLINE_MSG WHERE msgid = ?", {Value(msgid)}, HeadLineXMPP{},
                   storetable::NullText::Unset);
}

bool DBManager::hasHeadLineMsgFromTo(const std::string& msgid, std::int64_t sender, std::int64_t receiver) {
    // Through the message id's index: the unary "+" keeps the planner off the sender's and
    // the receiver's, which would read a whole conversation for every arriving message.
    return !rows("SELECT 1 FROM T_HEADLINE_MSG WHERE msgid = ? AND +umcidsender = ? AND +umcid = ? LIMIT 1",
                 {Value(msgid), Value(sender), Value(receiver)})
                .empty();
}

// ---------------------------------------------------------------- unread markers

void DBManager::insertGroupMsgNewGroupid(std::optional<std::int64_t> umcid, std::int64_t groupid) {
    InsertBuilder insert(StoreSchema::kGroupMsgNew);
    // groupid is always present, so the statement has at least one column even without umcid, and
    // needs no test for an empty list as insertHeadLineNewToumcid does.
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
    // Adds a row without looking for an existing conversation; queryRecentContactIsExistUmcidType
    // finds one by the same three ids. The count is always written as 0, so the statement has at
    // least one column and the first new message brings the count to 1.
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

// Takes the open connection so that it can run inside the caller's own step, as in
// updateRecentContactTypeIsNewMessage. The result is 0 when the statement fails, when no row
// matches and when the stored count is not an integer.
std::int64_t storedNewMessageCount(SqliteConnection& db, const Value& toumcid, const Value& umcid, std::int64_t type) {
    SqliteStatement counts = db.prepare(
        "SELECT newmsgcount FROM T_RECENT_CONTACT WHERE  toumcid = ? AND umcid = ? AND type = ?");
    if (!counts || !counts.bind(1, toumcid) || !counts.bind(2, umcid) || !counts.bindInteger(3, type)) return 0;
    // Should several rows match, the last one read wins: counts of 3 and then 5 give 5, not 8.
    std::int64_t last = 0;  // of the last row
    while (counts.step()) last = counts.column(0).integer().value_or(0);
    return last;
}

}  // namespace

// Returns the unread count it worked out. A count in the update wins; otherwise a new message adds
// one to the stored count and anything else resets it. From a stored 4, a new message gives 5, an
// update without one gives 0, and an update carrying 2 gives 2 either way.
std::int64_t DBManager::updateRecentContactTypeIsNewMessage(const RecentContactUpdate& update, std::int64_t type,
                                                            bool isNewMessage) {
    using C = RecentContact;
    const Value to(update.toumcid), user(update.umcid);
    std::int64_t count = update.newmsgcount.value_or(0);
    // The count, the comparison and the writes form one step: a message arriving meanwhile
    // cannot be counted twice or lost.
    readThenWrite([&](SqliteConnection& db) {
        if (!update.newmsgcount) count = isNewMessage ? storedNewMessageCount(db, to, user, type) + 1 : 0;
        auto found = db.query("SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = ? AND type = ?", {to, Value(type)});
        // The code below reads the first row, so there must be one. No conversation is created
        // here; the count is already worked out by now and is still returned.
        if (!found || found->empty()) return false;

        // Stays false unless both times are present and can be read, so an update is held back
        // only when the stored row is known to be at least as recent.
        bool rowIsNewer = false;
        const std::string* stored = found->front().at("sendtime").text();
        if (stored && !stored->empty() && update.sendtime) {
            const auto storedTime = sendTimeSeconds(*stored);
            const auto givenTime = sendTimeSeconds(*update.sendtime);
            // An equal time counts as newer for the stored row: with 100 stored, an update at 100
            // writes only the count, while one at 101 also writes the texts.
            rowIsNewer = storedTime && givenTime && *givenTime <= *storedTime;
        }
        // A name is the server's text: on one line, as every such text in a log line.
        constexpr std::size_t kShown = 4096;
        // Building the text is skipped when the log does not write. The block changes the rows and
        // moves them away, so neither found nor the stored pointer into its first row may be read
        // after it.
        if (fnd::Log::writes()) {
            // The rows are only logged from here on: each is written once, as itself and
            // within the list (the text of a list is its elements' texts joined by ", " in
            // brackets).
            std::string first, list = "[";
            for (DBRow& row : *found) {
                // Replaces the message's words before the row is turned into text; a content that
                // is NULL or not text stays as it is.
                if (auto words = row.find(std::string(Assignments::kWordsColumn));
                    words != row.end() && words->second.text())
                    words->second = Value(fnd::charactersMark(*words->second.text()));
                std::string text = Value(std::move(row)).debugString();
                if (list.size() > 1) list += ", ";
                list += text;
                // Comes after the text has been added to the list, because the move leaves it
                // unusable.
                if (first.empty()) first = std::move(text);
            }
            fnd::Log::line(fnd::shownInLog(list + "]", kShown));
            fnd::Log::line(fnd::shownInLog("===" + first, kShown));
        }

        fnd::ValueList bound;
        Assignments set(bound);
        // Always set, so the UPDATE below has a SET clause even when the texts are held back.
        set.set(column<C>("newmsgcount"), std::optional(count));
        // A message that arrives late still changes the count but does not displace the last
        // message shown or its time.
        if (!rowIsNewer) {
            set.set(column<C>("content"), update.content)
                .set(column<C>("sendtime"), update.sendtime)
                .set(column<C>("name"), update.name)
                .set(column<C>("mynickname"), update.mynickname);
        }
        fnd::Log::line(
            [&] { return fnd::shownInLog("===" + set.text() + " " + Value(set.shown()).debugString(), kShown); });
        // Appended after the last set call to match the three placeholders of the WHERE clause.
        // With all fields given the list is count, content, sendtime, name, mynickname, to, user,
        // type.
        bound.insert(bound.end(), {to, user, Value(type)});
        return db.execute("UPDATE T_RECENT_CONTACT" + set.text() + " WHERE toumcid = ? AND umcid = ? AND type = ?",
                          bound);
    });
    return count;
}

std::vector<RecentContact> DBManager::queryRecentContactByUmcid(std::int64_t umcid) {
    return records("SELECT * FROM T_RECENT_CONTACT WHERE  umcid = ?", {Value(umcid)}, RecentContact{},
                   storetable::NullText::Unset);
}

std::vector<RecentContact> DBManager::queryRecentContactIsExistUmcidType(std::int64_t toumcid, std::int64_t umcid,
                                                                         std::int64_t type) {
    return records("SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = ? AND umcid = ? AND type = ?",
                   {Value(toumcid), Value(umcid), Value(type)}, RecentContact{}, storetable::NullText::Unset);
}

std::vector<RecentContact> DBManager::queryRecentContactItemByIdType(std::int64_t toumcid, std::int64_t type) {
    return records("SELECT * FROM T_RECENT_CONTACT WHERE  toumcid = ? AND type = ?", {Value(toumcid), Value(type)},
                   RecentContact{}, storetable::NullText::Unset);
}

std::int64_t DBManager::queryRecentContactNewMessageCountUmcidType(std::int64_t toumcid, std::int64_t umcid,
                                                                   std::int64_t type) {
    std::int64_t count = 0;
    // Uses the same reading as the increment does, so the number shown and the number counted up
    // from agree. If the step does not run, the result is 0.
    inDatabase([&](SqliteConnection& db) { count = storedNewMessageCount(db, Value(toumcid), Value(umcid), type); });
    return count;
}

void DBManager::deleteRecentContactToUmcidType(std::int64_t umcid, std::int64_t toumcid, std::int64_t type) {
    run("DELETE FROM T_RECENT_CONTACT WHERE  umcid = ? AND toumcid = ? AND type = ?",
        {Value(umcid), Value(toumcid), Value(type)});
}

// Deletes the user's group conversations whose group is not in the list and leaves T_GROUP alone.
// With conversations 5 and 6 stored and only group 6 given, 5 goes; an empty list removes them
// all.
void DBManager::deleteRemovedRecentGroupTypeGroup(std::int64_t umcid, std::int64_t /*type*/,
                                                  const std::vector<GroupXMPP>& groups) {
    std::vector<std::int64_t> kept;
    for (const GroupXMPP& group : groups) kept.push_back(group.groupid);
    inTransaction([&](SqliteConnection& db) {
        // The rows are fetched in full before the first delete, so the loop does not walk a table
        // that is changing under it.
        const auto conversations = db.query("SELECT * FROM T_RECENT_CONTACT WHERE  umcid = ?", {Value(umcid)});
        if (!conversations) return false;
        for (const DBRow& row : *conversations) {
            // One-to-one conversations are passed over, and so is a row without an integer type,
            // since an empty optional never equals the constant.
            if (row.at("type").integer() != RecentContact::kGroupConversation) continue;
            const std::int64_t toumcid = fnd::leadingInteger(row.at("toumcid"));
            if (std::find(kept.begin(), kept.end(), toumcid) != kept.end()) continue;
            db.execute("DELETE FROM T_RECENT_CONTACT WHERE  umcid = ? AND toumcid = ? AND type = ?",
                       {Value(umcid), Value(toumcid), Value(RecentContact::kGroupConversation)});
        }
        return true;
    });
}

void DBManager::deleteRecentGroupType(std::int64_t umcid, std::int64_t type) {
    run("DELETE FROM T_RECENT_CONTACT WHERE  umcid = ? AND type = ?", {Value(umcid), Value(type)});
}

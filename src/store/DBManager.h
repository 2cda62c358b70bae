#pragma once
// The local store: one SQLite database ("teacherCache.sqlite" in the documents folder) on
// one connection that is used only on the store's serial queue. Every operation runs
// synchronously on that queue, from whatever thread calls. Values are always bound; table
// and column names come only from StoreSchema's fixed lists.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/Value.h"
#include "store/FunctionRef.h"
#include "store/RecordStatements.h"
#include "store/SessionToken.h"
#include "store/SqliteConnection.h"
#include "store/StoreSchema.h"
#include "store/records/ChatUpdates.h"
#include "store/records/GroupMemberXMPP.h"
#include "store/records/GroupMsgXMPP.h"
#include "store/records/GroupXMPP.h"
#include "store/records/HeadLineXMPP.h"
#include "store/records/PelxSchoolNewsModel.h"
#include "store/records/PelxStudentMarkModel.h"
#include "store/records/RecentContact.h"
#include "store/records/SchoolNotifyXMPP.h"

// Stored notifications' row ids from first to last, both included: every row unless narrowed.
struct SchoolNotifyRowSpan {
    std::int64_t first = std::numeric_limits<std::int64_t>::min(), last = std::numeric_limits<std::int64_t>::max();
};

class DBManager {
public:
    // The one store of the process, created on first use in the current documents folder.
    // Work that goes on off the main thread, or after the turn that started it, keeps the
    // store it was started with by holding this pointer: once that store is closed (the
    // program's end) or replaced (tests), the work's writes are refused.
    static std::shared_ptr<DBManager> sharedInstance();
    // Closes the process's store and lets go of it, so that the next sharedInstance() opens
    // the file in the then current documents folder (tests). Work still holding the old one
    // finds it closed.
    static void resetSharedInstanceForTesting();

    // Opens the file (creating it when missing) and creates the tables, which also appends
    // the click table's placeholder row. A file that cannot be opened leaves a store that
    // does nothing and reads no rows.
    explicit DBManager(std::string dbPath);
    ~DBManager();
    DBManager(const DBManager&) = delete;
    DBManager& operator=(const DBManager&) = delete;

    const std::string& dbPath() const { return dbPath_; }
    void setDbPath(std::string path) { dbPath_ = std::move(path); }
    // Replaces the queue and its connection by new ones opened on path.
    void createDBQueue(const std::string& path);
    bool isOpen() const;
    // Closes the file (the program's end) and returns once it is closed: a step under way
    // finishes first, and so does a checkpoint under way, which may wait for the disk; the
    // journal is folded back into the file and removed. Afterwards the store does nothing
    // and reads no rows.
    void close();

    // --- schema ---
    void createSomeTables();
    void createTable(const std::string& table);  // a cache table of (content, time)
    void createInsertTableTable(const std::string& format, const std::string& table);
    void createOtherTableTable(const std::string& format, const std::string& table);
    void dropTable(const std::string& table);
    // Whether the stored table has the columns its creation statement makes, in their
    // order (false for a table that is missing or not known).
    bool tableHasCurrentColumns(const std::string& table);

    // --- generic operations ---
    void deleteTable(const std::string& table);
    // Empties every table but "T_CLICK_ONE", in one transaction, and rebuilds the file from
    // what is left; neither waits for the disk. The journal, where what was deleted may
    // still be read, is folded into the file and emptied later, off the store's queue, once
    // the disk has answered its flushes (a disk that does not answer holds no caller).
    void deleteAllTable();
    // Whether the journal is emptied of what the emptyings asked for before held: true once
    // it is, false when `seconds` (real time) pass first.
    bool journalEmptied(double seconds);
    // A complete statement built from the fixed names, with its values bound in order.
    void insertToTableWithArray(const std::string& statement, const fnd::ValueList& values);
    void updateTableWithArray(const std::string& statement, const std::optional<fnd::ValueList>& values);
    DBRows selectFromTable(const std::string& table);
    void sqliteExecute(const std::string& statement);
    DBRows selectFromTableForKEY(const std::string& table, const std::string& time);
    // `content` of the rows, newest `time` first.
    fnd::ValueList selectFromTableLimitOffset(const std::string& table, int limit, int offset);

    // --- cache rows: one service answer, one JSON row per record ---
    void insertContentTableContentTime(const std::string& table, const std::string& content, const std::string& time);
    // One fetch's rows replace the table's rows in one transaction, so no reader sees a
    // half-filled table; a fetch without rows keeps the old rows and their time. (A fetch a
    // student's session started writes through SessionStore.)
    void replaceCacheRows(const std::string& table, const std::vector<std::string>& contents, const std::string& time);

    // --- click records ---
    void saveClickNumByKey(const std::string& key);
    void insertClickTable(const std::string& time);
    void updateClickTableValue(const std::string& column, const std::string& value);
    void ClearClickTable();
    // Starts a new period after an upload of `uploaded` (the first row as it was sent):
    // each column keeps only the stamps recorded after that row was read. One transaction.
    void ClearUploadedClicks(const DBRow& uploaded);
    void updateClickTableTime(const std::string& time);

    // --- chat groups ("T_GROUP") ---
    void insertGroupTableUmcid(const GroupXMPP& group, std::optional<std::int64_t> umcid);
    void deleteGroupByUmcid(std::int64_t umcid);
    // The user's group list replaced by `groups` in one transaction, the conversation list
    // brought in line: the rows of groups gone are removed, those of listed groups take the
    // group's name, description and nickname (where set) and keep their unread count, new
    // groups get a row without one. A few statements, whatever the number of groups.
    void replaceGroupListUmcid(const std::vector<GroupXMPP>& groups, std::int64_t umcid);
    std::vector<GroupXMPP> queryGroup(std::int64_t umcid);
    void setGroupNewMsgFlagUmcidNewMsgFlag(std::int64_t groupid, std::int64_t umcid, std::int64_t flag);

    // --- group messages ("T_GROUP_MSG") ---
    void insertGroupMsgTable(const GroupMsgXMPP& message);
    // Writes what the update sets to the message of its group with its msgid (nothing when
    // the group has no stored message).
    void updategroupMsg(const GroupMsgUpdate& update);
    // The read count ("[3/40]") of the message with dataid.
    void updategroupMsgReciveCount(const std::string& dataid, const std::string& receivecount);
    // The school numbers each group's messages on its own: a data id names a message only
    // together with its group.
    void deleteGroupMsgByGroupidDataid(std::int64_t groupid, const std::string& dataid);
    // Marks the message removed from the chat (msgState 0); the row stays, so the same
    // message coming again from the server is known.
    void removeGroupMsgByGroupidDataid(std::int64_t groupid, const std::string& dataid);
    void deleteGroupMsgByGroupid(std::int64_t groupid);
    // The 20 latest messages of the group that the student has not removed, oldest first;
    // messages of one time by their data ids.
    // Messages read back: a text the row holds as NULL is unset.
    std::vector<GroupMsgXMPP> queryGroupMessage(std::int64_t groupid);
    std::vector<GroupMsgXMPP> queryGroupMessageBydataId(const std::string& dataid);
    std::vector<GroupMsgXMPP> queryGroupMessageByGroupidDataid(std::int64_t groupid, const std::string& dataid);
    std::vector<GroupMsgXMPP> querySendGroupMessageDataId(std::int64_t groupid);
    std::vector<GroupMsgXMPP> queryALLGroupMessage();
    std::vector<GroupMsgXMPP> queryGroupMsgFromGroupByCurrentIdAndNextId(std::int64_t groupid, std::int64_t upper,
                                                                         std::int64_t lower);

    // --- group members ("T_PERSON") ---
    void insertGroupMemberTable(const GroupMemberXMPP& member);
    void deleteGroupMember(std::int64_t groupid);
    // A NULL name or last message reads as the empty text.
    std::vector<GroupMemberXMPP> queryGroupMember(std::int64_t groupid);
    void setGroupMemberLastMsgUmcid(const std::optional<std::string>& lastmsg, std::int64_t umcid);
    std::vector<GroupMemberXMPP> queryGroupMemberByUmcid(std::int64_t umcid);
    void setGroupMemberNewMsgFlagNewMsgFlag(std::int64_t umcid, std::int64_t flag);

    // --- one-to-one messages ("T_HEADLINE_MSG") ---
    // false when the row was not written (the store closed, the statement failed).
    bool insertHeadLineMsgTable(const HeadLineXMPP& message);
    void updateHeadLineMsg(const HeadLineUpdate& update);
    // The message msgid from sender to receiver: ids chosen by other clients may repeat with
    // other partners, and a partner's may be one of the student's own; those messages stay.
    void deleteHeadLineMsgByMsgid(const std::string& msgid, std::int64_t sender, std::int64_t receiver);
    // The messages between the student and the partner, both ways.
    void deleteHeadLineMsgWithSomeOne(std::int64_t umcid, std::int64_t partner);
    // One page counted from the newest, oldest first; messages of one time in the order
    // they were stored.
    std::vector<HeadLineXMPP> queryHeadLineOtherLimitOffset(std::int64_t sender, std::int64_t recipient, int limit,
                                                            int offset);
    std::vector<HeadLineXMPP> queryHeadLineByMsgID(const std::string& msgid);
    // Whether the message msgid from sender to receiver is stored: the same message come again.
    bool hasHeadLineMsgFromTo(const std::string& msgid, std::int64_t sender, std::int64_t receiver);

    // --- unread markers ("T_GROUPMSG_NEW", "T_HEADLINE_NEW") ---
    void insertGroupMsgNewGroupid(std::optional<std::int64_t> umcid, std::int64_t groupid);
    void deleteGroupMsgNewByUmcidGroupid(std::int64_t umcid, std::int64_t groupid);
    DBRows queryGroupMsgNewByUmcidGroupid(std::int64_t umcid, std::int64_t groupid);
    void insertHeadLineNewToumcid(std::optional<std::int64_t> umcid, std::optional<std::int64_t> toumcid);
    void deleteHeadLineNewByUmcidToumcid(std::int64_t umcid, std::int64_t toumcid);
    DBRows queryHeadLineNewToumcid(std::int64_t umcid, std::int64_t toumcid);

    // --- the conversation list ("T_RECENT_CONTACT") ---
    void insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(
        std::optional<std::int64_t> toumcid, const std::optional<std::string>& content,
        const std::optional<std::string>& name, const std::optional<std::string>& sendtime,
        std::optional<std::int64_t> umcid, std::optional<std::int64_t> type, std::optional<std::int64_t> btype,
        const std::optional<std::string>& nickname);
    // Returns the unread count written.
    std::int64_t updateRecentContactTypeIsNewMessage(const RecentContactUpdate& update, std::int64_t type,
                                                     bool isNewMessage);
    std::vector<RecentContact> queryRecentContactByUmcid(std::int64_t umcid);
    std::vector<RecentContact> queryRecentContactIsExistUmcidType(std::int64_t toumcid, std::int64_t umcid,
                                                                  std::int64_t type);
    std::vector<RecentContact> queryRecentContactItemByIdType(std::int64_t toumcid, std::int64_t type);
    std::int64_t queryRecentContactNewMessageCountUmcidType(std::int64_t toumcid, std::int64_t umcid,
                                                            std::int64_t type);
    void deleteRecentContactToUmcidType(std::int64_t umcid, std::int64_t toumcid, std::int64_t type);
    // Deletes the user's group conversations whose group is not among groups; one-to-one
    // conversations stay.
    void deleteRemovedRecentGroupTypeGroup(std::int64_t umcid, std::int64_t type, const std::vector<GroupXMPP>& groups);
    void deleteRecentGroupType(std::int64_t umcid, std::int64_t type);

    // --- school notifications ("T_SCHOOL_NOTIFY", "T_SCHOOL_REPLY") ---
    // false when the row was not written (the store closed, the statement failed).
    bool insertSchoolNotifyTable(const SchoolNotifyXMPP& notify);
    // Whether the record's user has a row of its notification: the same conid and spno (no
    // spno and an empty one are the same). Rows stored twice by an earlier version count.
    bool hasSchoolNotify(const SchoolNotifyXMPP& notify);
    // Writes expire, multif, replycontent (when not empty) and state to the record's user's
    // rows with its spno and conid (a record without spno: those with its conid and no spno).
    void updateSchoolNotifyTable(const SchoolNotifyXMPP& notify);
    void deleteSchoolNotifyUmcid(std::int64_t conid, std::int64_t umcid);
    // A student's notifications, whole, in the order they were stored. Every text the row
    // lacks or holds as NULL reads as the empty text.
    std::vector<SchoolNotifyXMPP> querySchoolNotify(std::int64_t umcid);
    // What a list of a student's notifications reads of each, one row at a time in the order
    // they were stored (by row id), the rows `rows` spans: where the store keeps it (the
    // whole record is read from there when it is opened), its kind, and what the listing asks
    // for, only those columns read:
    // - Marks: its read and receipt marks (multif, state): a list of every notification,
    //   whose texts are read as its rows are shown;
    // - Texts: what its row shows (content, title, begintime);
    // - Times: when it begins and ends (begintime, endtime): a list of what goes on now.
    // A text the row lacks or holds as NULL is empty, such a number 0, as is a column the
    // listing does not read; the texts last only for the call. count hears first how many
    // rows follow. false when the rows could not be read (each may have heard some).
    struct ListedSchoolNotify {
        std::int64_t rowid = 0;
        std::string_view spname, content, title, begintime, endtime;
        std::int64_t multif = 0, state = 0;
    };
    enum class NotifyListing { Marks, Texts, Times };
    using RowSpan = SchoolNotifyRowSpan;
    bool readSchoolNotifyListed(std::int64_t umcid, FunctionRef<void(std::size_t rows)> count,
                                FunctionRef<void(const ListedSchoolNotify&)> each, NotifyListing listing,
                                RowSpan rows = {});
    // The student's notification stored in that row, whole; none when the row has gone.
    std::optional<SchoolNotifyXMPP> querySchoolNotifyAtRow(std::int64_t umcid, std::int64_t rowid);
    // Moves on whenever the stored notifications may have changed: a row of
    // "T_SCHOOL_NOTIFY" stored, changed or deleted by this store (whatever statement did it,
    // the table emptied too), anything another connection to the file committed, the file's
    // tables dropped or made again, the file opened or closed. Rows read while it stood still
    // are what the store holds; taken before a read, a change during the read moves it on
    // after. Asks the file, in a step of the store's queue.
    std::uint64_t schoolNotifyRevision();
    void deleteSchoolNotifyReplyByUmcidConid(std::int64_t umcid, const std::string& conid);
    void insertSchoolNotifyReplyContentSendTimeConid(std::optional<std::int64_t> umcid,
                                                     const std::optional<std::string>& content,
                                                     const std::optional<std::string>& sendtime,
                                                     const std::optional<std::string>& conid);
    DBRows querySchoolNotifyReplyByUmcidConid(std::int64_t umcid, const std::string& conid);

    // --- school news ("T_SCHOOL_NEWS") ---
    void insertSchoolNews(const PelxSchoolNewsModel& news);
    std::vector<PelxSchoolNewsModel> querySchoolNewsByNewsId(std::int64_t newsId);
    std::vector<PelxSchoolNewsModel> querySchoolNewsOrderByIdLimitOffset(int limit, int offset);
    void updateSchoolNewsWithNewsId(std::int64_t newsId);

    // --- grades ("STUDENT_MARKS_SELECT") ---
    void insertStudentMark(const PelxStudentMarkModel& mark);
    DBRows selectMarksFromTableForKEY(const std::string& table, const std::string& courseType);

    // --- for the store's own table operations ---
    // Runs body as one step of the store's queue. false when the store is not open.
    // Store operations that body calls run inside the same step, never queued again.
    bool inDatabase(FunctionRef<void(SqliteConnection&)> body);
    // Runs body as one step inside one transaction; committed when body returns true,
    // rolled back otherwise (and when the process dies before the commit). Nested inside
    // another transaction it is a savepoint of it.
    bool inTransaction(FunctionRef<bool(SqliteConnection&)> body);

private:
    // The writes of work a student's session started, reached only through SessionStore:
    // each runs only while the token's session is still the live one, asked inside its
    // transaction, so nothing lands once the session has ended. false when refused.
    friend class SessionStore;
    bool inTransaction(const SessionToken& session, FunctionRef<bool(SqliteConnection&)> body);
    bool replaceCacheRows(const SessionToken& session, const std::string& table,
                          const std::vector<std::string>& contents, const std::string& time);
    // The row of the token's student.
    bool updateSchoolNotifyTable(const SessionToken& session, const SchoolNotifyXMPP& notify);
    // The news the store lacks, by their ids, in one step.
    bool insertMissingSchoolNews(const SessionToken& session, const std::vector<PelxSchoolNewsModel>& news);

    struct Checkpoints;
    struct DbQueue;
    // The queue whose step this thread is running, if any: store calls made inside a step
    // join it at once, without looking the queue up again.
    static thread_local DbQueue* currentStep_;
    // A record's insert, run the way insertToTableWithArray runs a statement (logged, and
    // its failure too); whether the row was written.
    template <class R>
    bool insertRecord(const char* table, const R& record, std::initializer_list<fnd::Value> unheld = {}) {
        const storetable::RecordInsert<R> insert(table, record, unheld);
        return !insert.empty() && insertBound(insert.statement(), [&](SqliteStatement& s) { return insert.bind(s); });
    }
    bool insertBound(const std::string& statement, FunctionRef<bool(SqliteStatement&)> bind);
    DBRows rows(std::string_view sql, const fnd::ValueList& values = {});
    // Rows read into records, starting from start, by column index (no row maps); none
    // when the statement fails. countSql, given, counts the rows with the same values in the
    // same step, so that the records are made in place and never moved as the list grows.
    template <class R>
    std::vector<R> records(std::string_view sql, const fnd::ValueList& values, const R& start,
                           storetable::NullText nullText, std::string_view countSql = {}) {
        std::vector<R> out;
        inDatabase([&](SqliteConnection& db) {
            if (!countSql.empty()) {
                SqliteStatement count = db.prepare(countSql);
                if (count && count.bindAll(values) && count.step())
                    out.reserve(
                        static_cast<std::size_t>(std::max<std::int64_t>(0, count.integerColumn(0).value_or(0))));
            }
            SqliteStatement statement = db.prepare(sql);
            if (!statement || !statement.bindAll(values)) return;
            const storetable::RecordReader<R> reader(statement);
            while (statement.step()) reader.read(statement, out.emplace_back(start), nullText);
            if (statement.failed()) out.clear();
        });
        return out;
    }
    bool run(std::string_view sql, const fnd::ValueList& values = {});
    // For a step that reads and then makes one write as its last statement: a transaction
    // of its own, or a part of the one already open (nothing to roll back on its own).
    bool readThenWrite(FunctionRef<bool(SqliteConnection&)> body);
    std::shared_ptr<DbQueue> currentQueue() const;
    // The steps' own bodies, run on the queue.
    static bool insertClickRow(SqliteConnection& db, const std::string& time);
    static const std::string& insertClickStatement();

    // The notifications' revision, shared with the connection's update hook, which counts the
    // rows this connection's statements change; the file's versions, opening and closing move
    // it here.
    void schoolNotifyChanged() { schoolNotifyRevision_->fetch_add(1, std::memory_order_acq_rel); }
    std::shared_ptr<std::atomic<std::uint64_t>> schoolNotifyRevision_ = std::make_shared<std::atomic<std::uint64_t>>(0);
    std::string dbPath_;
    mutable std::mutex queueMutex_;
    std::shared_ptr<DbQueue> queue_;
};

// School notifications, their (unused) reply table, school news and grades.
#include "store/DBManager.h"

#include <algorithm>
#include <span>
#include <string_view>
#include <utility>

#include "platform/foundation/Log.h"
#include "store/StoreStatement.h"
#include "store/records/SchoolNotifyRows.h"

namespace {
using fnd::Value;
}

// ---------------------------------------------------------------- T_SCHOOL_NOTIFY

bool DBManager::insertSchoolNotifyTable(const SchoolNotifyXMPP& n) {
    return insertRecord(StoreSchema::kSchoolNotify, n);
}

// A notification counts as stored when conid, umcid and spno all agree. Both sides fold a missing
// spno to an empty text, so a record without one matches a row that holds NULL as well as a row
// that holds ''; a bare "spno = ?" bound to NULL would match neither.
bool DBManager::hasSchoolNotify(const SchoolNotifyXMPP& n) {
    // Through the id's index: the unary "+" keeps the planner off the student's, which would
    // read all his notifications for every one that arrives.
    return !rows("SELECT 1 FROM T_SCHOOL_NOTIFY WHERE conid = ? AND +umcid = ? AND coalesce(spno, '') = ? LIMIT 1",
                 {storetable::columnValue(n, storetable::columnIndex<SchoolNotifyXMPP>("conid")), Value(n.umcid),
                  Value(n.spno.value_or(""))})
                .empty();
}

// The placeholders are positional, so values must grow in the order the statement names them:
// first the SET columns, then those of the WHERE clause. A record with a reply text and a spno
// binds expire, multif, replycontent, state, spno, conid, umcid.
void DBManager::updateSchoolNotifyTable(const SchoolNotifyXMPP& n) {
    using storetable::columnIndex;
    std::string set;
    fnd::ValueList values;
    // Adds a column's "name = ?" and its value in one step, so that the two cannot get out of
    // line. The name comes from kColumns and only the value is bound. An optional member that is
    // unset is written as NULL, replacing what the row held.
    auto assign = [&](std::size_t column) {
        if (!set.empty()) set += ",";
        set += SchoolNotifyXMPP::kColumns[column].name;
        set += " = ?";
        values.push_back(storetable::columnValue(n, column));
    };
    assign(columnIndex<SchoolNotifyXMPP>("expire"));
    assign(columnIndex<SchoolNotifyXMPP>("multif"));
    // Without a reply text the column is left out of the statement, so a reply already stored in
    // the row stays as it is.
    if (n.replycontent && !n.replycontent->empty()) assign(columnIndex<SchoolNotifyXMPP>("replycontent"));
    assign(columnIndex<SchoolNotifyXMPP>("state"));
    // A class notice has the same spno and conid for every student: only the row of the
    // student the record belongs to changes.
    const fnd::Value umcid = storetable::columnValue(n, columnIndex<SchoolNotifyXMPP>("umcid"));
    // A notification that came without spno is stored without one (NULL, or read back as
    // ""): matching "spno = ?" would change nothing, so such a row is found by its id alone.
    if (n.spno.value_or("").empty()) {
        values.push_back(storetable::columnValue(n, columnIndex<SchoolNotifyXMPP>("conid")));
        values.push_back(umcid);
        updateTableWithArray(
            "UPDATE T_SCHOOL_NOTIFY SET " + set + " WHERE (spno IS NULL OR spno = '') and conid = ? and umcid = ?",
            values);
        return;
    }
    values.push_back(storetable::columnValue(n, columnIndex<SchoolNotifyXMPP>("spno")));
    values.push_back(storetable::columnValue(n, columnIndex<SchoolNotifyXMPP>("conid")));
    values.push_back(umcid);
    updateTableWithArray("UPDATE T_SCHOOL_NOTIFY SET " + set + " WHERE spno = ? and conid = ? and umcid = ?", values);
}

// The session decides whose row changes: the umcid in notify is overwritten in a copy, and a
// session without a student gets false before a transaction is begun. The step reports true
// whether or not a row matched.
bool DBManager::updateSchoolNotifyTable(const SessionToken& session, const SchoolNotifyXMPP& notify) {
    const auto student = session.umcid();
    if (!student) return false;
    SchoolNotifyXMPP own = notify;
    own.umcid = *student;
    return inTransaction(session, [&](SqliteConnection&) {
        updateSchoolNotifyTable(own);
        return true;
    });
}

void DBManager::deleteSchoolNotifyUmcid(std::int64_t conid, std::int64_t umcid) {
    run("DELETE FROM T_SCHOOL_NOTIFY WHERE conid=? AND umcid=?", {Value(conid), Value(umcid)});
}

// Rows come in rowid order, the order readSchoolNotifyListed also gives, so the two agree on the
// sequence of a student's notifications.
std::vector<SchoolNotifyXMPP> DBManager::querySchoolNotify(std::int64_t umcid) {
    // Years of notifications: counted first (on the index), so that none is moved as the list grows.
    return records("SELECT * FROM T_SCHOOL_NOTIFY WHERE umcid = ? ORDER BY rowid", {Value(umcid)},
                   storedSchoolNotifyStart(), storetable::NullText::Empty,
                   "SELECT count(*) FROM T_SCHOOL_NOTIFY WHERE umcid = ?");
}

namespace {

// A listed text column: a text's characters, a number's digits (kept in spare, as a record
// reads them), anything else (NULL, no such column) empty.
std::string_view listedText(const SqliteStatement& row, int column, std::string& spare) {
    // A negative index is how readSchoolNotifyListed marks a column its statement does not have.
    if (column < 0) return {};
    if (const auto text = row.textColumn(column)) return *text;
    const fnd::Value value = row.column(column);
    if (!value.isNumber()) return {};
    // The returned view then points into spare, so spare must outlive the view and must not be
    // shared by two columns of the same row.
    spare = std::to_string(*value.integer());
    return spare;
}

// An integer is taken directly; any other stored form goes through the conversion that records
// use. The number starts at 0, which is also the answer for a column the statement lacks.
std::int64_t listedNumber(const SqliteStatement& row, int column) {
    std::int64_t number = 0;
    if (column < 0) return number;
    if (const auto integer = row.integerColumn(column)) return *integer;
    storetable::detail::readInto(number, row.column(column), storetable::NullText::Empty);
    return number;
}

}  // namespace

// Calls count at most once, before the first row, then each for every row in rowid order. If the
// counting statement fails, count is not called and the rows are still read, so a caller may use
// the number to reserve room but must not wait for it. On false, some rows may already have been
// handed over.
bool DBManager::readSchoolNotifyListed(std::int64_t umcid, FunctionRef<void(std::size_t)> count,
                                       FunctionRef<void(const ListedSchoolNotify&)> each, NotifyListing listing,
                                       RowSpan span) {
    static constexpr std::string_view kWhere =
        " FROM T_SCHOOL_NOTIFY WHERE umcid = ? AND rowid BETWEEN ? AND ? ORDER BY rowid";
    // Both statements take the same three parameters in the same order, so one binder serves them.
    // BETWEEN includes both ends: a span of 5 to 5 reads the single row 5, and a first above last
    // reads none.
    const auto bound = [&](SqliteStatement& statement) {
        return statement.bindInteger(1, umcid) && statement.bindInteger(2, span.first) &&
               statement.bindInteger(3, span.last);
    };
    // Stays false when the body is not run, or when it leaves before the rows have been stepped
    // through.
    bool read = false;
    inDatabase([&](SqliteConnection& db) {
        if (SqliteStatement counted = db.prepare(
                "SELECT count(*) FROM T_SCHOOL_NOTIFY WHERE umcid = ? AND rowid BETWEEN ? AND ?");
            counted && bound(counted) && counted.step())
            count(static_cast<std::size_t>(std::max<std::int64_t>(0, counted.integerColumn(0).value_or(0))));
        // A few of the columns: reading a row costs SQLite about as much per column. A table
        // another version left without one of them has the statement fail to prepare: it is
        // read whole, by the names it has.
        const char* columns = listing == NotifyListing::Marks   ? "SELECT rowid, spname, multif, state"
                              : listing == NotifyListing::Texts ? "SELECT rowid, spname, content, title, begintime"
                                                                : "SELECT rowid, spname, begintime, endtime";
        // Both forms select rowid first, so column 0 is the rowid whichever statement is used; the
        // other columns have to be found by name.
        SqliteStatement rows = [&] {
            if (SqliteStatement listed = db.prepare(std::string(columns).append(kWhere))) return listed;
            return db.prepare(std::string("SELECT rowid, *").append(kWhere));
        }();
        if (!rows || !bound(rows)) return;
        // Columns outside the chosen listing stay at -1, so their fields come out empty or 0. A
        // Marks listing, for example, leaves content, title, begintime and endtime empty.
        int spname = -1, content = -1, title = -1, begintime = -1, endtime = -1, multif = -1, state = -1;
        using Column = std::pair<std::string_view, int*>;
        const Column marks[] = {{"spname", &spname}, {"multif", &multif}, {"state", &state}};
        const Column texts[] = {
            {"spname", &spname}, {"content", &content}, {"title", &title}, {"begintime", &begintime}};
        const Column times[] = {{"spname", &spname}, {"begintime", &begintime}, {"endtime", &endtime}};
        // Only the listing's own columns are looked for. When the table is read whole, the other
        // columns are present in the result but still not handed out, so a listing fills the same
        // fields either way.
        const std::span<const Column> wanted = listing == NotifyListing::Marks   ? std::span<const Column>(marks)
                                               : listing == NotifyListing::Texts ? std::span<const Column>(texts)
                                                                                 : std::span<const Column>(times);
        // Starts at 1 because column 0 is the rowid. For Marks from the short statement this gives
        // spname = 1, multif = 2 and state = 3; a column the table lacks keeps its -1.
        for (int c = 1; c < rows.columnCount(); ++c)
            for (const auto& [name, at] : wanted)
                if (rows.columnName(c) == name) *at = c;
        // One buffer per text column, since several fields of a row may hold digits at the same
        // time. They are reused for the next row, so the views in n hold only during the call to
        // each, which must copy what it wants to keep.
        std::string spare[5];
        while (rows.step()) {
            ListedSchoolNotify n;
            n.rowid = rows.integerColumn(0).value_or(0);
            n.spname = listedText(rows, spname, spare[0]);
            n.content = listedText(rows, content, spare[1]);
            n.title = listedText(rows, title, spare[2]);
            n.begintime = listedText(rows, begintime, spare[3]);
            n.endtime = listedText(rows, endtime, spare[4]);
            n.multif = listedNumber(rows, multif);
            n.state = listedNumber(rows, state);
            each(n);
        }
        // step() ends the loop after the last row and on an error alike; failed() tells the two
        // apart.
        read = !rows.failed();
    });
    return read;
}

// Gets the whole record behind a row that a listing showed by its rowid. The rowid alone names one
// row at most; the umcid condition makes another student's row come back as nullopt.
std::optional<SchoolNotifyXMPP> DBManager::querySchoolNotifyAtRow(std::int64_t umcid, std::int64_t rowid) {
    auto found = records("SELECT * FROM T_SCHOOL_NOTIFY WHERE rowid = ? AND umcid = ?", {Value(rowid), Value(umcid)},
                         storedSchoolNotifyStart(), storetable::NullText::Empty);
    if (found.empty()) return std::nullopt;
    return std::move(found.front());
}

// ---------------------------------------------------------------- T_SCHOOL_REPLY

void DBManager::deleteSchoolNotifyReplyByUmcidConid(std::int64_t umcid, const std::string& conid) {
    run("DELETE FROM T_SCHOOL_REPLY WHERE umcid = ? AND conid = ?", {Value(umcid), Value(conid)});
}

void DBManager::insertSchoolNotifyReplyContentSendTimeConid(std::optional<std::int64_t> umcid,
                                                            const std::optional<std::string>& content,
                                                            const std::optional<std::string>& sendtime,
                                                            const std::optional<std::string>& conid) {
    InsertBuilder insert(StoreSchema::kSchoolReply);
    insert.integer("umcid", umcid).text("content", content).text("sendtime", sendtime).text("conid", conid);
    // With no value gathered there would be no column to name in the INSERT, so nothing is run.
    if (insert.values().empty()) return;
    insertToTableWithArray(insert.statement(), insert.values());
}

DBRows DBManager::querySchoolNotifyReplyByUmcidConid(std::int64_t umcid, const std::string& conid) {
    return rows("SELECT * FROM T_SCHOOL_REPLY WHERE umcid = ? AND conid = ?", {Value(umcid), Value(conid)});
}

// ---------------------------------------------------------------- T_SCHOOL_NEWS

void DBManager::insertSchoolNews(const PelxSchoolNewsModel& news) { insertRecord(StoreSchema::kSchoolNews, news); }

// The look-ups and inserts share one transaction. A row already stored is left untouched, which
// keeps its hasRead mark, and an id that occurs twice in news is inserted once, because the second
// look-up finds the row the first one added.
bool DBManager::insertMissingSchoolNews(const SessionToken& session, const std::vector<PelxSchoolNewsModel>& news) {
    return inTransaction(session, [&](SqliteConnection&) {
        for (const PelxSchoolNewsModel& item : news)
            if (querySchoolNewsByNewsId(item.newsId.value_or(0)).empty()) insertSchoolNews(item);
        return true;
    });
}

namespace {
std::vector<PelxSchoolNewsModel> newsRecords(const DBRows& rows) {
    std::vector<PelxSchoolNewsModel> records;
    records.reserve(rows.size());
    for (const DBRow& row : rows) records.push_back(PelxSchoolNewsModel::schoolNewsModelFromDic(row));
    return records;
}
}  // namespace

std::vector<PelxSchoolNewsModel> DBManager::querySchoolNewsByNewsId(std::int64_t newsId) {
    const std::string sql = "SELECT * FROM T_SCHOOL_NEWS WHERE newsId = ?";
    fnd::Log::line([&] { return sql + "  " + std::to_string(newsId); });
    return newsRecords(rows(sql, {Value(newsId)}));
}

// Pages run from the highest newsId down: limit 20 with offset 40 gives the 41st to the 60th row
// in that order. A row inserted between two calls with a higher id shifts the later pages by one.
std::vector<PelxSchoolNewsModel> DBManager::querySchoolNewsOrderByIdLimitOffset(int limit, int offset) {
    return newsRecords(
        rows("SELECT * FROM T_SCHOOL_NEWS ORDER BY newsId DESC LIMIT ? OFFSET ?", {Value(limit), Value(offset)}));
}

// Marks every row with this newsId as read; an id that is not stored changes nothing.
void DBManager::updateSchoolNewsWithNewsId(std::int64_t newsId) {
    run("UPDATE T_SCHOOL_NEWS SET hasRead = ? WHERE newsId = ?", {Value(true), Value(newsId)});
}

// ---------------------------------------------------------------- STUDENT_MARKS_SELECT

void DBManager::insertStudentMark(const PelxStudentMarkModel& m) {
    // Every column, an absent field as NULL; not logged.
    const storetable::RecordInsert<PelxStudentMarkModel> insert(StoreSchema::kStudentMarksSelect, m, {},
                                                                storetable::Columns::Every);
    // insert holds a reference to m and reads its members only in bind(), so m has to live until
    // then. The statement runs only when it was prepared and every value was bound.
    inDatabase([&](SqliteConnection& db) {
        SqliteStatement statement = db.prepare(insert.statement());
        if (statement && insert.bind(statement)) statement.run();
    });
}

// A table name cannot be bound to a placeholder, so it is joined into the text and must first be
// one the schema knows. An unknown name gives the same empty result as a courseType without rows.
DBRows DBManager::selectMarksFromTableForKEY(const std::string& table, const std::string& courseType) {
    if (!StoreSchema::isKnownTable(table)) return {};
    return rows("SELECT * FROM " + table + " WHERE courseType=?", {Value(courseType)});
}

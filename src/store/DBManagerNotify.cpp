// School notifications, their (unused) reply table, school news and grades.
#include "platform/foundation/Log.h"
#include "store/DBManager.h"
#include "store/StoreStatement.h"

namespace {
using fnd::Value;
}

// ---------------------------------------------------------------- T_SCHOOL_NOTIFY

void DBManager::insertSchoolNotifyTable(const SchoolNotifyXMPP& n) {
    InsertBuilder insert(StoreSchema::kSchoolNotify);
    insert.text("conid", n.conid)
        .text("content", n.content)
        .integer("umcid", n.umcid)
        .integer("msgtype", n.msgtype)
        .text("phoneno", n.phoneno)
        .text("sendtime", n.sendtime)
        .text("spname", n.spname)
        .text("spno", n.spno)
        .text("answerif", n.answerif)
        .text("begintime", n.begintime)
        .text("answerinfo", n.answerinfo)
        .text("endtime", n.endtime)
        .integer("expire", n.expire)
        .text("host", n.host)
        .text("media", n.media)
        .integer("multif", n.multif)
        .text("path", n.path)
        .text("replycontent", n.replycontent)
        .text("source", n.source)
        .integer("state", n.state)
        .text("title", n.title)
        .text("classroom", n.classroom)
        .integer("type", n.type);
    insertToTableWithArray(insert.statement(), insert.values());
}

void DBManager::updateSchoolNotifyTable(const SchoolNotifyXMPP& n) {
    std::string set = "expire = ?,multif = ?";
    fnd::ValueList values{Value(n.expire), Value(n.multif)};
    if (n.replycontent && !n.replycontent->empty()) {
        set += ",replycontent = ?";
        values.emplace_back(*n.replycontent);
    }
    set += ",state = ?";
    values.emplace_back(n.state);
    values.push_back(n.spno ? Value(*n.spno) : Value::null());
    values.push_back(n.conid ? Value(*n.conid) : Value::null());
    updateTableWithArray("UPDATE T_SCHOOL_NOTIFY SET " + set + " WHERE spno = ? and conid = ?", values);
}

void DBManager::deleteSchoolNotifyUmcid(const std::string& conid, std::int64_t umcid) {
    run("DELETE FROM T_SCHOOL_NOTIFY WHERE conid=? AND umcid=?", {Value(conid), Value(umcid)});
}

DBRows DBManager::querySchoolNotify(std::int64_t umcid) {
    return rows("SELECT * FROM T_SCHOOL_NOTIFY WHERE umcid = ?", {Value(umcid)});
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
    if (insert.values().empty()) return;
    insertToTableWithArray(insert.statement(), insert.values());
}

DBRows DBManager::querySchoolNotifyReplyByUmcidConid(std::int64_t umcid, const std::string& conid) {
    return rows("SELECT * FROM T_SCHOOL_REPLY WHERE umcid = ? AND conid = ?", {Value(umcid), Value(conid)});
}

// ---------------------------------------------------------------- T_SCHOOL_NEWS

void DBManager::insertSchoolNews(const PelxSchoolNewsModel& news) {
    InsertBuilder insert(StoreSchema::kSchoolNews);
    insert.integer("newsId", news.newsId)
        .text("kcid", news.kcid)
        .text("newsBigImage", news.newsBigImage)
        .text("newsDate", news.newsDate)
        .text("newsDescription", news.newsDescription)
        .text("newsImage", news.newsImage)
        .text("newsPublishDate", news.newsPublishDate)
        .text("newsTitle", news.newsTitle)
        .text("newsUrl", news.newsUrl)
        .text("hasImage", news.hasImage);
    if (news.hasRead) insert.add("hasRead", Value(*news.hasRead));
    if (insert.values().empty()) return;
    insertToTableWithArray(insert.statement(), insert.values());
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
    fnd::Log::line(sql + "  " + std::to_string(newsId));
    return newsRecords(rows(sql, {Value(newsId)}));
}

std::vector<PelxSchoolNewsModel> DBManager::querySchoolNewsOrderByIdLimitOffset(int limit, int offset) {
    return newsRecords(
        rows("SELECT * FROM T_SCHOOL_NEWS ORDER BY newsId DESC LIMIT ? OFFSET ?", {Value(limit), Value(offset)}));
}

void DBManager::updateSchoolNewsWithNewsId(std::int64_t newsId) {
    run("UPDATE T_SCHOOL_NEWS SET hasRead = ? WHERE newsId = ?", {Value(true), Value(newsId)});
}

// ---------------------------------------------------------------- STUDENT_MARKS_SELECT

void DBManager::insertStudentMark(const PelxStudentMarkModel& m) {
    auto bind = [](const std::optional<std::string>& v) { return v ? Value(*v) : Value::null(); };
    run("insert into STUDENT_MARKS_SELECT(courseName,courseType,courseMark,courseTermCode,courseYear,courseTerm,"
        "courseTime,courseEnName,courseXingZhi,courseXuefen,coureBeiZhu,coureID) values(?,?,?,?,?,?,?,?,?,?,?,?)",
        {bind(m.courseName), bind(m.courseType), bind(m.courseMark), bind(m.courseTermCode), bind(m.courseYear),
         bind(m.courseTerm), bind(m.dateString), bind(m.courseEnName), bind(m.courseXingZhi), bind(m.courseXuefen),
         bind(m.coureBeiZhu), bind(m.coureID)});
}

DBRows DBManager::selectMarksFromTableForKEY(const std::string& table, const std::string& courseType) {
    if (!StoreSchema::isKnownTable(table)) return {};
    return rows("SELECT * FROM " + table + " WHERE courseType=?", {Value(courseType)});
}

// The writes of work started for a student take a token of its session: once the session
// has ended (the logout moves the counter on, then empties the store) they write nothing,
// and what a student updates or deletes is that student's rows only.
#include <gtest/gtest.h>

#include <functional>

#include "platform/foundation/Clock.h"
#include "store/DBManager.h"
#include "support/store/TempDir.h"

namespace {

using fnd::Value;

constexpr std::int64_t kStudent = 345;
constexpr std::int64_t kOther = 346;

class SessionWritesTest : public ::testing::Test {
protected:
    campus_test::TempDir dir;
    fnd::ScopedManualClock clock;
    DBManager store{dir.file("teacherCache.sqlite")};
    SessionCounter sessions;

    static SchoolNotifyXMPP notice(std::int64_t umcid) {
        SchoolNotifyXMPP n;
        n.conid = 15;
        n.spno = "3";
        n.umcid = umcid;
        n.multif = 3;
        return n;
    }
    static PelxSchoolNewsModel news(std::int64_t id) {
        PelxSchoolNewsModel m;
        m.newsId = id;
        m.newsTitle = "n" + std::to_string(id);
        return m;
    }
    std::int64_t multifOf(std::int64_t umcid) {
        for (const SchoolNotifyXMPP& n : store.querySchoolNotify(umcid)) return n.multif;
        return -1;
    }
    void logout() {
        sessions.moveOn();
        store.deleteAllTable();
    }

    // The writes background work makes, each with the token it was started with; true when
    // it wrote.
    struct Write {
        const char* name;
        std::function<bool(DBManager&, const SessionToken&)> run;
        std::function<bool(SessionWritesTest&)> landed;
    };
    static std::vector<Write> writes() {
        return {
            {"cache rows",
             [](DBManager& db, const SessionToken& t) { return db.replaceCacheRows(t, "T_TODAYLIST", {"{}"}, "t"); },
             [](SessionWritesTest& s) { return !s.store.selectFromTable("T_TODAYLIST").empty(); }},
            {"news",
             [](DBManager& db, const SessionToken& t) { return db.insertMissingSchoolNews(t, {news(7)}); },
             [](SessionWritesTest& s) { return !s.store.querySchoolNewsByNewsId(7).empty(); }},
            {"a batch step",
             [](DBManager& db, const SessionToken& t) {
                 return db.inTransaction(t, [&](SqliteConnection&) {
                     db.insertGroupMsgNewGroupid(t.umcid(), 12);
                     return true;
                 });
             },
             [](SessionWritesTest& s) { return !s.store.queryGroupMsgNewByUmcidGroupid(kStudent, 12).empty(); }},
        };
    }
};

TEST_F(SessionWritesTest, AWriteWhoseSessionEndedBeforeItRanLeavesTheEmptiedStoreEmpty) {
    for (const Write& w : writes()) {
        SCOPED_TRACE(w.name);
        // Taken when the work starts; the logout comes while it waits for its answer.
        const SessionToken started = sessions.token(kStudent);
        logout();
        EXPECT_FALSE(w.run(store, started));
        EXPECT_FALSE(w.landed(*this));

        // Work started without a session writes nothing either.
        EXPECT_FALSE(w.run(store, SessionToken()));
        EXPECT_FALSE(w.landed(*this));

        // The next student's work writes.
        const SessionToken next = sessions.token(kStudent);
        EXPECT_TRUE(w.run(store, next));
        EXPECT_TRUE(w.landed(*this));
        logout();
    }
}

TEST_F(SessionWritesTest, ANoticeUpdateChangesOnlyTheTokensStudentsRow) {
    store.insertSchoolNotifyTable(notice(kStudent));
    store.insertSchoolNotifyTable(notice(kOther));  // the same class notice for another student
    SchoolNotifyXMPP receipt = notice(kOther);      // even a record that names someone else
    receipt.multif = 4;
    receipt.expire = 1;
    EXPECT_TRUE(store.updateSchoolNotifyTable(sessions.token(kStudent), receipt));
    EXPECT_EQ(multifOf(kStudent), 4);
    EXPECT_EQ(multifOf(kOther), 3);
    // Without a student there is no row of his.
    EXPECT_FALSE(store.updateSchoolNotifyTable(sessions.token(std::nullopt), receipt));
}

TEST_F(SessionWritesTest, OneToOneMessagesAreUpdatedAndDeletedOnlyForTheStudentNamed) {
    // The same partner, and a message id the client of each made alike, for two students.
    for (const std::int64_t student : {kStudent, kOther}) {
        HeadLineXMPP own;
        own.umcid = 1001;
        own.umcidsender = student;
        own.msgid = "same";
        own.headLineState = 0;
        store.insertHeadLineMsgTable(own);
        HeadLineXMPP received = own;
        received.umcid = student;
        received.umcidsender = 1001;
        received.msgid = "from-1001-" + std::to_string(student);
        store.insertHeadLineMsgTable(received);
    }
    const auto rowsOf = [&](std::int64_t student) {
        std::vector<std::pair<std::string, std::int64_t>> rows;
        for (const HeadLineXMPP& h : store.queryHeadLineOtherLimitOffset(student, student, 20, 0))
            rows.emplace_back(h.msgid.value_or(""), h.headLineState);
        return rows;
    };
    const auto otherBefore = rowsOf(kOther);
    ASSERT_EQ(otherBefore.size(), 2u);

    store.updateHeadLineMsg({.msgid = "same", .umcid = kStudent, .headLineState = 1});
    EXPECT_EQ(rowsOf(kStudent), (std::vector<std::pair<std::string, std::int64_t>>{{"same", 1}, {"from-1001-345", 0}}));
    store.deleteHeadLineMsgByMsgid(kStudent, "same");
    EXPECT_EQ(rowsOf(kStudent).size(), 1u);
    store.deleteHeadLineMsgWithSomeOne(kStudent, 1001);
    EXPECT_TRUE(rowsOf(kStudent).empty());
    EXPECT_EQ(rowsOf(kOther), otherBefore);
}

}  // namespace

// The writes of work started for a student take a token of its session: once the session
// has ended (the logout moves the counter on, then empties the store) they write nothing,
// and what a student updates or deletes is that student's rows only. Work holds the store
// it was started with: closed or replaced while the work waited, it refuses the write.
#include <gtest/gtest.h>

#include <functional>
#include <future>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "store/DBManager.h"
#include "store/SessionStore.h"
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

    // The store as work started with the token sees it (not owned here: the fixture's).
    SessionStore bound(const SessionToken& t) {
        return {std::shared_ptr<DBManager>(std::shared_ptr<DBManager>(), &store), t};
    }

    // The writes background work makes, each through the store it was started with; true
    // when it wrote.
    struct Write {
        const char* name;
        std::function<bool(const SessionStore&)> run;
        std::function<bool(DBManager&)> landed;
    };
    static std::vector<Write> writes() {
        return {
            {"cache rows", [](const SessionStore& s) { return s.replaceCacheRows("T_TODAYLIST", {"{}"}, "t"); },
             [](DBManager& db) { return !db.selectFromTable("T_TODAYLIST").empty(); }},
            {"news", [](const SessionStore& s) { return s.insertMissingSchoolNews({news(7)}); },
             [](DBManager& db) { return !db.querySchoolNewsByNewsId(7).empty(); }},
            {"a batch step",
             [](const SessionStore& s) {
                 return s.inTransaction([&](DBManager& db) {
                     db.insertGroupMsgNewGroupid(s.session().umcid(), 12);
                     return true;
                 });
             },
             [](DBManager& db) { return !db.queryGroupMsgNewByUmcidGroupid(kStudent, 12).empty(); }},
        };
    }
};

TEST_F(SessionWritesTest, AWriteWhoseSessionEndedBeforeItRanLeavesTheEmptiedStoreEmpty) {
    for (const Write& w : writes()) {
        SCOPED_TRACE(w.name);
        // Taken when the work starts; the logout comes while it waits for its answer.
        const SessionToken started = sessions.token(kStudent);
        logout();
        EXPECT_FALSE(w.run(bound(started)));
        EXPECT_FALSE(w.landed(store));

        // Work started without a session writes nothing either.
        EXPECT_FALSE(w.run(bound(SessionToken())));
        EXPECT_FALSE(w.landed(store));

        // The next student's work writes.
        const SessionToken next = sessions.token(kStudent);
        EXPECT_TRUE(w.run(bound(next)));
        EXPECT_TRUE(w.landed(store));
        logout();
    }
}

// The program closes the store at its end; tests and benchmarks replace it. Work on the pool
// that was started before, and writes after, finds its store closed, whoever else still
// holds it: the write is refused and lands in no store.
TEST_F(SessionWritesTest, AWriteWhoseStoreWasClosedOrReplacedWhileTheWorkWaitedIsRefused) {
    struct Way {
        const char* name;
        std::function<void(DBManager&)> end;
    };
    const Way ways[] = {
        {"closed", [](DBManager& shared) { shared.close(); }},
        // The next store opened on the same file meanwhile.
        {"replaced",
         [](DBManager&) {
             DBManager::resetSharedInstanceForTesting();
             (void)DBManager::sharedInstance();
         }},
    };
    for (const Way& way : ways) {
        for (const Write& w : writes()) {
            SCOPED_TRACE(std::string(way.name) + ", " + w.name);
            // As a screen starts its load: the store and the token taken on the main thread.
            auto started = DBManager::sharedInstance();
            const SessionStore work(started, sessions.token(kStudent));
            std::promise<void> answer;
            std::promise<bool> wrote;
            fnd::globalQueue().async([work, answered = answer.get_future().share(), &w, &wrote] {
                answered.wait();
                wrote.set_value(w.run(work));
            });
            way.end(*started);
            started = {};  // only the work holds it now
            answer.set_value();
            EXPECT_FALSE(wrote.get_future().get());
            // The file as the next store reads it.
            DBManager::resetSharedInstanceForTesting();
            EXPECT_FALSE(w.landed(*DBManager::sharedInstance()));
            DBManager::resetSharedInstanceForTesting();
        }
    }
}

TEST_F(SessionWritesTest, ANoticeUpdateChangesOnlyTheTokensStudentsRow) {
    store.insertSchoolNotifyTable(notice(kStudent));
    store.insertSchoolNotifyTable(notice(kOther));  // the same class notice for another student
    SchoolNotifyXMPP receipt = notice(kOther);      // even a record that names someone else
    receipt.multif = 4;
    receipt.expire = 1;
    EXPECT_TRUE(bound(sessions.token(kStudent)).updateSchoolNotifyTable(receipt));
    EXPECT_EQ(multifOf(kStudent), 4);
    EXPECT_EQ(multifOf(kOther), 3);
    // Without a student there is no row of his.
    EXPECT_FALSE(bound(sessions.token(std::nullopt)).updateSchoolNotifyTable(receipt));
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
    store.deleteHeadLineMsgByMsgid("same", kStudent, 1001);
    EXPECT_EQ(rowsOf(kStudent).size(), 1u);
    store.deleteHeadLineMsgWithSomeOne(kStudent, 1001);
    EXPECT_TRUE(rowsOf(kStudent).empty());
    EXPECT_EQ(rowsOf(kOther), otherBefore);
}

}  // namespace

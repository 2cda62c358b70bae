#pragma once
// The ground of the notices screens' tests: the shell's ground with a logged-in student,
// the main service's notification answers on the fake server, and sample notifications.
#include <algorithm>
#include <string>

#include "app/Scenes.h"
#include "platform/foundation/Dispatch.h"
#include "store/records/SchoolNotifyXMPP.h"
#include "support/app/ShellTestSupport.h"

namespace noticestest {

inline const std::string kOrclPath = "/ORCL/PELXMainService.asmx";

// The main service's answer record to a notification answer or count request.
inline testsupport::Answer smsAnswer(const std::string& operation, const std::string& subcount) {
    return testsupport::Answer::ok(
               testsupport::soap11Answer(operation, "<" + operation + "Result><Id>7</Id><Subcount>" + subcount +
                                                        "</Subcount><Type>1</Type></" + operation + "Result>"),
               shelltest::kSoap11Type)
        .forOperation(operation);
}
// An answer without the result record: the server did not take the answer.
inline testsupport::Answer noRecord(const std::string& operation) {
    return testsupport::Answer::ok(testsupport::soap11Answer(operation, ""), shelltest::kSoap11Type)
        .forOperation(operation);
}

inline SchoolNotifyXMPP notification(const std::string& conid, const std::string& spname, std::int64_t multif = 0,
                                     std::int64_t expire = 0) {
    SchoolNotifyXMPP n;
    n.conid = std::stoll(conid);
    n.spno = "2026" + conid;
    n.spname = spname;
    n.umcid = 345;
    n.title = "标题" + conid;
    n.content = "内容" + conid;
    n.source = "教务处";
    n.host = "校团委";
    n.classroom = "教二101";
    n.begintime = "2026-03-02 08:00:00";
    n.endtime = "2026-03-02 10:00:00";
    n.multif = multif;
    n.expire = expire;
    n.answerinfo = "";
    n.replycontent = "";
    return n;
}

class NoticesTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        logIn();
        facade->setPELXMainServiceUrl_ORCL(server.url(kOrclPath));
    }

    // The stored row of a notification, rebuilt.
    SchoolNotifyXMPP stored(const std::string& conid) {
        for (auto& n : store().querySchoolNotify(345))
            if (n.conid == std::stoll(conid)) return n;
        ADD_FAILURE() << "no stored notification " << conid;
        return {};
    }
    // The bodies the school received for an operation, in order.
    std::vector<std::string> bodiesOf(const std::string& operation) const {
        std::vector<std::string> bodies;
        for (const auto& r : server.requests())
            if (r.body.find(":" + operation + ">") != std::string::npos) bodies.push_back(r.body);
        return bodies;
    }
    // How often a click key was recorded.
    std::size_t clicks(const std::string& key) {
        const std::string column = clickColumn(key);
        if (column == "<none>" || column.empty()) return 0;
        return static_cast<std::size_t>(std::count(column.begin(), column.end(), '|')) + 1;
    }
    // Lets the background calls finish and their results reach the main thread.
    static void settle() {
        fnd::drainQueuesForTesting();
        ui::test::runUntilIdle();
        fnd::drainQueuesForTesting();
        ui::test::runUntilIdle();
    }
};

}  // namespace noticestest

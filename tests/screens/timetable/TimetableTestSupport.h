#pragma once
// The ground of the timetable screens' tests: the shell's ground with a logged-in student,
// the news service on the fake server, stand-ins for the scenes other screens provide (the
// chat screen, the activity and lecture screens), and sample courses.
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/ChatOpening.h"
#include "app/NotifyOpening.h"
#include "app/Scenes.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/ui/Storyboard.h"
#include "store/records/NewsRecords.h"
#include "support/app/ShellTestSupport.h"

namespace timetabletest {

inline const std::string kNewsPath = "/key/PELXNewsService.asmx";

// A local time written "yyyy-MM-dd HH:mm:ss".
inline fnd::WallTime at(const std::string& text) { return *fnd::DateFormatter("yyyy-MM-dd HH:mm:ss").parse(text); }

// A row of the news service as its answers carry it.
inline std::string publicStruct(std::initializer_list<std::pair<const char*, std::string>> fields) {
    std::string xml = "<PublicStruct>";
    for (const auto& [name, value] : fields) xml += std::string("<") + name + ">" + value + "</" + name + ">";
    return xml + "</PublicStruct>";
}

// The news service's answer of rows to an operation.
inline testsupport::Answer rowsAnswer(const std::string& operation, const std::string& rows) {
    return testsupport::Answer::ok(
               testsupport::soap11Answer(operation, "<" + operation + "Result>" + rows + "</" + operation + "Result>"),
               shelltest::kSoap11Type)
        .forOperation(operation);
}

// The chat screen until its own is there: keeps what it was handed.
class ChatStandIn : public ui::ViewController, public ChatOpening {
public:
    void setGroupType(unsigned t) override { groupType = static_cast<int>(t); }
    void setM_group(const GroupXMPP& g) override { group = g; }
    void setM_groupMember(const GroupMemberXMPP& m) override { member = m; }
    void viewDidLoad() override {
        if (onLoad) onLoad();
    }
    int groupType = -1;  // -1: never set
    std::optional<GroupXMPP> group;
    std::optional<GroupMemberXMPP> member;
    std::function<void()> onLoad;
};

// The activity or lecture screen until its own is there.
class NotifyStandIn : public ui::ViewController, public NotifyOpening {
public:
    explicit NotifyStandIn(std::string id) : identifier(std::move(id)) {}
    void setNotify(SchoolNotifyXMPP n) override { notify = std::move(n); }
    std::string identifier;
    std::optional<SchoolNotifyXMPP> notify;
};

// A row as the caches hold it: the fields of its stored form.
using StoredRow = fnd::ValueMap;

inline StoredRow course(std::initializer_list<std::pair<const char*, fnd::Value>> fields) {
    StoredRow row;
    for (const auto& [key, value] : fields) row[key] = value;
    return row;
}

// The record a stored row reads as, as the screens get it.
template <class Record = CourseTableRow>
Record read(const StoredRow& row) {
    return newsRecordFromStored<Record>(row);
}

// A course with everything the detail shows.
inline StoredRow dataStructures() {
    return course({{"Kcid", "CS2101"},
                   {"Lesson", "数据结构"},
                   {"Teacher", "陈明"},
                   {"Classroom", "教二201"},
                   {"Begintime", "08:00"},
                   {"Endtime", "09:40"},
                   {"Weeknum", "1-16周"},
                   {"Bid", "21301"},
                   {"Bname", "数据结构（计科2班）"},
                   {"Extend3", "5101"}});
}

class TimetableTest : public shelltest::ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        logIn();
        facade->setPELXNewsServiceUrl_Key(server.url(kNewsPath));
        ui::Storyboard::registerScene(scenes::kStoryboard, scenes::kMessageTableView, [this] {
            auto chat = std::make_shared<ChatStandIn>();
            chat->onLoad = onChatLoad;
            chats.push_back(chat);
            return chat;
        });
        for (const char* id : {scenes::kHuoDong, scenes::kJiangZuo})
            ui::Storyboard::registerScene(scenes::kStoryboard, id, [this, id] {
                auto screen = std::make_shared<NotifyStandIn>(id);
                events.push_back(screen);
                return screen;
            });
    }

    // How often a click key was recorded.
    std::size_t clicks(const std::string& key) {
        const std::string column = clickColumn(key);
        if (column == "<none>" || column.empty()) return 0;
        return static_cast<std::size_t>(std::count(column.begin(), column.end(), '|')) + 1;
    }
    // Lets the background loads finish and their results reach the main thread.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            fnd::drainQueuesForTesting();
            ui::test::runUntilIdle();
        }
    }

    std::vector<std::shared_ptr<ChatStandIn>> chats;
    std::function<void()> onChatLoad;  // what a chat screen made from now on does as it loads
    std::vector<std::shared_ptr<NotifyStandIn>> events;
};

}  // namespace timetabletest

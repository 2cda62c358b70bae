// The cases of the screens' table: each list screen with years of data, filled in the store
// or served by the local school, opened as its opener opens it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "ScreenBench.h"
#include "app/ChatOpening.h"
#include "app/Scenes.h"
#include "messaging/XMPPXmlManager.h"
#include "messaging/screens/ContactTableViewController.h"
#include "messaging/screens/IMMainTableViewController.h"
#include "messaging/screens/MessageTableViewController.h"
#include "platform/driver/UiDriver.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/ui/Button.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SearchDisplayController.h"
#include "screens/academic/VQJXPCViewController.h"
#include "screens/academic/VQXuanKeDetailViewController.h"
#include "screens/campus/ClassroomTableViewController.h"
#include "screens/campus/CommonTableViewController.h"
#include "screens/notices/NoticeItemViewController.h"
#include "screens/notices/NoticeTableViewController.h"
#include "screens/notices/SchoolNewsViewController.h"
#include "screens/timetable/MarkViewController.h"
#include "screens/timetable/TodayScheduleViewController.h"
#include "support/store/SampleNotification.h"

namespace screenbench {
namespace {

constexpr std::int64_t kMe = Ground::kStudent;
constexpr std::int64_t kGroupId = 12;

// "2026-03-02 08:00:00" plus i seconds, and its time order.
std::string sendTime(long i) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-%02ld-%02ld %02ld:%02ld:%02ld", 1 + i / 2592000 % 12, 1 + i / 86400 % 28,
                  i / 3600 % 24, i / 60 % 60, i % 60);
    return text;
}

// A name of two or three characters from a few common ones, so the sections and the
// initials search have real work.
std::string personName(long i) {
    static const char* family[] = {"张", "王", "李", "赵", "刘", "陈", "杨", "黄",
                                   "周", "吴", "徐", "孙", "马", "朱", "胡"};
    static const char* given[] = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊",
                                  "洋", "艳", "勇", "军", "杰", "涛", "明"};
    std::string name = family[i % 15];
    name += given[i / 15 % 15];
    if (i / 225 % 2) name += given[i / 450 % 15];
    return name;
}

GroupXMPP classGroup() {
    GroupXMPP g;
    g.groupid = kGroupId;
    g.groupname = "高等数学(2)班";
    g.myNickName = "张三";
    return g;
}

GroupMsgXMPP groupMessage(std::int64_t groupid, long i) {
    GroupMsgXMPP g;
    g.groupid = groupid;
    g.dataid = std::to_string(i + 1);
    g.msgid = "g" + std::to_string(groupid) + "-" + std::to_string(i);
    g.sendtime = sendTime(i);
    g.content = "第" + std::to_string(i) + "条：明天的作业记得交";
    g.groupMsgState = 1;
    g.sendOrReceive = 0;
    g.senderid = 1000 + i % 40;
    g.senderName = personName(i % 40) + "_2012";
    g.timeOrder = XMPPXmlManager::timeOrderOf(*g.sendtime);
    return g;
}

HeadLineXMPP headline(std::int64_t partner, long i) {
    HeadLineXMPP h;
    const bool own = i % 3 == 0;
    h.umcid = own ? partner : kMe;
    h.umcidsender = own ? kMe : partner;
    h.msgid = "h" + std::to_string(partner) + "-" + std::to_string(i);
    h.sendtime = sendTime(i);
    h.username = personName(partner);
    h.content = "老师您好，第" + std::to_string(i) + "题我还是不太明白";
    h.headLineState = 1;
    h.sendOrReceive = own ? 1 : 0;
    h.timeOrder = XMPPXmlManager::timeOrderOf(*h.sendtime);
    return h;
}

Case named(const char* name, const char* unit, long size, long doubled) {
    Case c;
    c.name = name;
    c.unit = unit;
    c.sizes = {size, doubled};
    return c;
}

template <class Screen>
std::shared_ptr<Screen> as(const ui::ViewControllerPtr& vc) {
    return std::dynamic_pointer_cast<Screen>(vc);
}

// A step that asks for one more page, which comes in the background: its rows waited for.
// True when the list grew.
bool pageCame(Ground& g, ui::TableView& table, const std::function<void()>& ask) {
    const int before = rowCount(table);
    g.scrollToEnd(table);
    ask();
    return g.settle([&] { return rowCount(table) > before; });
}

// ---------------------------------------------------------------- campus lists

Case directory() {
    Case c = named("directory", "entries", 2500, 5000);
    c.school = [](localschool::SampleData& d, long n) { d.lists.directory = static_cast<std::size_t>(n); };
    c.open = [](Ground& g, long) -> std::shared_ptr<ui::TableView> {
        auto list = as<CommonTableViewController>(g.push(scenes::kCommonTable, [](ui::ViewController& vc) {
            dynamic_cast<CommonTableViewController&>(vc).setIdentifier("schoolTelphone");
        }));
        if (!list) return nullptr;
        g.settle([&] { return !list->contents().empty() && !list->isLoading(); });
        return list->tableView();
    };
    c.more = [](Ground& g, ui::TableView& table) {
        auto list = as<CommonTableViewController>(g.top());
        return pageCame(g, table, [&] { list->loadMoreData(); });
    };
    c.moreLabel = "page of 10";
    c.allRows = [](long n) { return static_cast<int>(n); };
    return c;
}

Case classrooms() {
    Case c = named("classrooms", "rooms", 1000, 2000);
    c.school = [](localschool::SampleData& d, long n) { d.lists.classrooms = static_cast<std::size_t>(n); };
    c.open = [](Ground& g, long) -> std::shared_ptr<ui::TableView> {
        auto rooms = as<ClassroomTableViewController>(g.push(ClassroomTableViewController::kSceneIdentifier));
        if (!rooms) return nullptr;
        g.settle();
        ui::test::tap(ui::test::findReachable(rooms->view(), "搜索"));
        auto table = rooms->classroomTableView();
        g.settle([&] { return rowCount(*table) > 0; });
        return table;
    };
    return c;
}

// ---------------------------------------------------------------- chat

// size messages over size / 100 conversations: half groups, half one-to-one.
Case conversations() {
    Case c = named("conversations", "messages", 50000, 100000);
    c.fill = [](DBManager& store, long n) {
        const long conversations = n / 100;
        store.inTransaction([&](SqliteConnection&) {
            for (long k = 0; k < conversations; ++k) {
                const bool group = k % 2 == 0;
                const std::int64_t id = 100 + k;
                long last = 0;
                for (long i = k; i < n; i += conversations) {
                    if (group) store.insertGroupMsgTable(groupMessage(id, i));
                    else store.insertHeadLineMsgTable(headline(id, i));
                    last = i;
                }
                store.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(
                    id, group ? personName(k) + "_2012 : 明天交作业" : "好的，谢谢老师",
                    group ? "课程群" + std::to_string(k) : personName(id), sendTime(last), kMe, group ? 112 : 113,
                    group ? 0 : -2, "张三");
            }
            return true;
        });
    };
    c.open = [](Ground& g, long n) -> std::shared_ptr<ui::TableView> {
        auto list = std::make_shared<IMMainTableViewController>();
        list->awakeFromNib();
        g.show(list);
        const auto wanted = static_cast<std::size_t>(n / 100);
        g.settle([&] { return list->contents().size() == wanted; });
        return list->tableView();
    };
    c.memorySizes = {0, 100000};
    return c;
}

Case groupChat() {
    Case c = named("group-chat", "messages", 10000, 20000);
    c.fill = [](DBManager& store, long n) {
        store.inTransaction([&](SqliteConnection&) {
            store.insertGroupTableUmcid(classGroup(), kMe);
            for (long i = 0; i < n; ++i) store.insertGroupMsgTable(groupMessage(kGroupId, i));
            return true;
        });
    };
    c.open = [](Ground& g, long n) -> std::shared_ptr<ui::TableView> {
        auto chat = as<MessageTableViewController>(g.push(scenes::kMessageTableView, [](ui::ViewController& vc) {
            auto& screen = dynamic_cast<MessageTableViewController&>(vc);
            screen.setGroupType(ChatOpening::kGroup);
            screen.setM_group(classGroup());
            screen.setTitle("高等数学(2)班");
        }));
        if (!chat) return nullptr;
        g.settle([&] { return n == 0 || !chat->contents().empty(); });
        return chat->tableView();
    };
    // A pull at the top for the page before the oldest shown.
    c.more = [](Ground& g, ui::TableView& table) {
        auto chat = as<MessageTableViewController>(g.top());
        const auto before = chat->contents().size();
        auto shared = chat->tableView();
        shared->setContentOffset({0, 0});
        ui::test::pullDown(shared, 80);
        ui::test::advance(MessageTableViewController::kPullDelay);
        return g.settle([&] { return chat->contents().size() > before && !chat->isLoading(); }) && rowCount(table) > 0;
    };
    c.moreLabel = "pull";
    c.steps = [](long) { return 10; };
    c.memorySizes = {0, 100000};
    return c;
}

Case members() {
    Case c = named("members", "members", 1000, 2000);
    c.fill = [](DBManager& store, long n) {
        store.inTransaction([&](SqliteConnection&) {
            for (long i = 0; i < n; ++i) {
                GroupMemberXMPP m;
                m.umcid = 5000 + i;
                m.groupid = kGroupId;
                m.cname = personName(i);
                store.insertGroupMemberTable(m);
            }
            return true;
        });
    };
    c.open = [](Ground& g, long n) -> std::shared_ptr<ui::TableView> {
        auto list = as<ContactTableViewController>(g.push(scenes::kContactVctr, [](ui::ViewController& vc) {
            dynamic_cast<ContactTableViewController&>(vc).setGroup(classGroup());
            vc.navigationItem()->setTitle("群成员");
        }));
        if (!list) return nullptr;
        g.settle([&] { return list->contents().size() == static_cast<std::size_t>(n); });
        return list->tableView();
    };
    // A search by initials typed into the search bar, its results shown.
    c.more = [](Ground& g, ui::TableView&) {
        auto list = as<ContactTableViewController>(g.top());
        ui::test::tap(list->searchBar()->searchField());
        ui::test::type(list->searchBar()->searchField(), "zw");
        g.settle();
        const bool found = list->filteredContents() && !list->filteredContents()->empty();
        list->searchBar()->setShowsCancelButton(true);
        list->searchBar()->pressCancelButton();
        g.settle();
        return found;
    };
    c.moreLabel = "search \"zw\"";
    c.steps = [](long) { return 1; };
    return c;
}

// ---------------------------------------------------------------- notices and news

// The five kinds in turn.
const char* kindInTurn(long i) { return NoticeItemViewController::kinds()[static_cast<std::size_t>(i % 5)].c_str(); }

// When the i-th of n notifications begins and ends.
struct NoticeTimes {
    std::string begin, end;
};

// n notifications of the student, the i-th of the kind kindOf(i), beginning at sendTime(i)
// and ending two hours later unless timesOf says otherwise.
void storeNotices(DBManager& store, long n, const char* (*kindOf)(long),
                  const std::function<NoticeTimes(long)>& timesOf = nullptr) {
    store.inTransaction([&](SqliteConnection&) {
        for (long i = 0; i < n; ++i) {
            SchoolNotifyXMPP s = campus_test::sampleNotification(i, kindOf(i), kMe);
            NoticeTimes times = timesOf ? timesOf(i) : NoticeTimes{sendTime(i), sendTime(i + 7200)};
            s.begintime = std::move(times.begin);
            s.endtime = std::move(times.end);
            store.insertSchoolNotifyTable(s);
        }
        return true;
    });
}

// From the benchmarks' first sizes to forty times them, each double the one before.
Case notices() {
    Case c = named("notices", "notifications", 1250, 2500);
    c.sizes.insert(c.sizes.end(), {5000, 10000, 20000, 40000, 80000});
    c.firstOpen = true;
    c.fill = [](DBManager& store, long n) { storeNotices(store, n, [](long) { return "通知"; }); };
    c.open = [](Ground& g, long n) -> std::shared_ptr<ui::TableView> {
        auto tab = std::make_shared<NoticeTableViewController>();
        tab->awakeFromNib();
        g.show(tab);
        if (tab->viewControllers().size() < 2) return nullptr;
        // The category of notices ("通知"), as its button shows it.
        auto page = tab->viewControllers()[1];
        if (tab->buttonArray().size() > 1) ui::test::tap(tab->buttonArray()[1]);
        g.settle([&] { return page->dataArray().size() == static_cast<std::size_t>(n); });
        return page->tableView();
    };
    return c;
}

Case news() {
    Case c = named("news", "items", 500, 1000);
    c.school = [](localschool::SampleData& d, long n) { d.lists.news = static_cast<std::size_t>(n); };
    c.open = [](Ground& g, long) -> std::shared_ptr<ui::TableView> {
        auto list = std::make_shared<SchoolNewsViewController>();
        list->awakeFromNib();
        g.show(list);
        // The stored rows show at once; the open ends with the school's newest shown.
        g.settle([&] { return !list->dataArray().empty() && !list->isLoadingNewest(); });
        return list->tableView();
    };
    c.more = [](Ground& g, ui::TableView& table) {
        auto list = as<SchoolNewsViewController>(g.top());
        return pageCame(g, table,
                        [&] { list->loadMoreButton()->sendActionsForControlEvents(ui::ControlEventTouchUpInside); });
    };
    c.moreLabel = "page of 10";
    c.allRows = [](long n) { return static_cast<int>(n); };
    return c;
}

// The notices tab as it opens, on its page of every kind, over notifications of the five
// kinds in turn: each of its six pages shows its rows.
Case noticesOpen() {
    Case c = named("notices-open", "notifications", 1250, 2500);
    c.sizes.insert(c.sizes.end(), {5000, 10000, 20000, 40000, 80000});
    c.firstOpen = true;
    c.fill = [](DBManager& store, long n) { storeNotices(store, n, kindInTurn); };
    c.open = [](Ground& g, long n) -> std::shared_ptr<ui::TableView> {
        auto tab = std::make_shared<NoticeTableViewController>();
        tab->awakeFromNib();
        g.show(tab);
        const auto& pages = tab->viewControllers();
        const auto shown = [&] {
            if (pages.size() != 6) return false;
            for (std::size_t p = 0; p < pages.size(); ++p)
                if (pages[p]->dataArray().size() != static_cast<std::size_t>(p == 0 ? n : n / 5)) return false;
            return true;
        };
        if (!g.settle(shown)) return nullptr;
        return pages.front()->tableView();
    };
    return c;
}

// ---------------------------------------------------------------- timetable

// The today list over years of notifications of the five kinds in turn, one every half hour,
// the last begun seven minutes before the list opens; a third last three days, the others
// two hours. The lectures and activities begun within the day and not yet ended are shown,
// after the school's items of today and tomorrow.
constexpr long kNoticeEveryMinutes = 30;

// How long before now the i-th of n began, and how long it lasts, in minutes.
long minutesAgo(long i, long n) { return (n - 1 - i) * kNoticeEveryMinutes + 7; }
long minutesLong(long i) { return i % 3 == 0 ? 3 * 24 * 60 : 2 * 60; }

// The notifications the list shows: lectures and activities going on now.
std::size_t goingOnNow(long n) {
    std::size_t shown = 0;
    for (long i = std::max(0L, n - 24 * 60 / kNoticeEveryMinutes - 1); i < n; ++i) {
        const std::string kind = kindInTurn(i);
        shown += (kind == "讲座" || kind == "会议及活动") && minutesAgo(i, n) < 24 * 60 &&
                 minutesLong(i) > minutesAgo(i, n);
    }
    return shown;
}

Case today() {
    Case c = named("today", "notifications", 1250, 2500);
    c.sizes.insert(c.sizes.end(), {5000, 10000, 20000, 40000, 80000});
    c.firstOpen = true;
    c.fill = [](DBManager& store, long n) {
        const fnd::DateFormatter format("yyyy-MM-dd HH:mm:ss");
        const fnd::WallTime now = fnd::Clock::current().now();
        storeNotices(store, n, kindInTurn, [&](long i) {
            const fnd::WallTime begin = now - std::chrono::minutes(minutesAgo(i, n));
            return NoticeTimes{format.format(begin), format.format(begin + std::chrono::minutes(minutesLong(i)))};
        });
    };
    c.open = [](Ground& g, long n) -> std::shared_ptr<ui::TableView> {
        auto list = std::make_shared<TodayScheduleViewController>();
        g.show(list);
        const std::size_t notices = goingOnNow(n);
        // The school's items and the notifications going on now, in one load.
        if (!g.settle([&] { return list->noticeArray().size() == notices && list->dataArray().size() > notices; }))
            return nullptr;
        return list->tableView();
    };
    return c;
}

// ---------------------------------------------------------------- academic

Case grades() {
    Case c = named("grades", "courses", 200, 400);
    c.school = [](localschool::SampleData& d, long n) { d.lists.grades = static_cast<std::size_t>(n); };
    c.open = [](Ground& g, long) -> std::shared_ptr<ui::TableView> {
        auto marks = as<MarkViewController>(g.push(MarkViewController::kSceneIdentifier));
        if (!marks) return nullptr;
        // The pages are made once the grades are in.
        g.settle([&] { return marks->markTableView() && rowCount(*marks->markTableView()) > 0; });
        return marks->markTableView();
    };
    return c;
}

Case selection() {
    Case c = named("course-selection", "courses", 1000, 2000);
    c.school = [](localschool::SampleData& d, long n) { d.lists.electives = static_cast<std::size_t>(n); };
    c.open = [](Ground& g, long) -> std::shared_ptr<ui::TableView> {
        // As the selection's stage row opens it.
        auto detail = std::make_shared<VQXuanKeDetailViewController>();
        detail->setXkTypes(VQXuanKeDetailViewController::kStageCourses);
        detail->setXklbTypes("302");
        detail->setTitle("第二轮选课");
        g.pushScreen(detail);
        g.settle([&] { return !detail->courseArray().empty(); });
        return detail->xkDetailTableView();
    };
    // The page comes in the background, under the overlay. The steps end with the last
    // page: one past it comes empty, with the school's alert.
    c.more = [](Ground& g, ui::TableView& table) {
        auto detail = as<VQXuanKeDetailViewController>(g.top());
        return pageCame(g, table, [&] { detail->loadMoreData(); });
    };
    c.moreLabel = "page of 20";
    c.allRows = [](long n) { return static_cast<int>(n); };
    return c;
}

Case evaluation() {
    Case c = named("evaluation", "courses", 100, 200);
    c.school = [](localschool::SampleData& d, long n) { d.lists.evaluations = static_cast<std::size_t>(n); };
    c.open = [](Ground& g, long) -> std::shared_ptr<ui::TableView> {
        auto list = as<VQJXPCViewController>(g.push(scenes::kEvaluation));
        if (!list) return nullptr;
        g.settle([&] { return rowCount(*list->vqJXPJTableView()) > 0; });
        return list->vqJXPJTableView();
    };
    return c;
}

}  // namespace

void openAnotherScreen(Ground& g) {
    auto list = std::make_shared<IMMainTableViewController>();
    list->awakeFromNib();
    g.show(list);
    g.settle();
    g.drawFrame();
    g.clear();
}

namespace {

const Registration kCases[] = {Registration(directory),   Registration(classrooms), Registration(conversations),
                               Registration(groupChat),   Registration(notices),    Registration(news),
                               Registration(noticesOpen), Registration(today),      Registration(grades),
                               Registration(selection),   Registration(evaluation), Registration(members)};

}  // namespace
}  // namespace screenbench

/*
 * The sample tables at the top are turned into numbered room histories when State is built, and
 * from then on handle() answers each stanza the component receives. It sorts a stanza by its name,
 * its address and its type: joins, member queries, history requests and new messages go to a room,
 * while the group list and the waiting messages are asked of the bare group domain. The answers
 * read the tables and the rooms, and a student's message is appended to its room, so later history
 * answers contain it. List-like message answers travel as JSON text in one message's body.
 */
#include "SchoolChat.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <map>
#include <set>
#include <vector>

#include "chat-server/Component.h"
#include "chat-server/ProsodyServer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/xmpp/Stanza.h"

namespace localschool {

namespace {

// ---- sample data: who is in which group, what was said, and what waits for the student

struct Person {
    // The part before the '@' in the person's chat address. Digits only, because leadingDigits()
    // reads it back from a sender's address.
    const char* umcid;
    const char* nick;  // the name in rooms ("name_number" for students)
};

const Person kTeacherChen{"5101", "陈明"};
const Person kTeacherWang{"5103", "王建国"};
const Person kOffice{"9001", "教务处"};
const Person kLi{"346", "李四_20260002"};
const Person kWang{"347", "王芳_20260003"};
const Person kZhao{"348", "赵磊_20260004"};
const Person kChen{"349", "陈静_20260005"};
const Person kStudent{"345", "张三"};

struct Said {
    Person who;
    // Counted back from the moment State is built, so the messages look equally recent on whatever
    // day the school is started.
    int minutesAgo;
    const char* text;  // emoticons as their codes
};

struct Group {
    // The part of the room's address before the '@', and the key in State::rooms, so no two groups
    // may share it.
    int id;
    const char* name;
    int btype;  // 3 the public account, 0 a class, 1 a course
    // Decides the member list and, through userIds(), who gets a chat account. Someone who speaks
    // in the history but is not listed here, nor among the private senders, would have no account.
    std::vector<Person> members;
    std::vector<Said> history;  // oldest first; numbered from 1
    bool queued;                // the latest ones wait for the student after the chat login
};

// The order here is the order of the group list's answer and of the queued rooms. Within a history
// the position gives the message its number, so a line put in the middle renumbers those after it.
const std::vector<Group>& groups() {
    static const std::vector<Group> g = {
        {0,
         "校园公告",
         3,
         {kOffice, kStudent},
         {{kOffice, 2880, "本学期选课系统将于下周一开放，请同学们留意教务通知。"},
          {kOffice, 600, "图书馆本周六照常开放，开放时间8:00-22:00。"}},
         false},
        {21300,
         "计科2班",
         0,
         {kLi, kWang, kZhao, kChen, kStudent},
         {{kLi, 720, "早上好，今天第三节课换教室了吗？"},
          {kWang, 715, "换到教二105了f012"},
          {kZhao, 700, "收到，谢谢"},
          {kChen, 540, "谁有高数的笔记可以借我看一下"},
          {kLi, 530, "我有，晚上拍给你"},
          {kChen, 528, "太好了，谢谢f001"},
          {kWang, 420, "提醒大家，周五之前交体检表"},
          {kWang, 300, "明天的班会改到晚上七点f000"},
          {kZhao, 290, "收到f012"},
          {kLi, 95, "周末有人一起去图书馆吗"},
          {kChen, 80, "我去！f001"},
          {kLi, 42, "那就周六上午九点，图书馆门口见f015"}},
         true},
        {21301,
         "数据结构（计科2班）",
         1,
         {kTeacherChen, kLi, kWang, kZhao, kChen, kStudent},
         {{kTeacherChen, 1500, "同学们，第三章的习题答案已经发到课程群文件里了。"},
          {kWang, 1490, "谢谢老师f012"},
          {kTeacherChen, 200, "本周五的实验课改在教二机房301，请带好实验报告。"},
          {kZhao, 190, "老师，实验报告是手写还是打印？"},
          {kTeacherChen, 185, "打印即可，封面写清楚学号f000"},
          {kLi, 180, "好的，谢谢老师f001"}},
         false},
        {21303,
         "概率论与数理统计（计科1-2班）",
         1,
         {kTeacherWang, kLi, kChen, kStudent},
         {{kTeacherWang, 1440, "下周二随堂小测，范围是第二章。"}, {kChen, 1430, "收到f009"}},
         false},
    };
    return g;
}

struct Private {
    Person who;
    // Counted back from the moment the student's queue is asked for, unlike the times in the group
    // histories.
    int minutesAgo;
    const char* text;
};

// One-to-one messages that wait for the student after the chat login.
const std::vector<Private>& queuedPrivate() {
    // The second sender has the same id as kLi, so userIds() still lists him once.
    static const std::vector<Private> p = {
        {kTeacherChen, 130, "张三，你上次的实验报告写得很认真，继续保持f012"},
        {Person{"346", "李四"}, 35, "晚上一起去食堂吗？"},
    };
    return p;
}

// The name without the student number: "李四_20260002" gives "李四". A nick without '_' comes back
// whole, since find() then gives npos and substr() takes everything.
std::string nameOf(const Person& p) {
    const std::string nick = p.nick;
    return nick.substr(0, nick.find('_'));
}

std::string leadingDigits(const std::string& text) {
    std::size_t n = 0;
    while (n < text.size() && text[n] >= '0' && text[n] <= '9') ++n;
    return text.substr(0, n);
}

}  // namespace

struct SchoolChat::State {
    struct Line {
        std::string senderId, nick, msgid, text;
        fnd::WallTime when;
    };
    // Lines are only ever appended, so a message keeps its number for as long as the school runs,
    // and the size of the list is the highest number given out.
    struct Room {
        int id = 0;
        std::vector<Line> lines;  // number i + 1
    };

    explicit State(const chatserver::ProsodyServer& server)
        : domain(server.domain()), groupDomain(server.groupDomain()) {
        // One reading of the clock for all rooms keeps the gaps between the messages exactly as
        // the table has them.
        const fnd::WallTime now = fnd::Clock::current().now();
        for (const Group& g : groups()) {
            Room& room = rooms[g.id];
            room.id = g.id;
            // Starts again in each room, so the ids look like "school-21300-1" and the room's id
            // keeps them apart from those of other rooms.
            int n = 0;
            for (const Said& s : g.history)
                room.lines.push_back(Line{s.who.umcid, s.who.nick,
                                          "school-" + std::to_string(g.id) + "-" + std::to_string(++n), s.text,
                                          now - std::chrono::minutes(s.minutesAgo)});
        }
        // Made after the rooms are filled, because handle() runs on the component's thread and
        // reads them. The callback holds this State's address, so a State must stay where it was
        // built.
        component = std::make_unique<chatserver::Component>(
            server.groupDomain(), server.componentPort(), server.componentSecret(),
            [this](chatserver::Component& c, const xmpp::Element& e) { handle(c, e); });
    }

    std::string roomAddress(int id) const { return std::to_string(id) + "@" + groupDomain; }

    // The "Z" in the pattern is fixed text, so the time has to be formatted as UTC for the stamp
    // to be true.
    static std::string stamp(fnd::WallTime t) {
        return fnd::DateFormatter("yyyy-MM-dd'T'HH:mm:ss'Z'", "en_US_POSIX", "UTC").format(t);
    }
    static std::string sendTime(fnd::WallTime t) {
        return fnd::DateFormatter("yyyy-MM-dd HH:mm:ss", "en_US_POSIX").format(t);
    }

    // A room's message as the room sends it: from "room/name/sender/number".
    xmpp::Element roomMessage(const Room& room, std::size_t number, bool delayed) const {
        // Numbers begin at 1, so `number` must lie between 1 and the size of the list; neither 0
        // nor a number past the end is caught here.
        const Line& l = room.lines[number - 1];
        xmpp::Element m("message");
        m.setAttribute("type", "groupchat");
        m.setAttribute("id", l.msgid);
        // The first line of the class group, for example, comes from "21300@<group
        // domain>/李四_20260002/346/1". A nick with a '/' in it would shift the parts after it.
        m.setAttribute("from", roomAddress(room.id) + "/" + l.nick + "/" + l.senderId + "/" + std::to_string(number));
        m.addChild(xmpp::Element("subject", l.nick + "/" + l.msgid));
        m.addChild(xmpp::Element("body", l.text));
        // Messages from the history carry their original time; an echo of a message just sent goes
        // without it.
        if (delayed)
            m.addChild(xmpp::Element("delay"))
                .setAttribute("xmlns", xmpp::kNamespaceDelay)
                .setAttribute("stamp", stamp(l.when));
        return m;
    }

    // A batch of stanzas in the body of a message of that type.
    void sendBatch(chatserver::Component& out, const std::string& type, const std::string& to,
                   const std::vector<xmpp::Element>& stanzas) {
        // Begun as an array so that a batch without stanzas is written as "[]" and not as "null".
        // Each item is an object with the stanza's whole XML as text under "stanza".
        nlohmann::json items = nlohmann::json::array();
        for (const auto& s : stanzas) items.push_back({{"stanza", s.xml()}});
        xmpp::Element m("message");
        m.setAttribute("type", type);
        m.setAttribute("from", groupDomain);
        m.setAttribute("to", to);
        m.addChild(xmpp::Element("body", items.dump()));
        out.send(m);
    }

    // On the component's thread; `out` answers (the member may not be set yet, or no longer).
    void handle(chatserver::Component& out, const xmpp::Element& e) {
        const std::string from = e.attributeValue("from");
        const std::string to = e.attributeValue("to");
        const std::string type = e.attributeValue("type");
        // An address without leading digits gives 0, which is a real room, the public account.
        // That is why toRoom also asks for the '@' and the group domain.
        const int roomId = std::atoi(leadingDigits(to).c_str());
        // Requiring a known id here lets the branches below use rooms[roomId] without creating an
        // empty room by accident.
        const bool toRoom = to.find("@" + groupDomain) != std::string::npos && rooms.count(roomId);
        // Only a presence to "room/nick" is answered; one to the room's bare address falls through
        // all branches and gets nothing.
        if (e.name() == "presence" && toRoom && to.find('/') != std::string::npos) {
            out.send(chatserver::roomPresenceAnswer(e));
        } else if (e.name() == "iq" && toRoom && type == "get" && e.child("query", xmpp::kNamespaceMucAdmin)) {
            answerMembers(out, e, roomId);
        } else if (e.name() == "message" && toRoom && type == "groupchat") {
            const std::string subject = e.childText("subject").value_or("");
            // "/expansion7" is 11 characters long, so something must stand before it. The missing
            // body tells a history request from a message whose subject happens to end the same
            // way; a message with neither is dropped.
            if (!e.childText("body") && subject.size() > 11 && subject.ends_with("/expansion7"))
                answerHistory(out, from, rooms[roomId], subject);
            else if (e.childText("body")) numberAndEcho(out, e, rooms[roomId]);
        } else if (e.name() == "message" && to == groupDomain) {
            // The students' to-less requests.
            if (type == "expansion6") answerGroupList(out, from);
            if (type == "expansion5") answerQueued(out, from);
        }
    }

    // Everyone who asks gets all the groups, with the sample student's nick as "username", whoever
    // is asking.
    void answerGroupList(chatserver::Component& out, const std::string& to) {
        nlohmann::json list = nlohmann::json::array();
        for (const Group& g : groups())
            list.push_back({{"roomId", std::to_string(g.id)},
                            {"roomName", g.name},
                            {"username", kStudent.nick},
                            {"btype", std::to_string(g.btype)}});
        xmpp::Element m("message");
        m.setAttribute("type", "expansion6");
        m.setAttribute("from", groupDomain);
        m.setAttribute("to", to);
        m.addChild(xmpp::Element("body", list.dump()));
        out.send(m);
    }

    // What waits for the sample student goes out once; later requests, and anyone else's
    // (a classmate's), find nothing.
    void answerQueued(chatserver::Component& out, const std::string& to) {
        // The resource is cut off, so a second device or a new login of the student counts as the
        // same account.
        const std::string bare = to.substr(0, to.find('/'));
        // The address is compared first, so only the student's is ever inserted. The insert
        // succeeds the first time and fails after that. Both other cases still get an empty batch,
        // so the request is not left without an answer.
        if (bare != std::string(kStudent.umcid) + "@" + domain || !delivered.insert(bare).second) {
            sendBatch(out, "expansion5", to, {});
            return;
        }
        const fnd::WallTime now = fnd::Clock::current().now();
        std::vector<xmpp::Element> stanzas;
        int n = 0;
        for (const Private& p : queuedPrivate()) {
            xmpp::Element m("message");
            const std::string id = "school-private-" + std::to_string(++n);
            m.setAttribute("type", "chat");
            m.setAttribute("id", id);
            m.setAttribute("from", std::string(p.who.umcid) + "@" + domain + "/school");
            // The inner messages name the bare address, while the batch around them goes to the
            // full address that asked.
            m.setAttribute("to", bare);
            m.addChild(xmpp::Element("subject", nameOf(p.who) + "/" + id));
            m.addChild(xmpp::Element("body", p.text));
            m.addChild(xmpp::Element("createDate", sendTime(now - std::chrono::minutes(p.minutesAgo))));
            stanzas.push_back(m);
        }
        for (const Group& g : groups()) {
            if (!g.queued) continue;
            // Read from the room and not from the table, so messages sent to it before this
            // request are included. With the table's data alone the batch holds 2 private messages
            // and 12 of the class group.
            const Room& room = rooms[g.id];
            for (std::size_t i = 1; i <= room.lines.size(); ++i) stanzas.push_back(roomMessage(room, i, true));
        }
        sendBatch(out, "expansion5", to, stanzas);
    }

    // "<group>/<start>/<count>/expansion7": the latest `count` (start 0), `count` from
    // `start` on, or (a negative count) those below `start`.
    void answerHistory(chatserver::Component& out, const std::string& to, const Room& room,
                       const std::string& subject) {
        // In "21300/0/10/expansion7" the three slashes enclose the start, 0, and the count, 10.
        // The group's number is not read, since the room was already found from the address.
        const auto firstSlash = subject.find('/');
        const auto secondSlash = subject.find('/', firstSlash + 1);
        const auto thirdSlash = subject.find('/', secondSlash + 1);
        const long start = std::atol(subject.substr(firstSlash + 1, secondSlash - firstSlash - 1).c_str());
        const long count = std::atol(subject.substr(secondSlash + 1, thirdSlash - secondSlash - 1).c_str());
        const long last = static_cast<long>(room.lines.size());
        long from = 1, until = last;  // numbers, inclusive
        if (start <= 0) {
            // With 12 lines and a count of 10 this gives the numbers 3 to 12. A count larger than
            // the history begins at 1.
            from = std::max(1L, last - count + 1);
        } else if (count > 0) {
            from = start;
            until = std::min(last, start + count - 1);
        } else {
            // The page before the one above: start 3 and count -10 give max(1, -7) = 1 to min(12,
            // 2) = 2. A count of 0 ends below its start and so gives nothing.
            from = std::max(1L, start + count);
            until = std::min(last, start - 1);
        }
        std::vector<xmpp::Element> stanzas;
        // A range that ends before it begins, such as a start past the last number, sends an empty
        // batch.
        for (long n = from; n <= until; ++n) stanzas.push_back(roomMessage(room, static_cast<std::size_t>(n), true));
        sendBatch(out, "expansion7", to, stanzas);
    }

    // A student's message to a room gets the room's next number and comes back to its sender.
    void numberAndEcho(chatserver::Component& out, const xmpp::Element& e, Room& room) {
        const std::string from = e.attributeValue("from");
        const std::string subject = e.childText("subject").value_or("");
        // The sender's id comes from the address and the nick from the subject's part before the
        // first '/'. The client's own message id is kept, so the echo carries the id the client
        // sent.
        room.lines.push_back(Line{leadingDigits(from), subject.substr(0, subject.find('/')), e.attributeValue("id"),
                                  e.childText("body").value_or(""), fnd::Clock::current().now()});
        // The line must be appended first: the new size is its number. After 12 lines the next
        // message is number 13.
        xmpp::Element echo = roomMessage(room, room.lines.size(), false);
        echo.setAttribute("to", from);
        out.send(echo);
    }

    void answerMembers(chatserver::Component& out, const xmpp::Element& iq, int roomId) {
        xmpp::Element r("iq");
        r.setAttribute("type", "result");
        // An iq answer has to repeat the request's id, by which the sender matches the two.
        r.setAttribute("id", iq.attributeValue("id"));
        r.setAttribute("from", roomAddress(roomId));
        r.setAttribute("to", iq.attributeValue("from"));
        xmpp::Element& q = r.addChild(xmpp::Element("query"));
        q.setAttribute("xmlns", xmpp::kNamespaceMucAdmin);
        for (const Group& g : groups()) {
            if (g.id != roomId) continue;
            for (const Person& p : g.members)
                q.addChild(xmpp::Element("item"))
                    .setAttribute("affiliation", "member")
                    .setAttribute("jid", std::string(p.umcid) + "@" + domain)
                    .setAttribute("nick", nameOf(p));
        }
        out.send(r);
    }

    std::string domain, groupDomain;
    std::map<int, Room> rooms;
    // Bare addresses whose queue has been sent. Kept in memory only, so a newly built school sends
    // the queue again.
    std::set<std::string> delivered;
    std::unique_ptr<chatserver::Component> component;  // last: its thread stops first, while the rest is there
};

SchoolChat::SchoolChat(const chatserver::ProsodyServer& server) : state_(std::make_unique<State>(server)) {}

// Defined here, where State is complete; the header only declares it, and unique_ptr needs the
// full type to delete it.
SchoolChat::~SchoolChat() = default;

bool SchoolChat::waitConnected(double seconds) { return state_->component->waitConnected(seconds); }

std::vector<std::string> SchoolChat::userIds() {
    // The set drops the repeats, as most people are in several groups, and sorts as text: "345" to
    // "349", then "5101", "5103" and "9001".
    std::set<std::string> ids;
    for (const Group& g : groups())
        for (const Person& p : g.members) ids.insert(p.umcid);
    for (const Private& p : queuedPrivate()) ids.insert(p.who.umcid);
    return {ids.begin(), ids.end()};
}

}  // namespace localschool

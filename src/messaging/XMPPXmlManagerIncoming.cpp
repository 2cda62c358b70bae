// The handlers of what the chat server sends, and the unsent-message check.
#include <cmath>
#include <deque>
#include <memory>
#include <string_view>
#include <type_traits>

#include "common/Notifications.h"
#include "common/StringBuilder.h"
#include "messaging/ChatSettings.h"
#include "messaging/XMPPSession.h"
#include "messaging/XMPPXmlManager.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/Utf8.h"
#include "platform/ui/Application.h"
#include "platform/xmpp/Stanza.h"
#include "store/DBManager.h"
#include "store/SessionStore.h"
#include "store/SqliteConnection.h"
#include "store/StoreStatement.h"
#include "store/records/GroupMemberXMPP.h"
#include "store/records/GroupXMPP.h"
#include "store/records/SchoolNotifyXMPP.h"

using fnd::Value;
using fnd::ValueMap;
using xmpp::Element;

namespace {

// The student the chat works for now (0 without one).
std::int64_t ownUmcid() {
    const auto user = XMPPSession::currentUser();
    return user ? user->umcid : 0;
}

std::int64_t integerOf(const std::string& text) { return fnd::leadingInteger(text); }

// A JSON member as text: texts as they are, numbers and booleans written out, anything
// else unset.
std::optional<std::string> textOf(const Value& v) {
    if (const std::string* s = v.text()) return *s;
    if (v.isInteger() || v.isBoolean()) return std::to_string(*v.integer());
    if (v.isReal()) {
        const double d = *v.real();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
            return std::to_string(static_cast<long long>(d));
        return fnd::toJson(v);
    }
    return std::nullopt;
}

// Whether text begins with a number (what integerOf reads from it).
bool namesANumber(std::string_view text) {
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string_view::npos) return false;
    if (text[at] == '-' || text[at] == '+') ++at;
    return at < text.size() && text[at] >= '0' && text[at] <= '9';
}

std::string bodyOf(const Element& message) { return message.childText("body").value_or(""); }

// The server's JSON: a lone surrogate's escape (half an emoji the server cut) reads as
// U+FFFD, as a character that is no UTF-8 does in its XML, and costs no other item.
std::optional<Value> jsonBody(const Element& message) {
    return fnd::parseJson(bodyOf(message), nullptr, fnd::LoneSurrogates::Replace);
}

std::optional<fnd::ValueList> jsonArrayBody(const Element& message) {
    auto parsed = jsonBody(message);
    if (!parsed || !parsed->isList()) return std::nullopt;
    return std::move(parsed->mutableList());
}

// Age in seconds of a stored time text; 0 when it does not parse.
double ageOf(const std::optional<std::string>& sendtime) {
    if (!sendtime) return 0;
    thread_local const fnd::DateFormatter parser(XMPPXmlManager::kTimeFormat, "en_US_POSIX");
    const auto t = parser.parse(*sendtime);
    if (!t) return 0;
    // In seconds: two instants near the clock's opposite ends are further apart than it holds.
    return fnd::secondsSince1970(fnd::Clock::current().now()) - fnd::secondsSince1970(*t);
}

DBManager& store() { return *DBManager::sharedInstance(); }

using Fate = XMPPXmlManager::Fate;
using Handled = XMPPXmlManager::Handled;

// How a handler's store steps ended: committed, or not, and then whether they would fail
// again at every delivery.
enum class Written { Committed, Later, Never };

// The store steps of one handler as one transaction, so that a crash never leaves half of
// them (half a group list, a message without its conversation entry). The steps run on the
// store's queue: they only read and write the store; sends and notifications come after.
// Steps that answer false, or in which a statement failed, are rolled back; the store says
// whether such a failure would come again (SqliteFailures::lastRecurs).
template <typename Steps>
Written inOneTransaction(Steps steps) {
    DBManager& db = store();
    bool recurs = false;
    const bool committed = db.inTransaction([&](SqliteConnection& connection) {
        const std::uint64_t failures = connection.failures().count;
        bool done = true;
        if constexpr (std::is_same_v<decltype(steps(db)), bool>) {
            done = steps(db);
        } else {
            steps(db);
        }
        if (connection.failures().count == failures) return done;
        recurs = connection.failures().lastRecurs();
        return false;
    });
    if (committed) return Written::Committed;
    return recurs ? Written::Never : Written::Later;
}

// The same for work that runs on after the turn that started it: nothing once its session
// has ended.
template <typename Steps>
void inOneTransaction(const SessionToken& session, Steps steps) {
    // Held to the end: work on the pool keeps the store it began with, closed or not.
    SessionStore(DBManager::sharedInstance(), session).inTransaction([&](DBManager& db) {
        steps(db);
        return true;
    });
}

// The own-echo test of group messages: the subject has exactly two parts and a stored
// message of the group has the second as its dataid.
bool isOwnGroupEcho(const Element& message) {
    const auto subject = fnd::split(message.childText("subject").value_or(""), "/");
    const std::int64_t groupid = integerOf(message.attributeValue("from"));
    return subject.size() == 2 && !store().queryGroupMessageByGroupidDataid(groupid, subject[1]).empty();
}

// A createDate as the store writes times: exactly "yyyy-MM-dd HH:mm:ss", a day and time of
// the calendar, within what the sort key holds. Read the same in every zone: a wall time
// that the device's zone skips or repeats is taken as it is written.
bool isStoredTimeForm(const std::string& text) { return XMPPXmlManager::timeOrderOf(text) != 0; }

// When a one-to-one message was sent: its createDate in the store's form, else its delay
// stamp, else now, as the store writes it; the time the message names itself, as a derived
// id hashes it: a createDate as the sender wrote it, which the message keeps when the server
// sends it again (with a stamp), else a stamp by its instant (UTC), so that a change of the
// device's zone or of daylight saving between two deliveries keeps the id; none for a
// message that names neither; and whether it carries a delay stamp, which the server adds
// to what it kept.
struct SendTime {
    std::string stored;
    std::optional<std::string> named;
    bool stamped = false;
};
SendTime headlineSendTime(const Element& message) {
    const std::string created = message.childText("createDate").value_or("");
    thread_local const fnd::DateFormatter local(XMPPXmlManager::kTimeFormat, "en_US_POSIX");
    thread_local const fnd::DateFormatter utc(XMPPXmlManager::kTimeFormat, "en_US_POSIX", "UTC");
    const auto stamp = xmpp::delayedDeliveryTime(message);
    SendTime sent{local.format(stamp.value_or(fnd::Clock::current().now())), std::nullopt, stamp.has_value()};
    if (isStoredTimeForm(created)) sent.stored = created;
    if (!created.empty()) sent.named = created;
    else if (stamp) sent.named = utc.format(*stamp) + "Z";
    return sent;
}

// The id of a message that names none, made of its sender, the time it names, its subject
// and its text: the server's offline store sends it again with that time (its stamp, or the
// school's createDate), so it is known again. A message that came as it was written may say
// the same words in the same second as one before it: it takes the next free copy's id
// (messageCopyId).
std::string derivedMessageId(std::int64_t sender, const std::string& named, const std::string& subject,
                             const std::string& text) {
    return StringBuilder::md5(std::to_string(sender) + "\n" + named + "\n" + std::to_string(subject.size()) + "\n" +
                              subject + "\n" + text);
}

// The id of the copy-th message alike (from 1, which is the derived id itself).
std::string messageCopyId(const std::string& derived, int copy) {
    return copy == 1 ? derived : derived + "-" + std::to_string(copy);
}

// A conversation entry starts with no unread message; the one that made it counts.
void countUnread(DBManager& db, std::int64_t own, std::int64_t toumcid, std::int64_t type) {
    db.updateRecentContactTypeIsNewMessage({.toumcid = toumcid, .umcid = own}, type, true);
}

}  // namespace

// ---------------------------------------------------------------- school notification

XMPPXmlManager::Handled XMPPXmlManager::receiveShoolNotify(const Element& message) {
    const std::string from = message.attributeValue("from");
    if (!ChatSettings::isTrustedSender(from)) {
        drop("chat: dropped a school notice from " + fnd::shownInLog(from) + ": not the school's server");
        return {Fate::Dropped};
    }
    const auto parsed = jsonBody(message);
    if (!parsed || !parsed->isMap()) {
        dropUnreadable("a school notice", message, "its body is not a JSON object");
        return {Fate::Dropped};
    }
    const Value& json = *parsed;
    SchoolNotifyXMPP n;
    n.conid = fnd::leadingInteger(json["conid"]);
    n.content = textOf(json["content"]);
    n.sendtime = textOf(json["sendtime"]);
    n.phoneno = textOf(json["phoneno"]);
    n.spno = textOf(json["spno"]);
    n.spname = textOf(json["spname"]);
    n.begintime = textOf(json["begintime"]);
    n.endtime = textOf(json["endtime"]);
    n.classroom = textOf(json["classroom"]);
    n.source = textOf(json["source"]);
    n.host = textOf(json["host"]);
    n.answerif = textOf(json["answerif"]);
    n.title = textOf(json["title"]);
    n.answerinfo = textOf(json["answerinfo"]);
    n.media = textOf(json["media"]);
    n.path = textOf(json["path"]);
    n.replycontent = textOf(json["replycontent"]);
    n.msgtype = fnd::leadingInteger(json["msgType"]);
    n.multif = fnd::leadingInteger(json["multif"]);
    n.expire = fnd::leadingInteger(json["expire"]);
    n.state = fnd::leadingInteger(json["state"]);
    n.type = fnd::leadingInteger(json["type"]);
    n.umcid = ownUmcid();
    // The server sends a notice again until its receipt comes: one the student has (its id
    // and kind) is answered again, and neither stored again nor announced as new. The look
    // and the insert are one transaction on the store's queue: no copy comes between them.
    bool stored = false;
    const Written written = inOneTransaction([&](DBManager& db) {
        if (db.hasSchoolNotify(n)) return true;
        stored = db.insertSchoolNotifyTable(n);
        return stored;
    });
    // Unanswered, the server sends it again.
    if (written != Written::Committed)
        return notStored(written == Written::Never, "a school notice from " + fnd::shownInLog(from));
    if (stored) {
        if (auto session = XMPPSession::current())
            if (auto holder = session->sessionHolder()) holder->schoolNoticeArrived();
        postOnMain(notification::kReceiveSchoolNotify);
    }
    sendSchoolReceipt(*n.conid);
    return {Fate::Stored, stored};
}

// ---------------------------------------------------------------- one-to-one

XMPPXmlManager::Handled XMPPXmlManager::receiveHeadlineMsg(const Element& message, Delivery* delivery) {
    // A chat state (typing, paused, gone) comes without a body: nothing to keep.
    const Element* body = message.child("body");
    if (!body) return {Fate::Dropped};
    const std::string from = message.attributeValue("from");
    const std::string to = message.attributeValue("to");
    const auto sender = userIdOf(from);
    const auto receiver = userIdOf(to);
    const std::int64_t own = ownUmcid();
    if (!sender || !receiver || *receiver != own || own == 0) {
        drop("chat: dropped a one-to-one message from " + fnd::shownInLog(from) + " to " + fnd::shownInLog(to) +
             ": not from a user of the chat domain to the student");
        return {Fate::Dropped};
    }
    // The student's own messages are stored when sent, never as received.
    if (*sender == own) {
        drop("chat: dropped a one-to-one message from " + fnd::shownInLog(from) + ": the student's own address");
        return {Fate::Dropped};
    }
    // The protocol's subject is "name/id", always sent under that same stanza id. Any other
    // subject is a topic that names neither, with or without a "/" ("Re: 3/4"), also one
    // without a stanza id: read as a name and id, every later topic ending in the same
    // "/4" would pass for this message sent again and be lost. Without the protocol's id,
    // the stanza's own id tells the message from the same one sent again, and without
    // that, what it says under which subject and the time it names (derivedMessageId).
    const std::string subject = message.childText("subject").value_or("");
    const std::string stanzaId = message.attributeValue("id");
    const auto slash = subject.rfind('/');
    const bool named = slash != std::string::npos && !stanzaId.empty() &&
                       stanzaId == std::string_view(subject).substr(slash + 1);
    const std::string name = named ? subject.substr(0, subject.find('/')) : std::string();
    std::string msgid = named ? subject.substr(slash + 1) : std::string();
    const SendTime sent = headlineSendTime(message);
    const std::string& sendtime = sent.stored;
    if (msgid.empty()) msgid = stanzaId;
    // Without an id, one of the client's making. What the server kept (its stamp, a batch)
    // may come again: the copies alike before it in this delivery number it, so the same
    // delivery again makes the same ids. What came as it was written is a new message,
    // however alike: the first copy's id no message from its sender has yet.
    std::optional<std::string> derived;
    int copy = 1;
    const bool kept = sent.stamped || (delivery && delivery->kept);
    if (msgid.empty() && sent.named) {
        derived = derivedMessageId(*sender, *sent.named, subject, body->text());
        if (kept && delivery) copy = ++delivery->copies[*derived];
    } else if (msgid.empty()) {
        msgid = xmpp::newMessageId();
    }

    HeadLineXMPP h;
    h.umcidsender = *sender;
    h.umcid = *receiver;
    h.msgid = msgid;
    h.username = name.empty() ? std::string(kStrangerName) : name;
    h.content = body->text();
    h.headLineState = 1;
    h.sendtime = sendtime;
    h.timeOrder = timeOrderOf(sendtime);
    h.sendOrReceive = 0;

    bool stored = false;
    const Written written = inOneTransaction([&](DBManager& db) {
        if (derived) {
            msgid = messageCopyId(*derived, copy);
            if (!kept)
                while (db.hasHeadLineMsgFromTo(msgid, h.umcidsender, h.umcid)) msgid = messageCopyId(*derived, ++copy);
            h.msgid = msgid;
        }
        if (db.hasHeadLineMsgFromTo(msgid, h.umcidsender, h.umcid)) return true;
        db.insertHeadLineNewToumcid(h.umcid, h.umcidsender);
        db.setGroupMemberLastMsgUmcid(h.content, h.umcidsender);
        if (!db.insertHeadLineMsgTable(h)) return false;
        stored = true;
        if (!db.queryRecentContactIsExistUmcidType(h.umcidsender, own, kRecentTypeHeadline).empty()) {
            db.updateRecentContactTypeIsNewMessage(
                {.toumcid = h.umcidsender, .umcid = own, .content = *h.content, .sendtime = sendtime},
                kRecentTypeHeadline, true);
        } else {
            db.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(h.umcidsender, h.content, h.username,
                                                                            sendtime, own, kRecentTypeHeadline,
                                                                            kRecentBTypeNew, std::nullopt);
            countUnread(db, own, h.umcidsender, kRecentTypeHeadline);
        }
        return true;
    });
    // Unanswered, the server sends it again.
    if (written != Written::Committed)
        return notStored(written == Written::Never, "a one-to-one message from " + fnd::shownInLog(from));
    // Also for a message already stored: the server sends again what it had no receipt for.
    sendNormalReceiptUmcidTo(msgid, to);
    if (!stored) return {Fate::Stored};
    postOnMain(notification::kReceiveHeadlineMsg);
    return {Fate::Stored, true};
}

XMPPXmlManager::Handled XMPPXmlManager::receiveHeadlineReceipt(const Element& message) {
    const std::string msgid = bodyOf(message);
    const std::string sendtime = now();
    Handled handled;
    if (!msgid.empty()) {
        const std::int64_t own = ownUmcid();
        const Written written = inOneTransaction([&](DBManager& db) {
            if (db.queryHeadLineByMsgID(msgid).empty()) return;
            db.updateHeadLineMsg(
                {.msgid = msgid, .umcid = own, .sendtime = sendtime, .headLineState = 1, .sendOrReceive = 1});
        });
        if (written != Written::Committed)
            handled = notStored(written == Written::Never,
                                "a receipt from " + fnd::shownInLog(message.attributeValue("from")));
    }
    postOnMain(notification::kReceiveGroupNormal);
    return handled;
}

// ---------------------------------------------------------------- groups

XMPPXmlManager::Handled XMPPXmlManager::receiveGroupChat(const Element& message) {
    if (notFromARoom(message)) return {Fate::Dropped};
    if (isOwnGroupEcho(message)) return receiveGroupNormal(message);
    // Without an id it is nothing to keep.
    if (message.attributeValue("id").empty()) return {Fate::Dropped};
    const Handled handled = receiveGroupMsg(message);
    if (handled.sound) playMsgSound();
    return handled;
}

XMPPXmlManager::Handled XMPPXmlManager::receiveGroupMsg(const Element& message) {
    if (notFromARoom(message)) return {Fate::Dropped};
    const std::string sendtime = delayedSendTime(message).value_or(now());
    const auto subject = fnd::split(message.childText("subject").value_or(""), "/");
    // Ignored, as the protocol has it; its type still plays the sound.
    if (subject.size() != 2) return {Fate::Dropped, true};
    const auto from = fnd::split(message.attributeValue("from"), "/");
    if (from.size() < 4) return {Fate::Dropped, true};
    // A room's (notFromARoom): it names who spoke in its own address.
    const auto room = roomIdOf(from[0]);
    // Without its id, its number in the room or its sender a message can be neither told
    // apart nor shown.
    if (subject[1].empty() || from.back().empty() || !namesANumber(from[2])) {
        drop("chat: dropped a group message from " + fnd::shownInLog(message.attributeValue("from")) +
             ": it names no message id, number or sender");
        return {Fate::Dropped};
    }
    // The student's own message (one sent before this login, back in a history) only in an
    // address of exactly its parts: a member's name holding "/" shifts the parts, and could
    // put the student's id where the sender's stands.
    const std::int64_t own = ownUmcid();
    const bool ownMessage = own != 0 && from.size() == 4 && from[2] == std::to_string(own);
    if (!ownMessage && own != 0 && integerOf(from[2]) == own) {
        drop("chat: dropped a group message from " + fnd::shownInLog(message.attributeValue("from")) +
             ": a member passing as the student");
        return {Fate::Dropped};
    }

    GroupMsgXMPP g;
    g.groupid = *room;
    g.senderName = from[1];
    g.senderid = integerOf(from[2]);
    g.dataid = from.back();
    g.msgid = subject[1];
    g.sendtime = sendtime;
    g.groupMsgState = 1;
    g.msgState = 1;
    g.sendOrReceive = ownMessage ? 1 : 0;
    g.content = bodyOf(message);
    if (!sendtime.empty()) g.timeOrder = timeOrderOf(sendtime);

    enum class Outcome { OwnEcho, Duplicate, Stored, StoredForANewGroup } outcome = Outcome::Duplicate;
    const Written written = inOneTransaction([&](DBManager& db) {
        if (!db.queryGroupMessageByGroupidDataid(g.groupid, subject[1]).empty()) {
            outcome = Outcome::OwnEcho;
            return;
        }
        if (!db.queryGroupMessageByGroupidDataid(g.groupid, from.back()).empty()) return;
        db.insertGroupMsgTable(g);
        db.insertGroupMsgNewGroupid(own, g.groupid);
        if (!db.queryRecentContactIsExistUmcidType(g.groupid, own, kRecentTypeGroup).empty()) {
            db.updateRecentContactTypeIsNewMessage({.toumcid = g.groupid,
                                                    .umcid = own,
                                                    .content = *g.senderName + " : " + *g.content,
                                                    .sendtime = sendtime},
                                                   kRecentTypeGroup, true);
            outcome = Outcome::Stored;
        } else {
            db.insertRecentContactContentNameSendtimeUmcidTypeBTypeNickName(
                g.groupid, g.content, std::string(kNewGroupName), sendtime, own, kRecentTypeGroup, kRecentBTypeNew,
                std::nullopt);
            countUnread(db, own, g.groupid, kRecentTypeGroup);
            outcome = Outcome::StoredForANewGroup;
        }
    });
    if (written != Written::Committed)
        return notStored(written == Written::Never,
                         "a group message from " + fnd::shownInLog(message.attributeValue("from")));
    if (outcome == Outcome::OwnEcho) return {receiveGroupNormal(message).fate, true};
    if (outcome == Outcome::Duplicate) return {Fate::Stored, true};
    if (outcome == Outcome::StoredForANewGroup) getGroupList();
    postOnMain(notification::kReceiveGroupMsg);
    return {Fate::Stored, true};
}

XMPPXmlManager::Handled XMPPXmlManager::receiveGroupNormal(const Element& message) {
    if (message.attributeValue("id").empty()) return {Fate::Dropped};
    const auto subject = fnd::split(message.childText("subject").value_or(""), "/");
    const std::string msgid = subject.size() == 2 ? subject[1] : std::string();
    const auto from = fnd::split(message.attributeValue("from"), "/");
    const auto room = roomIdOf(from.front());
    if (!room) {
        drop("chat: dropped a group message from " + fnd::shownInLog(message.attributeValue("from")) +
             ": not from a room of the group domain");
        return {Fate::Dropped};
    }
    thread_local const fnd::DateFormatter order(kTimeOrderFormat, "en_US_POSIX");
    const Written written = inOneTransaction([&](DBManager& db) {
        db.updategroupMsg({.groupid = *room,
                           .msgid = msgid,
                           .dataid = from.back(),
                           .sendtime = now(),
                           .timeOrder = std::strtod(order.format(fnd::Clock::current().now()).c_str(), nullptr),
                           .groupMsgState = 1,
                           .msgState = 1});
    });
    postOnMain(notification::kReceiveGroupNormal);
    if (written != Written::Committed)
        return notStored(written == Written::Never,
                         "a group message from " + fnd::shownInLog(message.attributeValue("from")));
    return {};
}

XMPPXmlManager::Handled XMPPXmlManager::receiveGroupList(const Element& message) {
    // Parsed before anything is replaced: a damaged list must not wipe the stored groups.
    // The screens waiting for the list are told all the same.
    const auto list = jsonArrayBody(message);
    if (!list) {
        dropUnreadable("the group list", message, "its body is not a JSON array; the groups are kept");
        postOnMain(notification::kGetGroupListOver);
        return {Fate::Dropped};
    }
    std::vector<GroupXMPP> groups;
    for (const Value& item : *list) {
        if (!item.isMap()) continue;
        GroupXMPP g;
        g.groupname = textOf(item["roomName"]);
        g.btype = fnd::leadingInteger(item["btype"]);
        g.groupid = static_cast<std::int32_t>(fnd::leadingInteger(item["roomId"]));
        g.myNickName = textOf(item["username"]);
        groups.push_back(std::move(g));
    }
    const std::int64_t own = ownUmcid();
    const Written written = inOneTransaction([&](DBManager& db) { db.replaceGroupListUmcid(groups, own); });
    postOnMain(notification::kGetGroupListOver);
    if (written != Written::Committed)
        return notStored(written == Written::Never,
                         "the group list from " + fnd::shownInLog(message.attributeValue("from")));
    return {};
}

void XMPPXmlManager::receiveGroupMember(const Element& iq) {
    const Element* query = iq.child("query", xmpp::kNamespaceMucAdmin);
    if (!query) return;
    // Only a room's answer to our request: a result from an address on the group domain.
    const std::string from = iq.attributeValue("from");
    const std::string bare = from.substr(0, from.find('/'));
    const auto at = bare.find('@');
    if (iq.attributeValue("type") != "result" || at == std::string::npos || at == 0 ||
        bare.substr(at + 1) != ChatSettings::groupDomain()) {
        fnd::Log::line("member list dropped: not a room's result (" + fnd::shownInLog(from) + ")");
        return;
    }
    const std::int64_t groupid = integerOf(bare);
    std::vector<std::pair<std::string, std::string>> items;
    for (const Element* item : query->childrenNamed("item"))
        items.emplace_back(item->attributeValue("jid"), item->attributeValue("nick"));
    const auto user = XMPPSession::currentUser();
    const std::int64_t own = user ? user->umcid : 0;
    const SessionToken session = user ? user->session : SessionToken();
    fnd::globalQueue().async([groupid, items = std::move(items), own, session] {
        // An item without an address ends the list: the members stored so far stay, and
        // nothing is announced.
        bool complete = true;
        inOneTransaction(session, [&](DBManager& db) {
            db.deleteGroupMember(groupid);
            for (const auto& [jid, nick] : items) {
                if (jid.empty()) {
                    complete = false;
                    return;
                }
                GroupMemberXMPP member;
                member.umcid = integerOf(jid);
                member.cname = nick;
                member.groupid = groupid;
                if (member.umcid != own) db.insertGroupMemberTable(member);
            }
        });
        if (!complete) return;
        fnd::mainQueue().sync([] {
            ui::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
            fnd::NotificationCenter::defaultCenter().post(notification::kGetGroupMemberOver);
        });
    });
}

// ---------------------------------------------------------------- batches

// A batch handled in steps: each step stores up to kBatchStep of its messages in one
// transaction, sends what they answer once that is committed, and leaves the main loop a
// turn before the next.
struct BatchSteps {
    struct Item {
        std::string stanza;  // the XML text of one message
        bool history;        // of a group's history: only group and one-to-one messages count
    };

    std::deque<Item> items;
    std::size_t size = 0;
    std::size_t unreadable = 0;
    SessionToken session;  // of the student it came for
    bool history = false;  // a history answer
    bool done = false;
    bool stored = true;  // no message so far left for later (Fate::Later), every step committed
    XMPPXmlManager::Coalesced coalesced;
    XMPPXmlManager::Delivery delivery{.kept = true, .copies = {}};
    std::function<void(bool)> whenDone;

    // The batches whose steps are still to come (main thread), for an orderly end to finish.
    static std::vector<std::shared_ptr<BatchSteps>>& running() {
        static std::vector<std::shared_ptr<BatchSteps>> batches;
        return batches;
    }

    // Puts the items of a batch's body first in `out` and says how many; nullopt (nothing to
    // do) when there is no body ("expansion7Message" posted) or it is no JSON array.
    static std::optional<std::size_t> itemsOf(const Element& message, bool history, std::deque<Item>& out) {
        if (!message.child("body")) {
            XMPPXmlManager::postOnMain(notification::kExpansion7Message);
            return std::nullopt;
        }
        const auto list = jsonArrayBody(message);
        if (!list) {
            // Said, never taken for a batch stored: its messages are lost to the student.
            XMPPXmlManager::dropUnreadable(history ? "a history batch" : "an offline batch", message,
                                           "its body is not a JSON array");
            return std::nullopt;
        }
        std::vector<Item> found;
        found.reserve(list->size());
        for (const Value& item : *list) {
            const std::string* text = item["stanza"].text();
            found.push_back({text ? *text : std::string(), history});
        }
        out.insert(out.begin(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
        return found.size();
    }

    static void start(const Element& message, bool history, std::function<void(bool)> whenDone) {
        auto run = std::make_shared<BatchSteps>();
        run->whenDone = std::move(whenDone);
        run->history = history;
        const auto user = XMPPSession::currentUser();
        run->session = user ? user->session : SessionToken();
        const auto size = itemsOf(message, history, run->items);
        if (!size) {
            if (run->whenDone) run->whenDone(true);
            return;
        }
        run->size = *size;
        fnd::Log::line(std::string("chat: ") + (history ? "history" : "offline") + " batch of " +
                       std::to_string(run->size) + " messages");
        running().push_back(run);
        step(run);
    }

    // The steps from here on; at an orderly end all of them at once, as long as its time allows.
    static void step(const std::shared_ptr<BatchSteps>& run) {
        while (!run->done) {
            if (!run->session.current()) {
                fnd::Log::line("chat: batch stopped, " + std::to_string(run->items.size()) +
                               " messages not stored: the student logged out");
                run->items.clear();
                run->stored = false;
                run->end();
                return;
            }
            const auto& ending = XMPPXmlManager::endingBy_;
            if (ending && fnd::Clock::current().monotonic() >= *ending) {
                XMPPXmlManager::leftAtEnd_ += run->items.size();
                run->items.clear();
                run->stored = false;
                run->end();
                return;
            }
            runOne(*run);
            if (run->items.empty()) {
                run->finish();
                return;
            }
            if (!ending) {
                fnd::mainQueue().async([run] { step(run); });
                return;
            }
        }
    }

    // One step: up to kBatchStep messages in one transaction, then what they answer.
    static void runOne(BatchSteps& batch) {
        BatchSteps* const run = &batch;
        std::size_t handled = 0;
        bool committed = false;
        {
            struct Coalescing {
                XMPPXmlManager::Coalesced* outer;
                explicit Coalescing(XMPPXmlManager::Coalesced& c) : outer(XMPPXmlManager::coalescing_) {
                    XMPPXmlManager::coalescing_ = &c;
                }
                ~Coalescing() { XMPPXmlManager::coalescing_ = outer; }
            } coalescing(run->coalesced);
            // The store's lines of each message would fill the log; the batch says its size.
            fnd::Log::Quiet quiet;
            auto handleSome = [&] {
                for (; handled < XMPPXmlManager::kBatchStep && !run->items.empty(); ++handled) {
                    const Item item = std::move(run->items.front());
                    run->items.pop_front();
                    if (run->handle(item) == XMPPXmlManager::Fate::Later) run->stored = false;
                }
            };
            committed = SessionStore(DBManager::sharedInstance(), run->session).inTransaction([&](DBManager&) {
                handleSome();
                return true;
            });
            // No store to write to: the handlers say so themselves, the batch goes on.
            if (handled == 0 && run->session.current()) handleSome();
        }
        // Receipts and requests go once what they answer is stored.
        const std::vector<Element> sends = std::exchange(run->coalesced.sends, {});
        if (committed || handled == 0) {
            for (const Element& stanza : sends) XMPPXmlManager::send(stanza);
        } else {
            // Unanswered, the server sends them again.
            fnd::Log::line("chat: " + std::to_string(handled) + " messages of a batch could not be stored");
            run->stored = false;
        }
    }

    // No more steps: taken off the running ones, and whoever waits for the batch goes on.
    void end() {
        done = true;
        std::erase_if(running(), [this](const std::shared_ptr<BatchSteps>& r) { return r.get() == this; });
        if (whenDone) whenDone(stored);
    }

    // What became of one message of the batch. It is read as the stream reads its stanzas,
    // within the same bounds (a batch may be many times larger).
    XMPPXmlManager::Fate handle(const Item& item) {
        using M = XMPPXmlManager;
        const auto stanza = Element::parse(item.stanza);
        if (!stanza) {
            ++unreadable;
            return M::Fate::Dropped;
        }
        const std::string type = stanza->attributeValue("type");
        if (item.history) {
            if (type == M::kTypeGroupChat) return M::receiveGroupMsg(*stanza).fate;
            if (M::isOneToOneType(type)) return M::receiveHeadlineMsg(*stanza, &delivery).fate;
            return M::ignoreUnhandled(*stanza).fate;
        }
        if (type == M::kTypeOfflineGroupMsg) return M::receiveGroupMsg(*stanza).fate;
        if (M::isOneToOneType(type)) return M::receiveHeadlineMsg(*stanza, &delivery).fate;
        if (type == M::kTypeGroupChat) return M::receiveGroupChat(*stanza).fate;
        if (type == M::kTypeWebChat) return M::receiveShoolNotify(*stanza).fate;
        if (type == M::kTypePlatform) {
            M::receivePlatform(*stanza);
            return M::Fate::Stored;
        }
        if (type == M::kTypeReceipt) return M::receiveHeadlineReceipt(*stanza).fate;
        if (type == M::kTypeGroupList) return M::receiveGroupList(*stanza).fate;
        if (type == M::kTypeHistory) {
            // A history answer inside: its messages come next, in this batch's steps.
            if (const auto more = itemsOf(*stanza, true, items)) {
                size += *more;
                M::postOnMain(notification::kExpansion7Message);
            }
            return M::Fate::Stored;
        }
        if (type == M::kTypeGroupMsg) {
            const M::Handled handled = M::receiveGroupMsg(*stanza);
            if (handled.sound) M::playMsgSound();
            return handled.fate;
        }
        return M::ignoreUnhandled(*stanza).fate;
    }

    void finish() {
        const std::size_t unread = unreadable + coalesced.unreadable;
        if (unread > 0 || coalesced.dropped > 0 || coalesced.ignored > 0)
            fnd::Log::line("chat: of the batch's " + std::to_string(size) + " messages, " + std::to_string(unread) +
                           " could not be read, " + std::to_string(coalesced.dropped) +
                           " were dropped for their sender or a missing id and " + std::to_string(coalesced.ignored) +
                           " were of a type no handler takes");
        if (coalesced.refused > 0 || coalesced.later > 0)
            fnd::Log::line("chat: of the batch's " + std::to_string(size) + " messages, the store refuses " +
                           std::to_string(coalesced.refused) + " at every delivery (dropped) and could not store " +
                           std::to_string(coalesced.later) + " now (not answered)");
        // At an orderly end nobody is told any more.
        if (XMPPXmlManager::endingBy_) {
            end();
            return;
        }
        // A history answer is announced last, once the rest is.
        bool historyDone = history;
        for (const std::string& name : coalesced.posts) {
            if (name == notification::kExpansion7Message) historyDone = true;
            else fnd::NotificationCenter::defaultCenter().post(name);
        }
        if (coalesced.sound) XMPPXmlManager::playMsgSound();
        if (historyDone) fnd::NotificationCenter::defaultCenter().post(notification::kExpansion7Message);
        end();
    }
};

std::size_t XMPPXmlManager::storeBeforeEnd(fnd::MonoTime deadline, std::deque<Element> messages,
                                           const std::function<bool(const Element&)>& handle,
                                           const std::function<void(bool)>& done) {
    endingBy_ = deadline;
    leftAtEnd_ = 0;
    // What arrived first is stored first: the batches under way, then the messages.
    const auto batches = BatchSteps::running();
    for (const auto& run : batches) BatchSteps::step(run);
    while (!messages.empty()) {
        if (fnd::Clock::current().monotonic() >= deadline) {
            leftAtEnd_ += messages.size();
            break;
        }
        // As a batch's steps: one transaction each, the store's lines held back, and what
        // they answer sent once it is committed. Nothing is announced any more.
        Coalesced coalesced;
        Coalesced* const outer = std::exchange(coalescing_, &coalesced);
        std::vector<bool> handled;
        bool committed = false;
        {
            fnd::Log::Quiet quiet;
            committed = store().inTransaction([&](SqliteConnection&) {
                while (handled.size() < kBatchStep && !messages.empty()) {
                    const Element next = std::move(messages.front());
                    messages.pop_front();
                    handled.push_back(handle(next));
                }
                return true;
            });
        }
        coalescing_ = outer;
        if (committed) {
            for (const Element& stanza : coalesced.sends) send(stanza);
        } else {
            leftAtEnd_ += handled.size();
        }
        for (const bool stored : handled) done(committed && stored);
    }
    endingBy_.reset();
    return std::exchange(leftAtEnd_, 0);
}

void XMPPXmlManager::receiveOfflineMessage2(const Element& message, std::function<void(bool)> whenDone) {
    BatchSteps::start(message, false, std::move(whenDone));
}

void XMPPXmlManager::receiveOfflineMessage(const Element& message, std::function<void(bool)> whenDone) {
    BatchSteps::start(message, true, std::move(whenDone));
}

void XMPPXmlManager::receivePlatform(const Element&) {}

// ---------------------------------------------------------------- unsent-message check

void XMPPXmlManager::checkSendMessageState() {
    const auto user = XMPPSession::currentUser();
    const std::int64_t own = user ? user->umcid : 0;
    DBManager& db = store();
    bool pending = false;

    for (const GroupMsgXMPP& stored : db.queryALLGroupMessage()) {
        GroupMsgXMPP g;
        g.groupid = stored.groupid;
        g.msgid = stored.msgid;
        g.sendtime = stored.sendtime;
        g.content = stored.content;
        g.type = 0;
        g.groupMsgState = 0;
        g.sendOrReceive = 1;
        g.senderid = own;
        g.senderName = user ? user->name : std::nullopt;
        if (ageOf(g.sendtime) > kUnsentThreshold) {
            g.groupMsgState = 2;
            sendGroupMsgFaild(g);
        } else {
            pending = true;
        }
    }

    for (const HeadLineXMPP& stored : db.queryHeadLineOtherLimitOffset(own, own, 100, 0)) {
        if (stored.headLineState != 0 || stored.sendOrReceive != 1) continue;
        HeadLineXMPP h;
        h.umcidsender = own;
        h.umcid = stored.umcid;
        h.msgid = stored.msgid;
        h.content = stored.content;
        h.username = stored.username;
        h.sendOrReceive = 1;
        h.sendtime = stored.sendtime;
        if (ageOf(h.sendtime) > kUnsentThreshold) {
            h.headLineState = 2;
            sendHeadlineMsgFaild(h);
        } else {
            pending = true;
        }
    }

    if (!pending) fnd::UserDefaults::standard().set(kCheckDefaultsKey, Value(false));
    postOnMain(notification::kCheckMessageSendState);
}

void XMPPXmlManager::sendGroupMsgFaild(const GroupMsgXMPP& message) {
    const std::int64_t own = ownUmcid();
    inOneTransaction([&](DBManager& db) {
        // The store marks it failed only while it is still unsent.
        db.updategroupMsg({.groupid = message.groupid, .msgid = message.msgid.value_or(""), .groupMsgState = 2});
        if (!db.queryRecentContactIsExistUmcidType(message.groupid, own, kRecentTypeGroup).empty()) {
            db.updateRecentContactTypeIsNewMessage(
                {.toumcid = message.groupid, .umcid = own, .sendtime = message.sendtime}, kRecentTypeGroup, false);
        }
    });
    postOnMain(notification::kReceiveGroupNormal);
}

void XMPPXmlManager::sendHeadlineMsgFaild(const HeadLineXMPP& message) {
    const std::string msgid = message.msgid.value_or("");
    if (!msgid.empty()) {
        inOneTransaction([&](DBManager& db) {
            if (db.queryHeadLineByMsgID(msgid).empty()) return;
            db.updateHeadLineMsg({.msgid = msgid,
                                  .umcid = message.umcidsender,  // the student's own message
                                  .sendtime = message.sendtime,
                                  .headLineState = message.headLineState,
                                  .sendOrReceive = 1});
            if (!db.queryRecentContactIsExistUmcidType(message.umcid, message.umcidsender, kRecentTypeHeadline)
                     .empty()) {
                db.updateRecentContactTypeIsNewMessage({.toumcid = message.umcid,
                                                        .umcid = message.umcidsender,
                                                        .content = message.content,
                                                        .sendtime = message.sendtime},
                                                       kRecentTypeHeadline, false);
            }
        });
    }
    postOnMain(notification::kRecentChanged);
    postOnMain(notification::kReceiveHeadlineMsg);
}

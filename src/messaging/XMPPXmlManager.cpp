/*
 * Builds the client's outgoing stanzas and hands them to the current session's stream, converts
 * between numeric ids and addresses, and gives the message handlers shared helpers for times,
 * notifications, sound and drop lines. A sender builds an Element and passes it to send(). While
 * coalescing_ is set, main-thread calls to send, postOnMain, playMsgSound and the drop helpers
 * only record into it. The batch code that set it then decides, after its transaction, what goes
 * out or is reported.
 */
#include "messaging/XMPPXmlManager.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "messaging/ChatSettings.h"
#include "messaging/XMPPSession.h"
#include "platform/device/SystemSound.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Utf8.h"
#include "platform/xmpp/Stanza.h"
#include "store/SettingHelper.h"

using xmpp::Element;

namespace {

// The student's user id as decimal text ("" without one).
std::string umcidText() {
    const auto user = XMPPSession::currentUser();
    return user ? std::to_string(user->umcid) : std::string();
}

Element message(const std::string& type) {
    Element m("message");
    m.setAttribute("type", type);
    return m;
}

// Folds ASCII letters only, independent of locale. The length check comes first, so indexing b by
// a's length stays in bounds.
bool sameDomain(std::string_view a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The number before the "@" of an address on `domain` (what follows a "/" aside).
std::optional<std::int64_t> idOnDomain(const std::string& address, const std::string& domain) {
    // Cut at the "/" before looking for "@", so an "@" in the later part cannot pass for the
    // domain separator. Without a "/", find gives npos and the whole address stays.
    const std::string_view bare = std::string_view(address).substr(0, address.find('/'));
    const auto at = bare.find('@');
    if (at == std::string_view::npos || !sameDomain(bare.substr(at + 1), domain)) return std::nullopt;
    std::string_view digits = bare.substr(0, at);
    // A leading minus is accepted, so an address built from a negative id reads back as that id:
    // "-12@<domain>" gives -12.
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
    // Eighteen digits reach at most 999999999999999999, below the 64-bit limit of about 9.22e18,
    // so the loop below cannot overflow.
    if (digits.empty() || digits.size() > 18) return std::nullopt;
    std::int64_t id = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        id = id * 10 + (c - '0');
    }
    return negative ? -id : id;
}

}  // namespace

bool XMPPXmlManager::isOneToOneType(const std::string& type) {
    return type == kTypeChat || type == kTypeNormal || type.empty();
}

// ---------------------------------------------------------------- addresses

std::string XMPPXmlManager::userAddress(std::int64_t umcid) {
    return std::to_string(umcid) + "@" + ChatSettings::domain();
}

std::string XMPPXmlManager::roomAddress(std::int64_t groupid) {
    return std::to_string(groupid) + "@" + ChatSettings::groupDomain();
}

std::string XMPPXmlManager::ownAddress() {
    const std::string id = umcidText();
    // Without a student the result is empty, not a bare "@<domain>".
    return id.empty() ? std::string() : id + "@" + ChatSettings::domain();
}

std::optional<std::int64_t> XMPPXmlManager::userIdOf(const std::string& address) {
    return idOnDomain(address, ChatSettings::domain());
}

std::optional<std::int64_t> XMPPXmlManager::roomIdOf(const std::string& address) {
    return idOnDomain(address, ChatSettings::groupDomain());
}

// ---------------------------------------------------------------- stanzas

Element XMPPXmlManager::platformStanza() {
    const auto user = XMPPSession::currentUser();
    const std::string token = user ? user->deviceToken : std::string();
    fnd::ValueMap body{{"platform", fnd::Value(token)}, {"identity", fnd::Value(kIdentityStudent)}};
    Element m = message(kTypePlatform);
    m.addChild(Element("body", fnd::toJson(fnd::Value(std::move(body)))));
    return m;
}

Element XMPPXmlManager::headlineStanza(const HeadLineXMPP& h) {
    const std::string msgid = h.msgid.value_or("");
    // A negative id changes only the type; the address below keeps its minus sign. Zero counts as
    // an ordinary chat.
    Element m = message(h.umcid < 0 ? kTypeNegative : kTypeChat);
    m.setAttribute("to", userAddress(h.umcid));
    m.setAttribute("id", msgid);
    m.setAttribute("from", ownAddress());
    m.addChild(Element("body", h.content.value_or("")));
    const auto user = XMPPSession::currentUser();
    const std::string name = user ? user->name.value_or("") : std::string();
    // The id stands both here and in the stanza's id attribute because receiveHeadlineMsg trusts
    // the subject's last part only when the two are equal, as in "name/77" with id "77".
    m.addChild(Element("subject", name + "/" + msgid));
    return m;
}

Element XMPPXmlManager::groupStanza(const GroupMsgXMPP& g) {
    const std::string msgid = g.msgid.value_or("");
    Element m = message(g.groupid < 0 ? kTypeNegative : kTypeGroupChat);
    m.setAttribute("to", roomAddress(g.groupid));
    m.setAttribute("id", msgid);
    m.addChild(Element("body", g.content.value_or("")));
    // The group handlers split this at "/" and expect exactly two parts, so the sender's name must
    // not hold a "/" itself.
    m.addChild(Element("subject", g.senderName.value_or("") + "/" + msgid));
    return m;
}

// ---------------------------------------------------------------- senders

void XMPPXmlManager::send(const Element& stanza) {
    // Inside a batch the stanza is copied and held until the step's transaction commits. Sent at
    // once, a receipt could answer a message that is then rolled back, and the server would not
    // send it again.
    if (coalescing_ && fnd::RunLoop::isMainThread()) {
        coalescing_->sends.push_back(stanza);
        return;
    }
    auto session = XMPPSession::current();
    if (!session) return;
    if (auto stream = session->xmppStream()) stream->send(stanza);
}

void XMPPXmlManager::sendPlatform() { send(platformStanza()); }
void XMPPXmlManager::sendLogout() { send(message(kTypeLogout)); }
void XMPPXmlManager::getGroupList() { send(message(kTypeGroupList)); }
void XMPPXmlManager::getOfflineMessage() { send(message(kTypeOffline)); }
void XMPPXmlManager::sendHeadlineMsg(const HeadLineXMPP& message) { send(headlineStanza(message)); }
void XMPPXmlManager::sendGroupMsg(const GroupMsgXMPP& message) { send(groupStanza(message)); }

// To be called only after the notice is committed, since the server repeats a notice until this
// receipt arrives.
void XMPPXmlManager::sendSchoolReceipt(std::int64_t conid) {
    Element m = message(kTypeWebReply);
    m.addChild(Element("body", std::to_string(conid)));
    send(m);
}

void XMPPXmlManager::sendNormalReceiptUmcidTo(const std::string& msgid, const std::string& to) {
    Element m = message(kTypeReceipt);
    m.addChild(Element("body", msgid));
    // The part before the "@" goes into a child element, not the stanza's "to" attribute:
    // "1001@<domain>" gives "1001". Text without an "@" is sent whole.
    m.addChild(Element("to", to.substr(0, to.find('@'))));
    send(m);
}

void XMPPXmlManager::sendGroupHistoryRequest(std::int64_t groupid, const std::string& start, int count) {
    Element m = message(kTypeGroupChat);
    m.setAttribute("id", xmpp::newMessageId());
    m.setAttribute("to", roomAddress(groupid));
    // The whole request is in the subject and there is no body: group 12, start "40", count 20
    // gives "12/40/20/expansion7".
    m.addChild(
        Element("subject", std::to_string(groupid) + "/" + start + "/" + std::to_string(count) + "/" + kTypeHistory));
    send(m);
}

// ---------------------------------------------------------------- helpers

std::string XMPPXmlManager::now() {
    // One formatter per thread, built on first use, so threads share none. The fixed locale keeps
    // the text independent of the device's language and clock settings.
    thread_local const fnd::DateFormatter formatter(kTimeFormat, "en_US_POSIX");
    return formatter.format(fnd::Clock::current().now());
}

std::optional<std::string> XMPPXmlManager::delayedSendTime(const Element& message) {
    const auto stamp = xmpp::delayedDeliveryTime(message);
    if (!stamp) return std::nullopt;
    thread_local const fnd::DateFormatter formatter(kTimeFormat, "en_US_POSIX");
    return formatter.format(*stamp);
}

double XMPPXmlManager::timeOrderOf(const std::string& sendtime) {
    // A mask: each '0' stands for any digit, and every other character must match literally.
    constexpr std::string_view kForm = "0000-00-00 00:00:00";
    if (sendtime.size() != kForm.size()) return 0;
    double digits = 0;
    for (std::size_t i = 0; i < kForm.size(); ++i) {
        const char c = sendtime[i];
        if (kForm[i] != '0') {
            if (c != kForm[i]) return 0;
        } else if (c < '0' || c > '9') {
            return 0;
        } else {
            // "2024-03-05 06:07:08" becomes 20240305060708. Fourteen digits stay below 2^53, so a
            // double holds them exactly and numeric order is time order.
            digits = digits * 10 + (c - '0');
        }
    }
    const auto field = [&](std::size_t at, std::size_t length) {
        int value = 0;
        for (std::size_t i = at; i < at + length; ++i) value = value * 10 + (sendtime[i] - '0');
        return value;
    };
    namespace chr = std::chrono;
    const chr::year_month_day day{chr::year(field(0, 4)), chr::month(static_cast<unsigned>(field(5, 2))),
                                  chr::day(static_cast<unsigned>(field(8, 2)))};
    const int hour = field(11, 2), minute = field(14, 2), second = field(17, 2);
    // The mask lets impossible dates through; ok() stops them: "2023-02-29" gives 0, "2024-02-29"
    // passes. A leap second's 60 is refused too.
    if (!day.ok() || hour > 23 || minute > 59 || second > 59) return 0;
    // Read as if in UTC: in any zone the instant lies within a day of that.
    const double seconds = static_cast<double>(chr::sys_days(day).time_since_epoch().count()) * 86400.0 +
                           hour * 3600.0 + minute * 60.0 + second;
    if (std::fabs(seconds) > fnd::kWallTimeLimitSeconds - 86400.0) return 0;
    // The seconds above serve only the range check. A valid date has month and day of at least 1,
    // so its key is never 0 and 0 can mean failure.
    return digits;
}

void XMPPXmlManager::postOnMain(const std::string& name) {
    if (fnd::RunLoop::isMainThread()) {
        if (coalescing_) {
            auto& posts = coalescing_->posts;
            // Each name is kept once, at its first position, which is the order BatchSteps::finish
            // posts in.
            if (std::find(posts.begin(), posts.end(), name) == posts.end()) posts.push_back(name);
            return;
        }
        fnd::NotificationCenter::defaultCenter().post(name);
        return;
    }
    // The name is captured by value because the caller's string may be gone when the main queue
    // runs this. Observers therefore run after this call returns, whereas on the main thread they
    // run before it does.
    fnd::mainQueue().async([name] { fnd::NotificationCenter::defaultCenter().post(name); });
}

void XMPPXmlManager::playMsgSound() {
    if (coalescing_ && fnd::RunLoop::isMainThread()) {
        coalescing_->sound = true;
        return;
    }
    // The setting is read when the sound is due, so a batch consults it once, at its end.
    if (SettingHelper::sharedInstance()->sound()) device::SystemSound::play(kSoundName, kSoundType);
}

void XMPPXmlManager::drop(const std::string& line) {
    if (coalescing_ && fnd::RunLoop::isMainThread()) {
        ++coalescing_->dropped;
        return;
    }
    fnd::Log::line(line);
}

// The reason goes into the log as given, so callers pass a fixed description and not the body's
// words.
void XMPPXmlManager::dropUnreadable(const std::string& kind, const Element& message, const std::string& why) {
    if (coalescing_ && fnd::RunLoop::isMainThread()) {
        ++coalescing_->unreadable;
        return;
    }
    fnd::Log::line("chat: dropped " + kind + " from " + fnd::shownInLog(message.attributeValue("from")) + ": " + why);
}

// True means the message has already been dealt with, log line included, so the caller just
// returns Dropped. A body-less one is dropped silently.
bool XMPPXmlManager::notFromARoom(const Element& message) {
    const std::string from = message.attributeValue("from");
    if (roomIdOf(from)) return false;
    if (message.child("body"))
        drop("chat: dropped a group message from " + fnd::shownInLog(from) + ": not from a room of the group domain");
    return true;
}

// The caller returns this result and sends no receipt. Refused lets the stream acknowledge the
// message, so it does not come back; Later keeps it on the server.
XMPPXmlManager::Handled XMPPXmlManager::notStored(bool everyTime, const std::string& what) {
    const Handled handled{everyTime ? Fate::Refused : Fate::Later};
    if (coalescing_ && fnd::RunLoop::isMainThread()) {
        ++(everyTime ? coalescing_->refused : coalescing_->later);
        return handled;
    }
    if (everyTime) fnd::Log::line("chat: the store refuses " + what + " at every delivery; dropped");
    else fnd::Log::line("chat: " + what + " could not be stored, not answered");
    return handled;
}

XMPPXmlManager::Handled XMPPXmlManager::ignoreUnhandled(const Element& message) {
    // Said, never silently lost; a body-less one (a notice of some kind) is nothing to lose.
    if (!message.child("body")) return {Fate::Dropped};
    if (coalescing_ && fnd::RunLoop::isMainThread()) {
        // Only the count survives here; BatchSteps::finish reports it in one line for the whole
        // batch.
        ++coalescing_->ignored;
        return {Fate::Dropped};
    }
    fnd::Log::line("xmpp: ignored a message of type " + fnd::shownInLog(message.attributeValue("type")) + " from " +
                   fnd::shownInLog(message.attributeValue("from")) + ": no handler for its type");
    return {Fate::Dropped};
}

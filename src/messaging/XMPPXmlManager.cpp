#include "messaging/XMPPXmlManager.h"

#include <algorithm>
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
    const std::string_view bare = std::string_view(address).substr(0, address.find('/'));
    const auto at = bare.find('@');
    if (at == std::string_view::npos || !sameDomain(bare.substr(at + 1), domain)) return std::nullopt;
    std::string_view digits = bare.substr(0, at);
    const bool negative = !digits.empty() && digits.front() == '-';
    if (negative) digits.remove_prefix(1);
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
    Element m = message(h.umcid < 0 ? kTypeNegative : kTypeChat);
    m.setAttribute("to", userAddress(h.umcid));
    m.setAttribute("id", msgid);
    m.setAttribute("from", ownAddress());
    m.addChild(Element("body", h.content.value_or("")));
    const auto user = XMPPSession::currentUser();
    const std::string name = user ? user->name.value_or("") : std::string();
    m.addChild(Element("subject", name + "/" + msgid));
    return m;
}

Element XMPPXmlManager::groupStanza(const GroupMsgXMPP& g) {
    const std::string msgid = g.msgid.value_or("");
    Element m = message(g.groupid < 0 ? kTypeNegative : kTypeGroupChat);
    m.setAttribute("to", roomAddress(g.groupid));
    m.setAttribute("id", msgid);
    m.addChild(Element("body", g.content.value_or("")));
    m.addChild(Element("subject", g.senderName.value_or("") + "/" + msgid));
    return m;
}

// ---------------------------------------------------------------- senders

void XMPPXmlManager::send(const Element& stanza) {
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

void XMPPXmlManager::sendSchoolReceipt(std::int64_t conid) {
    Element m = message(kTypeWebReply);
    m.addChild(Element("body", std::to_string(conid)));
    send(m);
}

void XMPPXmlManager::sendNormalReceiptUmcidTo(const std::string& msgid, const std::string& to) {
    Element m = message(kTypeReceipt);
    m.addChild(Element("body", msgid));
    m.addChild(Element("to", to.substr(0, to.find('@'))));
    send(m);
}

void XMPPXmlManager::sendGroupHistoryRequest(std::int64_t groupid, const std::string& start, int count) {
    Element m = message(kTypeGroupChat);
    m.setAttribute("id", xmpp::newMessageId());
    m.setAttribute("to", roomAddress(groupid));
    m.addChild(
        Element("subject", std::to_string(groupid) + "/" + start + "/" + std::to_string(count) + "/" + kTypeHistory));
    send(m);
}

// ---------------------------------------------------------------- helpers

std::string XMPPXmlManager::now() {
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
    thread_local const fnd::DateFormatter parser(kTimeFormat, "en_US_POSIX");
    thread_local const fnd::DateFormatter writer(kTimeOrderFormat, "en_US_POSIX");
    const auto t = parser.parse(sendtime);
    if (!t) return 0;
    return std::strtod(writer.format(*t).c_str(), nullptr);
}

std::string XMPPXmlManager::shownInLog(const std::string& text) {
    constexpr std::size_t kShown = 80;
    if (text.empty()) return "(none)";
    std::string out;
    for (char c : text.substr(0, kShown)) out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (text.size() > kShown) out += "...";
    return out;
}

void XMPPXmlManager::postOnMain(const std::string& name) {
    if (fnd::RunLoop::isMainThread()) {
        if (coalescing_) {
            auto& posts = coalescing_->posts;
            if (std::find(posts.begin(), posts.end(), name) == posts.end()) posts.push_back(name);
            return;
        }
        fnd::NotificationCenter::defaultCenter().post(name);
        return;
    }
    fnd::mainQueue().async([name] { fnd::NotificationCenter::defaultCenter().post(name); });
}

void XMPPXmlManager::playMsgSound() {
    if (coalescing_ && fnd::RunLoop::isMainThread()) {
        coalescing_->sound = true;
        return;
    }
    if (SettingHelper::sharedInstance()->sound()) device::SystemSound::play(kSoundName, kSoundType);
}

void XMPPXmlManager::drop(const std::string& line) {
    if (coalescing_ && fnd::RunLoop::isMainThread()) {
        ++coalescing_->dropped;
        return;
    }
    fnd::Log::line(line);
}

#pragma once
// Small helpers over raw stanzas that every user of the stream needs.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/Clock.h"
#include "platform/xmpp/Element.h"

namespace xmpp {

inline constexpr const char* kNamespaceDelay = "urn:xmpp:delay";
inline constexpr const char* kNamespaceLegacyDelay = "jabber:x:delay";
inline constexpr const char* kNamespacePing = "urn:xmpp:ping";
inline constexpr const char* kNamespaceMuc = "http://jabber.org/protocol/muc";
inline constexpr const char* kNamespaceMucUser = "http://jabber.org/protocol/muc#user";
inline constexpr const char* kNamespaceMucAdmin = "http://jabber.org/protocol/muc#admin";
inline constexpr const char* kNamespaceSasl = "urn:ietf:params:xml:ns:xmpp-sasl";
inline constexpr const char* kNamespaceTls = "urn:ietf:params:xml:ns:xmpp-tls";
inline constexpr const char* kNamespaceStreams = "http://etherx.jabber.org/streams";
inline constexpr const char* kNamespaceStreamManagement = "urn:xmpp:sm:3";

// A fresh message id: a random UUID in upper-case text ("3F2504E0-4F89-41D3-9A0C-0305E82C3301").
std::string newMessageId();

// The delayed-delivery time of a stanza: the stamp of its urn:xmpp:delay child, else of a
// legacy jabber:x:delay child (read as UTC). nullopt when it has neither or the stamp does
// not parse.
std::optional<fnd::WallTime> delayedDeliveryTime(const Element& stanza);

// Parses an XMPP date-time ("2026-03-02T08:00:00Z", "...T08:00:00.123+08:00") or the legacy
// form ("20260302T00:00:00", UTC).
std::optional<fnd::WallTime> parseXmppDateTime(const std::string& text);

// Blanks what must never reach a log line: the payload of SASL auth, response, challenge
// and success elements, and password elements.
std::string maskSecrets(std::string xml);

}  // namespace xmpp

namespace xmpp {

// The stanzas the stream itself sends; both stream implementations build them here.
// The join presence to room/nickname with an empty muc child: no history request, no password.
Element roomJoinPresence(const std::string& roomJid, const std::string& nickname);
Element roomLeavePresence(const std::string& roomJid, const std::string& nickname);
// <iq type="get" to=room id=id><query xmlns="...muc#admin"><item affiliation="member"/></query></iq>
Element memberListRequest(const std::string& roomJid, const std::string& id);
// <iq type="get" id=id><ping xmlns="urn:xmpp:ping"/></iq>, to the server (no "to").
Element pingRequest(const std::string& id);

}  // namespace xmpp

#pragma once
// The chat server's fixed values, read from the settings (their defaults are the values
// the client has always used).
#include <cstdint>
#include <string>
#include <vector>

namespace ChatSettings {

// The domain of every chat address; rooms live at "group.<domain>".
std::string domain();
std::string groupDomain();
int port();
std::string resource();
// The password every client authenticates with. Never logged.
std::string password();
// A PEM file of extra CAs trusted for the server's certificate ("" for none).
std::string caFile();
// Who may send the server-only message types (school notices, receipts, batches, the
// group list): bare addresses. Empty setting: the chat server itself ("<domain>") and its
// group service ("group.<domain>").
std::vector<std::string> trustedSenders();

// True when a stanza's `from` is one of the trusted senders: its bare address is an entry,
// exactly. An address on a trusted domain is not: the server's users, and the group
// service's rooms, speak for themselves. A stanza without `from` comes from the server
// itself.
bool isTrustedSender(const std::string& from);

}  // namespace ChatSettings

#pragma once
// A standard XMPP client beside the program's own: Debian's slixmpp (python3-slixmpp), run
// as a process of its own by standard_client.py. What it sends is what such a client
// writes, stanza ids and all.
#include <optional>
#include <string>
#include <vector>

#include "chat-server/ProsodyServer.h"

namespace xmpp::testing {

struct StandardMessage {
    std::string to{};
    std::string type = "chat";
    std::string subject{};   // none when empty
    std::string body{};      // none when empty
    std::string id{};        // the client's own when empty
    bool withoutId = false;  // sent with no id at all
};

// Logs in as user on the server, sends the messages in order and logs out once the server
// has routed them. The ids they went with; nullopt, with the client's output in *output,
// when it could not log in or the server did not answer.
std::optional<std::vector<std::string>> sendAsStandardClient(const chatserver::ProsodyServer& server,
                                                             const std::string& user, const std::string& password,
                                                             const std::vector<StandardMessage>& messages,
                                                             std::string* output = nullptr);

}  // namespace xmpp::testing

#pragma once
// The school's group service in the tests: an XEP-0114 component for group.<domain> that
// answers room joins with the self-presence, answers member-list requests from a table,
// records what reaches it, and sends any stanza a test builds (with any room "from").
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/xmpp/Element.h"

namespace xmpp::testing {

class GroupComponent {
public:
    GroupComponent(std::string domain, int port, std::string secret);
    ~GroupComponent();
    // Waits until the server accepted the component.
    bool waitConnected(double seconds);

    // Members of a room by bare room address: (member address, nickname).
    void setMembers(const std::string& roomJid, std::vector<std::pair<std::string, std::string>> members);
    void send(const Element& stanza);
    std::vector<Element> received() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace xmpp::testing

#pragma once
// An XEP-0114 component of the test chat server (group.<domain>): it connects on a thread
// of its own, hands every presence, IQ and message that reaches it to a handler (on that
// thread, in arrival order, with the component to answer through, also while it is being
// made or stopped) and sends what it is given. The test group service and the local
// school's chat side are built on it.
#include <functional>
#include <memory>
#include <string>

#include "platform/xmpp/Element.h"

namespace chatserver {

class Component {
public:
    using Handler = std::function<void(Component& self, const xmpp::Element& stanza)>;

    // Connects at once.
    Component(std::string domain, int port, std::string secret, Handler handler);
    ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    // Waits until the server accepted the component.
    bool waitConnected(double seconds);
    // Queued; sent in order from the component's thread.
    void send(const xmpp::Element& stanza);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// The room's self-presence that answers a join (status 110), or the leave that answers an
// unavailable presence: from the occupant address to the one who sent it.
xmpp::Element roomPresenceAnswer(const xmpp::Element& presence);

}  // namespace chatserver

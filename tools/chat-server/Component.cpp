/*
 * Runs an XMPP component connection to a server on loopback, on a thread of its own. Outgoing
 * stanzas wait in a queue that the thread empties between short reads, and incoming ones go to the
 * handler on that same thread. Other threads touch only the mutex-guarded queue and the two atomic
 * flags, so the gloox connection is used by one thread alone.
 */
#include "chat-server/Component.h"

#include <gloox/component.h>
#include <gloox/connectionlistener.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/xmpp/GlooxTags.h"
#include "platform/xmpp/Stanza.h"

namespace chatserver {

struct Component::Impl : public gloox::Component, public gloox::ConnectionListener {
    Impl(chatserver::Component& o, const std::string& domain, int port, const std::string& secret, Handler h)
        : gloox::Component(gloox::XMLNS_COMPONENT_ACCEPT, "127.0.0.1", domain, secret, port),
          owner(o),
          handler(std::move(h)) {
        registerConnectionListener(this);
        // The component protocol on loopback has no TLS; without this gloox would still
        // set up (and leak) a TLS client with the system's trust store.
        setTls(gloox::TLSDisabled);
    }

    void handleTag(gloox::Tag* tag) override {
        const std::string& name = tag->name();
        // Until the handshake is done, and for other stream elements after it, gloox must see the
        // tag itself. Later stanzas bypass gloox's own dispatch, and are dropped if no handler was
        // given.
        if (!authed() || (name != "presence" && name != "iq" && name != "message")) {
            gloox::Component::handleTag(tag);
            return;
        }
        if (handler) handler(owner, xmpp::detail::fromTag(*tag));
    }

    void onConnect() override { connected = true; }
    void onDisconnect(gloox::ConnectionError) override { connected = false; }
    bool onTLSConnect(const gloox::CertInfo&) override { return true; }

    void run() {
        // There is one attempt to connect: after a failure or a lost connection the thread ends
        // and does not retry.
        if (!connect(false)) return;
        while (!stop) {
            std::deque<xmpp::Element> batch;
            {
                std::lock_guard lock(mutex);
                // Swapping keeps the lock short and leaves it free while recv runs, so a handler
                // can call send() without deadlocking on this mutex.
                batch.swap(outgoing);
            }
            for (const auto& e : batch) gloox::Component::send(xmpp::detail::toTag(e));
            // The timeout is in microseconds, so a quiet connection still returns about every 10
            // ms to look at the queue and the stop flag.
            if (recv(10000) != gloox::ConnNoError) break;
        }
        disconnect();
    }

    chatserver::Component& owner;
    Handler handler;
    std::atomic<bool> stop{false};
    std::atomic<bool> connected{false};
    std::mutex mutex;
    std::deque<xmpp::Element> outgoing;
    std::thread thread;
};

Component::Component(std::string domain, int port, std::string secret, Handler handler)
    : impl_(std::make_unique<Impl>(*this, domain, port, secret, std::move(handler))) {
    // Started only once impl_ is set, since the thread reads it at once and a handler may send
    // through it.
    impl_->thread = std::thread([this] { impl_->run(); });
}

Component::~Component() {
    impl_->stop = true;
    // Joining before impl_ is destroyed keeps the thread off freed members. A handler must not
    // destroy the component, as the thread would then join itself.
    impl_->thread.join();
}

bool Component::waitConnected(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    // Polls, so a failed connection is not noticed early: the full time passes before false is
    // returned.
    while (!impl_->connected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return impl_->connected;
}

void Component::send(const xmpp::Element& stanza) {
    std::lock_guard lock(impl_->mutex);
    impl_->outgoing.push_back(stanza);
}

xmpp::Element roomPresenceAnswer(const xmpp::Element& presence) {
    xmpp::Element p("presence");
    // The addresses swap: a presence from a@x to room@y/nick is answered from room@y/nick to a@x.
    p.setAttribute("from", presence.attributeValue("to"));
    p.setAttribute("to", presence.attributeValue("from"));
    if (presence.attributeValue("type") == "unavailable") p.setAttribute("type", "unavailable");
    xmpp::Element& x = p.addChild(xmpp::Element("x"));
    x.setAttribute("xmlns", xmpp::kNamespaceMucUser);
    x.addChild(xmpp::Element("item")).setAttribute("affiliation", "member").setAttribute("role", "participant");
    // Code 110 tells the receiver that this presence is about itself, which is how a client knows
    // its own join or leave went through.
    x.addChild(xmpp::Element("status")).setAttribute("code", "110");
    return p;
}

}  // namespace chatserver

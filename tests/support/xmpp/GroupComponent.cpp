#include "support/xmpp/GroupComponent.h"

#include <gloox/component.h>
#include <gloox/connectionlistener.h>

#include <chrono>
#include <deque>

#include "platform/xmpp/GlooxTags.h"
#include "platform/xmpp/Stanza.h"

namespace xmpp::testing {

struct GroupComponent::Impl : public gloox::Component, public gloox::ConnectionListener {
    Impl(const std::string& domain, int port, const std::string& secret)
        : gloox::Component(gloox::XMLNS_COMPONENT_ACCEPT, "127.0.0.1", domain, secret, port) {
        registerConnectionListener(this);
        // The component protocol on loopback has no TLS; without this gloox would still
        // set up (and leak) a TLS client with the system's trust store.
        setTls(gloox::TLSDisabled);
    }

    void handleTag(gloox::Tag* tag) override {
        const std::string& name = tag->name();
        if (!authed() || (name != "presence" && name != "iq" && name != "message")) {
            gloox::Component::handleTag(tag);
            return;
        }
        Element e = detail::fromTag(*tag);
        {
            std::lock_guard lock(mutex);
            received.push_back(e);
        }
        answer(e);
    }

    void answer(const Element& e) {
        const std::string to = e.attributeValue("to");
        const std::string from = e.attributeValue("from");
        const std::string room = to.substr(0, to.find('/'));
        if (e.name() == "presence" && to.find('/') != std::string::npos) {
            Element p("presence");
            p.setAttribute("from", to);
            p.setAttribute("to", from);
            if (e.attributeValue("type") == "unavailable") p.setAttribute("type", "unavailable");
            Element& x = p.addChild(Element("x"));
            x.setAttribute("xmlns", kNamespaceMucUser);
            x.addChild(Element("item")).setAttribute("affiliation", "member").setAttribute("role", "participant");
            x.addChild(Element("status")).setAttribute("code", "110");
            send(detail::toTag(p));
        } else if (e.name() == "iq" && e.attributeValue("type") == "get" && e.child("query", kNamespaceMucAdmin)) {
            Element r("iq");
            r.setAttribute("type", "result");
            r.setAttribute("id", e.attributeValue("id"));
            r.setAttribute("from", room);
            r.setAttribute("to", from);
            Element& q = r.addChild(Element("query"));
            q.setAttribute("xmlns", kNamespaceMucAdmin);
            std::lock_guard lock(mutex);
            for (const auto& [jid, nick] : members[room])
                q.addChild(Element("item")).setAttribute("affiliation", "member").setAttribute("jid", jid).setAttribute(
                    "nick", nick);
            send(detail::toTag(r));
        }
    }

    void onConnect() override { connected = true; }
    void onDisconnect(gloox::ConnectionError) override { connected = false; }
    bool onTLSConnect(const gloox::CertInfo&) override { return true; }

    void run() {
        if (!connect(false)) return;
        while (!stop) {
            std::deque<Element> batch;
            {
                std::lock_guard lock(mutex);
                batch.swap(outgoing);
            }
            for (const auto& e : batch) send(detail::toTag(e));
            if (recv(10000) != gloox::ConnNoError) break;
        }
        disconnect();
    }

    std::atomic<bool> stop{false};
    std::atomic<bool> connected{false};
    mutable std::mutex mutex;
    std::vector<Element> received;
    std::deque<Element> outgoing;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> members;
    std::thread thread;
};

GroupComponent::GroupComponent(std::string domain, int port, std::string secret)
    : impl_(std::make_unique<Impl>(domain, port, secret)) {
    impl_->thread = std::thread([this] { impl_->run(); });
}

GroupComponent::~GroupComponent() {
    impl_->stop = true;
    impl_->thread.join();
}

bool GroupComponent::waitConnected(double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!impl_->connected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return impl_->connected;
}

void GroupComponent::setMembers(const std::string& roomJid, std::vector<std::pair<std::string, std::string>> members) {
    std::lock_guard lock(impl_->mutex);
    impl_->members[roomJid] = std::move(members);
}

void GroupComponent::send(const Element& stanza) {
    std::lock_guard lock(impl_->mutex);
    impl_->outgoing.push_back(stanza);
}

std::vector<Element> GroupComponent::received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

}  // namespace xmpp::testing

/*
 * Plays a chat room service for tests on top of a server component. Incoming stanzas reach
 * Impl::handle through the component's callback, are recorded, and are answered when they are a
 * room join or a member-list request. The test's calls and the callback share the record and the
 * member table, so both are guarded by one mutex.
 */
#include "support/xmpp/GroupComponent.h"

#include <map>
#include <mutex>

#include "chat-server/Component.h"
#include "platform/xmpp/Stanza.h"

namespace xmpp::testing {

struct GroupComponent::Impl {
    // Answers room joins and member lists; records everything.
    void handle(chatserver::Component& component, const Element& e) {
        {
            // The lock has its own scope because the member-list branch below takes the same mutex
            // again, and std::mutex cannot be locked twice by one thread.
            std::lock_guard lock(mutex);
            received.push_back(e);
        }
        const std::string to = e.attributeValue("to");
        const std::string room = to.substr(0, to.find('/'));
        if (e.name() == "presence" && to.find('/') != std::string::npos) {
            component.send(chatserver::roomPresenceAnswer(e));
        } else if (e.name() == "iq" && e.attributeValue("type") == "get" && e.child("query", kNamespaceMucAdmin)) {
            Element r("iq");
            r.setAttribute("type", "result");
            // An XMPP client matches an iq result to its request by this id.
            r.setAttribute("id", e.attributeValue("id"));
            r.setAttribute("from", room);
            r.setAttribute("to", e.attributeValue("from"));
            Element& q = r.addChild(Element("query"));
            q.setAttribute("xmlns", kNamespaceMucAdmin);
            std::lock_guard lock(mutex);
            // For a room that was never set, operator[] adds an empty entry, so the answer is a
            // result with no items.
            for (const auto& [jid, nick] : members[room])
                q.addChild(Element("item"))
                    .setAttribute("affiliation", "member")
                    .setAttribute("jid", jid)
                    .setAttribute("nick", nick);
            component.send(r);
        }
    }

    mutable std::mutex mutex;
    std::vector<Element> received;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> members;
    std::unique_ptr<chatserver::Component> component;
};

GroupComponent::GroupComponent(std::string domain, int port, std::string secret) : impl_(std::make_unique<Impl>()) {
    // The callback holds a bare pointer to Impl, which stays valid because Impl lives on the heap
    // and owns the component.
    impl_->component = std::make_unique<chatserver::Component>(
        std::move(domain), port, std::move(secret),
        [impl = impl_.get()](chatserver::Component& c, const Element& e) { impl->handle(c, e); });
}

// The component goes first, while the mutex, record and table its callback uses still exist.
GroupComponent::~GroupComponent() { impl_->component.reset(); }

bool GroupComponent::waitConnected(double seconds) { return impl_->component->waitConnected(seconds); }

void GroupComponent::setMembers(const std::string& roomJid, std::vector<std::pair<std::string, std::string>> members) {
    std::lock_guard lock(impl_->mutex);
    // Replaces the room's whole list; nothing is merged with an earlier one.
    impl_->members[roomJid] = std::move(members);
}

void GroupComponent::send(const Element& stanza) { impl_->component->send(stanza); }

std::vector<Element> GroupComponent::received() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->received;
}

}  // namespace xmpp::testing

// Arbitrary bodies and stanzas through the chat session's dispatch of incoming messages
// and the member-list handler, on the fake stream with a real store: no crash, and the
// store stays usable.
//
// Input: the first byte picks the message type, the second how the rest is used: as the
// body of a message from the server, as a whole stanza's XML text, or as the stanza text
// of one item of an offline batch.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "facade/PELXWebServiceHelper.h"
#include "messaging/XMPPSession.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Dispatch.h"
#include "platform/foundation/Json.h"
#include "platform/foundation/Log.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/xmpp/FakeStream.h"
#include "store/DBManager.h"

namespace {

// The first input byte modulo the 14 entries picks one, so 15 gives "groupchat" and 13 the empty
// type.
const char* const kTypes[] = {
    "chat",       "groupchat",  "webchat",    "expansion1", "expansion2", "expansion3", "expansion4",
    "expansion5", "expansion6", "expansion7", "expansion8", "expansion9", "normal",     ""};

// One session serves every input, so what one message leaves in it or in the store is there for
// the next. The stream factory is given the same vector as created, whose last entry is used as
// the current stream.
struct World {
    std::shared_ptr<std::vector<xmpp::FakeStream*>> created = std::make_shared<std::vector<xmpp::FakeStream*>>();
    std::shared_ptr<XMPPSession> session;
    std::shared_ptr<PELXWebServiceHelper> facade;
};

World* world = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)fnd::RunLoop::main();
    fnd::Log::setSink([](const std::string&) {});
    std::string tmpl = (std::filesystem::temp_directory_path() / "campus-fuzz-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, which is why tmpl is a mutable string; if it fails,
    // the documents path is left as it was.
    if (const char* dir = ::mkdtemp(tmpl.data())) fnd::Paths::setDocuments(dir);
    fnd::UserDefaults::standard().reload();
    fnd::Clock::install(std::make_shared<fnd::ManualClock>());
    fnd::Settings::instance().set("chat.domain", "campus.test");
    world = new World;
    world->facade = PELXWebServiceHelper::alloc();
    world->facade->setUmcid(1001.0);
    world->facade->setXmppip(std::string("127.0.0.1"));
    world->session = std::make_shared<XMPPSession>(xmpp::FakeStream::factory(world->created));
    XMPPSession::setCurrent(world->session);
    world->session->setUser(world->facade->chatUser());
    world->session->connect();
    // Connection comes before authentication, and the queues are drained after each so that work
    // posted by one step has run before the next begins.
    world->created->back()->acceptConnection();
    fnd::drainQueuesForTesting();
    world->created->back()->acceptAuthentication();
    fnd::drainQueuesForTesting();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::string type = kTypes[data[0] % (sizeof kTypes / sizeof *kTypes)];
    const int mode = data[1] % 3;
    const std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);

    std::optional<xmpp::Element> stanza;
    // Here the input supplies the whole stanza, so the type picked above goes unused, and text
    // that yields no element ends the run below.
    if (mode == 1) {
        stanza = xmpp::Element::parse(rest);
    } else {
        stanza = xmpp::Element("message");
        stanza->setAttribute("type", type);
        stanza->setAttribute("id", "F1");
        stanza->setAttribute("from", type == "chat" ? "2002@campus.test/r" : "12@group.campus.test/名/2002/7");
        stanza->setAttribute("to", "1001@campus.test/iphone_student_1.0.8");
        stanza->addChild(xmpp::Element("subject", "名/F1"));
        if (mode == 0) {
            stanza->addChild(xmpp::Element("body", rest));
        } else {
            // The input becomes a string inside a JSON array of one object, so quotes in it are
            // escaped by the writer. The type and sender set above are replaced: an odd first byte
            // gives "expansion5", an even one "expansion7".
            fnd::ValueList items{fnd::Value(fnd::ValueMap{{"stanza", fnd::Value(rest)}})};
            stanza->setAttribute("type", data[0] % 2 ? "expansion5" : "expansion7");
            stanza->setAttribute("from", "campus.test");
            stanza->addChild(xmpp::Element("body", fnd::toJson(fnd::Value(items))));
        }
    }
    if (!stanza) return 0;
    // Only a parsed stanza can be an "iq", since the built ones are named "message"; any other
    // name goes to the message dispatch.
    if (stanza->name() == "iq") {
        world->session->streamDidReceiveIQ(*world->created->back(), *stanza);
    } else {
        world->session->dispatchMessage(*stanza);
    }
    // Work queued by this input must finish before the store is checked, or it would run during a
    // later input and blur which one caused a failure.
    fnd::drainQueuesForTesting();
    world->created->back()->clearSent();
    if (!DBManager::sharedInstance()->isOpen()) std::abort();
    (void)DBManager::sharedInstance()->queryGroup(1001);
    return 0;
}

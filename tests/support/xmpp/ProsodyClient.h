#pragma once
// For code that talks to the test Prosody over a real chat stream: where to connect, and
// waiting on the main loop for the stream's callbacks.
#include <fstream>
#include <functional>
#include <string>

#include "chat-server/ProsodyServer.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/RunLoop.h"
#include "platform/xmpp/Stream.h"

namespace xmpp::testing {

// The server's client port on loopback, trusting its CA.
inline ConnectOptions prosodyOptions(const chatserver::ProsodyServer& server, const std::string& user,
                                     const std::string& resource) {
    ConnectOptions o;
    o.host = "127.0.0.1";
    o.port = server.c2sPort();
    o.user = user;
    o.domain = server.domain();
    o.resource = resource;
    o.caFile = server.caFile();
    return o;
}

// Runs the main loop until pred holds. Ping callbacks arrive on the worker pool, which
// does not wake the main loop, so it looks again every few milliseconds.
inline bool waitFor(const std::function<bool()>& pred, double seconds = 10) {
    const auto deadline = fnd::Clock::current().monotonic() + fnd::toDuration(seconds);
    while (!pred()) {
        if (fnd::Clock::current().monotonic() >= deadline) return false;
        fnd::RunLoop::current().runUntil(pred, 0.02);
    }
    return true;
}

// Has the server write `bytes` unparsed to every session of the user `bareJid`, as a
// hostile server would: the harness client (`harness`, online) asks for it with a message
// naming a file of the server's folder (tools/chat-server/mod_campus_harness.lua).
inline void sendRaw(Stream& harness, const chatserver::ProsodyServer& server, const std::string& bareJid,
                    const std::string& bytes) {
    static int files = 0;
    const std::string path = server.scratchFile("raw-" + std::to_string(++files));
    std::ofstream(path, std::ios::binary) << bytes;
    Element command("message");
    command.setAttribute("type", "campus-raw");
    command.setAttribute("to", bareJid);
    command.addChild(Element("body", path));
    harness.send(command);
}

}  // namespace xmpp::testing

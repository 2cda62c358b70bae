#pragma once
// This process's client pointed at a chat server on loopback for one test: a documents
// folder and store of the test's own, the server's domain, port and CA (and the student's
// password there, where not the settings' default), the student of `umcid` in a new facade.
// It answers the documents folder before, for `putBack` at the test's end.
#include <cstdint>
#include <memory>
#include <string>

#include "chat-server/ProsodyServer.h"
#include "facade/PELXWebServiceHelper.h"
#include "platform/foundation/Paths.h"
#include "platform/foundation/Settings.h"
#include "platform/foundation/UserDefaults.h"
#include "store/DBManager.h"

namespace messagingtest {

inline std::string pointAt(const chatserver::ProsodyServer& server, const std::string& documents, std::int64_t umcid,
                           std::shared_ptr<PELXWebServiceHelper>& facade, const std::string& password = "") {
    std::string previous = fnd::Paths::documents();
    fnd::Paths::setDocuments(documents);
    fnd::UserDefaults::standard().reload();
    DBManager::resetSharedInstanceForTesting();
    auto& settings = fnd::Settings::instance();
    settings.set("chat.domain", server.domain());
    settings.set("chat.port", server.c2sPort());
    settings.set("chat.caFile", server.caFile());
    if (!password.empty()) settings.set("chat.password", password);
    facade = PELXWebServiceHelper::alloc();
    facade->setUmcid(umcid);
    facade->setXmppip(std::string("127.0.0.1"));
    return previous;
}

inline void putBack(const std::string& previous) {
    DBManager::resetSharedInstanceForTesting();
    if (!previous.empty()) fnd::Paths::setDocuments(previous);
    fnd::UserDefaults::standard().reload();
    fnd::Settings::instance().reset();
}

}  // namespace messagingtest

/*
 * Sends messages through a separate Python client process and reports the ids they carried. The
 * messages go to the script as a JSON file in the server's scratch folder, and the ids come back
 * in a second JSON file. The call blocks until the process ends.
 */
#include "support/xmpp/StandardClient.h"

#include <fstream>
#include <sstream>

#include "chat-server/Process.h"
#include "platform/foundation/Json.h"

namespace xmpp::testing {

std::optional<std::vector<std::string>> sendAsStandardClient(const chatserver::ProsodyServer& server,
                                                             const std::string& user, const std::string& password,
                                                             const std::vector<StandardMessage>& messages,
                                                             std::string* output) {
    // The counter gives each call its own pair of files: the first uses standard-client-1.json and
    // standard-client-1-ids.json.
    static int runs = 0;
    const std::string name = "standard-client-" + std::to_string(++runs);
    const std::string in = server.scratchFile(name + ".json");
    const std::string out = server.scratchFile(name + "-ids.json");
    fnd::ValueList list;
    for (const StandardMessage& m : messages) {
        fnd::ValueMap item{{"to", fnd::Value(m.to)}, {"type", fnd::Value(m.type)}};
        // Empty fields are left out of the item rather than written as empty strings, so the
        // script sees no such key.
        if (!m.subject.empty()) item["subject"] = fnd::Value(m.subject);
        if (!m.body.empty()) item["body"] = fnd::Value(m.body);
        if (!m.id.empty()) item["id"] = fnd::Value(m.id);
        if (m.withoutId) item["withoutId"] = fnd::Value(true);
        list.emplace_back(std::move(item));
    }
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the script is started to read it.
    std::ofstream(in, std::ios::binary) << fnd::toJson(fnd::Value(std::move(list)));
    // Debian's own Python, where its slixmpp is.
    const int status = chatserver::runProgram(
        {"/usr/bin/python3", CAMPUS_TEST_XMPP_DIR "/standard_client.py", "--jid",
         user + "@" + server.domain() + "/slixmpp", "--password", password, "--host", "127.0.0.1", "--port",
         std::to_string(server.c2sPort()), "--ca", server.caFile(), "--messages", in, "--out", out},
        output);
    // The ids file is read only after a successful exit.
    if (status != 0) return std::nullopt;
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    const auto parsed = fnd::parseJson(text.str());
    if (!parsed || !(*parsed)["ids"].isList()) return std::nullopt;
    std::vector<std::string> ids;
    // An entry that is not text becomes an empty string instead of being dropped, so the ids keep
    // the positions the script gave them.
    for (const fnd::Value& id : *(*parsed)["ids"].list()) ids.push_back(id.text() ? *id.text() : std::string());
    return ids;
}

}  // namespace xmpp::testing

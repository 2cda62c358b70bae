/*
 * Hands out the chat connection's values by asking the setting keys on each call; nothing is
 * cached here. The sender check builds on this: the list is parsed anew for each stanza checked,
 * and both sides are lowered first, so ASCII case does not matter.
 */
#include "messaging/ChatSettings.h"

#include "platform/foundation/Settings.h"

namespace {

const fnd::SettingKey kDomain{"chat.domain", "campus.example", "domain of the chat addresses"};
const fnd::SettingKey kPort{"chat.port", 5222, "port of the chat server"};
const fnd::SettingKey kResource{"chat.resource", "iphone_student_1.0.8", "resource of the own chat address"};
const fnd::SettingKey kPassword{"chat.password", "pluto", "password of every chat account"};
const fnd::SettingKey kCaFile{"chat.caFile", "", "extra CA file (PEM) for the chat server's certificate"};
const fnd::SettingKey kTrusted{"chat.trustedSenders", "",
                               "comma-separated addresses that may send the server-only message types; empty: "
                               "the chat server itself (<domain>) and its group service (group.<domain>)"};

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    // Both positions are inclusive, hence the + 1: " ab " gives 1 and 2, so two characters are
    // kept.
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

std::string lowered(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

}  // namespace

namespace ChatSettings {

std::string domain() { return kDomain.text(); }
std::string groupDomain() { return "group." + domain(); }
int port() { return static_cast<int>(kPort.integer()); }
std::string resource() { return kResource.text(); }
std::string password() { return kPassword.text(); }
std::string caFile() { return kCaFile.text(); }

std::vector<std::string> trustedSenders() {
    std::vector<std::string> out;
    const std::string list = kTrusted.text();
    std::size_t start = 0;
    // With "a," the last start is 2, equal to the size: substr still accepts it and yields an
    // empty entry, which is skipped.
    while (start <= list.size()) {
        const auto comma = list.find(',', start);
        const std::string entry = trim(
            list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!entry.empty()) out.push_back(lowered(entry));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // A list of only commas and blanks also ends here. A single real entry replaces both defaults,
    // so the server's own domain must then be listed too.
    if (out.empty()) out = {lowered(domain()), lowered(groupDomain())};
    return out;
}

bool isTrustedSender(const std::string& from) {
    if (from.empty()) return true;
    // Without a slash, find gives npos and the whole address is kept. An entry written with a
    // resource can never match, since this side has none.
    const std::string bare = lowered(from.substr(0, from.find('/')));
    for (const auto& entry : trustedSenders())
        if (bare == entry) return true;
    return false;
}

}  // namespace ChatSettings

#pragma once
// A real Prosody for the chat tests: its own folder under /tmp, loopback only, free ports,
// a test CA with a server certificate for the domain, a component for group.<domain>,
// the harness module, and the given accounts registered with prosodyctl. Stopped (and its
// folder removed) when the object goes away.
#include <memory>
#include <string>
#include <vector>

namespace xmpp::testing {

class ProsodyServer {
public:
    struct Account {
        std::string user;
        std::string password;
    };

    // Starts the server; nullptr with *error set when it could not be started.
    static std::unique_ptr<ProsodyServer> start(const std::vector<Account>& accounts, std::string* error);
    ~ProsodyServer();

    const std::string& domain() const { return domain_; }
    std::string groupDomain() const { return "group." + domain_; }
    int c2sPort() const { return c2sPort_; }
    int componentPort() const { return componentPort_; }
    const std::string& componentSecret() const { return componentSecret_; }
    // The test CA that signed the server's certificate (PEM).
    std::string caFile() const { return dir_ + "/ca.crt"; }
    // A second CA that signed nothing the server shows.
    std::string otherCaFile() const { return dir_ + "/other-ca.crt"; }
    // Where the harness module sends the clients' to-less messages.
    std::string harnessJid() const { return "school@" + domain_ + "/harness"; }
    std::string log() const;

private:
    ProsodyServer() = default;
    bool setUp(const std::vector<Account>& accounts, std::string* error);

    std::string domain_ = "campus.test";
    std::string dir_;
    std::string config_;
    std::string componentSecret_;
    int c2sPort_ = -1;
    int componentPort_ = -1;
    int pid_ = -1;
};

}  // namespace xmpp::testing

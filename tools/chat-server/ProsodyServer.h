#pragma once
// A real Prosody on loopback for the tests and the local school: its own folder under /tmp,
// free ports on 127.0.0.1 only, a throw-away CA with a server certificate for the domain, a
// component for group.<domain>, the harness module, and the given accounts registered with
// prosodyctl (side by side). Stopped (and its folder removed) when the object goes away.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace chatserver {

class ProsodyServer {
public:
    struct Account {
        std::string user;
        std::string password;
    };

    struct Options {
        std::vector<Account> accounts;
        // Where the clients' to-less messages go (offline request, group list request,
        // receipts...): to the harness client. The server logs each ("campus: <type> from
        // <jid>: <body>"); with neither this nor the next it drops them.
        bool harnessClient = true;
        // Instead, to the component of the group domain, which then plays the school's
        // whole chat side (the local school).
        bool harnessComponent = false;
        // Every client that comes online gets one "webchat" message from the server per
        // body, in this order (school notifications), until its user's receipt ("webreply"
        // with the body's "conid") has come back: a later login gets those still unanswered.
        std::vector<std::string> schoolNotices;
        // Each notice written with every character past U+FFFF as a character reference
        // ("&#x1F600;"), as some servers write them. The bytes are written as they are, past
        // stream management's count: not with streamManagement.
        bool noticesWithReferences = false;
        // The one name the server's certificate is issued for; empty: the domain and the
        // group domain.
        std::string certificateName;
        // As a school's server: a one-to-one message to an account that is offline is kept
        // and delivered at its next login, and the sender gets the server's receipt
        // ("expansion3" with the message's id) for a message it delivered or kept; each
        // one-to-one message it relays carries the time it was sent (<createDate>, the
        // server's local time, unless the sender stamped one). Without it, such a message is
        // refused (service-unavailable), no receipt comes and nothing is stamped.
        bool keepOfflineMessages = false;
        // Prosody's own offline storage alone, as any XMPP server has it: a message to an
        // account that is offline is kept and delivered at its next login with the standard
        // delay stamp (urn:xmpp:delay) of when it was kept; no receipt, no createDate.
        // keepOfflineMessages adds the school's part to it.
        bool plainOfflineStorage = false;
        // Stream management (XEP-0198) for the clients that ask for it: the server keeps
        // what it sent until the client acknowledges it, and when a stream ends (a crash
        // too) the one-to-one messages it had not acknowledged go back into offline storage
        // (with either option above), to come again at the next login. It holds up to
        // kStreamManagementQueue stanzas unacknowledged per stream.
        bool streamManagement = false;
        // With streamManagement, as a server that cannot keep what it sent: it offers stream
        // management and answers the request to enable it with <failed/>.
        bool refuseStreamManagement = false;
        // The largest stanza a client may send, in bytes (0: Prosody's own, 256 KiB).
        std::size_t clientStanzaLimit = 0;
    };
    static constexpr int kStreamManagementQueue = 10000;

    // Starts the server; nullptr with *error set when it could not be started.
    static std::unique_ptr<ProsodyServer> start(const Options& options, std::string* error);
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
    // A path in the server's own folder (removed with it), for files the server is to read.
    std::string scratchFile(const std::string& name) const { return dir_ + "/" + name; }

private:
    ProsodyServer() = default;
    bool setUp(const Options& options, std::string* error);

    std::string domain_ = "campus.test";
    std::string dir_;
    std::string config_;
    std::string componentSecret_;
    int c2sPort_ = -1;
    int componentPort_ = -1;
    int pid_ = -1;
};

}  // namespace chatserver

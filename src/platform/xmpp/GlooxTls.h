#pragma once
// The chat stream's TLS client for gloox, over GnuTLS. gloox's own client loads a fresh
// copy of the system trust store (some megabytes) for every connection and never frees
// it; this one owns its session and shares one set of credentials between connections.
#include <gloox/tlsbase.h>
#include <gnutls/gnutls.h>

#include <functional>
#include <memory>
#include <string>

namespace xmpp::detail {

// Certificate credentials: the system's trust store plus an optional PEM file of CAs.
class TrustStore;

// The credentials for caFile. The set last asked for is kept for the process, so that
// reconnecting does not load the system store again; an older set goes with the last
// connection that uses it.
std::shared_ptr<TrustStore> sharedTrustStore(const std::string& caFile);

// A verifying client: after the handshake the server's certificate is checked against the
// trust store and peerName, and the result handed to gloox (which asks the connection
// listener whether to go on). Client certificates are not supported; the trust is fixed at
// construction.
class VerifyingTls final : public gloox::TLSBase {
public:
    // What it has to say of a failure goes to `say` (without the "xmpp: " of a log line);
    // none: to the log.
    using Say = std::function<void(const std::string&)>;
    VerifyingTls(gloox::TLSHandler* handler, const std::string& peerName, std::shared_ptr<TrustStore> trust,
                 Say say = {});
    ~VerifyingTls() override;

    bool init(const std::string& clientKey = gloox::EmptyString, const std::string& clientCerts = gloox::EmptyString,
              const gloox::StringList& cacerts = gloox::StringList()) override;
    bool encrypt(const std::string& data) override;
    int decrypt(const std::string& data) override;
    void cleanup() override;
    bool handshake() override;
    bool hasChannelBinding() const override;
    const std::string channelBinding() const override;
    void setCACerts(const gloox::StringList&) override {}
    void setClientCert(const std::string&, const std::string&) override {}

private:
    // gloox may end the connection from a callback made inside one of our calls (a send
    // that fails while GnuTLS writes, a refused certificate): the session is then released
    // once the outermost call has returned.
    class Busy;

    void tell(const std::string& what) const;
    bool continueHandshake();
    void readRecords();
    void checkPeer();
    void release();
    static ssize_t push(gnutls_transport_ptr_t self, const void* data, size_t size);
    static ssize_t pull(gnutls_transport_ptr_t self, void* data, size_t size);
    static int pullTimeout(gnutls_transport_ptr_t self, unsigned int ms);

    std::shared_ptr<TrustStore> trust_;
    Say say_;
    gnutls_session_t session_ = nullptr;
    std::string incoming_;  // received from the server, not yet read by GnuTLS
    std::size_t incomingRead_ = 0;
    int depth_ = 0;
    bool closing_ = false;
};

}  // namespace xmpp::detail

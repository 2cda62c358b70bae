/*
 * Runs the client side of TLS for gloox over GnuTLS, entirely in memory: ciphertext from the
 * server enters through decrypt, and whatever GnuTLS wants to send leaves through the handler's
 * handleEncryptedData. The handshake starts in handshake and is carried on by decrypt as more
 * bytes arrive; once it completes, the certificate is judged and the verdict goes to the handler,
 * and application data flows only after that. Handler callbacks may re-enter the object, even to
 * clean it up, so a depth counter delays freeing the session until the outermost call returns.
 * Trusted CAs are loaded once and shared between connections.
 */
#include "platform/xmpp/GlooxTls.h"

#include <gloox/tlshandler.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

#include "platform/foundation/Log.h"
#include "platform/foundation/Utf8.h"

namespace xmpp::detail {

// How much of the CA file's name (a setting) a console line shows.
constexpr std::size_t kShownPathBytes = 256;

// Owns the GnuTLS credentials that hold the trusted CAs. Sessions use them by pointer, so each
// VerifyingTls keeps a shared_ptr to its store.
class TrustStore {
public:
    // Null only when the credentials can't be allocated. An unreadable system store or CA file is
    // merely logged: the store then holds fewer CAs, and servers that needed the absent ones fail
    // verification in checkPeer.
    static std::shared_ptr<TrustStore> load(const std::string& caFile) {
        std::shared_ptr<TrustStore> store(new TrustStore);
        if (gnutls_certificate_allocate_credentials(&store->credentials_) < 0) {
            fnd::Log::line("xmpp: no TLS credentials");
            return nullptr;
        }
        if (gnutls_certificate_set_x509_system_trust(store->credentials_) < 0)
            fnd::Log::line("xmpp: the system's trusted CAs could not be read");
        // This call returns the number of certificates read, so zero (a file with none in it)
        // counts as a failure too.
        if (!caFile.empty() &&
            gnutls_certificate_set_x509_trust_file(store->credentials_, caFile.c_str(), GNUTLS_X509_FMT_PEM) <= 0)
            fnd::Log::line("xmpp: no CA certificate read from " + fnd::shownInLog(caFile, kShownPathBytes));
        return store;
    }
    ~TrustStore() {
        if (credentials_) gnutls_certificate_free_credentials(credentials_);
    }
    TrustStore(const TrustStore&) = delete;
    TrustStore& operator=(const TrustStore&) = delete;

    gnutls_certificate_credentials_t credentials() const { return credentials_; }

private:
    TrustStore() = default;
    gnutls_certificate_credentials_t credentials_ = nullptr;
};

// Keeps one store, for the last file name asked for. Another name replaces it, while connections
// holding the old store keep it alive. A failed load leaves `kept` null, so the next call tries
// again. The lock is held during loading, so simultaneous callers wait instead of loading twice.
std::shared_ptr<TrustStore> sharedTrustStore(const std::string& caFile) {
    static std::mutex mutex;
    static std::string keptFile;
    static std::shared_ptr<TrustStore> kept;
    std::lock_guard lock(mutex);
    if (!kept || keptFile != caFile) {
        kept = TrustStore::load(caFile);
        keptFile = caFile;
    }
    return kept;
}

// Marks a call in progress. If cleanup ran meanwhile, GnuTLS may still be on the stack using the
// session, so it is the last Busy to end that releases it.
class VerifyingTls::Busy {
public:
    explicit Busy(VerifyingTls& tls) : tls_(tls) { ++tls_.depth_; }
    ~Busy() {
        if (--tls_.depth_ == 0 && tls_.closing_) tls_.release();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    VerifyingTls& tls_;
};

VerifyingTls::VerifyingTls(gloox::TLSHandler* handler, const std::string& peerName, std::shared_ptr<TrustStore> trust,
                           Say say)
    : gloox::TLSBase(handler, peerName), trust_(std::move(trust)), say_(std::move(say)) {
    // Value-initialised, so a failure reported before checkPeer has run carries no indeterminate
    // fields.
    m_certInfo = gloox::CertInfo{};
}

void VerifyingTls::tell(const std::string& what) const {
    if (say_) say_(what);
    else fnd::Log::line("xmpp: " + what);
}

// Runs before the members are destroyed, so the session goes while trust_ still holds the
// credentials it points to.
VerifyingTls::~VerifyingTls() {
    if (session_) gnutls_deinit(session_);
}

// The arguments are ignored: trust comes from the store given to the constructor. Repeated calls
// keep the existing session.
bool VerifyingTls::init(const std::string&, const std::string&, const gloox::StringList&) {
    if (session_) return true;
    if (!trust_ || gnutls_init(&session_, GNUTLS_CLIENT | GNUTLS_NONBLOCK) != 0) {
        session_ = nullptr;
        return false;
    }
    if (gnutls_set_default_priority(session_) < 0 ||
        gnutls_credentials_set(session_, GNUTLS_CRD_CERTIFICATE, trust_->credentials()) < 0 ||
        gnutls_server_name_set(session_, GNUTLS_NAME_DNS, m_server.data(), m_server.size()) < 0) {
        release();
        return false;
    }
    // The callbacks get this object back through the pointer, so it must stay at the same address
    // while the session lives.
    gnutls_transport_set_ptr(session_, this);
    gnutls_transport_set_push_function(session_, &VerifyingTls::push);
    gnutls_transport_set_pull_function(session_, &VerifyingTls::pull);
    gnutls_transport_set_pull_timeout_function(session_, &VerifyingTls::pullTimeout);
    m_valid = true;
    return true;
}

bool VerifyingTls::handshake() {
    Busy busy(*this);
    if (closing_) return false;
    if (!session_ && !init()) {
        tell("TLS could not be set up");
        m_handler->handleHandshakeResult(this, false, m_certInfo);
        return false;
    }
    return continueHandshake();
}

// True means finished or waiting for more bytes; false means failed or closed by the handler.
// Non-fatal results other than "again", such as a warning alert, just repeat the step.
bool VerifyingTls::continueHandshake() {
    int rc;
    do {
        rc = gnutls_handshake(session_);
    } while (!closing_ && rc < 0 && rc != GNUTLS_E_AGAIN && !gnutls_error_is_fatal(rc));
    if (closing_) return false;
    // pull ran out of input. decrypt comes back here when the server's next bytes arrive.
    if (rc == GNUTLS_E_AGAIN) return true;
    if (rc < 0) {
        tell(std::string("TLS handshake failed: ") + gnutls_strerror(rc));
        m_handler->handleHandshakeResult(this, false, m_certInfo);
        return false;
    }
    m_secure = true;
    // Must precede the report, since `true` there says only that the handshake completed; whether
    // the certificate is acceptable is in m_certInfo.
    checkPeer();
    m_handler->handleHandshakeResult(this, true, m_certInfo);
    return !closing_;
}

// Translates GnuTLS's verdict into gloox's flags. An expired certificate from an unknown signer,
// for instance, gives CertInvalid, CertSignerUnknown and CertExpired together, and `chain` is true
// only if no flag is set.
void VerifyingTls::checkPeer() {
    m_certInfo = gloox::CertInfo{};
    unsigned int status = 0;
    if (gnutls_certificate_verify_peers3(session_, m_server.c_str(), &status) < 0) {
        // Here the check itself couldn't be made, and `status` says nothing, so the certificate
        // counts as invalid.
        m_certInfo.status = gloox::CertInvalid;
    } else {
        const std::pair<unsigned int, int> flags[] = {
            {GNUTLS_CERT_INVALID, gloox::CertInvalid},
            {GNUTLS_CERT_SIGNER_NOT_FOUND, gloox::CertSignerUnknown},
            {GNUTLS_CERT_REVOKED, gloox::CertRevoked},
            {GNUTLS_CERT_EXPIRED, gloox::CertExpired},
            {GNUTLS_CERT_NOT_ACTIVATED, gloox::CertNotActive},
            {GNUTLS_CERT_UNEXPECTED_OWNER, gloox::CertWrongPeer},
            {GNUTLS_CERT_SIGNER_NOT_CA, gloox::CertSignerNotCa},
        };
        for (const auto& [gnutls, ours] : flags)
            if (status & gnutls) m_certInfo.status |= ours;
        // Any other doubt (an insecure algorithm, a purpose mismatch...) still refuses.
        if (status != 0 && m_certInfo.status == gloox::CertOk) m_certInfo.status = gloox::CertInvalid;
    }
    m_certInfo.chain = m_certInfo.status == gloox::CertOk;
    m_certInfo.server = m_server;
    auto name = [](const char* n) { return std::string(n ? n : ""); };
    m_certInfo.protocol = name(gnutls_protocol_get_name(gnutls_protocol_get_version(session_)));
    m_certInfo.cipher = name(gnutls_cipher_get_name(gnutls_cipher_get(session_)));
    m_certInfo.mac = name(gnutls_mac_get_name(gnutls_mac_get(session_)));
    m_certInfo.compression = "NULL";
}

bool VerifyingTls::encrypt(const std::string& data) {
    Busy busy(*this);
    if (!m_secure || closing_) return false;
    std::size_t sent = 0;
    // One call may take only part of the data: with records of 16384 bytes, 40000 bytes go as
    // 16384, 16384 and 7232.
    while (sent < data.size()) {
        const ssize_t n = gnutls_record_send(session_, data.data() + sent, data.size() - sent);
        // The send calls the handler through push, which may have called cleanup.
        if (closing_) return false;
        if (n < 0) {
            // Our push never blocks, so even "again" means the session is unusable.
            tell(std::string("TLS send failed: ") + gnutls_strerror(static_cast<int>(n)));
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// Returns the whole size even if the handshake or a read fails, as the bytes have been taken into
// incoming_; failures are told separately. Zero means there was no session to take them.
int VerifyingTls::decrypt(const std::string& data) {
    Busy busy(*this);
    if (!session_ || closing_) return 0;
    incoming_.append(data);
    if (!m_secure && !continueHandshake()) return static_cast<int>(data.size());
    // Records that came with the handshake's last flight are read now, not with the next data.
    if (m_secure && !closing_) readRecords();
    return static_cast<int>(data.size());
}

void VerifyingTls::readRecords() {
    char buffer[16384];
    int idle = 0;  // "again" in a row without data (bounded, whatever GnuTLS does)
    while (!closing_) {
        const ssize_t n = gnutls_record_recv(session_, buffer, sizeof buffer);
        if (closing_) return;
        if (n > 0) {
            idle = 0;
            m_handler->handleDecryptedData(this, std::string(buffer, static_cast<std::size_t>(n)));
            continue;
        }
        if (n == 0) return;  // the server closed TLS; TCP's end follows
        // "Again" also follows a post-handshake message (a TLS 1.3 session ticket) while
        // more records are waiting.
        if (n == GNUTLS_E_AGAIN) {
            // Fifteen empty rounds in a row are retried and the sixteenth returns. Bytes still
            // unread stay in incoming_ for the next decrypt.
            if (incoming_.size() > incomingRead_ && ++idle < 16) continue;
            return;
        }
        if (gnutls_error_is_fatal(static_cast<int>(n))) {
            tell(std::string("TLS read failed: ") + gnutls_strerror(static_cast<int>(n)));
            return;
        }
    }
}

bool VerifyingTls::hasChannelBinding() const { return !channelBinding().empty(); }

// "tls-unique", which gloox's SCRAM-PLUS names; TLS 1.3 has none, and SCRAM goes without.
const std::string VerifyingTls::channelBinding() const {
    if (!session_ || !m_secure) return std::string();
    gnutls_datum_t binding{};
    if (gnutls_session_channel_binding(session_, GNUTLS_CB_TLS_UNIQUE, &binding) < 0) return std::string();
    // Binary data that may contain zero bytes, hence the explicit size. GnuTLS allocated it, so it
    // is freed after copying.
    std::string out(reinterpret_cast<const char*>(binding.data), binding.size);
    gnutls_free(binding.data);
    return out;
}

void VerifyingTls::cleanup() {
    m_secure = false;
    m_valid = false;
    // Inside a callback the session can't be freed yet; closing_ makes the running loops stop, and
    // Busy does the rest.
    if (depth_ > 0) {
        closing_ = true;
        return;
    }
    release();
}

// Returns to the state before init, so a later handshake can set up a new session. Leftover
// ciphertext is dropped because it belongs to the old one.
void VerifyingTls::release() {
    if (session_) gnutls_deinit(session_);
    session_ = nullptr;
    closing_ = false;
    m_secure = false;
    m_valid = false;
    incoming_.clear();
    incomingRead_ = 0;
}

ssize_t VerifyingTls::push(gnutls_transport_ptr_t self, const void* data, size_t size) {
    auto* tls = static_cast<VerifyingTls*>(self);
    if (!tls->closing_ && tls->m_handler)
        tls->m_handler->handleEncryptedData(tls, std::string(static_cast<const char*>(data), size));
    // Claims everything was sent even while closing, so GnuTLS doesn't see a transport error as it
    // unwinds.
    return static_cast<ssize_t>(size);
}

ssize_t VerifyingTls::pull(gnutls_transport_ptr_t self, void* data, size_t size) {
    auto* tls = static_cast<VerifyingTls*>(self);
    const std::size_t left = tls->incoming_.size() - tls->incomingRead_;
    if (left == 0) {
        // Tells GnuTLS this is "no data yet"; otherwise it would judge the -1 by whatever errno
        // happened to hold.
        gnutls_transport_set_errno(tls->session_, EAGAIN);
        return -1;
    }
    const std::size_t n = std::min(left, size);
    std::memcpy(data, tls->incoming_.data() + tls->incomingRead_, n);
    // Advances an offset instead of erasing the front at each read: of 100 bytes, a read of 5
    // leaves 95 from offset 5, and the buffer is emptied once all are read.
    tls->incomingRead_ += n;
    if (tls->incomingRead_ == tls->incoming_.size()) {
        tls->incoming_.clear();
        tls->incomingRead_ = 0;
    }
    return static_cast<ssize_t>(n);
}

// Answers at once whatever the timeout, since new bytes can only come through decrypt, never by
// waiting here.
int VerifyingTls::pullTimeout(gnutls_transport_ptr_t self, unsigned int) {
    const auto* tls = static_cast<const VerifyingTls*>(self);
    return tls->incoming_.size() > tls->incomingRead_ ? 1 : 0;
}

}  // namespace xmpp::detail

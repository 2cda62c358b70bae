#pragma once
// The chat stream in memory, for unit tests of everything built on xmpp::Stream. It
// records what the code sends and lets the test play the server: accept the connection
// and the password, deliver stanzas, cut the connection. Callbacks are posted exactly as
// the real stream posts them (main queue; pings to the worker pool). Time-outs (connect,
// ping) run on the installed clock, so a test drives them with the manual clock.
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/xmpp/StreamBase.h"

namespace xmpp {

class FakeStream final : public detail::StreamBase {
public:
    FakeStream();
    ~FakeStream() override;

    // Stream
    bool connect(const ConnectOptions& options, std::string* error = nullptr) override;
    bool authenticate(const std::string& password) override;
    std::string myJid() const override;
    void send(const Element& stanza) override;
    void startPing(PingDelegate* delegate, double intervalSeconds = 30.0, double timeoutSeconds = 5.0) override;
    void stopPing() override;
    void teardown() override;
    void teardownQuickly() override { teardown(); }
    void messageDone(bool stored) override;

    // What the code under test did.
    bool connectCalled() const { return connectCalled_; }
    const ConnectOptions& connectOptions() const { return options_; }
    // The password of the last authenticate() call.
    std::optional<std::string> password() const { return password_; }
    // Every stanza sent, in order (also the pings and room requests the stream sends).
    std::vector<Element> sent() const;
    // Only the message stanzas sent.
    std::vector<Element> sentMessages() const;
    void clearSent();
    // What messageDone() was told, in order (also after a teardown).
    std::vector<bool> messagesDone() const;
    bool tornDown() const { return tornDown_; }
    bool isConnected() const { return state_ == State::Connected || state_ == State::Authenticated; }
    bool isAuthenticated() const { return state_ == State::Authenticated; }
    bool pingRunning() const;
    double pingInterval() const { return pingInterval_; }
    double pingTimeout() const { return pingTimeout_; }

    // Scripting the server.
    void setRefuseConnect(bool refuse) { refuseConnect_ = refuse; }
    // On (the default) every ping is answered at once; off, pings time out.
    void setAnswersPings(bool answers) { answersPings_ = answers; }
    void acceptConnection();      // did connect
    void acceptAuthentication();  // did authenticate (needs a prior authenticate())
    void rejectAuthentication();  // did not authenticate; stays connected
    // Delivers a stanza by its name: message, iq, presence, or a stream error
    // ("stream:error", which then also ends the stream). Room self-presences also
    // report to the room's delegate.
    void receive(const Element& stanza);
    // Same from XML text; false when it does not parse.
    bool receiveXml(std::string_view xml);
    // The room's self-presence (status 110) for the nickname joined with.
    void confirmRoomJoin(const std::string& roomJid);
    void dropConnection(DisconnectError error = {DisconnectReason::ConnectionLost, "connection lost"});

    // A factory that hands out fakes and keeps them for the test to reach.
    static StreamFactory factory(std::shared_ptr<std::vector<FakeStream*>> created);

private:
    enum class State { Idle, Connecting, Connected, Authenticated, Ended };
    void end(DisconnectError error);
    void pingTick();

    std::atomic<State> state_{State::Idle};  // read by sends from any thread
    bool connectCalled_ = false;
    bool tornDown_ = false;
    bool refuseConnect_ = false;
    bool answersPings_ = true;
    ConnectOptions options_;
    std::optional<std::string> password_;
    mutable std::mutex sentMutex_;
    std::vector<Element> sent_;
    std::vector<bool> done_;  // guarded by sentMutex_
    fnd::TimerToken connectTimer_;
    fnd::TimerToken pingTimer_;
    fnd::TimerToken pingTimeoutTimer_;
    std::uint64_t pingGeneration_ = 0;
    double pingInterval_ = 0;
    double pingTimeout_ = 0;
    std::shared_ptr<std::vector<FakeStream*>> registry_;
};

}  // namespace xmpp

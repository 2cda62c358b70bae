// Resident memory over many chat connections: each cycle connects to a real Prosody on
// loopback, authenticates and tears the stream down, as a client that reconnects all day
// does. What a connection sets up (TLS session, credentials, parser) must go with it.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>

#include "chat-server/ProsodyServer.h"
#include "platform/foundation/RunLoop.h"
#include "platform/xmpp/Stream.h"
#include "support/xmpp/ProsodyClient.h"
#include "support/xmpp/RecordingDelegate.h"

namespace {

using xmpp::testing::waitFor;

double residentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

// One connection's whole life: connect, authenticate, tear down.
bool connectionCycle(const xmpp::ConnectOptions& options) {
    xmpp::testing::RecordingDelegate rec;
    auto stream = xmpp::makeGlooxStream();
    stream->setDelegate(&rec);
    if (!stream->connect(options)) return false;
    if (!waitFor([&] { return rec.has("connect") || rec.has("disconnect"); }) || !rec.has("connect")) return false;
    stream->authenticate("pluto");
    const bool online = waitFor([&] { return rec.has("authenticate") || rec.has("not-authenticate"); }) &&
                        rec.has("authenticate");
    stream->teardown();
    return online;
}

void ChatReconnectResidentMemory(benchmark::State& state) {
    (void)fnd::RunLoop::main();
    std::string error;
    chatserver::ProsodyServer::Options serverOptions;
    serverOptions.accounts = {{"1001", "pluto"}};
    serverOptions.harnessClient = false;
    auto server = chatserver::ProsodyServer::start(serverOptions, &error);
    if (!server) {
        state.SkipWithError(("the chat server did not start: " + error).c_str());
        return;
    }
    const xmpp::ConnectOptions options = xmpp::testing::prosodyOptions(*server, "1001", "bench");

    const int cycles = static_cast<int>(state.range(0));
    // The first connections pay for what stays for the process (library set-up, the
    // allocator's arenas); the growth is counted from there.
    for (int i = 0; i < 3; ++i) {
        if (!connectionCycle(options)) {
            state.SkipWithError("a warm-up connection did not come online");
            return;
        }
    }
    const double before = residentMegabytes();
    double after = before;
    for (auto _ : state) {
        for (int i = 0; i < cycles; ++i) {
            if (!connectionCycle(options)) {
                state.SkipWithError("a connection did not come online");
                return;
            }
        }
        after = residentMegabytes();
    }
    // Flat, with room for the allocator's own ups and downs: a leak of one trust store per
    // connection (3.5 MB) shows at once.
    if (after - before > 8.0) state.SkipWithError("resident memory grew with the connections");
    state.counters["rss_before_MB"] = before;
    state.counters["rss_after_MB"] = after;
    state.counters["growth_per_cycle_kB"] = (after - before) * 1024.0 / cycles;
}
BENCHMARK(ChatReconnectResidentMemory)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

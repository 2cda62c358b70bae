// A cold start of the program itself: from starting the process, with a saved session and
// the local school and its chat server running, to the tab container on screen. The tab
// container's first appearance sends the version check, so its arrival at the school marks
// the moment (one request's time after the container was shown).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "chat-server/Process.h"
#include "chat-server/ProsodyServer.h"
#include "local-school/LocalSchool.h"

namespace {

void writeSession(const std::string& dir, const localschool::SampleData& data) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    localschool::writeSavedSession(dir, data);
}

void ProcessColdStartToTabs(benchmark::State& state) {
    auto data = localschool::sampleData();
    data.completeProfile();  // the login goes straight to the tabs
    localschool::LocalSchool school(data);
    std::string error;
    auto chat = localschool::startChat(data, &error);
    if (!chat) {
        state.SkipWithError(("the chat server did not start: " + error).c_str());
        return;
    }
    char tmpl[] = "/tmp/campus-bench-XXXXXX";
    const std::string root = ::mkdtemp(tmpl) ? tmpl : "/tmp/campus-bench";
    const std::string settings = root + "/settings.json";
    std::ofstream(settings) << school.settingsJSON(chat.get());

    std::size_t started = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::string documents = root + "/documents";
        writeSession(documents, data);
        state.ResumeTiming();

        const int pid = chatserver::startProgram(
            {CAMPUS_PROGRAM, "--config", settings, "--documents", documents, "--exit-after", "30"},
            root + "/campus.log");
        ++started;
        const bool shown = school.waitForOperation("ververify_B", 30, started);

        state.PauseTiming();
        chatserver::stopProgram(pid);
        if (!shown) {
            state.SkipWithError("the tab container was not reached");
            break;
        }
        state.ResumeTiming();
    }
    std::filesystem::remove_all(root);
}
BENCHMARK(ProcessColdStartToTabs)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

}  // namespace

#pragma once
// Runs the program as a student runs it and keeps what it said on stderr.
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

#include "platform/foundation/Paths.h"

namespace programtest {

// The most a test waits for what it waits for (a window, a line, a picture, the end): a
// guard against a program that hangs, far past what a start under a sanitizer on two busy
// cores takes. A wait that passes ends as soon as its condition holds.
inline constexpr double kGuardSeconds = 300;

struct Outcome {
    int status = -1;
    std::string err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// errPath: where stderr goes (runs side by side each need their own); before: words put in
// front of the program's (a wrapper that runs it).
inline Outcome runProgram(const std::string& arguments, std::string errPath = "", const std::string& before = "") {
    if (errPath.empty()) errPath = fnd::Paths::inDocuments("campus.err");
    const std::string command = before + CAMPUS_PROGRAM + " " + arguments + " >/dev/null 2>" + errPath;
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.err = readFile(errPath);
    return r;
}

// How the program started in the background as `pid` ended, once it did within `seconds`:
// its exit status, or 128 and the signal that ended it, as a shell tells it.
inline std::optional<int> endOf(int pid, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    do {
        int raw = 0;
        if (::waitpid(pid, &raw, WNOHANG) == pid) return WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } while (std::chrono::steady_clock::now() < deadline);
    return std::nullopt;
}

// Whether the file is there within `seconds`.
inline bool appears(const std::string& path, double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

inline void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace programtest

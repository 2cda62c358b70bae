#pragma once
// Runs the program as a student runs it and keeps what it said on stderr.
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/foundation/Paths.h"

namespace programtest {

struct Outcome {
    int status = -1;
    std::string err;
};

inline Outcome runProgram(const std::string& arguments) {
    const std::string errPath = fnd::Paths::inDocuments("campus.err");
    const std::string command = std::string(CAMPUS_PROGRAM) + " " + arguments + " >/dev/null 2>" + errPath;
    const int raw = std::system(command.c_str());
    Outcome r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errPath);
    std::stringstream ss;
    ss << in.rdbuf();
    r.err = ss.str();
    return r;
}

inline void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

}  // namespace programtest

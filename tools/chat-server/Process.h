#pragma once
// Runs helper programs for the test fixtures without a shell.
#include <string>
#include <vector>

namespace chatserver {

// Runs argv to completion; its output (stdout and stderr) goes to *output. Returns the
// exit status (-1 when it could not be started).
int runProgram(const std::vector<std::string>& argv, std::string* output = nullptr);

// Starts argv in the background with its output appended to logFile; returns the pid or -1.
int startProgram(const std::vector<std::string>& argv, const std::string& logFile);

// Sends SIGTERM, waits up to `graceSeconds`, then SIGKILL; reaps the process.
void stopProgram(int pid, double graceSeconds = 5);

// A TCP port on 127.0.0.1 that was free a moment ago.
int freeLoopbackPort();

// True once something accepts TCP connections on 127.0.0.1:port (waits up to `seconds`).
bool waitForPort(int port, double seconds, int pid = -1);

}  // namespace chatserver

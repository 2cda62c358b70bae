/*
 * Starts and stops child processes with fork and exec, and finds or probes TCP ports on loopback.
 * One shared helper launches everything: the blocking call sends output to a temporary file, waits
 * and reads the file back, while the background call returns the pid at once. That pid then
 * belongs to the caller, who can hand it to the port wait, which notices an early death, and
 * finally to the stop call, which reaps it.
 */
#include "chat-server/Process.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

namespace chatserver {
namespace {

// The file is opened before the fork, so an unwritable path gives -1 without a child. A failed
// exec shows up later, as exit status 127.
int spawn(const std::vector<std::string>& argv, const std::string& outFile, bool append) {
    // Built before the fork because a child of a multithreaded process should not allocate memory:
    // another thread may have held the heap lock. The pointers borrow from argv, and execvp needs
    // the closing null.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const int fd = ::open(outFile.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC), 0600);
    if (fd < 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fd, 1);
        dup2(fd, 2);
        const int devnull = ::open("/dev/null", O_RDONLY);
        if (devnull >= 0) dup2(devnull, 0);
        // A process group of its own keeps a Ctrl-C in the terminal from reaching the program
        // directly.
        setpgid(0, 0);
        // A caller that blocks signals for sigwait must not pass the block on: the server
        // would ignore the SIGTERM that stops it.
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        // A test that crashes must not leave its server behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        execvp(args[0], args.data());
        _exit(127);
    }
    ::close(fd);
    return pid;
}

}  // namespace

// Output goes through a file, not a pipe, so a program that prints a lot cannot block on a full
// pipe while waitpid waits for it.
int runProgram(const std::vector<std::string>& argv, std::string* output) {
    char path[] = "/tmp/campus-run-XXXXXX";
    const int tmp = mkstemp(path);
    if (tmp < 0) return -1;
    ::close(tmp);
    const int pid = spawn(argv, path, false);
    int status = -1;
    if (pid > 0) waitpid(pid, &status, 0);
    if (output) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        *output = ss.str();
    }
    ::unlink(path);
    if (pid <= 0) return -1;
    // A program killed by a signal has no exit status and gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int startProgram(const std::vector<std::string>& argv, const std::string& logFile) {
    return spawn(argv, logFile, true);
}

void stopProgram(int pid, double graceSeconds) {
    if (pid <= 0) return;
    ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(graceSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        // WNOHANG returns 0 while the program still runs; getting the pid back means it ended and
        // is reaped.
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

int freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, which getsockname then reads back.
    addr.sin_port = 0;
    int port = -1;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
        socklen_t len = sizeof addr;
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

bool waitForPort(int port, double seconds, int pid) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        if (ok) return true;
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) return false;  // it died
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

}  // namespace chatserver

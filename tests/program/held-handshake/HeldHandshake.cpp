// An X server's reset caught in the middle of a connection's handshake, for the program's
// tests: preloaded (LD_PRELOAD) with $CAMPUS_HELD_HANDSHAKE naming a folder, it holds one
// connection the program makes to an X display (the first, or the one $CAMPUS_HELD_CONNECTION
// counts) once the server has it, before a byte of the handshake goes. It writes the file
// `connected` into the folder and waits for the file `go` there (a minute at most); the test
// meanwhile has the server's last other client leave, and a server that starts afresh then
// drops the held connection. The connection goes on once the server has dropped it
// (`dropped` written into the folder) or has kept it for three seconds, as if the program had
// been slow to send its first bytes.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

bool toDisplay(const sockaddr* address, socklen_t length) {
    if (!address || address->sa_family != AF_UNIX || length <= offsetof(sockaddr_un, sun_path)) return false;
    const auto* un = reinterpret_cast<const sockaddr_un*>(address);
    // Abstract names start with a NUL.
    const std::string_view path(un->sun_path, length - offsetof(sockaddr_un, sun_path));
    return path.find("/.X11-unix/X") != std::string_view::npos;
}

void mark(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

void hold(int connection, const std::string& folder) {
    mark(folder + "/connected");
    for (int i = 0; i < 6000 && ::access((folder + "/go").c_str(), F_OK) != 0; ++i) ::poll(nullptr, 0, 10);
    // The server says nothing before the handshake: what it has to say now is its close.
    pollfd p{connection, POLLIN, 0};
    if (::poll(&p, 1, 3000) > 0) mark(folder + "/dropped");
}

std::atomic<int> connections{0};

}  // namespace

extern "C" int connect(int fd, const sockaddr* address, socklen_t length) {
    static auto* real = reinterpret_cast<int (*)(int, const sockaddr*, socklen_t)>(::dlsym(RTLD_NEXT, "connect"));
    const int made = real(fd, address, length);
    const char* folder = std::getenv("CAMPUS_HELD_HANDSHAKE");
    if (made != 0 || !folder || !*folder || !toDisplay(address, length)) return made;
    const char* which = std::getenv("CAMPUS_HELD_CONNECTION");
    if (++connections == (which && *which ? std::atoi(which) : 1)) hold(fd, folder);
    return made;
}

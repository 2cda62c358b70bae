/*
 * Starts an Xvfb server as a child process and drives it from tests, partly through command-line
 * tools (xdotool, xwd) and partly through short Xlib connections of its own. The constructor forks
 * the server, reads the display number it chose from a pipe and keeps it as the name the other
 * methods pass on or connect to, so they are of use only after a successful start. Window ids
 * travel between the methods as decimal strings. Screenshots go through a dump file in the
 * display's temporary folder, which also holds the server log, and are decoded by readXwd; the
 * destructor ends the server before it removes that folder.
 */
#include "Xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "chat-server/Process.h"
#include "platform/ui/TextMetrics.h"

namespace xvfb {

namespace {

// Gives "" when the file cannot be opened, which readXwd then turns down as too short.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes the text into the file; nothing that allocates (a child forked of a process whose
// other threads may hold the allocator's lock).
bool writeInto(const char* path, std::string_view text) {
    const int fd = ::open(path, O_WRONLY);
    if (fd < 0) return false;
    // The kernel takes an id map in a single write, so a short write counts as failure and is not
    // continued.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

// The child that becomes the server, in an IPC namespace of its own where no segment of its
// clients is; without the privilege for one, in a user namespace of its own too, as its root
// (`uidMap` and `gidMap` map it).
bool ownSegmentsApart(std::string_view uidMap, std::string_view gidMap) {
    if (::unshare(CLONE_NEWIPC) == 0) return true;
    // The order matters: without privilege the kernel refuses gid_map until setgroups has been
    // denied.
    return ::unshare(CLONE_NEWUSER | CLONE_NEWIPC) == 0 && writeInto("/proc/self/setgroups", "deny") &&
           writeInto("/proc/self/uid_map", uidMap) && writeInto("/proc/self/gid_map", gidMap);
}

}  // namespace

Display::Display(int width, int height, SharedMemory memory, Reset reset) {
    char tmpl[] = "/tmp/campus-xvfb-XXXXXX";
    if (!::mkdtemp(tmpl)) {
        error_ = "cannot make a temporary folder";
        return;
    }
    dir_ = tmpl;
    int fds[2];
    if (::pipe(fds) != 0) {
        error_ = "cannot make a pipe";
        return;
    }
    const std::string log = dir_ + "/xvfb.log";
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    // Everything that allocates is built before the fork, and `screen` must outlive this array,
    // which only points into it.
    std::vector<const char*> argv{"Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp"};
    if (reset == Reset::Never) argv.push_back("-noreset");
    if (memory == SharedMemory::NoExtension) argv.insert(argv.end(), {"-extension", "MIT-SHM"});
    argv.push_back(nullptr);
    // Maps id 0 inside the namespace to the caller's id outside, for one id: user 1000 gives "0
    // 1000 1". It is read here because after unshare getuid no longer gives the outer id until the
    // map is written.
    const std::string uidMap = "0 " + std::to_string(::getuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(::getgid()) + " 1";
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The server tells the display number it chose on descriptor 3.
        ::dup2(fds[1], 3);
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            ::dup2(out, 1);
            ::dup2(out, 2);
        }
        // Leaving here closes the child's ends of the pipe, so the parent reads end of file, finds
        // no number and reports the log with the line written below.
        if (memory == SharedMemory::OutOfReach && !ownSegmentsApart(uidMap, gidMap)) {
            constexpr char kNone[] = "no IPC namespace of its own could be made\n";
            (void)::write(2, kNone, sizeof kNone - 1);
            ::_exit(126);
        }
        ::execvp("Xvfb", const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        error_ = "cannot start Xvfb";
        return;
    }
    pid_ = pid;
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        // Waits in slices of 200 ms so that the deadline is looked at even while the server says
        // nothing; an interrupted poll just tries again.
        if (::poll(&p, 1, 200) <= 0) continue;
        char c;
        // The number ends with a newline: "9", "9", "\n" gives ":99". The parent has closed its
        // own write end, so a server that dies makes read return 0 instead of blocking.
        if (::read(fds[0], &c, 1) != 1 || c == '\n') break;
        number += c;
    }
    ::close(fds[0]);
    if (number.empty()) {
        error_ = "Xvfb did not start (is the package xvfb installed?): " + slurp(log);
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        // The child is already reaped; with -1 ok() is false and the destructor signals no process
        // that may have taken over the id.
        pid_ = -1;
        return;
    }
    name_ = ":" + number;
}

Display::~Display() {
    // A stopped process acts on SIGTERM only once it is continued, so without the SIGCONT waitpid
    // would block forever after hang().
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::kill(pid_, SIGCONT);  // a hung one
        ::waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
}

// The display is set through env for the one command, so this process's own DISPLAY stays as it is
// and several displays can be used side by side.
bool Display::xdotool(const std::vector<std::string>& arguments, std::string* output) const {
    std::vector<std::string> argv{"env", "DISPLAY=" + name_, "xdotool"};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return chatserver::runProgram(argv, output) == 0;
}

// Works on a local copy of the keyboard map: a character found there is skipped, any other goes to
// the next wholly empty key, searched downwards from the highest keycode.
bool Display::addKeysFor(const std::string& text) const {
    ::Display* x = XOpenDisplay(name_.c_str());
    if (!x) return false;
    int low = 0, high = 0, perKey = 0;
    XDisplayKeycodes(x, &low, &high);
    KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(low), high - low + 1, &perKey);
    auto has = [&](KeySym sym) {
        for (int i = 0; i < (high - low + 1) * perKey; ++i)
            if (map[i] == sym) return true;
        return false;
    };
    auto spare = [&](int code) {
        for (int i = 0; i < perKey; ++i)
            if (map[(code - low) * perKey + i] != NoSymbol) return false;
        return true;
    };
    bool ok = map != nullptr;
    int code = high;  // spare keys from the top, away from the ones xdotool borrows first
    for (const char32_t c : ui::decodeUtf8(text)) {
        if (!ok || c < 0x80) continue;
        // Latin-1 keysyms are the code points; the rest are 0x1000000 plus the code point.
        const KeySym sym = c < 0x100 ? static_cast<KeySym>(c) : static_cast<KeySym>(0x1000000 | c);
        if (has(sym)) continue;
        while (code >= low && !spare(code)) --code;
        if (code < low) {
            ok = false;
            break;
        }
        // The same symbol in every column, so the key gives the character whatever shift state or
        // group is active.
        std::vector<KeySym> row(static_cast<std::size_t>(perKey), sym);
        XChangeKeyboardMapping(x, code, perKey, row.data(), 1);
        // Keeps the copy in step with the server, so a character that occurs twice in the text
        // takes only one key.
        for (int i = 0; i < perKey; ++i) map[(code - low) * perKey + i] = sym;
        --code;
    }
    if (map) XFree(map);
    // Waits until the server has handled the changes, so the keys are in place when this returns.
    XSync(x, False);
    XCloseDisplay(x);
    return ok;
}

std::optional<std::string> Display::findWindow(const std::string& title, double seconds) const {
    // xdotool matches names as patterns; without the anchors "Chat" would also find "Chat
    // settings".
    return search({"--name", "^" + title + "$"}, seconds);
}

std::optional<std::string> Display::findWindowOf(int pid, double seconds) const {
    return search({"--pid", std::to_string(pid)}, seconds);
}

std::string Display::focusedWindow() const {
    std::string out;
    if (!xdotool({"getwindowfocus"}, &out)) return {};
    return out.substr(0, out.find('\n'));
}

std::vector<std::string> Display::stackedWindows() const {
    std::vector<std::string> out;
    ::Display* x = XOpenDisplay(name_.c_str());
    if (!x) return out;
    // A window that closes meanwhile is no error of the test's.
    const XErrorHandler previous = XSetErrorHandler([](::Display*, XErrorEvent*) { return 0; });
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) && children)
        for (unsigned i = 0; i < count; ++i) {  // bottom first
            XWindowAttributes a{};
            if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable)
                out.push_back(std::to_string(children[i]));
        }
    if (children) XFree(children);
    // Errors still under way must arrive while the ignoring handler is set; Xlib's default handler
    // would end the process.
    XSync(x, False);
    XSetErrorHandler(previous);
    XCloseDisplay(x);
    return out;
}

bool Display::hang() const { return pid_ > 0 && ::kill(pid_, SIGSTOP) == 0; }

// Runs xdotool again every 100 ms until it prints an id. The deadline is checked only between
// runs, and with zero seconds no run takes place.
std::optional<std::string> Display::search(const std::vector<std::string>& criteria, double seconds) const {
    std::vector<std::string> arguments{"search", "--onlyvisible"};
    arguments.insert(arguments.end(), criteria.begin(), criteria.end());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < deadline) {
        std::string out;
        if (xdotool(arguments, &out)) {
            const auto end = out.find('\n');
            // Several matches come one per line; the first is taken.
            const std::string id = out.substr(0, end);
            if (!id.empty()) return id;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return std::nullopt;
}

std::optional<ui::Image> Display::grab(const std::string& window) const {
    // Each grab overwrites the same file, so two grabs on one Display must not overlap.
    const std::string file = dir_ + "/grab.xwd";
    if (chatserver::runProgram({"env", "DISPLAY=" + name_, "xwd", "-silent", "-id", window, "-out", file}) != 0)
        return std::nullopt;
    return readXwd(slurp(file));
}

bool Display::closeWindow(const std::string& window) const {
    ::Display* x = XOpenDisplay(name_.c_str());
    if (!x) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    // The window must be a decimal id, as search and stackedWindows give it; stoul throws on text
    // that does not start with a number.
    e.xclient.window = static_cast<Window>(std::stoul(window));
    e.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window. The result says only that the event was sent, not that the window closed.
    const bool sent = XSendEvent(x, e.xclient.window, False, NoEventMask, &e) != 0;
    XCloseDisplay(x);
    return sent;
}

std::optional<ui::Image> readXwd(const std::string& bytes) {
    // Header fields are 32-bit big-endian whatever the machine: bytes 00 00 00 64 give 100.
    auto card = [&](std::size_t i) -> std::uint32_t {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes.data()) + i * 4;
        return std::uint32_t(b[0]) << 24 | std::uint32_t(b[1]) << 16 | std::uint32_t(b[2]) << 8 | b[3];
    };
    // 100 bytes are 25 fields, which covers the highest index read below, 19.
    if (bytes.size() < 100) return std::nullopt;
    const std::uint32_t headerSize = card(0), format = card(2), width = card(4), height = card(5);
    const std::uint32_t byteOrder = card(7), bitsPerPixel = card(11), bytesPerLine = card(12);
    const std::uint32_t redMask = card(14), greenMask = card(15), blueMask = card(16), colors = card(19);
    if (card(1) != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0)
        return std::nullopt;
    // The pixels follow the header and a colour table of 12 bytes an entry: a header of 100 with
    // 256 colours puts them at 3172.
    const std::size_t offset = std::size_t(headerSize) + std::size_t(colors) * 12;
    if (bytes.size() < offset + std::size_t(bytesPerLine) * height) return std::nullopt;
    // Position of the mask's lowest set bit: 0xFF0000 gives 16. The test for a zero mask keeps the
    // loop from running forever.
    auto shiftOf = [](std::uint32_t mask) {
        int s = 0;
        while (mask && !(mask & 1)) {
            mask >>= 1;
            ++s;
        }
        return s;
    };
    ui::Image img(static_cast<int>(width), static_cast<int>(height), 1);
    const int step = static_cast<int>(bitsPerPixel / 8);
    for (std::uint32_t y = 0; y < height; ++y) {
        // Rows lie bytesPerLine apart, which may be more than width times step because of padding.
        const auto* row = reinterpret_cast<const unsigned char*>(bytes.data()) + offset + std::size_t(y) * bytesPerLine;
        for (std::uint32_t x = 0; x < width; ++x) {
            const unsigned char* p = row + std::size_t(x) * step;
            std::uint32_t v = 0;
            // Byte order 0 is least significant first: 33 22 11 00 gives 0x00112233, and a red
            // mask of 0xFF0000 then yields 0x11. Otherwise the first byte gets the highest shift.
            for (int k = 0; k < step; ++k) v |= std::uint32_t(p[k]) << (8 * (byteOrder == 0 ? k : step - 1 - k));
            std::uint8_t* out = img.rgba.data() + (std::size_t(y) * width + x) * 4;
            out[0] = static_cast<std::uint8_t>((v & redMask) >> shiftOf(redMask));
            out[1] = static_cast<std::uint8_t>((v & greenMask) >> shiftOf(greenMask));
            out[2] = static_cast<std::uint8_t>((v & blueMask) >> shiftOf(blueMask));
            out[3] = 255;
        }
    }
    return img;
}

}  // namespace xvfb

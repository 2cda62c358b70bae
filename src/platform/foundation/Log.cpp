#include "platform/foundation/Log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <utility>

#include "platform/foundation/Settings.h"

namespace fnd {

namespace {

// Read by its name: a line may be written before this file's statics are made.
constexpr const char* kMaxFileBytesKey = "log.maxBytes";
const SettingKey kMaxFileBytes{kMaxFileBytesKey, std::int64_t{20} << 20,
                               "size at which a console redirected to a file starts that file over, "
                               "keeping the earlier lines in <file>.1 (0: no bound)"};

struct LogState {
    std::mutex mutex;
    Log::Sink sink;
    std::vector<std::pair<int, Log::Masker>> maskers;
    int nextId = 1;
    // Bytes in the file standard error writes to; -1 before the first line, -2 when it is
    // no regular file (a terminal or a pipe fills no disk).
    long long consoleBytes = -1;
};

bool sameFile(int a, int b) {
    struct stat sa {};
    struct stat sb {};
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// Starts the console's file over: the file becomes <file>.1 (replacing an older one) and a
// new, empty one takes its name; without a name to go by, the file is emptied in place.
// Standard output follows when it wrote to the same file.
void startConsoleFileOver() {
    std::fflush(stdout);
    char link[4096];
    const ssize_t n = ::readlink("/proc/self/fd/2", link, sizeof link - 1);
    const std::string path = n > 0 ? std::string(link, static_cast<std::size_t>(n)) : std::string();
    const bool outputToo = sameFile(1, 2);
    int fresh = -1;
    if (!path.empty() && path.front() == '/' && ::rename(path.c_str(), (path + ".1").c_str()) == 0)
        fresh = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0600);
    if (fresh >= 0) {
        ::dup2(fresh, 2);
        if (outputToo) ::dup2(fresh, 1);
        ::close(fresh);
        const std::string note = "(the earlier lines are in " + path.substr(path.rfind('/') + 1) + ".1)\n";
        std::fwrite(note.data(), 1, note.size(), stderr);
        std::fflush(stderr);
        return;
    }
    if (::ftruncate(2, 0) == 0) ::lseek(2, 0, SEEK_SET);
}

LogState& state() {
    static auto* s = new LogState;  // outlives every static that logs while shutting down
    return *s;
}

thread_local int quietScopes = 0;
}  // namespace

Log::Quiet::Quiet() { ++quietScopes; }
Log::Quiet::~Quiet() { --quietScopes; }

bool Log::writes() { return quietScopes == 0; }

void Log::line(const std::string& text) {
    if (quietScopes > 0) return;
    line(std::string(text));
}

void Log::line(std::string&& text) {
    if (quietScopes > 0) return;
    auto& s = state();
    Sink sink;
    std::vector<std::pair<int, Masker>> maskers;
    {
        std::lock_guard lock(s.mutex);
        sink = s.sink;
        maskers = s.maskers;
    }
    for (auto& [id, m] : maskers) text = m(std::move(text));
    if (sink) {
        sink(text);
        return;
    }
    const long long maxBytes = Settings::instance().integer(kMaxFileBytesKey);
    std::lock_guard lock(s.mutex);  // keeps lines from different threads whole
    if (s.consoleBytes == -1) {
        struct stat st {};
        s.consoleBytes = ::fstat(2, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : -2;
    }
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
    if (s.consoleBytes < 0) return;
    s.consoleBytes += static_cast<long long>(text.size()) + 1;
    if (maxBytes > 0 && s.consoleBytes >= maxBytes) {
        startConsoleFileOver();
        struct stat st {};
        s.consoleBytes = ::fstat(2, &st) == 0 ? static_cast<long long>(st.st_size) : 0;
    }
}

void Log::consoleChangedForTesting() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.consoleBytes = -1;
}

Log::Sink Log::setSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return std::exchange(s.sink, std::move(sink));
}

int Log::addMasker(Masker masker) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    const int id = s.nextId++;
    s.maskers.emplace_back(id, std::move(masker));
    return id;
}

void Log::removeMasker(int id) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    std::erase_if(s.maskers, [id](const auto& e) { return e.first == id; });
}

struct LogCapture::Impl {
    mutable std::mutex mutex;
    std::vector<std::string> lines;
};

LogCapture::LogCapture() : impl_(std::make_shared<Impl>()) {
    std::weak_ptr<Impl> weak = impl_;
    previous_ = Log::setSink([weak](const std::string& line) {
        if (auto impl = weak.lock()) {
            std::lock_guard lock(impl->mutex);
            impl->lines.push_back(line);
        }
    });
}

LogCapture::~LogCapture() { Log::setSink(std::move(previous_)); }

std::vector<std::string> LogCapture::lines() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->lines;
}

std::string LogCapture::joined() const {
    std::string out;
    for (const auto& l : lines()) {
        if (!out.empty()) out += '\n';
        out += l;
    }
    return out;
}

bool LogCapture::contains(std::string_view needle) const {
    for (const auto& l : lines())
        if (l.find(needle) != std::string::npos) return true;
    return false;
}

}  // namespace fnd

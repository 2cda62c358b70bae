#include "platform/foundation/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <utility>

namespace fnd {

namespace {
struct LogState {
    std::mutex mutex;
    Log::Sink sink;
    std::vector<std::pair<int, Log::Masker>> maskers;
    int nextId = 1;
};

LogState& state() {
    static auto* s = new LogState;  // outlives every static that logs while shutting down
    return *s;
}
}  // namespace

void Log::line(std::string text) {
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
    std::lock_guard lock(s.mutex);  // keeps lines from different threads whole
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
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
